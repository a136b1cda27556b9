#include "platform/ui/drawing.h"

#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_contrast.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace sprout::platform {

namespace {

// What two rectangles share; empty (no width or height) when nothing.
CGRect overlapOf(const CGRect& a, const CGRect& b)
{
    const double left = std::max(a.minX(), b.minX());
    const double top = std::max(a.minY(), b.minY());
    return { left, top, std::max(0.0, std::min(a.maxX(), b.maxX()) - left), std::max(0.0, std::min(a.maxY(), b.maxY()) - top) };
}

// The spaces that draw nothing: a wrapped line's last one hangs past its
// edge.
constexpr std::string_view kInklessSpaces[] = { " ", "\t", "\u00A0", "\u3000" };

size_t inklessPrefix(std::string_view text)
{
    size_t at = 0;
    for (bool more = true; more;) {
        more = false;
        for (std::string_view space : kInklessSpaces)
            if (text.substr(at).starts_with(space)) {
                at += space.size();
                more = true;
            }
    }
    return at;
}

size_t inklessSuffix(std::string_view text)
{
    size_t cut = 0;
    for (bool more = true; more;) {
        more = false;
        for (std::string_view space : kInklessSpaces)
            if (text.substr(0, text.size() - cut).ends_with(space)) {
                cut += space.size();
                more = true;
            }
    }
    return cut;
}

// Where a text drawn at x 0 leaves ink, across: its lines less the spaces
// at their ends, each measured as it is set. Nothing (left past right) for
// a text of spaces alone.
std::pair<double, double> inkAcross(std::string_view text, const UIFont& font)
{
    double left = std::numeric_limits<double>::max();
    double right = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = start;
        while (end < text.size() && !lineBreakLength(text, end))
            ++end;
        const std::string_view line = text.substr(start, end - start);
        const size_t lead = inklessPrefix(line);
        if (lead < line.size()) {
            left = std::min(left, measureText(line.substr(0, lead), font).width);
            right = std::max(right, measureText(line.substr(0, line.size() - inklessSuffix(line)), font).width);
        }
        start = end + std::max<size_t>(1, lineBreakLength(text, end));
    }
    return { left, right };
}

// One context made current on a thread, over the one current before it. An
// image context is owned here until it is ended (or popped).
struct CurrentContext {
    CGContext* context;
    std::unique_ptr<CGContext> imageContext;
    CurrentContext* outer;
};

// The innermost current context of this thread. A plain pointer on purpose:
// a thread-local with a destructor is registered under the loader's lock,
// so the first drawing on a thread would wait for whatever library another
// thread is opening (at start-up, the transfer library, while the first
// screen is drawn).
thread_local CurrentContext* t_currentContext = nullptr;

void pushCurrentContext(CGContext& context, std::unique_ptr<CGContext> imageContext)
{
    t_currentContext = new CurrentContext { &context, std::move(imageContext), t_currentContext };
}

bool imageContextIsCurrent()
{
    return t_currentContext && t_currentContext->imageContext;
}

std::string drawingNumber(double value)
{
    if (std::fabs(value - std::round(value)) < 1e-9)
        return std::to_string(std::llround(value));
    std::ostringstream out;
    out.precision(6);
    out << value;
    return out.str();
}

// The colours of a recorded gradient: "#RRGGBB" or "#RRGGBBAA", by commas.
std::vector<UIColor> drawingColorsFromHex(std::string_view text)
{
    std::vector<UIColor> colors;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::string_view hex = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (hex.size() != 7 && hex.size() != 9)
            continue;
        auto component = [&](std::size_t at) {
            unsigned value = 0;
            std::from_chars(hex.data() + at, hex.data() + at + 2, value, 16);
            return value / 255.0;
        };
        colors.push_back({ component(1), component(3), component(5), hex.size() == 9 ? component(7) : 1.0 });
    }
    return colors;
}

BitmapColor drawingColor(const UIColor& color)
{
    return { color.red, color.green, color.blue, color.alpha };
}

}

CGContext::CGContext() = default;

CGContext::CGContext(std::unique_ptr<BitmapContext> pixels)
    : m_pixels(std::move(pixels))
{
}

CGContext::~CGContext() = default;

void CGContext::record(std::string name, std::vector<double> numbers, std::optional<UIColor> color, std::string text,
                       UIImagePtr image)
{
    m_operations.push_back({ std::move(name), std::move(numbers), color, std::move(text), std::move(image) });
}

