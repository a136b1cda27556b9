/*
 * Fills the shared storyboard registry with the class chat's scenes and the named transitions
 * between them. Scenes are registered as factories, so no controller is built here; segues refer
 * to their target by identifier string alone. Two further screens register themselves through
 * their own functions at the end.
 */
#include "app/features/class_chat/scenes.h"

#include "app/features/class_chat/chat_view_controller.h"
#include "app/features/class_chat/class_group_menu_view_controller.h"
#include "app/features/class_chat/contacts_view_controller.h"
#include "app/features/class_chat/group_info_view_controller.h"
#include "app/features/class_chat/peer_chat_menu_view_controller.h"


#include "app/common/app_image.h"

#include "platform/ui/storyboard.h"

#include <memory>
#include <string>

namespace sprout {

void registerClassChatScenes()
{
    auto& registry = StoryboardRegistry::shared();
    // One key serves for all the scenes and segues below, so that a segue and its target are
    // registered under the same storyboard.
    const char* storyboard = ClassGroupMenuViewController::kStoryboard;
    // The tab title and image are set inside the factory, so the menu already carries them when it
    // is handed over.
    registry.registerScene(storyboard, UIStoryboard::kInitialSceneIdentifier, [] {
        auto menu = std::make_shared<ClassGroupMenuViewController>();
        menu->tabBarItem().title = "班级圈";
        menu->tabBarItem().image = appImageNamed("底部导航_班级圈");
        return menu;
    });
    registry.registerScene(storyboard, "Chat", [] { return std::make_shared<ChatViewController>(); });
    registry.registerScene(storyboard, "PeerChat", [] { return std::make_shared<PeerChatMenuViewController>(); });

    using Kind = UIStoryboardSegueKind;
    // The first string must match the identifier a screen performs, and the second the identifier
    // of a scene.
    registry.registerSegue(storyboard, "GroupChatSegue", { "Chat", Kind::Show, {} });
    registry.registerSegue(storyboard, "TeacherChatSegue", { "Chat", Kind::Show, {} });
    registry.registerSegue(storyboard, "ClassNoticeSegue", { "ClassNoticeViewController", Kind::Show, {} });
    registry.registerSegue(storyboard, "FoodSegue", { "SchoolFood", Kind::Show, {} });
    registry.registerSegue(storyboard, "ClassAlbumSegue", { "ClassAlbumViewController", Kind::Show, {} });
    registry.registerSegue(storyboard, "PeerChatMenuSegue", { "PeerChat", Kind::Show, {} });
    registry.registerSegue(storyboard, "PeerChatSegue", { "Chat", Kind::Show, {} });

    registerGroupMemberListScreen();
    registerPeerChatContactScreen();
}

}
