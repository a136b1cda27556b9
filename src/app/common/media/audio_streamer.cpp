/*
 * Downloads an MP3 over HTTP on a worker thread, cuts it into packets, packs these into a ring of
 * buffers and plays them through an AudioOutputQueue. The worker runs openReadStream, then
 * readLoop until a stop, an error or the end of the data, then cleanup, which ends in the idle
 * state. Commands from other threads change state or set a request under m_mutex, then wake the
 * worker, which carries out seeks itself. m_bufferMutex guards the use marks of the buffers and
 * the interrupt count; where both locks are needed, m_mutex is taken first. State changes reach
 * the listener later, on the main thread.
 */
#include "app/common/media/audio_streamer.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/audio_session.h"
#include "platform/media/http_read_stream.h"
#include "platform/media/mp3_frame_parser.h"
#include "platform/ui/alert.h"
#include "platform/ui/localized.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace sprout {

namespace {

std::atomic<AudioOutputQueue::Speed> s_audioStreamerDefaultSpeed { AudioOutputQueue::Speed::Real };

std::string audioStreamerMinutesSeconds(double seconds, const char* sign)
{
    // The fraction is cut off, not rounded: 65.9 becomes 65 and prints as "1:05" after the sign.
    auto whole = static_cast<long>(seconds);
    long minutes = whole / 60;
    long rest = whole % 60;
    if (rest < 0) {
        // "-0:05" rather than "0:-5" for a position just past the end.
        minutes = -((-whole) / 60);
        rest = (-whole) % 60;
        // The sign is turned round, so a remaining time of -5, asked for with "-", prints as
        // "0:05".
        sign = *sign ? "" : "-";
    }
    char text[48];
    std::snprintf(text, sizeof text, "%s%ld:%02ld", sign, minutes, rest);
    return text;
}

}

std::shared_ptr<AudioStreamer> AudioStreamer::initWithURL(std::string url)
{
    // Shared ownership is required: start() calls shared_from_this(), which throws on a streamer
    // that no shared_ptr owns.
    return std::make_shared<AudioStreamer>(std::move(url));
}

AudioStreamer::AudioStreamer(std::string url)
    : m_url(std::move(url))
    , m_sink(platform::AudioSink::defaultSink())
    , m_speed(s_audioStreamerDefaultSpeed.load())
{
}

AudioStreamer::~AudioStreamer()
{
    // The worker holds the streamer while it runs, so by now it has ended.
    if (m_observing)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Sink and speed are read when createQueue() builds a queue, at the first packet of a run. A call
// after that leaves the running queue as it is and counts for the next one.
void AudioStreamer::setOutput(std::shared_ptr<platform::AudioSink> sink, AudioOutputQueue::Speed speed)
{
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
    m_speed = speed;
}

void AudioStreamer::setDefaultOutputSpeed(AudioOutputQueue::Speed speed)
{
    // The constructor copies this value, so streamers that already exist keep their speed.
    s_audioStreamerDefaultSpeed = speed;
}

// --- State ---------------------------------------------------------------

void AudioStreamer::setState(AudioStreamerState state)
{
    // Callers hold m_mutex. Many of them set m_stopReason just after this call; a listener still
    // sees the right reason, because stopReason() needs the same lock and so waits until both are
    // written.
    if (m_state == state)
        return;
    m_state = state;
    m_stateChanged.notify_all();
    // The weak reference keeps a queued report from prolonging the streamer's life. The report
    // carries the state as it was set here, while state() may have moved on by the time it is
    // delivered.
    std::weak_ptr<AudioStreamer> weak = weak_from_this();
    platform::dispatchAsyncMain([weak, state] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->onStateChange)
            self->onStateChange(state);
        platform::NotificationCenter::defaultCenter().postNotificationName(ASStatusChangedNotification, self);
    });
}

AudioStreamerState AudioStreamer::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

AudioStreamerStopReason AudioStreamer::stopReason() const
{
    std::lock_guard lock(m_mutex);
    return m_stopReason;
}

AudioStreamerErrorCode AudioStreamer::errorCode() const
{
    std::lock_guard lock(m_mutex);
    return m_errorCode;
}

std::uint32_t AudioStreamer::bitRate() const
{
    std::lock_guard lock(m_mutex);
    return m_bitRate;
}

void AudioStreamer::setBitRate(std::uint32_t bitRate)
{
    std::lock_guard lock(m_mutex);
    m_bitRate = bitRate;
}

std::map<std::string, std::string> AudioStreamer::httpHeaders() const
{
    std::lock_guard lock(m_mutex);
    return m_httpHeaders;
}

std::int64_t AudioStreamer::seekByteOffset() const
{
    std::lock_guard lock(m_mutex);
    // This is the start of the latest request, not m_seekByteOffset, so it stays readable after
    // cleanup() has reset the other.
    return m_lastRangeStart;
}

std::size_t AudioStreamer::outputBufferBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_queue ? m_queue->allocatedBytes() : 0;
}

