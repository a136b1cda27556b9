/*
 * Computes a tone as interleaved 16-bit samples, encodes it to MP3 in memory, and writes
 * plain-coloured frames to an MP4 file. Both encoders run the same way: send a frame, drain the
 * packets that are ready, and at the end send a null frame and drain once more. The input has no
 * random source, so the same arguments give the same samples and pictures.
 */
#pragma once

// Sound fixtures made on the spot: a tone as PCM, and the same tone as an
// MP3 stream encoded with the MP3 encoder FFmpeg's libavcodec ships. Header
// only, so the benchmarks can use it without the test framework.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <cmath>
#include <filesystem>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace sprout::fixtures {

// A 440 Hz tone with a slow sweep and a little noise, so the encoder and the
// decoder have real work to do.
inline std::vector<std::int16_t> toneSamples(double seconds, int sampleRate, int channels, double amplitude = 0.4)
{
    // A part of a frame is dropped. Half a second at 44100 Hz in stereo gives 22050 frames and
    // 44100 samples.
    auto frames = static_cast<std::int64_t>(seconds * sampleRate);
    std::vector<std::int16_t> samples(static_cast<size_t>(frames * channels));
    // A fixed seed, so each run gets the same noise; the unsigned arithmetic below wraps by
    // definition.
    std::uint32_t noise = 12345;
    for (std::int64_t f = 0; f < frames; ++f) {
        double t = static_cast<double>(f) / sampleRate;
        double frequency = 440.0 + 220.0 * std::sin(t * 0.5);
        noise = noise * 1664525u + 1013904223u;
        // The shift leaves 24 bits, so the noise lies within 0.01 either way. With the default
        // amplitude the peak is about 0.41; an amplitude above 0.99 could leave the 16-bit range.
        double value = amplitude * std::sin(2 * std::numbers::pi * frequency * t) + 0.02 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5);
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(f * channels + c)] = static_cast<std::int16_t>(std::lround(value * 32767.0));
    }
    return samples;
}

// An MP3 elementary stream (frames one after another, no tags) of the tone.
// Empty when the encoder is missing.
inline std::vector<std::uint8_t> encodeToneMp3(double seconds, int sampleRate = 44100, int channels = 2,
                                               std::int64_t bitRate = 128000)
{
    std::vector<std::uint8_t> out;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (!codec)
        return out;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->bit_rate = bitRate;
    context->sample_rate = sampleRate;
    // Takes the first format the encoder lists; the switch below converts the samples to it.
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16P;
    av_channel_layout_default(&context->ch_layout, channels);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return out;
    }
    AVFrame* frame = av_frame_alloc();
    // The encoder sets frame_size when it is opened, so the frame can be sized only now.
    frame->nb_samples = context->frame_size;
    frame->format = context->sample_fmt;
    frame->sample_rate = sampleRate;
    av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    // Takes packets until the encoder wants more input or has ended. One frame sent may yield no
    // packet, or several.
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            out.insert(out.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    auto samples = toneSamples(seconds, sampleRate, channels);
    auto total = static_cast<std::int64_t>(samples.size() / static_cast<size_t>(channels));
    bool planar = av_sample_fmt_is_planar(context->sample_fmt);
    for (std::int64_t at = 0; at < total; at += context->frame_size) {
        // The encoder may still hold the buffer of the frame sent before; this gives the frame a
        // fresh one in that case.
        av_frame_make_writable(frame);
        // The last frame may be short: with 1152 samples a frame, 44100 samples make 38 full
        // frames and one of 324.
        int count = static_cast<int>(std::min<std::int64_t>(context->frame_size, total - at));
        frame->nb_samples = count;
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                std::int16_t s = samples[static_cast<size_t>((at + i) * channels + c)];
                // Planar formats keep each channel in its own plane; packed ones interleave them
                // in plane 0, where sample 3 of the second stereo channel has index 7.
                int plane = planar ? c : 0;
                int index = planar ? i : i * channels + c;
                switch (context->sample_fmt) {
                case AV_SAMPLE_FMT_FLTP:
                case AV_SAMPLE_FMT_FLT:
                    // Dividing by 32768 maps the samples to -1 up to just under 1.
                    reinterpret_cast<float*>(frame->data[plane])[index] = static_cast<float>(s) / 32768.0f;
                    break;
                case AV_SAMPLE_FMT_S32P:
                case AV_SAMPLE_FMT_S32:
                    // Moves the 16 bits to the upper half, so full scale stays full scale.
                    reinterpret_cast<std::int32_t*>(frame->data[plane])[index] = static_cast<std::int32_t>(s) << 16;
                    break;
                default:
                    reinterpret_cast<std::int16_t*>(frame->data[plane])[index] = s;
                    break;
                }
            }
        }
        if (avcodec_send_frame(context, frame) < 0)
            break;
        drain();
    }
    // A null frame ends the input; without it the samples the encoder still holds would be missing
    // from the stream.
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return out;
}

