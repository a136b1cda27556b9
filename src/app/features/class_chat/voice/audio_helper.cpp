#include "app/features/class_chat/voice/audio_helper.h"

#include "app/features/class_chat/chat_address.h"

#include "app/features/class_chat/voice/amr_file_codec.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/permissions.h"
#include "platform/media/file_download.h"

#include <atomic>
#include <cmath>
#include <system_error>

namespace sprout {

namespace {

constexpr const char* kAudioHelperRefusedText =
    "露莫无权访问您的麦克风，您将无法正常使用语音功能。请到“设置->隐私->麦克风”中启用访问。";

std::filesystem::path audioHelperDownloadPath()
{
    static std::atomic<uint64_t> counter { 0 };
    auto folder = platform::cachesDirectory() / "voice";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder / ("voice-" + std::to_string(++counter) + ".amr");
}

}

AudioHelper& AudioHelper::sharedHelper()
{
    // Lives as long as the process and is never destroyed, so nothing it
    // holds is torn down after the platform's own singletons at exit.
    static AudioHelper* helper = new AudioHelper;
    return *helper;
}

std::shared_ptr<RecordAudio> AudioHelper::recordAudio()
{
    if (!m_recordAudio)
        m_recordAudio = RecordAudio::create();
    return m_recordAudio;
}

void AudioHelper::resetForTesting()
{
    m_recordAudio.reset();
    m_isRecording = false;
    setPeakPowerForChannel = nullptr;
    ++m_playRequest;
}

bool AudioHelper::requestRecordPermission()
{
    // The answer may come after this returns; the flag outlives the call
    // for that case, and only a refusal known by then answers false.
    auto granted = std::make_shared<bool>(true);
    platform::Permissions::shared().requestRecordPermission([granted](bool allowed) {
        if (allowed)
            return;
        *granted = false;
        MyHelper::showAlertWithTitle(std::nullopt, kAudioHelperRefusedText);
    });
    return *granted;
}

void AudioHelper::startRecord()
{
    auto audio = recordAudio();
    // A voice still being fetched does not start under the recording.
    ++m_playRequest;
    audio->stopPlay();
    audio->peakPowerForChannel = [](float level) {
        auto& helper = AudioHelper::sharedHelper();
        if (helper.setPeakPowerForChannel)
            helper.setPeakPowerForChannel(level);
    };
    m_isRecording = true;
    audio->startRecord();
}

std::optional<std::string> AudioHelper::stopRecord()
{
    if (!m_isRecording)
        return std::nullopt;
    auto url = recordAudio()->stopRecord();
    if (!url)
        return std::nullopt;
    auto bytes = platform::readFileContents(*url);
    // The recording has served once its bytes are read: it is not kept in
    // the temporary folder.
    std::error_code error;
    std::filesystem::remove(*url, error);
    if (!bytes)
        return std::nullopt;
    return EncodeWAVEToAMR(*bytes, 1, 16);
}

void AudioHelper::cancelRecord()
{
    m_isRecording = false;
    recordAudio()->cancelRecord();
}

void AudioHelper::pauseRecord()
{
    if (!m_isRecording)
        return;
    m_isRecording = false;
    recordAudio()->pauseRecordingWithPauseRecorderCompletion([] { });
}

void AudioHelper::resumeRecord()
{
    if (m_isRecording)
        return;
    m_isRecording = true;
    recordAudio()->resumeRecordingWithResumeRecorderCompletion([] { });
}

std::optional<std::string> AudioHelper::voiceFileAddress(std::string_view content)
{
    return chatFileAddress(content);
}

void AudioHelper::playVoice(const std::string& content, std::weak_ptr<RecordAudioDelegate> delegate)
{
    auto address = voiceFileAddress(content);
    if (!address) {
        if (!content.empty())
            platform::NSLog("voice address refused");
        return;
    }
    const uint64_t request = ++m_playRequest;
    auto download = platform::FileDownload::make(*address, audioHelperDownloadPath());
    download->start([download, request, delegate = std::move(delegate)](const std::optional<platform::NSError>& error) {
        auto bytes = error ? std::nullopt : platform::readFileContents(download->destination());
        std::error_code ignored;
        std::filesystem::remove(download->destination(), ignored);
        auto& helper = AudioHelper::sharedHelper();
        // A later play or stop has taken over meanwhile.
        if (!bytes || request != helper.m_playRequest)
            return;
        helper.playVoiceWithData(*bytes, delegate);
    });
}

void AudioHelper::playVoiceWithData(std::string_view data, std::weak_ptr<RecordAudioDelegate> delegate)
{
    if (data.empty())
        return;
    auto audio = recordAudio();
    audio->stopPlay();
    audio->setDelegate(std::move(delegate));
    audio->play(data);
}

void AudioHelper::stopVoice()
{
    ++m_playRequest;
    auto audio = recordAudio();
    audio->stopPlay();
    audio->setDelegate({});
}

int64_t AudioHelper::durationWithData(std::optional<std::string_view> data)
{
    if (!data)
        return 0;
    // The platform player here reads WAV and MP3, not AMR: a voice is
    // measured through its decoded WAV, which lasts as long.
    std::optional<std::string> wav;
    if (data->starts_with(kAmrMagic) || (data->size() >= 8 && data->substr(4, 4) == "ftyp"))
        wav = DecodeAMRToWAVE(*data);
    const double seconds = RecordAudio::getAudioTime(wav ? std::string_view(*wav) : *data);
    return seconds >= 1.0 ? static_cast<int64_t>(std::ceil(seconds)) : 0;
}

}
