/*
 * Draws shapes, gradients, pictures and text onto a cairo surface in memory and reads the result
 * back as an Image or as pixel colours. Callers work in points, which cairo's matrix scales to
 * pixels. Drawing state is split: cairo holds the matrix, clip, line style and operator, while
 * m_states holds the colours and alpha that are applied only when something is painted. Pixels are
 * premultiplied inside cairo and not outside, so they are converted on the way in and out. Saved
 * states and transparency layers must be closed in the reverse order of their opening.
 */
#include "platform/media/bitmap_context.h"

#include "platform/media/cairo_library.h"
#include "platform/media/image_codec.h"
#include "platform/media/text_shaper.h"

#include "platform/foundation/log.h"

#include <mutex>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace sprout::platform {

namespace {

// A context is valid only once the library is open, and only a valid one
// draws, so every call below finds it loaded.
const CairoLibrary& cairo()
{
    return *cairoLibrary(nullptr);
}

// Opens the library for the first context; without it every context is
// invalid, which the log says once.
bool drawingLibraryLoaded()
{
    NSError error;
    if (cairoLibrary(&error))
        return true;
    static std::once_flag s_logged;
    std::call_once(s_logged, [&error] { NSLog("Cannot draw pictures: %s", error.localizedDescription.c_str()); });
    return false;
}

cairo_operator_t bitmapOperator(BitmapBlendMode mode)
{
    switch (mode) {
    case BitmapBlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BitmapBlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BitmapBlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BitmapBlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BitmapBlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BitmapBlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case BitmapBlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case BitmapBlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BitmapBlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    }
    // Reached only by a value outside the enumerators, which then draws as Normal.
    return CAIRO_OPERATOR_OVER;
}

std::uint8_t bitmapPremultiply(std::uint8_t value, std::uint8_t alpha)
{
    // Adding 127 rounds to the nearest value instead of down: 3 at alpha 128 is 384 / 255, about
    // 1.5, and becomes 2.
    return static_cast<std::uint8_t>((value * alpha + 127) / 255);
}

std::uint8_t bitmapUnpremultiply(std::uint8_t value, std::uint8_t alpha)
{
    // A fully transparent pixel has lost its colour, and dividing by its alpha would fail, so it
    // reads as black.
    if (alpha == 0)
        return 0;
    // The round trip can lose a step: 200 at alpha 128 is stored as 100 and comes back as 199. The
    // limit of 255 catches a colour larger than its alpha, which would otherwise wrap in the cast.
    return static_cast<std::uint8_t>(std::min(255, (value * 255 + alpha / 2) / alpha));
}

// cairo keeps a pixel as one native 32-bit word: alpha in the top byte, then
// red, green and blue, premultiplied.
std::uint32_t bitmapWord(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

// The picture as shown, as a cairo surface of its pixels; null when empty.
cairo_surface_t* bitmapSurfaceOf(const Image& picture)
{
    if (picture.isEmpty())
        return nullptr;
    const Image upright = picture.orientation() == ImageOrientation::Up ? picture : picture.upright();
    cairo_surface_t* surface = cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, upright.width(), upright.height());
    // cairo reports failure through the status of the surface it returns, not through a null
    // pointer, and an error surface may be destroyed like any other.
    if (cairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo().cairo_surface_destroy(surface);
        return nullptr;
    }
    // cairo asks for a flush before its pixels are touched directly and a mark_dirty afterwards;
    // without them it may work from stale contents.
    cairo().cairo_surface_flush(surface);
    unsigned char* data = cairo().cairo_image_surface_get_data(surface);
    const int stride = cairo().cairo_image_surface_get_stride(surface);
    const auto pixels = upright.pixels();
    const int channels = upright.channels();
    for (int y = 0; y < upright.height(); ++y) {
        // The stride counts bytes, so the row is found on the byte pointer before the cast to
        // 32-bit words.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::uint8_t* in = pixels.data() + static_cast<std::size_t>(y) * upright.rowBytes();
        for (int x = 0; x < upright.width(); ++x, in += channels) {
            // Three-channel pictures have no alpha byte to read and count as fully opaque.
            const std::uint8_t a = channels == 4 ? in[3] : 255;
            row[x] = bitmapWord(bitmapPremultiply(in[0], a), bitmapPremultiply(in[1], a), bitmapPremultiply(in[2], a), a);
        }
    }
    cairo().cairo_surface_mark_dirty(surface);
    return surface;
}

// cairo's face for a shaped face, opened from the face's matched pattern
// the first time it draws and kept (cairo's faces are shared between
// threads); null when cairo cannot open it.
cairo_font_face_t* bitmapShapedFace(const ShapingFace& face)
{
    static std::mutex s_mutex;
    // Keyed by the face's address, and entries are never removed, so an address must go on meaning
    // the same face for as long as the process draws.
    static auto* s_faces = new std::unordered_map<const ShapingFace*, cairo_font_face_t*>;
    std::lock_guard lock(s_mutex);
    if (auto found = s_faces->find(&face); found != s_faces->end())
        return found->second;
    cairo_font_face_t* made = cairo().cairo_ft_font_face_create_for_pattern(static_cast<FcPattern*>(face.pattern()));
    if (cairo().cairo_font_face_status(made) != CAIRO_STATUS_SUCCESS)
        made = nullptr;
    // A failure is kept as null too, so a face cairo could not open is not tried again.
    s_faces->emplace(&face, made);
    return made;
}

// The three pieces of one side of a stretchable picture, in pixels: the cap,
// the one pixel that stretches, the far cap. A side without a cap is one
// piece that stretches whole.
struct BitmapSlices {
    // Each row of source is an offset and a length. With a count of 1 only the first row is used.
    int count { 1 };
    double source[3][2] {};
};

BitmapSlices bitmapSlicesOf(int pixels, int capPixels)
{
    BitmapSlices slices;
    // With 40 pixels and a cap of 12, the slices are 0 to 12, the single pixel at 12, and the 27
    // pixels from 13. A cap of 40 or more leaves no pixel to stretch, so the side stretches whole.
    // A cap of 39 gives a far cap of length zero, which drawImage skips.
    if (capPixels <= 0 || capPixels >= pixels) {
        slices.source[0][0] = 0;
        slices.source[0][1] = pixels;
        return slices;
    }
    slices.count = 3;
    slices.source[0][0] = 0;
    slices.source[0][1] = capPixels;
    slices.source[1][0] = capPixels;
    slices.source[1][1] = 1;
    slices.source[2][0] = capPixels + 1;
    slices.source[2][1] = pixels - capPixels - 1;
    return slices;
}

// Where the slices land on a side of the given length (points): caps keep
// their size (shrunk in proportion when they do not fit), the middle takes
// the rest.
void bitmapPlaceSlices(const BitmapSlices& slices, double start, double length, double pixelsPerPoint,
                       double out[3][2])
{
    if (slices.count == 1) {
        out[0][0] = start;
        out[0][1] = length;
        return;
    }
    double first = slices.source[0][1] / pixelsPerPoint;
    double last = slices.source[2][1] / pixelsPerPoint;
    // Caps of 12 and 27 at one pixel per point need 39; in a length of 20 they shrink by 20/39 to
    // about 6.15 and 13.85, and the middle gets nothing. The test for a positive sum keeps the
    // division from dividing by zero.
    double shrink = (first + last) > length && first + last > 0 ? length / (first + last) : 1;
    first *= shrink;
    last *= shrink;
    out[0][0] = start;
    out[0][1] = first;
    out[1][0] = start + first;
    out[1][1] = std::max(0.0, length - first - last);
    // Held at zero because rounding after a shrink could leave a tiny negative length.
    out[2][0] = start + length - last;
    out[2][1] = last;
}

}

