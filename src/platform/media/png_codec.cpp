// PNG through libpng. As with libjpeg, errors leave through a jump, so each
// libpng call sequence runs in one function that holds nothing needing
// destruction; the state with destructors is owned by the caller.

#include "platform/media/image_codec_internal.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include <png.h>

namespace sprout::platform::codec {

namespace {

// Receives the text of a libpng error. It is a plain array, so filling it allocates nothing and it
// can be read after the jump.
struct ErrorSink {
    char message[256];
};

// libpng requires that its error handler never returns. The message is copied first, as it may sit
// in a stack frame that the jump discards.
[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    if (auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png)))
        std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

// Warnings concern data that libpng can carry on with, so they are dropped and decoding continues.
void pngWarning(png_structp, png_const_charp) { }

// ---- decoding -------------------------------------------------------------

struct PngDecodeState {
    ErrorSink error;
    ByteStream* stream;
    // The part of the stream's latest piece that libpng has not taken yet; the stream must keep
    // those bytes valid until next() is called again.
    std::span<const std::uint8_t> chunk;
    // Set before the error jump, so that decodePng can tell data that ended early from damaged
    // data.
    bool truncated;
    bool tooLarge;
    bool headerOnly;
    png_structp png;
    png_infop info;
    DecodeResult result;
    std::vector<std::uint8_t> pixels;
    // One pointer per row into `pixels`, which must not be resized after they are set.
    std::vector<png_bytep> rows;
    int channels;
};

// libpng wants exactly `length` bytes, whatever the size of the stream's pieces. With 5 bytes left
// and 8 wanted, it copies 5, fetches the next piece and takes 3 from it. An empty piece means the
// end.
void readData(png_structp png, png_bytep into, png_size_t length)
{
    auto* state = static_cast<PngDecodeState*>(png_get_io_ptr(png));
    while (length > 0) {
        if (state->chunk.empty()) {
            state->chunk = state->stream->next();
            if (state->chunk.empty()) {
                state->truncated = true;
                png_error(png, "the PNG data ends early");
            }
        }
        const std::size_t take = std::min(length, state->chunk.size());
        std::memcpy(into, state->chunk.data(), take);
        state->chunk = state->chunk.subspan(take);
        into += take;
        length -= take;
    }
}

// Returns false only by way of the jump. A header-only read and a picture over the limit both
// return true, the latter with tooLarge set. Results go into `state`, which outlives the jump, not
// into locals changed after setjmp.
bool runPngDecode(PngDecodeState& state)
{
    png_structp png = state.png;
    png_infop info = state.info;
    // Must come before the calls below that can fail, since png_longjmp needs this frame to be
    // still active.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &state, readData);
    // Our own pixel limit applies; libpng's would stop at a million per side.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // A tRNS chunk gives transparency to pictures whose colour type has no alpha channel, such as
    // palette ones.
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    state.result.info.format = ImageFormat::Png;
    state.result.info.width = static_cast<int>(width);
    state.result.info.height = static_cast<int>(height);
    state.result.info.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
    if (state.headerOnly)
        return true;
    // Multiplied in 64 bits: 70000 x 70000 is 4.9 billion, more than 32 bits hold. The check comes
    // before any pixel memory is allocated.
    if (static_cast<std::int64_t>(width) * height > kMaxImagePixels) {
        state.tooLarge = true;
        return true;
    }

    // Everything becomes 8-bit RGB or RGBA.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Turns tRNS into a real alpha channel: a 2-bit gray picture with tRNS becomes 8-bit gray,
    // then gains alpha, and ends as RGBA with the gray step below.
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Applies the conversions requested above to `info`; without it, the channel count and row
    // size read next would describe the file's own format.
    png_read_update_info(png, info);

    state.channels = png_get_channels(png, info);
    if (state.channels != 3 && state.channels != 4)
        png_error(png, "unexpected channel count");
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // Rows are packed without gaps, so 100 RGBA pixels take 400 bytes. A failed allocation here
    // throws from this function, not from inside libpng, and decodePng catches it.
    state.pixels.resize(rowBytes * height);
    state.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        state.rows[y] = state.pixels.data() + y * rowBytes;
    png_read_image(png, state.rows.data());
    // Reads on to the end marker, so a file cut off after its last pixel row still fails as
    // truncated.
    png_read_end(png, nullptr);
    return true;
}

// ---- encoding -------------------------------------------------------------

struct PngEncodeState {
    ErrorSink error;
    png_structp png;
    png_infop info;
    const Image* image;
    ImageBytes out;
    std::vector<png_bytep> rows;
};

// Keeps a failed allocation from being thrown through libpng's C frames. The failure is returned
// as a value, so that png_error jumps only after the catch block has been left.
bool append(ImageBytes& out, const std::uint8_t* data, std::size_t length)
{
    try {
        out.insert(out.end(), data, data + length);
    } catch (...) {
        return false;
    }
    return true;
}

void writeData(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<PngEncodeState*>(png_get_io_ptr(png));
    if (!append(state->out, data, length))
        png_error(png, "out of memory");
}

// The output is in memory, so there is nothing to flush. A null callback would make libpng use its
// default, which expects a FILE.
void flushData(png_structp) { }

bool runPngEncode(PngEncodeState& state)
{
    png_structp png = state.png;
    png_infop info = state.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &state, writeData, flushData);
    const Image& image = *state.image;
    // The colour type must match the row layout: 4 bytes per pixel with alpha, 3 without.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 image.hasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, state.rows.data());
    png_write_end(png, nullptr);
    return true;
}

}

