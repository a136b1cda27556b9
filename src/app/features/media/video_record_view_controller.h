#pragma once

// Records a short video (2 to 60 s) with the SDK's recorder and hands the
// video and its thumbnail back to the opener. The screen shows nothing of
// its own: pushed, it presents the recorder; when the recorder has gone it
// pops itself. It also gives the recorder its music list, read from the
// resource "media/recorder_music.json". Main thread.

#include "app/common/base_view_controller.h"
#include "app/common/media/video_record_hand_back.h"

#include "platform/vendor/short_video_recorder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sprout {

class LumoRecordVideoViewController : public BaseViewController,
                                      public LumoRecordVideoHandBack,
                                      public platform::ShortVideoRecorderDelegate {
public:
    static constexpr const char* kClassName = "LumoRecordVideoViewController";
    static constexpr double kMinDuration = 2;
    static constexpr double kMaxDuration = 60;
    static constexpr std::int64_t kBitRate = 819200;

    std::string className() const override { return kClassName; }

    void startRecorder();

    void recorderDidFinish(platform::ShortVideoRecorder& recorder, const std::optional<std::string>& videoPath,
        const std::optional<std::string>& thumbnailPath) override;
    std::vector<platform::ShortVideoMusic> recorderMusicList(platform::ShortVideoRecorder& recorder) override;

    // The music list of a JSON file, its folders under `bundle`; empty when
    // the file is missing or not the expected JSON.
    static std::vector<platform::ShortVideoMusic> musicListFromFile(const std::filesystem::path& file,
        const std::filesystem::path& bundle);
    static std::filesystem::path resourcesFolder();

protected:
    void viewWillAppear(bool animated) override;

private:
    bool m_isStart { false };
};

}