// Runs draw on an empty path and then puts the caller's unfinished path back. This is needed
// because cairo has a single current path, which its save and restore do not cover. The copy is in
// user coordinates, so draw must leave the matrix as it found it or the path returns in another
// place. A clip set inside draw stays in force afterwards.
template<typename Draw>
void BitmapContext::withOwnPath(Draw draw)
{
    if (!isValid())
        return;
    cairo_path_t* path = cairo().cairo_copy_path(m_cairo);
    cairo().cairo_new_path(m_cairo);
    draw();
    cairo().cairo_new_path(m_cairo);
    cairo().cairo_append_path(m_cairo, path);
    cairo().cairo_path_destroy(path);
}

BitmapContext::BitmapContext(int pixelWidth, int pixelHeight, double scale, bool opaque)
    : m_width(pixelWidth)
    , m_height(pixelHeight)
    , m_scale(scale > 0 ? scale : 1)
    , m_opaque(opaque)
{
    // The product is taken in 64 bits, since two large int sides could overflow before the
    // comparison. Each early return here comes before m_surface and m_cairo are set, which the
    // destructor's tests allow for.
    if (pixelWidth < 1 || pixelHeight < 1 || static_cast<std::int64_t>(pixelWidth) * pixelHeight > kMaxImagePixels)
        return;
    if (!drawingLibraryLoaded())
        return;
    auto* surface = cairo().cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    if (cairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo().cairo_surface_destroy(surface);
        return;
    }
    m_surface = surface;
    m_cairo = cairo().cairo_create(surface);
    // From here on one unit is one point: at scale 2, a rectangle 10 wide covers 20 pixels.
    cairo().cairo_scale(m_cairo, m_scale, m_scale);
    if (opaque) {
        cairo().cairo_set_source_rgb(m_cairo, 0, 0, 0);
        cairo().cairo_paint(m_cairo);
    }
}

