#pragma once

#include "platform/foundation/timer.h"
#include "platform/media/audio_player.h"
#include "platform/media/audio_recorder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// Playback states a voice player reports.
enum RecordAudioStatus : int {
    kRecordAudioPlaying = 0,
    kRecordAudioStopped = 1,  // finished, stopped, or failed to start
    kRecordAudioDecodeError = 2,
};

// Receives the playback state of the voice being played.
class RecordAudioDelegate {
public:
    virtual ~RecordAudioDelegate() = default;
    virtual void RecordStatus(int status) = 0;
};

// Records voice messages (8000 Hz mono 16-bit PCM into a file in the
// temporary folder, the level read twenty times a second) and plays them
// (AMR-NB or 3GP decoded to WAV), switching between loudspeaker and
// earpiece with the proximity sensor. Main thread only.
class RecordAudio : public platform::AVAudioPlayerDelegate,
                    public platform::AVAudioRecorderDelegate,
                    public std::enable_shared_from_this<RecordAudio> {
public:
    using Completion = std::function<void()>;

    // Sets up the session (play-and-record, loudspeaker) and watches the
    // proximity sensor when the device has one.
    static std::shared_ptr<RecordAudio> create();
    RecordAudio() = default;
    ~RecordAudio() override;
    RecordAudio(const RecordAudio&) = delete;
    RecordAudio& operator=(const RecordAudio&) = delete;

    const std::string& recordPath() const { return m_recordPath; }
    int currentStatus() const { return m_currentStatus; }
    bool isRecording() const { return m_recorder && m_recorder->isRecording(); }
    // A recording has started and is neither stopped nor cancelled yet
    // (while the finger is off the talk button it is paused, not over).
    bool hasRecording() const { return m_recorder != nullptr; }
    bool isPlaying() const { return m_avPlayer != nullptr; }
    const std::shared_ptr<platform::AVAudioPlayer>& player() const { return m_avPlayer; }
    void setDelegate(std::weak_ptr<RecordAudioDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<RecordAudioDelegate> delegate() const { return m_delegate.lock(); }

    Completion startRecorderCompletion;
    Completion stopRecorderCompletion;
    Completion pauseRecorderCompletion;
    Completion resumeRecorderCompletion;
    // Each input level (0 to 1) while recording.
    std::function<void(float level)> peakPowerForChannel;

    // Sets the category with Bluetooth and default-to-speaker; false (and
    // nothing more) when the category cannot be set.
    bool setupAudioSession(std::string_view category);
    void startRecord();
    // The finished recording's file; nullopt without a recording.
    std::optional<std::filesystem::path> stopRecord();
    // Stops and deletes the file.
    void cancelRecord();
    void pauseRecordingWithPauseRecorderCompletion(Completion completion);
    void resumeRecordingWithResumeRecorderCompletion(Completion completion);
    void updateMeter();

    // Plays the voice data, or, while something plays, only stops that.
    void play(std::string_view data);
    void stopPlay();
    static std::optional<std::string> decodeAmr(std::optional<std::string_view> data);
    void sendStatus(int status);
    void resetTimer();
    void sensorStateChange();

    // Seconds of playable audio (WAV or MP3); 0 when it cannot be read.
    static double getAudioTime(std::string_view data);

    void audioPlayerDidFinishPlaying(platform::AVAudioPlayer&, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(platform::AVAudioPlayer&, const platform::NSError&) override;

    // The level shown for an average power in decibels (-160 to 0).
    static float levelForPower(float decibels);

private:
    void setUp();

    std::string m_recordPath;
    int m_currentStatus { kRecordAudioStopped };
    std::weak_ptr<RecordAudioDelegate> m_delegate;
    std::shared_ptr<platform::AVAudioRecorder> m_recorder;
    std::filesystem::path m_recordedTmpFile;
    std::shared_ptr<platform::AVAudioPlayer> m_avPlayer;
    std::optional<platform::NSError> m_error;
    std::shared_ptr<platform::Timer> m_timer;
    bool m_isPause { false };
    bool m_observingProximity { false };
};

}
