#pragma once

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text_measure.h"

#include "platform/media/bitmap_context.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

enum class CGBlendMode { Normal, Multiply, Screen, Overlay, Clear, Copy, SourceIn, DestinationIn, DestinationOut };
enum class CGLineCap { Butt, Round, Square };

// One drawing call as recorded: its name, its numbers in order (points,
// sizes, angles in radians), and a colour, text or font where it has one.
struct DrawOperation {
    std::string name;
    std::vector<double> numbers;
    std::optional<UIColor> color;
    std::string text;
    // The image drawn, for drawings replayed into pixels later.
    UIImagePtr image;
    // For a line of a longer text that may run right to left: the paragraph
    // it was set from and where in it the line starts, so a replay resolves
    // the line's levels over the same paragraph.
    std::string paragraph {};
    size_t lineStart { 0 };
    bool operator==(const DrawOperation&) const = default;
};

// A line of text as it lands in the context: the part of its box that the
// clip leaves, in the context's own coordinates (before any transform), its
// colour, and the colour most of the pixels under it showed before it was
// drawn (null in a context without pixels or inside a transparency layer);
// then its whole box, clip or not, and the frame and name of the view it
// was drawn for, where the drawing said (noteTextOwner); last, the part of
// the whole box its characters leave ink in: without the spaces at the
// ends of its lines (a wrapped line's space hangs past its edge and draws
// nothing), empty for a text of spaces alone; and, in a context with
// pixels, the text it was drawn over, if any.
struct DrawnText {
    std::string text;
    CGRect rect;
    UIColor color;
    std::optional<UIColor> ground;
    CGRect whole {};
    std::optional<CGRect> ownerFrame {};
    std::string owner {};
    CGRect ink {};
    // The earlier text (its place among the noted ones) whose glyphs this
    // one was drawn over where both still show: two titles laid over each
    // other, which no one can read.
    std::optional<size_t> drawnOver {};
};

// Whether noting the texts drawn also looks for one drawn over another.
enum class DrawnOverlaps { LookedFor, NotLookedFor };

// A picture a person is meant to see (an image view's image, a button's,
// a bar item's) as it lands in the context while texts are noted: the image,
// the part of its rectangle the clip leaves, and the colour most of the
// pixels under it showed before it was drawn (null inside a transparency
// layer, whose pixels cannot be read then).
struct DrawnPicture {
    UIImagePtr image;
    CGRect rect;
    std::optional<UIColor> ground;
};

// A drawing context. It always records what is drawn, in order, for tests
// to read (paths as they are built: moveTo, lineTo, arc, rect, ellipse,
// close; then filled or stroked); a context made over pixels (an image
// context, a bitmap context) also paints every call into them.
class CGContext {
public:
    // A context that only records.
    CGContext();
    // A context that records and paints into the pixels.
    explicit CGContext(std::unique_ptr<BitmapContext> pixels);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    void saveGState();
    void restoreGState();
    void setFillColor(const UIColor& color);
    void setStrokeColor(const UIColor& color);
    void setLineWidth(double width);
    void setLineCap(CGLineCap cap);
    void setBlendMode(CGBlendMode mode);
    // Multiplies the alpha of everything drawn from now on.
    void setAlpha(double alpha);
    void translateCTM(double dx, double dy);
    void scaleCTM(double sx, double sy);
    // Turns what is drawn from now on by the angle (radians, clockwise on
    // the flipped screen) about the present origin.
    void rotateCTM(double angle);
    // Applies the transform to what is drawn from now on, as a translation,
    // a rotation and a scale (a skew is not drawn).
    void concatCTM(const CGAffineTransform& transform);
    void clipToRect(const CGRect& rect);
    // Narrows the clip to the current path, which it uses up.
    void clip();

    void moveToPoint(double x, double y);
    void addLineToPoint(double x, double y);
    // A cubic curve to (x, y) with two control points.
    void addCurveToPoint(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
    // Angles in radians from the positive x axis. On the flipped screen
    // increasing angles turn clockwise, which is what 0 draws; 1 runs the
    // other way.
    void addArc(double x, double y, double radius, double startAngle, double endAngle, int clockwise);
    void addRect(const CGRect& rect);
    void addEllipseInRect(const CGRect& rect);
    void closePath();
    void fillPath();
    void strokePath();
    void fillRect(const CGRect& rect);
    void strokeRect(const CGRect& rect);
    void fillEllipseInRect(const CGRect& rect);
    // Colours at the locations (0..1), from one point to the other.
    void drawLinearGradient(const std::vector<UIColor>& colors, const std::vector<double>& locations, CGPoint start, CGPoint end);
    // One line of text, laid out in the direction given: a line of a
    // wrapped paragraph takes the paragraph's (paragraphDirection).
    void drawText(const std::string& text, CGPoint at, const UIFont& font, const UIColor& color,
        TextDirection direction = TextDirection::Natural);
    // One line of a text set into lines (wrapText), laid out in its
    // paragraph's direction: its characters' levels are resolved over the
    // whole paragraph that holds it (drawnTextPieces), so the same words
    // read alike wherever the paragraph breaks.
    void drawText(std::string_view sourceText, const WrappedLine& line, CGPoint at, const UIFont& font, const UIColor& color);
    // Records the name only: a picture known by name has no pixels to paint.
    void drawImage(const std::string& imageName, const CGRect& rect) { record("image", rectNumbers(rect), std::nullopt, imageName); }
    // Records the image's name and paints its pixels, stretched into the
    // rectangle (stretchable images keep their caps).
    void drawImage(const UIImagePtr& image, const CGRect& rect);
    // drawImage, and while texts are noted the picture is noted too, so a
    // check can find one drawn in the colour of its ground.
    void drawSeenImage(const UIImagePtr& image, const CGRect& rect);
    // Everything drawn until the end is composed first, then laid down at
    // the alpha.
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha);

