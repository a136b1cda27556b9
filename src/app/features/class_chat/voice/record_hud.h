#pragma once

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// The square overlay in the middle of the chat while the talk button is
// held: a microphone with the input level and "手指上滑，取消发送" while the
// finger is on the button, a cancel picture and "松开手指，取消发送" on red
// while it is off. It fades out and removes itself when the finger is
// lifted. Main thread only.
class RecordHUD : public platform::UIView {
public:
    static constexpr const char* kRecordingHint = "手指上滑，取消发送";
    static constexpr const char* kCancelHint = "松开手指，取消发送";
    using Completion = std::function<void(bool finished)>;

    explicit RecordHUD(const platform::CGRect& frame);

    const std::shared_ptr<platform::UILabel>& remindLabel() const { return m_remindLabel; }
    const std::shared_ptr<platform::UIImageView>& microPhoneImageView() const { return m_microPhoneImageView; }
    const std::shared_ptr<platform::UIImageView>& cancelRecordImageView() const { return m_cancelRecordImageView; }
    const std::shared_ptr<platform::UIImageView>& recordingHUDImageView() const { return m_recordingHUDImageView; }
    double peakPower() const { return m_peakPower; }

    // Centred in the view, with the recording look.
    void showInView(const std::shared_ptr<platform::UIView>& view);
    void configRecoding(bool recording);
    // The recording look (the finger back on the button).
    void showMessagePauseRecord();
    // The cancel look (the finger off the button).
    void showMessageResumeRecord();
    void setPeakPower(double level);
    void stopRecordCompled(Completion completion);
    void cancelRecordCompled(Completion completion);
    // Fades out over 0.3 s, leaves its superview, then calls the completion.
    void dismissCompled(Completion completion);

    // The level image's name for a level: "RecordingSignal001" to
    // "RecordingSignal008" by tenths, "RecordingSignal00" outside 0 to 1.
    static std::string recordingImageNameForPower(double level);

    std::string className() const override { return "RecordHUD"; }

private:
    void setup();
    void configRecordingHUDImageWithPeakPower(double level);

    std::shared_ptr<platform::UILabel> m_remindLabel;
    std::shared_ptr<platform::UIImageView> m_microPhoneImageView;
    std::shared_ptr<platform::UIImageView> m_cancelRecordImageView;
    std::shared_ptr<platform::UIImageView> m_recordingHUDImageView;
    double m_peakPower { 0 };
};

}
