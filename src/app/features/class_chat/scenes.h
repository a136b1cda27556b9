#pragma once

namespace sprout {

// Registers the "ClassGroup" storyboard: its initial scene (the class-group
// menu), the chat screen "Chat", the private-chat list "PeerChat" (which a
// tapped private-chat push opens too), and the segues between them. The chat
// segues ("GroupChatSegue", "TeacherChatSegue", "PeerChatSegue") lead to
// "Chat"; "ClassNoticeSegue", "FoodSegue" and "ClassAlbumSegue" lead to the
// scenes "ClassNoticeViewController", "RecipesViewController" and
// "ClassAlbumViewController" of the same storyboard, which the areas that
// build those screens register (until then they open as placeholders).
// Main thread, at start-up.
void registerClassChatScenes();

}
