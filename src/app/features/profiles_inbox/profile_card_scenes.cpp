/*
 * Makes the profile screens available by name: the user card through the screen registry, which
 * hands its factory JSON arguments, and three "Friend" scenes through the storyboard registry,
 * whose factories take none. Registering stores the factories and builds no screen, so it has to
 * run before the first lookup.
 */
#include "app/features/profiles_inbox/scenes.h"

#include "app/features/profiles_inbox/follow_view_controller.h"
#include "app/features/profiles_inbox/profile_card_home_view_controller.h"
#include "app/features/profiles_inbox/recommend_focus_controller.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/storyboard.h"

namespace sprout {

void registerProfileCardScenes()
{
    // Every area opens a user's card by this name, with "userId" (and,
    // when it has them, "displayName", "picture", "userType") or "profile".
    ScreenRegistry::shared().registerScreen("ProfileCardHomeViewController", [](const nlohmann::json& arguments) -> platform::UIViewControllerPtr {
        auto card = ProfileCardHomeViewController::makeWithArguments(arguments);
        // Set before the card is handed back, because it takes effect at the push.
        card->setHidesBottomBarWhenPushed(true);
        return card;
    }, { "userId", "profile", "displayName", "picture", "userType" });

    auto& scenes = platform::StoryboardRegistry::shared();
    scenes.registerScene("Friend", "FocusFriend", [] { return std::make_shared<FocusViewController>(); });
    scenes.registerScene("Friend", "FocusFriendView", [] { return std::make_shared<FriendFocusViewController>(); });
    scenes.registerScene("Friend", "RcommendFocus", [] { return std::make_shared<FocusRecommendController>(); });
}

}
