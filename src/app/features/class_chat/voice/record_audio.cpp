#include "app/features/class_chat/voice/record_audio.h"

#include "app/features/class_chat/voice/amr_file_codec.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/media/audio_session.h"
#include "platform/ui/device_sensors.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace sprout {

namespace {

constexpr auto kRecordMeterInterval = std::chrono::milliseconds(50);
// Seconds between 1970 and the platform's reference date, 1 January 2001.
constexpr double kRecordReferenceDateOffset = 978307200.0;

// The recording's file: the time in whole milliseconds since the reference
// date and "caf", in the process's own temporary folder.
std::filesystem::path recordAudioNewPath()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double ms = (std::chrono::duration<double>(now).count() - kRecordReferenceDateOffset) * 1000.0;
    char name[64];
    std::snprintf(name, sizeof name, "%.0f.%s", ms, "caf");
    auto folder = platform::dataHome() / "tmp";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder / name;
}

}

std::shared_ptr<RecordAudio> RecordAudio::create()
{
    auto audio = std::make_shared<RecordAudio>();
    audio->setUp();
    return audio;
}

void RecordAudio::setUp()
{
    auto& session = AVAudioSession::sharedInstance();
    session.setCategory(platform::AVAudioSessionCategoryPlayAndRecord);
    session.overrideOutputAudioPort(platform::AVAudioSessionPortOverride::Speaker);
    session.setActive(true);
    // Monitoring stays off on a device without the sensor: that is how the
    // sensor is found.
    auto& sensors = DeviceSensors::shared();
    sensors.setProximityMonitoringEnabled(true);
    if (sensors.isProximityMonitoringEnabled()) {
        std::weak_ptr<RecordAudio> weak = weak_from_this();
        platform::NotificationCenter::defaultCenter().addObserver(this, platform::UIDeviceProximityStateDidChangeNotification,
            [weak](const platform::Notification&) {
                if (auto audio = weak.lock())
                    audio->sensorStateChange();
            });
        m_observingProximity = true;
    }
    sensors.setProximityMonitoringEnabled(false);
}

RecordAudio::~RecordAudio()
{
    if (m_recorder)
        m_recorder->stop();
    m_recorder.reset();
    if (m_avPlayer)
        m_avPlayer->stop();
    m_avPlayer.reset();
    resetTimer();
    if (m_observingProximity)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    DeviceSensors::shared().setProximityMonitoringEnabled(false);
}

bool RecordAudio::setupAudioSession(std::string_view category)
{
    auto& session = AVAudioSession::sharedInstance();
    session.setCategory(platform::AVAudioSessionCategoryPlayback);
    session.overrideOutputAudioPort(platform::AVAudioSessionPortOverride::Speaker);
    platform::NSError error;
    if (!session.setCategory(category,
                             platform::AVAudioSessionCategoryOptionAllowBluetooth | platform::AVAudioSessionCategoryOptionDefaultToSpeaker,
                             &error)) {
        m_error = error;
        return false;
    }
    session.setPreferredIOBufferDuration(0.01);
    session.setMode(platform::AVAudioSessionModeVoiceChat);
    session.setActive(true);
    return true;
}

void RecordAudio::startRecord()
{
    setupAudioSession(platform::AVAudioSessionCategoryRecord);
    platform::AVAudioRecorderSettings settings;
    settings.sampleRate = 8000;
    settings.numberOfChannels = 1;
    settings.bitDepth = 16;
    m_recordedTmpFile = recordAudioNewPath();
    m_recordPath = m_recordedTmpFile.string();
    platform::NSError error;
    m_recorder = platform::AVAudioRecorder::initWithURL(m_recordedTmpFile, settings, &error);
    if (!m_recorder) {
        m_error = error;
        return;
    }
    m_recorder->setMeteringEnabled(true);
    m_recorder->setDelegate(weak_from_this());
    m_recorder->prepareToRecord();
    m_recorder->record();
    if (!m_recorder->isRecording())
        return;
    resetTimer();
    std::weak_ptr<RecordAudio> weak = weak_from_this();
    m_timer = platform::Timer::repeating(kRecordMeterInterval, [weak] {
        if (auto audio = weak.lock())
            audio->updateMeter();
    });
    if (startRecorderCompletion)
        platform::dispatchAsyncMain(startRecorderCompletion);
}