// Sized to the picture as shown: a 300 by 200 picture whose orientation swaps the sides gives a
// context 200 wide and 300 high.
BitmapContext::BitmapContext(const Image& picture)
    : BitmapContext(swapsSides(picture.orientation()) ? picture.height() : picture.width(),
          swapsSides(picture.orientation()) ? picture.width() : picture.height(), picture.scale(), false)
{
    if (!isValid())
        return;
    cairo_surface_t* source = bitmapSurfaceOf(picture);
    if (!source)
        return;
    cairo().cairo_save(m_cairo);
    // The identity matrix drops the point scale so that pixels land one to one, and the SOURCE
    // operator copies them with their alpha instead of blending. The save and restore around this
    // keep both from affecting later drawing.
    cairo().cairo_identity_matrix(m_cairo);
    cairo().cairo_set_operator(m_cairo, CAIRO_OPERATOR_SOURCE);
    cairo().cairo_set_source_surface(m_cairo, source, 0, 0);
    cairo().cairo_paint(m_cairo);
    cairo().cairo_restore(m_cairo);
    cairo().cairo_surface_destroy(source);
}

BitmapContext::~BitmapContext()
{
    // cairo_create took its own reference to the surface, so the context's reference and ours both
    // have to be given up.
    if (m_cairo)
        cairo().cairo_destroy(m_cairo);
    if (m_surface)
        cairo().cairo_surface_destroy(m_surface);
}

Image BitmapContext::image() const
{
    if (!isValid())
        return {};
    // Makes cairo finish pending drawing before its memory is read.
    cairo().cairo_surface_flush(m_surface);
    const unsigned char* data = cairo().cairo_image_surface_get_data(m_surface);
    const int stride = cairo().cairo_image_surface_get_stride(m_surface);
    const int channels = m_opaque ? 3 : 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(m_width) * m_height * channels);
    std::uint8_t* out = pixels.data();
    for (int y = 0; y < m_height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < m_width; ++x) {
            const std::uint32_t word = row[x];
            // In an opaque surface the top byte is undefined, so it is never read. With alpha 255,
            // unpremultiplying returns each colour unchanged.
            const auto a = m_opaque ? std::uint8_t(255) : static_cast<std::uint8_t>(word >> 24);
            *out++ = bitmapUnpremultiply(static_cast<std::uint8_t>(word >> 16), a);
            *out++ = bitmapUnpremultiply(static_cast<std::uint8_t>(word >> 8), a);
            *out++ = bitmapUnpremultiply(static_cast<std::uint8_t>(word), a);
            if (!m_opaque)
                *out++ = a;
        }
    }
    return Image(m_width, m_height, m_opaque ? PixelFormat::Rgb8 : PixelFormat::Rgba8, std::move(pixels), m_scale);
}

