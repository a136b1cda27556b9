// The voice recorder and player behind the chat, the recording overlay and
// the falling pictures: recording from the platform microphone (a WAV
// file) into AMR-NB, the level readings, pausing and cancelling, playing
// with its statuses, and the overlay's looks.
#include "app/features/class_chat/voice/amr_file_codec.h"
#include "app/features/class_chat/voice/audio_helper.h"
#include "app/features/class_chat/voice/record_hud.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/permissions.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/media/audio_recorder.h"
#include "platform/media/audio_session.h"
#include "platform/media/pcm_audio.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/device_sensors.h"
#include "platform/ui/image.h"
#include "platform/ui/text_contrast.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace sprout {
namespace {

// Checks voice recording, playback and the recording overlay without sound hardware or real
// waiting. The fixture writes a WAV file that serves as the microphone, and the virtual clock
// decides how much of it a recording takes in. The AMR bytes that come out are measured for length
// or played back, with the player's statuses gathered in a log. AudioHelper, the audio session,
// permissions and settings are shared by the whole process, so the fixture sets them up anew for
// each of its tests. The overlay tests run outside the fixture and prepare what they need
// themselves.
class VoiceStatusLog : public RecordAudioDelegate {
public:
    void RecordStatus(int status) override { statuses.push_back(status); }
    std::vector<int> statuses;
};

class VoiceComponentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        platform::DeviceSensors::shared().resetForTesting();
        platform::AVAudioSession::sharedInstance().resetForTesting();
        // The permission outlives a test, and one test below denies it, so it is granted again
        // each time.
        platform::Permissions::shared().setAuthorizationStatus(platform::PermissionKind::Microphone,
                                                               platform::AuthorizationStatus::Authorized);
        // A loud tone for 1 s, then the microphone hears silence.
        platform::PcmAudio tone { 8000, 1, {} };
        // 8000 samples at 8000 Hz make exactly 1 s. The peak of 12000 out of 32768 is about -8.7
        // dBFS, which the level test relies on.
        for (int i = 0; i < 8000; ++i)
            tone.samples.push_back(static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * 300 * i / 8000.0)));
        auto wav = platform::encodeWav(tone);
        microphone = platform::dataHome() / "speech.wav";
        ASSERT_TRUE(platform::writeFileAtomically(microphone, std::string(wav.begin(), wav.end())));
        platform::Settings::shared().set(platform::AVAudioRecorder::kInputFileSetting, microphone.string());
        AudioHelper::sharedHelper().resetForTesting();
    }

    void TearDown() override
    {
        // A refused microphone leaves its note up; the next test starts clear.
        platform::runUntilQuiet(std::chrono::seconds(5));
        // Answering one alert can bring another to the top, so this goes on until none is left.
        while (platform::AlertCenter::shared().topAlert())
            platform::AlertCenter::shared().answer(0);
        AudioHelper::sharedHelper().resetForTesting();
        platform::Settings::shared().set(platform::AVAudioRecorder::kInputFileSetting, "");
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    // Records for that long through the facade and returns the AMR data.
    std::optional<std::string> record(std::chrono::milliseconds length)
    {
        auto& helper = AudioHelper::sharedHelper();
        helper.startRecord();
        // Sound arrives only as virtual time passes; without this step there would be nothing
        // between start and stop.
        clock->advance(length);
        return helper.stopRecord();
    }

    std::shared_ptr<platform::VirtualClock> clock;
    std::filesystem::path microphone;
};

TEST_F(VoiceComponentsTest, RecordingBecomesAmrAndItsLengthDecidesTheDuration)
{
    // Recorded time against reported duration: 0.9 s is under a second and counts as 0, 1.2 s goes
    // up to 2, and 3.0 s stays 3.
    struct Case {
        int ms;
        int64_t seconds;
    };
    for (const Case c : { Case { 900, 0 }, Case { 1200, 2 }, Case { 3000, 3 } }) {
        SCOPED_TRACE(c.ms);
        auto amr = record(std::chrono::milliseconds(c.ms));
        ASSERT_TRUE(amr);
        // These are the six bytes that size() - 6 takes off below. What remains is 32 bytes a
        // frame, so 900 ms gives about 45 frames, or 1440 bytes.
        EXPECT_TRUE(amr->starts_with(kAmrMagic));
        // 20 ms a frame; the WAV header and the partial last frame are not
        // sound.
        EXPECT_NEAR(static_cast<double>(amr->size() - 6) / 32, c.ms / 20.0, 1.5);
        EXPECT_EQ(AudioHelper::durationWithData(*amr), c.seconds);
    }
    // A missing recording has length 0, so the result of a failed stopRecord can be measured
    // without a check first.
    EXPECT_EQ(AudioHelper::durationWithData(std::nullopt), 0);
}

