/*
 * Joins the platform's movie player to the overlay controls, the window it is shown in and the
 * rotation of the device. Taps on the overlay call the player, and the player's own notifications
 * come back to set the buttons, the spinner and the timer that refreshes time and slider. Full
 * screen is reached from a button or from a device turn; both work on the same mode flag and the
 * frame remembered from portrait. Players have to come from make(), since the wiring needs an
 * object already owned by a shared pointer. The owner is told of events through optional
 * callbacks.
 */
#include "app/features/media/movie_player_controller.h"

#include "kit/alert_builders.h"

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/video_file.h"
#include "platform/ui/alert.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device_sensors.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

#include <cmath>
#include <cstdio>

namespace sprout {

namespace {

// The last orientation handled, shared by all players in the process, so it outlives the player
// that recorded it; 0 until one is recorded.
int s_moviePreviousOrientation = 0;

// Expects whole seconds, because the format rounds instead of cutting: 125 gives "02:05", but
// 125.7 would give "02:06". Hours are not split off, so 6000 gives "100:00".
std::string movieMinutesSeconds(double time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02.0f:%02.0f", std::floor(time / 60), std::fmod(time, 60));
    return text;
}

}

// Construction and wiring are two steps because shared_from_this() throws while the constructor
// runs, and setUp() hands weak pointers to its closures.
std::shared_ptr<LumoVideoCapturePlayerController> LumoVideoCapturePlayerController::make()
{
    auto player = std::make_shared<LumoVideoCapturePlayerController>();
    player->setUp();
    return player;
}

LumoVideoCapturePlayerController::LumoVideoCapturePlayerController() = default;

LumoVideoCapturePlayerController::~LumoVideoCapturePlayerController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_durationTimer)
        m_durationTimer->invalidate();
    // The flag keeps the end call paired with the begin call in setUp(); after
    // cancelListeningRotating() it is false and nothing is ended twice.
    if (m_listeningRotation)
        platform::DeviceSensors::shared().endGeneratingDeviceOrientationNotifications();
}

// Needs a shared pointer that already owns the player; without one shared_from_this() throws
// std::bad_weak_ptr.
std::weak_ptr<LumoVideoCapturePlayerController> LumoVideoCapturePlayerController::weakSelf()
{
    return std::static_pointer_cast<LumoVideoCapturePlayerController>(shared_from_this());
}

int LumoVideoCapturePlayerController::previousOrientation() { return s_moviePreviousOrientation; }
void LumoVideoCapturePlayerController::resetPreviousOrientationForTesting() { s_moviePreviousOrientation = 0; }