bool AudioStreamer::isPlaying() const { return state() == ASStatePlaying; }
bool AudioStreamer::isPaused() const { return state() == ASStatePaused; }
bool AudioStreamer::isIdle() const { return state() == ASStateIdle; }

bool AudioStreamer::isWaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_state == ASStateStartingThread || m_state == ASStateWaitingForData ||
        m_state == ASStateWaitingForQueueStart || m_state == ASStateBuffering;
}

bool AudioStreamer::isFinishing() const
{
    std::lock_guard lock(m_mutex);
    return isFinishingLocked();
}

bool AudioStreamer::isFinishingLocked() const
{
    // An error counts as finishing until the worker is idle. A stop made for a seek does not
    // count, since the same worker goes on from the new place.
    return (m_errorCode != AS_NO_ERROR && m_state != ASStateIdle) ||
        ((m_state == ASStateStopping || m_state == ASStateStopped) && m_stopReason != AS_STOPPING_TEMPORARILY);
}

bool AudioStreamer::runLoopShouldExitLocked() const
{
    // Narrower than isFinishingLocked(): while a stop is still in the stopping state the worker
    // stays in its loop, and it leaves once the state is stopped or an error is recorded.
    return m_errorCode != AS_NO_ERROR || (m_state == ASStateStopped && m_stopReason != AS_STOPPING_TEMPORARILY);
}

void AudioStreamer::interruptWaits()
{
    {
        // A counter needs no reset: each wait notes its value at the start and ends when it
        // differs, so one step releases all current waiters. It changes under the lock, so the
        // step cannot slip in between a waiter's check and its sleep.
        std::lock_guard lock(m_bufferMutex);
        ++m_interrupts;
    }
    m_bufferReady.notify_all();
}

std::string AudioStreamer::stringForErrorCode(std::int32_t code)
{
    switch (code) {
    case AS_NO_ERROR: return "No error.";
    case AS_NETWORK_CONNECTION_FAILED: return "Network connection failed";
    case AS_FILE_STREAM_GET_PROPERTY_FAILED: return "File stream get property failed.";
    case AS_FILE_STREAM_SEEK_FAILED: return "File stream seek failed.";
    case AS_FILE_STREAM_PARSE_BYTES_FAILED: return "Parse bytes failed.";
    case AS_FILE_STREAM_OPEN_FAILED: return "Open audio file stream failed.";
    case AS_FILE_STREAM_CLOSE_FAILED: return "Close audio file stream failed.";
    case AS_AUDIO_DATA_NOT_FOUND: return "No audio data found.";
    case AS_AUDIO_QUEUE_CREATION_FAILED: return "Audio queue creation failed.";
    case AS_AUDIO_QUEUE_BUFFER_ALLOCATION_FAILED: return "Audio buffer allocation failed.";
    case AS_AUDIO_QUEUE_ENQUEUE_FAILED: return "Queueing of audio buffer failed.";
    case AS_AUDIO_QUEUE_ADD_LISTENER_FAILED: return "Audio queue add listener failed.";
    case AS_AUDIO_QUEUE_REMOVE_LISTENER_FAILED: return "Audio queue remove listener failed.";
    case AS_AUDIO_QUEUE_START_FAILED: return "Audio queue start failed.";
    case AS_AUDIO_QUEUE_PAUSE_FAILED: return "Audio queue dispose failed.";
    case AS_AUDIO_QUEUE_BUFFER_MISMATCH: return "Audio queue buffers don't match.";
    case AS_AUDIO_QUEUE_DISPOSE_FAILED: return "Audio queue dispose failed.";
    case AS_AUDIO_QUEUE_STOP_FAILED: return "Audio queue stop failed.";
    case AS_AUDIO_QUEUE_FLUSH_FAILED: return "Audio queue flush failed.";
    case AS_GET_AUDIO_TIME_FAILED: return "Audio queue get current time failed.";
    case AS_AUDIO_BUFFER_TOO_SMALL: return "Audio packets are larger than kAQDefaultBufSize.";
    default: return "Audio playback failed";
    }
}

std::string AudioStreamer::hintForFileExtension(std::string_view url)
{
    // The query and fragment go first, then the folders, so that their dots are not taken for the
    // extension. "dir.v2/book.mp3?x=1.wav" gives "MPG3", and "dir.v2/book" has no extension left
    // and gives "adts".
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    auto slash = path.rfind('/');
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    auto dot = path.rfind('.');
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    static const std::map<std::string_view, const char*> hints = {
        { "mp3", "MPG3" }, { "wav", "WAVE" }, { "aifc", "AIFC" }, { "aiff", "AIFF" },
        { "m4a", "m4af" }, { "mp4", "mp4f" }, { "caf", "caff" },
    };
    // The comparison is case-sensitive, so "MP3" in capitals also ends at "adts".
    auto found = hints.find(extension);
    return found == hints.end() ? "adts" : found->second;
}

// --- Commands --------------------------------------------------------------

