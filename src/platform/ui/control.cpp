/*
 * Keeps a control's state flags and its list of actions, and works out what a button shows and
 * where each piece is drawn. The flags combine into one bit mask, which is also the key for a
 * button's titles, colours and images, with fallbacks when the exact combination has no entry.
 * Layout starts from the content rectangle, sets image and title side by side, and only then moves
 * each by its own insets. No result is stored, so a changed flag, title or inset shows in the next
 * call.
 */
#include "platform/ui/control.h"

#include "platform/ui/image.h"
#include "platform/ui/text_measure.h"

#include <algorithm>

namespace sprout::platform {

// Normal is 0, the absence of the other bits, so it can't be tested with &. A disabled and
// selected control gives 2 | 4 = 6.
unsigned UIControl::state() const
{
    unsigned value = UIControlStateNormal;
    if (!m_enabled)
        value |= UIControlStateDisabled;
    if (m_selected)
        value |= UIControlStateSelected;
    if (m_highlighted)
        value |= UIControlStateHighlighted;
    return value;
}

void UIControl::addTarget(Action action, unsigned events)
{
    // Calling an empty std::function throws, so empty actions are kept out here and the sending
    // loop needs no check.
    if (action)
        m_targets.push_back({ std::move(action), events });
}

size_t UIControl::targetCount(unsigned events) const
{
    size_t count = 0;
    // Any shared bit counts, and a target registered for several of the events still counts once.
    for (const auto& target : m_targets)
        if (target.events & events)
            ++count;
    return count;
}

// The control must be owned by a shared_ptr, or shared_from_this() throws std::bad_weak_ptr.
void UIControl::sendActionsForControlEvents(unsigned events)
{
    // Keep the control and its action list stable while actions run: an
    // action may remove the control or replace its targets.
    std::shared_ptr<UIView> keep = shared_from_this();
    // Because a copy is walked, an action added meanwhile waits for the next send, and a removed
    // one still runs in this one.
    auto targets = m_targets;
    for (const auto& target : targets)
        if (target.events & events)
            target.action(*this);
}

bool UIControl::tap()
{
    // Only taps are stopped by the enabled flag; sendActionsForControlEvents() called directly
    // still runs the actions of a disabled control.
    if (!m_enabled)
        return false;
    return UIView::tap();
}

bool UIControl::handleTap()
{
    // Runs before the target list is copied, so targets that onTap adds or removes already count
    // for this tap.
    if (onTap)
        onTap();
    sendActionsForControlEvents(UIControlEventTouchUpInside);
    return true;
}

// Each word brings its own leading space, so the result can be appended to a line as it is. The
// highlighted flag is left out.
std::string UIControl::describeState() const
{
    std::string text;
    if (!m_enabled)
        text += " disabled";
    if (m_selected)
        text += " selected";
    return text;
}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type, const CGRect& frame)
{
    auto button = std::make_shared<UIButton>(frame);
    // The type has no setter, so a button constructed directly stays Custom.
    button->m_type = type;
    return button;
}

// Returns a pointer into the map, good only until that entry is erased, so callers copy the value
// at once. Null means that not even the normal state has one. With entries for selected (4) and
// normal (0), state 6 misses on 6, then on disabled (2), and finds 4.
template<typename V>
const V* UIButton::lookup(const std::map<unsigned, V>& values, unsigned state)
{
    if (auto it = values.find(state); it != values.end())
        return &it->second;
    // A combined state falls back to its strongest single part, then normal.
    for (unsigned part : { UIControlStateDisabled, UIControlStateSelected, UIControlStateHighlighted })
        if (state & part)
            if (auto it = values.find(part); it != values.end())
                return &it->second;
    if (auto it = values.find(UIControlStateNormal); it != values.end())
        return &it->second;
    return nullptr;
}

// No title erases the entry, so the state falls back again. An empty string is stored instead and
// stops the fallback, leaving that state without visible text.
void UIButton::setTitle(std::optional<std::string> title, unsigned state)
{
    if (title)
        m_titles[state] = std::move(*title);
    else
        m_titles.erase(state);
}

void UIButton::setTitleColor(std::optional<UIColor> color, unsigned state)
{
    if (color)
        m_titleColors[state] = *color;
    else
        m_titleColors.erase(state);
}

void UIButton::setImage(UIImagePtr image, unsigned state)
{
    // Null is never stored, so a found entry is a real image.
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
}

void UIButton::setBackgroundImage(UIImagePtr image, unsigned state)
{
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
}

std::optional<std::string> UIButton::titleForState(unsigned state) const
{
    const std::string* title = lookup(m_titles, state);
    return title ? std::optional(*title) : std::nullopt;
}

std::optional<UIColor> UIButton::titleColorForState(unsigned state) const
{
    const UIColor* color = lookup(m_titleColors, state);
    return color ? std::optional(*color) : std::nullopt;
}

UIColor UIButton::drawnTitleColor(std::optional<UIColor> ambientTint) const
{
    // The lookup includes the fallback to normal, so a system button with a normal colour keeps it
    // while disabled and never reaches the grey below.
    if (auto own = titleColorForState(state()))
        return *own;
    if (m_type != UIButtonType::System)
        return UIColor::whiteColor();
    if (!isEnabled())
        return UIColor::rgb(142, 142, 147);
    return inheritedTintColor().value_or(ambientTint.value_or(UIColor::systemBlueColor()));
}

UIImagePtr UIButton::imageForState(unsigned state) const
{
    const UIImagePtr* image = lookup(m_images, state);
    return image ? *image : nullptr;
}

