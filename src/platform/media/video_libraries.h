#pragma once

#include "platform/foundation/ns_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <string>
#include <vector>

namespace sprout::platform {

// The video libraries (FFmpeg's libavformat, libavcodec, libavutil and
// libswscale), opened the first time a video is probed, played or recorded
// rather than when the program starts: they pull in some hundred further
// libraries that start-up does not need. Only this file's functions reach
// them; each pointer has the type of the function it stands for.
#define SPROUT_VIDEO_FUNCTIONS(X) \
    X(av_strerror) \
    X(av_log_set_level) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_frame_unref) \
    X(av_frame_move_ref) \
    X(avformat_open_input) \
    X(avformat_find_stream_info) \
    X(avformat_close_input) \
    X(av_find_best_stream) \
    X(av_read_frame) \
    X(av_seek_frame) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_unref) \
    X(avcodec_find_decoder) \
    X(avcodec_alloc_context3) \
    X(avcodec_free_context) \
    X(avcodec_parameters_to_context) \
    X(avcodec_open2) \
    X(avcodec_send_packet) \
    X(avcodec_receive_frame) \
    X(sws_getContext) \
    X(sws_scale) \
    X(sws_freeContext)

struct VideoLibraries {
#define SPROUT_VIDEO_POINTER(name) decltype(&::name) name { nullptr };
    SPROUT_VIDEO_FUNCTIONS(SPROUT_VIDEO_POINTER)
#undef SPROUT_VIDEO_POINTER
};

// The libraries of the versions the program was built against, loaded on
// the first call (any thread; later calls wait for it and share the result).
// Null when one of them or one of their functions is missing: `error` then
// says which, as it does on every later call.
const VideoLibraries* videoLibraries(NSError* error);

// The file names videoLibraries opens, in order ("libavutil.so.57", ...).
std::vector<std::string> videoLibraryFiles();

// Opens the given files and looks the functions up in them; used by
// videoLibraries, and by tests to see a missing library reported. The
// libraries of a failed load are closed again; those of a successful one
// stay open for the life of the process.
bool loadVideoLibraries(const std::vector<std::string>& files, VideoLibraries& out, NSError* error);

}