void AudioStreamer::start()
{
    std::unique_lock lock(m_mutex);
    if (m_state == ASStatePaused) {
        // pause() takes the lock itself and resumes a paused stream, so the lock must be released
        // first.
        lock.unlock();
        pause();
        return;
    }
    // A second start during a run does nothing. The error code outlives cleanup(), so a failed
    // streamer is not started again.
    if (m_state != ASStateIdle || m_errorCode != AS_NO_ERROR)
        return;
    // The observer is added once and stays through later runs until the destructor removes it. It
    // holds the streamer weakly, as a shared reference would keep that destructor from ever
    // running.
    if (!m_observing) {
        m_observing = true;
        std::weak_ptr<AudioStreamer> weak = weak_from_this();
        platform::NotificationCenter::defaultCenter().addObserver(this, platform::AVAudioSessionInterruptionNotification,
            [weak](const platform::Notification& note) {
                auto self = weak.lock();
                auto found = note.userInfo.find(platform::AVAudioSessionInterruptionTypeKey);
                if (self && found != note.userInfo.end() && found->second.is_number())
                    self->handleInterruption(found->second.get<int>());
            });
    }
    setState(ASStateStartingThread);
    // The thread owns a reference, so the streamer outlives the worker even if its user drops it.
    // The thread is detached; stop() learns of its end from the idle state, not from a join.
    auto self = shared_from_this();
    std::thread([self] { self->startInternal(self); }).detach();
}

void AudioStreamer::pause()
{
    // A toggle between playing and paused. In other states, buffering included, it changes
    // nothing, so callers that want one direction must check the state first.
    std::lock_guard lock(m_mutex);
    if (m_state == ASStatePlaying && m_queue) {
        m_queue->pause();
        setState(ASStatePaused);
    } else if (m_state == ASStatePaused && m_queue) {
        m_queue->start();
        setState(ASStatePlaying);
    }
}

// Marks the stop under the lock, wakes the worker from its waits and its read, then blocks until
// it is idle or the limit has passed. The worker must not call this itself, since it would be
// waiting for its own end.
void AudioStreamer::stop()
{
    std::shared_ptr<AudioOutputQueue> queue;
    std::shared_ptr<HttpReadStream> stream;
    {
        std::lock_guard lock(m_mutex);
        // The range test depends on the order in which the states are declared. Within it the
        // queue has to be stopped first, so the state passes through stopping; elsewhere it goes
        // straight to stopped.
        if (m_queue && m_state >= ASStateWaitingForQueueStart && m_state <= ASStatePaused) {
            setState(ASStateStopping);
            m_stopReason = AS_STOPPING_USER_ACTION;
            queue = m_queue;
        } else if (m_state != ASStateIdle) {
            setState(ASStateStopped);
            m_stopReason = AS_STOPPING_USER_ACTION;
        }
        // A seek still pending would make the worker open another stream.
        m_seekWasRequested = false;
        stream = m_stream;
    }
    interruptWaits();
    // The queue hands its buffers back while it stops, so it is stopped
    // outside the lock the hand-back takes.
    if (queue) {
        queue->stop();
        std::lock_guard lock(m_mutex);
        // The lock was free while the queue stopped, and a worker that met an error may already be
        // idle. Writing stopped over idle would leave the wait below without its end.
        if (m_state == ASStateStopping)
            setState(ASStateStopped);
    }
    if (stream)
        stream->close();
    std::unique_lock lock(m_mutex);
    // Returns at once if the worker is idle already. After the limit the caller goes on, and the
    // worker finishes on its own reference.
    if (!m_stateChanged.wait_for(lock, kStopWaitLimit, [this] { return m_state == ASStateIdle; }))
        platform::NSLog("AudioStreamer: the worker is still cleaning up after %lld s",
            static_cast<long long>(kStopWaitLimit.count()));
}

// Only leaves a request; readLoop() carries it out at the top of its next turn. Several requests
// before then collapse into the last one.
void AudioStreamer::seekToTime(double seconds)
{
    std::shared_ptr<HttpReadStream> stream;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == ASStateIdle)
            return;
        // Set before the stream is closed, so that the worker takes the broken-off read for a seek
        // and not for an error or the end of the file.
        m_seekWasRequested = true;
        m_requestedSeekTime = seconds;
        // Without a length and a bit rate the seek cannot be placed; the
        // download goes on and the request is dropped by the worker.
        if (calculatedBitRateLocked() != 0 && m_fileLength >= 1)
            stream = m_stream;
    }
    // Wake the worker from a blocked read or a wait for a buffer, so the
    // seek does not wait for the old download.
    interruptWaits();
    if (stream)
        stream->close();
}

// --- Position ----------------------------------------------------------------

double AudioStreamer::calculatedBitRateLocked() const
{
    // Past 50 packets the measured average replaces the set bit rate. With 384 bytes per packet
    // and 1152 samples at 48000 Hz, a packet lasts 0.024 s, so the rate is 384 * 8 / 0.024 =
    // 128000 bits per second.
    if (m_packetDuration != 0 && m_processedPacketsCount > 50) {
        auto averagePacketBytes = static_cast<double>(m_processedPacketsSizeTotal / m_processedPacketsCount);
        return averagePacketBytes * 8 / m_packetDuration;
    }
    return m_bitRate;
}