UIImagePtr UIButton::backgroundImageForState(unsigned state) const
{
    const UIImagePtr* image = lookup(m_backgroundImages, state);
    return image ? *image : nullptr;
}

// The offered size is ignored and the image counts at full size. Image and title insets add
// nothing, since they only move things within the content. A 40x18 title, a 20x20 image and
// content insets of 5 all round give 70x30.
CGSize UIButton::sizeThatFits(const CGSize&) const
{
    CGSize title = measureText(currentTitle().value_or(""), m_titleFont);
    UIImagePtr image = currentImage();
    CGSize picture = image ? image->size : CGSize {};
    return { title.width + picture.width + m_contentInsets.left + m_contentInsets.right,
        std::max(title.height, picture.height) + m_contentInsets.top + m_contentInsets.bottom };
}

CGRect UIButton::contentRectForBounds(const CGRect& bounds) const
{
    // Insets larger than the bounds give an empty rectangle rather than a negative size; the
    // origin still moves by the full inset.
    return { bounds.origin.x + m_contentInsets.left, bounds.origin.y + m_contentInsets.top,
        std::max(0.0, bounds.width() - m_contentInsets.left - m_contentInsets.right),
        std::max(0.0, bounds.height() - m_contentInsets.top - m_contentInsets.bottom) };
}

UIButton::ContentPlaces UIButton::contentPlaces(const CGRect& content) const
{
    CGSize picture;
    // The size check also keeps the divisions below away from zero.
    if (UIImagePtr image = currentImage(); image && image->size.width > 0 && image->size.height > 0) {
        // An image larger than the content is shrunk to fit, keeping its shape.
        const double factor = std::min({ 1.0, content.width() / image->size.width, content.height() / image->size.height });
        // A 40x20 image in a 20x30 content rectangle gets the factor min(1, 0.5, 1.5) = 0.5 and
        // becomes 20x10.
        picture = { image->size.width * factor, image->size.height * factor };
    }
    CGSize words;
    if (const std::string title = currentTitle().value_or(""); !title.empty()) {
        words = measureText(title, m_titleFont);
        // Negative title insets widen the room: content 100 wide, a 20 wide image and a left inset
        // of -20 leave 100 for the title. Room below zero becomes a width of 0.
        const double room = content.width() - picture.width - m_titleInsets.left - m_titleInsets.right;
        words.width = std::clamp(room, 0.0, words.width);
    }
    const double both = picture.width + words.width;
    // The pair may be wider than the content. In that example a title filling its 100 makes 120 in
    // all, so x is -10 and the title starts at 10; its inset then moves it by -10, back to 0.
    double x = content.origin.x + (content.width() - both) / 2;
    if (contentHorizontalAlignment() == UIControlContentHorizontalAlignment::Left)
        x = content.origin.x;
    else if (contentHorizontalAlignment() == UIControlContentHorizontalAlignment::Right)
        x = content.maxX() - both;
    // Across, the two are placed as one; down, each is aligned by its own height.
    auto down = [&](double height) {
        if (contentVerticalAlignment() == UIControlContentVerticalAlignment::Top)
            return content.origin.y;
        if (contentVerticalAlignment() == UIControlContentVerticalAlignment::Bottom)
            return content.maxY() - height;
        return content.origin.y + (content.height() - height) / 2;
    };
    return { { x, down(picture.height), picture.width, picture.height }, { x + picture.width, down(words.height), words.width, words.height } };
}

namespace {

// How far an element moves along one axis for its insets there: by the
// leading or trailing inset when aligned to that edge, else by half their
// difference.
double insetShift(double leading, double trailing, bool atLeading, bool atTrailing)
{
    // With leading 10 and trailing 4 the shift is 10 at the leading edge, -4 at the trailing edge
    // and 3 when centred.
    return atLeading ? leading : atTrailing ? -trailing : (leading - trailing) / 2;
}

// A rectangle moved by its insets as the alignments place it.
CGRect movedByInsets(CGRect rect, const UIEdgeInsets& insets, UIControlContentHorizontalAlignment across,
    UIControlContentVerticalAlignment down)
{
    // Only the origin changes, so insets never stretch or shrink the rectangle here.
    rect.origin.x += insetShift(insets.left, insets.right, across == UIControlContentHorizontalAlignment::Left,
        across == UIControlContentHorizontalAlignment::Right);
    rect.origin.y += insetShift(insets.top, insets.bottom, down == UIControlContentVerticalAlignment::Top,
        down == UIControlContentVerticalAlignment::Bottom);
    return rect;
}

}

CGRect UIButton::imageRectForContentRect(const CGRect& contentRect) const
{
    return movedByInsets(contentPlaces(contentRect).image, m_imageInsets, contentHorizontalAlignment(), contentVerticalAlignment());
}

CGRect UIButton::titleRectForContentRect(const CGRect& contentRect) const
{
    // Title insets act twice: they have already limited the width in contentPlaces(), and now they
    // shift the result.
    return movedByInsets(contentPlaces(contentRect).title, m_titleInsets, contentHorizontalAlignment(), contentVerticalAlignment());
}

std::string UIButton::describe() const
{
    std::string line = UIView::describe();
    if (auto title = currentTitle())
        line += " \"" + *title + "\"";
    // Reports only a colour that was set, not the default that drawnTitleColor() would choose.
    if (auto color = titleColorForState(state()))
        line += " color=" + color->hex();
    if (auto image = currentImage())
        line += " image=" + image->describe();
    if (auto background = backgroundImageForState(state()))
        line += " background=" + background->describe();
    return line + describeState();
}

}
