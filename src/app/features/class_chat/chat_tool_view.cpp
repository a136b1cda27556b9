/*
 * Runs the chat's input bar and turns touches, typing and keyboard events into callbacks for the
 * screen. Two flags steer it: one for voice or text mode, one for the emoji or system keyboard,
 * and leaving text mode resets the second. Two remembered frames let the bar return to its first
 * size for voice and to its grown size for text. Text leaves by one path, sendCurrentText, whether
 * Return or the emoji keyboard asked for it. The bar must be made through create, because its
 * set-up needs a shared owner.
 */
#include "app/features/class_chat/chat_tool_view.h"

#include "app/common/app_image.h"
#include "app/common/text_bar/text_bar_keyboard.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/alert.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/text_range.h"

namespace sprout {

namespace {

// The first `units` UTF-16 units, backing off so no character is cut
// (one alone longer than that keeps what fits of it).
std::string chatToolPrefix(std::string_view text, size_t units)
{
    return platform::prefixWithinUtf16Units(text, units);
}

}

std::shared_ptr<ChatToolView> ChatToolView::create(const CGRect& frame)
{
    // The set-up calls shared_from_this, which works only once a shared_ptr owns the bar, so it
    // cannot run inside the constructor.
    auto bar = std::make_shared<ChatToolView>(frame);
    bar->build();
    return bar;
}

ChatToolView::ChatToolView(const CGRect& frame)
    : UIView(frame)
    , m_selfRect(frame)
    , m_toolbarRectWithText(frame)
{
}

ChatToolView::~ChatToolView()
{
    // The observer is removed by its plain pointer, so this must happen before the bar's memory
    // goes.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ChatToolView::build()
{
    setBackgroundColor(UIColor::whiteColor());
    const UIColor borderGray = UIColor::rgb(173, 173, 173);

    m_growingTextView = makeTextBarInput(kTextIdentifier, kTextMaxHeight);
    m_growingTextView->setPlaceholder(std::string(kPlaceholder));
    m_growingTextView->layer().borderWidth = 0.3;
    m_growingTextView->layer().borderColor = borderGray;
    m_growingTextView->setDelegate(std::weak_ptr<platform::GrowingTextViewDelegate>(
        std::static_pointer_cast<ChatToolView>(shared_from_this())));
    addSubview(m_growingTextView);

    std::weak_ptr<ChatToolView> weak = std::static_pointer_cast<ChatToolView>(shared_from_this());
    // Each button handler holds the bar weakly. The bar owns its buttons, so a strong capture
    // would form a cycle and keep the bar alive for good.
    auto action = [weak](void (ChatToolView::*method)()) {
        return [weak, method](UIControl&) {
            if (auto bar = weak.lock())
                (bar.get()->*method)();
        };
    };
    auto imageButton = [&](const char* image, const char* identifier, void (ChatToolView::*method)()) {
        auto button = UIButton::buttonWithType(platform::UIButtonType::Custom);
        button->setImage(appImageNamed(image), platform::UIControlStateNormal);
        button->setAccessibilityIdentifier(identifier);
        button->addTarget(action(method), platform::UIControlEventTouchUpInside);
        return button;
    };

    m_selectPicBtn = imageButton("chat_input_type_add", "selectPicBtn", &ChatToolView::selectPicture);
    addSubview(m_selectPicBtn);

    m_startRecordBtn = UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_startRecordBtn->setAccessibilityIdentifier("startRecordBtn");
    m_startRecordBtn->setTitle(std::string(kTalkTitle), platform::UIControlStateNormal);
    m_startRecordBtn->setTitle(std::string(kTalkPressedTitle), platform::UIControlStateHighlighted);
    m_startRecordBtn->setBackgroundImage(appImageNamed("chat_input_voice_btn"), platform::UIControlStateHighlighted);
    m_startRecordBtn->setTitleFont(platform::UIFont::boldSystemFontOfSize(16));
    m_startRecordBtn->setTitleColor(UIColor::darkGrayColor(), platform::UIControlStateNormal);
    m_startRecordBtn->layer().borderWidth = 0.3;
    m_startRecordBtn->layer().borderColor = borderGray;
    m_startRecordBtn->layer().cornerRadius = 5;
    m_startRecordBtn->setHidden(true);
    // One hold on the button runs through these events: touch down starts the recording, sliding
    // off pauses it and sliding back resumes it. Lifting the finger outside cancels the recording,
    // and lifting it inside stops it and lets the screen send it.
    m_startRecordBtn->addTarget(action(&ChatToolView::startRecord), platform::UIControlEventTouchDown);
    m_startRecordBtn->addTarget(action(&ChatToolView::pauseRecord), platform::UIControlEventTouchDragOutside);
    m_startRecordBtn->addTarget(action(&ChatToolView::resumeRecord), platform::UIControlEventTouchDragInside);
    m_startRecordBtn->addTarget(action(&ChatToolView::cancelRecord), platform::UIControlEventTouchUpOutside);
    m_startRecordBtn->addTarget(action(&ChatToolView::stopRecord), platform::UIControlEventTouchUpInside);
    addSubview(m_startRecordBtn);

    m_voiceBtn = imageButton("chat_input_type_voice", "voiceBtn", &ChatToolView::switchVoice);
    addSubview(m_voiceBtn);
    m_emotionBtn = imageButton("ToolViewEmotion", "EmotionBtn", &ChatToolView::changeKeyBoard);
    addSubview(m_emotionBtn);

    const platform::LayoutViewDictionary views {
        { "GrowingTextView", m_growingTextView }, { "selectPicBtn", m_selectPicBtn }, { "startRecordBtn", m_startRecordBtn },
        { "voiceBtn", m_voiceBtn }, { "EmotionBtn", m_emotionBtn },
    };
    // Autoresizing constraints would conflict with the explicit ones added below, so they are
    // turned off first.
    for (const auto& [name, view] : views)
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The last two formats lay the text input and the talk button in the same slot, so hiding one
    // and showing the other swaps them without new constraints. In a bar 320 wide the slot gets
    // 320 - 3 * 35 - 5 * 5 = 190. The round buttons hang from the bottom edge and stay on the
    // lowest line when the input grows.
    for (const char* format : {
             "H:[voiceBtn(35)]", "V:[voiceBtn(35)]-5-|", "V:[selectPicBtn(35)]-5-|", "V:|-5-[startRecordBtn(35)]",
             "V:|-5-[GrowingTextView]-5-|", "V:[EmotionBtn(35)]-5-|",
             "H:|-5-[voiceBtn(==35)]-5-[GrowingTextView]-5-[EmotionBtn(==35)]-5-[selectPicBtn(==35)]-5-|",
             "H:|-5-[voiceBtn(==35)]-5-[startRecordBtn]-5-[EmotionBtn(==35)]-5-[selectPicBtn(==35)]-5-|" })
        addConstraints(platform::NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));

    m_usingVoice = false;
    m_switchEmotion = false;
    forwardKeyboardToBar(this, weak);
}

void ChatToolView::setChatToolViewEnable(bool enabled)
{
    m_enabled = enabled;
    m_growingTextView->internalTextView()->setEditable(enabled);
    // The talk button is switched as well although it may be hidden, so a later change to voice
    // mode finds it in the right state.
    for (const auto& button : { m_selectPicBtn, m_startRecordBtn, m_voiceBtn, m_emotionBtn })
        button->setEnabled(enabled);
}

void ChatToolView::startRecord()
{
    m_startRecordBtn->setHighlighted(true);
    if (startRecordCallBack)
        startRecordCallBack();
}

void ChatToolView::pauseRecord()
{
    if (pauseRecordCallBack)
        pauseRecordCallBack();
}

void ChatToolView::resumeRecord()
{
    if (resumeRecordCallBack)
        resumeRecordCallBack();
}

void ChatToolView::cancelRecord()
{
    m_startRecordBtn->setHighlighted(false);
    if (cancelRecordCallBack)
        cancelRecordCallBack();
}

void ChatToolView::stopRecord()
{
    m_startRecordBtn->setHighlighted(false);
    if (stopRecordCallBack)
        stopRecordCallBack();
}

void ChatToolView::selectPicture()
{
    m_growingTextView->internalTextView()->resignFirstResponder();
    if (selectPictureCallBack)
        selectPictureCallBack();
}

std::shared_ptr<platform::UIView> ChatToolView::emojiInputView()
{
    if (!m_emojiInputView) {
        // The panel is made once and kept. If the maker is not set or returns nothing, a plain
        // view of keyboard height is kept in its place, and the maker is not asked again.
        if (makeEmojiInputView)
            m_emojiInputView = makeEmojiInputView();
        if (!m_emojiInputView)
            m_emojiInputView = std::make_shared<platform::UIView>(CGRect(0, 0, frame().size.width, platform::UIKeyboard::kSystemKeyboardHeight));
    }
    return m_emojiInputView;
}

void ChatToolView::switchVoice()
{
    m_usingVoice = !m_usingVoice;
    m_growingTextView->setHidden(m_usingVoice);
    m_startRecordBtn->setHidden(!m_usingVoice);
    m_emotionBtn->setImage(appImageNamed("ToolViewEmotion"), platform::UIControlStateNormal);
    auto inner = m_growingTextView->internalTextView();
    if (m_usingVoice) {
        // Going to voice drops the custom input view and the emoji flag together, so the next
        // return to text starts with the system keyboard and the flag agrees with it.
        inner->resignFirstResponder();
        inner->setInputView(nullptr);
        m_switchEmotion = false;
        m_voiceBtn->setImage(appImageNamed("chat_input_type_text"), platform::UIControlStateNormal);
        setFrame(m_selfRect);
    } else {
        // The grown frame is put back before the input takes focus, so the layout done when the
        // keyboard shows starts from the bar's text height.
        setFrame(m_toolbarRectWithText);
        inner->becomeFirstResponder();
        m_voiceBtn->setImage(appImageNamed("chat_input_type_voice"), platform::UIControlStateNormal);
    }
    if (switchVoiceCallBack)
        switchVoiceCallBack(m_usingVoice);
}

void ChatToolView::changeKeyBoard()
{
    // Voice mode hides the text input, so the bar returns to text first; the emoji flag is already
    // false then, and the switch below starts from the system keyboard.
    if (m_usingVoice)
        switchVoice();
    auto inner = m_growingTextView->internalTextView();
    m_switchEmotion = switchTextBarKeyboard(*inner, *m_emotionBtn, m_switchEmotion, [this] { return emojiInputView(); },
        "ToolViewEmotion", "chat_input_type_text");
    inner->becomeFirstResponder();
}

void ChatToolView::setEmojiFromEmojiInputView(const std::string& emoji)
{
    typeEmoji(*m_growingTextView->internalTextView(), emoji);
}

void ChatToolView::deleteEmoji()
{
    deleteBeforeCaret(*m_growingTextView->internalTextView());
}

void ChatToolView::sendEmojiMessage()
{
    sendCurrentText();
}

void ChatToolView::sendCurrentText()
{
    // Return and the emoji keyboard's send key do not pass through the disabled buttons, so the
    // switch is checked here too.
    if (!m_enabled)
        return;
    const std::string text = m_growingTextView->text();
    // Blank by the white space every form trims (the ideographic space a
    // Chinese keyboard types among it) and by what shows nothing; line
    // breaks are something, as the person typed them.
    if (!platform::isBlankText(text, platform::LineBreaks::Kept)) {
        if (sendTextMsgCallBack)
            sendTextMsgCallBack(text);
        // The input is emptied even when no callback is set. The callback got its own copy of the
        // text, so emptying cannot change what was sent.
        m_growingTextView->setText("");
        return;
    }
    auto alert = platform::UIAlertView::make(std::nullopt, std::string(kBlankAlert), std::string("确定"));
    std::weak_ptr<ChatToolView> weak = std::static_pointer_cast<ChatToolView>(shared_from_this());
    alert->setDidDismissBlock([weak](platform::UIAlertView&, long) {
        if (auto bar = weak.lock())
            bar->m_growingTextView->setText("");
    });
    alert->show();
}

platform::GrowingTextViewReturn ChatToolView::growingTextViewShouldReturn(platform::GrowingTextView&)
{
    sendCurrentText();
    return platform::GrowingTextViewReturn::KeepEditing;
}

void ChatToolView::growingTextViewDidChange(platform::GrowingTextView& view)
{
    const std::string text = view.text();
    const std::string trimmed = platform::trimmedWhiteSpace(text, platform::LineBreaks::Kept);
    // The limit counts UTF-16 units of the trimmed text. 500 units stay as typed; 501 are replaced
    // by the first 500 of the trimmed form, which also drops the blanks in front.
    if (platform::utf16Length(trimmed) > kMaxTextLength) {
        view.setText(chatToolPrefix(trimmed, kMaxTextLength));
        return;
    }
    // A lone line break is removed so that the input counts as empty again. Breaks typed within or
    // after other text stay.
    if (text == "\n")
        view.setText("");
}

void ChatToolView::growingTextViewWillChangeHeight(platform::GrowingTextView& view, double height)
{
    const CGRect rect = textBarFrameGrownTo(frame(), view.frame().size.height, height);
    // The grown frame is remembered as well as applied, because a spell in voice mode shrinks the
    // bar and must be able to undo that. The callback comes last, so the screen measures the new
    // height.
    m_toolbarRectWithText = rect;
    setFrame(rect);
    if (textViewChangeHeightCallBack)
        textViewChangeHeightCallBack();
}

}