void LumoVideoCapturePlayerController::setUp()
{
    m_videoControl = std::make_shared<LumoVideoPlayerControlView>();
    view()->addSubview(m_videoControl);
    // The platform's own controls are switched off, as the overlay takes their place.
    setControlStyle(platform::MPMovieControlStyle::None);

    auto weak = weakSelf();
    auto& center = NotificationCenter::defaultCenter();
    // Each handler reads this player's own state, so only this player's
    // notifications are taken.
    auto observe = [&](const char* name, void (LumoVideoCapturePlayerController::*handler)()) {
        // The closures hold the player weakly. A strong pointer stored in the notification center
        // would keep it alive, and the destructor that removes the observers would never run.
        center.addObserver(this, name, [weak, handler](const platform::Notification& note) {
            auto self = weak.lock();
            // The pointer form of any_cast gives null when the note carries something else. The
            // type has to match exactly: a shared pointer to a derived class in the note would not
            // be found.
            auto sender = std::any_cast<std::shared_ptr<platform::MPMoviePlayerController>>(&note.object);
            if (self && sender && sender->get() == self.get())
                ((*self).*handler)();
        });
    };
    observe(platform::MPMoviePlayerPlaybackStateDidChangeNotification, &LumoVideoCapturePlayerController::onPlaybackStateChanged);
    observe(platform::MPMoviePlayerLoadStateDidChangeNotification, &LumoVideoCapturePlayerController::onLoadStateChanged);
    observe(platform::MPMovieDurationAvailableNotification, &LumoVideoCapturePlayerController::setProgressSliderMaxMinValues);
    observe(platform::MPMoviePlayerPlaybackDidFinishNotification, &LumoVideoCapturePlayerController::onPlaybackFinished);
    center.addObserver(this, platform::MPMoviePlayerReadyForDisplayDidChangeNotification, [weak](const platform::Notification&) {
        auto self = weak.lock();
        // The callback is looked up when the note arrives, so the owner can set it after make()
        // has returned.
        if (self && self->playerReadyForDisplay)
            self->playerReadyForDisplay();
    });

    auto bind = [weak](const std::shared_ptr<platform::UIControl>& control, void (LumoVideoCapturePlayerController::*action)(),
                    unsigned events) {
        control->addTarget([weak, action](platform::UIControl&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        }, events);
    };
    bind(m_videoControl->playButton(), &LumoVideoCapturePlayerController::playButtonClick, platform::UIControlEventTouchUpInside);
    bind(m_videoControl->pauseButton(), &LumoVideoCapturePlayerController::pauseButtonClick, platform::UIControlEventTouchUpInside);
    bind(m_videoControl->closeButton(), &LumoVideoCapturePlayerController::closeButtonClick, platform::UIControlEventTouchUpInside);
    bind(m_videoControl->fullScreenButton(), &LumoVideoCapturePlayerController::fullScreenButtonClick,
        platform::UIControlEventTouchUpInside);
    bind(m_videoControl->shrinkScreenButton(), &LumoVideoCapturePlayerController::shrinkScreenButtonClick,
        platform::UIControlEventTouchUpInside);
    bind(m_videoControl->progressSlider(), &LumoVideoCapturePlayerController::progressSliderValueChanged,
        platform::UIControlEventValueChanged);
    bind(m_videoControl->progressSlider(), &LumoVideoCapturePlayerController::progressSliderTouchBegan,
        platform::UIControlEventTouchDown);
    // Both endings are bound because the finger may leave the slider before it lifts. With the
    // inside event alone, such a drag would leave the video paused, as the touch-down handler
    // pauses it.
    bind(m_videoControl->progressSlider(), &LumoVideoCapturePlayerController::progressSliderTouchEnded,
        platform::UIControlEventTouchUpInside | platform::UIControlEventTouchUpOutside);

    // The range is set before the value, since a slider clamps its value to the range it has at
    // that moment. The duration notification sets the range again later.
    setProgressSliderMaxMinValues();
    monitorVideoPlayback();

    platform::DeviceSensors::shared().beginGeneratingDeviceOrientationNotifications();
    m_listeningRotation = true;
    center.addObserver(this, platform::UIDeviceOrientationDidChangeNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock())
            self->onDeviceOrientationChange();
    });
}

// Can be called repeatedly: the flag lets just the first call end the sensor notifications. The
// full-screen and shrink buttons go on working.
void LumoVideoCapturePlayerController::cancelListeningRotating()
{
    if (m_listeningRotation)
        platform::DeviceSensors::shared().endGeneratingDeviceOrientationNotifications();
    m_listeningRotation = false;
    NotificationCenter::defaultCenter().removeObserver(this, platform::UIDeviceOrientationDidChangeNotification);
}

void LumoVideoCapturePlayerController::setFrame(const CGRect& frame)
{
    // Remembered because showInWindow() applies it again when its fade ends.
    m_frame = frame;
    view()->setFrame(frame);
    // The overlay is a subview, so it takes the size alone and starts at 0,0 whatever the player's
    // origin.
    m_videoControl->setFrame(CGRect(0, 0, frame.size.width, frame.size.height));
    m_videoControl->setNeedsLayout();
    // Laying out now rather than in the next pass lets the controls move along when this is called
    // inside an animation, as the full-screen turns do.
    m_videoControl->layoutIfNeeded();
}

