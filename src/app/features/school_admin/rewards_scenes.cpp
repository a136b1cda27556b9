/*
 * Fills the two shared registries through which the reward, bank card and class screens are
 * created by name. Each entry pairs a name with a factory, and nothing here builds a screen
 * itself. Scenes that belong to a storyboard go into StoryboardRegistry, together with the segue
 * between the two bank card screens; the others go into ScreenRegistry.
 */
#include "app/features/school_admin/scenes.h"

#include "app/features/school_admin/bank_card_view_controllers.h"
#include "app/features/school_admin/class_create_view_controllers.h"
#include "app/features/school_admin/recruit_class_view_controller.h"
#include "app/features/school_admin/rewards_overview_view_controller.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/storyboard.h"

#include <memory>

namespace sprout {

namespace {

// The lambda captures nothing, so each call gives a new Screen that shares no state with an
// earlier one; Screen must be default-constructible.
template<typename Screen>
StoryboardRegistry::Factory rewardsScene()
{
    return [] { return std::make_shared<Screen>(); };
}

}

void registerRewardsScenes()
{
    auto& scenes = StoryboardRegistry::shared();
    // The Me tab and the bonus push open the rewards by this scene's name.
    scenes.registerScene("Setting", "RecommendSchool", rewardsScene<RecommendSchoolController>());
    scenes.registerScene("Setting", MyBankCardController::kSceneIdentifier, rewardsScene<MyBankCardController>());
    scenes.registerScene("Setting", AddBankCardController::kSceneIdentifier, rewardsScene<AddBankCardController>());
    // The target is the identifier of the scene registered just above, in the same storyboard.
    scenes.registerSegue("Setting", MyBankCardController::kSegue, { AddBankCardController::kSceneIdentifier, UIStoryboardSegueKind::Show, {} });

    // The class editor's pickers, in the storyboard of the class manager.
    scenes.registerScene(kClassPickerStoryboard, ClassValueViewController::kSceneIdentifier, rewardsScene<ClassValueViewController>());
    scenes.registerScene(kClassPickerStoryboard, ClassStateViewController::kSceneIdentifier, rewardsScene<ClassStateViewController>());

    // Screens no storyboard reaches: made by name and pushed.
    auto& screens = ScreenRegistry::shared();
    screens.registerScreen("ManagerRecruitClassStateController",
        [](const nlohmann::json&) -> platform::UIViewControllerPtr { return ManagerRecruitClassStateController::make(); });
    screens.registerScreen("CreateNewClassViewController", [](const nlohmann::json& arguments) -> platform::UIViewControllerPtr {
        auto screen = std::make_shared<CreateNewClassViewController>();
        // For an array or a plain value, items() would yield indexes or an empty key as property
        // names, so such arguments are ignored.
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return screen;
    });
}

}
