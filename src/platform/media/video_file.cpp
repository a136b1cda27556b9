/*
 * Reads facts and still pictures out of video files by calling FFmpeg through a table of function
 * pointers. Both entry points fetch that table, open the container and pick its video stream; one
 * then reads stream fields, while the other decodes frames, keeps the latest and converts it to
 * RGB. Small owner structs release the FFmpeg objects on each return path. Failures here carry
 * codes 1 to 6, and a failed library load passes on the loader's error.
 */
#include "platform/media/video_file.h"

#include "platform/media/video_libraries.h"

#include <algorithm>
#include <memory>

namespace sprout::platform {

namespace {

constexpr const char* kVideoErrorDomain = "SproutVideoErrorDomain";

void videoSetError(NSError* error, std::int64_t code, std::string text)
{
    if (error)
        *error = { kVideoErrorDomain, code, std::move(text) };
}

std::string videoAvError(const VideoLibraries& av, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, text, sizeof text);
    return text;
}

struct VideoInput {
    const VideoLibraries& av;
    // Stays null when avformat_open_input fails, because that call frees its own context, so the
    // destructor closes just what was really opened.
    AVFormatContext* format { nullptr };
    ~VideoInput()
    {
        if (format)
            av.avformat_close_input(&format);
    }
};

struct VideoDecoder {
    // Must stay the first member: the initialisers of frame and packet call through it, and
    // members are initialised in order of declaration.
    const VideoLibraries& av;
    AVCodecContext* context { nullptr };
    AVFrame* frame { av.av_frame_alloc() };
    AVPacket* packet { av.av_packet_alloc() };
    ~VideoDecoder()
    {
        // Each free function takes the pointer's address and accepts a null object, so this also
        // works when no context was ever allocated.
        av.avcodec_free_context(&context);
        av.av_frame_free(&frame);
        av.av_packet_free(&packet);
    }
};

// On failure a context that was already opened stays in `input`, whose destructor closes it;
// `stream` is usable as an index after a true result.
bool videoOpen(const std::filesystem::path& path, VideoInput& input, int& stream, NSError* error)
{
    const VideoLibraries& av = input.av;
    int status = av.avformat_open_input(&input.format, path.c_str(), nullptr, nullptr);
    if (status < 0) {
        videoSetError(error, 1, "cannot open " + path.string() + ": " + videoAvError(av, status));
        return false;
    }
    status = av.avformat_find_stream_info(input.format, nullptr);
    if (status < 0) {
        videoSetError(error, 2, "cannot read " + path.string() + ": " + videoAvError(av, status));
        return false;
    }
    stream = av.av_find_best_stream(input.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        videoSetError(error, 3, path.string() + " holds no video");
        return false;
    }
    return true;
}

Image videoFrameToImage(const VideoLibraries& av, const AVFrame* frame, int fitWithin)
{
    int width = frame->width;
    int height = frame->height;
    if (fitWithin > 0 && std::max(width, height) > fitWithin) {
        if (width >= height) {
            // The shorter side is worked out before the longer one is overwritten: 1920x1080
            // fitted within 640 gives 1080 * 640 / 1920 = 360, so 640x360. The long long keeps the
            // product from overflowing, and max keeps a very thin picture at least one pixel high.
            height = std::max(1, static_cast<int>(static_cast<long long>(height) * fitWithin / width));
            width = fitWithin;
        } else {
            width = std::max(1, static_cast<int>(static_cast<long long>(width) * fitWithin / height));
            height = fitWithin;
        }
    }
    SwsContext* scaler = av.sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                        height, AV_PIX_FMT_RGB24, SWS_AREA, nullptr, nullptr, nullptr);
    // The empty image is how videoThumbnail learns that the conversion failed.
    if (!scaler)
        return {};
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    std::uint8_t* planes[4] = { pixels.data(), nullptr, nullptr, nullptr };
    // Rows are packed at three bytes a pixel with no padding, matching the buffer size above.
    int strides[4] = { width * 3, 0, 0, 0 };
    av.sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    av.sws_freeContext(scaler);
    return Image(width, height, PixelFormat::Rgb8, std::move(pixels));
}

}