void LumoVideoCapturePlayerController::setPlayerContentURL(const std::string& url)
{
    stop();
    setContentURL(url);
    play();
}

void LumoVideoCapturePlayerController::reloadLocalVideo(const std::string& url)
{
    setPlayerContentURL(url);
    play();
}

void LumoVideoCapturePlayerController::showInWindow()
{
    auto& application = platform::UIApplication::sharedApplication();
    auto window = application.keyWindow();
    // Falls back to the first window when none is key. With no window at all the method returns
    // before touching the view or the status bar.
    if (!window && !application.windows().empty())
        window = application.windows().front();
    if (!window)
        return;
    view()->setAlpha(0);
    window->addSubview(view());
    auto weak = weakSelf();
    platform::animateWithDuration(0.3, [this] { view()->setAlpha(1); }, [weak](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        // Read when the fade ends, so a setFrame() made during the fade is the one that counts.
        self->view()->setFrame(self->m_frame);
        self->m_videoControl->setFrame(CGRect(0, 0, self->m_frame.size.width, self->m_frame.size.height));
        self->m_videoControl->setNeedsLayout();
        self->m_videoControl->layoutIfNeeded();
    });
    application.setStatusBarHidden(true);
}

void LumoVideoCapturePlayerController::dismiss()
{
    // The timer goes first, so it does not refresh the controls of a player that is being stopped.
    stopDurationTimer();
    stop();
    auto weak = weakSelf();
    // The player is kept until the view has gone and the owner was told.
    auto keep = std::static_pointer_cast<LumoVideoCapturePlayerController>(shared_from_this());
    platform::animateWithDuration(0.3, [this] { view()->setAlpha(0); }, [keep](bool) {
        keep->view()->removeFromSuperview();
        // Called after the view has left its parent, so the owner can drop the player or show
        // something else here.
        if (keep->dimissCompleteBlock)
            keep->dimissCompleteBlock();
    });
    // Runs as soon as the fade has been started, so the status bar is back before the view has
    // gone.
    platform::UIApplication::sharedApplication().setStatusBarHidden(false);
}

void LumoVideoCapturePlayerController::onPlaybackStateChanged()
{
    auto controls = m_videoControl;
    if (playbackState() == platform::MPMoviePlaybackState::Playing) {
        controls->pauseButton()->setHidden(false);
        controls->playButton()->setHidden(true);
        startDurationTimer();
        controls->indicatorView()->stopAnimating();
        controls->autoFadeOutControlBar();
        return;
    }
    // Any state other than playing ends up here, so pausing and stopping both show the play button
    // and halt the timer. Only a stop also brings the bars back.
    controls->pauseButton()->setHidden(true);
    controls->playButton()->setHidden(false);
    stopDurationTimer();
    if (playbackState() == platform::MPMoviePlaybackState::Stopped)
        controls->animateShow();
}

void LumoVideoCapturePlayerController::onLoadStateChanged()
{
    // The load state is a set of bits, so it is masked, not compared. The spinner is only started
    // here; the change to the playing state stops it.
    if (loadState() & platform::MPMovieLoadStateStalled)
        m_videoControl->indicatorView()->startAnimating();
}

void LumoVideoCapturePlayerController::onPlaybackFinished()
{
    // A file in which no media types were found is taken as one that failed to load. A file that
    // played to its end has media types and returns here, without the sheet.
    if (movieSourceType() != platform::MPMovieSourceType::File || movieMediaTypes() != platform::MPMovieMediaTypeMaskNone)
        return;
    auto weak = weakSelf();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle("视频文件加载错误", std::nullopt, { "重新加载" }, "退出",
        [weak](platform::UIActionSheet&, long index) {
            auto self = weak.lock();
            if (!self)
                return;
            // Index 0 is the reload button; any other index, the exit button's included, closes
            // the player.
            if (index == 0) {
                if (self->cleanLocalAndReloadVideo)
                    self->cleanLocalAndReloadVideo();
            } else {
                self->dismiss();
            }
        });
    sheet->showInView(view());
    m_loadErrorSheet = sheet;
}

