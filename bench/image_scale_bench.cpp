// Preparing a 12-megapixel camera JPEG for upload (longer side 1280, JPEG at
// quality 75): our image module beside the same work done directly with
// libjpeg-turbo. The module should stay within 1.5x of the direct path.

#include "platform/media/image_codec.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

using sprout::platform::Image;
using sprout::platform::ImageBytes;
using sprout::platform::PixelFormat;

// Builds one synthetic JPEG and times two routes that shrink it and encode it again. cameraJpeg
// makes the picture on its first call and keeps it, so both benchmarks read identical bytes, and
// since each asks for it before its timing loop, making it is not timed. One route goes through
// the image module in two calls; the other drives libjpeg by hand from header to encoded buffer.
// The two results are reported separately and no ratio is checked here.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kLimit = 1280;

// Smooth shapes with fine noise, so the JPEG is about as dense as a photo.
const ImageBytes& cameraJpeg()
{
    // A function-local static runs the lambda once, so later calls return the same bytes by
    // reference.
    static const ImageBytes bytes = [] {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
        std::uint32_t seed = 12345;
        std::size_t i = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The fixed seed and the defined wrap-around of unsigned arithmetic give the same
                // noise, and so the same input, on every run.
                seed = seed * 1664525u + 1013904223u;
                // The top five bits give 0 to 31, so the noise runs from -16 to 15. Near the edges
                // this leaves the byte range: x = 3999 gives 254, plus 15 is 269, which the clamp
                // brings back to 255.
                const int noise = static_cast<int>(seed >> 27) - 16;
                const double wave = std::sin(x * 0.01) * std::cos(y * 0.013);
                pixels[i++] = static_cast<std::uint8_t>(std::clamp(x * 255 / kWidth + noise, 0, 255));
                pixels[i++] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(128 + 100 * wave) + noise, 0, 255));
                pixels[i++] = static_cast<std::uint8_t>(std::clamp(y * 255 / kHeight + noise, 0, 255));
            }
        }
        auto jpeg = sprout::platform::encodeJpeg(Image(kWidth, kHeight, PixelFormat::Rgb8, std::move(pixels)), 0.92);
        if (!jpeg) {
            std::fprintf(stderr, "cannot make the test picture: %s\n", jpeg.error().message.c_str());
            std::abort();
        }
        return std::move(jpeg).value();
    }();
    return bytes;
}

void BM_ModuleScaleAndEncode(benchmark::State& state)
{
    const ImageBytes& input = cameraJpeg();
    for (auto _ : state) {
        // The size limit goes in with the decode, so this one call covers both the decode and the
        // resize of the direct path.
        auto scaled = sprout::platform::decodeImage(input, { .fitWithin = kLimit });
        auto output = sprout::platform::encodeJpegOrPng(scaled.value());
        benchmark::DoNotOptimize(output.value().data());
    }
    state.SetLabel(std::to_string(input.size() / 1024) + " KiB in");
}
BENCHMARK(BM_ModuleScaleAndEncode)->Unit(benchmark::kMillisecond);

// The direct path: DCT-scaled decode, nearest-neighbour resize, encode at 75.
void BM_DirectLibjpegScaleAndEncode(benchmark::State& state)
{
    const ImageBytes& input = cameraJpeg();
    // Both pixel buffers live outside the loop, so after the first round resize finds the capacity
    // already there and allocation is not timed again.
    std::vector<std::uint8_t> decoded;
    std::vector<std::uint8_t> scaled;
    for (auto _ : state) {
        jpeg_decompress_struct in {};
        jpeg_error_mgr inErrors {};
        in.err = jpeg_std_error(&inErrors);
        jpeg_create_decompress(&in);
        jpeg_mem_src(&in, input.data(), input.size());
        jpeg_read_header(&in, TRUE);
        // The colour space and scale must be set after the header is read, which fills in
        // defaults, and before decompression starts, which fixes the output size.
        in.out_color_space = JCS_RGB;
        in.scale_num = 8;
        // Takes the smallest n/8 scale whose longer side, rounded up, still reaches the limit, so
        // the resize below only shrinks. For 4000 wide, n = 2 gives 1000 and n = 3 gives 1500, so
        // the decode yields 1500x1125. If no n below 8 is enough, the full size stays.
        for (unsigned n = 1; n < 8; ++n) {
            if ((std::max(in.image_width, in.image_height) * n + 7) / 8 >= kLimit) {
                in.scale_num = n;
                break;
            }
        }
        in.scale_denom = 8;
        jpeg_start_decompress(&in);
        const int w = static_cast<int>(in.output_width);
        const int h = static_cast<int>(in.output_height);
        decoded.resize(static_cast<std::size_t>(w) * h * 3);
        // Reading a scanline advances output_scanline, which both ends the loop and places the
        // next row; every row must be read before jpeg_finish_decompress.
        while (in.output_scanline < in.output_height) {
            JSAMPROW row = decoded.data() + static_cast<std::size_t>(in.output_scanline) * w * 3;
            jpeg_read_scanlines(&in, &row, 1);
        }
        jpeg_finish_decompress(&in);
        jpeg_destroy_decompress(&in);

        // The longer side becomes the limit and the other follows the aspect ratio: 1500x1125
        // gives 1280 and 1280 * 1125 / 1500 = 960.
        const int tw = w >= h ? kLimit : static_cast<int>(std::lround(static_cast<double>(kLimit) * w / h));
        const int th = w >= h ? static_cast<int>(std::lround(static_cast<double>(kLimit) * h / w)) : kLimit;
        scaled.resize(static_cast<std::size_t>(tw) * th * 3);
        for (int y = 0; y < th; ++y) {
            // Integer division rounds down, so the source row stays below h: y = 959 gives 959 *
            // 1125 / 960 = 1123.
            const int sy = y * h / th;
            for (int x = 0; x < tw; ++x) {
                const int sx = x * w / tw;
                const std::uint8_t* s = &decoded[(static_cast<std::size_t>(sy) * w + sx) * 3];
                std::uint8_t* d = &scaled[(static_cast<std::size_t>(y) * tw + x) * 3];
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }

        jpeg_compress_struct out {};
        jpeg_error_mgr outErrors {};
        out.err = jpeg_std_error(&outErrors);
        jpeg_create_compress(&out);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // With a null buffer and zero size, libjpeg allocates the output itself and enlarges it as
        // needed. jpeg_destroy_compress does not release it, hence the free at the end of each
        // round.
        jpeg_mem_dest(&out, &buffer, &size);
        out.image_width = static_cast<JDIMENSION>(tw);
        out.image_height = static_cast<JDIMENSION>(th);
        out.input_components = 3;
        out.in_color_space = JCS_RGB;
        jpeg_set_defaults(&out);
        // Quality has to follow jpeg_set_defaults, which installs its own quantization tables.
        jpeg_set_quality(&out, 75, TRUE);
        jpeg_start_compress(&out, TRUE);
        while (out.next_scanline < out.image_height) {
            JSAMPROW row = scaled.data() + static_cast<std::size_t>(out.next_scanline) * tw * 3;
            jpeg_write_scanlines(&out, &row, 1);
        }
        jpeg_finish_compress(&out);
        jpeg_destroy_compress(&out);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
}
BENCHMARK(BM_DirectLibjpegScaleAndEncode)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
