/*
 * Paints attributed text by turning the layout's glyph boxes into lines of pieces, each piece in
 * one run and at one level, and drawing them piece by piece. The lines are built first, then
 * reduced to those the height and line limit allow; the last kept line is cut if something was
 * left out, and the remaining height is centred. Piece positions stay relative to the text until
 * the final loop shifts each line for its alignment, so the cutting works without knowing the
 * bounds' origin.
 */
#include "platform/ui/attributed_text_drawing.h"

#include "platform/ui/drawing.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_range.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

namespace {

constexpr const char* kEllipsis = "…";

// A stretch of one line in one run at one level, as it is drawn.
struct DrawnPiece {
    std::string text;
    double x { 0 };
    double width { 0 };
    TextAttributes attributes;
    // A stretch at an odd level runs right to left; at an even one it holds
    // no right-to-left letter and takes its own.
    TextDirection direction { TextDirection::Natural };
};

struct DrawnLine {
    std::vector<DrawnPiece> pieces;
    double top { 0 };
    double height { 0 };
    // Relies on the pieces standing left to right: pieces at 10 (20 wide) and 30 (15 wide) span 45
    // - 10 = 35.
    double width() const { return pieces.empty() ? 0 : pieces.back().x + pieces.back().width - pieces.front().x; }
};

// Ranges are half open, so a location on a boundary belongs to the later run: with runs 0–5 and
// 5–9, location 5 gives index 1.
std::optional<size_t> runAt(const NSAttributedString& text, size_t location)
{
    const auto& runs = text.runs();
    for (size_t r = 0; r < runs.size(); ++r)
        if (location >= runs[r].range.location && location < runs[r].range.end())
            return r;
    return std::nullopt;
}

// The pieces of each line, left to right: glyphs side by side in the same
// run and at the same level join.
std::vector<DrawnLine> attributedLines(const NSAttributedString& text, const TextLayout& layout)
{
    std::vector<DrawnLine> lines(layout.lines.size());
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        lines[i].top = layout.lines[i].top;
        lines[i].height = layout.lines[i].height;
    }
    // The spaces a wrapped line ends in hang past its edge: they draw
    // nothing, and neither widen the line nor make it look cut.
    std::vector<TextGlyph> shown;
    for (const TextGlyph& glyph : layout.glyphs) {
        const std::string characters = substringWithUtf16Range(text.string(), { glyph.location, glyph.length }).value_or("");
        if (!((characters == " " || characters == "\t") && glyph.box.minX() >= layout.lines[size_t(glyph.line)].width - 1e-9))
            shown.push_back(glyph);
    }
    // Compares run indices, not attributes, so two neighbouring runs with equal attributes still
    // make separate pieces.
    const auto sameRun = [&](const TextGlyph& a, const TextGlyph& b) { return runAt(text, a.location) == runAt(text, b.location); };
    for (const std::vector<size_t>& stretch : drawnStretches(shown, sameRun)) {
        const TextGlyph& lead = shown[stretch.front()];
        const size_t end = shown[stretch.back()].location + shown[stretch.back()].length;
        double left = lead.box.minX();
        double right = lead.box.maxX();
        // In a right-to-left stretch the first glyph stands rightmost, so the edges come from all
        // its boxes: 20–30, 10–20 and 0–10 give 0 to 30.
        for (const size_t k : stretch) {
            left = std::min(left, shown[k].box.minX());
            right = std::max(right, shown[k].box.maxX());
        }
        const auto run = runAt(text, lead.location);
        lines[size_t(lead.line)].pieces.push_back({ substringWithUtf16Range(text.string(), { lead.location, end - lead.location }).value_or(""),
            left, right - left, run ? text.runs()[*run].attributes : TextAttributes {},
            lead.level % 2 == 1 ? TextDirection::RightToLeft : TextDirection::Natural });
    }
    return lines;
}

UIFont pieceFont(const DrawnPiece& piece, const AttributedTextStyle& style)
{
    return piece.attributes.font.value_or(style.font);
}