std::vector<PixelColor> BitmapContext::pixelsIn(double x, double y, double width, double height) const
{
    std::vector<PixelColor> pixels;
    // While a transparency layer is open, drawing goes to the layer and not to m_surface, so the
    // surface would not show it; the answer is empty instead.
    if (!isValid() || m_layers > 0)
        return pixels;
    // Rounds outward to take in every pixel the rectangle touches: x 0.3 and width 1 at scale 2
    // span 0.6 to 2.6, giving columns 0 to 2. Clamping drops whatever lies outside, and the
    // colours come out row by row from the top.
    const int left = std::clamp(static_cast<int>(std::floor(x * m_scale)), 0, m_width);
    const int right = std::clamp(static_cast<int>(std::ceil((x + width) * m_scale)), 0, m_width);
    const int top = std::clamp(static_cast<int>(std::floor(y * m_scale)), 0, m_height);
    const int bottom = std::clamp(static_cast<int>(std::ceil((y + height) * m_scale)), 0, m_height);
    cairo().cairo_surface_flush(m_surface);
    const unsigned char* data = cairo().cairo_image_surface_get_data(m_surface);
    const int stride = cairo().cairo_image_surface_get_stride(m_surface);
    for (int row = top; row < bottom; ++row) {
        const auto* words = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
        for (int column = left; column < right; ++column) {
            const std::uint32_t word = words[column];
            const auto a = m_opaque ? std::uint8_t(255) : static_cast<std::uint8_t>(word >> 24);
            pixels.push_back({ bitmapUnpremultiply(static_cast<std::uint8_t>(word >> 16), a),
                bitmapUnpremultiply(static_cast<std::uint8_t>(word >> 8), a), bitmapUnpremultiply(static_cast<std::uint8_t>(word), a), a });
        }
    }
    return pixels;
}

void BitmapContext::saveGState()
{
    if (!isValid())
        return;
    // Both halves of the state are pushed together; a push on one side alone would pair colours
    // with the wrong matrix and clip from then on.
    cairo().cairo_save(m_cairo);
    m_states.push_back(state());
}

void BitmapContext::restoreGState()
{
    // An unmatched restore is ignored, as a drawing system would.
    if (!isValid() || m_states.size() < 2)
        return;
    cairo().cairo_restore(m_cairo);
    // The size test above means the first state is never popped, so there is one left to read and
    // write after any number of restores.
    m_states.pop_back();
}

void BitmapContext::setFillColor(const BitmapColor& color)
{
    // Only remembered here, which needs no valid context; cairo is given the colour when something
    // is painted.
    state().fill = color;
}

void BitmapContext::setStrokeColor(const BitmapColor& color)
{
    state().stroke = color;
}

void BitmapContext::setLineWidth(double width)
{
    // In points, and measured with the matrix in force when the path is stroked, so a scaleBy made
    // in between also changes the thickness.
    if (isValid())
        cairo().cairo_set_line_width(m_cairo, width);
}

void BitmapContext::setLineCap(BitmapLineCap cap)
{
    if (!isValid())
        return;
    cairo().cairo_set_line_cap(m_cairo, cap == BitmapLineCap::Round ? CAIRO_LINE_CAP_ROUND
            : cap == BitmapLineCap::Square                  ? CAIRO_LINE_CAP_SQUARE
                                                            : CAIRO_LINE_CAP_BUTT);
}

void BitmapContext::setBlendMode(BitmapBlendMode mode)
{
    // The operator is part of cairo's own state, so restoreGState brings the earlier mode back.
    if (isValid())
        cairo().cairo_set_operator(m_cairo, bitmapOperator(mode));
}

void BitmapContext::setAlpha(double alpha)
{
    // Not passed to cairo here: it is multiplied in when a colour, gradient or picture is painted.
    state().alpha = std::clamp(alpha, 0.0, 1.0);
}

void BitmapContext::translate(double dx, double dy)
{
    if (isValid())
        cairo().cairo_translate(m_cairo, dx, dy);
}

void BitmapContext::scaleBy(double sx, double sy)
{
    // A zero scale would leave cairo's matrix singular and the context dead.
    if (isValid() && sx != 0 && sy != 0)
        cairo().cairo_scale(m_cairo, sx, sy);
}

void BitmapContext::rotate(double radians)
{
    if (isValid())
        cairo().cairo_rotate(m_cairo, radians);
}

void BitmapContext::clipToRect(double x, double y, double width, double height)
{
    // A clip to a rectangle does not use up the path being built.
    withOwnPath([&] {
        cairo().cairo_rectangle(m_cairo, x, y, width, height);
        cairo().cairo_clip(m_cairo);
    });
}

void BitmapContext::clipToPath()
{
    // cairo intersects the path with the present clip and then clears the path. A clip can
    // therefore only shrink, until restoreGState brings back an earlier one.
    if (isValid())
        cairo().cairo_clip(m_cairo);
}

void BitmapContext::moveTo(double x, double y)
{
    if (isValid())
        cairo().cairo_move_to(m_cairo, x, y);
}

void BitmapContext::lineTo(double x, double y)
{
    if (isValid())
        cairo().cairo_line_to(m_cairo, x, y);
}

