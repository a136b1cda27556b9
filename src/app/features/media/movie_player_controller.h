#pragma once

// The movie player: the platform's player with its own controls off and the
// control bar on top, laid straight over the key window. It fades in and
// out, turns to landscape full screen (by its button or the device) and
// back, keeps the buttons, slider and time label in step with playback, and
// offers "重新加载" or "退出" when a local file holds no playable media.
// Main thread.

#include "app/features/media/movie_player_control_view.h"

#include "platform/foundation/timer.h"
#include "platform/media/image.h"
#include "platform/ui/movie_player.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

class LumoVideoCapturePlayerController : public platform::MPMoviePlayerController {
public:
    static constexpr double kMonitorSeconds = 0.2;

    // A player set up and observing (the platform's init).
    static std::shared_ptr<LumoVideoCapturePlayerController> make();
    LumoVideoCapturePlayerController();
    ~LumoVideoCapturePlayerController() override;

    std::function<void()> dimissCompleteBlock;
    std::function<void()> willBackOrientationPortrait;
    std::function<void()> willChangeToFullscreenMode;
    std::function<void()> playerReadyForDisplay;
    std::function<void()> cleanLocalAndReloadVideo;

    void setFrame(const platform::CGRect& frame);
    // Stops, takes the address and plays.
    void setPlayerContentURL(const std::string& url);
    void reloadLocalVideo(const std::string& url);
    void showInWindow();
    void dismiss();
    void cancelListeningRotating();

    // Button and slider actions.
    void playButtonClick();
    void pauseButtonClick();
    void closeButtonClick() { dismiss(); }
    void fullScreenButtonClick();
    void shrinkScreenButtonClick();
    void progressSliderTouchBegan();
    void progressSliderValueChanged();
    void progressSliderTouchEnded();

    // "mm:ss/mm:ss" of the two times in seconds.
    static std::string timeLabelText(double current, double total);
    static std::optional<platform::Image> thumbnailImageForVideo(const std::string& url, double atTime);

    bool isFullscreenMode() const { return m_isFullscreenMode; }
    const platform::CGRect& originFrame() const { return m_originFrame; }
    const std::shared_ptr<LumoVideoPlayerControlView>& videoControl() const { return m_videoControl; }
    bool hasDurationTimer() const { return m_durationTimer != nullptr; }
    // The load-error sheet while it is up.
    std::shared_ptr<platform::UIActionSheet> loadErrorSheet() const { return m_loadErrorSheet.lock(); }

    // The last device orientation any player saw (process-wide).
    static int previousOrientation();
    static void resetPreviousOrientationForTesting();

private:
    void setUp();
    void onPlaybackStateChanged();
    void onLoadStateChanged();
    void onPlaybackFinished();
    void onDeviceOrientationChange();
    void setProgressSliderMaxMinValues();
    void monitorVideoPlayback();
    void setTimeLabelValues(double current, double total);
    void startDurationTimer();
    void stopDurationTimer();
    void turnToFullScreen(double angle, bool keepFrame);
    void backOrientationPortrait();
    void setDeviceOrientationLandscapeRight() { turnToFullScreen(M_PI_2, false); }
    void setDeviceOrientationLandscapeLeft() { turnToFullScreen(-M_PI_2, false); }
    void setDeviceOrientationUpsetDown() { turnToFullScreen(3 * M_PI_2, true); }
    void setDeviceOrientationDownsetUp() { turnToFullScreen(-3 * M_PI_2, true); }
    std::weak_ptr<LumoVideoCapturePlayerController> weakSelf();

    bool m_isFullscreenMode { false };
    std::shared_ptr<LumoVideoPlayerControlView> m_videoControl;
    std::shared_ptr<platform::Timer> m_durationTimer;
    platform::CGRect m_frame {};
    platform::CGRect m_originFrame {};
    std::weak_ptr<platform::UIActionSheet> m_loadErrorSheet;
    bool m_listeningRotation { false };
};

}