std::optional<VideoInfo> probeVideo(const std::filesystem::path& path, NSError* error)
{
    const VideoLibraries* av = videoLibraries(error);
    if (!av)
        return std::nullopt;
    VideoInput input { *av };
    int stream = -1;
    if (!videoOpen(path, input, stream, error))
        return std::nullopt;
    VideoInfo info;
    const AVStream* video = input.format->streams[stream];
    info.width = video->codecpar->width;
    info.height = video->codecpar->height;
    // The container's duration counts in AV_TIME_BASE units, so 12500000 is 12.5 seconds; the
    // stream's counts in its own time base. With neither known, the duration stays 0.
    if (input.format->duration != AV_NOPTS_VALUE)
        info.duration = static_cast<double>(input.format->duration) / AV_TIME_BASE;
    else if (video->duration != AV_NOPTS_VALUE)
        info.duration = static_cast<double>(video->duration) * av_q2d(video->time_base);
    info.hasAudio = av->av_find_best_stream(input.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    return info;
}

std::optional<Image> videoThumbnail(const std::filesystem::path& path, double seconds, int fitWithin, NSError* error)
{
    const VideoLibraries* found = videoLibraries(error);
    if (!found)
        return std::nullopt;
    const VideoLibraries& av = *found;
    VideoInput input { av };
    int stream = -1;
    if (!videoOpen(path, input, stream, error))
        return std::nullopt;
    AVStream* video = input.format->streams[stream];
    const AVCodec* codec = av.avcodec_find_decoder(video->codecpar->codec_id);
    // Declared after `input`, so it is destroyed first, while the container is still open.
    VideoDecoder decoder { av };
    if (!codec || !(decoder.context = av.avcodec_alloc_context3(codec)) ||
        av.avcodec_parameters_to_context(decoder.context, video->codecpar) < 0 ||
        av.avcodec_open2(decoder.context, codec, nullptr) < 0) {
        videoSetError(error, 4, "no decoder for the video of " + path.string());
        return std::nullopt;
    }
    double timeBase = av_q2d(video->time_base);
    // Converts seconds to the stream's ticks: 2.5 seconds at a time base of 1/512 is tick 1280.
    // Negative times count as 0.
    auto target = static_cast<std::int64_t>(std::max(0.0, seconds) / timeBase);
    // Seeking backward lands on a key frame at or before the target, from which the frames up to
    // it can be decoded.
    if (seconds > 0)
        av.av_seek_frame(input.format, stream, target, AVSEEK_FLAG_BACKWARD);
    AVFrame* last = av.av_frame_alloc();
    std::unique_ptr<AVFrame*, void (*)(AVFrame**)> lastOwner(&last, av.av_frame_free);
    bool haveLast = false;
    // Drains the decoder, keeping the newest frame in `last`, and returns true once the target is
    // reached. With a target of 100 and frames at 40, 80 and 120, it stops at 120; a frame without
    // a timestamp also ends the search.
    auto takeFrames = [&]() -> bool {
        while (av.avcodec_receive_frame(decoder.context, decoder.frame) == 0) {
            // av_frame_move_ref overwrites its destination, so the old picture's buffers must be
            // released first.
            av.av_frame_unref(last);
            av.av_frame_move_ref(last, decoder.frame);
            haveLast = true;
            std::int64_t pts = last->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE || pts >= target)
                return true;
        }
        return false;
    };
    bool done = false;
    while (!done && av.av_read_frame(input.format, decoder.packet) >= 0) {
        if (decoder.packet->stream_index == stream && av.avcodec_send_packet(decoder.context, decoder.packet) >= 0)
            done = takeFrames();
        av.av_packet_unref(decoder.packet);
    }
    if (!done) {
        // A null packet tells the decoder that input has ended, so it gives out the frames it was
        // holding back. The result of takeFrames is not needed: `last` is then the final frame if
        // the target was never met.
        av.avcodec_send_packet(decoder.context, nullptr);
        takeFrames();
    }
    if (!haveLast) {
        videoSetError(error, 5, "no picture could be decoded from " + path.string());
        return std::nullopt;
    }
    Image image = videoFrameToImage(av, last, fitWithin);
    if (image.isEmpty()) {
        videoSetError(error, 6, "the picture of " + path.string() + " could not be converted");
        return std::nullopt;
    }
    return image;
}

}
