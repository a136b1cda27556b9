#pragma once

#include "platform/foundation/clock.h"
#include "platform/foundation/ns_error.h"
#include "platform/media/pcm_audio.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace sprout::platform {

class AVAudioRecorder;

// Optional methods have empty bodies; calls come on the main thread.
class AVAudioRecorderDelegate {
public:
    virtual ~AVAudioRecorderDelegate() = default;
    virtual void audioRecorderDidFinishRecording(AVAudioRecorder&, bool /*successfully*/) { }
    virtual void audioRecorderEncodeErrorDidOccur(AVAudioRecorder&, const NSError&) { }
};

// The recorder's settings: linear PCM, little-endian integers.
struct AVAudioRecorderSettings {
    int sampleRate { 8000 };
    int numberOfChannels { 1 };
    int bitDepth { 16 };
};

// Records from the "microphone" into a 16-bit PCM WAV file. This machine's
// microphone is the WAV file named by the setting "recorderInputFile"
// (converted to the recorder's rate and channels, silence after its end),
// or silence when the setting is empty, so tests and the terminal can speak.
// Without microphone permission it records silence, as a phone does.
// Recording time runs on the main run loop's clock; the file is complete
// when stop() returns. Main thread only.
class AVAudioRecorder : public std::enable_shared_from_this<AVAudioRecorder> {
public:
    static constexpr const char* kInputFileSetting = "recorderInputFile";

    // Null, with the reason in `error`, for settings other than 16-bit PCM
    // of 1 or 2 channels at 8 to 48 kHz.
    static std::shared_ptr<AVAudioRecorder> initWithURL(std::filesystem::path path,
                                                        const AVAudioRecorderSettings& settings, NSError* error);

    AVAudioRecorder(std::filesystem::path path, const AVAudioRecorderSettings& settings);
    AVAudioRecorder(const AVAudioRecorder&) = delete;
    AVAudioRecorder& operator=(const AVAudioRecorder&) = delete;

    void setDelegate(std::weak_ptr<AVAudioRecorderDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::filesystem::path& url() const { return m_path; }
    bool isRecording() const { return m_recording; }
    // Seconds recorded so far (0 once stopped).
    double currentTime() const;

    // Opens the input; false (with a log line) when the input file cannot
    // be read, in which case the recording is silence.
    bool prepareToRecord();
    // Starts or resumes; false when the file's folder is missing.
    bool record();
    void pause();
    // Writes the file and tells the delegate (successfully = written).
    void stop();
    // Removes the file; only when not recording.
    bool deleteRecording();

    bool isMeteringEnabled() const { return m_metering; }
    void setMeteringEnabled(bool enabled) { m_metering = enabled; }
    // Measures the last tenth of a second heard.
    void updateMeters();
    float averagePowerForChannel(int channel) const;
    float peakPowerForChannel(int channel) const;

private:
    std::int64_t capturedFrames() const;
    std::int64_t inputFrames() const;

    std::filesystem::path m_path;
    AVAudioRecorderSettings m_settings;
    std::weak_ptr<AVAudioRecorderDelegate> m_delegate;
    std::optional<PcmAudio> m_input;  // converted to the settings; empty: silence
    bool m_prepared { false };
    bool m_recording { false };
    double m_recorded { 0 };  // seconds, as of m_resumedAt while recording
    TimePoint m_resumedAt {};
    bool m_metering { false };
    PcmLevels m_levels;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::AVAudioRecorder;
}
