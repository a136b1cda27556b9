#pragma once

namespace sprout {

// Registers the "Login" storyboard's sign-in scenes and the segues between
// them: "login" (a navigation scene whose root is the sign-in screen; the
// key "isSetRootVC" set on it reaches the sign-in screen), registration,
// password recovery and the invited profile; and the family activation as
// the screen "CompleteInfoViewController" (arguments "tempUserId" and
// "account"), inside a navigation controller of its own. Scenes these screens open but
// do not own ("DashBoard", "VisitorDashBoardController", the child form) are
// only named; whoever builds them registers them. Main thread, at start-up.
void registerSigninScenes();

}
