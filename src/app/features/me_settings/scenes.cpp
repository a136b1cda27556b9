/*
 * Fills the shared storyboard registry with the scenes and segues of the settings area. A scene is
 * stored as a factory under a storyboard name and an identifier, so no screen is built while
 * registering. A segue finds its destination by that identifier, so the two strings have to agree.
 * The last step calls three functions that register further screens themselves.
 */
#include "app/features/me_settings/scenes.h"

#include "app/features/me_settings/account_screens.h"
#include "app/features/me_settings/app_settings_view_controller.h"
#include "app/features/me_settings/child_info_view_controller.h"
#include "app/features/me_settings/help_screens.h"
#include "app/features/me_settings/me_settings_support.h"
#include "app/features/me_settings/more_view_controller.h"
#include "app/features/me_settings/my_collected_view_controller.h"
#include "app/features/me_settings/online_customer_service_view_controller.h"

#include "app/common/app_image.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"

#include <memory>

namespace sprout {

namespace {

// The Me tab's item, the same for an account's and a guest's.
platform::UITabBarItem meTabItem()
{
    platform::UITabBarItem item;
    item.title = "我";
    item.image = appImageNamed("底部导航_我");
    return item;
}

// Yields a factory that default-constructs the screen, so it suits screens that need no arguments,
// no tab item and no navigation stack around them; the others below write their own lambda.
template<typename Screen>
StoryboardRegistry::Factory sceneOf()
{
    return [] { return std::make_shared<Screen>(); };
}

}

void registerMeSettingsScenes()
{
    auto& registry = StoryboardRegistry::shared();
    const char* storyboard = kSettingStoryboard;
    // Written out because the tab item has to be on the controller before the factory hands it
    // over.
    registry.registerScene(storyboard, UIStoryboard::kInitialSceneIdentifier, [] {
        auto me = std::make_shared<MoreViewController>();
        me->tabBarItem() = meTabItem();
        return me;
    });
    // The guest's Me tab, in a stack of its own, which the guest dashboard
    // takes as it is (a tap on it asks the guest to sign in).
    registry.registerScene(storyboard, "VisitorRootNAVSBID", [] {
        // The item goes on the stack rather than on the screen inside it, because the stack is
        // what the dashboard receives as its tab.
        auto stack = platform::UINavigationController::make(std::make_shared<VisitorMeViewController>());
        stack->tabBarItem() = meTabItem();
        return stack;
    });
    registry.registerScene(storyboard, "AppSetting", sceneOf<AppSettingsViewController>());
    registry.registerScene(storyboard, "MyProfile", sceneOf<MyProfileViewController>());
    registry.registerScene(storyboard, "MyDisplayName", sceneOf<MyDisplayNameViewController>());
    registry.registerScene(storyboard, "ModifyPassword", sceneOf<ModifyPasswordTableViewController>());
    registry.registerScene(storyboard, "ChangePhoneVCID", sceneOf<ChangePhoneController>());
    registry.registerScene(storyboard, "ChildInfo", sceneOf<ChildInfoViewController>());
    // The factory returns the navigation stack, not the bare screen, so the screen has a
    // navigation bar when it is presented.
    registry.registerScene(storyboard, "FeedBack", [] { return platform::UINavigationController::make(std::make_shared<FeedBackViewController>()); });
    registry.registerScene(storyboard, "AboutUs", sceneOf<AboutUsViewController>());

    using Kind = UIStoryboardSegueKind;
    // The first name is the segue, the one in braces the scene it leads to; renaming a scene above
    // means changing it here as well.
    registry.registerSegue(storyboard, "DisplayNameSegue", { "MyDisplayName", Kind::Show, {} });
    registry.registerSegue(storyboard, "ModifyPasswordSegue", { "ModifyPassword", Kind::Show, {} });

    // Presented rather than shown, because this scene is a navigation controller and UIKit does
    // not allow one to be pushed onto another.
    registry.registerSegue(storyboard, "FeedBackSegue", { "FeedBack", Kind::Present, {} });
    registry.registerSegue(storyboard, "AboutUsSegue", { "AboutUs", Kind::Show, {} });

    registerMyCollectedScreen();
    registerOnlineHelpScreen();
    registerOnlineCustomerServiceScreen();
}

}
