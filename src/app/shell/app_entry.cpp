/*
 * Starts the application by composing its hooks and scenes before the delegate launches, since the
 * first screen relies on them; a store check and a warm-up are separate calls for the caller to
 * make.
 */
#include "app/shell/app_entry.h"

#include "app/shell/app_delegate.h"
#include "app/shell/composition_root.h"

#include "core/helpers/date_helper.h"
#include "core/store/db_manager.h"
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

std::optional<std::string> storeUnavailable()
{
    if (DBManager::sharedInstance().getSystemDB())
        return std::nullopt;
    return "cannot open the store " + DBManager::systemDBPathFor().string()
        + " (is Documents/ in the data home a folder, or a link to one, that can be written?)";
}

// The results are discarded; the calls are made for the set-up that their first use triggers.
void prepareFirstScreen()
{
    (void)AutoLinkLabel::findAutoLinks("");
    (void)platform::md5Hex("");
    (void)DateHelper::formaterDate(DateHelper::now(), 0);
}

}