CGRect CGContext::Placement::placed(const CGRect& rect) const
{
    return CGRectApplyAffineTransform(rect, toContext);
}

CGRect CGContext::Placement::clipped(const CGRect& placedRect) const
{
    return clip ? overlapOf(*clip, placedRect) : placedRect;
}

std::optional<UIColor> CGContext::groundUnder(const CGRect& box) const
{
    if (!m_pixels)
        return std::nullopt;
    return dominantColour(m_pixels->pixelsIn(box.origin.x, box.origin.y, box.width(), box.height()));
}

void CGContext::saveGState()
{
    m_placements.push_back(m_placements.back());
    record("save");
    if (m_pixels)
        m_pixels->saveGState();
}

void CGContext::restoreGState()
{
    if (m_placements.size() > 1)
        m_placements.pop_back();
    record("restore");
    if (m_pixels)
        m_pixels->restoreGState();
}

void CGContext::setFillColor(const UIColor& color)
{
    record("fillColor", {}, color);
    if (m_pixels)
        m_pixels->setFillColor(drawingColor(color));
}

void CGContext::setStrokeColor(const UIColor& color)
{
    record("strokeColor", {}, color);
    if (m_pixels)
        m_pixels->setStrokeColor(drawingColor(color));
}

void CGContext::setLineWidth(double width)
{
    record("lineWidth", { width });
    if (m_pixels)
        m_pixels->setLineWidth(width);
}

void CGContext::setLineCap(CGLineCap cap)
{
    record("lineCap", { double(cap) });
    if (m_pixels)
        m_pixels->setLineCap(static_cast<BitmapLineCap>(cap));
}

void CGContext::setBlendMode(CGBlendMode mode)
{
    record("blendMode", { double(mode) });
    if (m_pixels)
        m_pixels->setBlendMode(static_cast<BitmapBlendMode>(mode));
}

void CGContext::setAlpha(double alpha)
{
    record("alpha", { alpha });
    if (m_pixels)
        m_pixels->setAlpha(alpha);
}

void CGContext::translateCTM(double dx, double dy)
{
    Placement& placement = m_placements.back();
    placement.toContext = CGAffineTransform { 1, 0, 0, 1, dx, dy }.concat(placement.toContext);
    record("translate", { dx, dy });
    if (m_pixels)
        m_pixels->translate(dx, dy);
}

void CGContext::scaleCTM(double sx, double sy)
{
    Placement& placement = m_placements.back();
    placement.toContext = CGAffineTransform { sx, 0, 0, sy, 0, 0 }.concat(placement.toContext);
    record("scale", { sx, sy });
    if (m_pixels)
        m_pixels->scaleBy(sx, sy);
}

void CGContext::rotateCTM(double angle)
{
    Placement& placement = m_placements.back();
    placement.toContext = CGAffineTransform::rotation(angle).concat(placement.toContext);
    record("rotate", { angle });
    if (m_pixels)
        m_pixels->rotate(angle);
}

void CGContext::concatCTM(const CGAffineTransform& transform)
{
    // The matrix is a rotation of a scale: its first column's length is the
    // scale across, its angle the turn; the determinant gives the scale
    // down, its sign a mirror.
    const double across = std::hypot(transform.a, transform.b);
    if (transform.tx != 0 || transform.ty != 0)
        translateCTM(transform.tx, transform.ty);
    if (across == 0) {
        scaleCTM(0, 0);
        return;
    }
    if (const double angle = std::atan2(transform.b, transform.a); angle != 0)
        rotateCTM(angle);
    const double down = (transform.a * transform.d - transform.b * transform.c) / across;
    if (across != 1 || down != 1)
        scaleCTM(across, down);
}

void CGContext::clipToRect(const CGRect& rect)
{
    Placement& placement = m_placements.back();
    const CGRect placed = placement.placed(rect);
    placement.clip = placement.clip ? overlapOf(*placement.clip, placed) : placed;
    record("clip", rectNumbers(rect));
    if (m_pixels)
        m_pixels->clipToRect(rect.origin.x, rect.origin.y, rect.width(), rect.height());
}

void CGContext::clip()
{
    record("clipPath");
    if (m_pixels)
        m_pixels->clipToPath();
}