void LumoVideoCapturePlayerController::setProgressSliderMaxMinValues()
{
    m_videoControl->progressSlider()->setMinimumValue(0);
    m_videoControl->progressSlider()->setMaximumValue(static_cast<float>(duration()));
}

// Both times are cut to whole seconds, so label and slider step together: 61.8 of 125.4 shows
// "01:01/02:05" with the slider at 61.
void LumoVideoCapturePlayerController::monitorVideoPlayback()
{
    double current = std::floor(currentPlaybackTime());
    double total = std::floor(duration());
    setTimeLabelValues(current, total);
    m_videoControl->progressSlider()->setValue(current);
}

// Only the total is cut to whole seconds here; the current time has to arrive that way.
std::string LumoVideoCapturePlayerController::timeLabelText(double current, double total)
{
    return movieMinutesSeconds(current) + "/" + movieMinutesSeconds(std::floor(total));
}

void LumoVideoCapturePlayerController::setTimeLabelValues(double current, double total)
{
    m_videoControl->timeLabel()->setText(timeLabelText(current, total));
}

void LumoVideoCapturePlayerController::startDurationTimer()
{
    // Stopping the old timer first keeps a single one running when the playing state is reported
    // twice in a row.
    stopDurationTimer();
    auto weak = weakSelf();
    m_durationTimer = platform::Timer::repeating(platform::secondsToDuration(kMonitorSeconds), [weak] {
        if (auto self = weak.lock())
            self->monitorVideoPlayback();
    });
}

void LumoVideoCapturePlayerController::stopDurationTimer()
{
    if (m_durationTimer)
        m_durationTimer->invalidate();
    m_durationTimer.reset();
}

void LumoVideoCapturePlayerController::playButtonClick()
{
    play();
    // The buttons swap at once instead of waiting for the state notification, which later sets
    // them the same way.
    m_videoControl->playButton()->setHidden(true);
    m_videoControl->pauseButton()->setHidden(false);
}

void LumoVideoCapturePlayerController::pauseButtonClick()
{
    pause();
    m_videoControl->playButton()->setHidden(false);
    m_videoControl->pauseButton()->setHidden(true);
}

void LumoVideoCapturePlayerController::fullScreenButtonClick()
{
    if (!m_isFullscreenMode)
        setDeviceOrientationLandscapeRight();
}

void LumoVideoCapturePlayerController::shrinkScreenButtonClick()
{
    if (m_isFullscreenMode)
        backOrientationPortrait();
}

// Pausing leads to a state change that stops the timer, which would otherwise pull the slider back
// to the playing position. The pending fade-out is dropped so the bar stays under the finger.
void LumoVideoCapturePlayerController::progressSliderTouchBegan()
{
    pause();
    m_videoControl->cancelAutoFadeOutControlBar();
}

// Only the label follows the drag; the seek itself waits for the touch to end.
void LumoVideoCapturePlayerController::progressSliderValueChanged()
{
    setTimeLabelValues(std::floor(m_videoControl->progressSlider()->value()), std::floor(duration()));
}

void LumoVideoCapturePlayerController::progressSliderTouchEnded()
{
    // The seek comes before play(), so playback resumes at the chosen second. The fade-out
    // cancelled at touch-down is then scheduled anew.
    setCurrentPlaybackTime(std::floor(m_videoControl->progressSlider()->value()));
    play();
    m_videoControl->autoFadeOutControlBar();
}

