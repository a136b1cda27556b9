#pragma once

namespace sprout {

// Registers the class members, invitation, contact book, attendance and
// recipe screens: the "ClassGroup" scenes "InviteParentVCID",
// "WeekSummaryLiveStatus" and "SchoolFood" with the segue "FoodSegue", and
// the screens made in code by class name.
void registerMembersAttendanceScenes();

}
