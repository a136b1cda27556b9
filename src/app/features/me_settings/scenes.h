#pragma once

namespace sprout {

// Registers the "Setting" storyboard: its initial scene (the Me tab's root,
// MoreViewController), the guest's Me tab "VisitorRootNAVSBID" (the same in
// a navigation stack), "AppSetting", "MyProfile", "MyDisplayName",
// "ModifyPassword", "ChangePhoneVCID", "ChildInfo", "FeedBack" (presented
// in a stack of its own) and "AboutUs", and the segues between them
// ("DisplayNameSegue", "ModifyPasswordSegue", "FeedBackSegue",
// "AboutUsSegue"); and, made in code, the favourites list
// "MyCollectedViewController" and the help page "OnlineHelpViewController".
// Main thread, at start-up.
void registerMeSettingsScenes();

}
