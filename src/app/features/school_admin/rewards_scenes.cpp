#include "app/features/school_admin/scenes.h"

#include "app/features/school_admin/bank_card_view_controllers.h"
#include "app/features/school_admin/rewards_overview_view_controller.h"

#include "platform/ui/storyboard.h"

#include <memory>

namespace sprout {

using platform::StoryboardRegistry;
using platform::UIStoryboardSegueKind;

namespace {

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
    scenes.registerSegue("Setting", MyBankCardController::kSegue, { AddBankCardController::kSceneIdentifier, UIStoryboardSegueKind::Show, {} });
}

}
