/*
 * Builds, lays out and fades the controls that lie over a playing video. The constructor gives the
 * parts their sizes, and the layout pass derives their positions from those sizes and the view's
 * bounds. One flag steers the fading: a tap reads it to choose the direction, and it changes only
 * once a fade has completed. A completed fade-in schedules the delayed fade-out, a request on the
 * main run loop keyed by this view so that it can be withdrawn.
 */
#include "app/features/media/movie_player_control_view.h"

#include "app/common/app_image.h"

#include "platform/foundation/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/gesture_recognizer.h"

namespace sprout {

LumoVideoPlayerControlView::LumoVideoPlayerControlView(const CGRect& frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::clearColor());
    m_topBar = std::make_shared<platform::UIView>();
    m_topBar->setBackgroundColor(UIColor::clearColor());
    m_bottomBar = std::make_shared<platform::UIView>();
    m_bottomBar->setBackgroundColor(UIColor { 0, 0, 0, 0.3 });
    m_playButton = makeImageButton("plom-video-player-play", 40, "videoPlayButton");
    m_pauseButton = makeImageButton("plom-video-player-pause", 40, "videoPauseButton");
    // Play and pause share one place in the bar, so one of them starts hidden; the same holds for
    // full screen and shrink below.
    m_pauseButton->setHidden(true);
    m_fullScreenButton = makeImageButton("plom-video-player-fullscreen", 40, "videoFullScreenButton");
    m_shrinkScreenButton = makeImageButton("plom-video-player-shrinkscreen", 40, "videoShrinkScreenButton");
    m_shrinkScreenButton->setHidden(true);
    m_progressSlider = std::make_shared<platform::UISlider>();
    m_progressSlider->setMinimumTrackTintColor(UIColor::whiteColor());
    m_progressSlider->setMaximumTrackTintColor(UIColor::lightGrayColor());
    m_progressSlider->setValue(0);
    // Continuous makes the slider report values during the drag, not just at its end, which lets
    // the time label follow the finger.
    m_progressSlider->setContinuous(true);
    m_progressSlider->setAccessibilityIdentifier("videoProgressSlider");
    m_closeButton = makeImageButton("plom-video-player-close", 60, "videoCloseButton");
    // The height of 10 is what layout keeps; the width is replaced by half of the slider's.
    m_timeLabel = std::make_shared<platform::UILabel>(CGRect(0, 0, 10, 10));
    m_timeLabel->setBackgroundColor(UIColor::clearColor());
    m_timeLabel->setFont(platform::UIFont::systemFontOfSize(10));
    m_timeLabel->setTextColor(UIColor::whiteColor());
    m_timeLabel->setTextAlignment(platform::NSTextAlignment::Right);
    m_indicatorView = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::White);

    addSubview(m_topBar);
    m_topBar->addSubview(m_closeButton);
    addSubview(m_bottomBar);
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>> { m_playButton, m_pauseButton,
             m_fullScreenButton, m_shrinkScreenButton, m_progressSlider, m_timeLabel })
        m_bottomBar->addSubview(view);
    // Added last, so the indicator is drawn above both bars.
    addSubview(m_indicatorView);
    // The closure holds a plain this, because weak_from_this() is still empty while the
    // constructor runs.
    addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([this](platform::UITapGestureRecognizer& tap) {
        onTap(tap.state());
    }));
    // The player puts the bar on its view as soon as it is made.
    m_isBarShowing = true;
}

