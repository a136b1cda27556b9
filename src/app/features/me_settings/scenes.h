#pragma once

namespace sprout {

// Registers the "Setting" storyboard: its initial scene (the Me tab's root,
// MoreViewController), "AppSetting", "MyProfile", "MyDisplayName",
// "ModifyPassword", "ChangePhoneVCID" and "ChildInfo", and the segues
// between them ("DisplayNameSegue", "ModifyPasswordSegue", and
// "RecommendSchoolSegue" to the scene "RecommendSchool" that the rewards
// area registers); and the favourites list as the screen
// "MyCollectedViewController". Main thread, at start-up.
void registerMeSettingsScenes();

}
