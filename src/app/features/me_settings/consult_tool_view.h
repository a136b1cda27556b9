#pragma once

#include "app/common/emoji/emoji_keyboard.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// The input bar under the customer-service chat: a picture button (showing
// the chosen picture), a growing text input and the emoji/keyboard toggle.
// It sends through its blocks and does no networking; the chosen picture
// stays until the screen clears it with setImg(nullptr).
class ConsultToolView : public platform::UIView,
                        public platform::GrowingTextViewDelegate,
                        public EmojiInputViewDelegate {
public:
    static constexpr double kHeight = 44;
    static constexpr double kTextMaxHeight = 80;
    static constexpr size_t kMaxTextLength = 500;
    static constexpr const char* kEmptyAlert = "请输入您要咨询的问题，或上传一张问题反馈的图片！";
    static constexpr const char* kTextIdentifier = "consultInput";
    static constexpr const char* kAddImage = "chat_input_type_add";

    static std::shared_ptr<ConsultToolView> create(const platform::CGRect& frame);
    explicit ConsultToolView(const platform::CGRect& frame);
    ~ConsultToolView() override;
    std::string className() const override { return "ConsultToolView"; }

    const std::shared_ptr<platform::GrowingTextView>& groupTextView() const { return m_groupTextView; }
    const std::shared_ptr<platform::UIButton>& selectedPicBtn() const { return m_selectedPicBtn; }
    const std::shared_ptr<platform::UIButton>& emotionBtn() const { return m_emotionBtn; }
    std::shared_ptr<EmojiInputView> emojiInputView();
    bool switchEmotion() const { return m_switchEmotion; }
    bool hasImage() const { return m_hasImage; }

    // A picture chooses it (shown on the picture button); null clears it.
    void setImg(platform::UIImagePtr image);
    // The picture a message carries: the chosen one, or none.
    platform::UIImagePtr messagePicture() const;

    std::function<void()> selectPictureCallBack;
    std::function<void(const std::string&)> showPictureCallBack;
    std::function<void(const std::string& text, platform::UIImagePtr picture)> sendMsgCallBack;
    std::function<void(const platform::Notification&)> keyboardWillShowCallBack;
    std::function<void(const platform::Notification&)> keyboardWillHideCallBack;

    void selectPicture();
    void changeKeyBoard();

    void growingTextViewWillChangeHeight(platform::GrowingTextView& view, double height) override;
    platform::GrowingTextViewReturn growingTextViewShouldReturn(platform::GrowingTextView& view) override;
    void growingTextViewDidChange(platform::GrowingTextView& view) override;

    void setEmojiFromEmojiInputView(const std::string& emoji) override;
    void deleteEmoji() override;
    void sendEmojiMessage() override;

private:
    void build();
    // Sends what the input holds and clears it; an empty message (only
    // spaces and tabs, no picture) is explained instead.
    void sendCurrentMessage();

    bool m_switchEmotion { false };
    bool m_hasImage { false };
    std::shared_ptr<platform::GrowingTextView> m_groupTextView;
    std::shared_ptr<platform::UIButton> m_selectedPicBtn;
    std::shared_ptr<platform::UIButton> m_emotionBtn;
    std::shared_ptr<EmojiInputView> m_emojiInputView;
};

}
