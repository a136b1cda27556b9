#pragma once

#include "platform/foundation/ns_error.h"
#include "platform/media/image.h"

#include <filesystem>
#include <optional>

namespace sprout::platform {

struct VideoInfo {
    double duration { 0 };  // seconds
    int width { 0 };        // of the picture as stored
    int height { 0 };
    bool hasAudio { false };
};

// Reads a video file's container with FFmpeg's libavformat, which the first
// call loads (see video_libraries.h). Null, with the reason in `error`, when
// it is not a video this machine can read, or the video libraries are not
// installed.
std::optional<VideoInfo> probeVideo(const std::filesystem::path& path, NSError* error);

// The picture shown at a time (seconds; clamped into the video) as RGB,
// decoded with libavcodec: the first frame at or after the time, or the last
// frame when the time lies past it. `fitWithin` > 0 shrinks the longer side
// to that many pixels.
std::optional<Image> videoThumbnail(const std::filesystem::path& path, double seconds, int fitWithin, NSError* error);

}
