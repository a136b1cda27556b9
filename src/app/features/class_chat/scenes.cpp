#include "app/features/class_chat/scenes.h"

#include "app/features/class_chat/chat_view_controller.h"
#include "app/features/class_chat/class_group_menu_view_controller.h"
#include "app/features/class_chat/contacts_view_controller.h"
#include "app/features/class_chat/emoji_keyboard.h"
#include "app/features/class_chat/group_info_view_controller.h"
#include "app/features/class_chat/peer_chat_menu_view_controller.h"

#include "app/common/comment_bar/comment_tool_view.h"

#include "platform/ui/storyboard.h"

#include <memory>
#include <string>

namespace sprout {

using platform::StoryboardRegistry;
using platform::UIStoryboard;
using platform::UIStoryboardSegueKind;

namespace {

// Hands the keyboard's events to a comment bar, which the keyboard (living
// inside the bar as its input view) must not keep alive.
class CommentBarEmojiBridge : public EmojiInputViewDelegate {
public:
    explicit CommentBarEmojiBridge(std::weak_ptr<CommentToolView> bar)
        : m_bar(std::move(bar))
    {
    }
    void sendEmojiMessage() override
    {
        if (auto bar = m_bar.lock())
            bar->sendEmojiMessage();
    }
    void deleteEmoji() override
    {
        if (auto bar = m_bar.lock())
            bar->deleteEmoji();
    }
    void setEmojiFromEmojiInputView(const std::string& emoji) override
    {
        if (auto bar = m_bar.lock())
            bar->setEmojiFromEmojiInputView(emoji);
    }

private:
    std::weak_ptr<CommentToolView> m_bar;
};

}

void registerClassChatScenes()
{
    auto& registry = StoryboardRegistry::shared();
    const char* storyboard = ClassGroupMenuViewController::kStoryboard;
    registry.registerScene(storyboard, UIStoryboard::kInitialSceneIdentifier,
        [] { return std::make_shared<ClassGroupMenuViewController>(); });
    registry.registerScene(storyboard, "Chat", [] { return std::make_shared<ChatViewController>(); });
    registry.registerScene(storyboard, "PeerChatMenuViewController", [] { return std::make_shared<PeerChatMenuViewController>(); });

    using Kind = UIStoryboardSegueKind;
    registry.registerSegue(storyboard, "GroupChatSegue", { "Chat", Kind::Show, {} });
    registry.registerSegue(storyboard, "TeacherChatSegue", { "Chat", Kind::Show, {} });
    registry.registerSegue(storyboard, "ClassNoticeSegue", { "ClassNoticeViewController", Kind::Show, {} });
    registry.registerSegue(storyboard, "FoodSegue", { "RecipesViewController", Kind::Show, {} });
    registry.registerSegue(storyboard, "ClassAlbumSegue", { "ClassAlbumViewController", Kind::Show, {} });
    registry.registerSegue(storyboard, "PeerChatMenuSegue", { "PeerChatMenuViewController", Kind::Show, {} });
    registry.registerSegue(storyboard, "PeerChatSegue", { "Chat", Kind::Show, {} });

    registerGroupMemberListScreen();
    registerPeerChatContactScreen();

    CommentToolView::setEmojiInputViewFactory([](const std::shared_ptr<CommentToolView>& bar) -> std::shared_ptr<platform::UIView> {
        auto keyboard = EmojiInputView::init();
        keyboard->changeEmojiCategoryByIndex(0);
        keyboard->setRetainedDelegate(std::make_shared<CommentBarEmojiBridge>(bar));
        return keyboard;
    });
}

}