DecodeResult decodePng(ByteStream& stream, bool headerOnly)
{
    // make_unique zeroes the plain members, so the pointers start null and the flags false.
    auto state = std::make_unique<PngDecodeState>();
    state->stream = &stream;
    state->headerOnly = headerOnly;
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state->error, pngError, pngWarning);
    if (state->png)
        state->info = png_create_info_struct(state->png);
    DecodeResult& result = state->result;
    if (!state->png || !state->info) {
        png_destroy_read_struct(state->png ? &state->png : nullptr, nullptr, nullptr);
        result.error = makeError(ImageErrorCode::Corrupt, "the PNG decoder could not start");
        return std::move(result);
    }

    bool finished = false;
    try {
        finished = runPngDecode(*state);
    } catch (const std::bad_alloc&) {
        std::snprintf(state->error.message, sizeof state->error.message, "out of memory");
    }
    // Reached after success, a jump or a caught exception alike, so the libpng structures are
    // freed in this one place.
    png_destroy_read_struct(&state->png, &state->info, nullptr);

    // The order matters: a failed read also looks like data that ends early, so it is tested
    // first, and truncation comes before general damage. A header-only call leaves the image
    // unset.
    if (stream.readFailed())
        result.error = makeError(ImageErrorCode::ReadFailed, "the picture could not be read");
    else if (!finished && state->truncated)
        result.error = makeError(ImageErrorCode::Truncated, "the PNG data ends early");
    else if (!finished)
        result.error = makeError(ImageErrorCode::Corrupt, std::string("bad PNG data: ") + state->error.message);
    else if (state->tooLarge)
        result.error = makeError(ImageErrorCode::TooLarge, "the picture has too many pixels");
    else if (!headerOnly)
        result.image = Image(result.info.width, result.info.height,
                             state->channels == 4 ? PixelFormat::Rgba8 : PixelFormat::Rgb8, std::move(state->pixels));
    // `result` is a reference into `state`, so without the move the pixels would be copied.
    return std::move(result);
}

ImageResult<ImageBytes> encodePngPixels(const Image& upright)
{
    auto state = std::make_unique<PngEncodeState>();
    state->image = &upright;
    state->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state->error, pngError, pngWarning);
    if (state->png)
        state->info = png_create_info_struct(state->png);
    if (!state->png || !state->info) {
        png_destroy_write_struct(state->png ? &state->png : nullptr, nullptr);
        return makeError(ImageErrorCode::EncodeFailed, "the PNG encoder could not start");
    }
    state->rows.resize(upright.height());
    // libpng's row type is not const, but writing only reads the pixels.
    auto* pixels = const_cast<std::uint8_t*>(upright.pixels().data());
    for (int y = 0; y < upright.height(); ++y)
        state->rows[y] = pixels + y * upright.rowBytes();

    const bool finished = runPngEncode(*state);
    png_destroy_write_struct(&state->png, &state->info);
    if (!finished)
        return makeError(ImageErrorCode::EncodeFailed, std::string("PNG encoding failed: ") + state->error.message);
    return std::move(state->out);
}

}
