/*
 * Answers the topic screens' questions about screen size, sign-in and key window from the
 * platform's shared objects and the current account, keeping no state here. Its two actions,
 * asking before a call and pushing a screen, check their input first and quietly do nothing when
 * it will not serve.
 */
#include "app/features/topics/topics_support.h"

#include "app/common/phone/dial.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace sprout {

double topicScreenWidth() { return platform::UIScreen::mainScreen().bounds().width(); }
double topicScreenHeight() { return platform::UIScreen::mainScreen().bounds().height(); }

bool topicAccountSignedIn()
{
    auto account = AccountInfo::currentAccount();
    return account && account->loginInfo && account->loginInfo->isLogined == 1;
}

std::shared_ptr<platform::UIView> topicKeyWindowView() { return platform::UIApplication::sharedApplication().keyWindow(); }

void topicConfirmCall(const std::string& number)
{
    if (!dialableNumber(number))
        return;
    auto alert = platform::UIAlertView::make(std::nullopt, number, platform::localizedString("Cancel"));
    alert->addButtonWithTitle(platform::localizedString("Call"));
    // Cancel was given first and has index 0, Call was added second and has index 1. The block
    // copies the number because it runs after this function has returned.
    alert->setDidDismissBlock([number](platform::UIAlertView&, long index) {
        if (index == 1)
            dialPhoneNumber(number);
    });
    alert->show();
}

void topicPush(platform::UIViewController& from, const std::shared_ptr<platform::UIViewController>& screen, bool animated)
{
    auto navigation = from.navigationController();
    if (!screen || !navigation)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, animated);
}

}