// Cuts the line to the width with "…" after its longest start that fits,
// in the last kept character's run.
void cutLine(DrawnLine& line, double width, const AttributedTextStyle& style)
{
    // A blank line has no piece to take an origin or attributes from, and stays blank.
    if (line.pieces.empty())
        return;
    const double origin = line.pieces.front().x;
    std::vector<DrawnPiece> kept;
    TextAttributes lastAttributes = line.pieces.front().attributes;
    double x = origin;
    bool done = false;
    for (const DrawnPiece& piece : line.pieces) {
        const UIFont font = pieceFont(piece, style);
        // Measured in this piece's font, since the ellipsis takes the font of the last kept
        // character. Every kept character has thus already left room for it.
        const double ellipsis = measureText(kEllipsis, font).width;
        DrawnPiece part { {}, x, 0, piece.attributes, piece.direction };
        const auto characters = placeCharacters(piece.text, font);
        const double whole = measureText(piece.text, font).width;
        for (size_t i = 0; i < characters.size(); ++i) {
            const auto& character = characters[i];
            // The advance is the distance to the next character, or to the whole width for the
            // last: positions 0, 9, 17 in a width of 25 give 9, 8, 8.
            const double advance = (i + 1 < characters.size() ? characters[i + 1].x : whole) - character.x;
            // With a width of 100 and an ellipsis of 12, a character ending at 88 stays and one
            // ending at 90 stops the cut.
            if (x + advance + ellipsis - origin > width + 1e-9) {
                done = true;
                break;
            }
            part.text += character.text;
            part.width += advance;
            x += advance;
            lastAttributes = piece.attributes;
        }
        if (!part.text.empty())
            kept.push_back(std::move(part));
        if (done)
            break;
    }
    // If no character fitted, the ellipsis stands alone at the origin in the first piece's
    // attributes.
    kept.push_back({ kEllipsis, x, measureText(kEllipsis, lastAttributes.font.value_or(style.font)).width, lastAttributes });
    line.pieces = std::move(kept);
}

}

void drawAttributedText(CGContext& context, const NSAttributedString& text, const CGRect& bounds, const AttributedTextStyle& style)
{
    if (text.string().empty() || bounds.width() <= 0 || bounds.height() <= 0)
        return;
    const bool oneLine = style.numberOfLines == 1;
    // A one-line label gets no wrapping width, so its text runs on and is cut by width instead of
    // breaking at a word.
    const TextLayout layout = text.layout(oneLine ? kUnlimitedWidth : bounds.width(), style.font);
    std::vector<DrawnLine> lines = attributedLines(text, layout);
    if (lines.empty())
        return;
    // The lines whose foot the height holds (half a point to spare), one at
    // least, within the limit.
    size_t limit = 1;
    // Tests the next line's foot: in a height of 50, feet at 20, 40 and 60 give a limit of 2.
    while (!oneLine && limit < lines.size() && lines[limit].top + lines[limit].height <= bounds.height() + 0.5)
        ++limit;
    if (style.numberOfLines > 0)
        limit = std::min(limit, size_t(style.numberOfLines));
    // Decided before the resize, which discards the evidence that lines were left out.
    const bool cut = lines.size() > limit || lines.front().width() > bounds.width() + 1e-9;
    lines.resize(std::min(limit, lines.size()));
    if (cut)
        cutLine(lines.back(), bounds.width(), style);
    const double height = lines.back().top + lines.back().height;
    // Uses the kept lines only; text taller than the bounds gives a negative half and overflows
    // equally above and below.
    const double top = bounds.origin.y + (bounds.height() - height) / 2;
    for (const DrawnLine& line : lines) {
        if (line.pieces.empty())
            continue;
        double shift = bounds.origin.x - line.pieces.front().x;
        if (style.alignment == NSTextAlignment::Center)
            shift += (bounds.width() - line.width()) / 2;
        else if (style.alignment == NSTextAlignment::Right)
            shift += bounds.width() - line.width();
        for (const DrawnPiece& piece : line.pieces) {
            const UIFont font = piece.attributes.font.value_or(style.font);
            const UIColor color = piece.attributes.foregroundColor.value_or(style.color);
            // A run smaller than its line's tallest sits on the line's foot.
            const double y = top + line.top + line.height - lineHeightForFontSize(font.pointSize);
            const CGRect box { piece.x + shift, y, piece.width, lineHeightForFontSize(font.pointSize) };
            // Filled before the text is drawn, or it would cover the letters.
            if (const auto& background = piece.attributes.backgroundColor; background && background->alpha > 0) {
                context.setFillColor(*background);
                context.fillRect(box);
            }
            context.drawText(piece.text, box.origin, font, color, piece.direction);
            if (piece.attributes.underline) {
                const double thickness = std::max(0.5, font.pointSize / 16);
                // Set again because the background fill may have left its own colour in the
                // context.
                context.setFillColor(color);
                context.fillRect({ box.minX(), y + font.pointSize * 1.05, box.width(), thickness });
            }
        }
    }
}

}
