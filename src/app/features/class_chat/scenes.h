#pragma once

namespace sprout {

// Registers the "ClassGroup" storyboard: its initial scene, the class-group
// menu, and the segues the menu performs. The chat segues ("GroupChatSegue",
// "TeacherChatSegue") lead to the scene "Chat"; "ClassNoticeSegue",
// "FoodSegue", "ClassAlbumSegue" and "PeerChatMenuSegue" lead to the scenes
// "ClassNoticeViewController", "RecipesViewController",
// "ClassAlbumViewController" and "PeerChatMenuViewController" of the same
// storyboard, which the areas that build those screens register (until then
// they open as placeholders). Main thread, at start-up.
void registerClassChatScenes();

}
