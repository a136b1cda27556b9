#include "app/shell/app_entry.h"

#include "app/shell/app_delegate.h"
#include "app/shell/composition_root.h"

#include "core/helpers/date_helper.h"
#include "kit/auto_link_label.h"
#include "platform/foundation/crypto.h"

namespace sprout {

std::shared_ptr<platform::UIApplicationDelegate> startApplication()
{
    composeApplication();
    auto delegate = std::make_shared<AppDelegate>();
    platform::UIApplication::sharedApplication().setDelegate(delegate);
    (void)delegate->didFinishLaunchingWithOptions({});
    return delegate;
}

void prepareFirstScreen()
{
    (void)AutoLinkLabel::findAutoLinks("");
    (void)platform::md5Hex("");
    (void)DateHelper::formaterDate(DateHelper::now(), 0);
}

}
