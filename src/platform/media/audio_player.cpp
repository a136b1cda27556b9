/*
 * Plays a sound held decoded in memory by following the main run loop's clock. While playing, the
 * position is m_position plus the time since m_resumedAt, and settle() folds that time in and
 * writes the frames passed since m_sentFrames to the sink. Samples therefore reach the sink only
 * on a pause, a seek or the end, not continuously. A single timer, set again by each start, seek
 * and loop, leads to reachedEnd(), which loops, reports damage or finishes.
 */
#include "platform/media/audio_player.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"

#include <algorithm>

namespace sprout::platform {

std::shared_ptr<AVAudioPlayer> AVAudioPlayer::initWithContentsOfURL(const std::filesystem::path& path, NSError* error)
{
    auto bytes = readFileContents(path);
    if (!bytes) {
        if (error)
            *error = { kAudioErrorDomain, 2003334207, "cannot read " + path.string() };
        return nullptr;
    }
    return initWithData({ reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size() }, error);
}

std::shared_ptr<AVAudioPlayer> AVAudioPlayer::initWithData(std::span<const std::uint8_t> data, NSError* error)
{
    if (sniffAudioFileType(data) == AudioFileType::Mp3) {
        Mp3Decoder decoder;
        PcmAudio audio;
        NSError damage;
        bool whole = decoder.decode(data, audio, &damage);
        // Damaged data still makes a player if at least one frame decoded; the damage then travels
        // with the player and `error` is left untouched.
        if (audio.frameCount() > 0)
            return std::make_shared<AVAudioPlayer>(std::move(audio), whole ? std::nullopt : std::optional(damage));
        if (error)
            *error = whole ? NSError { kAudioErrorDomain, 12, "no MP3 audio frames found" } : damage;
        return nullptr;
    }
    auto audio = decodeAudio(data, error);
    if (!audio)
        return nullptr;
    return std::make_shared<AVAudioPlayer>(std::move(*audio));
}

AVAudioPlayer::AVAudioPlayer(PcmAudio audio, std::optional<NSError> decodeError)
    : m_audio(std::move(audio))
    , m_sink(AudioSink::defaultSink())
    , m_decodeError(std::move(decodeError))
{
}

AVAudioPlayer::~AVAudioPlayer()
{
    if (m_endTimer)
        m_endTimer->invalidate();
}

std::int64_t AVAudioPlayer::frameAt(double seconds) const
{
    auto frame = static_cast<std::int64_t>(seconds * m_audio.sampleRate);
    // The clamp keeps a time outside the sound from indexing past the samples; 1.5 seconds at 8000
    // Hz is frame 12000.
    return std::clamp<std::int64_t>(frame, 0, m_audio.frameCount());
}

double AVAudioPlayer::currentTime() const
{
    if (!m_playing)
        return m_position;
    double elapsed = std::chrono::duration<double>(RunLoop::main().now() - m_resumedAt).count();
    return std::min(duration(), m_position + elapsed);
}

// Brings the position up to the clock and hands the frames played since the
// last call to the sink.
void AVAudioPlayer::settle()
{
    if (m_playing) {
        // The position must be taken before m_resumedAt moves, or the time elapsed since the last
        // call would be lost.
        m_position = currentTime();
        m_resumedAt = RunLoop::main().now();
    }
    std::int64_t upTo = frameAt(m_position);
    if (upTo > m_sentFrames && m_sink) {
        // Samples are interleaved, so frames are scaled by the channels: in stereo, going from
        // frame 4000 to 6000 writes 4000 samples starting at sample 8000.
        auto first = static_cast<size_t>(m_sentFrames * m_audio.channels);
        auto count = static_cast<size_t>((upTo - m_sentFrames) * m_audio.channels);
        m_sink->write(std::span<const std::int16_t>(m_audio.samples).subspan(first, count), m_audio.channels,
                      m_audio.sampleRate);
    }
    // Advances even without a sink, so one set later does not receive sound that has already
    // passed.
    m_sentFrames = upTo;
}

void AVAudioPlayer::setCurrentTime(double seconds)
{
    settle();
    m_position = std::clamp(seconds, 0.0, duration());
    // Frames skipped by a jump forward are not sent, and those replayed after a jump back are sent
    // again.
    m_sentFrames = frameAt(m_position);
    if (m_playing)
        schedule();
}

void AVAudioPlayer::setVolume(float volume)
{
    m_volume = std::clamp(volume, 0.0f, 1.0f);
}

bool AVAudioPlayer::play()
{
    if (m_audio.frameCount() == 0)
        return false;
    // Returning early keeps the running clock and timer; resetting m_resumedAt here would drop the
    // time played since the last settle().
    if (m_playing)
        return true;
    m_playing = true;
    m_resumedAt = RunLoop::main().now();
    schedule();
    return true;
}

void AVAudioPlayer::pause()
{
    if (!m_playing)
        return;
    settle();
    m_playing = false;
    if (m_endTimer)
        m_endTimer->invalidate();
}

void AVAudioPlayer::stop()
{
    pause();
}

void AVAudioPlayer::schedule()
{
    if (m_endTimer)
        m_endTimer->invalidate();
    double remaining = std::max(0.0, duration() - currentTime());
    // The timer holds the player weakly, so it does not keep it alive. A player not owned by a
    // shared_ptr yields an empty pointer here and would never reach its end.
    std::weak_ptr<AVAudioPlayer> weakSelf = weak_from_this();
    m_endTimer = Timer::singleShot(secondsToDuration(remaining), [weakSelf] {
        if (auto self = weakSelf.lock())
            self->reachedEnd();
    });
}

void AVAudioPlayer::reachedEnd()
{
    if (!m_playing)
        return;
    m_position = duration();
    settle();
    // Damage takes precedence over looping, so a damaged sound plays once whatever the loop count.
    if (m_decodeError) {
        m_playing = false;
        m_position = 0;
        m_sentFrames = 0;
        if (auto delegate = m_delegate.lock())
            delegate->audioPlayerDecodeErrorDidOccur(*this, *m_decodeError);
        return;
    }
    // With m_loops at 2 the count goes 0, 1, 2 and the third end falls through, giving three plays
    // in all.
    if (m_loops < 0 || m_loopsDone < m_loops) {
        ++m_loopsDone;
        m_position = 0;
        m_sentFrames = 0;
        m_resumedAt = RunLoop::main().now();
        schedule();
        return;
    }
    m_playing = false;
    m_position = 0;
    m_sentFrames = 0;
    m_loopsDone = 0;
    // Told last, when the state is already rewound, so the delegate may call play() again from
    // inside the call.
    if (auto delegate = m_delegate.lock())
        delegate->audioPlayerDidFinishPlaying(*this, true);
}

void AVAudioPlayer::updateMeters()
{
    if (!m_metering)
        return;
    std::int64_t end = frameAt(currentTime());
    // A tenth of a second is 4410 frames at 44100 Hz; near the start the window is shorter.
    std::int64_t start = std::max<std::int64_t>(0, end - m_audio.sampleRate / 10);
    m_levels = measurePcmLevels(std::span<const std::int16_t>(m_audio.samples)
                                    .subspan(static_cast<size_t>(start * m_audio.channels),
                                             static_cast<size_t>((end - start) * m_audio.channels)));
}

float AVAudioPlayer::averagePowerForChannel(int) const
{
    // The levels are measured over all channels together, so the channel number makes no
    // difference.
    return m_metering ? m_levels.average : -160.0f;
}

float AVAudioPlayer::peakPowerForChannel(int) const
{
    return m_metering ? m_levels.peak : -160.0f;
}

}
