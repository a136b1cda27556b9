/*
 * Runs a chat input bar whose controls all lead to one send path. create makes the object and then
 * its subviews, and the buttons, the text input and the emoji keyboard call back into the bar. The
 * Send key and the emoji keyboard's send both end in sendCurrentMessage, which hands text and
 * picture to sendMsgCallBack or shows an alert when there is neither. m_hasImage tells a chosen
 * picture from the default icon on the picture button, and m_switchEmotion carries the keyboard
 * choice from one toggle to the next.
 */
#include "app/features/me_settings/consult_tool_view.h"

#include "app/features/me_settings/me_settings_support.h"

#include "app/common/app_image.h"
#include "app/common/text_bar/text_bar_keyboard.h"

#include "kit/alert_builders.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/layout_constraint.h"

namespace sprout {

// Two steps, because build calls shared_from_this, which works only once a shared_ptr owns the
// bar; the constructor would be too early.
std::shared_ptr<ConsultToolView> ConsultToolView::create(const CGRect& frame)
{
    auto bar = std::make_shared<ConsultToolView>(frame);
    bar->build();
    return bar;
}

ConsultToolView::ConsultToolView(const CGRect& frame)
    : UIView(frame)
{
}

ConsultToolView::~ConsultToolView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ConsultToolView::build()
{
    setBackgroundColor(UIColor::whiteColor());
    layer().borderWidth = 0.5;
    layer().borderColor = UIColor::rgb(177, 177, 177);
    // The bar owns its buttons and they own their blocks, so a strong pointer in a block would
    // keep the bar alive forever.
    std::weak_ptr<ConsultToolView> weak = std::static_pointer_cast<ConsultToolView>(shared_from_this());

    m_groupTextView = makeTextBarInput(kTextIdentifier, kTextMaxHeight);
    m_groupTextView->layer().borderWidth = 0.5;
    m_groupTextView->layer().borderColor = UIColor::blackColor().colorWithAlphaComponent(0.15);
    m_groupTextView->setClipsToBounds(true);
    m_groupTextView->setDelegate(std::weak_ptr<platform::GrowingTextViewDelegate>(weak.lock()));
    addSubview(m_groupTextView);

    // The outer lambda may capture by reference since it runs only inside build; the block it
    // stores on the button outlives build and so copies weak and method.
    auto imageButton = [&](const char* image, const char* identifier, void (ConsultToolView::*method)()) {
        auto button = UIButton::buttonWithType(platform::UIButtonType::Custom);
        button->setImage(appImageNamed(image), platform::UIControlStateNormal);
        button->setAccessibilityIdentifier(identifier);
        button->addTarget([weak, method](UIControl&) {
            if (auto bar = weak.lock())
                (bar.get()->*method)();
        }, platform::UIControlEventTouchUpInside);
        return button;
    };
    m_selectedPicBtn = imageButton(kAddImage, "selectedPicBtn", &ConsultToolView::selectPicture);
    addSubview(m_selectedPicBtn);
    m_emotionBtn = imageButton("ToolViewEmotion", "emotionBtn", &ConsultToolView::changeKeyBoard);
    addSubview(m_emotionBtn);

    const platform::LayoutViewDictionary views {
        { "text", m_groupTextView }, { "picture", m_selectedPicBtn }, { "emotion", m_emotionBtn },
    };
    // Left on, each view's autoresizing mask would become constraints that conflict with the ones
    // added below.
    for (const auto& [name, view] : views)
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // In a bar 320 wide the picture button spans 5 to 40, the text 50 to 270 and the emotion
    // button 280 to 315. The vertical formats for the buttons fix only their height.
    for (const char* format : { "V:|-5-[text]-5-|", "H:|-50-[text]-50-|", "H:|-5-[picture(35)]", "V:[picture(35)]",
             "H:[text]-10-[emotion(35)]", "V:[emotion(35)]" })
        addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    auto self = shared_from_this();
    // Supplies the vertical position the formats leave open, so both buttons stay centred as the
    // bar grows.
    for (const auto& button : { m_selectedPicBtn, m_emotionBtn })
        addConstraint(NSLayoutConstraint::constraintWithItem(button, NSLayoutAttribute::CenterY, NSLayoutRelation::Equal, self,
            NSLayoutAttribute::CenterY, 1, 0));

    forwardKeyboardToBar(this, weak);
}

std::shared_ptr<EmojiInputView> ConsultToolView::emojiInputView()
{
    // Made on first use and then kept, so later toggles get the same view back.
    if (!m_emojiInputView) {
        m_emojiInputView = EmojiInputView::init();
        m_emojiInputView->changeEmojiCategoryByIndex(0);
        m_emojiInputView->setDelegate(std::weak_ptr<EmojiInputViewDelegate>(std::static_pointer_cast<ConsultToolView>(shared_from_this())));
    }
    return m_emojiInputView;
}

void ConsultToolView::setImg(platform::UIImagePtr image)
{
    // The button has an image in either state, so this flag is the only sign that a picture was
    // chosen.
    m_hasImage = image != nullptr;
    m_selectedPicBtn->setImage(image ? image : appImageNamed(kAddImage), platform::UIControlStateNormal);
}

platform::UIImagePtr ConsultToolView::messagePicture() const
{
    // The button's image doubles as the storage of the chosen picture; without the flag the
    // default icon would be sent.
    return m_hasImage ? m_selectedPicBtn->imageForState(platform::UIControlStateNormal) : nullptr;
}

void ConsultToolView::selectPicture()
{
    m_groupTextView->internalTextView()->resignFirstResponder();
    if (selectPictureCallBack)
        selectPictureCallBack();
}

void ConsultToolView::changeKeyBoard()
{
    auto inner = m_groupTextView->internalTextView();
    // The returned state is stored and passed in again at the next toggle. The emoji view is
    // handed over as a function, so it is not built before it is asked for.
    m_switchEmotion = switchTextBarKeyboard(*inner, *m_emotionBtn, m_switchEmotion, [this] { return emojiInputView(); },
        "topic_emoticonbutton_background", "topic_keyboardbutton_background");
    // Focusing (not only taking first responder) brings the chosen keyboard up.
    inner->focus();
}

void ConsultToolView::growingTextViewWillChangeHeight(platform::GrowingTextView& view, double height)
{
    // Works from the bar's own frame, the input's present height and the height it is about to
    // take.
    setFrame(textBarFrameGrownTo(frame(), view.frame().size.height, height));
}

void ConsultToolView::growingTextViewDidChange(platform::GrowingTextView& view)
{
    const std::string text = view.text();
    // size() counts UTF-8 bytes, which are never fewer than the UTF-16 units, so this is a cheap
    // first test. 200 Chinese characters are 600 bytes but 200 units: they get past it, come back
    // from the cut unchanged and are left alone.
    if (text.size() > kMaxTextLength) {
        auto cut = cutToUtf16Units(text, kMaxTextLength);
        if (cut != text) {
            view.setText(cut);
            return;
        }
    }
    // Only a lone line break is removed; "a\n" stays as typed.
    if (text == "\n")
        view.setText("");
}

platform::GrowingTextViewReturn ConsultToolView::growingTextViewShouldReturn(platform::GrowingTextView&)
{
    // The Send key sends and empties the input, pasted line breaks
    // included, so a second Send does not repeat the message. A one-line
    // question ends editing; pasted lines leave the input editing.
    const bool pastedLines = m_groupTextView->text().find('\n') != std::string::npos;
    // Has to follow the line break test, because it empties the input that the test reads.
    sendCurrentMessage();
    return pastedLines ? platform::GrowingTextViewReturn::KeepEditing : platform::GrowingTextViewReturn::EndEditing;
}

void ConsultToolView::sendCurrentMessage()
{
    const std::string text = m_groupTextView->text();
    // Blank by the white space every form trims (the ideographic space a
    // Chinese keyboard types among it) and by what shows nothing; a line
    // break is the person's.
    if (!platform::isBlankText(text, platform::LineBreaks::Kept) || m_hasImage) {
        // A picture alone is enough to send, in which case the text may be empty. The text goes
        // out as typed, not trimmed.
        if (sendMsgCallBack)
            sendMsgCallBack(text, messagePicture());
        m_groupTextView->setText("");
        return;
    }
    std::weak_ptr<ConsultToolView> weak = std::static_pointer_cast<ConsultToolView>(shared_from_this());
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, std::string(kEmptyAlert), platform::UIAlertViewStyle::Default,
        std::string("确定"), {}, [weak](platform::UIAlertView&, long) {
            // The alert may outlast the bar, hence the weak pointer. The blank text is cleared
            // when the alert is answered, not when it appears.
            if (auto bar = weak.lock())
                bar->m_groupTextView->setText("");
        });
}

void ConsultToolView::setEmojiFromEmojiInputView(const std::string& emoji)
{
    typeEmoji(*m_groupTextView->internalTextView(), emoji);
}

void ConsultToolView::deleteEmoji()
{
    deleteBeforeCaret(*m_groupTextView->internalTextView());
}

// Goes straight to the send step and not through growingTextViewShouldReturn, so nothing here
// decides whether editing ends.
void ConsultToolView::sendEmojiMessage()
{
    sendCurrentMessage();
}

}
