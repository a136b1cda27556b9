/*
 * Lays modal hint panels over a host view. A factory places the overlay, fills its panel from top
 * to bottom while a running y marks the next free position, then sets the panel's height from that
 * y and centres it, in this order because centring reads the final height. The confirm, option and
 * input panels share one row of buttons whose presses end in optionAction, which informs the
 * delegate and then hides the overlay. The tip has no buttons and is hidden by a timer. Timer and
 * button callbacks hold the overlay weakly, so they never keep it alive.
 */
#include "core/helpers/hint_view.h"

#include "kit/view_custom.h"

#include "platform/foundation/timer.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <chrono>

namespace sprout {

namespace {

constexpr double kPanelCornerRadius = 5;
constexpr double kMargin = 15;
constexpr double kLineHeight = 14;
constexpr double kLineSpacing = 22;
constexpr double kButtonHeight = 44;
constexpr double kSeparatorWidth = 0.5;
constexpr auto kTipDuration = std::chrono::seconds(2);

UIColor separatorColor() { return UIColor::rgb(180, 180, 180); }
UIColor optionColor() { return UIColor::rgb(249, 101, 86); }
UIColor textColor() { return UIColor::blackColor().colorWithAlphaComponent(0.7); }

// The delegate's window wins; the key window serves when there is no delegate or it has no window.
// The result may be null, which makeOverlay checks for.
UIViewPtr defaultHost()
{
    auto& application = UIApplication::sharedApplication();
    if (auto delegate = application.delegate()) {
        if (auto window = delegate->window())
            return window;
    }
    return application.keyWindow();
}

// Bytes of the UTF-8 character that starts with this byte.
size_t characterLength(unsigned char lead)
{
    // Tested from the highest lead byte down, so the first match decides: 0xE4, which starts "中",
    // fails the first test and gives 3. A stray continuation byte (0x80..0xBF) falls through to 1,
    // so a scan still moves on.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// The pieces are views into text and are valid only as long as its bytes are.
std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> result;
    for (size_t at = 0; at < text.size();) {
        // The minimum stops a character cut off at the end of the text from reaching past it: two
        // remaining bytes of a three-byte character become one piece of two bytes. The length is
        // at least 1, so the loop ends.
        size_t length = std::min(characterLength(static_cast<unsigned char>(text[at])), text.size() - at);
        result.push_back(text.substr(at, length));
        at += length;
    }
    return result;
}

std::shared_ptr<UILabel> lineLabel(const CGRect& frame, const std::string& text, const UIFont& font, const UIColor& colour)
{
    auto label = UIView::make<UILabel>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(NSTextAlignment::Center);
    return label;
}

// Call it after the panel has its final height. An overlay of 320 x 568 and a panel of 270 x 152
// give the origin (25, 208).
void centre(UIView& panel, const UIView& overlay)
{
    CGRect frame = panel.frame();
    frame.origin.x = (overlay.frame().size.width - frame.size.width) / 2;
    frame.origin.y = (overlay.frame().size.height - frame.size.height) / 2;
    panel.setFrame(frame);
}

// The origin stays put, so a panel that was already centred has to be centred again afterwards.
void setHeight(UIView& view, double height)
{
    CGRect frame = view.frame();
    frame.size.height = height;
    view.setFrame(frame);
}

}

customHintView::customHintView(const CGRect& frame)
    : UIView(frame)
{
}

std::vector<std::string> customHintView::detailLines(std::string_view detail, size_t length)
{
    std::vector<std::string> lines;
    // A length of 1 with two characters remaining would make take 0 below, and the loop would
    // never advance.
    if (length < 2)
        length = 2;
    auto chars = characters(detail);
    size_t at = 0;
    while (at < chars.size()) {
        size_t remaining = chars.size() - at;
        size_t take = remaining == length + 1 ? length - 1 : std::min(remaining, length);
        std::string line;
        for (size_t i = at; i < at + take; ++i)
            line += chars[i];
        lines.push_back(std::move(line));
        at += take;
    }
    return lines;
}

customHintView::Ptr customHintView::makeOverlay(const UIViewPtr& host)
{
    UIViewPtr target = host ? host : defaultHost();
    if (!target)
        return nullptr;
    // Bounds rather than frame, because a subview is placed in its host's own coordinates,
    // whatever the host's position in its parent.
    auto overlay = UIView::make<customHintView>(target->bounds());
    overlay->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    target->addSubview(overlay);
    return overlay;
}

customHintView::Ptr customHintView::showHintTipAddTo(const UIViewPtr& host, std::string_view detail)
{
    auto overlay = makeOverlay(host);
    if (!overlay)
        return nullptr;
    overlay->setBackgroundColor(UIColor::clearColor());
    // Leaves 44 points on either side once centred; an overlay 320 wide gets a panel of 232.
    double width = overlay->frame().size.width - 88;
    auto panel = UIView::make(CGRect { 0, 0, width, 18 });
    panel->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.7));
    panel->layer().cornerRadius = kPanelCornerRadius;
    panel->setClipsToBounds(true);
    overlay->m_panel = panel;
    overlay->addSubview(panel);

    auto lines = detailLines(detail, kTipLineLength);
    double y = 18;
    for (const auto& line : lines) {
        panel->addSubview(lineLabel({ kMargin, y, width - 2 * kMargin, kLineHeight }, line, UIFont::systemFontOfSize(15),
            UIColor::whiteColor()));
        y += kLineSpacing;
    }
    // Two lines start at 18 and 40 and leave y at 62, so the panel is 72 high and keeps 18 points
    // below the last line, as above the first. Without lines it stays at its initial 18.
    if (!lines.empty())
        setHeight(*panel, y + 10);
    centre(*panel, *overlay);

    if (auto superview = overlay->superview())
        superview->endEditing(true);
    // A weak reference lets an overlay that was hidden and released early go at once; the timer
    // then finds nothing to hide.
    std::weak_ptr<customHintView> weak = overlay;
    Timer::singleShot(kTipDuration, [weak] {
        if (auto strong = weak.lock())
            strong->hide();
    });
    return overlay;
}

