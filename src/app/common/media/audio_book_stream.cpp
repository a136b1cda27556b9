/*
 * Translates the states of an AudioStreamer into the player's own codes and hands them to the
 * callbacks. Each playFromURL builds a fresh streamer, hooks report() to its state changes and
 * starts it; pause and stop are passed on, and their outcome comes back later through the same
 * hook. A replaced streamer is unhooked before it is stopped, so it cannot report into the new
 * run.
 */
#include "app/common/media/audio_book_stream.h"

#include "app/common/media/audio_streamer.h"

#include <algorithm>
#include <mutex>

namespace sprout {

namespace {

// make() runs the factory with this lock held, so a factory must not call make() or setFactory()
// itself.
std::mutex s_audioBookStreamFactoryMutex;
AudioBookStream::Factory s_audioBookStreamFactory;

// The player's codes from the streamer's states. A run that ends reports
// how it ended: completed, failed, or stopped.
class StreamerAudioBookStream final : public AudioBookStream {
public:
    ~StreamerAudioBookStream() override
    {
        // The handler holds a bare this. Clearing it first means that reports still queued for the
        // main thread find nothing to call.
        if (m_streamer) {
            m_streamer->onStateChange = nullptr;
            m_streamer->stop();
        }
    }

    void playFromURL(const std::string& url) override
    {
        if (m_streamer) {
            m_streamer->onStateChange = nullptr;
            m_streamer->stop();
        }
        m_url = url;
        m_streamer = AudioStreamer::initWithURL(url);
        // The player decides what an interruption does to the book.
        m_streamer->setHandlesInterruptions(false);
        // A bare pointer, because a shared one kept in the streamer's own handler would hold the
        // streamer alive for good.
        auto* streamer = m_streamer.get();
        m_streamer->onStateChange = [this, streamer](AudioStreamerState state) { report(*streamer, state); };
        m_streamer->start();
    }

    void pause() override
    {
        if (m_streamer)
            m_streamer->pause();
    }

    void stop() override
    {
        // An idle streamer has no further change to report, so the stop is answered here;
        // otherwise the answer comes from report() once the worker is idle.
        if (!m_streamer || m_streamer->isIdle()) {
            if (onStateChanged)
                onStateChanged(AudioBookStreamStopped);
            return;
        }
        m_streamer->stop();
    }

    bool isPlaying() const override
    {
        return m_streamer && (m_streamer->isPlaying() || m_streamer->state() == ASStateFlushingAtEnd);
    }
    std::optional<std::string> url() const override { return m_url; }
    void clearURL() override { m_url.reset(); }
    double playbackTime() const override { return m_streamer ? m_streamer->progress() : 0; }
    double duration() const override { return m_streamer ? m_streamer->duration() : 0; }

private:
    void report(AudioStreamer& streamer, AudioStreamerState state)
    {
        std::int64_t code = -1;
        switch (state) {
        case ASStateStartingThread: code = AudioBookStreamRetrievingURL; break;
        case ASStateWaitingForData:
        case ASStateWaitingForQueueStart:
        case ASStateBuffering: code = AudioBookStreamBuffering; break;
        case ASStateFlushingAtEnd: code = AudioBookStreamEndOfFile; break;
        case ASStatePlaying: code = AudioBookStreamPlaying; break;
        case ASStatePaused: code = AudioBookStreamPaused; break;
        case ASStateStopping:
            // A stop for a seek is told at once. A final one leaves the code at -1 and is told
            // from the idle state, when the outcome is known.
            if (streamer.stopReason() == AS_STOPPING_TEMPORARILY)
                code = AudioBookStreamSeeking;
            break;
        case ASStateStopped: break;
        case ASStateIdle:
            // The error is checked first, since a failure outside playback leaves the stop reason
            // as it was.
            if (streamer.errorCode() != AS_NO_ERROR) {
                if (onFailed)
                    onFailed(AudioStreamer::stringForErrorCode(streamer.errorCode()));
                code = AudioBookStreamFailed;
            } else if (streamer.stopReason() == AS_STOPPING_EOF) {
                code = AudioBookStreamPlaybackCompleted;
            } else {
                code = AudioBookStreamStopped;
            }
            break;
        }
        if (code >= 0 && onStateChanged)
            onStateChanged(code);
        if (code == AudioBookStreamPlaybackCompleted && onCompleted)
            onCompleted();
    }

    std::shared_ptr<AudioStreamer> m_streamer;
    std::optional<std::string> m_url;
};

}

std::unique_ptr<AudioBookStream> AudioBookStream::make()
{
    {
        std::lock_guard lock(s_audioBookStreamFactoryMutex);
        if (s_audioBookStreamFactory)
            return s_audioBookStreamFactory();
    }
    return std::make_unique<StreamerAudioBookStream>();
}

void AudioBookStream::setFactory(Factory factory)
{
    std::lock_guard lock(s_audioBookStreamFactoryMutex);
    s_audioBookStreamFactory = std::move(factory);
}

}