void CGContext::moveToPoint(double x, double y)
{
    record("moveTo", { x, y });
    if (m_pixels)
        m_pixels->moveTo(x, y);
}

void CGContext::addLineToPoint(double x, double y)
{
    record("lineTo", { x, y });
    if (m_pixels)
        m_pixels->lineTo(x, y);
}

void CGContext::addCurveToPoint(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y)
{
    record("curveTo", { cp1x, cp1y, cp2x, cp2y, x, y });
    if (m_pixels)
        m_pixels->curveTo(cp1x, cp1y, cp2x, cp2y, x, y);
}

void CGContext::addArc(double x, double y, double radius, double startAngle, double endAngle, int clockwise)
{
    record("arc", { x, y, radius, startAngle, endAngle, double(clockwise) });
    if (m_pixels)
        m_pixels->arc(x, y, radius, startAngle, endAngle, clockwise != 0);
}

void CGContext::addRect(const CGRect& rect)
{
    record("rect", rectNumbers(rect));
    if (m_pixels)
        m_pixels->rect(rect.origin.x, rect.origin.y, rect.width(), rect.height());
}

void CGContext::addEllipseInRect(const CGRect& rect)
{
    record("ellipse", rectNumbers(rect));
    if (m_pixels)
        m_pixels->ellipse(rect.origin.x, rect.origin.y, rect.width(), rect.height());
}

void CGContext::closePath()
{
    record("close");
    if (m_pixels)
        m_pixels->closePath();
}

void CGContext::fillPath()
{
    record("fill");
    if (m_pixels)
        m_pixels->fillPath();
}

void CGContext::strokePath()
{
    record("stroke");
    if (m_pixels)
        m_pixels->strokePath();
}

void CGContext::fillRect(const CGRect& rect)
{
    record("fillRect", rectNumbers(rect));
    if (m_pixels)
        m_pixels->fillRect(rect.origin.x, rect.origin.y, rect.width(), rect.height());
}

void CGContext::strokeRect(const CGRect& rect)
{
    record("strokeRect", rectNumbers(rect));
    if (m_pixels)
        m_pixels->strokeRect(rect.origin.x, rect.origin.y, rect.width(), rect.height());
}

void CGContext::fillEllipseInRect(const CGRect& rect)
{
    record("fillEllipse", rectNumbers(rect));
    if (m_pixels)
        m_pixels->fillEllipse(rect.origin.x, rect.origin.y, rect.width(), rect.height());
}

void CGContext::drawLinearGradient(const std::vector<UIColor>& colors, const std::vector<double>& locations, CGPoint start, CGPoint end)
{
    std::vector<double> numbers { start.x, start.y, end.x, end.y };
    numbers.insert(numbers.end(), locations.begin(), locations.end());
    std::string stops;
    for (const auto& color : colors)
        stops.append(stops.empty() ? "" : ",").append(color.hex());
    record("gradient", numbers, std::nullopt, stops);
    if (!m_pixels)
        return;
    std::vector<BitmapColor> pixelColors;
    for (const auto& color : colors)
        pixelColors.push_back(drawingColor(color));
    m_pixels->drawLinearGradient(pixelColors, locations, start.x, start.y, end.x, end.y);
}

void CGContext::noteTextOwner(const CGRect& frame, std::string owner)
{
    if (!m_notesTexts)
        return;
    Placement& placement = m_placements.back();
    placement.textOwnerFrame = placement.placed(frame);
    placement.textOwner = std::move(owner);
}

void CGContext::judgeTextsRunningPast(size_t first, const CGRect& rect, const std::string& owner)
{
    const CGRect room = m_placements.back().placed(rect);
    constexpr double kSlack = 0.5;
    auto across = [&](const CGRect& box) { return box.minX() < room.minX() - kSlack || box.maxX() > room.maxX() + kSlack; };
    for (size_t i = first; i < m_drawnTexts.size(); ++i) {
        DrawnText& text = m_drawnTexts[i];
        if (!text.ownerFrame || !across(*text.ownerFrame) || !across(text.whole) || text.ink.width() <= 0)
            continue;
        text.ownerFrame = room;
        text.owner = owner;
        text.ink = { text.whole.minX(), text.ink.minY(), text.whole.width(), text.ink.height() };
    }
}