void BitmapContext::curveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y)
{
    if (isValid())
        cairo().cairo_curve_to(m_cairo, cp1x, cp1y, cp2x, cp2y, x, y);
}

void BitmapContext::arc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise)
{
    // cairo treats a negative radius as zero, which would still add a point to the path, so such a
    // call is dropped.
    if (!isValid() || radius < 0)
        return;
    // The flag picks the direction of falling angles. From 0 to a quarter turn, the plain arc
    // covers that quarter, while the other goes the remaining three quarters round. If the path
    // has a current point, cairo joins it to the start of the arc with a line.
    if (clockwise)
        cairo().cairo_arc_negative(m_cairo, x, y, radius, startAngle, endAngle);
    else
        cairo().cairo_arc(m_cairo, x, y, radius, startAngle, endAngle);
}

void BitmapContext::rect(double x, double y, double width, double height)
{
    if (isValid())
        cairo().cairo_rectangle(m_cairo, x, y, width, height);
}

void BitmapContext::ellipse(double x, double y, double width, double height)
{
    // A zero side would make the scale below singular and put the context into an error state.
    if (!isValid() || width <= 0 || height <= 0)
        return;
    cairo().cairo_save(m_cairo);
    // Draws a unit circle under a stretched matrix: for a box at 10, 20 of 40 by 20, the centre is
    // 30, 30 and the scale 20 by 10.
    cairo().cairo_translate(m_cairo, x + width / 2, y + height / 2);
    cairo().cairo_scale(m_cairo, width / 2, height / 2);
    // Without a new sub-path, cairo would draw a line from the current point to the start of the
    // ellipse.
    cairo().cairo_new_sub_path(m_cairo);
    cairo().cairo_arc(m_cairo, 0, 0, 1, 0, 2 * M_PI);
    cairo().cairo_close_path(m_cairo);
    // The path keeps the points it was given; the line width comes back.
    cairo().cairo_restore(m_cairo);
}

void BitmapContext::closePath()
{
    if (isValid())
        cairo().cairo_close_path(m_cairo);
}

void BitmapContext::setSource(const BitmapColor& color)
{
    // The two alphas multiply, so a half transparent colour under an alpha of 0.5 is painted at
    // 0.25. There is no validity test here; callers make it first.
    cairo().cairo_set_source_rgba(m_cairo, color.red, color.green, color.blue, color.alpha * state().alpha);
}

void BitmapContext::paintCurrentPath(bool stroke)
{
    if (!isValid())
        return;
    // cairo has one source for both uses, so it is set afresh for each paint. Filling and stroking
    // both clear the path, so drawing a shape both ways means building it twice.
    setSource(stroke ? state().stroke : state().fill);
    if (stroke)
        cairo().cairo_stroke(m_cairo);
    else
        cairo().cairo_fill(m_cairo);
}

void BitmapContext::fillPath()
{
    paintCurrentPath(false);
}

void BitmapContext::strokePath()
{
    paintCurrentPath(true);
}

void BitmapContext::fillRect(double x, double y, double width, double height)
{
    // The nested calls build and use up a path of their own, so one the caller has begun survives.
    withOwnPath([&] {
        rect(x, y, width, height);
        fillPath();
    });
}

void BitmapContext::strokeRect(double x, double y, double width, double height)
{
    withOwnPath([&] {
        rect(x, y, width, height);
        strokePath();
    });
}

void BitmapContext::fillEllipse(double x, double y, double width, double height)
{
    withOwnPath([&] {
        ellipse(x, y, width, height);
        fillPath();
    });
}

void BitmapContext::drawLinearGradient(const std::vector<BitmapColor>& colors, const std::vector<double>& locations,
                                       double x0, double y0, double x1, double y1)
{
    if (!isValid() || colors.empty())
        return;
    cairo_pattern_t* pattern = cairo().cairo_pattern_create_linear(x0, y0, x1, y1);
    // Colours beyond the end of locations take their even position by index: three colours without
    // locations sit at 0, 0.5 and 1. A single colour is put at 0, as the division would be 0 by 0.
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Without locations the colours spread evenly.
        double at = i < locations.size() ? locations[i] : colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1);
        const BitmapColor& c = colors[i];
        cairo().cairo_pattern_add_color_stop_rgba(pattern, at, c.red, c.green, c.blue, c.alpha * state().alpha);
    }
    // Nothing is painted before the first end point or past the second.
    cairo().cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
    cairo().cairo_save(m_cairo);
    // Painting covers the whole clip, so callers limit a gradient by clipping first. The path is
    // not part of what cairo_restore brings back, so one being built is gone afterwards.
    cairo().cairo_new_path(m_cairo);
    cairo().cairo_set_source(m_cairo, pattern);
    cairo().cairo_paint(m_cairo);
    cairo().cairo_restore(m_cairo);
    cairo().cairo_pattern_destroy(pattern);
}

