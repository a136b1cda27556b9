/*
 * Ties scene identifiers of the "ClassGroup" storyboard to factories for their view controllers,
 * and calls the class mates, class mates parent and parent attendance modules to register their
 * own screens.
 */
#include "app/features/members_attendance/scenes.h"

#include "app/features/members_attendance/class_mates_parent_view_controller.h"
#include "app/features/members_attendance/class_mates_view_controller.h"
#include "app/features/members_attendance/invite_parent_view_controller.h"
#include "app/features/members_attendance/parent_attendance_view_controller.h"
#include "app/features/members_attendance/recipes_view_controller.h"
#include "app/features/members_attendance/week_summary_view_controller.h"

#include "platform/ui/storyboard.h"

#include <memory>

namespace sprout {

void registerMembersAttendanceScenes()
{
    auto& registry = StoryboardRegistry::shared();
    const char* storyboard = "ClassGroup";
    // Each factory makes a new controller per call, so two openings of a scene share no controller
    // state. The identifiers are plain strings and must match those used to open the scenes.
    registry.registerScene(storyboard, "InviteParentVCID", [] { return std::make_shared<InviteParentViewController>(); });
    registry.registerScene(storyboard, "WeekSummaryLiveStatus", [] { return std::make_shared<WeekSummaryLiveStatusViewController>(); });

    registerClassMatesScreens();
    registry.registerScene(storyboard, "SchoolFood", [] { return std::make_shared<RecipesViewController>(); });

    registerClassMatesParentScreen();
    registerParentAttendanceScreen();
}

}