void CGContext::drawText(const std::string& text, CGPoint at, const UIFont& font, const UIColor& color, TextDirection direction)
{
    // The weight is kept (1 bold, 0 regular) so a replayed drawing draws the
    // same face, and a direction other than the line's own (1 left to right,
    // 2 right to left) so it lays the line out alike.
    std::vector<double> numbers { at.x, at.y, font.pointSize, font.isBold() ? 1.0 : 0.0 };
    if (direction != TextDirection::Natural)
        numbers.push_back(direction == TextDirection::LeftToRight ? 1.0 : 2.0);
    drawTextPieces({ "text", std::move(numbers), color, text, nullptr }, at, font, color,
        [&] { return drawnTextPieces(text, font, at.x, direction); });
}

void CGContext::drawText(std::string_view sourceText, const WrappedLine& line, CGPoint at, const UIFont& font, const UIColor& color)
{
    const size_t start = std::min(line.start, sourceText.size());
    const size_t end = std::min(start + line.text.size(), sourceText.size());
    // A line that is not the text's own (one cut with "…") is set alone, in
    // its paragraph's direction.
    if (sourceText.substr(start, end - start) != line.text)
        return drawText(line.text, at, font, color, paragraphDirection(sourceText, start));
    const TextDirection direction = paragraphDirection(sourceText, start);
    DrawOperation operation { "text", { at.x, at.y, font.pointSize, font.isBold() ? 1.0 : 0.0, direction == TextDirection::LeftToRight ? 1.0 : 2.0 },
        color, line.text, nullptr };
    // A paragraph with nothing to run right to left sets each line as it
    // would alone: only the others are kept for a replay.
    const auto [paragraphStart, paragraphEnd] = paragraphBounds(sourceText, start);
    if (const std::string_view paragraph = sourceText.substr(paragraphStart, paragraphEnd - paragraphStart);
        paragraph.size() > line.text.size() && mayRunRightToLeft(paragraph)) {
        operation.paragraph.assign(paragraph);
        operation.lineStart = start - paragraphStart;
    }
    drawTextPieces(std::move(operation), at, font, color, [&] {
        return drawnTextPieces(sourceText, start, end, font, at.x);
    });
}

void CGContext::drawTextPieces(DrawOperation operation, CGPoint at, const UIFont& font, const UIColor& color,
    const std::function<std::vector<BitmapContext::TextPiece>()>& pieces)
{
    m_operations.push_back(std::move(operation));
    const std::string& text = m_operations.back().text;
    std::vector<CoveredInk> under;
    bool noted = false;
    if (m_notesTexts && !text.empty()) {
        const Placement& placement = m_placements.back();
        const CGSize size = measureText(text, font);
        const CGRect whole = placement.placed({ at.x, at.y, size.width, size.height });
        const auto [inkLeft, inkRight] = inkAcross(text, font);
        CGRect ink = inkLeft < inkRight ? placement.placed({ at.x + inkLeft, at.y, inkRight - inkLeft, size.height }) : CGRect {};
        // Ink a clip hides across (the start of a field's text scrolled to
        // its caret) is not on the screen; down, the whole line is judged.
        if (const CGRect seen = placement.clipped(ink); seen.width() > 0 && seen.height() > 0) {
            ink.origin.x = seen.minX();
            ink.size.width = seen.width();
        }
        if (const CGRect box = placement.clipped(whole); box.width() > 0 && box.height() > 0) {
            if (m_looksForOverlaps)
                under = inkUnder(placement.clipped(ink), text);
            m_drawnTexts.push_back({ text, box, color, groundUnder(box), whole, placement.textOwnerFrame, placement.textOwner, ink });
            noted = true;
        }
    }
    if (!m_pixels)
        return;
    // The text is drawn from the pieces the measure sets it in, so it lies
    // in the box the views sized for it.
    m_pixels->drawText(pieces(), at.y, font.pointSize, font.isBold() ? BitmapContext::TextWeight::Bold : BitmapContext::TextWeight::Regular,
        drawingColor(color));
    if (noted)
        m_drawnTexts.back().drawnOver = drawnOverOf(under);
}

