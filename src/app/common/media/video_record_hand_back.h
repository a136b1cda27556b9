#pragma once

// What a screen that opens the short-video recorder by class name
// ("LumoRecordVideoViewController", through ScreenRegistry) casts the
// screen to, to receive the recording.

#include <functional>
#include <string>

namespace sprout {

class LumoRecordVideoHandBack {
public:
    virtual ~LumoRecordVideoHandBack() = default;

    // Called once, after a completed recording, with "file:///" addresses of
    // the video and its thumbnail.
    std::function<void(const std::string& videoURL, const std::string& thumbnailURL)> lumoRecordVideoCompateBlock;
};

}