float RecordAudio::levelForPower(float decibels)
{
    return static_cast<float>(std::pow(10.0, 0.015 * decibels));
}

void RecordAudio::updateMeter()
{
    if (!m_recorder)
        return;
    // The recorder is the main thread's, so the level is read here, where
    // the timer fires, rather than on a background queue.
    m_recorder->updateMeters();
    const float level = levelForPower(m_recorder->averagePowerForChannel(0));
    if (peakPowerForChannel)
        peakPowerForChannel(level);
}

std::optional<std::filesystem::path> RecordAudio::stopRecord()
{
    if (!m_recorder)
        return std::nullopt;
    std::filesystem::path url = m_recorder->url();
    m_recorder->stop();
    m_recorder.reset();
    resetTimer();
    return url;
}

void RecordAudio::cancelRecord()
{
    stopRecord();
    if (!m_recordPath.empty()) {
        std::error_code error;
        std::filesystem::remove(m_recordPath, error);
    }
}

void RecordAudio::pauseRecordingWithPauseRecorderCompletion(Completion completion)
{
    m_isPause = true;
    if (!m_recorder)
        return;
    m_recorder->pause();
    if (!m_recorder->isRecording() && completion)
        platform::dispatchAsyncMain(std::move(completion));
}

void RecordAudio::resumeRecordingWithResumeRecorderCompletion(Completion completion)
{
    m_isPause = false;
    if (m_recorder && m_recorder->record() && completion)
        platform::dispatchAsyncMain(std::move(completion));
}

void RecordAudio::play(std::string_view data)
{
    if (m_avPlayer) {
        stopPlay();
        return;
    }
    DeviceSensors::shared().setProximityMonitoringEnabled(true);
    setupAudioSession(platform::AVAudioSessionCategoryPlayback);
    auto wav = decodeAmr(data);
    platform::NSError error;
    if (wav)
        m_avPlayer = platform::AVAudioPlayer::initWithData(
            std::span(reinterpret_cast<const std::uint8_t*>(wav->data()), wav->size()), &error);
    bool started = false;
    if (m_avPlayer) {
        m_avPlayer->setDelegate(weak_from_this());
        m_avPlayer->prepareToPlay();
        m_avPlayer->setVolume(1.0f);
        started = m_avPlayer->play();
    } else {
        m_error = error;
    }
    sendStatus(started ? kRecordAudioPlaying : kRecordAudioStopped);
}

void RecordAudio::stopPlay()
{
    if (m_avPlayer) {
        m_avPlayer->stop();
        m_avPlayer.reset();
        sendStatus(kRecordAudioStopped);
    }
    resetTimer();
}

std::optional<std::string> RecordAudio::decodeAmr(std::optional<std::string_view> data)
{
    if (!data)
        return std::nullopt;
    return DecodeAMRToWAVE(*data);
}

void RecordAudio::sendStatus(int status)
{
    m_currentStatus = status;
    if (auto delegate = m_delegate.lock())
        delegate->RecordStatus(status);
    if (status != kRecordAudioPlaying && m_avPlayer) {
        m_avPlayer->stop();
        m_avPlayer.reset();
    }
}

void RecordAudio::resetTimer()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void RecordAudio::sensorStateChange()
{
    auto& sensors = DeviceSensors::shared();
    auto& session = AVAudioSession::sharedInstance();
    if (sensors.proximityState()) {
        session.setCategory(platform::AVAudioSessionCategoryPlayAndRecord);
        return;
    }
    session.setCategory(platform::AVAudioSessionCategoryPlayback);
    if (m_currentStatus == kRecordAudioStopped || m_currentStatus == kRecordAudioDecodeError)
        sensors.setProximityMonitoringEnabled(false);
}

double RecordAudio::getAudioTime(std::string_view data)
{
    platform::NSError error;
    auto player = platform::AVAudioPlayer::initWithData(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), &error);
    return player ? player->duration() : 0;
}

void RecordAudio::audioPlayerDidFinishPlaying(platform::AVAudioPlayer&, bool)
{
    DeviceSensors::shared().setProximityMonitoringEnabled(false);
    sendStatus(kRecordAudioStopped);
}

void RecordAudio::audioPlayerDecodeErrorDidOccur(platform::AVAudioPlayer&, const platform::NSError&)
{
    DeviceSensors::shared().setProximityMonitoringEnabled(false);
    sendStatus(kRecordAudioDecodeError);
}

}