void BitmapContext::drawImage(const Image& picture, double x, double y, double width, double height)
{
    if (!isValid() || width <= 0 || height <= 0)
        return;
    cairo_surface_t* source = bitmapSurfaceOf(picture);
    if (!source)
        return;
    // Taken from the surface and not from the picture, since turning it upright may have swapped
    // the sides.
    const int sourceWidth = cairo().cairo_image_surface_get_width(source);
    const int sourceHeight = cairo().cairo_image_surface_get_height(source);
    const double pixelsPerPoint = picture.scale() > 0 ? picture.scale() : 1;
    // Caps are given in points and cut in pixels: a cap of 6 on a picture of scale 2 is 12 pixels.
    const BitmapSlices columns = bitmapSlicesOf(sourceWidth, static_cast<int>(std::lround(picture.leftCapWidth() * pixelsPerPoint)));
    const BitmapSlices rows = bitmapSlicesOf(sourceHeight, static_cast<int>(std::lround(picture.topCapHeight() * pixelsPerPoint)));
    double targetColumns[3][2] {};
    double targetRows[3][2] {};
    bitmapPlaceSlices(columns, x, width, pixelsPerPoint, targetColumns);
    bitmapPlaceSlices(rows, y, height, pixelsPerPoint, targetRows);
    withOwnPath([&] {
        for (int r = 0; r < rows.count; ++r) {
            for (int c = 0; c < columns.count; ++c) {
                const double sw = columns.source[c][1];
                const double sh = rows.source[r][1];
                const double dw = targetColumns[c][1];
                const double dh = targetRows[r][1];
                // Leaves out empty pieces, such as a middle squeezed to nothing, which would
                // divide by zero or make the scale below singular.
                if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
                    continue;
                cairo().cairo_save(m_cairo);
                cairo().cairo_new_path(m_cairo);
                cairo().cairo_rectangle(m_cairo, targetColumns[c][0], targetRows[r][0], dw, dh);
                // The clip is set while the matrix still counts in the caller's points. Only then
                // is the origin moved to the piece and scaled, so that one source pixel spans dw /
                // sw points: a one pixel middle over 20 points is scaled by 20.
                cairo().cairo_clip(m_cairo);
                cairo().cairo_translate(m_cairo, targetColumns[c][0], targetRows[r][0]);
                cairo().cairo_scale(m_cairo, dw / sw, dh / sh);
                // Each piece is sampled on its own, and its edge pixels continue
                // outward, so neither a neighbouring piece nor the transparent
                // beyond the picture bleeds into it when it is smoothed.
                cairo_surface_t* piece = cairo().cairo_surface_create_for_rectangle(source, columns.source[c][0], rows.source[r][0], sw, sh);
                cairo().cairo_set_source_surface(m_cairo, piece, 0, 0);
                // The extend mode belongs to the pattern made by the line above, so it has to
                // follow it.
                cairo().cairo_pattern_set_extend(cairo().cairo_get_source(m_cairo), CAIRO_EXTEND_PAD);
                cairo().cairo_paint_with_alpha(m_cairo, state().alpha);
                cairo().cairo_restore(m_cairo);
                // Gives up our reference only; a pattern that still uses the piece holds its own.
                cairo().cairo_surface_destroy(piece);
            }
        }
    });
    cairo().cairo_surface_destroy(source);
}