    // From now on, each text drawn where the clip lets it show is noted;
    // in a context with pixels, unless told not to, each is also checked
    // for glyphs drawn over an earlier one's (DrawnText::drawnOver), which
    // reads the pixels where two texts share a line.
    void noteDrawnTexts(DrawnOverlaps overlaps = DrawnOverlaps::LookedFor)
    {
        m_notesTexts = true;
        m_looksForOverlaps = overlaps == DrawnOverlaps::LookedFor;
    }
    bool notesTexts() const { return m_notesTexts; }
    // The texts drawn from now until the state is restored are a view's:
    // its frame in the current coordinates and its name go with each noted
    // text, so a check can find a text drawn past its own view. Nothing
    // happens while texts are not noted.
    void noteTextOwner(const CGRect& frame, std::string owner);
    // The texts noted from the `first` on that were drawn for a view running
    // past the rectangle (in the current coordinates) across and run past it
    // themselves are judged by it from now on, as the owner's, by their
    // whole width: a clip there cut them through a glyph, which the clipped
    // ink alone does not show.
    void judgeTextsRunningPast(size_t first, const CGRect& rect, const std::string& owner);
    const std::vector<DrawnText>& drawnTexts() const { return m_drawnTexts; }
    const std::vector<DrawnPicture>& drawnPictures() const { return m_drawnPictures; }

    const std::vector<DrawOperation>& operations() const { return m_operations; }
    bool isEmpty() const { return m_operations.empty(); }
    // One operation a line: "arc 50 50 40 -1.5708 1.5708 0".
    std::string describe() const;
    // Draws what another context recorded into this one.
    void replay(const CGContext& recording);
    // The pixels, or null for a context that only records.
    BitmapContext* pixels() const { return m_pixels.get(); }

private:
    static std::vector<double> rectNumbers(const CGRect& r) { return { r.origin.x, r.origin.y, r.width(), r.height() }; }
    void record(std::string name, std::vector<double> numbers = {}, std::optional<UIColor> color = std::nullopt, std::string text = {},
                UIImagePtr image = nullptr);
    // Records a text drawn and notes it; the pieces are what its pixels
    // are drawn from.
    void drawTextPieces(DrawOperation operation, CGPoint at, const UIFont& font, const UIColor& color,
        const std::function<std::vector<BitmapContext::TextPiece>()>& pieces);

    // Where the context's own coordinates are and what the clip leaves, as
    // far as a rectangle says it: what a noted text needs. A turned
    // rectangle is placed as the upright box around it.
    struct Placement {
        CGAffineTransform toContext;
        std::optional<CGRect> clip;
        // Whose texts are drawn (noteTextOwner), placed.
        std::optional<CGRect> textOwnerFrame;
        std::string textOwner;
        CGRect placed(const CGRect& rect) const;
        // The part of a placed rectangle the clip leaves.
        CGRect clipped(const CGRect& placedRect) const;
    };
    // The colour most pixels in the box (placed) show now; null without
    // pixels or inside a transparency layer.
    std::optional<UIColor> groundUnder(const CGRect& box) const;
    // What a text about to be drawn with this ink box may cover of the
    // earlier noted texts, and whether it did once drawn.
    struct CoveredInk {
        size_t text;
        CGRect box;
        std::vector<bool> earlierInk;
        std::vector<PixelColor> before;
    };
    std::vector<CoveredInk> inkUnder(const CGRect& ink, const std::string& text) const;
    std::optional<size_t> drawnOverOf(const std::vector<CoveredInk>& under) const;

    std::vector<DrawOperation> m_operations;
    std::unique_ptr<BitmapContext> m_pixels;
    std::vector<Placement> m_placements { Placement {} };
    bool m_notesTexts { false };
    bool m_looksForOverlaps { false };
    std::vector<DrawnText> m_drawnTexts;
    std::vector<DrawnPicture> m_drawnPictures;
};

// A context over pixels of the size (at least one pixel a side; empty and
// only recording when the size is beyond what an image may hold), at the
// scale (points to pixels), transparent unless opaque.
std::unique_ptr<CGContext> CGBitmapContextCreate(int pixelWidth, int pixelHeight, double scale, bool opaque);
// A context that starts from the picture's pixels, to draw over them.
std::unique_ptr<CGContext> CGBitmapContextCreateWithImage(const Image& picture);
// What the context's pixels show now, as an image; null for a context that
// only records.
UIImagePtr CGBitmapContextCreateImage(const CGContext& context);

// Image contexts. Begin opens one of the size in points (scale 0: the main
// screen's) and makes it the current context of this thread; the image is
// taken with GetImage and the context closed with End. They nest, and each
// thread has its own.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
void UIGraphicsBeginImageContext(CGSize size);
// Null when the current context is not an image context.
UIImagePtr UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();
// Makes the context current for drawing code that asks for it, until pop.
void UIGraphicsPushContext(CGContext& context);
void UIGraphicsPopContext();

// The current context of this thread: the innermost image context, pushed
// context or drawRect being run; null outside them.
CGContext* UIGraphicsGetCurrentContext();

// The display pass: every view under the root marked as needing display
// draws into a fresh recording context (kept as its drawing when not
// empty), parents before children.
void displayViewTree(UIView& root);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::CGContext;
}
