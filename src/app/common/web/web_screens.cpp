/*
 * Wires up the app's web side: it registers two web screens and moves the WeChat app id source
 * into the payment manager.
 */
#include "app/common/web/web_screens.h"

#include "app/common/web/lumo_detail_web_view_controller.h"
#include "app/common/web/my_web_view_controller.h"
#include "app/common/web/wechat_pay_manager.h"

namespace sprout {

void registerWebScreens(std::function<std::string()> wechatAppIdSource)
{
    MyWebViewController::registerScreen();
    LumoDetailWebViewController::registerScreen();
    WechatPayManager::setAppIdSource(std::move(wechatAppIdSource));
}

}