TEST_F(VoiceComponentsTest, RecordingFilesDoNotStayBehind)
{
    auto& helper = AudioHelper::sharedHelper();
    EXPECT_FALSE(helper.stopRecord()) << "no recording started";

    helper.startRecord();
    // The path is copied while the recording runs, so that the file can be looked for after the
    // stop. The recorder writes its own .caf file; the AMR comes back as bytes.
    const std::filesystem::path stopped = helper.recordAudio()->recordPath();
    EXPECT_EQ(stopped.extension(), ".caf");
    clock->advance(std::chrono::milliseconds(1500));
    ASSERT_TRUE(helper.stopRecord());
    EXPECT_FALSE(std::filesystem::exists(stopped)) << "an encoded recording is removed";

    helper.startRecord();
    const std::filesystem::path cancelled = helper.recordAudio()->recordPath();
    clock->advance(std::chrono::milliseconds(500));
    // Cancelling hands back no data, yet the file has to go here just as after a normal stop.
    helper.cancelRecord();
    EXPECT_FALSE(std::filesystem::exists(cancelled));
    EXPECT_FALSE(helper.isRecording());
}

TEST_F(VoiceComponentsTest, LevelsArriveTwentyTimesASecondAndFollowTheSound)
{
    auto& helper = AudioHelper::sharedHelper();
    std::vector<float> levels;
    // The shared helper holds this callback, which refers to the local vector, so the recording
    // must be stopped before the test returns.
    helper.setPeakPowerForChannel = [&levels](float level) { levels.push_back(level); };
    helper.startRecord();
    clock->advance(std::chrono::milliseconds(1000));
    // One reading every 50 ms gives 20 in the first second. The count is kept because it marks
    // where the tone ends and the silence begins in levels.
    const size_t loudCount = levels.size();
    EXPECT_EQ(loudCount, 20u);
    clock->advance(std::chrono::milliseconds(500));
    helper.stopRecord();
    // Ten more readings would arrive in this half second if the timer had outlived the recording.
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(levels.size(), 30u) << "no readings after the stop";
    // The tone (about -9 dBFS) reads near 0.7; the silence after it near 0.
    EXPECT_GT(levels[loudCount / 2], 0.6f);
    // The reading checked before this one, index 10, was taken at 0.55 s, in the middle of the
    // tone; this last one was taken at 1.5 s, half a second into the silence.
    EXPECT_LT(levels.back(), 0.01f);
    // The scale is not the plain amplitude ratio, which would be 0.1 at -20 dB. It lifts quiet
    // sound to about half the meter, while 0 dB is still full scale.
    EXPECT_NEAR(RecordAudio::levelForPower(-20), 0.50f, 0.01f);
    EXPECT_NEAR(RecordAudio::levelForPower(0), 1.0f, 1e-6f);
}

TEST_F(VoiceComponentsTest, PausedTimeIsNotRecordedAndRepeatedMovesActOnce)
{
    auto& helper = AudioHelper::sharedHelper();
    helper.startRecord();
    clock->advance(std::chrono::milliseconds(1000));
    helper.pauseRecord();
    // A second pause must do nothing; if it toggled, the recording would be running again at the
    // next check.
    helper.pauseRecord();
    EXPECT_FALSE(helper.isRecording());
    // If the pause were recorded too, the total would be 3.5 s rather than 1.5 s, and the duration
    // below would not be 2.
    clock->advance(std::chrono::milliseconds(2000));
    helper.resumeRecord();
    helper.resumeRecord();
    EXPECT_TRUE(helper.isRecording());
    clock->advance(std::chrono::milliseconds(500));
    auto amr = helper.stopRecord();
    ASSERT_TRUE(amr);
    EXPECT_EQ(AudioHelper::durationWithData(*amr), 2) << "1.5 s recorded";
}

