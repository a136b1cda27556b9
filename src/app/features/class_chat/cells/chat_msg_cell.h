#pragma once

#include "app/features/class_chat/cells/shaped_image_view.h"
#include "app/features/class_chat/chat_msg_model.h"

#include "app/common/share/topic_share_card_view.h"

#include "kit/auto_link_label.h"

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// What a chat cell tells its screen; every method is optional.
class ChatMsgCellDelegate {
public:
    virtual ~ChatMsgCellDelegate() = default;
    virtual void didTapUserHeader(const std::shared_ptr<ChatMsgModel>& /*model*/) { }
    virtual void hideKeyBoard() { }
    virtual void openUrl(const std::string& /*address*/) { }
    // The person confirmed sending this failed row again.
    virtual void reSendChatMsg(const std::shared_ptr<ChatMsgModel>& /*model*/) { }
    // A picture of the conversation was tapped.
    virtual void showPicture(const std::shared_ptr<ChatMsgModel>& /*model*/) { }
};

// The sending spinner of a chat row (gray beside a bubble, white over a
// picture).
class ChatSendSpinner : public platform::UIView {
public:
    enum class Style { Gray, White };
    static constexpr double kSide = 20;

    ChatSendSpinner();
    Style style() const { return m_style; }
    void setStyle(Style style) { m_style = style; }
    bool isAnimating() const { return m_animating; }
    void startAnimating() { m_animating = true; }
    void stopAnimating() { m_animating = false; }
    std::string className() const override { return "ChatSendSpinner"; }

private:
    Style m_style { Style::Gray };
    bool m_animating { false };
};

namespace platform {
class Timer;
}

// The voice icon of a voice bubble: its still picture, or, while the
// message plays, three frames in turn (0.8 s a cycle, without end). The
// printed screen says "playing" while it runs.
class ChatVoiceIcon : public platform::UIImageView {
public:
    ~ChatVoiceIcon() override;
    // Stops a running cycle and starts one over the frames named
    // "<base>_0" to "<base>_2".
    void startAnimating(const std::string& base);
    // Stops the cycle and shows the still picture again.
    void stopAnimating();
    bool isAnimating() const { return m_timer != nullptr; }
    void setStillImage(platform::UIImagePtr image);
    std::string describe() const override;

private:
    void showNextFrame();

    platform::UIImagePtr m_still;
    std::vector<platform::UIImagePtr> m_frames;
    size_t m_frame { 0 };
    std::shared_ptr<platform::Timer> m_timer;
};

// One message of a conversation: the send time above, the sender's avatar
// and name, and the content by kind (text, picture, voice, video, share
// card) on the side of its sender, or a one-line notice for a revoked
// message. A cell is built for one side and serves only rows of that side;
// every configuration starts from a reset, so nothing of an earlier row
// stays visible. Main thread only.
class ChatMsgCell : public platform::UITableViewCell, public AutoLinkLabelDelegate {
public:
    static constexpr const char* kOwnReuseIdentifier = "ChatMsgCellMine";
    static constexpr const char* kOtherReuseIdentifier = "ChatMsgCellOther";

    ChatMsgCell(platform::UITableViewCellStyle style, std::string reuseIdentifier, bool isMine);

    // Lays the cell out for the row; the current user decides the wording of
    // a revoke notice.
    void configureCell(const std::shared_ptr<ChatMsgModel>& model, int64_t currentUserId);
    // The row's height; the last row of the list is taller.
    static double heightForCellWithModel(const ChatMsgModel& model, bool isLastMsg);

    // The screen the cell reports to; not owned.
    void setDelegate(std::weak_ptr<ChatMsgCellDelegate> delegate) { m_delegate = std::move(delegate); }

    // A tap on the failure icon: asks "重发?" and, confirmed, sends the row
    // again with the spinner showing.
    void failureTap();

    // The long-press menu of a row, in order: "Copy" (from the string
    // table) for text, "保存到相册" for pictures and videos, then "撤回" for
    // the user's own message younger than two minutes at `nowMs`.
    enum class MenuAction { Copy, SavePhoto, SaveVideo, Revoke };
    struct MenuItem {
        std::string title;
        MenuAction action;
    };
    static std::vector<MenuItem> menuItemsForRow(const ChatMsgModel& model, int64_t currentUserId, int64_t nowMs);
    // Takes the row's message back through the service; the row changes
    // when the service reports the revoke.
    void revertMsg();
    // The long press on the content: the element is highlighted and the
    // edit menu shows the row's items over it (a row without items stays
    // highlighted only). Highlights end with the next touch in the chat.
    void longPressGestureRecognizerHandle();
    void restoreHighlight();
    bool isHighlighted() const { return m_highlighted; }
    // Called when a touch begins in the cell, so the screen can end the
    // highlights of long presses in every row.
    std::function<void()> hideStateHighlightedControl;
    // A touch beginning anywhere in the cell puts the screen's keyboard
    // away, ends the long presses' highlights and closes the edit menu.
    void touchesBegan(const std::vector<platform::UITouch>& touches) override;
    // The menu's actions: the text to the pasteboard; the picture, or the
    // video (fetched once into the caches off the main thread), to the
    // album with "已保存" on success.
    void copyed();
    void savePhotoImage();
    void saveVideo();

