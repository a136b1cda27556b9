// Makes the demo's short video and its thumbnail, which the short-video
// recorder stand-in hands to the chat in a demo run: three seconds of MPEG-4
// in an MP4 file (red, green, blue, one second each, 64 x 48 at 10 frames a
// second) and a JPEG of its first colour, both with FFmpeg's libavcodec.
//
//   g++ -std=c++20 -I tests tools/demo_video/make_demo_video.cpp \
//       -lavformat -lavcodec -lavutil -o /tmp/make_demo_video
//   /tmp/make_demo_video resources/demo/video

#include "support/media_fixtures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One frame of a flat colour as a JPEG, with the MJPEG encoder.
std::string flatJpeg(const sprout::fixtures::VideoColour& colour, int width, int height)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    std::string out;
    if (!context)
        return out;
    context->width = width;
    context->height = height;
    context->time_base = { 1, 10 };
    context->pix_fmt = AV_PIX_FMT_YUVJ420P;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (avcodec_open2(context, codec, nullptr) >= 0) {
        frame->format = context->pix_fmt;
        frame->width = width;
        frame->height = height;
        av_frame_get_buffer(frame, 0);
        for (int y = 0; y < height; ++y)
            std::memset(frame->data[0] + y * frame->linesize[0], colour.y, static_cast<size_t>(width));
        for (int y = 0; y < height / 2; ++y) {
            std::memset(frame->data[1] + y * frame->linesize[1], colour.u, static_cast<size_t>(width / 2));
            std::memset(frame->data[2] + y * frame->linesize[2], colour.v, static_cast<size_t>(width / 2));
        }
        frame->pts = 0;
        if (avcodec_send_frame(context, frame) >= 0 && avcodec_receive_packet(context, packet) == 0)
            out.assign(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return out;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    using namespace sprout::fixtures;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    if (!writeColourVideo(folder / "clip.mp4", { kVideoRed, kVideoGreen, kVideoBlue })) {
        std::fprintf(stderr, "no MPEG-4 encoder\n");
        return 1;
    }
    const std::string jpeg = flatJpeg(kVideoRed, 64, 48);
    if (jpeg.empty()) {
        std::fprintf(stderr, "no JPEG encoder\n");
        return 1;
    }
    std::ofstream(folder / "clip_thumb.jpg", std::ios::binary).write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
    return 0;
}