// Must run before addTitleAndDetail and addOptionButtons, which use m_panel unchecked. The height
// starts at 0 because only the finished content decides it.
void customHintView::addWhitePanel()
{
    setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.4));
    m_panel = UIView::make(CGRect { 0, 0, frame().size.width - 50, 0 });
    m_panel->setBackgroundColor(UIColor::whiteColor());
    m_panel->layer().cornerRadius = kPanelCornerRadius;
    m_panel->setClipsToBounds(true);
    addSubview(m_panel);
}

// The returned y is where the next element goes. With a title the detail starts at 50; two lines
// move y to 94 and the closing 14 makes it 108, which leaves 22 points under the last line. With
// neither title nor detail it is 22.
double customHintView::addTitleAndDetail(std::string_view title, std::string_view detail, bool headingFont)
{
    double width = m_panel->frame().size.width;
    double y = 22;
    if (!title.empty()) {
        UIFont font = headingFont ? UIFont::fontWithName("STHeitiSC-Medium", 18) : UIFont::boldSystemFontOfSize(18);
        m_panel->addSubview(lineLabel({ kMargin, 22, width - 2 * kMargin, 18 }, std::string(title), font, textColor()));
        y = 50;
    }
    auto lines = detailLines(detail, kPanelLineLength);
    for (const auto& line : lines) {
        m_panel->addSubview(
            lineLabel({ kMargin, y, width - 2 * kMargin, kLineHeight }, line, UIFont::systemFontOfSize(15), textColor()));
        y += kLineSpacing;
    }
    if (!lines.empty())
        y += 14;
    return y;
}

void customHintView::addOptionButtons(double y, const std::vector<std::string>& options)
{
    double width = m_panel->frame().size.width;
    UIViewCustom::drawLineWithRect(*m_panel, { 0, y, width, kSeparatorWidth }, separatorColor(), UIViewAutoresizingNone);
    double buttonWidth = width / static_cast<double>(options.size());
    // The overlay holds the panel, the panel its buttons and each button its callback, so a strong
    // capture would close a cycle and the overlay would never be freed. shared_from_this also
    // requires that the overlay is owned by a shared pointer.
    std::weak_ptr<customHintView> weak = std::static_pointer_cast<customHintView>(shared_from_this());
    for (size_t i = 0; i < options.size(); ++i) {
        auto button = UIView::make<UIButton>(CGRect { buttonWidth * static_cast<double>(i), y, buttonWidth, kButtonHeight });
        // The tag carries the option's index to optionAction, which passes it to the delegate.
        button->setTag(static_cast<int64_t>(i));
        button->setTitle(options[i], UIControlStateNormal);
        button->setTitleColor(optionColor(), UIControlStateNormal);
        // In a question the last choice is the one the panel leans to.
        bool bold = options.size() > 1 && i + 1 == options.size();
        button->setTitleFont(bold ? UIFont::boldSystemFontOfSize(18) : UIFont::systemFontOfSize(18));
        button->addTarget(
            [weak](UIControl& sender) {
                if (auto strong = weak.lock())
                    strong->optionAction(sender);
            },
            UIControlEventTouchUpInside);
        m_panel->addSubview(button);
        // Dividers stand on the left edge of each button but the first: three options on a panel
        // 270 wide put them at 90 and 180.
        if (i > 0) {
            UIViewCustom::drawLineWithRect(*m_panel, { buttonWidth * static_cast<double>(i), y, kSeparatorWidth, kButtonHeight },
                separatorColor(), UIViewAutoresizingNone);
        }
    }
}

customHintView::Ptr customHintView::showHintConfirmAddTo(const UIViewPtr& host, std::string_view title, std::string_view detail)
{
    auto overlay = makeOverlay(host);
    if (!overlay)
        return nullptr;
    overlay->addWhitePanel();

    // No delegate is set for this panel, so pressing its button makes optionAction do nothing but
    // hide.
    double y = overlay->addTitleAndDetail(title, detail, false);
    overlay->addOptionButtons(y, { "确定" });
    setHeight(*overlay->m_panel, y + kButtonHeight);
    centre(*overlay->m_panel, *overlay);
    if (auto superview = overlay->superview())
        superview->endEditing(true);
    return overlay;
}

