/*
 * Makes a WAV file from elapsed time and a prepared input instead of capturing sound as it goes.
 * record() and pause() only add up the seconds recorded; stop() turns them into a frame count,
 * fills that many frames from the start of the input, pads with silence and writes the file.
 * Paused time counts for neither, so the input resumes where it left off. stop() also clears the
 * preparation, so the next take reads the input setting afresh and starts at zero.
 */
#include "platform/media/audio_recorder.h"

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/permissions.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"

#include <algorithm>
#include <system_error>

namespace sprout::platform {

std::shared_ptr<AVAudioRecorder> AVAudioRecorder::initWithURL(std::filesystem::path path,
                                                              const AVAudioRecorderSettings& settings, NSError* error)
{
    // Checked only here; the public constructor takes any settings as they are.
    bool supported = settings.bitDepth == 16 && (settings.numberOfChannels == 1 || settings.numberOfChannels == 2) &&
        settings.sampleRate >= 8000 && settings.sampleRate <= 48000;
    if (!supported) {
        if (error)
            *error = { kAudioErrorDomain, 1718449215, "unsupported recording format" };
        return nullptr;
    }
    return std::make_shared<AVAudioRecorder>(std::move(path), settings);
}

AVAudioRecorder::AVAudioRecorder(std::filesystem::path path, const AVAudioRecorderSettings& settings)
    : m_path(std::move(path))
    , m_settings(settings)
{
}

bool AVAudioRecorder::prepareToRecord()
{
    if (m_prepared)
        return true;
    // Set before the input is read, so a failed read also counts as prepared: later calls return
    // true without trying or logging again, and stop() still writes a silent file.
    m_prepared = true;
    std::string input = Settings::shared().value(kInputFileSetting, "");
    if (input.empty())
        return true;
    auto bytes = readFileContents(input);
    NSError error;
    std::optional<PcmAudio> decoded;
    if (bytes)
        decoded = decodeAudio({ reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size() }, &error);
    if (!decoded) {
        NSLog("recorder: input %s unusable (%s); recording silence", input.c_str(),
              bytes ? error.localizedDescription.c_str() : "cannot be read");
        return false;
    }
    m_input = convertPcm(*decoded, m_settings.sampleRate, m_settings.numberOfChannels);
    return true;
}

double AVAudioRecorder::currentTime() const
{
    if (!m_recording)
        return m_recorded;
    return m_recorded + std::chrono::duration<double>(RunLoop::main().now() - m_resumedAt).count();
}

std::int64_t AVAudioRecorder::capturedFrames() const
{
    // Adding 0.5 rounds to the nearest frame: 1.0001 seconds at 8000 Hz is 8000.8, which becomes
    // 8001.
    return static_cast<std::int64_t>(currentTime() * m_settings.sampleRate + 0.5);
}

std::int64_t AVAudioRecorder::inputFrames() const
{
    // Asked on each call, so the permission held when stop() runs decides for the whole take, not
    // the one held at record().
    bool allowed = Permissions::shared().authorizationStatus(PermissionKind::Microphone) != AuthorizationStatus::Denied &&
        Permissions::shared().authorizationStatus(PermissionKind::Microphone) != AuthorizationStatus::Restricted;
    return m_input && allowed ? m_input->frameCount() : 0;
}

bool AVAudioRecorder::record()
{
    if (m_recording)
        return true;
    std::error_code ec;
    // A bare file name has no parent path and is refused too. The check comes before the clock
    // starts, so a refusal leaves the recorder unchanged.
    if (!m_path.has_parent_path() || !std::filesystem::is_directory(m_path.parent_path(), ec))
        return false;
    (void)prepareToRecord();
    m_recording = true;
    m_resumedAt = RunLoop::main().now();
    return true;
}

void AVAudioRecorder::pause()
{
    if (!m_recording)
        return;
    // Must come before m_recording is cleared, because currentTime() adds the running stretch only
    // while it is set.
    m_recorded = currentTime();
    m_recording = false;
}

void AVAudioRecorder::stop()
{
    // A second stop() returns here without rewriting the file or telling the delegate; one after
    // prepareToRecord() alone writes a file with no frames.
    if (!m_prepared)
        return;
    pause();
    PcmAudio out;
    out.sampleRate = m_settings.sampleRate;
    out.channels = m_settings.numberOfChannels;
    std::int64_t frames = capturedFrames();
    out.samples.assign(static_cast<size_t>(frames * out.channels), 0);
    // Three seconds at 8000 Hz are 24000 frames; with a two-second input 16000 are copied and the
    // last 8000 stay zero.
    std::int64_t heard = std::min(frames, inputFrames());
    if (heard > 0)
        std::copy_n(m_input->samples.begin(), heard * out.channels, out.samples.begin());
    auto bytes = encodeWav(out);
    bool written = writeFileAtomically(m_path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written)
        NSLog("recorder: cannot write %s", m_path.c_str());
    // Reset even when the write failed, and before the delegate is told, so it may start a new
    // take from inside the call.
    m_recorded = 0;
    m_prepared = false;
    m_input.reset();
    if (auto delegate = m_delegate.lock())
        delegate->audioRecorderDidFinishRecording(*this, written);
}

bool AVAudioRecorder::deleteRecording()
{
    if (m_recording)
        return false;
    std::error_code ec;
    // False also when there was no file to remove.
    return std::filesystem::remove(m_path, ec);
}

void AVAudioRecorder::updateMeters()
{
    if (!m_metering)
        return;
    // The window is the last tenth of the time recorded, cut where the input ends. With 16400
    // frames captured at 8000 Hz and 16000 of input, it runs from 15600 to 16000.
    std::int64_t end = std::min(capturedFrames(), inputFrames());
    std::int64_t start = std::max<std::int64_t>(0, capturedFrames() - m_settings.sampleRate / 10);
    // Past the input's end, or with no input allowed, the levels go back to their defaults; beyond
    // this point m_input is known to be set.
    if (end <= start) {
        m_levels = {};
        return;
    }
    int channels = m_settings.numberOfChannels;
    m_levels = measurePcmLevels(std::span<const std::int16_t>(m_input->samples)
                                    .subspan(static_cast<size_t>(start * channels),
                                             static_cast<size_t>((end - start) * channels)));
}

float AVAudioRecorder::averagePowerForChannel(int) const
{
    return m_metering ? m_levels.average : -160.0f;
}

float AVAudioRecorder::peakPowerForChannel(int) const
{
    return m_metering ? m_levels.peak : -160.0f;
}

}
