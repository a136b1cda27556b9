#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// The one-line comment bar at the bottom of reply and comment screens: a
// growing text input, an emoji button that swaps the system keyboard for
// the emoji keyboard and, on request, a picture button. It checks the text
// (blank text is refused with an alert), cuts it at 500 UTF-16 units (never
// inside a character), grows upward as the text wraps, and hands the text
// and the picture to the screen through sendMsgCallBack. The text stays in
// the input after sending: the screen calls clearText() once its request
// went through, so a failed comment is not lost. A bar built while nobody is
// signed in cannot be typed into; a touch on it asks for sign-in. Main
// thread only.
//
// Screens make it 44 points high and as wide as the screen, set a
// placeholder, sendMsgCallBack and both keyboard callbacks, and move it
// with the keyboard themselves (restOnFoot when it goes).
class CommentToolView : public platform::UIView, public platform::GrowingTextViewDelegate {
public:
    static constexpr size_t kMaxLength = 500;
    static constexpr const char* kBlankMessage = "不能发送空白内容";

    static std::shared_ptr<CommentToolView> initWithFrame(const platform::CGRect& frame, bool displaySelPicBtn = false);
    CommentToolView(const platform::CGRect& frame, bool displaySelPicBtn);
    ~CommentToolView() override;

    const std::shared_ptr<platform::GrowingTextView>& GrowingTextView() const { return m_textView; }
    const std::shared_ptr<platform::UIButton>& EmotionBtn() const { return m_emotionBtn; }
    const std::shared_ptr<platform::UIButton>& selectPicBtn() const { return m_selectPicBtn; }
    const std::shared_ptr<platform::UIButton>& noLognButton() const { return m_noLognButton; }
    // Made on the first switch to the emoji keyboard; the keyboard sends its
    // events back through the bar's emoji methods below.
    const std::shared_ptr<platform::UIView>& emojiInputView() const { return m_emojiInputView; }
    bool isEmojiKeyboard() const { return m_emojiKeyboard; }
    bool holdsPicture() const { return m_hasPicture; }
    // The text typed so far without leading and trailing spaces and tabs.
    const std::string& haveWriteString() const { return m_haveWriteString; }

    // Read only when the placeholder is set.
    bool isNotHaveReplyWord { false };
    // A comment with a picture may be sent with blank text.
    bool isCanCommentEmpty { false };

    std::function<void()> selectPictureCallBack;
    std::function<void(const platform::UIImagePtr& image)> showPictureCallBack;
    // The text as typed (not trimmed) and the picture, or null.
    std::function<void(const std::string& text, const platform::UIImagePtr& image)> sendMsgCallBack;
    // An empty callback keeps the one set before.
    void setKeyboardWillShowCallBack(std::function<void(const platform::Notification&)> callback);
    void setKeyboardWillHideCallBack(std::function<void(const platform::Notification&)> callback);

    // "回复 name:", or " name:" when isNotHaveReplyWord is set.
    void setPlaceHolder(const std::string& name);
    // A picture marks the bar as holding one and shows it on the picture
    // button; null clears the mark and puts the picture icon back.
    void setImg(platform::UIImagePtr image);
    // False without doing anything when the input has the focus already.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    void clearText();
    // Back where the bar rests with no keyboard up: its foot at `foot` in
    // the view holding it, as high as its text made it. Screens call it as
    // the keyboard goes, whatever the keyboard did before: a bar built while
    // the keyboard was up never rose, and must not sink past its place.
    void restOnFoot(double foot);

    // Button actions.
    void changeKeyBoard();
    void selectPicture();
    void noLognButtonClick();

    // The emoji keyboard's events.
    void setEmojiFromEmojiInputView(const std::string& emoji);
    void deleteEmoji();
    void sendEmojiMessage();

    // The growing input's events.
    void growingTextViewWillChangeHeight(platform::GrowingTextView& view, double height) override;
    platform::GrowingTextViewReturn growingTextViewShouldReturn(platform::GrowingTextView& view) override;
    void growingTextViewDidChange(platform::GrowingTextView& view) override;

    std::string className() const override { return "CommentToolView"; }

private:
    void build();
    void invokeSendMsgBcck(platform::GrowingTextView& view);
    void sendFromBar(platform::GrowingTextView& view);

    std::shared_ptr<platform::GrowingTextView> m_textView;
    std::shared_ptr<platform::UIButton> m_emotionBtn;
    std::shared_ptr<platform::UIButton> m_selectPicBtn;
    std::shared_ptr<platform::UIButton> m_noLognButton;
    std::shared_ptr<platform::UIView> m_emojiInputView;
    std::function<void(const platform::Notification&)> m_keyboardWillShowCallBack;
    std::function<void(const platform::Notification&)> m_keyboardWillHideCallBack;
    std::string m_haveWriteString;
    bool m_displaySelPicBtn { false };
    bool m_hasPicture { false };
    bool m_emojiKeyboard { false };
};

}