double AudioStreamer::calculatedBitRate() const
{
    std::lock_guard lock(m_mutex);
    return calculatedBitRateLocked();
}

double AudioStreamer::durationLocked() const
{
    double rate = calculatedBitRateLocked();
    // Zero stands for an unknown length, and it also keeps the division below from a zero rate.
    if (rate == 0 || m_fileLength == 0)
        return 0;
    // The factor 0.125 turns bits into bytes. With 1600500 bytes, sound from byte 500 and 128000
    // bits per second, this is 1600000 / 16000 = 100 seconds.
    return static_cast<double>(m_fileLength - m_dataOffset) / (rate * 0.125);
}

double AudioStreamer::duration() const
{
    std::lock_guard lock(m_mutex);
    return durationLocked();
}

double AudioStreamer::progress()
{
    std::lock_guard lock(m_mutex);
    // Outside these states the last computed position is returned, so it stays readable after the
    // queue is gone.
    bool running = m_state == ASStatePlaying || m_state == ASStateBuffering || m_state == ASStatePaused ||
        m_state == ASStateStopping;
    if (m_sampleRate > 0 && running && m_queue) {
        // The queue's clock is measured from its reading at the last seek. After a seek to 25 s
        // with a base of 12, a clock at 15 gives 25 + 3 = 28 s.
        double played = m_queue->currentTime() - m_queueTimeBase;
        m_lastProgress = std::max(0.0, m_seekTime + played);
    }
    return m_lastProgress;
}

std::string AudioStreamer::currentTime()
{
    return audioStreamerMinutesSeconds(progress(), "");
}

std::string AudioStreamer::totalTime()
{
    // What comes out is the time left, with a minus: a length of 100 s at position 35 gives
    // "-1:05".
    double position = progress();
    return audioStreamerMinutesSeconds(duration() - position, "-");
}

// --- Worker ------------------------------------------------------------------

void AudioStreamer::startInternal(const std::shared_ptr<AudioStreamer>&)
{
    {
        std::lock_guard lock(m_mutex);
        // A stop may arrive before this thread gets going. Nothing is open yet, so going idle is
        // enough, and it ends the wait in stop().
        if (m_state == ASStateStopping || m_state == ASStateStopped) {
            setState(ASStateIdle);
            return;
        }
        if (m_state != ASStateStartingThread) {
            platform::NSLog("### Not starting audio thread. State code is: %d", static_cast<int>(m_state));
            setState(ASStateIdle);
            return;
        }
    }
    auto& session = AVAudioSession::sharedInstance();
    session.setCategory(platform::AVAudioSessionCategoryPlayback);
    if (!session.setActive(true))
        platform::NSLog("AudioStreamer: the audio session could not be activated");
    // cleanup() follows whether or not the stream opened, because it alone releases the audio
    // session and sets the idle state.
    if (openReadStream())
        readLoop();
    cleanup();
}

bool AudioStreamer::openReadStream()
{
    std::lock_guard lock(m_mutex);
    std::int64_t rangeStart = 0;
    if (m_fileLength >= 1 && m_seekByteOffset >= 1) {
        rangeStart = m_seekByteOffset;
        m_discontinuous = true;
    }
    // Certificates are always verified: the read stream checks every https
    // peer, whatever the address looks like.
    auto stream = std::make_shared<HttpReadStream>(m_url, rangeStart);
    m_lastRangeStart = rangeStart;
    m_streamEnded = false;
    // Makes handleBytes() check the status of the new response when its first bytes arrive.
    m_sawBytes = false;
    setState(ASStateWaitingForData);
    if (!stream->open()) {
        presentAlertWithTitle(platform::localizedString("File Error"),
            platform::localizedString("Unable to configure network read stream."));
        return false;
    }
    m_stream = std::move(stream);
    return true;
}