namespace {

// How far apart two colours lie in their most different channel, 0 to 255.
int channelDistance(const PixelColor& pixel, const UIColor& color)
{
    const auto apart = [](std::uint8_t sample, double component) { return std::abs(int(sample) - int(std::lround(std::clamp(component, 0.0, 1.0) * 255))); };
    return std::max({ apart(pixel.red, color.red), apart(pixel.green, color.green), apart(pixel.blue, color.blue) });
}

int channelDistance(const PixelColor& one, const PixelColor& other)
{
    return std::max({ std::abs(int(one.red) - int(other.red)), std::abs(int(one.green) - int(other.green)), std::abs(int(one.blue) - int(other.blue)) });
}

// Ink boxes that touch by less than this (a glyph's side bearing, a line's
// leading) are neighbours, not texts laid over each other.
constexpr double kOverlapTolerance = 2;
// A pixel lies in a glyph's colour within this of it and off the ground by
// more; so many such pixels that the later text changes make the two texts
// drawn over each other (a few are where antialiased edges meet).
constexpr int kInkCloseness = 64;
constexpr size_t kCoveredInkPixels = 8;
// How much of the lower of two lines' height their ink boxes share when
// they are drawn on one line.
constexpr double kSameLineShare = 2.0 / 3;

}

std::vector<CGContext::CoveredInk> CGContext::inkUnder(const CGRect& ink, const std::string& text) const
{
    std::vector<CoveredInk> under;
    if (!m_pixels || ink.width() <= 0 || ink.height() <= 0)
        return under;
    for (size_t i = 0; i < m_drawnTexts.size(); ++i) {
        const DrawnText& earlier = m_drawnTexts[i];
        // The same words drawn again (a shadow, a bold face's second pass)
        // are one text to a reader.
        if (earlier.text == text || !earlier.ground)
            continue;
        // Texts on one line laid over each other (titles in a row, a name
        // run under a button's title); lines stacked close enough for their
        // glyphs to touch are crowded, not unreadable.
        const CGRect earlierInk = overlapOf(earlier.ink, earlier.rect);
        const CGRect box = overlapOf(earlierInk, ink);
        if (box.width() < kOverlapTolerance || box.height() < kSameLineShare * std::min(earlierInk.height(), ink.height()))
            continue;
        std::vector<PixelColor> before = m_pixels->pixelsIn(box.origin.x, box.origin.y, box.width(), box.height());
        std::vector<bool> inkedBefore;
        size_t inked = 0;
        size_t grounded = 0;
        for (const PixelColor& pixel : before) {
            const bool onGround = channelDistance(pixel, *earlier.ground) < kInkCloseness;
            const bool glyph = !onGround && channelDistance(pixel, earlier.color) < kInkCloseness;
            inkedBefore.push_back(glyph);
            inked += glyph;
            grounded += onGround;
        }
        // Glyphs still showing leave their ground between their strokes; a
        // panel laid over them in a colour near theirs leaves none.
        if (inked >= kCoveredInkPixels && grounded >= kCoveredInkPixels)
            under.push_back({ i, box, std::move(inkedBefore), std::move(before) });
    }
    return under;
}

std::optional<size_t> CGContext::drawnOverOf(const std::vector<CoveredInk>& under) const
{
    for (const CoveredInk& covered : under) {
        const std::vector<PixelColor> after = m_pixels->pixelsIn(covered.box.origin.x, covered.box.origin.y, covered.box.width(), covered.box.height());
        if (after.size() != covered.before.size())
            continue;
        // The later glyphs land on the earlier ones or touch them: a glyph
        // of the same colour leaves the pixels it shares with another as
        // they were, but not the ones around them.
        const double scale = m_pixels->scale();
        const size_t rows = size_t(std::max(1.0, std::ceil(covered.box.maxY() * scale) - std::floor(covered.box.minY() * scale)));
        const size_t columns = after.size() % rows == 0 ? after.size() / rows : 0;
        auto nearEarlier = [&](size_t k) {
            if (covered.earlierInk[k])
                return true;
            if (columns == 0)
                return false;
            const size_t row = k / columns;
            const size_t column = k % columns;
            return (column > 0 && covered.earlierInk[k - 1]) || (column + 1 < columns && covered.earlierInk[k + 1])
                || (row > 0 && covered.earlierInk[k - columns]) || (row + 1 < rows && covered.earlierInk[k + columns]);
        };
        size_t changed = 0;
        size_t touching = 0;
        for (size_t k = 0; k < after.size(); ++k) {
            if (channelDistance(after[k], covered.before[k]) < kInkCloseness)
                continue;
            ++changed;
            touching += nearEarlier(k);
        }
        if (changed >= kCoveredInkPixels && touching >= kCoveredInkPixels / 2)
            return covered.text;
    }
    return std::nullopt;
}

