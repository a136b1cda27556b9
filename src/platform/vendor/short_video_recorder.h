#pragma once

// Stand-in for the short-video recorder service of the e-commerce SDK: its
// settings, a record screen made from a minimum and maximum duration and a
// bit rate, and the delegate calls (finished with a video and a thumbnail
// file; the music list). There is no camera: the record screen finishes
// with the files named by the settings "shortVideoInputFile" and
// "shortVideoThumbnailFile" (tests call finishRecording directly), or is
// cancelled, which closes it without a delegate call. Main thread.

#include "platform/ui/color.h"
#include "platform/ui/view_controller.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

class ShortVideoRecorder;

struct ShortVideoMusic {
    std::string name;
    std::int64_t musicId { 0 };
    std::string audioPath;
    std::string iconPath;
};

class ShortVideoRecorderDelegate {
public:
    virtual ~ShortVideoRecorderDelegate() = default;
    // Paths may be missing when the recorder could not write them.
    virtual void recorderDidFinish(ShortVideoRecorder&, const std::optional<std::string>& /*videoPath*/,
        const std::optional<std::string>& /*thumbnailPath*/) { }
    virtual std::vector<ShortVideoMusic> recorderMusicList(ShortVideoRecorder&) { return {}; }
};

// The record screen the service hands out.
class ShortVideoRecordViewController : public UIViewController {
public:
    ShortVideoRecordViewController(ShortVideoRecorder& recorder, double minDuration, double maxDuration, std::int64_t bitRate);
    std::string className() const override { return "ShortVideoRecordViewController"; }

    double minDuration() const { return m_minDuration; }
    double maxDuration() const { return m_maxDuration; }
    std::int64_t bitRate() const { return m_bitRate; }
    // The music the recorder offers, asked of the delegate when the screen loads.
    const std::vector<ShortVideoMusic>& music() const { return m_music; }

    void finishRecording(const std::optional<std::string>& videoPath, const std::optional<std::string>& thumbnailPath);
    void cancelRecording();

protected:
    void viewDidLoad() override;

private:
    ShortVideoRecorder& m_recorder;
    double m_minDuration;
    double m_maxDuration;
    std::int64_t m_bitRate;
    std::vector<ShortVideoMusic> m_music;
};

class ShortVideoRecorder {
public:
    // The service as the SDK host hands it out.
    static ShortVideoRecorder& sharedRecorderService();

    std::weak_ptr<ShortVideoRecorderDelegate> delegate;
    bool enableImportFromLibrary { false };
    bool enableMoreMusic { false };
    bool enableBeauty { false };
    bool enableVideoEffect { false };
    bool enableWatermark { false };
    UIColor tintColor { 0, 0, 0, 1 };
    double thumbnailCompressionQuality { 1.0 };
    int watermarkPosition { 0 };
    int cameraPosition { 0 };

    std::shared_ptr<UIViewController> createRecordViewControllerWithMinDuration(double minDuration, double maxDuration,
        std::int64_t bitRate);
};

}