void AudioStreamer::readLoop()
{
    std::uint8_t chunk[kAQDefaultBufSize];
    for (;;) {
        // A reference of its own keeps the stream alive during the unlocked read, even if cleanup
        // or a seek lets go of the member.
        std::shared_ptr<HttpReadStream> stream;
        bool ended = false;
        {
            std::lock_guard lock(m_mutex);
            // The seek comes before the exit check, so a seek that fails to open its stream ends
            // the loop in this same turn.
            if (m_seekWasRequested) {
                m_seekWasRequested = false;
                internalSeekToTime(m_requestedSeekTime);
            }
            if (runLoopShouldExitLocked())
                return;
            stream = m_stream;
            ended = m_streamEnded;
        }
        if (!stream)
            return;
        if (ended) {
            // Nothing more to read: wait for a seek, a stop or the end of the
            // queued sound.
            std::unique_lock lock(m_mutex);
            // seekToTime() does not signal m_stateChanged, so the 250 ms limit is what lets a new
            // seek be noticed here.
            m_stateChanged.wait_for(lock, std::chrono::milliseconds(250),
                [this] { return m_seekWasRequested || runLoopShouldExitLocked(); });
            continue;
        }
        // Read without the lock, since it can block for as long as the network does, and stop(),
        // pause() and the getters need the lock meanwhile.
        auto count = stream->read(chunk, sizeof chunk);
        {
            std::lock_guard lock(m_mutex);
            // What was read before a seek or a stop no longer belongs to the sound, and a closed
            // stream may end in any result, so the result is dropped before it is judged.
            if (m_seekWasRequested || isFinishingLocked() || stream != m_stream)
                continue;
        }
        if (count < 0) {
            std::lock_guard lock(m_mutex);
            failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND);
            continue;
        }
        if (count == 0) {
            handleEndOfStream();
            continue;
        }
        // No lock may be held here: this call can wait for a free buffer deep inside
        // enqueueBuffer().
        handleBytes(chunk, static_cast<std::size_t>(count));
        {
            std::lock_guard lock(m_mutex);
            std::lock_guard bufferLock(m_bufferMutex);
            // The queue has run dry while the download is behind. It is held until enqueueBuffer()
            // has filled kBuffersToStart buffers again, or the data ends.
            if (m_buffersUsed == 0 && m_state == ASStatePlaying && m_queue) {
                m_queue->pause();
                setState(ASStateBuffering);
            }
        }
    }
}

void AudioStreamer::handleBytes(const std::uint8_t* bytes, std::size_t count)
{
    Mp3FrameParser* parser = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Done once per response, on its first bytes, when status and headers have arrived.
        if (!m_sawBytes) {
            m_sawBytes = true;
            if (!m_stream)
                return;
            int status = m_stream->responseStatusCode(false);
            // A status of 0 passes as no verdict; otherwise only 200 to 299 is accepted, which
            // includes the 206 of a range request.
            if (status != 0 && (status < 200 || status > 299)) {
                // An error page is not audio: say so now instead of feeding
                // it to the parser.
                failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND);
                return;
            }
            if (m_httpHeaders.empty())
                m_httpHeaders = m_stream->responseHeaders(false);
            // Only a response from the start of the file gives the full length, as one to a range
            // request counts just the rest. Text that is no number gives 0, which leaves
            // duration() at 0 and seeks unplaced.
            if (m_seekByteOffset == 0) {
                auto length = m_httpHeaders.find("content-length");
                if (length != m_httpHeaders.end())
                    m_fileLength = std::strtoll(length->second.c_str(), nullptr, 10);
            }
        }
        if (!m_parser) {
            // The extension only decides about this log line; whatever it is, the data goes to the
            // MP3 parser.
            if (hintForFileExtension(m_url) != "MPG3" && hintForFileExtension(m_url) != "adts")
                platform::NSLog("AudioStreamer: %s is read as MP3", m_url.c_str());
            m_parser = std::make_unique<Mp3FrameParser>();
        }
        parser = m_parser.get();
    }
    // The parser is used by this thread only; the packets it hands out are
    // copied under the lock.
    bool ok = parser->parseBytes({ bytes, count }, [this](const Mp3FrameParser::Packet& packet, std::span<const std::uint8_t> data) {
        handlePacket(packet.offset, packet.frames, data);
    });
    std::lock_guard lock(m_mutex);
    if (!ok)
        failWithErrorCode(AS_FILE_STREAM_PARSE_BYTES_FAILED);
    else if (m_parser && m_parser->dataOffset() && m_dataOffset == 0 && m_seekByteOffset == 0)
        m_dataOffset = *m_parser->dataOffset();
}

