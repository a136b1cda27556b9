/*
 * Keeps a row of segments with at most one selected, and a page indicator with a clamped current
 * page. Setters change state silently, while taps go through tapSegment or tapSide, which send
 * value-changed. Inserting and removing segments shift the selected index so that it stays on the
 * same segment. The scroll offset may be stored out of range, so code reads it through
 * contentOffset, which clamps it to the current widths; segmentFrames builds on that, and the
 * scrolling methods build on both.
 */
#include "platform/ui/segmented_control.h"

#include "platform/ui/image.h"
#include "platform/ui/text_measure.h"

#include <algorithm>
#include <numeric>

namespace sprout::platform {

// Starts at 60 points a segment and 29 high: three titles give 180 by 29, and an empty control
// still gets the width of one.
UISegmentedControl::UISegmentedControl(std::vector<std::string> titles)
    : UIControl(CGRect(0, 0, 60.0 * static_cast<double>(std::max<size_t>(1, titles.size())), 29))
{
    for (auto& title : titles)
        m_segments.push_back({ std::move(title), nullptr, true });
}

// An invalid index becomes UISegmentedControlNoSegment, for which the scroll below does nothing.
void UISegmentedControl::setSelectedSegmentIndex(int64_t index)
{
    m_selected = validIndex(index) ? index : UISegmentedControlNoSegment;
    scrollSelectedToMiddle();
}

// Fixed shares divide the bounds evenly. Dynamic widths add a margin on both sides, so a title
// measuring 40 points gets 50; a segment with an image is measured by the image alone.
std::vector<double> UISegmentedControl::segmentWidths() const
{
    const double count = double(m_segments.size());
    if (m_widthStyle == UISegmentedControlSegmentWidthStyle::Fixed)
        return std::vector<double>(m_segments.size(), count > 0 ? bounds().width() / count : 0);
    // Measured in the normal titles' font, so a selection does not move
    // the segments.
    const UIFont font = m_normalTitles.font.value_or(UIFont::systemFontOfSize(13));
    std::vector<double> widths;
    for (const auto& segment : m_segments) {
        const double content = segment.image ? segment.image->size.width : measureText(segment.title, font).width;
        widths.push_back(content + 2 * kDynamicSegmentMargin);
    }
    return widths;
}

// Fixed rows return the bounds' width itself instead of a sum of shares, so rounding in the
// division cannot make rowScrolls report an overflow.
double UISegmentedControl::contentWidth() const
{
    const auto widths = segmentWidths();
    return m_widthStyle == UISegmentedControlSegmentWidthStyle::Fixed ? bounds().width() : std::accumulate(widths.begin(), widths.end(), 0.0);
}

// A row of 500 points in a control 320 wide allows 0 to 180. The inner max keeps the upper limit
// at 0 when the row fits, since clamp needs its limits in order. Clamping on every read keeps the
// offset valid after a resize or a removed segment.
double UISegmentedControl::contentOffset() const
{
    return std::clamp(m_offset, 0.0, std::max(0.0, contentWidth() - bounds().width()));
}

std::vector<CGRect> UISegmentedControl::segmentFrames() const
{
    const CGRect in = bounds();
    // Starting left of the bounds by the offset gives positions as shown, so the scrolling methods
    // add contentOffset back when they work out a new offset.
    double x = in.origin.x - contentOffset();
    std::vector<CGRect> frames;
    for (const double width : segmentWidths()) {
        frames.push_back({ x, in.origin.y, width, in.height() });
        x += width;
    }
    return frames;
}

void UISegmentedControl::scrollSegmentToVisible(int64_t index)
{
    if (!validIndex(index))
        return;
    // At offset 0 in a control 320 wide, a segment from 300 to 380 overhangs by 60, so the offset
    // becomes 60. A segment already in view leaves it unchanged.
    const CGRect shown = segmentFrames()[size_t(index)];
    const CGRect in = bounds();
    if (shown.minX() < in.minX())
        m_offset = contentOffset() - (in.minX() - shown.minX());
    else if (shown.maxX() > in.maxX())
        m_offset = contentOffset() + (shown.maxX() - in.maxX());
    m_offset = contentOffset();
}

bool UISegmentedControl::swipeRow(bool towardEnd)
{
    if (!rowScrolls() || !isEnabled() || !isReachable())
        return false;
    // Starts from the clamped offset, so an out-of-range stored value cannot swallow part of the
    // swipe. With 500 points in 320, a swipe from 0 asks for 320 and ends at 180. A swipe at the
    // end moves nothing but still returns true.
    m_offset = contentOffset() + (towardEnd ? bounds().width() : -bounds().width());
    m_offset = contentOffset();
    setNeedsDisplay();
    return true;
}

void UISegmentedControl::scrollSelectedToMiddle()
{
    if (m_widthStyle != UISegmentedControlSegmentWidthStyle::Dynamic || !validIndex(m_selected))
        return;
    const CGRect shown = segmentFrames()[size_t(m_selected)];
    // Moves the row by the distance between the segment's middle and the control's. In a control
    // 320 wide at offset 0, a segment from 200 to 260 has its middle at 230, so the offset becomes
    // 70. The clamp on the next line leaves segments near either end off centre.
    m_offset = contentOffset() + (shown.minX() + shown.width() / 2) - (bounds().minX() + bounds().width() / 2);
    m_offset = contentOffset();
}

void UISegmentedControl::insertSegment(Segment segment, int64_t index)
{
    // An index past the end appends and a negative one puts the segment first.
    index = std::clamp<int64_t>(index, 0, numberOfSegments());
    m_segments.insert(m_segments.begin() + index, std::move(segment));
    // Inserting at the selected index pushes that segment right, so equality counts too: with 1
    // selected, an insert at 1 makes it 2. No selection is -1, below every clamped index, so it
    // stays.
    if (m_selected >= index)
        ++m_selected;
}

void UISegmentedControl::insertSegmentWithTitle(std::string title, int64_t index, bool)
{
    insertSegment({ std::move(title), nullptr, true }, index);
}

void UISegmentedControl::insertSegmentWithImage(UIImagePtr image, int64_t index, bool)
{
    insertSegment({ {}, std::move(image), true }, index);
}

void UISegmentedControl::removeSegmentAtIndex(int64_t index, bool)
{
    if (!validIndex(index))
        return;
    m_segments.erase(m_segments.begin() + index);
    // Removing the selected segment leaves nothing selected instead of passing the selection to a
    // neighbour. Removing an earlier one moves the index down: 2 becomes 1. Neither sends an
    // event.
    if (m_selected == index)
        m_selected = UISegmentedControlNoSegment;
    else if (m_selected > index)
        --m_selected;
}

void UISegmentedControl::removeAllSegments()
{
    m_segments.clear();
    m_selected = UISegmentedControlNoSegment;
}

std::string UISegmentedControl::titleForSegmentAtIndex(int64_t index) const
{
    return validIndex(index) ? m_segments[static_cast<size_t>(index)].title : std::string();
}

void UISegmentedControl::setTitle(std::string title, int64_t segment)
{
    // Replaces the whole segment: a title drops the image, and only the enabled flag carries over.
    if (validIndex(segment))
        m_segments[static_cast<size_t>(segment)] = { std::move(title), nullptr, m_segments[static_cast<size_t>(segment)].enabled };
}

UIImagePtr UISegmentedControl::imageForSegmentAtIndex(int64_t index) const
{
    return validIndex(index) ? m_segments[static_cast<size_t>(index)].image : nullptr;
}

void UISegmentedControl::setImage(UIImagePtr image, int64_t segment)
{
    // The reverse of setTitle: the title is emptied, so titleForSegmentAtIndex then returns an
    // empty string.
    if (validIndex(segment))
        m_segments[static_cast<size_t>(segment)] = { {}, std::move(image), m_segments[static_cast<size_t>(segment)].enabled };
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(int64_t index) const
{
    // False for an index out of range too, which tapSegment relies on as its only range check.
    return validIndex(index) && m_segments[static_cast<size_t>(index)].enabled;
}

void UISegmentedControl::setEnabled(bool enabled, int64_t segment)
{
    if (validIndex(segment))
        m_segments[static_cast<size_t>(segment)].enabled = enabled;
}

bool UISegmentedControl::tapSegment(int64_t index)
{
    if (!isEnabled() || !isReachable() || !isEnabledForSegmentAtIndex(index))
        return false;
    // An action handler may release the control, so it is held until the method returns.
    std::shared_ptr<UIView> keep = shared_from_this();
    // Compared before m_selected is overwritten below.
    bool changed = m_selected != index;
    m_selected = m_momentary ? UISegmentedControlNoSegment : index;
    scrollSelectedToMiddle();
    // A momentary control reports every tap; a lasting one only a change.
    if (changed || m_momentary)
        sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
}

bool UISegmentedControl::handleTap()
{
    if (m_segments.empty())
        return false;
    // With nothing selected, -1 leads to segment 0; after the last of three, (2 + 1) % 3 wraps to
    // 0. A disabled segment is not skipped: the tap returns false there. The empty check above
    // prevents a modulo by zero.
    return tapSegment((std::max<int64_t>(m_selected, -1) + 1) % numberOfSegments());
}

void UISegmentedControl::setTitleTextAttributes(UISegmentTitleAttributes attributes, unsigned state)
{
    (state & UIControlStateSelected ? m_selectedTitles : m_normalTitles) = std::move(attributes);
}

void UISegmentedControl::setSelectionIndicator(UISegmentedControlSelectionIndicator indicator, std::optional<UIColor> color, double height)
{
    m_indicator = indicator;
    m_indicatorColor = color;
    m_indicatorHeight = height;
}

UIColor UISegmentedControl::tint(std::optional<UIColor> ambientTint) const
{
    return inheritedTintColor().value_or(ambientTint.value_or(UIColor::systemBlueColor()));
}

UIColor UISegmentedControl::selectionIndicatorColor(std::optional<UIColor> ambientTint) const
{
    return m_indicatorColor.value_or(tint(ambientTint));
}

UIColor UISegmentedControl::titleColorForSegmentAtIndex(int64_t index, std::optional<UIColor> ambientTint) const
{
    // Tested first, so a disabled segment is grey even when selected.
    if (!isEnabledForSegmentAtIndex(index))
        return UIColor::rgb(142, 142, 147);
    if (index != m_selected || m_momentary)
        return m_normalTitles.color.value_or(tint(ambientTint));
    if (m_selectedTitles.color)
        return *m_selectedTitles.color;
    // A filled selection takes white ahead of the normal titles' colour; the other indicators fall
    // through to that colour, then the tint.
    if (m_indicator == UISegmentedControlSelectionIndicator::Fill)
        return UIColor::whiteColor();
    return m_normalTitles.color.value_or(tint(ambientTint));
}

UIFont UISegmentedControl::titleFontForSegmentAtIndex(int64_t index) const
{
    const UIFont normal = m_normalTitles.font.value_or(UIFont::systemFontOfSize(13));
    return index == m_selected && !m_momentary ? m_selectedTitles.font.value_or(normal) : normal;
}

std::string UISegmentedControl::describe() const
{
    // Builds text such as "segments: [*Day] [Week](off)", where the star marks the selection. The
    // offset and content size appear only when the row is wider than the control.
    std::string line = UIView::describe() + " segments:";
    for (int64_t i = 0; i < numberOfSegments(); ++i) {
        const auto& segment = m_segments[static_cast<size_t>(i)];
        std::string shown = segment.image ? "(image)" : segment.title;
        line += i == m_selected ? " [*" + shown + "]" : " [" + shown + "]";
        if (!segment.enabled)
            line += "(off)";
    }
    line += describeState();
    if (const double content = contentWidth(); content > bounds().width())
        line += " offset=" + describeNumber(contentOffset()) + ",0 content=" + describeNumber(content) + "x" + describeNumber(bounds().height());
    // What a person tells the segments apart by, after what tours read.
    if (numberOfSegments() > 0) {
        line += " title-colors=";
        for (int64_t i = 0; i < numberOfSegments(); ++i) {
            // Appended piece by piece: a literal plus a fresh string trips
            // GCC 12's -Wrestrict in optimised builds.
            if (i > 0)
                line += ',';
            line += titleColorForSegmentAtIndex(i).hex();
        }
    }
    return line;
}

UIPageControl::UIPageControl(const CGRect& frame)
    : UIControl(frame)
{
}

void UIPageControl::setNumberOfPages(int64_t pages)
{
    // The count is stored before the current page is clamped again, as the clamp reads it: on page
    // index 4, dropping to three pages moves to index 2.
    m_numberOfPages = std::max<int64_t>(0, pages);
    setCurrentPage(m_currentPage);
    updateHidden();
}

void UIPageControl::setCurrentPage(int64_t page)
{
    // With no pages the upper limit stays at 0 instead of -1, which clamp could not take.
    m_currentPage = std::clamp<int64_t>(page, 0, std::max<int64_t>(0, m_numberOfPages - 1));
}

void UIPageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSinglePage = hides;
    updateHidden();
}

void UIPageControl::updateHidden()
{
    // With the option off the hidden state is left alone, so whatever setHidden was last given
    // stands.
    if (m_hidesForSinglePage)
        setHidden(m_numberOfPages <= 1);
}

bool UIPageControl::tapSide(bool forward)
{
    if (!isEnabled() || !isReachable())
        return false;
    std::shared_ptr<UIView> keep = shared_from_this();
    int64_t before = m_currentPage;
    setCurrentPage(m_currentPage + (forward ? 1 : -1));
    // At the first or last page the clamp leaves the page as it was: no event is sent, but the tap
    // still counts as handled.
    if (m_currentPage != before)
        sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
}

std::string UIPageControl::describe() const
{
    // Pages are stored from 0 and shown from 1, so the first of three reads "page 1/3".
    return UIView::describe() + " page " + std::to_string(m_currentPage + 1) + "/" + std::to_string(m_numberOfPages) + describeState();
}

}
