#pragma once

#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string_view>

namespace sprout {

// The small bar text-and-picture editors keep above the keyboard: a picture
// button and an emoji button. It holds no input of its own; it only reports
// taps, and the editor swaps its own text view's keyboard. Main thread only.
class TopicToolView : public platform::UIView {
public:
    // The bar's pictures, which the comment bar shows too.
    static constexpr const char* kPictureImage = "topic_toolbar_picture";
    static constexpr const char* kEmojiImage = "topic_emoticonbutton_background";
    static constexpr const char* kKeyboardImage = "topic_keyboardbutton_background";

    // A button of an editor's bar showing the named picture. It keeps the
    // picture's name also where the resources lack the file, so every
    // editor's bar shows what it offers.
    static std::shared_ptr<platform::UIButton> makeToolButton(const char* image, std::string_view identifier);

    // Builds the bar; editors make it 44 points high and as wide as the
    // screen, and move it with the keyboard themselves.
    static std::shared_ptr<TopicToolView> initWithFrame(const platform::CGRect& frame);
    explicit TopicToolView(const platform::CGRect& frame);

    const std::shared_ptr<platform::UIButton>& selectPicBtn();
    const std::shared_ptr<platform::UIButton>& EmotionBtn();
    // Whether the emoji keyboard is the one now wanted.
    bool isEmojiKeyboard() const { return m_emoji; }

    // The picture button was tapped.
    std::function<void()> selectPictureCallBack;
    // The emoji button was tapped: true when the emoji keyboard is now
    // wanted, false when the system keyboard is.
    std::function<void(bool emoji)> changeKeyboardCallBack;

    void selectPicture();
    void changeKeyBoard();

    std::string className() const override { return "TopicToolView"; }

private:
    void build();

    std::shared_ptr<platform::UIButton> m_selectPicBtn;
    std::shared_ptr<platform::UIButton> m_emotionBtn;
    bool m_emoji { false };
};

}