// Adds one packet to the buffer being filled, sending that buffer off first if the packet does not
// fit. The lock is dropped between the steps because enqueueBuffer() takes it and may then wait.
void AudioStreamer::handlePacket(std::int64_t offset, std::uint32_t frames, std::span<const std::uint8_t> bytes)
{
    {
        std::lock_guard lock(m_mutex);
        if (isFinishingLocked() || m_seekWasRequested)
            return;
        if (m_bitRate == 0)
            m_bitRate = ~0u;
        m_discontinuous = false;
        // The queue is made at the first packet, so a response without sound never creates one.
        if (!m_queue && !createQueue())
            return;
        if (m_sampleRate == 0 && m_parser && m_parser->format()) {
            m_sampleRate = m_parser->format()->sampleRate;
            m_packetDuration = static_cast<double>(m_parser->format()->samplesPerFrame) / m_sampleRate;
        }
        // The average is frozen after 5000 packets, so the computed duration stops drifting from
        // then on.
        if (m_processedPacketsCount < 5000) {
            ++m_processedPacketsCount;
            m_processedPacketsSizeTotal += bytes.size();
        }
        // A packet larger than a whole buffer would not fit even an empty one, so it ends the run.
        if (bytes.size() > m_packetBufferSize) {
            failWithErrorCode(AS_AUDIO_BUFFER_TOO_SMALL);
            return;
        }
    }
    bool full = false;
    {
        std::lock_guard lock(m_mutex);
        // m_bytesFilled does not exceed the buffer size, so the subtraction cannot wrap. With 2048
        // bytes of which 1800 are filled, 248 are left, and a packet of 417 sends the buffer off
        // first.
        full = m_packetBufferSize - m_bytesFilled < bytes.size();
    }
    if (full)
        enqueueBuffer();
    {
        std::lock_guard lock(m_mutex);
        // Everything is checked again, since enqueueBuffer() may have returned on a stop, a seek
        // or an error with the buffer still full. The packet is then dropped.
        if (isFinishingLocked() || m_seekWasRequested || m_packetsFilled >= kAQMaxPacketDescs ||
            m_packetBufferSize - m_bytesFilled < bytes.size())
            return;
        auto data = m_queue->bufferData(static_cast<int>(m_fillBufferIndex));
        std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(m_bytesFilled));
        // The position stored is the one within the buffer, so the packet's offset in the file is
        // not needed.
        m_packetDescs[m_packetsFilled] = { static_cast<std::int64_t>(m_bytesFilled), frames,
            static_cast<std::uint32_t>(bytes.size()) };
        (void)offset;
        m_bytesFilled += bytes.size();
        ++m_packetsFilled;
        // Many small packets can use up the descriptions before the bytes. The buffer goes off
        // now, so that the next packet finds a free entry.
        full = m_packetsFilled >= kAQMaxPacketDescs;
    }
    if (full)
        enqueueBuffer();
}

// Called with m_mutex held. m_queue is set only after all buffers exist, so other threads see
// either a complete queue or none.
bool AudioStreamer::createQueue()
{
    auto queue = std::make_shared<AudioOutputQueue>(m_sink, m_speed);
    // The bare this is enough: cleanup() stops the queue while the worker still holds the
    // streamer.
    queue->onBufferComplete = [this](int buffer) { onBufferComplete(buffer); };
    queue->onError = [](const platform::NSError& error) {
        platform::NSLog("AudioStreamer: a buffer did not decode: %s", error.localizedDescription.c_str());
    };
    m_packetBufferSize = kAQDefaultBufSize;
    for (int i = 0; i < kNumAQBufs; ++i) {
        // The queue must number its buffers from 0 in order, because m_inuse and m_fillBufferIndex
        // use the same numbers.
        if (queue->allocateBuffer(m_packetBufferSize) != i) {
            failWithErrorCode(AS_AUDIO_QUEUE_BUFFER_ALLOCATION_FAILED);
            return false;
        }
    }
    m_queue = std::move(queue);
    m_queueTimeBase = 0;
    return true;
}

void AudioStreamer::onBufferComplete(int buffer)
{
    {
        // Only the buffer lock is taken, so the queue can hand buffers back while another method
        // holds m_mutex. A buffer that is already free is ignored, which keeps the count from
        // falling below zero.
        std::lock_guard lock(m_bufferMutex);
        if (buffer >= 0 && buffer < kNumAQBufs && m_inuse[static_cast<size_t>(buffer)]) {
            m_inuse[static_cast<size_t>(buffer)] = false;
            --m_buffersUsed;
        }
    }
    m_bufferReady.notify_all();
}

// Sends the filled buffer to the queue, starts playback if enough is ready and moves on to the
// next buffer. Callers must not hold either lock.
void AudioStreamer::enqueueBuffer()
{
    {
        std::lock_guard lock(m_mutex);
        if (isFinishingLocked() || !m_stream || !m_queue || m_seekWasRequested)
            return;
        std::int64_t used = 0;
        {
            // Marked before the queue gets it, since the buffer may come back at once and a
            // hand-back of an unmarked buffer is ignored.
            std::lock_guard bufferLock(m_bufferMutex);
            m_inuse[m_fillBufferIndex] = true;
            used = ++m_buffersUsed;
        }
        if (!m_queue->enqueueBuffer(static_cast<int>(m_fillBufferIndex), m_bytesFilled)) {
            failWithErrorCode(AS_AUDIO_QUEUE_ENQUEUE_FAILED);
            return;
        }
        // The stopped state counts here only during a seek; this is how sound resumes at the new
        // place.
        bool mayStart = m_state == ASStateBuffering || m_state == ASStateWaitingForData ||
            m_state == ASStateFlushingAtEnd || (m_state == ASStateStopped && m_stopReason == AS_STOPPING_TEMPORARILY);
        // Normally kBuffersToStart buffers must be ready, so that playback does not run dry at
        // once. At the end of the file no more will come, so a single buffer is enough.
        if (mayStart && (m_state == ASStateFlushingAtEnd || used >= kBuffersToStart)) {
            if (m_state != ASStateBuffering)
                setState(ASStateWaitingForQueueStart);
            m_queue->start();
            // The queue runs as soon as it is started; there is no later
            // "running" report to wait for.
            setState(ASStatePlaying);
        }
        // The index wraps from the last buffer to 0. It moves on only after a successful
        // hand-over.
        m_fillBufferIndex = (m_fillBufferIndex + 1) % kNumAQBufs;
        m_bytesFilled = 0;
        m_packetsFilled = 0;
    }
    // The next buffer in the ring may still be waiting to play. Waiting for it holds the download
    // to the pace of playback.
    waitForFreeBuffer();
}