// Writes a small MPEG-4 video (in an MP4 file): 10 frames a second,
// each second one colour, from `colours` in order (YUV triples). False when
// FFmpeg cannot write it.
struct VideoColour {
    // One value for each plane of a YUV420P frame, in the order of data[0], data[1] and data[2].
    std::uint8_t y;
    std::uint8_t u;
    std::uint8_t v;
};
inline constexpr VideoColour kVideoRed { 81, 90, 240 };
inline constexpr VideoColour kVideoGreen { 145, 54, 34 };
inline constexpr VideoColour kVideoBlue { 41, 240, 110 };

// Three colours make 30 frames, three seconds. Width and height should be even, since the colour
// planes are filled at half of each. A failed setup step skips the rest and still reaches the
// cleanup at the end.
inline bool writeColourVideo(const std::filesystem::path& path, const std::vector<VideoColour>& colours, int width = 64,
                             int height = 48)
{
    constexpr int fps = 10;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0 || !format)
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = codec ? avformat_new_stream(format, nullptr) : nullptr;
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = stream && context;
    if (ok) {
        context->width = width;
        context->height = height;
        // One tick is one frame, so a frame's number serves as its timestamp.
        context->time_base = { 1, fps };
        context->framerate = { fps, 1 };
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        // A key frame comes at least every 10 frames, so a seek has at most a second to decode.
        context->gop_size = fps;
        // MP4 keeps the codec's headers once for the whole file, not in the packets. The flag must
        // be set before the encoder is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(context, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, context) >= 0;
        stream->time_base = context->time_base;
    }
    // The order matters: the header needs the open file and the stream parameters copied above.
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            // The muxer may choose another time base when it writes the header. With 1/10240,
            // frame 3 goes from 3 to 3072.
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, so no unref is needed
            // here.
            av_interleaved_write_frame(format, packet);
        }
    };
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = width;
        frame->height = height;
        av_frame_get_buffer(frame, 0);
        std::int64_t index = 0;
        for (const auto& colour : colours) {
            for (int i = 0; i < fps; ++i, ++index) {
                av_frame_make_writable(frame);
                // Filled row by row because linesize may be larger than the width.
                for (int y = 0; y < height; ++y)
                    std::memset(frame->data[0] + y * frame->linesize[0], colour.y, static_cast<size_t>(width));
                // The colour planes have half the width and height: 32 by 24 for a 64 by 48
                // picture.
                for (int y = 0; y < height / 2; ++y) {
                    std::memset(frame->data[1] + y * frame->linesize[1], colour.u, static_cast<size_t>(width / 2));
                    std::memset(frame->data[2] + y * frame->linesize[2], colour.v, static_cast<size_t>(width / 2));
                }
                frame->pts = index;
                avcodec_send_frame(context, frame);
                drain();
            }
        }
        // The encoder is emptied before the trailer, which completes the file's index and must
        // follow the last packet.
        avcodec_send_frame(context, nullptr);
        drain();
        av_write_trailer(format);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    // Null when the file was never opened. Freeing the format context does not close it, so this
    // comes first.
    if (format->pb)
        avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

}