// With keepFrame false this is the turn out of portrait, which resizes and rotates; with true the
// view is already full screen and only its angle changes.
void LumoVideoCapturePlayerController::turnToFullScreen(double angle, bool keepFrame)
{
    // Turning from portrait happens once; turning between the landscapes
    // happens only in full screen.
    if (!keepFrame && m_isFullscreenMode)
        return;
    auto screen = platform::UIScreen::mainScreen().bounds().size;
    // Saved just on the way out of portrait and before the animation alters it; in a turn between
    // landscapes it would be overwritten with the full-screen frame.
    if (!keepFrame)
        m_originFrame = view()->frame();
    auto weak = weakSelf();
    platform::animateWithDuration(0.3,
        [this, screen, angle, keepFrame] {
            if (!keepFrame) {
                // The rotation is cleared first because UIKit leaves a view's frame undefined
                // under any other transform.
                view()->setTransform(platform::CGAffineTransform::identity());
                // On a 320 by 568 screen this gives x -124, y 124, width 568 and height 320. Its
                // centre is 160,284, the middle of the screen, so a quarter turn about it covers
                // the screen exactly.
                setFrame(CGRect((screen.width - screen.height) / 2, (screen.height - screen.width) / 2, screen.height,
                    screen.width));
            }
            view()->setTransform(platform::CGAffineTransform::rotation(angle));
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_isFullscreenMode = true;
            self->m_videoControl->fullScreenButton()->setHidden(true);
            self->m_videoControl->shrinkScreenButton()->setHidden(false);
            // Despite its name the callback runs after the turn has finished, when the mode flag
            // and the buttons are already changed.
            if (self->willChangeToFullscreenMode)
                self->willChangeToFullscreenMode();
        });
}

void LumoVideoCapturePlayerController::backOrientationPortrait()
{
    if (!m_isFullscreenMode)
        return;
    auto weak = weakSelf();
    platform::animateWithDuration(0.3,
        [this] {
            view()->setTransform(platform::CGAffineTransform::identity());
            // Relies on the frame that turnToFullScreen() saved, and again comes after the
            // transform is cleared.
            setFrame(m_originFrame);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_isFullscreenMode = false;
            self->m_videoControl->fullScreenButton()->setHidden(false);
            self->m_videoControl->shrinkScreenButton()->setHidden(true);
            if (self->willBackOrientationPortrait)
                self->willBackOrientationPortrait();
        });
}

void LumoVideoCapturePlayerController::onDeviceOrientationChange()
{
    auto orientation = static_cast<int>(platform::DeviceSensors::shared().orientation());
    // 1 goes back to portrait; 3 and 4 are the two landscapes, which enter full screen from
    // portrait and otherwise flip the picture if the last orientation was a different one.
    switch (orientation) {
    case 1: backOrientationPortrait(); break;
    case 3:
        if (!m_isFullscreenMode)
            setDeviceOrientationLandscapeRight();
        else if (s_moviePreviousOrientation != 3)
            setDeviceOrientationDownsetUp();
        break;
    case 4:
        if (!m_isFullscreenMode)
            setDeviceOrientationLandscapeLeft();
        else if (s_moviePreviousOrientation != 4)
            setDeviceOrientationUpsetDown();
        break;
    default: break;
    }
    // Stored last, as the cases compare with the previous value, and stored for ignored
    // orientations too: after 3, 5, 3 the second 3 calls the flip again, because 5 came between.
    s_moviePreviousOrientation = orientation;
}

std::optional<platform::Image> LumoVideoCapturePlayerController::thumbnailImageForVideo(const std::string& url, double atTime)
{
    std::string path = url.starts_with("file://") ? url.substr(7) : url;
    platform::NSError error;
    // The time is cut to a whole second, so 3.7 asks for the frame at 3. A failure is logged and
    // gives an empty optional.
    auto image = platform::videoThumbnail(path, std::trunc(atTime), 0, &error);
    if (!image) {
        platform::NSLog("thumbnailImageGenerationError %s", error.localizedDescription.c_str());
        return std::nullopt;
    }
    return image;
}

}