void AudioStreamer::waitForFreeBuffer()
{
    unsigned index = 0;
    {
        // The index is copied first and m_mutex released, so that commands can get through during
        // the wait.
        std::lock_guard lock(m_mutex);
        index = m_fillBufferIndex;
    }
    std::unique_lock lock(m_bufferMutex);
    std::uint64_t interrupts = m_interrupts;
    // An interrupt ends the wait with the buffer possibly still in use, so callers look at the
    // seek and finishing conditions again before they fill it.
    m_bufferReady.wait(lock, [&] { return !m_inuse[index] || m_interrupts != interrupts; });
}

// Gets the last packets out of the parser, sends off the partly filled buffer, makes sure that the
// queue runs and waits until it is empty. It blocks the worker for as long as the remaining sound
// lasts, unless a stop, a seek or an error interrupts it.
void AudioStreamer::handleEndOfStream()
{
    bool enqueue = false;
    Mp3FrameParser* parser = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (isFinishingLocked())
            return;
        m_streamEnded = true;
        parser = m_parser.get();
    }
    // The last frame is confirmed by the end of the data.
    if (parser)
        parser->finish([this](const Mp3FrameParser::Packet& packet, std::span<const std::uint8_t> data) {
            handlePacket(packet.offset, packet.frames, data);
        });
    {
        std::lock_guard lock(m_mutex);
        std::lock_guard bufferLock(m_bufferMutex);
        // A file too short for kBuffersToStart has not started yet. The flushing state lets
        // enqueueBuffer() start it with what there is.
        if (m_state == ASStateWaitingForData && (m_bytesFilled > 0 || m_buffersUsed > 0))
            setState(ASStateFlushingAtEnd);
        enqueue = m_bytesFilled > 0;
    }
    if (enqueue)
        enqueueBuffer();
    std::shared_ptr<AudioOutputQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        // Still waiting for data at this point means that not one packet was found.
        if (m_state == ASStateWaitingForData) {
            failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND);
            return;
        }
        if (isFinishingLocked())
            return;
        if (!m_queue) {
            setState(ASStateStopped);
            m_stopReason = AS_STOPPING_EOF;
            return;
        }
        // Sound still queued is played out: a queue that was waiting for
        // more data (buffering, or refilling after a seek) starts now.
        std::int64_t used = 0;
        {
            std::lock_guard bufferLock(m_bufferMutex);
            used = m_buffersUsed;
        }
        if (used > 0 && (m_state == ASStateBuffering || m_state == ASStateFlushingAtEnd ||
                            (m_state == ASStateStopped && m_stopReason == AS_STOPPING_TEMPORARILY))) {
            m_queue->start();
            setState(ASStatePlaying);
        }
        // The state is stopping while the rest still sounds; progress() treats it as running, so
        // the position keeps moving.
        setState(ASStateStopping);
        m_stopReason = AS_STOPPING_EOF;
        queue = m_queue;
    }
    {
        std::unique_lock bufferLock(m_bufferMutex);
        std::uint64_t interrupts = m_interrupts;
        m_bufferReady.wait(bufferLock, [&] { return m_buffersUsed == 0 || m_interrupts != interrupts; });
    }
    std::lock_guard lock(m_mutex);
    // Only an undisturbed end becomes stopped here. With a seek pending the state is left alone,
    // and the worker's next turn carries out the seek.
    if (m_state == ASStateStopping && m_stopReason == AS_STOPPING_EOF && !m_seekWasRequested)
        setState(ASStateStopped);
}