TEST_F(VoiceComponentsTest, RefusedMicrophoneAnswersNoWithTheAlert)
{
    platform::AlertCenter::shared().clearHistory();
    platform::Permissions::shared().setAuthorizationStatus(platform::PermissionKind::Microphone, platform::AuthorizationStatus::Denied);
    EXPECT_FALSE(AudioHelper::sharedHelper().requestRecordPermission());
    // The refusal is returned at once, but the alert is looked for only after the main run loop
    // has worked off its queue.
    platform::RunLoop::main().runUntilIdle();
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(platform::AlertCenter::shared().topAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "露莫无权访问您的麦克风，您将无法正常使用语音功能。请到“设置->隐私->麦克风”中启用访问。");

    // Still being asked: yes for now.
    platform::Permissions::shared().setAuthorizationStatus(platform::PermissionKind::Microphone,
                                                           platform::AuthorizationStatus::NotDetermined);
    EXPECT_TRUE(AudioHelper::sharedHelper().requestRecordPermission());
    // Answers the request made just above, so that it does not stay pending after this test.
    platform::Permissions::shared().answerPendingRecordRequests(true);
}

TEST_F(VoiceComponentsTest, PlayingReportsItsStatesOnce)
{
    auto amr = record(std::chrono::milliseconds(1000));
    ASSERT_TRUE(amr);
    auto& helper = AudioHelper::sharedHelper();
    auto log = std::make_shared<VoiceStatusLog>();

    helper.playVoiceWithData(*amr, log);
    // Playing is reported within the call itself, before the clock has moved.
    EXPECT_EQ(log->statuses, (std::vector<int> { kRecordAudioPlaying }));
    EXPECT_TRUE(platform::DeviceSensors::shared().isProximityMonitoringEnabled() == false)
        << "no sensor here: monitoring stays off";
    EXPECT_EQ(platform::AVAudioSession::sharedInstance().category(), platform::AVAudioSessionCategoryPlayback);
    // The voice is 1 s long, so 1.1 s carries playback past its natural end.
    clock->advance(std::chrono::milliseconds(1100));
    EXPECT_EQ(log->statuses, (std::vector<int> { kRecordAudioPlaying, kRecordAudioStopped })) << "finished";

    // Stopped by hand: one status 1, then nothing more.
    log->statuses.clear();
    helper.playVoiceWithData(*amr, log);
    helper.stopVoice();
    // Runs well past the point where the voice would have ended by itself, so a second Stopped
    // from that end would show up in the log.
    clock->advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(log->statuses, (std::vector<int> { kRecordAudioPlaying, kRecordAudioStopped }));

    // play() while something plays only stops it.
    log->statuses.clear();
    // From here the player is used directly, without the helper's playVoiceWithData around it, so
    // the delegate has to be set by hand.
    auto audio = helper.recordAudio();
    audio->setDelegate(log);
    audio->play(*amr);
    // The same bytes a second time do not restart the voice: the call ends the playback and
    // returns, leaving one Playing and one Stopped.
    audio->play(*amr);
    EXPECT_EQ(log->statuses, (std::vector<int> { kRecordAudioPlaying, kRecordAudioStopped }));
    EXPECT_FALSE(audio->isPlaying());

    // Bytes that are no voice: status 1 at once.
    log->statuses.clear();
    audio->play("not a voice at all");
    // No Playing comes first, so a listener must be ready for Stopped without a start before it.
    EXPECT_EQ(log->statuses, (std::vector<int> { kRecordAudioStopped }));
    // An empty content: no address, nothing plays, no status.
    log->statuses.clear();
    helper.playVoice("", log);
    platform::runUntilQuiet(std::chrono::seconds(5));
    EXPECT_TRUE(log->statuses.empty());
}

