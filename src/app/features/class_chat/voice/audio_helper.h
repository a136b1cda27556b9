#pragma once

#include "app/features/class_chat/voice/record_audio.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// What the chat screen uses to record and play voice messages: one
// process-wide RecordAudio behind it, recordings turned into AMR-NB data
// (the recording's file removed once read), voice messages played from
// their bytes or from the file host, microphone permission, and a voice
// message's length. Main thread only.
class AudioHelper {
public:
    static AudioHelper& sharedHelper();

    AudioHelper() = default;
    AudioHelper(const AudioHelper&) = delete;
    AudioHelper& operator=(const AudioHelper&) = delete;

    // The screen's level receiver while recording.
    std::function<void(float level)> setPeakPowerForChannel;

    std::shared_ptr<RecordAudio> recordAudio();
    bool isRecording() const { return m_isRecording; }

    // False when the microphone is refused (already, or before this
    // returns), with the alert that says where to allow it; while the user
    // is still asked the answer is true and a later refusal shows the alert.
    bool requestRecordPermission();
    void startRecord();
    // The recording as AMR-NB data; nullopt when not recording or nothing
    // came of it. The recording's temporary file is removed either way.
    std::optional<std::string> stopRecord();
    // Stops and deletes the recording.
    void cancelRecord();
    void pauseRecord();
    void resumeRecord();

    // Plays a received voice message by its content: a server path on the
    // file host, or an http(s) address on the file or image host; other
    // addresses are refused. The file is fetched off the main thread.
    void playVoice(const std::string& content, std::weak_ptr<RecordAudioDelegate> delegate);
    void playVoiceWithData(std::string_view data, std::weak_ptr<RecordAudioDelegate> delegate);
    // Stops playback (status 1 to the delegate when something played) and
    // drops the delegate.
    void stopVoice();

    // Whole seconds of an AMR-NB (or WAV/MP3) voice, rounded up; 0 below
    // one second or when the data cannot be read.
    static int64_t durationWithData(std::optional<std::string_view> data);
    // The address a voice message's content is fetched from; nullopt for an
    // address this application does not fetch from.
    static std::optional<std::string> voiceFileAddress(std::string_view content);

    // Forgets the recorder and player, for tests.
    void resetForTesting();

private:
    std::shared_ptr<RecordAudio> m_recordAudio;
    bool m_isRecording { false };
    uint64_t m_playRequest { 0 };
};

}