void CGContext::drawImage(const UIImagePtr& image, const CGRect& rect)
{
    record("image", rectNumbers(rect), std::nullopt, image ? image->describe() : std::string(), image);
    if (!m_pixels || !image)
        return;
    if (image->bitmap) {
        m_pixels->drawImage(*image->bitmap, rect.origin.x, rect.origin.y, rect.width(), rect.height());
    } else if (image->fillColor) {
        // A one-colour image known by its colour alone.
        m_pixels->saveGState();
        m_pixels->setFillColor(drawingColor(*image->fillColor));
        m_pixels->fillRect(rect.origin.x, rect.origin.y, rect.width(), rect.height());
        m_pixels->restoreGState();
    }
}

void CGContext::drawSeenImage(const UIImagePtr& image, const CGRect& rect)
{
    if (m_notesTexts && image && image->isPicture())
        if (const CGRect box = m_placements.back().clipped(m_placements.back().placed(rect)); box.width() > 0 && box.height() > 0)
            m_drawnPictures.push_back({ image, box, groundUnder(box) });
    drawImage(image, rect);
}

void CGContext::beginTransparencyLayer()
{
    record("beginLayer");
    if (m_pixels)
        m_pixels->beginTransparencyLayer();
}

void CGContext::endTransparencyLayer(double alpha)
{
    record("endLayer", { alpha });
    if (m_pixels)
        m_pixels->endTransparencyLayer(alpha);
}

void CGContext::replay(const CGContext& recording)
{
    for (const DrawOperation& op : recording.operations()) {
        const auto& n = op.numbers;
        auto number = [&](std::size_t i) { return i < n.size() ? n[i] : 0.0; };
        auto rect = [&] { return CGRect(number(0), number(1), number(2), number(3)); };
        const UIColor color = op.color.value_or(UIColor::blackColor());
        const std::string& name = op.name;
        if (name == "save")
            saveGState();
        else if (name == "restore")
            restoreGState();
        else if (name == "fillColor")
            setFillColor(color);
        else if (name == "strokeColor")
            setStrokeColor(color);
        else if (name == "lineWidth")
            setLineWidth(number(0));
        else if (name == "lineCap")
            setLineCap(static_cast<CGLineCap>(number(0)));
        else if (name == "blendMode")
            setBlendMode(static_cast<CGBlendMode>(number(0)));
        else if (name == "alpha")
            setAlpha(number(0));
        else if (name == "translate")
            translateCTM(number(0), number(1));
        else if (name == "scale")
            scaleCTM(number(0), number(1));
        else if (name == "rotate")
            rotateCTM(number(0));
        else if (name == "clip")
            clipToRect(rect());
        else if (name == "clipPath")
            clip();
        else if (name == "moveTo")
            moveToPoint(number(0), number(1));
        else if (name == "lineTo")
            addLineToPoint(number(0), number(1));
        else if (name == "curveTo")
            addCurveToPoint(number(0), number(1), number(2), number(3), number(4), number(5));
        else if (name == "arc")
            addArc(number(0), number(1), number(2), number(3), number(4), static_cast<int>(number(5)));
        else if (name == "rect")
            addRect(rect());
        else if (name == "ellipse")
            addEllipseInRect(rect());
        else if (name == "close")
            closePath();
        else if (name == "fill")
            fillPath();
        else if (name == "stroke")
            strokePath();
        else if (name == "fillRect")
            fillRect(rect());
        else if (name == "strokeRect")
            strokeRect(rect());
        else if (name == "fillEllipse")
            fillEllipseInRect(rect());
        else if (name == "gradient")
            drawLinearGradient(drawingColorsFromHex(op.text), std::vector<double>(n.begin() + std::min<std::ptrdiff_t>(4, n.size()), n.end()),
                { number(0), number(1) }, { number(2), number(3) });
        else if (name == "text" && !op.paragraph.empty())
            drawText(op.paragraph, WrappedLine { op.text, op.lineStart }, { number(0), number(1) },
                number(3) > 0 ? UIFont::boldSystemFontOfSize(number(2)) : UIFont::systemFontOfSize(number(2)), color);
        else if (name == "text")
            drawText(op.text, { number(0), number(1) }, number(3) > 0 ? UIFont::boldSystemFontOfSize(number(2)) : UIFont::systemFontOfSize(number(2)),
                color, number(4) == 1 ? TextDirection::LeftToRight : number(4) == 2 ? TextDirection::RightToLeft : TextDirection::Natural);
        else if (name == "image")
            op.image ? drawImage(op.image, rect()) : drawImage(op.text, rect());
        else if (name == "beginLayer")
            beginTransparencyLayer();
        else if (name == "endLayer")
            endTransparencyLayer(number(0));
    }
}