TEST_F(VoiceComponentsTest, OnlyThisApplicationsHostsServeVoices)
{
    // Both bases are set because a full address may match either one, while a bare path is joined
    // to fileHostBase alone.
    platform::Settings::shared().set("fileHostBase", "http://file.example.test");
    platform::Settings::shared().set("imageHostBase", "https://img.example.test");
    struct Case {
        const char* content;
        std::optional<std::string> address;
    };
    // A bare path gets the file host in front, and a full address on either host passes unchanged.
    // The fourth row begins with the whole file host base but goes on to a longer host name, so
    // comparing prefixes alone would let it through; the match has to end where the host ends.
    // Other hosts, other schemes and empty content give no address.
    const Case cases[] = {
        { "/chat/voice/1.amr", "http://file.example.test/chat/voice/1.amr" },
        { "http://file.example.test/v/2.amr", "http://file.example.test/v/2.amr" },
        { "https://img.example.test/v/3.amr", "https://img.example.test/v/3.amr" },
        { "http://file.example.test.evil.test/v.amr", std::nullopt },
        { "http://elsewhere.test/v.amr", std::nullopt },
        { "file:///etc/passwd", std::nullopt },
        { "javascript:alert(1)", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioHelper::voiceFileAddress(c.content), c.address) << c.content;
}

TEST(RecordHUDTest, LevelImagesByTenths)
{
    struct Case {
        double level;
        const char* image;
    };
    // Upper limits belong to the lower picture: 0.1 still gives 001, and 0.1000001 gives 002. Ten
    // tenths share eight pictures, so some cover more than one, as 0.55 and 0.65 both give 005.
    // Anything outside 0 to 1 falls through to the name without a last digit, and so does NaN, for
    // which every ordered comparison is false.
    const Case cases[] = {
        { 0, "RecordingSignal001" }, { 0.1, "RecordingSignal001" }, { 0.1000001, "RecordingSignal002" },
        { 0.25, "RecordingSignal002" }, { 0.35, "RecordingSignal003" }, { 0.45, "RecordingSignal004" },
        { 0.55, "RecordingSignal005" }, { 0.65, "RecordingSignal005" }, { 0.75, "RecordingSignal006" },
        { 0.85, "RecordingSignal007" }, { 1.0, "RecordingSignal008" }, { 1.01, "RecordingSignal00" },
        { -0.1, "RecordingSignal00" }, { std::nan(""), "RecordingSignal00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordHUD::recordingImageNameForPower(c.level), c.image) << c.level;

    auto hud = std::make_shared<RecordHUD>(platform::CGRect(0, 0, 140, 140));
    hud->setPeakPower(0.42);
    // The level is kept as given, not rounded to the step of its picture.
    EXPECT_DOUBLE_EQ(hud->peakPower(), 0.42);
    ASSERT_NE(hud->recordingHUDImageView()->image(), nullptr);
    EXPECT_EQ(hud->recordingHUDImageView()->image()->name, "RecordingSignal004");
}

TEST(RecordHUDTest, LooksAlternateAndTheFadeEndsOffScreen)
{
    // There is no fixture here, so the test sets the dispatch mode and the clock itself and has to
    // undo both at its end.
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    auto clock = platform::VirtualClock::install();
    auto screen = std::make_shared<platform::UIView>(platform::CGRect(0, 0, 320, 504));
    auto hud = std::make_shared<RecordHUD>(platform::CGRect(0, 0, 140, 140));
    hud->showInView(screen);
    EXPECT_EQ(hud->superview(), screen);
    // Centred in the view: (320 - 140) / 2 = 90 and (504 - 140) / 2 = 182.
    EXPECT_EQ(hud->frame(), platform::CGRect(90, 182, 140, 140));
    EXPECT_EQ(hud->layer().cornerRadius, 8);
    EXPECT_EQ(hud->remindLabel()->frame(), platform::CGRect(10, 114, 120, 21));
    EXPECT_EQ(hud->microPhoneImageView()->frame(), platform::CGRect(27, 8, 50, 99));
    EXPECT_EQ(hud->recordingHUDImageView()->frame(), platform::CGRect(82, 34, 18, 61));
    // This picture covers the area where the microphone (x 27 to 77) and the level bars (x 82 to
    // 100) stand, so the two looks cannot be shown together.
    EXPECT_EQ(hud->cancelRecordImageView()->frame(), platform::CGRect(30, 20, 80, 80));

    // The second round starts from the look the first one left, so each call has to undo
    // everything the other has set.
    for (int round = 0; round < 2; ++round) {
        // This call gives the cancel look, and showMessagePauseRecord below gives the recording
        // look.
        hud->showMessageResumeRecord();
        EXPECT_EQ(hud->remindLabel()->text(), RecordHUD::kCancelHint);
        EXPECT_TRUE(hud->microPhoneImageView()->isHidden());
        EXPECT_FALSE(hud->cancelRecordImageView()->isHidden());
        EXPECT_NEAR(hud->remindLabel()->backgroundColor()->alpha, 0.63, 1e-9);
        hud->showMessagePauseRecord();
        EXPECT_EQ(hud->remindLabel()->text(), RecordHUD::kRecordingHint);
        EXPECT_FALSE(hud->microPhoneImageView()->isHidden());
        EXPECT_FALSE(hud->recordingHUDImageView()->isHidden());
        EXPECT_TRUE(hud->cancelRecordImageView()->isHidden());
        EXPECT_EQ(hud->remindLabel()->backgroundColor()->alpha, 0);
    }

    bool called = false;
    // Starts as true so that only the block can make it false; a block that never ran would fail
    // the check.
    bool hadSuperview = true;
    hud->stopRecordCompled([&](bool finished) {
        called = true;
        hadSuperview = hud->superview() != nullptr;
        EXPECT_TRUE(finished);
    });
    // The fade runs on the clock, so the block must not have been called before time moves.
    EXPECT_FALSE(called);
    clock->advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(called);
    EXPECT_FALSE(hadSuperview) << "the block runs after the overlay left";
    EXPECT_EQ(hud->alpha(), 0);
    platform::setDispatchMode(platform::DispatchMode::Threaded);
    platform::RunLoop::main().setClock(nullptr);
}


// The overlay's pictures are white alone: its dark box is what they are
// seen on, in both its looks and at every level; laid on the white chat
// itself the same pictures would be lost.
TEST(RecordHUDTest, ItsWhitePicturesAreSeenOnItsDarkBox)
{
    // Four levels up from this folder lies the resources directory. The real pictures are needed,
    // since their colours are what is judged.
    platform::Settings::shared().set("resourcesDirectory", (std::filesystem::path(__FILE__).parent_path() / "../../../../resources").string());
    // The overlay has to be in a visible window, because the check looks at what is on screen.
    auto window = std::make_shared<platform::UIWindow>();
    window->makeKeyAndVisible();
    auto chat = std::make_shared<platform::UIView>(platform::CGRect(0, 0, 320, 568));
    chat->setBackgroundColor(platform::UIColor::whiteColor());
    window->addSubview(chat);
    auto hud = std::make_shared<RecordHUD>(platform::CGRect(0, 0, 140, 140));
    hud->showInView(chat);
    // Gives the names of the pictures that cannot be made out against what lies behind them at the
    // moment of the call.
    auto unseen = [] {
        std::vector<std::string> names;
        for (const auto& picture : platform::unreadableOnScreen().pictures)
            names.push_back(picture.name);
        return names;
    };
    // These choose pictures 001, 004 and 008, and 2.0 chooses the name for levels out of range,
    // which must be a real picture too.
    for (double level : { 0.05, 0.45, 1.0, 2.0 }) {
        hud->setPeakPower(level);
        // Without a loaded picture the check after it could pass with nothing to look at.
        ASSERT_TRUE(hud->recordingHUDImageView()->image()->isPicture()) << hud->recordingHUDImageView()->image()->name;
        EXPECT_TRUE(unseen().empty()) << "recording at " << level;
    }
    hud->showMessageResumeRecord();
    ASSERT_TRUE(hud->cancelRecordImageView()->image()->isPicture());
    EXPECT_TRUE(unseen().empty()) << "about to cancel";

    // The counter-check: the overlay's box covers x 90 to 230 and y 214 to 354, so this copy of
    // the microphone at (20, 20) lies on the white chat.
    auto bare = std::make_shared<platform::UIImageView>(platform::CGRect(20, 20, 50, 99));
    bare->setImage(hud->microPhoneImageView()->image());
    chat->addSubview(bare);
    // One name and no more: the copy is reported while the overlay's own pictures are not, which
    // shows that the empty results above came from a check able to find something.
    EXPECT_EQ(unseen(), std::vector<std::string> { "RecordingBkg" });
    platform::Settings::shared().clear("resourcesDirectory");
    // The window was made key in the shared application, so the application is reset to keep it
    // out of later tests.
    platform::UIApplication::sharedApplication().reset();
}

}
}
