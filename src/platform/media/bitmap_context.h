#pragma once

#include "platform/media/image.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// cairo's own handle types, declared as cairo.h declares them.
struct _cairo;
struct _cairo_surface;

namespace sprout::platform {

class ShapingFace;

enum class BitmapBlendMode { Normal, Multiply, Screen, Overlay, Clear, Copy, SourceIn, DestinationIn, DestinationOut };
enum class BitmapLineCap { Butt, Round, Square };

// A colour for drawing: components in 0...1.
struct BitmapColor {
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double alpha { 1 };
};

// Paints into real pixels (with cairo). Coordinates are points, y down from
// the top left; one point is `scale` pixels. Paths are built and then filled
// or stroked, which uses them up; fill and stroke colours, line width and
// cap, blend mode, alpha, clip and transform are saved and restored
// together. A context that could not be made (a side below 1, too many
// pixels) is invalid: every call on it does nothing and its image is empty.
// One context belongs to one thread at a time; separate contexts may draw on
// separate threads.
class BitmapContext {
public:
    // Transparent pixels, or black ones when opaque (its image then has no
    // alpha channel).
    BitmapContext(int pixelWidth, int pixelHeight, double scale, bool opaque);
    // Starts from the picture's pixels as shown (turned upright), at its
    // scale.
    explicit BitmapContext(const Image& picture);
    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    bool isValid() const { return m_surface != nullptr; }
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    double scale() const { return m_scale; }
    bool isOpaque() const { return m_opaque; }
    // The pixels drawn so far, not premultiplied, at the context's scale.
    Image image() const;
    // The pixels drawn so far within the rectangle (in points, before any
    // transform), row by row; none while a transparency layer is open, as
    // what it holds is not laid down yet.
    std::vector<PixelColor> pixelsIn(double x, double y, double width, double height) const;

    void saveGState();
    void restoreGState();
    void setFillColor(const BitmapColor& color);
    void setStrokeColor(const BitmapColor& color);
    void setLineWidth(double width);
    void setLineCap(BitmapLineCap cap);
    void setBlendMode(BitmapBlendMode mode);
    // Multiplies everything drawn from now on (until restored).
    void setAlpha(double alpha);
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    // Narrows the clip to the rectangle, or to the current path (used up).
    void clipToRect(double x, double y, double width, double height);
    void clipToPath();

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
    // Angles in radians from the positive x axis; increasing angles turn
    // clockwise on the screen. `clockwise` false follows increasing angles.
    void arc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
    void rect(double x, double y, double width, double height);
    void ellipse(double x, double y, double width, double height);
    void closePath();
    void fillPath();
    void strokePath();
    // Shapes painted at once with a path of their own; a path being built
    // stays as it was.
    void fillRect(double x, double y, double width, double height);
    void strokeRect(double x, double y, double width, double height);
    void fillEllipse(double x, double y, double width, double height);

    // Colours at the locations (0...1) from one point to the other, over the
    // clip; nothing beyond the two ends.
    void drawLinearGradient(const std::vector<BitmapColor>& colors, const std::vector<double>& locations,
                            double x0, double y0, double x1, double y1);
    // The picture as shown, stretched into the rectangle; a stretchable one
    // keeps its caps and stretches the pixel row and column after them.
    void drawImage(const Image& picture, double x, double y, double width, double height);
    // A piece of a line of text and where it starts. A piece with a face
    // is shaped: its glyphs are drawn from that face where they stand (from
    // the piece's start, y down from the baseline), in colour where the face
    // draws in colour. Any other is a character the two faces the measure
    // knows draw, placed by the measure: Latin ones in the Latin sans-serif
    // face (Liberation Sans), the rest in the CJK face (WenQuanYi Micro
    // Hei).
    struct TextGlyph {
        std::uint32_t glyph { 0 };
        double x { 0 };
        double y { 0 };
    };
    struct TextPiece {
        std::string text;
        double x { 0 };
        bool latin { false };
        const ShapingFace* face { nullptr };
        std::vector<TextGlyph> glyphs;
    };
    // Bold Latin pieces take the face's bold weight; the CJK face has none,
    // so its bold pieces are drawn emboldened (their strokes thickened).
    // Shaped pieces come in the weight their face was matched in.
    enum class TextWeight { Regular, Bold };
    // One line of text made of the pieces, its top at y; every piece stands
    // on the CJK face's baseline, so the faces line up.
    void drawText(const std::vector<TextPiece>& pieces, double y, double fontSize, TextWeight weight, const BitmapColor& color);

    // Everything drawn until the matching end is composed first, then laid
    // down at the alpha.
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha);

private:
    struct State {
        BitmapColor fill;
        BitmapColor stroke;
        double alpha { 1 };
    };
    void paintCurrentPath(bool stroke);
    // Runs the drawing with the path being built set aside.
    template<typename Draw>
    void withOwnPath(Draw draw);
    void setSource(const BitmapColor& color);
    State& state() { return m_states.back(); }

    _cairo_surface* m_surface { nullptr };
    _cairo* m_cairo { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    double m_scale { 1 };
    bool m_opaque { false };
    std::vector<State> m_states { State {} };
    int m_layers { 0 };
};

}