void BitmapContext::drawText(const std::vector<TextPiece>& pieces, double y, double fontSize, TextWeight weight, const BitmapColor& color)
{
    if (!isValid() || pieces.empty() || fontSize <= 0)
        return;
    // A face drawn through cairo's own selection draws only its own glyphs
    // (fontconfig gives a missing one no other face), so the characters the
    // measure places take the face their widths come from: CJK ones
    // WenQuanYi Micro Hei (fonts-wqy-microhei), Latin ones Liberation Sans
    // (fonts-liberation2). Every other character comes shaped, with the face
    // the fallback found for it.
    static constexpr const char* kCjkFace = "WenQuanYi Micro Hei";
    static constexpr const char* kLatinFace = "Liberation Sans";
    const bool bold = weight == TextWeight::Bold;
    // The CJK face has no bold of its own: a bold piece of it is drawn a
    // second time a little to the right, which thickens its upright
    // strokes as a phone's emboldened face does.
    const double emboldening = bold ? std::max(0.5, fontSize / 25) : 0;
    cairo().cairo_save(m_cairo);
    // As with gradients, a path being built is dropped here and does not come back with the
    // restore.
    cairo().cairo_new_path(m_cairo);
    // The CJK face is selected first for its ascent: y is the top of the line, and all pieces
    // share the baseline worked out from this face, whatever face they are drawn in.
    cairo().cairo_select_font_face(m_cairo, kCjkFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo().cairo_set_font_size(m_cairo, fontSize);
    cairo_font_extents_t extents {};
    cairo().cairo_font_extents(m_cairo, &extents);
    const double baseline = y + extents.ascent;
    setSource(color);
    enum class Face { Cjk, Latin, Shaped };
    // Must match the face selected above, because select does nothing when asked for the face it
    // believes is current.
    Face selected = Face::Cjk;
    auto select = [&](Face face) {
        if (face == selected)
            return;
        selected = face;
        cairo().cairo_select_font_face(m_cairo, face == Face::Latin ? kLatinFace : kCjkFace, CAIRO_FONT_SLANT_NORMAL,
            face == Face::Latin && bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo().cairo_set_font_size(m_cairo, fontSize);
    };
    std::vector<cairo_glyph_t> glyphs;
    for (const TextPiece& piece : pieces) {
        if (piece.face) {
            cairo_font_face_t* face = bitmapShapedFace(*piece.face);
            // Pieces carry their own x, so skipping one leaves a gap without moving the others.
            if (!face || piece.glyphs.empty())
                continue;
            // The call below replaces the selected face, so this makes the next plain piece select
            // its own again.
            selected = Face::Shaped;
            cairo().cairo_set_font_face(m_cairo, face);
            cairo().cairo_set_font_size(m_cairo, fontSize);
            glyphs.clear();
            // cairo wants each glyph's absolute position, so the piece's x and the baseline are
            // added to the glyph's own offsets.
            for (const TextGlyph& glyph : piece.glyphs)
                glyphs.push_back({ glyph.glyph, piece.x + glyph.x, baseline + glyph.y });
            cairo().cairo_show_glyphs(m_cairo, glyphs.data(), static_cast<int>(glyphs.size()));
            continue;
        }
        if (piece.text.empty())
            continue;
        select(piece.latin ? Face::Latin : Face::Cjk);
        cairo().cairo_move_to(m_cairo, piece.x, baseline);
        cairo().cairo_show_text(m_cairo, piece.text.c_str());
        // Showing text moves the current point to its end, so the second pass starts with a move
        // of its own. Latin pieces are left out because their bold face was selected.
        if (!piece.latin && emboldening > 0) {
            cairo().cairo_move_to(m_cairo, piece.x + emboldening, baseline);
            cairo().cairo_show_text(m_cairo, piece.text.c_str());
        }
    }
    cairo().cairo_restore(m_cairo);
}

void BitmapContext::beginTransparencyLayer()
{
    if (!isValid())
        return;
    // cairo also saves its state here and restores it when the group is popped, so a matrix or
    // clip changed inside the layer ends with it. Colours and alpha in m_states are not covered. A
    // saveGState made inside the layer has to be restored before the layer ends.
    cairo().cairo_push_group(m_cairo);
    ++m_layers;
}

void BitmapContext::endTransparencyLayer(double alpha)
{
    if (!isValid() || m_layers == 0)
        return;
    // The count guards against an end without a beginning, which cairo would turn into a lasting
    // error on the context.
    --m_layers;
    cairo().cairo_pop_group_to_source(m_cairo);
    cairo().cairo_save(m_cairo);
    // The finished layer is always laid over what is beneath, whatever blend mode is set outside
    // it, and faded only by the alpha given here, not by the one from setAlpha.
    cairo().cairo_set_operator(m_cairo, CAIRO_OPERATOR_OVER);
    cairo().cairo_paint_with_alpha(m_cairo, std::clamp(alpha, 0.0, 1.0));
    cairo().cairo_restore(m_cairo);
}

}
