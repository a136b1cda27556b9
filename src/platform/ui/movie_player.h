#pragma once

#include "platform/foundation/clock.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/ns_error.h"
#include "platform/foundation/timer.h"
#include "platform/media/image.h"
#include "platform/media/video_file.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sprout::platform {

enum class MPMoviePlaybackState {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
    Interrupted = 3,
    SeekingForward = 4,
    SeekingBackward = 5,
};

enum MPMovieLoadState : unsigned {
    MPMovieLoadStateUnknown = 0,
    MPMovieLoadStatePlayable = 1,
    MPMovieLoadStatePlaythroughOK = 2,
    MPMovieLoadStateStalled = 4,
};

enum class MPMovieSourceType {
    Unknown = 0,
    File = 1,
    Streaming = 2,
};

enum MPMovieMediaTypeMask : unsigned {
    MPMovieMediaTypeMaskNone = 0,
    MPMovieMediaTypeMaskVideo = 1,
    MPMovieMediaTypeMaskAudio = 2,
};

enum class MPMovieControlStyle {
    None = 0,
    Embedded = 1,
    Fullscreen = 2,
};

enum class MPMovieFinishReason {
    PlaybackEnded = 0,
    PlaybackError = 1,
    UserExited = 2,
};

// Posted on the main thread with the player (std::shared_ptr<
// MPMoviePlayerController>) as object.
inline constexpr const char* MPMoviePlayerPlaybackStateDidChangeNotification = "MPMoviePlayerPlaybackStateDidChangeNotification";
inline constexpr const char* MPMoviePlayerLoadStateDidChangeNotification = "MPMoviePlayerLoadStateDidChangeNotification";
inline constexpr const char* MPMoviePlayerReadyForDisplayDidChangeNotification = "MPMoviePlayerReadyForDisplayDidChangeNotification";
inline constexpr const char* MPMovieDurationAvailableNotification = "MPMovieDurationAvailableNotification";
// User info: the reason number under this key, and "error" (a text) for
// playback errors.
inline constexpr const char* MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
inline constexpr const char* MPMoviePlayerPlaybackDidFinishReasonUserInfoKey = "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

// The movie player. A content address (a file path, "file://" address or
// http(s) address) is opened with FFmpeg off the main thread; then the
// duration, the media types and the load state are known and announced.
// No picture is shown: playing time runs on the main run loop's clock and
// the end is a timer, so tests drive it with a virtual clock. Content
// without playable media ends playback with a playback error. Main thread.
class MPMoviePlayerController : public std::enable_shared_from_this<MPMoviePlayerController> {
public:
    MPMoviePlayerController();
    virtual ~MPMoviePlayerController();
    MPMoviePlayerController(const MPMoviePlayerController&) = delete;
    MPMoviePlayerController& operator=(const MPMoviePlayerController&) = delete;

    const std::string& contentURL() const { return m_contentURL; }
    // Stops what plays and opens the new content.
    void setContentURL(std::string url);

    MPMoviePlaybackState playbackState() const { return m_playbackState; }
    unsigned loadState() const { return m_loadState; }
    bool readyForDisplay() const { return m_readyForDisplay; }
    // Seconds; 0 until known.
    double duration() const { return m_duration; }
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);
    MPMovieSourceType movieSourceType() const { return m_sourceType; }
    void setMovieSourceType(MPMovieSourceType type) { m_sourceType = type; }
    unsigned movieMediaTypes() const { return m_mediaTypes; }
    MPMovieControlStyle controlStyle() const { return m_controlStyle; }
    void setControlStyle(MPMovieControlStyle style) { m_controlStyle = style; }
    bool shouldAutoplay() const { return m_shouldAutoplay; }
    void setShouldAutoplay(bool autoplay) { m_shouldAutoplay = autoplay; }
    const std::shared_ptr<UIView>& view() const { return m_view; }

    void prepareToPlay();
    // Plays once the content is open (at once when it already is).
    void play();
    void pause();
    // Back to the start; no finish notification.
    void stop();

    // The picture at a time of the content (a local file); null when none
    // can be made.
    std::optional<Image> thumbnailImageAtTime(double seconds) const;

    // The network stalls or recovers (tests, the terminal): sets or clears
    // the stalled bit and announces it.
    void setStalled(bool stalled);

private:
    void open();
    void opened(std::uint64_t generation, const std::optional<VideoInfo>& info, const std::string& error);
    void startPlaying();
    void setPlaybackState(MPMoviePlaybackState state);
    void reachedEnd();
    void post(const char* name, UserInfo userInfo = {});
    std::string localPath() const;

    std::string m_contentURL;
    std::shared_ptr<UIView> m_view;
    std::shared_ptr<Timer> m_endTimer;
    MPMoviePlaybackState m_playbackState { MPMoviePlaybackState::Stopped };
    unsigned m_loadState { MPMovieLoadStateUnknown };
    MPMovieSourceType m_sourceType { MPMovieSourceType::Unknown };
    unsigned m_mediaTypes { MPMovieMediaTypeMaskNone };
    MPMovieControlStyle m_controlStyle { MPMovieControlStyle::Embedded };
    bool m_shouldAutoplay { true };
    bool m_readyForDisplay { false };
    bool m_opening { false };
    bool m_opened { false };
    bool m_wantsPlay { false };
    std::uint64_t m_generation { 0 };
    double m_duration { 0 };
    double m_position { 0 };
    TimePoint m_resumedAt {};
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::MPMoviePlaybackState;
using platform::MPMoviePlayerController;
}
