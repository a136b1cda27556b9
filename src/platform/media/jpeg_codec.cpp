// JPEG through libjpeg-turbo. libjpeg reports fatal errors through a callback
// that must not return, so each codec call runs in one function that sets a
// jump point and holds nothing that needs destroying; everything with a
// destructor lives in a state object owned by the caller.

#include "platform/media/image_codec_internal.h"

#include "platform/media/resampler.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include <jpeglib.h>
#include <jerror.h>

namespace sprout::platform::codec {

namespace {

// pub must stay the first member: libjpeg knows only the jpeg_error_mgr, and errorExit casts that
// pointer back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats the message while libjpeg's error details are at hand, then jumps to the setjmp in
// runDecode or runEncode, which returns false.
[[noreturn]] void errorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (extraneous bytes, a premature end) are not printed; the source
// manager notices a premature end itself.
void quietMessage(j_common_ptr, int) { }

// Must run before jpeg_create_decompress or jpeg_create_compress, as these can already report
// errors. jpeg_std_error fills in every callback, so the two replacements come after it.
void installErrorManager(ErrorManager& manager)
{
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = errorExit;
    manager.pub.emit_message = quietMessage;
    manager.message[0] = '\0';
}

// ---- decoding -------------------------------------------------------------

struct SourceManager {
    // First member for the same reason as in ErrorManager: info->src is cast back to
    // SourceManager.
    jpeg_source_mgr pub;
    ByteStream* stream;
    bool truncated;
};

const JOCTET kFakeEnd[] = { 0xFF, JPEG_EOI };

// Nothing to prepare: bytes_in_buffer starts at zero, so the first read calls fillInputBuffer.
void initSource(j_decompress_ptr) { }
void termSource(j_decompress_ptr) { }

// Hands over the stream's next chunk without copying, so the chunk must stay valid until the
// following call. It returns TRUE in both cases; FALSE would ask libjpeg to suspend, which
// runDecode is not written for.
boolean fillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<SourceManager*>(info->src);
    const std::span<const std::uint8_t> chunk = source->stream->next();
    if (chunk.empty()) {
        // The data ended early: hand libjpeg an end marker so it stops
        // cleanly, and remember that the picture is incomplete.
        source->truncated = true;
        source->pub.next_input_byte = kFakeEnd;
        source->pub.bytes_in_buffer = sizeof kFakeEnd;
        return TRUE;
    }
    source->pub.next_input_byte = chunk.data();
    source->pub.bytes_in_buffer = chunk.size();
    return TRUE;
}

// Skips across chunk borders. With 100 bytes buffered, a skip of 250 and a next chunk of 200, 150
// remain after the first buffer, and the new one is left with 50. At an early end it returns at
// once, so the fake end marker stays unread for libjpeg to find.
void skipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<SourceManager*>(info->src);
    auto remaining = static_cast<std::size_t>(count);
    while (remaining > source->pub.bytes_in_buffer) {
        remaining -= source->pub.bytes_in_buffer;
        fillInputBuffer(info);
        if (source->truncated)
            return;
    }
    source->pub.next_input_byte += remaining;
    source->pub.bytes_in_buffer -= remaining;
}

// Created by make_unique, which zeroes the libjpeg structs and the flags. The error path relies on
// this: jpeg_destroy_decompress finds nothing to free if creation did not get far.
struct DecodeState {
    jpeg_decompress_struct info;
    ErrorManager error;
    SourceManager source;
    const DecodeOptions* options;
    bool headerOnly;
    bool tooLarge;
    DecodeResult result;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> cmykRow;
    std::optional<RowResampler> resampler;
    int outputWidth;
    int outputHeight;
};

constexpr int kRowsPerRead = 8;

// The numerator over 8 of the smallest decoder scale whose longer side still
// reaches the wanted length.
unsigned scaleNumerator(unsigned longer, int wanted)
{
    if (wanted <= 0)
        return 8;
    for (unsigned numerator = 1; numerator < 8; ++numerator) {
        // Rounds up as libjpeg does for its scaled size. For a longer side of 4000 and a wanted
        // 900, 1/8 gives 500, too short, and 2/8 gives 1000, so 2 is returned and the resampler
        // does the rest.
        if ((longer * numerator + 7) / 8 >= static_cast<unsigned>(wanted))
            return numerator;
    }
    return 8;
}

// Adobe writes CMYK inverted; that is what nearly every CMYK JPEG holds.
void cmykToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, int width)
{
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        // Inverted, so 255 means no black. A cyan byte of 200 with k 128 gives red 200 * 128 / 255
        // = 100.
        const unsigned k = cmyk[3];
        rgb[0] = static_cast<std::uint8_t>(cmyk[0] * k / 255);
        rgb[1] = static_cast<std::uint8_t>(cmyk[1] * k / 255);
        rgb[2] = static_cast<std::uint8_t>(cmyk[2] * k / 255);
    }
}