customHintView::Ptr customHintView::showQuestion(const UIViewPtr& host, std::string_view title, std::string_view detail,
    std::weak_ptr<customHintViewDelegate> delegate, const std::vector<std::string>& options, bool withInput)
{
    auto overlay = makeOverlay(host);
    if (!overlay)
        return nullptr;
    overlay->m_delegate = std::move(delegate);
    overlay->addWhitePanel();
    double width = overlay->m_panel->frame().size.width;

    double y = overlay->addTitleAndDetail(title, detail, true);
    if (withInput) {
        auto field = UIView::make<UITextField>(CGRect { kMargin, y, width - 2 * kMargin, 30 });
        field->setFont(UIFont::systemFontOfSize(15));
        field->setBorderStyle(UITextBorderStyle::None);
        field->layer().borderWidth = kSeparatorWidth;
        field->layer().borderColor = separatorColor();
        // An empty view 10 points wide keeps the text off the field's border.
        field->setLeftView(UIView::make(CGRect { 0, 0, 10, 30 }));
        field->setLeftViewMode(UITextFieldViewMode::Always);
        field->setPlaceholder("我是...");
        field->setTextColor(textColor());
        overlay->m_panel->addSubview(field);
        // Kept for optionAction, which reads the text from it; in the other panels it stays null
        // and the delegate gets no message.
        overlay->m_inputTextField = field;
        y += 45;
    }
    // An empty list would leave the panel without a button to close it, so a single "确定" takes its
    // place.
    overlay->addOptionButtons(y, options.empty() ? std::vector<std::string> { "确定" } : options);
    double height = y + kButtonHeight;
    setHeight(*overlay->m_panel, height);
    centre(*overlay->m_panel, *overlay);
    // Replaces only the vertical position that centre computed. On an overlay 568 high, a panel of
    // 175 goes to (568 - 216 - 175) / 2 = 88.5.
    if (withInput) {
        CGRect frame = overlay->m_panel->frame();
        frame.origin.y = (overlay->frame().size.height - kKeyboardHeight - height) / 2;
        overlay->m_panel->setFrame(frame);
        overlay->m_inputTextField->becomeFirstResponder();
    } else if (auto superview = overlay->superview()) {
        // Only panels without a field end the host's editing; doing so for the input panel would
        // take the keyboard from the field that just received it.
        superview->endEditing(true);
    }
    return overlay;
}

customHintView::Ptr customHintView::showHintOptionAddTo(const UIViewPtr& host, std::string_view title, std::string_view detail,
    std::weak_ptr<customHintViewDelegate> delegate, const std::vector<std::string>& options)
{
    return showQuestion(host, title, detail, std::move(delegate), options, false);
}

customHintView::Ptr customHintView::showHintInputOptionAddTo(const UIViewPtr& host, std::string_view title,
    std::string_view detail, std::weak_ptr<customHintViewDelegate> delegate, const std::vector<std::string>& options)
{
    return showQuestion(host, title, detail, std::move(delegate), options, true);
}

// The view's size and position are left alone, and no button or timer is added, so the caller has
// to hide the overlay. A null customView gives a dimmed overlay whose panel() is null.
customHintView::Ptr customHintView::showHintAddTo(const UIViewPtr& host, const UIViewPtr& customView)
{
    auto overlay = makeOverlay(host);
    if (!overlay)
        return nullptr;
    overlay->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.4));
    if (customView) {
        customView->layer().cornerRadius = kPanelCornerRadius;
        customView->setClipsToBounds(true);
        overlay->m_panel = customView;
        overlay->addSubview(customView);
    }
    return overlay;
}

customHintView::Ptr customHintView::hintViewInView(const UIViewPtr& host)
{
    if (!host)
        return nullptr;
    const auto& subviews = host->subviews();
    // Searched from the back because later subviews lie on top, so the overlay found is the
    // uppermost one.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto overlay = std::dynamic_pointer_cast<customHintView>(*it))
            return overlay;
    }
    return nullptr;
}

void customHintView::dismissHintInView(const UIViewPtr& host)
{
    // A null host is resolved as in makeOverlay, so a hint shown without a host can be dismissed
    // without one. One call hides one overlay; stacked ones need further calls.
    if (auto overlay = hintViewInView(host ? host : defaultHost()))
        overlay->hide();
}

void customHintView::hide()
{
    // The caller may hold the last reference only through the tree.
    auto self = shared_from_this();
    removeFromSuperview();
}

void customHintView::optionAction(UIControl& button)
{
    // Keeps the overlay alive through the delegate's call, which may itself hide it or drop other
    // references. The delegate runs before hide, while the button and field can still be read.
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock()) {
        std::optional<std::string> message;
        if (m_inputTextField)
            message = m_inputTextField->text();
        delegate->hintView(*this, button.tag(), message);
    }
    hide();
}

}
