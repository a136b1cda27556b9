/*
 * Lays out, draws and hit-tests a label made of attributed segments. Appending a segment rebuilds
 * one attributed string; layOut breaks it into lines, and shownText trims those to the bounds,
 * adds the "…" and moves the boxes into label coordinates. Drawing and touch lookup both start
 * from shownText, so a finger hits what is on screen, and nothing is cached between calls. The
 * touch methods share m_pressed, an index into m_segments that must be reset whenever the segments
 * go, and m_tapRunByTouches, which tells handleTap that the lifted finger has already run the
 * action.
 */
#include "platform/ui/rich_text_label.h"

#include "platform/ui/drawing.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/path_shapes.h"
#include "platform/ui/text_measure.h"

#include <algorithm>

namespace sprout::platform {

namespace {

constexpr const char* kKeptEllipsis = "…";

// The part of a line's unused width that goes to its left: with 40 points free, Center shifts the
// line by 20 and Right by 40. Other alignments start at the left inset.
double richTextAlignmentShare(NSTextAlignment alignment)
{
    switch (alignment) {
    case NSTextAlignment::Center:
        return 0.5;
    case NSTextAlignment::Right:
        return 1;
    default:
        return 0;
    }
}

}

RichTextLabel::RichTextLabel()
{
    // The label handles taps itself, so it has to receive touches; 0 lines means no limit.
    setUserInteractionEnabled(true);
    setNumberOfLines(0);
}

RichTextLabel::RichTextLabel(const CGRect& frame)
    : UILabel(frame)
{
    setUserInteractionEnabled(true);
    setNumberOfLines(0);
}

size_t RichTextLabel::appendText(std::string text, TextAttributes attributes, std::optional<RichTextTap> tap,
    std::optional<RichTextBorder> border)
{
    size_t index = m_segments.size();
    // The range starts where m_attributed ends at this moment, and it is worked out before text is
    // moved away below. On a fresh label "Tom " and then "joined" get {0, 4} and {4, 6}.
    NSRange range { m_attributed.length(), utf16Length(text) };
    // The index doubles as the highlight group, so a new segment highlights alone until
    // shareHighlight is called.
    m_segments.push_back({ range, std::move(text), std::move(attributes), std::move(tap), std::move(border), index });
    rebuild();
    return index;
}

bool RichTextLabel::shareHighlight(size_t segment, size_t withSegment)
{
    if (segment >= m_segments.size() || withSegment >= m_segments.size())
        return false;
    // Copies the group the other segment has now and moves no third segment along. Sharing 1 with
    // 0 and then 2 with 1 puts all three in group 0; in the reverse order segment 2 stays in group
    // 1.
    m_segments[segment].highlightGroup = m_segments[withSegment].highlightGroup;
    setNeedsDisplay();
    return true;
}

bool RichTextLabel::hasTappableSegments() const
{
    return std::any_of(m_segments.begin(), m_segments.end(), [](const Segment& s) { return s.tap.has_value(); });
}

void RichTextLabel::clearText()
{
    m_segments.clear();
    // m_pressed would otherwise index a segment that is gone, and highlightedGroup reads through
    // it unchecked.
    setPressed(std::nullopt, false);
    rebuild();
}

void RichTextLabel::setText(std::string text)
{
    m_segments.clear();
    setPressed(std::nullopt, false);
    appendText(std::move(text));
}

void RichTextLabel::rebuild()
{
    NSAttributedString text;
    for (const auto& segment : m_segments)
        text.append(NSAttributedString(segment.text, segment.attributes));
    m_attributed = std::move(text);
    // The base class's setText is named on purpose: this class's own would drop the segments and
    // come back here through appendText.
    UILabel::setText(m_attributed.string());
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void RichTextLabel::setLineSpacing(double spacing)
{
    m_lineSpacing = spacing;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void RichTextLabel::setVerticalAlignment(RichTextVerticalAlignment alignment)
{
    // The alignment only moves the finished lines in shownText. It changes no measurement, so the
    // intrinsic size stays valid.
    m_verticalAlignment = alignment;
    setNeedsDisplay();
}

void RichTextLabel::setTextInsets(const UIEdgeInsets& insets)
{
    m_insets = insets;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void RichTextLabel::setFrame(const CGRect& frame)
{
    // Compared before the base class stores the new frame. Glyph boxes are relative to the label,
    // so a mere move needs no redraw.
    bool resized = frame.size != this->frame().size;
    UILabel::setFrame(frame);
    if (resized)
        setNeedsDisplay();
}

// The text laid out by the attributed string's own rule (so the label
// measures as the string does), relative to the text's top left, lines past
// numberOfLines left out.
RichTextLabel::Layout RichTextLabel::layOut(double wrapWidth) const
{
    Layout layout;
    layout.text = m_attributed.layout(wrapWidth, font(), m_lineSpacing, lineBreakMode());
    auto& lines = layout.text.lines;
    if (numberOfLines() > 0 && lines.size() > static_cast<size_t>(numberOfLines())) {
        lines.resize(static_cast<size_t>(numberOfLines()));
        std::erase_if(layout.text.glyphs, [this](const Glyph& g) { return g.line >= numberOfLines(); });
        layout.cut = true;
    }
    for (const auto& line : lines)
        layout.width = std::max(layout.width, line.width);
    layout.height = lines.empty() ? 0 : lines.back().top + lines.back().height;
    return layout;
}

double RichTextLabel::heightForWidth(double width) const
{
    return sizeThatFits({ width, 0 }).height;
}

CGSize RichTextLabel::sizeThatFits(const CGSize& size) const
{
    double across = m_insets.left + m_insets.right;
    // The insets come off before wrapping and go back onto the result: a width of 200 with insets
    // of 10 on both sides wraps at 180. A width of zero or less means no limit, not no room.
    double wrap = numberOfLines() == 1 || size.width <= 0 ? kUnlimitedWidth : std::max(0.0, size.width - across);
    Layout layout = layOut(wrap);
    // Without lines the size is zero, and the insets are not added.
    if (layout.text.lines.empty())
        return {};
    return { layout.width + across, layout.height + m_insets.top + m_insets.bottom };
}

CGSize RichTextLabel::intrinsicContentSize() const
{
    if (numberOfLines() == 1)
        return sizeThatFits({});
    // With neither a preferred width nor a frame yet, the width is 0, which sizeThatFits takes as
    // unlimited.
    double width = preferredMaxLayoutWidth() > 0 ? preferredMaxLayoutWidth() : frame().width();
    return sizeThatFits({ width, 0 });
}

UIFont RichTextLabel::segmentFont(std::optional<size_t> segment) const
{
    return segment ? m_segments[*segment].attributes.font.value_or(font()) : font();
}

// Keeps the longest start of the last line that leaves room for "…" in the
// font of its last kept character, and puts the "…" after it.
void RichTextLabel::cutLastLine(Layout& layout, double width, Shown& shown) const
{
    // Works before alignment, with x counted from the text's left edge, and needs at least one
    // line. Glyphs come in line order, so those from first to the end are the last line's. The
    // segment starts as the first glyph's, so if nothing fits the "…" stands alone at 0 in that
    // font; a line without glyphs uses the label's font.
    auto& glyphs = layout.text.glyphs;
    TextLine& line = layout.text.lines.back();
    const int last = static_cast<int>(layout.text.lines.size()) - 1;
    auto first = std::find_if(glyphs.begin(), glyphs.end(), [last](const Glyph& g) { return g.line == last; });
    std::optional<size_t> segment = first == glyphs.end() ? std::nullopt : segmentOfLocation(first->location);
    double end = 0;
    // A line reordered for a right-to-left stretch keeps what lies left of
    // the room for "…", in whatever order the text holds it.
    if (std::any_of(first, glyphs.end(), [](const Glyph& g) { return g.level != 0; })) {
        // In text order the right edges need not grow here, so the whole line is searched for the
        // largest edge that fits. With edges 90, 60, 30, a width of 80 and a "…" of 10, the end
        // becomes 60 and only the glyph ending at 90 is removed. The 1e-9 absorbs rounding.
        for (auto g = first; g != glyphs.end(); ++g)
            if (auto own = segmentOfLocation(g->location);
                g->box.maxX() + measureText(kKeptEllipsis, segmentFont(own)).width <= width + 1e-9 && g->box.maxX() > end) {
                segment = own;
                end = g->box.maxX();
            }
        glyphs.erase(std::remove_if(first, glyphs.end(), [end](const Glyph& g) { return g.box.maxX() > end + 1e-9; }), glyphs.end());
    } else {
        // Edges grow with the text here, so the first glyph that does not fit ends the search.
        // With a width of 100, a "…" of 10 and edges 30, 60, 88, 95, the line is kept to 88, since
        // 98 fits and 105 does not.
        auto kept = first;
        for (; kept != glyphs.end(); ++kept) {
            auto own = segmentOfLocation(kept->location);
            if (kept->box.maxX() + measureText(kKeptEllipsis, segmentFont(own)).width > width + 1e-9)
                break;
            segment = own;
            end = kept->box.maxX();
        }
        glyphs.erase(kept, glyphs.end());
    }
    const UIFont ellipsisFont = segmentFont(segment);
    const double ellipsisWidth = measureText(kKeptEllipsis, ellipsisFont).width;
    shown.ellipsis = Ellipsis { CGRect(end, line.top, ellipsisWidth, line.height), ellipsisFont, segment };
    // shownText aligns the line by this width, so it has to include the "…".
    line.width = end + ellipsisWidth;
}

RichTextLabel::Shown RichTextLabel::shownText() const
{
    double availableWidth = bounds().width() - m_insets.left - m_insets.right;
    double availableHeight = bounds().height() - m_insets.top - m_insets.bottom;
    // A one-line label is not wrapped; its overrun is caught below by tooWide.
    double wrap = numberOfLines() == 1 || availableWidth <= 0 ? kUnlimitedWidth : availableWidth;
    Layout layout = layOut(wrap);
    Shown shown;
    auto& lines = layout.text.lines;
    if (lines.empty())
        return shown;
    // The lines whose foot the height holds (half a point to spare), the
    // first at least; a label not given a height yet is not cut by it.
    size_t held = lines.size();
    if (bounds().height() > 0) {
        held = 1;
        // With feet at 20, 40 and 60 and 50 points available, two lines are held.
        while (held < lines.size() && lines[held].top + lines[held].height <= availableHeight + 0.5)
            ++held;
    }
    if (held < lines.size()) {
        // The height is taken again after trimming, because vertical alignment below works from
        // the lines that remain.
        lines.resize(held);
        std::erase_if(layout.text.glyphs, [held](const Glyph& g) { return static_cast<size_t>(g.line) >= held; });
        layout.cut = true;
        layout.height = lines.back().top + lines.back().height;
    }
    const bool tooWide = availableWidth > 0 && lines.back().width > availableWidth + 1e-9;
    // Has to come before the boxes are placed, since it changes the last line's width. If the
    // insets leave no width, the limit is lifted and the "…" simply follows the text.
    if (layout.cut || tooWide)
        cutLastLine(layout, availableWidth > 0 ? availableWidth : kUnlimitedWidth, shown);
    double top = m_insets.top;
    // With 100 points available and text 40 high, Center adds 30 and Bottom 60.
    if (m_verticalAlignment == RichTextVerticalAlignment::Center)
        top += (availableHeight - layout.height) / 2;
    else if (m_verticalAlignment == RichTextVerticalAlignment::Bottom)
        top += availableHeight - layout.height;
    double share = richTextAlignmentShare(textAlignment());
    auto place = [&](CGRect& box, int line) {
        // Each line is shifted by its own free width: 120 points of text in 200, centred, start 40
        // further right.
        double lead = availableWidth > 0 ? (availableWidth - lines[static_cast<size_t>(line)].width) * share : 0;
        box.origin.x += m_insets.left + lead;
        box.origin.y += top;
    };
    for (auto& glyph : layout.text.glyphs)
        place(glyph.box, glyph.line);
    if (shown.ellipsis)
        place(shown.ellipsis->box, static_cast<int>(lines.size()) - 1);
    shown.glyphs = std::move(layout.text.glyphs);
    return shown;
}

std::vector<RichTextLabel::Glyph> RichTextLabel::layoutGlyphs() const
{
    return shownText().glyphs;
}

int RichTextLabel::displayedLineCount() const
{
    auto glyphs = layoutGlyphs();
    // Glyphs are in line order, so the last one carries the highest line number.
    return glyphs.empty() ? 0 : glyphs.back().line + 1;
}

std::optional<size_t> RichTextLabel::segmentOfLocation(size_t location) const
{
    // Finds the first segment that starts after the location and steps back from it, which relies
    // on the segments being sorted by start. Empty segments are stepped over, and the first
    // non-empty one that does not hold the location ends the search. For {0, 4} and {4, 0},
    // location 4 skips the empty one, misses the other and gives nullopt.
    auto it = std::upper_bound(m_segments.begin(), m_segments.end(), location,
        [](size_t at, const Segment& segment) { return at < segment.range.location; });
    while (it != m_segments.begin()) {
        --it;
        if (location < it->range.end())
            return static_cast<size_t>(it - m_segments.begin());
        if (it->range.length > 0)
            break;
    }
    return std::nullopt;
}

// The "…" is not among the glyphs, so a touch on it finds no segment.
std::optional<size_t> RichTextLabel::segmentAtPoint(const CGPoint& point) const
{
    // Boxes are closed on the left and open on the right, so a point on
    // the line between two characters falls to the later one.
    for (const auto& glyph : layoutGlyphs())
        if (glyph.box.contains(point))
            return segmentOfLocation(glyph.location);
    return std::nullopt;
}

std::optional<CGPoint> RichTextLabel::pointOfSegment(size_t segment) const
{
    if (segment >= m_segments.size())
        return std::nullopt;
    const NSRange& range = m_segments[segment].range;
    for (const auto& glyph : layoutGlyphs())
        if (glyph.location >= range.location && glyph.location < range.end())
            return glyph.box.center();
    return std::nullopt;
}

bool RichTextLabel::groupCoversPoint(size_t group, const CGPoint& point) const
{
    auto segment = segmentAtPoint(point);
    // Compares groups, not segments, so a finger sliding between segments that share a highlight
    // still counts as inside.
    return segment && m_segments[*segment].highlightGroup == group;
}

std::optional<size_t> RichTextLabel::highlightedGroup() const
{
    if (!m_pressed || !m_pressedInside)
        return std::nullopt;
    return m_segments[*m_pressed].highlightGroup;
}

bool RichTextLabel::isSegmentHighlighted(size_t segment) const
{
    auto group = highlightedGroup();
    return group && segment < m_segments.size() && m_segments[segment].highlightGroup == *group;
}

void RichTextLabel::setPressed(std::optional<size_t> segment, bool inside)
{
    // Moves that change nothing stop here, so a dragged finger does not cause a redraw for each
    // event.
    if (segment == m_pressed && inside == m_pressedInside)
        return;
    m_pressed = segment;
    m_pressedInside = segment && inside;
    setNeedsDisplay();
}

namespace {

// The tap of a segment: its own, else the first one of its highlight group.
const RichTextTap* richTextTapOf(const std::vector<RichTextLabel::Segment>& segments, size_t index)
{
    if (segments[index].tap)
        return &*segments[index].tap;
    // The result points into m_segments and is good only until they change. A plain name sharing a
    // group with a tappable badge gets the badge's action and highlight colours.
    for (const auto& other : segments)
        if (other.highlightGroup == segments[index].highlightGroup && other.tap)
            return &*other.tap;
    return nullptr;
}

}

bool RichTextLabel::runTap(size_t segment)
{
    const RichTextTap* tap = richTextTapOf(m_segments, segment);
    if (!tap)
        return false;
    // The action may rebuild the label or take it off screen.
    auto keep = shared_from_this();
    // Copied, because an action that clears the segments would destroy the stored function while
    // it runs. An empty action still counts as a tap that ran.
    auto action = tap->action;
    if (action)
        action();
    return true;
}

void RichTextLabel::touchesBegan(const std::vector<UITouch>& touches)
{
    // Each new touch starts clean, so an earlier result cannot swallow the next tap.
    m_tapRunByTouches = false;
    auto segment = touches.empty() ? std::nullopt : segmentAtPoint(touches.front().location);
    // Only the first touch counts. If it lands on nothing tappable, the base class gets the event
    // and no press is recorded, which sends the later moves and the end there too.
    if (!segment || !richTextTapOf(m_segments, *segment)) {
        setPressed(std::nullopt, false);
        UILabel::touchesBegan(touches);
        return;
    }
    setPressed(segment, true);
}

void RichTextLabel::touchesMoved(const std::vector<UITouch>& touches)
{
    if (!m_pressed) {
        UILabel::touchesMoved(touches);
        return;
    }
    // Leaving the group only clears the inside flag. m_pressed stays, so sliding back brings the
    // highlight back.
    if (!touches.empty())
        setPressed(m_pressed, groupCoversPoint(m_segments[*m_pressed].highlightGroup, touches.front().location));
}

void RichTextLabel::touchesEnded(const std::vector<UITouch>& touches)
{
    if (!m_pressed) {
        UILabel::touchesEnded(touches);
        return;
    }
    // Index and hit are read first because setPressed clears m_pressed, and the press ends before
    // the action runs, so the action finds no highlight. The segment where the finger went down is
    // the one run, even if it lifts on another of the group.
    size_t segment = *m_pressed;
    bool inside = !touches.empty() && groupCoversPoint(m_segments[segment].highlightGroup, touches.front().location);
    setPressed(std::nullopt, false);
    if (inside)
        m_tapRunByTouches = runTap(segment);
}

void RichTextLabel::touchesCancelled(const std::vector<UITouch>& touches)
{
    if (!m_pressed) {
        UILabel::touchesCancelled(touches);
        return;
    }
    setPressed(std::nullopt, false);
}

bool RichTextLabel::handleTap()
{
    if (m_tapRunByTouches) {
        // The flag is good for one tap; left set, it would also swallow the next one.
        m_tapRunByTouches = false;
        return true;
    }
    // A tap that came without touches (a script tapping the label) lands
    // where the driver says the finger is.
    if (auto segment = segmentAtPoint(currentTouchLocation(*this)); segment && runTap(*segment))
        return true;
    // Reached when the point is on no segment, or on one without a tap of its own or from its
    // group.
    return UILabel::handleTap();
}

bool RichTextLabel::tapSegment(size_t segment)
{
    // Goes through the same touch methods as a real finger, at the first shown character, so a
    // segment cut from view cannot be tapped.
    auto point = pointOfSegment(segment);
    if (!point || !isReachable())
        return false;
    std::vector<UITouch> touches { { weak_from_this(), *point, 1 } };
    // The action may release the last other owner, and the flag is still read afterwards.
    auto keep = shared_from_this();
    touchesBegan(touches);
    touchesEnded(touches);
    bool ran = m_tapRunByTouches;
    // This touch pair is not followed by handleTap here, so the flag has to be cleared by hand.
    m_tapRunByTouches = false;
    return ran;
}

void RichTextLabel::drawRect(const CGRect& /*rect*/)
{
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const Shown shown = shownText();
    const auto& glyphs = shown.glyphs;
    // A segment's colour, its tap's highlight colour while a finger holds it.
    auto inkOf = [this](size_t index) {
        // The segment's colour wins over the label's, and the highlight colour, if the tap has
        // one, over both.
        UIColor colour = m_segments[index].attributes.foregroundColor.value_or(textColor());
        if (isSegmentHighlighted(index))
            if (const RichTextTap* tap = richTextTapOf(m_segments, index))
                colour = tap->highlightTextColor.value_or(colour);
        return colour;
    };
    // One fragment per stretch of a segment on one line at one level.
    const auto sameSegment = [this](const Glyph& a, const Glyph& b) { return segmentOfLocation(a.location) == segmentOfLocation(b.location); };
    for (const std::vector<size_t>& stretch : drawnStretches(glyphs, sameSegment)) {
        const Glyph& lead = glyphs[stretch.front()];
        auto segmentIndex = segmentOfLocation(lead.location);
        CGRect box = lead.box;
        double right = box.maxX();
        for (const size_t k : stretch) {
            // The box is the union of the glyphs' boxes, so 10–18 and 18–27 give x 10 and width
            // 17. The minimum is needed because in a right-to-left stretch later characters lie
            // further left.
            box.origin.x = std::min(box.origin.x, glyphs[k].box.minX());
            right = std::max(right, glyphs[k].box.maxX());
        }
        box.size.width = right - box.minX();
        const size_t from = lead.location;
        const Glyph& last = glyphs[stretch.back()];
        // The length runs to the end of the last glyph, which may take more than one UTF-16 unit:
        // from 5 to a glyph at 8 of length 2 is {5, 5}.
        std::string text = substringWithUtf16Range(m_attributed.string(), { from, last.location + last.length - from }).value_or("");
        if (!segmentIndex)
            continue;
        const Segment& segment = m_segments[*segmentIndex];
        // Background, frame and text are drawn in this order so that the text ends up on top.
        if (isSegmentHighlighted(*segmentIndex)) {
            if (const RichTextTap* tap = richTextTapOf(m_segments, *segmentIndex); tap && tap->highlightBackgroundColor) {
                context->setFillColor(*tap->highlightBackgroundColor);
                context->fillRect(box);
            }
        }
        if (segment.border) {
            // A stroke is centred on its path, so moving in by half the line width keeps it within
            // the box: a width of 0.5 gives an inset of 0.25.
            double inset = segment.border->lineWidth / 2;
            // Falls back to the segment's plain colour, not inkOf, so the frame does not change
            // while a finger holds the segment.
            context->setStrokeColor(segment.border->color.value_or(segment.attributes.foregroundColor.value_or(textColor())));
            context->setLineWidth(segment.border->lineWidth);
            addRoundedRectPath(*context, CGRect(box.minX() + inset, box.minY() + inset, box.width() - 2 * inset, box.height() - 2 * inset),
                segment.border->cornerRadius);
            context->strokePath();
        }
        // Odd bidi levels run right to left, even ones left to right.
        context->drawText(text, box.origin, segment.attributes.font.value_or(font()), inkOf(*segmentIndex),
            lead.level % 2 == 1 ? TextDirection::RightToLeft : TextDirection::Natural);
    }
    // Takes the ink of the segment it follows, highlight included, but gets no highlight
    // background.
    if (const auto& ellipsis = shown.ellipsis)
        context->drawText(kKeptEllipsis, ellipsis->box.origin, ellipsis->font, ellipsis->segment ? inkOf(*ellipsis->segment) : textColor());
}

std::string RichTextLabel::describe() const
{
    std::string line = UILabel::describe();
    // Center, the default, is not printed.
    if (m_verticalAlignment == RichTextVerticalAlignment::Top)
        line += " top";
    else if (m_verticalAlignment == RichTextVerticalAlignment::Bottom)
        line += " bottom";
    for (size_t i = 0; i < m_segments.size(); ++i) {
        // Lists segments that borrow a tap from their group as well as those with their own.
        if (richTextTapOf(m_segments, i))
            line += " tap=\"" + m_segments[i].text + "\"";
        if (isSegmentHighlighted(i))
            line += " highlighted=\"" + m_segments[i].text + "\"";
    }
    return line;
}

}
