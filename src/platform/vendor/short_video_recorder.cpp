/*
 * Builds a record screen with a finish and a cancel button and passes the outcome to the
 * recorder's delegate. The recorder creates the screen with a reference to itself, and the screen
 * looks the delegate up through that reference each time it needs it. The delegate is held weakly,
 * so if it has gone, finishing does nothing and the music list stays empty.
 */
#include "platform/vendor/short_video_recorder.h"

#include "platform/foundation/settings.h"
#include "platform/ui/control.h"
#include "platform/ui/view.h"

namespace sprout::platform {

ShortVideoRecorder& ShortVideoRecorder::sharedRecorderService()
{
    static ShortVideoRecorder recorder;
    return recorder;
}

std::shared_ptr<UIViewController> ShortVideoRecorder::createRecordViewControllerWithMinDuration(double minDuration,
    double maxDuration, std::int64_t bitRate)
{
    // The screen keeps a reference, not a copy, so the recorder must outlive it; the shared one
    // lives until exit.
    return std::make_shared<ShortVideoRecordViewController>(*this, minDuration, maxDuration, bitRate);
}

ShortVideoRecordViewController::ShortVideoRecordViewController(ShortVideoRecorder& recorder, double minDuration,
    double maxDuration, std::int64_t bitRate)
    : m_recorder(recorder)
    , m_minDuration(minDuration)
    , m_maxDuration(maxDuration)
    , m_bitRate(bitRate)
{
}

void ShortVideoRecordViewController::viewDidLoad()
{
    if (auto delegate = m_recorder.delegate.lock())
        m_music = delegate->recorderMusicList(m_recorder);
    auto finish = UIButton::buttonWithType(UIButtonType::System);
    finish->setTitle("完成", UIControlStateNormal);
    finish->setFrame(CGRect(20, 40, 80, 44));
    // The paths are read when the button is tapped, not when the screen loads, so settings changed
    // in between count. The closure holds a plain this pointer and must not run after the
    // controller is gone.
    finish->addTarget([this](UIControl&) {
        auto& settings = Settings::shared();
        finishRecording(settings.value("shortVideoInputFile"), settings.value("shortVideoThumbnailFile"));
    }, UIControlEventTouchUpInside);
    view()->addSubview(finish);
    auto cancel = UIButton::buttonWithType(UIButtonType::System);
    cancel->setTitle("取消", UIControlStateNormal);
    cancel->setFrame(CGRect(120, 40, 80, 44));
    cancel->addTarget([this](UIControl&) { cancelRecording(); }, UIControlEventTouchUpInside);
    view()->addSubview(cancel);
}

void ShortVideoRecordViewController::finishRecording(const std::optional<std::string>& videoPath,
    const std::optional<std::string>& thumbnailPath)
{
    // The lock keeps the delegate alive for the length of the call. Nothing here closes the
    // screen, unlike cancelling.
    if (auto delegate = m_recorder.delegate.lock())
        delegate->recorderDidFinish(m_recorder, videoPath, thumbnailPath);
}

void ShortVideoRecordViewController::cancelRecording() { dismissViewControllerAnimated(false); }

}