// Runs on the worker with m_mutex held: empties the queue and opens a new stream at the byte that
// matches the time.
void AudioStreamer::internalSeekToTime(double seconds)
{
    if (calculatedBitRateLocked() == 0 || m_fileLength < 1)
        return;
    double duration = durationLocked();
    if (duration <= 0)
        return;
    // The place is proportional, as if the bit rate were constant. For 25 of 100 seconds, with
    // 1600500 bytes and sound from byte 500, it is 500 + 0.25 * 1600000 = 400500.
    auto offset = static_cast<std::int64_t>(static_cast<double>(m_dataOffset) +
        (seconds / duration) * static_cast<double>(m_fileLength - m_dataOffset));
    // At least two buffers' worth of data is left before the end. The lower bound comes second, so
    // in a very short file the start of the sound wins.
    offset = std::min<std::int64_t>(offset, m_fileLength - 2 * static_cast<std::int64_t>(m_packetBufferSize));
    offset = std::max<std::int64_t>(offset, m_dataOffset);
    m_seekByteOffset = offset;
    m_seekTime = seconds;
    // Past the end the time is recomputed from the limited offset. With the numbers above, a
    // buffer size of 2048 and a request for 120 s, the offset is 1596404 and the time about 99.7
    // s.
    if (m_seekTime > duration)
        m_seekTime = static_cast<double>(offset - m_dataOffset) * 8 / calculatedBitRateLocked();

    if (m_stream)
        m_stream->close();
    m_stream.reset();
    setState(ASStateStopping);
    m_stopReason = AS_STOPPING_TEMPORARILY;
    if (m_queue) {
        // stop() hands every queued buffer back through the buffer lock,
        // never through this one, so it may run here.
        m_queue->stop();
        // Read after the stop, so that progress() counts only what plays from here on.
        m_queueTimeBase = m_queue->currentTime();
    }
    setState(ASStateStopped);
    // The partly filled buffer holds sound from the old place and is thrown away.
    m_bytesFilled = 0;
    m_packetsFilled = 0;
    if (m_parser)
        m_parser->seekTo(m_seekByteOffset);

    // The stream starts at the same byte the parser was just given, so packet offsets and data
    // stay in step.
    std::int64_t rangeStart = m_seekByteOffset;
    auto stream = std::make_shared<HttpReadStream>(m_url, rangeStart);
    m_lastRangeStart = rangeStart;
    m_discontinuous = true;
    m_streamEnded = false;
    m_sawBytes = false;
    if (!stream->open()) {
        presentAlertWithTitle(platform::localizedString("File Error"),
            platform::localizedString("Unable to configure network read stream."));
        failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND);
        return;
    }
    m_stream = std::move(stream);
}

void AudioStreamer::cleanup()
{
    std::shared_ptr<AudioOutputQueue> queue;
    std::shared_ptr<HttpReadStream> stream;
    {
        // Both are moved out under the lock and shut down outside it, so that other threads are
        // not held up by the closing. From here on commands find neither a queue nor a stream.
        std::lock_guard lock(m_mutex);
        stream = std::move(m_stream);
        queue = std::move(m_queue);
        m_parser.reset();
    }
    if (stream)
        stream->close();
    if (queue)
        queue->stop();
    queue.reset();
    stream.reset();
    if (!AVAudioSession::sharedInstance().setActive(false))
        platform::NSLog("AudioStreamer: the audio session could not be deactivated");
    std::lock_guard lock(m_mutex);
    {
        std::lock_guard bufferLock(m_bufferMutex);
        m_inuse.fill(false);
        m_buffersUsed = 0;
    }
    // The headers go, so that a new run reads its own. The error code and the stop reason stay,
    // because listeners ask for them once they hear of the idle state.
    m_httpHeaders.clear();
    m_bytesFilled = 0;
    m_packetsFilled = 0;
    m_seekByteOffset = 0;
    m_packetBufferSize = 0;
    m_fillBufferIndex = 0;
    // Idle comes last: it releases stop() and allows a new start(), and both count on everything
    // above being reset.
    setState(ASStateIdle);
}

// --- Failures, interruptions ---------------------------------------------------

void AudioStreamer::failWithErrorCode(AudioStreamerErrorCode code)
{
    // The first error is kept; later ones are mostly its consequences. Callers hold m_mutex.
    if (m_errorCode != AS_NO_ERROR)
        return;
    m_errorCode = code;
    platform::NSLog("%s", stringForErrorCode(code).c_str());
    if (m_state == ASStatePlaying || m_state == ASStateBuffering || m_state == ASStatePaused) {
        setState(ASStateStopping);
        m_stopReason = AS_STOPPING_ERROR;
        if (m_queue)
            m_queue->pause();
    }
    // Frees a worker that waits for a buffer, which a paused queue would not hand back.
    interruptWaits();
    if (!isFinishingLocked())
        presentAlertWithTitle("播放停止", "网络出现故障,请重试一次.");
}

void AudioStreamer::presentAlertWithTitle(std::string title, std::string message)
{
    // Only queued for the main thread, so this may be called from the worker with m_mutex held.
    platform::dispatchAsyncMain([title = std::move(title), message = std::move(message)] {
        auto alert = platform::UIAlertView::make(title, message, platform::localizedString("OK"));
        alert->show();
    });
}

void AudioStreamer::handleInterruption(int type)
{
    if (!m_handlesInterruptions)
        return;
    if (type == static_cast<int>(platform::AVAudioSessionInterruptionType::Began)) {
        // pause() is a toggle, so the check keeps an interruption from resuming a stream that was
        // already paused.
        if (isPlaying()) {
            pause();
            std::lock_guard lock(m_mutex);
            m_pausedByInterruption = true;
        }
    } else if (type == static_cast<int>(platform::AVAudioSessionInterruptionType::Ended)) {
        AVAudioSession::sharedInstance().setActive(true);
        bool resume = false;
        {
            std::lock_guard lock(m_mutex);
            // Only a pause made by the interruption is undone; one the user asked for stays. The
            // flag is cleared either way, so it cannot act on a later interruption.
            resume = m_state == ASStatePaused && m_pausedByInterruption;
            m_pausedByInterruption = false;
        }
        if (resume)
            pause();
    }
}

}