// A pending fade-out is keyed by this address, so it is withdrawn before the object goes.
LumoVideoPlayerControlView::~LumoVideoPlayerControlView()
{
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::shared_ptr<platform::UIButton> LumoVideoPlayerControlView::makeImageButton(const char* image, double size,
    const char* identifier)
{
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setImage(appImageNamed(image), platform::UIControlStateNormal);
    button->setFrame(CGRect(0, 0, size, size));
    button->setAccessibilityIdentifier(identifier);
    return button;
}

// The order matters: the slider fills the gap between the play and full-screen buttons, and the
// label is placed from the slider, so each needs the frames set before it.
void LumoVideoPlayerControlView::layoutSubviews()
{
    auto b = bounds();
    m_topBar->setFrame(CGRect(b.origin.x, -8, b.size.width, 60));
    m_bottomBar->setFrame(CGRect(b.origin.x, b.size.height - 40, b.size.width, 40));
    double barHeight = m_bottomBar->frame().size.height;
    double barWidth = m_bottomBar->frame().size.width;
    auto play = m_playButton->frame().size;
    m_playButton->setFrame(CGRect(0, (barHeight - play.height) / 2, play.width, play.height));
    m_pauseButton->setFrame(m_playButton->frame());
    auto close = m_closeButton->frame().size;
    // The button is 60 wide and starts at -16, which leaves 44 points of it inside the view.
    m_closeButton->setFrame(CGRect(-16, 0, close.width, close.height));
    auto full = m_fullScreenButton->frame().size;
    m_fullScreenButton->setFrame(CGRect(barWidth - full.width, (barHeight - full.height) / 2, full.width, full.height));
    m_shrinkScreenButton->setFrame(m_fullScreenButton->frame());
    double sliderLeft = m_playButton->frame().origin.x + play.width;
    double sliderHeight = m_progressSlider->frame().size.height;
    // With bounds of 320 by 180, play covers 0 to 40 and full screen starts at 280, so the slider
    // gets x 40 and width 240. The label then takes its right half, x 160 and width 120, at y 40 -
    // 10 - 2 = 28.
    m_progressSlider->setFrame(CGRect(sliderLeft, (barHeight - sliderHeight) / 2,
        m_fullScreenButton->frame().origin.x - sliderLeft, sliderHeight));
    auto slider = m_progressSlider->frame();
    double labelHeight = m_timeLabel->frame().size.height;
    m_timeLabel->setFrame(CGRect(slider.origin.x + slider.size.width / 2, barHeight - labelHeight - 2,
        slider.size.width / 2, labelHeight));
    m_indicatorView->setCenter({ b.size.width / 2, b.size.height / 2 });
}

// Does nothing unless the bars count as showing, which includes the time of a fade-in, as the flag
// is set at its end.
void LumoVideoPlayerControlView::animateHide()
{
    if (!m_isBarShowing)
        return;
    std::weak_ptr<platform::UIView> weak = weak_from_this();
    platform::animateWithDuration(kFadeSeconds,
        [this] {
            m_topBar->setAlpha(0);
            m_bottomBar->setAlpha(0);
        },
        [weak, this](bool) {
            if (weak.lock())
                m_isBarShowing = false;
        });
}

void LumoVideoPlayerControlView::animateShow()
{
    if (m_isBarShowing)
        return;
    std::weak_ptr<platform::UIView> weak = weak_from_this();
    platform::animateWithDuration(kFadeSeconds,
        [this] {
            m_topBar->setAlpha(1);
            m_bottomBar->setAlpha(1);
        },
        [weak, this](bool) {
            if (!weak.lock())
                return;
            m_isBarShowing = true;
            // Has to follow the flag: autoFadeOutControlBar() returns at once while the bars do
            // not count as showing.
            autoFadeOutControlBar();
        });
}

void LumoVideoPlayerControlView::autoFadeOutControlBar()
{
    if (!m_isBarShowing)
        return;
    // Dropping the earlier request restarts the wait: calls at 0 s and 3 s give a single fade-out,
    // at 8 s.
    cancelAutoFadeOutControlBar();
    std::weak_ptr<platform::UIView> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(this, platform::secondsToDuration(kAutoHideSeconds), [weak, this] {
        if (weak.lock())
            animateHide();
    });
}

// Uses the same key as the delayed request. Afterwards the bars stay up until a tap or a new
// autoFadeOutControlBar() call.
void LumoVideoPlayerControlView::cancelAutoFadeOutControlBar()
{
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

void LumoVideoPlayerControlView::onTap(platform::UIGestureRecognizerState state)
{
    if (state != platform::UIGestureRecognizerState::Ended)
        return;
    if (m_isBarShowing)
        animateHide();
    else
        animateShow();
}

}
