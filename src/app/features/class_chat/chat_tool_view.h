#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/ui/control.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// The chat's input bar: from left to right a voice/keyboard toggle, a
// growing text input (in voice mode a hold-to-talk button in its place), an
// emoji/keyboard toggle and a picture button. It decides nothing about
// messages: every action leaves through a callback the screen sets. Main
// thread only.
class ChatToolView : public platform::UIView,
                     public platform::GrowingTextViewDelegate {
public:
    static constexpr double kHeight = 44;
    static constexpr double kTextMaxHeight = 100;
    static constexpr size_t kMaxTextLength = 500;
    static constexpr const char* kPlaceholder = "说两句?";
    // The text input's accessibility identifier (for the driver and the
    // terminal).
    static constexpr const char* kTextIdentifier = "chatInput";
    static constexpr const char* kTalkTitle = "按住说话";
    static constexpr const char* kTalkPressedTitle = "松开发送";
    static constexpr const char* kBlankAlert = "不能发送空白消息";

    // Builds the bar at the frame (its voice-mode frame) and listens to the
    // keyboard.
    static std::shared_ptr<ChatToolView> create(const platform::CGRect& frame);
    explicit ChatToolView(const platform::CGRect& frame);
    ~ChatToolView() override;
    ChatToolView(const ChatToolView&) = delete;
    ChatToolView& operator=(const ChatToolView&) = delete;

    const std::shared_ptr<platform::GrowingTextView>& GrowingTextView() const { return m_growingTextView; }
    const std::shared_ptr<platform::UIButton>& selectPicBtn() const { return m_selectPicBtn; }
    const std::shared_ptr<platform::UIButton>& startRecordBtn() const { return m_startRecordBtn; }
    const std::shared_ptr<platform::UIButton>& voiceBtn() const { return m_voiceBtn; }
    const std::shared_ptr<platform::UIButton>& EmotionBtn() const { return m_emotionBtn; }
    bool usingVoice() const { return m_usingVoice; }
    bool switchEmotion() const { return m_switchEmotion; }
    bool isChatToolViewEnable() const { return m_enabled; }

    std::function<void()> startRecordCallBack;
    std::function<void()> pauseRecordCallBack;
    std::function<void()> resumeRecordCallBack;
    std::function<void()> cancelRecordCallBack;
    std::function<void()> stopRecordCallBack;
    std::function<void(bool usingVoice)> switchVoiceCallBack;
    std::function<void()> textViewChangeHeightCallBack;
    std::function<void()> selectPictureCallBack;
    std::function<void(const std::string& text)> sendTextMsgCallBack;
    std::function<void(const platform::Notification&)> keyboardWillShowCallBack;
    std::function<void(const platform::Notification&)> keyboardWillHideCallBack;
    // Makes the emoji keyboard the first time it is asked for; until the
    // emoji keyboard exists the bar shows an empty panel of keyboard size.
    std::function<std::shared_ptr<platform::UIView>()> makeEmojiInputView;

    void setChatToolViewEnable(bool enabled);

    // Button actions.
    void startRecord();
    void pauseRecord();
    void resumeRecord();
    void cancelRecord();
    void stopRecord();
    void selectPicture();
    void switchVoice();
    void changeKeyBoard();

    // What the emoji keyboard sends.
    void setEmojiFromEmojiInputView(const std::string& emoji);
    void deleteEmoji();
    void sendEmojiMessage();

    // Return (and the emoji keyboard's send): a text with more than spaces
    // and tabs goes to sendTextMsgCallBack as typed and the input empties;
    // a blank one raises "不能发送空白消息" and empties when dismissed.
    void sendCurrentText();

    platform::GrowingTextViewReturn growingTextViewShouldReturn(platform::GrowingTextView&) override;
    void growingTextViewDidChange(platform::GrowingTextView&) override;
    void growingTextViewWillChangeHeight(platform::GrowingTextView&, double height) override;

    std::string className() const override { return "ChatToolView"; }

private:
    void build();
    std::shared_ptr<platform::UIView> emojiInputView();

    std::shared_ptr<platform::GrowingTextView> m_growingTextView;
    std::shared_ptr<platform::UIButton> m_selectPicBtn;
    std::shared_ptr<platform::UIButton> m_startRecordBtn;
    std::shared_ptr<platform::UIButton> m_voiceBtn;
    std::shared_ptr<platform::UIButton> m_emotionBtn;
    std::shared_ptr<platform::UIView> m_emojiInputView;
    bool m_usingVoice { false };
    bool m_switchEmotion { false };
    bool m_enabled { true };
    platform::CGRect m_selfRect;
    platform::CGRect m_toolbarRectWithText;
};

}