    bool isMine() const { return m_isMine; }
    const std::shared_ptr<ChatMsgModel>& chatMsgModel() const { return m_chatMsgModel; }
    const std::shared_ptr<platform::UILabel>& chatTime() const { return m_chatTime; }
    const std::shared_ptr<platform::UILabel>& chatTip() const { return m_chatTip; }
    const std::shared_ptr<platform::UIView>& msgContentView() const { return m_msgContentView; }
    const std::shared_ptr<platform::UIImageView>& userPictureImageView() const { return m_userPictureImageView; }
    const std::shared_ptr<platform::UILabel>& userNameLabel() const { return m_userNameLabel; }
    const std::shared_ptr<platform::UIImageView>& bubbleImageView() const { return m_bubbleImageView; }
    const std::shared_ptr<AutoLinkLabel>& chatText() const { return m_chatText; }
    const std::shared_ptr<ShapedImageView>& pictureBottomView() const { return m_pictureBottomView; }
    const std::shared_ptr<platform::UIImageView>& playButton() const { return m_playButton; }
    std::shared_ptr<platform::UIImageView> voiceImageView() const { return m_voiceImageView; }
    const std::shared_ptr<platform::UILabel>& badgeLabel() const { return m_badgeLabel; }
    const std::shared_ptr<TopicShareCardView>& shareCardView() const { return m_shareCardView; }
    // Created on first need; null before.
    const std::shared_ptr<platform::UIImageView>& failureIV() const { return m_failureIV; }
    const std::shared_ptr<ChatSendSpinner>& spiner() const { return m_spiner; }
    // The address of the row's video; empty for other rows and for a video
    // whose address is not on our hosts.
    const std::string& videoURL() const { return m_videoURL; }
    // Called with the video's address and the message content when the
    // person taps the thumbnail of a sent video.
    std::function<void(const std::string& videoURL, const std::string& content)> playVideoBlock;
    // Called with the card's action (empty when it has none), its content id
    // and its share address when the person taps a share card.
    std::function<void(const std::string& action, int64_t contentId, const std::string& shareUrl)> openShareCardBlock;
    // A tap on the content: a picture opens the viewer, a voice plays, a sent
    // video plays, a share card opens what it points at.
    void cellTap();
    // A link tapped in a text: web addresses go to the screen; phone numbers
    // ask before calling.
    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;
    // Called with the row when the person taps a voice bubble (after the
    // unread dot is hidden).
    std::function<void(const std::shared_ptr<ChatMsgModel>&)> playCurrentChatMsgVoiceBlock;
    // The tap on a voice bubble.
    void voiceTap();
    // The screen's playback of the row's voice began or ended; each acts
    // only for this cell's message. Starting marks an unplayed voice played
    // and stores that; stopping marks it played in memory.
    void startChatVoiceAnimating(const std::shared_ptr<ChatMsgModel>& model);
    void stopChatVoiceAnimating(const std::shared_ptr<ChatMsgModel>& model);

    // Whether the voice tap is attached to the bubble.
    bool voiceTapAttached() const { return m_voiceTapAttached; }
    bool isVoiceAnimating() const { return m_voiceImageView->isAnimating(); }

    std::string className() const override { return "ChatMsgCell"; }

private:
    void reset();
    void layoutText(const ChatMsg& message);
    void layoutPicture(const ChatMsgModel& model);
    void layoutVoice(const ChatMsgModel& model);
    void layoutVideo(const ChatMsgModel& model);
    void layoutShareCard(const ChatMsgModel& model);
    void showSendState(const ChatMsgModel& model, const platform::UIView& content);
    std::shared_ptr<platform::UIImageView> failureIcon();
    std::shared_ptr<ChatSendSpinner> spinner();

    bool m_isMine;
    std::weak_ptr<ChatMsgCellDelegate> m_delegate;
    std::shared_ptr<ChatMsgModel> m_chatMsgModel;
    std::shared_ptr<platform::UILabel> m_chatTime;
    std::shared_ptr<platform::UILabel> m_chatTip;
    std::shared_ptr<platform::UIView> m_msgContentView;
    std::shared_ptr<platform::UIImageView> m_userPictureImageView;
    std::shared_ptr<platform::UILabel> m_userNameLabel;
    std::shared_ptr<platform::UIImageView> m_bubbleImageView;
    std::shared_ptr<AutoLinkLabel> m_chatText;
    std::shared_ptr<ShapedImageView> m_pictureBottomView;
    std::shared_ptr<platform::UIImageView> m_playButton;
    std::shared_ptr<ChatVoiceIcon> m_voiceImageView;
    std::shared_ptr<platform::UILabel> m_badgeLabel;
    std::shared_ptr<TopicShareCardView> m_shareCardView;
    std::shared_ptr<platform::UIImageView> m_failureIV;
    std::shared_ptr<ChatSendSpinner> m_spiner;
    std::string m_videoURL;
    std::shared_ptr<platform::UITapGestureRecognizer> m_voiceRecognizer;
    bool m_voiceTapAttached { false };
    bool m_highlighted { false };
    int64_t m_currentUserId { 0 };
    std::shared_ptr<platform::UIGestureRecognizer> m_longPress;
};

}
