// The prompts the dashboard raises by itself: the promotion picture, the
// version-check outcome and the picture reminder.

#include "app/shell/dashboard_view_controller.h"

#include "app/shell/app_push_view_controller.h"
#include "app/shell/shell_support.h"

#include "service/cloud_manager.h"
#include "service/http_result.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/sync_records.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/timer.h"
#include "platform/media/image_loader.h"
#include "platform/ui/storyboard.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace sprout {

namespace {

constexpr const char* kUserHelpLastTimestamp = "KEY_USER_HELP_LAST_TIMESTAMP";
// In seconds, like the stamps it is compared with: 7 days of 86400.
constexpr int64_t kPictureReminderPeriod = 604800;
constexpr auto kAppPushDelay = std::chrono::seconds(3);
constexpr auto kAppPushShownFor = std::chrono::seconds(7);

}

// Runs as a chain of steps, each of which can end it quietly: wait 3 seconds, fetch the promotion,
// load its picture, show the popup, hide it 7 seconds later.
void DashBoardViewController::startAppPush()
{
    // Each dashboard fetches its promotion once, on a serial queue of its
    // own; the queue outlives this call for the tasks already on it.
    auto queue = std::make_shared<SerialQueue>("syncAppPuch");
    // Carries the fetched promotion from the first queued task to the second. Both run on the same
    // serial queue, one after the other, so the slot needs no lock.
    auto slot = std::make_shared<std::shared_ptr<AppPush>>();
    // Weak, so that neither the wait nor a slow download keeps a closed dashboard alive.
    std::weak_ptr<DashBoardViewController> weak = self();
    // The promotion belongs to the session that asked for it: once that
    // session has ended (signed out, or someone else signed in since), the
    // delayed fetch sends nothing and a late answer shows nothing.
    std::string sessionKey = CloudManager::sharedInstance().getSessionKey();
    auto sameSession = [sessionKey] { return !sessionKey.empty() && CloudManager::sharedInstance().getSessionKey() == sessionKey; };
    queue->asyncAfter(kAppPushDelay, [queue, slot, weak, sameSession] {
        if (!sameSession())
            return;
        *slot = CloudManager::sharedInstance().requestGetAppPush();
        // The session is checked again in this task because the user may have signed out while the
        // request was under way.
        queue->async([slot, weak, sameSession] {
            auto push = *slot;
            if (!push || !sameSession())
                return;
            auto address = MyHelper::createImageUrl(push->picture, 0);
            if (!address)
                return;
            ImageLoader::shared().loadImage(*address, ImageLoaderOptions::RetryFailed | ImageLoaderOptions::LowPriority,
                [push, weak](const ImagePtr& picture) {
                    auto dashboard = weak.lock();
                    if (!picture || !dashboard)
                        return;
                    auto popup = std::make_shared<AppPushViewController>();
                    popup->image = UIImage::imageWithImage(*picture);
                    // The handler holds its own copy of the promotion and only a weak dashboard,
                    // so a tap after the dashboard is gone does nothing.
                    popup->tapPictureBlock = [weak, record = *push] {
                        if (auto owner = weak.lock())
                            owner->openAppPush(record);
                    };
                    popup->show();
                    // The timer does not keep the popup alive: if it was closed and released
                    // before the 7 seconds are over, there is nothing left to hide.
                    std::weak_ptr<AppPushViewController> weakPopup = popup;
                    Timer::singleShot(kAppPushShownFor, [weakPopup] {
                        if (auto shown = weakPopup.lock())
                            shown->hide();
                    });
                });
        });
    });
}

// The tap is reported before the type is looked at, so it counts even when nothing opens. WEB
// opens on the tab the user is on; POST switches to the discover tab through pushViewController.
void DashBoardViewController::openAppPush(const AppPush& push)
{
    CloudManager::sharedInstance().asyncToldSeverActivityId(push.activityId);
    if (push.type == "WEB") {
        if (!isWebAddress(push.data))
            return;
        auto browser = ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", push.data } });
        browser->setHidesBottomBarWhenPushed(true);
        // The selected tab may have no navigation stack, in which case the page is not shown.
        if (auto navigation = tabNavigation(selectedIndex()))
            navigation->pushViewController(browser, true);
    } else if (push.type == "POST") {
        // The post's id arrives as text, and integerValue reads JSON values, so the text is
        // wrapped in one first.
        int64_t postId = integerValue(nlohmann::json(push.data));
        auto post = ScreenRegistry::shared().instantiate("TopicPostViewController", { { "postId", postId } });
        post->setValue("postId", postId);
        post->setHidesBottomBarWhenPushed(true);
        pushViewController(post, tabIndexForDiscover());
    }
}

// Called from viewWillAppear, so it runs at each appearance. The stamp is renewed on every call,
// whether or not a prompt follows, and the period therefore counts from the previous call.
void DashBoardViewController::userHelp()
{
    auto& store = DBManager::sharedInstance();
    int64_t now = shellWallSeconds();
    // With no stamp stored yet the default "0" makes the difference far larger than the period, so
    // the first call goes on to the picture checks.
    int64_t last = integerValue(nlohmann::json(store.getInformationItem(kUserHelpLastTimestamp, "0")));
    store.saveInformationItem(kUserHelpLastTimestamp, std::to_string(now));
    // A gap of exactly 604800 seconds still counts as within the period; 604801 is the first that
    // prompts.
    if (now - last <= kPictureReminderPeriod)
        return;

    auto account = CloudManager::sharedInstance().currentAccount();
    if (!account)
        return;
    auto child = account->childModel();
    // At most one prompt per call, the child's first: the user's own picture is looked at only
    // when there is no child or the child has one.
    if (child && child->picture.empty())
        showPicturePrompt("亲，你的孩子还没有头像", "ChildInfo", true);
    else if (account->userProfile && account->userProfile->picture.empty())
        showPicturePrompt("亲，你还没有设置头像", "MyProfile", false);
}

void DashBoardViewController::showPicturePrompt(const std::string& message, const std::string& scene, bool forChild)
{
    // m_newMateAlert is shared with the version check in didCheckNewVersion, so a version prompt
    // still on screen keeps this one from covering it. The reminder is then dropped, not
    // postponed.
    if (m_newMateAlert && m_newMateAlert->isVisible())
        return;
    std::weak_ptr<DashBoardViewController> weak = self();
    // Index 1 is the second button, "立即设置"; any other index closes the prompt with no further
    // step.
    auto alert = platform::CustomAlertView::make("提示", message, "以后再说", "立即设置", [weak, scene, forChild](bool, long index) {
        auto dashboard = weak.lock();
        if (index != 1 || !dashboard)
            return;
        auto screen = UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier(scene);
        if (forChild) {
            // The child the reminder is about: the current one, which need
            // not be the account's first.
            auto account = CloudManager::sharedInstance().currentAccount();
            auto child = account ? account->childModel() : nullptr;
            // Despite its key, the value handed over is the child's id, not the model. Without a
            // current child the screen opens with nothing set.
            if (child)
                screen->setValue("childModel", child->childId);
        }
        dashboard->pushViewController(screen, dashboard->tabIndexForSetting());
    });
    alert->show();
    // Kept so that the visibility check above and the version prompt can find it.
    m_newMateAlert = alert;
}

}
