/*
 * Fills two registries with factories and builds no screen until one is asked for. The storyboard
 * registry gets factories without arguments, found by storyboard and scene name. The screen
 * registry gets factories that take JSON, found by class name, and withArguments passes that JSON
 * on. The timeline is in both, so it can be reached either way. A lookup made before
 * registerGrowthRecordScenes has run can't find these entries.
 */
#include "app/features/growth_record/scenes.h"

#include "app/features/growth_record/baby_message_view_controller.h"
#include "app/features/growth_record/child_record_view_controller.h"
#include "app/features/growth_record/family_merge_controller.h"
#include "app/features/growth_record/image_player_view_controller.h"
#include "app/features/growth_record/more_visitor_table_view_controller.h"
#include "app/features/growth_record/publish_view_controller.h"
#include "app/features/growth_record/record_message_list_view_controller.h"

#include "app/common/records/child_record_opener.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/storyboard.h"

#include <memory>

namespace sprout {

namespace {

// Hands the arguments to setValue one key at a time, before the caller has the screen. Anything
// but a JSON object, null included, leaves the defaults: a message list then keeps msgType 1 and
// childId 0.
template<typename Screen>
platform::UIViewControllerPtr withArguments(const nlohmann::json& arguments)
{
    auto screen = std::make_shared<Screen>();
    if (arguments.is_object())
        for (const auto& [key, value] : arguments.items())
            screen->setValue(key, value);
    return screen;
}

}

void registerGrowthRecordScenes()
{
    auto& scenes = platform::StoryboardRegistry::shared();
    scenes.registerScene(kChildRecordStoryboard, kChildRecordScene, [] { return std::make_shared<ChildRecordViewController>(); });
    scenes.registerScene(kChildRecordStoryboard, kBabyMessageScene, [] { return std::make_shared<BabyMessageViewController>(); });
    auto& screens = ScreenRegistry::shared();
    // The show feed opens a timeline by class name with "childId" and
    // "userId"; the timeline then fetches the record house itself.
    screens.registerScreen(ChildRecordViewController::kClassName, [](const nlohmann::json& arguments) {
        // Made here and not through the storyboard registry, so the timeline has to be told its
        // storyboard and scene.
        auto timeline = withArguments<ChildRecordViewController>(arguments);
        timeline->setStoryboardIdentity(kChildRecordStoryboard, kChildRecordScene);
        return timeline;
    }, { "childId", "userId" });
    screens.registerScreen(kRecordPublisherClassName, withArguments<PublishViewController>, { "isRightItem", "childId", "needSelectChild" });
    screens.registerScreen(kImagePlayerClassName, withArguments<ImagePlayerViewController>);
    screens.registerScreen(ChildRecordMessageListViewController::kClassName, withArguments<ChildRecordMessageListViewController>, { "msgType", "childId" });
    screens.registerScreen(FamilyMergeController::kClassName, withArguments<FamilyMergeController>, { "familyMergeProfile" });
    screens.registerScreen(MoreVisitorTableViewController::kClassName, withArguments<MoreVisitorTableViewController>);
}

}