// Returns false after a libjpeg error; the message is in state.error.
bool runDecode(DecodeState& state)
{
    jpeg_decompress_struct& info = state.info;
    // A libjpeg error in any call below lands here a second time, with a non-zero value.
    if (setjmp(state.error.jump))
        return false;
    jpeg_create_decompress(&info);
    // Set after jpeg_create_decompress, which clears the struct except for a few fields such as
    // err.
    info.src = &state.source.pub;
    // Must precede jpeg_read_header, or the APP1 data that carries the Exif orientation is
    // discarded.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);

    state.result.info.format = ImageFormat::Jpeg;
    state.result.info.width = static_cast<int>(info.image_width);
    state.result.info.height = static_cast<int>(info.image_height);
    state.result.info.hasAlpha = false;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1) {
            state.result.info.orientation = exifOrientation({ marker->data, marker->data_length });
            break;
        }
    }
    if (state.headerOnly)
        return true;
    // Checked on the full size, before any pixel buffer is allocated. It returns true because
    // libjpeg did not fail; decodeJpeg turns tooLarge into its own error.
    if (static_cast<std::int64_t>(info.image_width) * info.image_height > kMaxImagePixels) {
        state.tooLarge = true;
        return true;
    }

    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg can turn YCCK into CMYK but not CMYK into RGB, so cmykToRgb does the last step.
    // Colour space and scale must be set between reading the header and jpeg_start_decompress,
    // which computes the output size from them.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    info.scale_num = scaleNumerator(std::max(info.image_width, info.image_height), state.options->fitWithin);
    info.scale_denom = 8;
    jpeg_start_decompress(&info);

    // Decoded rows go straight into the picture, or through the resampler
    // when the decoder's own reduction did not reach the limit exactly.
    const int decodedWidth = static_cast<int>(info.output_width);
    const int decodedHeight = static_cast<int>(info.output_height);
    const PixelSize fitted = fitWithin({ decodedWidth, decodedHeight }, state.options->fitWithin);
    state.outputWidth = fitted.width;
    state.outputHeight = fitted.height;
    const std::size_t rowBytes = static_cast<std::size_t>(decodedWidth) * 3;
    state.pixels.resize(static_cast<std::size_t>(fitted.width) * fitted.height * 3);
    const bool resampling = fitted.width != decodedWidth || fitted.height != decodedHeight;
    if (resampling) {
        state.resampler.emplace(decodedWidth, decodedHeight, fitted.width, fitted.height, 3, state.pixels);
        state.rows.resize(rowBytes * kRowsPerRead);
    }
    if (cmyk)
        state.cmykRow.resize(static_cast<std::size_t>(decodedWidth) * 4);
    // jpeg_read_scanlines advances output_scanline, so target must be computed before the read. At
    // width 100 without resampling, scanline 16 starts at byte 16 * 300 = 4800.
    while (info.output_scanline < info.output_height) {
        std::uint8_t* target = resampling ? state.rows.data() : state.pixels.data() + info.output_scanline * rowBytes;
        JDIMENSION count = 0;
        if (cmyk) {
            // One row at a time, because cmykRow holds a single row of four-byte pixels that is
            // then packed to three bytes.
            JSAMPROW row = state.cmykRow.data();
            count = jpeg_read_scanlines(&info, &row, 1);
            if (count == 1)
                cmykToRgb(state.cmykRow.data(), target, decodedWidth);
        } else {
            JSAMPROW rows[kRowsPerRead];
            // Keeps the row pointers inside the buffer: a height of 20 asks for 8, 8 and 4 rows.
            // libjpeg may deliver fewer than asked, so the code below goes by count.
            const JDIMENSION wanted = std::min<JDIMENSION>(kRowsPerRead, info.output_height - info.output_scanline);
            for (JDIMENSION i = 0; i < wanted; ++i)
                rows[i] = target + i * rowBytes;
            count = jpeg_read_scanlines(&info, rows, wanted);
        }
        // No progress would otherwise loop forever. jpeg_finish_decompress then raises an error
        // for the missing rows.
        if (count == 0)
            break;
        if (resampling) {
            for (JDIMENSION i = 0; i < count; ++i)
                state.resampler->pushRow(target + i * rowBytes);
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

// ---- encoding -------------------------------------------------------------

constexpr std::size_t kOutputChunk = 64 * 1024;

// pub comes first, as info->dest is cast back to this struct.
struct DestinationManager {
    jpeg_destination_mgr pub;
    ImageBytes* out;
};

// Grows the output; false when memory ran out.
bool growOutput(DestinationManager& destination, std::size_t used)
{
    try {
        // Doubles after the first chunk: 64 KiB, 128 KiB, 256 KiB. An exception must not cross
        // libjpeg's C frames, so a failure becomes a return value that the callers raise through
        // ERREXIT.
        destination.out->resize(used + std::max(kOutputChunk, used));
    } catch (...) {
        return false;
    }
    // Set anew each time because resize may move the data.
    destination.pub.next_output_byte = destination.out->data() + used;
    destination.pub.free_in_buffer = destination.out->size() - used;
    return true;
}

void initDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<DestinationManager*>(info->dest);
    if (!growOutput(*destination, 0))
        ERREXIT(info, JERR_OUT_OF_MEMORY);
}

boolean emptyOutputBuffer(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<DestinationManager*>(info->dest);
    // libjpeg calls this when the buffer is full and expects all of it to be consumed, so the
    // whole size counts as used.
    if (!growOutput(*destination, destination->out->size()))
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    return TRUE;
}

void termDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<DestinationManager*>(info->dest);
    // Cuts off the unused tail: 128 KiB with 28 KiB free becomes 100 KiB.
    destination->out->resize(destination->out->size() - destination->pub.free_in_buffer);
}

