/*
 * Opens a film on a background queue, takes the result back on the main queue, and then keeps the
 * playback position by arithmetic on the run loop's time. While playing, the position is
 * m_position plus the time since m_resumedAt, and a single-shot timer marks the end; otherwise
 * m_position alone holds it. A play asked for before the content is open waits in m_wantsPlay
 * until opened() acts on it.
 */
#include "platform/ui/movie_player.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"

#include <algorithm>

namespace sprout::platform {

MPMoviePlayerController::MPMoviePlayerController() : m_view(std::make_shared<UIView>())
{
    // The film shows on black, as the phone's player shows it, whatever
    // of the view its picture leaves.
    m_view->setBackgroundColor(UIColor::blackColor());
}

MPMoviePlayerController::~MPMoviePlayerController()
{
    if (m_endTimer)
        m_endTimer->invalidate();
}

std::string MPMoviePlayerController::localPath() const
{
    if (m_contentURL.starts_with("file://"))
        return m_contentURL.substr(7);
    if (m_contentURL.find("://") == std::string::npos)
        return m_contentURL;
    return {};
}

void MPMoviePlayerController::setContentURL(std::string url)
{
    // This must come before the autoplay check below, because stop() clears m_wantsPlay.
    stop();
    // Marks an open still under way as outdated. If the first content (generation 1) answers after
    // the second was set (generation 2), opened() drops the answer.
    ++m_generation;
    m_contentURL = std::move(url);
    m_opened = false;
    m_opening = false;
    m_duration = 0;
    m_mediaTypes = MPMovieMediaTypeMaskNone;
    m_loadState = MPMovieLoadStateUnknown;
    m_readyForDisplay = false;
    bool remote = m_contentURL.starts_with("http://") || m_contentURL.starts_with("https://");
    m_sourceType = remote ? MPMovieSourceType::Streaming : MPMovieSourceType::File;
    if (m_shouldAutoplay)
        m_wantsPlay = true;
    open();
}

void MPMoviePlayerController::prepareToPlay()
{
    open();
}

void MPMoviePlayerController::open()
{
    // Content is opened once, so repeated calls to play() or prepareToPlay() start no second
    // probe. A failed open counts as opened too; setting the content again is what allows another
    // try.
    if (m_opening || m_opened || m_contentURL.empty())
        return;
    m_opening = true;
    std::uint64_t generation = m_generation;
    std::string local = localPath();
    std::string address = local.empty() ? m_contentURL : local;
    bool remote = local.empty();
    // The weak pointer lets the player go away while the probe runs; the result is then dropped.
    std::weak_ptr<MPMoviePlayerController> weakSelf = weak_from_this();
    // Opening may read the network; it never blocks the main thread.
    dispatchAsyncGlobal([weakSelf, generation, address, remote] {
        NSError error;
        std::optional<VideoInfo> info;
        // A scheme other than file, http or https is not probed and ends as a playback error.
        if (!remote || address.starts_with("http://") || address.starts_with("https://"))
            info = probeVideo(address, &error);
        else
            error.localizedDescription = "unsupported address";
        dispatchAsyncMain([weakSelf, generation, info, text = error.localizedDescription] {
            if (auto self = weakSelf.lock())
                self->opened(generation, info, text);
        });
    });
}

void MPMoviePlayerController::opened(std::uint64_t generation, const std::optional<VideoInfo>& info,
                                     const std::string& error)
{
    if (generation != m_generation)
        return;
    m_opening = false;
    m_opened = true;
    if (!info) {
        // No playable media: the load ends as a playback error.
        m_mediaTypes = MPMovieMediaTypeMaskNone;
        m_wantsPlay = false;
        setPlaybackState(MPMoviePlaybackState::Stopped);
        post(MPMoviePlayerPlaybackDidFinishNotification,
             { { MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<int>(MPMovieFinishReason::PlaybackError) },
               { "error", error } });
        return;
    }
    m_duration = info->duration;
    m_mediaTypes = MPMovieMediaTypeMaskVideo | (info->hasAudio ? MPMovieMediaTypeMaskAudio : 0u);
    m_loadState = MPMovieLoadStatePlayable | MPMovieLoadStatePlaythroughOK;
    post(MPMovieDurationAvailableNotification);
    post(MPMoviePlayerLoadStateDidChangeNotification);
    m_readyForDisplay = true;
    post(MPMoviePlayerReadyForDisplayDidChangeNotification);
    if (m_wantsPlay)
        startPlaying();
}

void MPMoviePlayerController::play()
{
    if (!m_opened) {
        m_wantsPlay = true;
        open();
        return;
    }
    // After a failed open there are no media types, so play() does nothing.
    if (m_mediaTypes != MPMovieMediaTypeMaskNone)
        startPlaying();
}

void MPMoviePlayerController::startPlaying()
{
    m_wantsPlay = false;
    if (m_playbackState == MPMoviePlaybackState::Playing)
        return;
    // A film that ran to its end starts over from 0.
    if (m_position >= m_duration)
        m_position = 0;
    m_resumedAt = RunLoop::main().now();
    if (m_endTimer)
        m_endTimer->invalidate();
    std::weak_ptr<MPMoviePlayerController> weakSelf = weak_from_this();
    // The timer covers only what is left: from 4 s into a 10 s film it fires after 6 s. A seek or
    // a pause therefore has to cancel it.
    m_endTimer = Timer::singleShot(secondsToDuration(m_duration - m_position), [weakSelf] {
        if (auto self = weakSelf.lock())
            self->reachedEnd();
    });
    setPlaybackState(MPMoviePlaybackState::Playing);
}

double MPMoviePlayerController::currentPlaybackTime() const
{
    if (m_playbackState != MPMoviePlaybackState::Playing)
        return m_position;
    double elapsed = std::chrono::duration<double>(RunLoop::main().now() - m_resumedAt).count();
    // Resumed at 4 s and asked 3 s later, this gives 7. The cap holds the time at the duration if
    // the end timer fires late.
    return std::min(m_duration, m_position + elapsed);
}

void MPMoviePlayerController::setCurrentPlaybackTime(double seconds)
{
    bool playing = m_playbackState == MPMoviePlaybackState::Playing;
    // Pausing and starting again replaces the end timer and m_resumedAt to suit the new position;
    // observers see Paused, then Playing.
    if (playing)
        pause();
    // The duration is 0 until the content is open, so an earlier seek lands on 0.
    m_position = std::clamp(seconds, 0.0, m_duration);
    if (playing)
        startPlaying();
}

void MPMoviePlayerController::pause()
{
    m_wantsPlay = false;
    if (m_playbackState != MPMoviePlaybackState::Playing)
        return;
    // Must be read before the state changes: once it is no longer Playing, currentPlaybackTime()
    // returns the stored m_position without the elapsed time.
    m_position = currentPlaybackTime();
    if (m_endTimer)
        m_endTimer->invalidate();
    setPlaybackState(MPMoviePlaybackState::Paused);
}

void MPMoviePlayerController::stop()
{
    m_wantsPlay = false;
    // With the timer cancelled reachedEnd() is not run, which is why stop() posts no finish
    // notification.
    if (m_endTimer)
        m_endTimer->invalidate();
    m_position = 0;
    setPlaybackState(MPMoviePlaybackState::Stopped);
}

void MPMoviePlayerController::reachedEnd()
{
    if (m_playbackState != MPMoviePlaybackState::Playing)
        return;
    // The position stays at the end until the next start rewinds it. The state change is posted
    // before the finish notification.
    m_position = m_duration;
    setPlaybackState(MPMoviePlaybackState::Stopped);
    post(MPMoviePlayerPlaybackDidFinishNotification,
         { { MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<int>(MPMovieFinishReason::PlaybackEnded) } });
}

void MPMoviePlayerController::setPlaybackState(MPMoviePlaybackState state)
{
    if (m_playbackState == state)
        return;
    m_playbackState = state;
    post(MPMoviePlayerPlaybackStateDidChangeNotification);
}

void MPMoviePlayerController::setStalled(bool stalled)
{
    unsigned before = m_loadState;
    m_loadState = stalled ? (m_loadState | MPMovieLoadStateStalled) : (m_loadState & ~MPMovieLoadStateStalled);
    // Only a real change is announced: stalling turns 3 into 7 and recovering turns it back, while
    // a second stall in a row posts nothing.
    if (m_loadState != before)
        post(MPMoviePlayerLoadStateDidChangeNotification);
}

std::optional<Image> MPMoviePlayerController::thumbnailImageAtTime(double seconds) const
{
    std::string local = localPath();
    if (local.empty())
        return std::nullopt;
    return videoThumbnail(local, seconds, 0, nullptr);
}

void MPMoviePlayerController::post(const char* name, UserInfo userInfo)
{
    // A player made without a shared owner is announced without itself.
    std::any object;
    if (auto self = weak_from_this().lock())
        object = self;
    NotificationCenter::defaultCenter().postNotificationName(name, std::move(object), std::move(userInfo));
}

}
