/*
 * Builds a reply bar from a text view with a placeholder label laid over it, and acts as the text
 * view's own delegate. The object is constructed first and gets its subviews in a second step.
 * From then on the text drives everything: a lone line break is treated as the Send key and is
 * either handed to the bar's delegate or answered with an alert, while other edits update the
 * placeholder, the length and the height of the bar.
 */
#include "app/features/class_chat/reply_keyboard_bar.h"

#include "kit/alert_builders.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/alert.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_range.h"

namespace sprout {

using namespace platform;

namespace {

// The first `limit` UTF-16 units, backing off rather than cutting a
// character (an emoji sequence, a flag) in two, unless that one alone is
// longer than the limit.
std::string replyCutToUnits(const std::string& text, size_t limit)
{
    return platform::prefixWithinUtf16Units(text, limit);
}

}

VuKeyBoardView::VuKeyBoardView(const CGRect& frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::rgb(236, 236, 236));
}

std::shared_ptr<VuKeyBoardView> VuKeyBoardView::initWithFrame(const CGRect& frame)
{
    auto view = UIView::make<VuKeyBoardView>(frame);
    view->initTextView(frame);
    return view;
}

void VuKeyBoardView::initTextView(const CGRect& frame)
{
    m_textView = UIView::make<UITextView>();
    // shared_from_this needs a shared_ptr that already owns the bar, so this setup cannot move
    // into the constructor; initWithFrame runs it once make has returned.
    m_textView->setDelegate(std::static_pointer_cast<VuKeyBoardView>(shared_from_this()));
    // Leaves 10 points on either side: a 320 by 40 frame gives a text view 300 wide and 32 high.
    // textViewDidChange later uses this width as the limit for one line.
    m_textViewWidth = frame.width() - 20;
    const CGRect textFrame(10, 4, m_textViewWidth, frame.height() - 8);
    m_textView->setFrame(textFrame);
    m_textView->setBackgroundColor(UIColor::whiteColor());
    m_textView->setFont(UIFont::systemFontOfSize(kFontSize));
    m_textView->setReturnKeyType(UIReturnKeyType::Send);
    m_textView->setTintColor(UIColor::rgb(44, 122, 255));
    m_textView->setAccessibilityIdentifier("textView");
    addSubview(m_textView);

    m_placeHolderLabel = UIView::make<UILabel>(textFrame);
    m_placeHolderLabel->setFont(UIFont::systemFontOfSize(kFontSize));
    m_placeHolderLabel->setBackgroundColor(UIColor::clearColor());
    // The grey of a disabled label.
    m_placeHolderLabel->setTextColor(UIColor::lightGrayColor());
    // The label covers the same rectangle as the text view and is added after it, so it must let
    // touches through for the text view to get them.
    m_placeHolderLabel->setUserInteractionEnabled(false);
    addSubview(m_placeHolderLabel);
}

void VuKeyBoardView::setPlaceHolder(std::string_view name)
{
    m_placeHolderLabel->setText(" 回复" + std::string(name) + ":");
}

bool VuKeyBoardView::textViewShouldChangeTextInRange(UITextView& textView, NSRange, const std::string& replacement)
{
    // Only a replacement that is exactly one line break counts as Send; longer text that contains
    // line breaks is accepted as an ordinary edit.
    if (replacement != "\n")
        return true;
    if (!isBlankText(textView.text(), LineBreaks::Kept)) {
        if (auto delegate = m_delegate.lock())
            delegate->keyBoardViewHide(*this, textView);
        return false;
    }
    // The alert's button may be pressed after the bar has gone, so the block holds the text view
    // weakly.
    std::weak_ptr<UITextView> weakText = m_textView;
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, std::string(kBlankMessage), UIAlertViewStyle::Default,
        std::string("确定"), {}, [weakText](UIAlertView&, long) {
            if (auto text = weakText.lock())
                text->setText({});
        });
    return false;
}

void VuKeyBoardView::textViewDidChange(UITextView& textView)
{
    m_placeHolderLabel->setHidden(!textView.text().empty());
    // The cut comes before the measuring, so the height follows the text that is kept.
    if (utf16Length(textView.text()) > kMaxLength)
        textView.setText(replyCutToUnits(textView.text(), kMaxLength));
    const double width = measureText(textView.text(), kFontSize).width;
    // m_isChange blocks a second growth, which would otherwise overwrite the saved frames with the
    // enlarged ones. A text view 32 high becomes 32 + 16 + 4 = 52.
    if (width > m_textViewWidth && !m_isChange) {
        m_originalKey = frame();
        setFrame(CGRect(m_originalKey.origin.x, m_originalKey.origin.y - m_originalKey.height() / 2, m_originalKey.width(),
            m_originalKey.height() * 2));
        m_originalText = textView.frame();
        textView.setFrame(CGRect(m_originalText.origin.x, m_originalText.origin.y, m_originalText.width(),
            m_originalText.height() + m_originalText.height() / 2 + 4));
        m_isChange = true;
        m_reduce = true;
    } else if (width <= m_textViewWidth && m_reduce) {
        // The saved frames are put back as they were instead of being computed back, and clearing
        // both flags lets the bar grow again.
        setFrame(m_originalKey);
        textView.setFrame(m_originalText);
        m_isChange = false;
        m_reduce = false;
    }
}

}