struct EncodeState {
    jpeg_compress_struct info;
    ErrorManager error;
    DestinationManager destination;
    const Image* image;
    int quality;
    ImageBytes out;
};

// Returns false after a libjpeg error, with the message in state.error. As in runDecode, locals
// with destructors must not be added here, since the jump would skip them.
bool runEncode(EncodeState& state)
{
    jpeg_compress_struct& info = state.info;
    if (setjmp(state.error.jump))
        return false;
    jpeg_create_compress(&info);
    info.dest = &state.destination.pub;
    const Image& image = *state.image;
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    // libjpeg-turbo reads RGBA rows directly and skips the alpha byte.
    info.input_components = image.channels();
    info.in_color_space = image.hasAlpha() ? JCS_EXT_RGBX : JCS_RGB;
    // Needs in_color_space set beforehand, and must come before jpeg_set_quality because it resets
    // the quantisation tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, state.quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t rowBytes = image.rowBytes();
    const std::uint8_t* pixels = image.pixels().data();
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[8];
        const JDIMENSION count = std::min<JDIMENSION>(8, info.image_height - info.next_scanline);
        // JSAMPROW is not const, but libjpeg only reads these rows.
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<std::uint8_t*>(pixels + (info.next_scanline + i) * rowBytes);
        jpeg_write_scanlines(&info, rows, count);
    }
    jpeg_finish_compress(&info);
    return true;
}

}

// Fills in the callbacks, lets runDecode do the work and translates the outcome. Fields of info
// read from the header stay in the result even when an error is set.
DecodeResult decodeJpeg(ByteStream& stream, const DecodeOptions& options, bool headerOnly)
{
    auto state = std::make_unique<DecodeState>();
    installErrorManager(state->error);
    state->info.err = &state->error.pub;
    state->source.pub.init_source = initSource;
    state->source.pub.fill_input_buffer = fillInputBuffer;
    state->source.pub.skip_input_data = skipInputData;
    state->source.pub.resync_to_restart = jpeg_resync_to_restart;
    state->source.pub.term_source = termSource;
    state->source.stream = &stream;
    state->options = &options;
    state->headerOnly = headerOnly;

    bool finished = false;
    try {
        // The vectors sized in runDecode can throw; the exception is reported like a libjpeg
        // error, through the message.
        finished = runDecode(*state);
    } catch (const std::bad_alloc&) {
        std::snprintf(state->error.message, sizeof state->error.message, "out of memory");
    }
    jpeg_destroy_decompress(&state->info);

    DecodeResult& result = state->result;
    // The order matters: a failed read or an early end can also make libjpeg fail, and the more
    // precise cause should win. An early end does not count when only the header was wanted and it
    // was read in full.
    if (stream.readFailed())
        result.error = makeError(ImageErrorCode::ReadFailed, "the picture could not be read");
    else if (state->source.truncated && !(headerOnly && finished))
        result.error = makeError(ImageErrorCode::Truncated, "the JPEG data ends early");
    else if (!finished)
        result.error = makeError(ImageErrorCode::Corrupt, std::string("bad JPEG data: ") + state->error.message);
    else if (state->tooLarge)
        result.error = makeError(ImageErrorCode::TooLarge, "the picture has too many pixels");
    else if (!headerOnly)
        result.image = Image(state->outputWidth, state->outputHeight, PixelFormat::Rgb8, std::move(state->pixels), 1.0,
                             result.info.orientation);
    return std::move(result);
}

// Writes no orientation into the file, so the pixels must already be turned upright.
ImageResult<ImageBytes> encodeJpegPixels(const Image& upright, int quality)
{
    auto state = std::make_unique<EncodeState>();
    installErrorManager(state->error);
    state->info.err = &state->error.pub;
    state->destination.pub.init_destination = initDestination;
    state->destination.pub.empty_output_buffer = emptyOutputBuffer;
    state->destination.pub.term_destination = termDestination;
    state->destination.out = &state->out;
    state->image = &upright;
    state->quality = quality;

    const bool finished = runEncode(*state);
    jpeg_destroy_compress(&state->info);
    if (!finished)
        return makeError(ImageErrorCode::EncodeFailed, std::string("JPEG encoding failed: ") + state->error.message);
    return std::move(state->out);
}

}
