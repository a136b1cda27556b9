#include "app/features/class_chat/voice/record_hud.h"

#include "app/common/app_image.h"

#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"

#include <array>

namespace sprout {

RecordHUD::RecordHUD(const CGRect& frame)
    : UIView(frame)
{
    setup();
}

void RecordHUD::setup()
{
    setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.6));
    layer().cornerRadius = 8;
    setClipsToBounds(true);
    if (!m_remindLabel) {
        m_remindLabel = std::make_shared<platform::UILabel>();
        m_remindLabel->setFrame(CGRect(10, 114, 120, 21));
        m_remindLabel->setTextColor(UIColor::whiteColor());
        m_remindLabel->setFont(platform::UIFont::systemFontOfSize(13));
        m_remindLabel->setTextAlignment(platform::NSTextAlignment::Center);
        m_remindLabel->layer().cornerRadius = 4;
        m_remindLabel->setBackgroundColor(UIColor::clearColor());
        m_remindLabel->setText(kRecordingHint);
        addSubview(m_remindLabel);
    }
    auto imageView = [this](CGRect frame, const char* image) {
        auto view = std::make_shared<platform::UIImageView>();
        view->setFrame(frame);
        view->setImage(appImageNamed(image));
        view->setContentMode(platform::UIViewContentMode::ScaleToFill);
        addSubview(view);
        return view;
    };
    if (!m_microPhoneImageView)
        m_microPhoneImageView = imageView(CGRect(27, 8, 50, 99), "RecordingBkg");
    if (!m_recordingHUDImageView)
        m_recordingHUDImageView = imageView(CGRect(82, 34, 18, 61), "RecordingSignal001");
    if (!m_cancelRecordImageView) {
        m_cancelRecordImageView = imageView(CGRect(30, 20, 80, 80), "RecordCancel");
        m_cancelRecordImageView->setHidden(true);
    }
}

void RecordHUD::showInView(const std::shared_ptr<platform::UIView>& view)
{
    if (!view)
        return;
    setCenter(platform::CGPoint(view->frame().size.width / 2, view->frame().size.height / 2));
    view->addSubview(shared_from_this());
    configRecoding(true);
}

void RecordHUD::configRecoding(bool recording)
{
    m_microPhoneImageView->setHidden(!recording);
    m_recordingHUDImageView->setHidden(!recording);
    m_cancelRecordImageView->setHidden(recording);
}

void RecordHUD::showMessagePauseRecord()
{
    configRecoding(true);
    m_remindLabel->setBackgroundColor(UIColor::clearColor());
    m_remindLabel->setText(kRecordingHint);
}

void RecordHUD::showMessageResumeRecord()
{
    configRecoding(false);
    m_remindLabel->setBackgroundColor(UIColor::redColor().colorWithAlphaComponent(0.63));
    m_remindLabel->setText(kCancelHint);
}

void RecordHUD::setPeakPower(double level)
{
    m_peakPower = level;
    configRecordingHUDImageWithPeakPower(level);
}

std::string RecordHUD::recordingImageNameForPower(double level)
{
    // Upper bounds of the tenths and their images; the tenths from 0.2 to
    // 0.3 and from 0.6 to 0.7 show the image below them, so the picture
    // never falls back as the voice grows louder.
    struct Band {
        double upTo;
        const char* suffix;
    };
    static constexpr std::array<Band, 10> kBands { {
        { 0.1, "1" }, { 0.2, "2" }, { 0.3, "2" }, { 0.4, "3" }, { 0.5, "4" },
        { 0.6, "5" }, { 0.7, "5" }, { 0.8, "6" }, { 0.9, "7" }, { 1.0, "8" },
    } };
    const std::string base = "RecordingSignal00";
    if (!(level >= 0 && level <= 1))
        return base;
    for (const auto& band : kBands)
        if (level <= band.upTo)
            return base + band.suffix;
    return base;
}

void RecordHUD::configRecordingHUDImageWithPeakPower(double level)
{
    m_recordingHUDImageView->setImage(appImageNamed(recordingImageNameForPower(level)));
}

void RecordHUD::stopRecordCompled(Completion completion)
{
    dismissCompled(std::move(completion));
}

void RecordHUD::cancelRecordCompled(Completion completion)
{
    dismissCompled(std::move(completion));
}

void RecordHUD::dismissCompled(Completion completion)
{
    std::weak_ptr<UIView> weak = shared_from_this();
    platform::UIViewAnimation::animateWithDuration(0.3, 0, 0, [this] { setAlpha(0); },
        [weak, completion = std::move(completion)](bool finished) {
            if (auto hud = weak.lock())
                hud->removeFromSuperview();
            if (completion)
                completion(finished);
        });
}

}