std::string CGContext::describe() const
{
    std::string out;
    for (const auto& op : m_operations) {
        out += op.name;
        for (double n : op.numbers)
            out.append(" ").append(drawingNumber(n));
        if (op.color)
            out.append(" ").append(op.color->hex());
        if (!op.text.empty())
            out.append(" \"").append(op.text).append("\"");
        out += "\n";
    }
    return out;
}

CGContext* UIGraphicsGetCurrentContext()
{
    return t_currentContext ? t_currentContext->context : nullptr;
}

void UIGraphicsPushContext(CGContext& context)
{
    pushCurrentContext(context, nullptr);
}

void UIGraphicsPopContext()
{
    // Popped rather than ended, an image context is closed all the same:
    // nothing else holds it.
    std::unique_ptr<CurrentContext> popped(t_currentContext);
    if (popped)
        t_currentContext = popped->outer;
}

std::unique_ptr<CGContext> CGBitmapContextCreate(int pixelWidth, int pixelHeight, double scale, bool opaque)
{
    auto pixels = std::make_unique<BitmapContext>(std::max(1, pixelWidth), std::max(1, pixelHeight), scale, opaque);
    return std::make_unique<CGContext>(pixels->isValid() ? std::move(pixels) : nullptr);
}

std::unique_ptr<CGContext> CGBitmapContextCreateWithImage(const Image& picture)
{
    auto pixels = std::make_unique<BitmapContext>(picture);
    return std::make_unique<CGContext>(pixels->isValid() ? std::move(pixels) : nullptr);
}

UIImagePtr CGBitmapContextCreateImage(const CGContext& context)
{
    if (!context.pixels())
        return nullptr;
    return UIImage::imageWithImage(context.pixels()->image());
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale)
{
    if (scale <= 0)
        scale = UIScreen::mainScreen().scale();
    const int width = contextPixels(size.width * scale);
    const int height = contextPixels(size.height * scale);
    std::unique_ptr<CGContext> context = CGBitmapContextCreate(width, height, scale, opaque);
    CGContext& drawn = *context;
    pushCurrentContext(drawn, std::move(context));
}

void UIGraphicsBeginImageContext(CGSize size)
{
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
}

UIImagePtr UIGraphicsGetImageFromCurrentImageContext()
{
    if (!imageContextIsCurrent())
        return nullptr;
    return CGBitmapContextCreateImage(*t_currentContext->imageContext);
}

void UIGraphicsEndImageContext()
{
    if (imageContextIsCurrent())
        UIGraphicsPopContext();
}

void UIView::setNeedsDisplay()
{
    m_needsDisplay = true;
    markDisplayBelow();
}

void UIView::markDisplayBelow()
{
    for (UIView* view = this; view && !view->m_displayBelow; view = view->m_superview.lock().get())
        view->m_displayBelow = true;
}

void UIView::displayIfNeeded()
{
    if (!m_needsDisplay)
        return;
    m_needsDisplay = false;
    auto context = std::make_shared<CGContext>();
    UIGraphicsPushContext(*context);
    drawRect(bounds());
    UIGraphicsPopContext();
    m_drawing = context->isEmpty() ? nullptr : context;
}

void displayViewTree(UIView& root)
{
    // Only where a view is marked: a pass after one view moved does not
    // visit the whole tree.
    if (!root.m_displayBelow)
        return;
    std::shared_ptr<UIView> keep = root.shared_from_this();
    root.m_displayBelow = false;
    root.displayIfNeeded();
    const auto& below = root.subviews();
    if (std::none_of(below.begin(), below.end(), [](const auto& sub) { return sub->m_displayBelow; }))
        return;
    auto subviews = below;
    for (const auto& sub : subviews)
        displayViewTree(*sub);
}

}
