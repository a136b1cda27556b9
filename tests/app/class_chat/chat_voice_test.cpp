// Voice messages on the chat screen: holding the talk button of the input
// bar records, shows the overlay and sends the AMR-NB bytes; a tap on a
// voice bubble plays it and runs on through the next unplayed incoming
// voices with a beep after each. The audio-book player is paused and given
// back around both.
#include "class_chat_test_support.h"

#include "app/features/class_chat/cells/chat_msg_cell.h"
#include "app/features/class_chat/chat_view_controller.h"
#include "app/features/class_chat/voice/amr_file_codec.h"
#include "app/features/class_chat/voice/audio_helper.h"

#include "app/common/media/audio_book_pause.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/permissions.h"
#include "platform/foundation/settings.h"
#include "platform/media/audio_recorder.h"
#include "platform/media/pcm_audio.h"
#include "platform/ui/alert.h"
#include "platform/ui/driver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace sprout {
namespace {

constexpr int64_t kVoiceTeacher = 77;
// Stored rows take this base plus an offset as their sendTime. The offsets within a test rise row
// by row, and the gap between two voices also decides whether playback runs on from one to the
// next.
constexpr int64_t kVoiceFirstTime = 1'700'000'000'000;
// Used both to script the reply and to count sends. The test that expects no send counts requests
// under this path, so it has to stay the path the successful send is checked against.
constexpr const char* kVoiceSendPath = "/api/rest/v1/chat/send/1/5";

// The AMR-NB bytes of a tone of that many seconds.
std::string voiceTestAmr(double seconds)
{
    // Raw 16-bit samples, two bytes each, at 8000 per second: seconds = 1.0 gives 8000 samples and
    // 16000 bytes. The 16 passed to the encoder has to agree with the two bytes appended per
    // sample.
    std::string pcm;
    for (int i = 0; i < static_cast<int>(seconds * 8000); ++i) {
        const auto sample = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 250 * i / 8000.0));
        pcm.append(reinterpret_cast<const char*>(&sample), 2);
    }
    return *EncodeWAVEToAMR(pcm, 1, 16);
}

// Fixture that replaces the outside of the voice feature: a scripted backend serves the voice
// files, a WAV file stands in for the microphone, and two hooks log what the audio book is told.
// Time moves when a test advances the clock. Tests see which voices played mostly from the number
// of fetches per file, so each stored voice needs an id of its own.
class ChatVoiceTest : public ClassChatScreenTest {
protected:
    void SetUp() override
    {
        ClassChatScreenTest::SetUp();
        (void)db.cleanTableData<ChatMsg>();
        storeTeacher(kVoiceTeacher, "王老师");
        // Stored voices carry a path without a host. Pointing the file host at the scripted
        // backend makes their downloads arrive there, where they can be answered and counted.
        platform::Settings::shared().set("fileHostBase", backend.baseUrl());
        platform::Permissions::shared().setAuthorizationStatus(platform::PermissionKind::Microphone,
                                                               platform::AuthorizationStatus::Authorized);
        // The microphone's input is a mono tone of 16000 samples at 8000 per second, which is two
        // seconds. It has to be loud enough to move the level display, which one test checks.
        platform::PcmAudio tone { 8000, 1, {} };
        for (int i = 0; i < 16000; ++i)
            tone.samples.push_back(static_cast<int16_t>(9000 * std::sin(2 * std::numbers::pi * 300 * i / 8000.0)));
        auto wav = platform::encodeWav(tone);
        auto microphone = platform::dataHome() / "speech.wav";
        ASSERT_TRUE(platform::writeFileAtomically(microphone, std::string(wav.begin(), wav.end())));
        platform::Settings::shared().set(platform::AVAudioRecorder::kInputFileSetting, microphone.string());
        // The helper is one shared object that outlives a test, so it is reset here and again in
        // TearDown to keep a recording or playback from reaching the next test.
        AudioHelper::sharedHelper().resetForTesting();
        // The hooks capture this fixture and append to its bookEvents, so they must be removed
        // before the fixture is destroyed.
        AudioBookPause::setHooks([this] { bookEvents.push_back("pause"); }, [this] { bookEvents.push_back("resume"); });
    }

    void TearDown() override
    {
        // The base goes first, while the hooks are still installed: a pause or resume caused by
        // closing the screen then lands in a bookEvents that still exists.
        ClassChatScreenTest::TearDown();
        AudioBookPause::setHooks(nullptr, nullptr);
        AudioHelper::sharedHelper().resetForTesting();
    }

    // A stored incoming message of the class group from the teacher.
    void storeMessage(int64_t id, int64_t contentType, std::string content, int64_t sendTime, int64_t audioIsRead = 0,
                      int64_t duration = 0, int64_t senderId = kVoiceTeacher)
    {
        // Writes straight to the database. The tests store their rows before opening the chat and
        // then expect the opened list to hold them.
        ChatMsg message;
        message.msgId = id;
        message.receiverType = 1;
        message.receiverId = kChatClass;
        message.senderId = senderId;
        message.contentType = contentType;
        message.contentDuration = duration;
        message.content = std::move(content);
        message.audioIsRead = audioIsRead;
        message.sendTime = sendTime;
        message.updateTime = sendTime;
        EXPECT_TRUE(db.saveData(message));
    }

    // An incoming voice, served from the file host.
    void storeVoice(int64_t id, int64_t sendTime, int64_t audioIsRead, double seconds = 1.0, int64_t senderId = kVoiceTeacher)
    {
        // The same path goes into the message content and the scripted reply, and fetchesOf builds
        // it again from the id. All three have to change together.
        const std::string path = "/voice/" + std::to_string(id) + ".amr";
        // The stated duration is rounded up to whole seconds, as the screen does for its own
        // recordings, while the served audio keeps the exact length.
        storeMessage(id, 3, path, sendTime, audioIsRead, static_cast<int64_t>(std::ceil(seconds)), senderId);
        backend.on("GET", path, ScriptedReply::text(voiceTestAmr(seconds), 200, "application/octet-stream"));
    }

    void storeText(int64_t id, int64_t sendTime) { storeMessage(id, 1, "文字" + std::to_string(id), sendTime); }

    // Lets time pass in steps, settling the fetches that start meanwhile.
    void pass(std::chrono::milliseconds total)
    {
        // Small steps matter for a chain of voices: a download started by one step is answered by
        // the settle after it, so the next voice gets the remaining time. One big advance would
        // answer it when the time is already used up. A total that is no multiple of 50 ms is
        // rounded up, so 120 ms advances 150.
        for (auto step = std::chrono::milliseconds(50); total.count() > 0; total -= step) {
            clock->advance(step);
            settle();
        }
    }

    // Lets time pass in steps until the condition holds; false when it
    // does not within the limit.
    bool passUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
    {
        // The condition is tested before the clock moves, so one that already holds costs no time.
        // The 10 ms steps are finer than in pass, to stop close to the moment wanted, such as the
        // gap between a beep and the next voice. A limit of 3000 ms allows 300 steps, with a last
        // test after the final one.
        for (auto step = std::chrono::milliseconds(10); !condition(); limit -= step) {
            if (limit.count() <= 0)
                return false;
            clock->advance(step);
            settle();
        }
        return true;
    }

    // Opens the class group afresh, the one before left.
    std::shared_ptr<ChatViewController> reopenChat(std::shared_ptr<ChatViewController>& chat)
    {
        // A null chat means none was opened yet, so there is nothing to pop. Otherwise the old
        // screen leaves and settles first, so that its cleanup does not mix with the new one.
        if (chat) {
            navigation->popViewControllerAnimated(false);
            settle();
        }
        chat = openChat();
        return chat;
    }

    // Counts from the start of the test and is not reset between phases: a voice played twice
    // gives 2.
    int fetchesOf(int64_t id) const { return static_cast<int>(requestsTo("GET", "/voice/" + std::to_string(id) + ".amr").size()); }

    std::shared_ptr<platform::UIButton> talkButton(ChatViewController& chat)
    {
        auto bar = chat.toolView();
        // The button is tapped just when the bar is not yet in voice mode, so this can be called
        // on a bar in either state.
        if (!bar->usingVoice())
            bar->voiceBtn()->tap();
        return bar->startRecordBtn();
    }

    // Pauses and resumes in the order they happened. Tests clear it to look at one phase alone.
    std::vector<std::string> bookEvents;
};

// The server's answer to a sent voice. The row in the list is expected to take over this id once
// the send has settled.
nlohmann::json voiceStoredOnServer(int64_t id, int64_t duration)
{
    return { { "id", id }, { "receiverType", 1 }, { "receiverId", kChatClass }, { "senderId", kChatMe }, { "sendTime", kVoiceFirstTime },
        { "updateTime", kVoiceFirstTime }, { "contentType", 3 }, { "content", "/voice/" + std::to_string(id) + ".amr" },
        { "contentDuration", duration } };
}

TEST_F(ChatVoiceTest, HoldingTheTalkButtonSendsTheRecordedVoice)
{
    backend.on("POST", kVoiceSendPath, ScriptedReply::json(voiceStoredOnServer(901, 2)));
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    auto talk = talkButton(*chat);
    EXPECT_FALSE(talk->isHidden());
    EXPECT_TRUE(chat->toolView()->GrowingTextView()->isHidden());

    talk->sendActionsForControlEvents(platform::UIControlEventTouchDown);
    auto hud = chat->recordHUD();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->superview(), chat->view());
    EXPECT_EQ(hud->frame().size, platform::CGSize(140, 140));
    // Checked without letting time pass: the book has to be silent from the touch itself, before
    // the recording can pick it up.
    EXPECT_EQ(bookEvents, (std::vector<std::string> { "pause" }));
    pass(std::chrono::milliseconds(500));
    EXPECT_GT(hud->peakPower(), 0.5) << "the overlay follows the microphone";
    EXPECT_NE(hud->recordingHUDImageView()->image()->name, "RecordingSignal001");

    // Off the button and back: the looks follow; the paused time is not
    // recorded.
    talk->sendActionsForControlEvents(platform::UIControlEventTouchDragOutside);
    EXPECT_EQ(hud->remindLabel()->text(), RecordHUD::kCancelHint);
    // Longer than the recorded parts together, so it would show in the duration if it counted: 500
    // + 700 ms are recorded, which rounds up to 2 seconds, while 4200 ms would give 5.
    pass(std::chrono::milliseconds(3000));
    talk->sendActionsForControlEvents(platform::UIControlEventTouchDragInside);
    EXPECT_EQ(hud->remindLabel()->text(), RecordHUD::kRecordingHint);
    pass(std::chrono::milliseconds(700));

    talk->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    // No settle has run since the release, so the row, its encoded bytes and the book's resume are
    // expected before the server has answered.
    ASSERT_EQ(chat->chatMsgDataSource().size(), 1u);
    auto row = chat->chatMsgDataSource().back();
    EXPECT_TRUE(row->isMine);
    EXPECT_EQ(row->chatMsg->contentType, 3);
    EXPECT_EQ(row->chatMsg->contentDuration, 2) << "1.2 s recorded";
    ASSERT_TRUE(row->data);
    EXPECT_TRUE(row->data->starts_with(kAmrMagic));
    EXPECT_EQ(bookEvents, (std::vector<std::string> { "pause", "resume" }));

    settle();
    EXPECT_EQ(row->sendState, ChatSendState::Sent);
    EXPECT_EQ(row->chatMsg->msgId, 901);
    auto request = backend.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kVoiceSendPath);
    EXPECT_EQ(request.queryValue("type"), "3");
    EXPECT_EQ(request.queryValue("duration"), "2");
    // The body is the bare AMR data; type and duration travel in the query.
    EXPECT_EQ(request.body, *row->data);

    pass(std::chrono::milliseconds(300));
    EXPECT_EQ(hud->superview(), nullptr) << "the overlay faded out";
    EXPECT_EQ(chat->recordHUD(), nullptr) << "the next recording gets a new one";
}

TEST_F(ChatVoiceTest, CancelledShortOrRefusedRecordingsSendNothing)
{
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    auto talk = talkButton(*chat);
    struct Case {
        const char* name;
        platform::AuthorizationStatus microphone;
        int holdMs;
        bool releaseInside;
        // Whether touching down shows the recording overlay. With the microphone refused it does
        // not, yet the book is still expected to be paused and given back.
        bool overlay;
    };
    const Case cases[] = {
        { "released outside", platform::AuthorizationStatus::Authorized, 2000, false, true },
        { "shorter than a second", platform::AuthorizationStatus::Authorized, 900, true, true },
        { "microphone refused", platform::AuthorizationStatus::Denied, 2000, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bookEvents.clear();
        platform::Permissions::shared().setAuthorizationStatus(platform::PermissionKind::Microphone, c.microphone);
        talk->sendActionsForControlEvents(platform::UIControlEventTouchDown);
        EXPECT_EQ(chat->recordHUD() != nullptr, c.overlay);
        // The finger leaves the button before the hold time passes, so the whole hold is spent
        // outside.
        if (!c.releaseInside)
            talk->sendActionsForControlEvents(platform::UIControlEventTouchDragOutside);
        pass(std::chrono::milliseconds(c.holdMs));
        talk->sendActionsForControlEvents(c.releaseInside ? platform::UIControlEventTouchUpInside : platform::UIControlEventTouchUpOutside);
        // Leaves the overlay time to fade out, so that the next case starts without one.
        pass(std::chrono::milliseconds(400));
        EXPECT_TRUE(chat->chatMsgDataSource().empty());
        EXPECT_EQ(chat->recordHUD(), nullptr);
        EXPECT_EQ(bookEvents, (std::vector<std::string> { "pause", "resume" }));
        // Alerts are shared between the cases. Answering them here keeps one case's note from
        // standing over the next.
        while (platform::AlertCenter::shared().topAlert())
            platform::AlertCenter::shared().answer(0);
    }
    // The refusal's note may come after the last release; none stays up.
    settle();
    while (platform::AlertCenter::shared().topAlert())
        platform::AlertCenter::shared().answer(0);
    EXPECT_EQ(requestsTo("POST", kVoiceSendPath).size(), 0u);
    // With the error code the iterator does not throw when the directory does not exist; the loop
    // then has no entries and the check passes.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(platform::dataHome() / "tmp", error))
        ADD_FAILURE() << "left behind: " << entry.path();
}

TEST_F(ChatVoiceTest, UnplayedIncomingVoicesPlayOneAfterAnotherWithABeep)
{
    storeVoice(1, kVoiceFirstTime, kAudioNotPlayed);
    storeText(2, kVoiceFirstTime + 1000);
    storeVoice(3, kVoiceFirstTime + 2000, kAudioNotPlayed);
    storeVoice(4, kVoiceFirstTime + 3000, kAudioNotPlayed);
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(chat->chatMsgDataSource().size(), 4u);
    auto first = visibleCell(*chat, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->badgeLabel()->isHidden()) << "the unread dot";

    // The tap starts the download and settle delivers it. Playing, hiding the dot and storing the
    // played state are checked right after, before the voice has ended.
    first->voiceTap();
    settle();
    EXPECT_TRUE(first->badgeLabel()->isHidden());
    EXPECT_EQ(fetchesOf(1), 1);
    EXPECT_TRUE(chat->chatMsgDataSource()[0]->isPlaying);
    EXPECT_TRUE(first->isVoiceAnimating());
    // The printed screen shows that it plays.
    EXPECT_NE(first->voiceImageView()->describe().find(" playing"), std::string::npos) << first->voiceImageView()->describe();
    EXPECT_EQ(db.loadTableFirstData<ChatMsg>({ " where msgId = ?", { 1 } })->audioIsRead, kAudioPlayed) << "stored as played";

    // Enough for the one-second voice, its beep and the start of the next voice, but too short for
    // the next one to end as well, so the beep count is exactly 1.
    pass(std::chrono::milliseconds(1200));
    EXPECT_EQ(chat->beepCount(), 1);
    EXPECT_FALSE(chat->chatMsgDataSource()[0]->isPlaying);
    EXPECT_FALSE(first->isVoiceAnimating());
    EXPECT_EQ(first->voiceImageView()->describe().find(" playing"), std::string::npos);
    EXPECT_EQ(fetchesOf(3), 1) << "the text is passed over";
    pass(std::chrono::milliseconds(1200));
    EXPECT_EQ(chat->beepCount(), 2);
    EXPECT_EQ(fetchesOf(4), 1);
    pass(std::chrono::milliseconds(1500));
    EXPECT_EQ(chat->beepCount(), 3);
    for (const auto& row : chat->chatMsgDataSource())
        EXPECT_FALSE(row->isPlaying);
    EXPECT_EQ(bookEvents, (std::vector<std::string> { "pause" })) << "nothing followed: the book stays paused";

    // Tapping an already played voice plays it alone.
    bookEvents.clear();
    // The first voice was stored as played earlier in this test, so this tap starts no chain. It
    // is downloaded again, which makes its count 2, and the book is given back at the end.
    first->voiceTap();
    settle();
    pass(std::chrono::milliseconds(1500));
    EXPECT_EQ(fetchesOf(1), 2);
    EXPECT_EQ(fetchesOf(3), 1);
    EXPECT_EQ(chat->beepCount(), 4);
    EXPECT_EQ(bookEvents, (std::vector<std::string> { "pause", "resume" }));
}

TEST_F(ChatVoiceTest, TheChainStopsAtAPlayedVoiceOrALateOne)
{
    storeVoice(1, kVoiceFirstTime, kAudioNotPlayed);
    // The distance in sendTime to the tapped voice, not the number of rows between, ends the chain
    // here. The third voice lies just 1 after this one, so the later tap on the second voice tests
    // the played state and not the distance.
    storeVoice(2, kVoiceFirstTime + 20'000'001, kAudioNotPlayed);
    storeVoice(3, kVoiceFirstTime + 20'000'002, kAudioPlayed);
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    visibleCell(*chat, 0)->voiceTap();
    settle();
    pass(std::chrono::milliseconds(1500));
    EXPECT_EQ(fetchesOf(2), 0) << "sent too long after the tapped voice";
    EXPECT_FALSE(chat->audioIsPlayed() == false);

    // From the second, the next one was played already: the book resumes.
    bookEvents.clear();
    visibleCell(*chat, 1)->voiceTap();
    settle();
    pass(std::chrono::milliseconds(1500));
    EXPECT_EQ(fetchesOf(3), 0);
    EXPECT_EQ(bookEvents, (std::vector<std::string> { "pause", "resume" }));
}

TEST_F(ChatVoiceTest, TappingStopsOrSwitchesAndLeavingEndsTheQueue)
{
    // Five seconds keep the voices playing through the taps below, which come with no clock time
    // between them.
    storeVoice(1, kVoiceFirstTime, kAudioNotPlayed, 5.0);
    storeVoice(2, kVoiceFirstTime + 1000, kAudioNotPlayed, 5.0);
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);

    // A second tap on the playing voice stops it: one beep, no chain.
    visibleCell(*chat, 0)->voiceTap();
    settle();
    ASSERT_TRUE(chat->chatMsgDataSource()[0]->isPlaying);
    visibleCell(*chat, 0)->voiceTap();
    settle();
    EXPECT_FALSE(chat->chatMsgDataSource()[0]->isPlaying);
    // Gives a chain the time to start if the stop were taken for a normal end; the second voice
    // must stay unfetched.
    pass(std::chrono::milliseconds(1000));
    EXPECT_EQ(chat->beepCount(), 1);
    EXPECT_EQ(fetchesOf(2), 0);

    // Another voice while one plays: the first stops with the beep and the
    // second plays.
    visibleCell(*chat, 0)->voiceTap();
    settle();
    visibleCell(*chat, 1)->voiceTap();
    settle();
    EXPECT_FALSE(chat->chatMsgDataSource()[0]->isPlaying);
    EXPECT_TRUE(chat->chatMsgDataSource()[1]->isPlaying);
    EXPECT_EQ(chat->beepCount(), 2);

    // Holding the talk button during playback stops it without going on.
    auto talk = talkButton(*chat);
    talk->sendActionsForControlEvents(platform::UIControlEventTouchDown);
    pass(std::chrono::milliseconds(300));
    EXPECT_FALSE(AudioHelper::sharedHelper().recordAudio()->isPlaying());
    // Releasing outside discards the recording, so nothing is sent.
    talk->sendActionsForControlEvents(platform::UIControlEventTouchUpOutside);
    // Longer than a whole five-second voice, so a playback that was resumed or chained would have
    // had its chance to start.
    pass(std::chrono::milliseconds(6000));
    EXPECT_FALSE(AudioHelper::sharedHelper().recordAudio()->isPlaying());

    // Leaving stops the voice: no beep, no chain.
    visibleCell(*chat, 0)->voiceTap();
    settle();
    // Read while the voice is playing, to compare after leaving. The local chat pointer keeps the
    // controller alive after the pop, so its count can still be asked.
    const int beeps = chat->beepCount();
    navigation->popViewControllerAnimated(false);
    settle();
    pass(std::chrono::milliseconds(6000));
    EXPECT_EQ(chat->beepCount(), beeps);
    EXPECT_FALSE(AudioHelper::sharedHelper().recordAudio()->isPlaying());
}

TEST_F(ChatVoiceTest, AVoiceSentFromThisScreenDoesNotHoldTheQueue)
{
    // Three voices of 2, 3 and 4 seconds came in; the user then records
    // and sends one of her own before listening.
    storeVoice(1, kVoiceFirstTime, kAudioNotPlayed, 2.0);
    storeVoice(2, kVoiceFirstTime + 1000, kAudioNotPlayed, 3.0);
    storeVoice(3, kVoiceFirstTime + 2000, kAudioNotPlayed, 4.0);
    backend.on("POST", kVoiceSendPath, ScriptedReply::json(voiceStoredOnServer(901, 2)));
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    auto talk = talkButton(*chat);
    talk->sendActionsForControlEvents(platform::UIControlEventTouchDown);
    pass(std::chrono::milliseconds(1500));
    talk->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    settle();
    // The own voice joins the list as the fourth and last row, behind the three incoming ones.
    ASSERT_EQ(chat->chatMsgDataSource().size(), 4u);
    ASSERT_EQ(chat->chatMsgDataSource().back()->sendState, ChatSendState::Sent);

    bookEvents.clear();
    visibleCell(*chat, 0)->voiceTap();
    settle();
    // The three voices last 2 + 3 + 4 = 9 seconds; the other three seconds leave room for the
    // beeps and the downloads between them.
    pass(std::chrono::milliseconds(12000));
    EXPECT_EQ(fetchesOf(2), 1);
    EXPECT_EQ(fetchesOf(3), 1);
    EXPECT_EQ(fetchesOf(901), 0) << "her own voice is passed over";
    // One beep for each incoming voice and none for the own voice that is passed over.
    EXPECT_EQ(chat->beepCount(), 3);
    for (int64_t id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(visibleCell(*chat, id - 1)->badgeLabel()->isHidden()) << "no unread dot";
        EXPECT_EQ(db.loadTableFirstData<ChatMsg>({ " where msgId = ?", { id } })->audioIsRead, kAudioPlayed);
    }
    EXPECT_EQ(bookEvents, (std::vector<std::string> { "pause" }));
}

TEST_F(ChatVoiceTest, WhereTheQueueGoesOnAndWhereItStops)
{
    enum Kind { Unplayed, Played, Own, Text };
    // One list of rows and the tap made on it. The rows not named in played are expected to stay
    // unfetched, and the unplayed ones among them to keep their dot.
    struct Case {
        const char* name;
        std::vector<Kind> rows;
        int tapped;
        std::vector<int> played;  // the rows that play, in order
        // True where the tapped voice plays alone or an already played voice ends the run; false
        // where the queue runs out of rows.
        bool bookResumed;         // at the end of the queue
    };
    const Case cases[] = {
        { "a run of unplayed voices plays through", { Unplayed, Unplayed, Unplayed }, 0, { 0, 1, 2 }, false },
        { "texts and own voices are passed over", { Unplayed, Text, Own, Unplayed }, 0, { 0, 3 }, false },
        { "it stops at a voice played before", { Unplayed, Played, Unplayed }, 0, { 0 }, true },
        { "a played voice plays alone", { Played, Unplayed }, 0, { 0 }, true },
        { "an own voice plays alone", { Own, Unplayed }, 0, { 0 }, true },
        { "it goes on from the tapped voice, not from the first", { Unplayed, Unplayed, Unplayed }, 1, { 1, 2 }, false },
    };
    std::shared_ptr<ChatViewController> chat;
    // Runs on across the cases because the fetch counts do too. The first case takes 100 to 102
    // and the second starts at 103; reused ids would add up fetches from earlier cases.
    int64_t nextId = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)db.cleanTableData<ChatMsg>();
        std::vector<int64_t> ids;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const int64_t id = nextId++;
            // One step of 1000 per row keeps the order and stays far below the distance at which a
            // chain ends, so the kinds of the rows alone decide the outcome.
            const int64_t sendTime = kVoiceFirstTime + static_cast<int64_t>(i) * 1000;
            ids.push_back(id);
            switch (c.rows[i]) {
            case Unplayed:
                storeVoice(id, sendTime, kAudioNotPlayed);
                break;
            case Played:
                storeVoice(id, sendTime, kAudioPlayed);
                break;
            case Own:
                storeVoice(id, sendTime, kAudioOwnMessage, 1.0, kChatMe);
                break;
            case Text:
                storeText(id, sendTime);
                break;
            }
        }
        // The rows are exchanged in the database first; opening the chat afresh then loads them
        // and gives a controller whose beep count starts at 0.
        ASSERT_NE(reopenChat(chat), nullptr);
        ASSERT_EQ(chat->chatMsgDataSource().size(), c.rows.size());
        // Cleared after the reopening, so that nothing the previous chat caused while leaving is
        // counted for this case.
        bookEvents.clear();
        visibleCell(*chat, c.tapped)->voiceTap();
        settle();
        // 1500 ms per row covers a one-second voice with its beep and download. Three rows get
        // 4500 ms, even when fewer of them play.
        pass(std::chrono::milliseconds(1500 * static_cast<int>(c.rows.size())));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            if (c.rows[i] == Text)
                continue;
            SCOPED_TRACE(i);
            const bool plays = std::ranges::find(c.played, static_cast<int>(i)) != c.played.end();
            EXPECT_EQ(fetchesOf(ids[i]), plays ? 1 : 0);
            // Dot and stored state are compared for rows that began as unplayed, since playing is
            // what changes them: both must have changed if the row played, and neither if it did
            // not.
            if (c.rows[i] == Unplayed) {
                EXPECT_EQ(visibleCell(*chat, static_cast<int64_t>(i))->badgeLabel()->isHidden(), plays);
                EXPECT_EQ(db.loadTableFirstData<ChatMsg>({ " where msgId = ?", { ids[i] } })->audioIsRead,
                          plays ? kAudioPlayed : kAudioNotPlayed);
            }
        }
        EXPECT_EQ(chat->beepCount(), static_cast<int>(c.played.size())) << "a beep after each";
        const std::vector<std::string> book = c.bookResumed ? std::vector<std::string> { "pause", "resume" } : std::vector<std::string> { "pause" };
        EXPECT_EQ(bookEvents, book);
        EXPECT_FALSE(AudioHelper::sharedHelper().recordAudio()->isPlaying());
    }
}

TEST_F(ChatVoiceTest, ATapOrLeavingBetweenTwoVoicesEndsTheQueue)
{
    storeVoice(1, kVoiceFirstTime, kAudioNotPlayed);
    storeVoice(2, kVoiceFirstTime + 1000, kAudioNotPlayed);
    storeVoice(3, kVoiceFirstTime + 2000, kAudioNotPlayed);
    std::shared_ptr<ChatViewController> chat;
    ASSERT_NE(reopenChat(chat), nullptr);

    // The first ends and beeps; before the next starts the user taps the
    // third: it plays, and the second is not fetched over it.
    visibleCell(*chat, 0)->voiceTap();
    settle();
    // Stops the clock at the first beep, when the first voice has ended and the second has not
    // been fetched. With a fixed wait the second could already be playing.
    ASSERT_TRUE(passUntil([&] { return chat->beepCount() == 1; }, std::chrono::milliseconds(3000)));
    visibleCell(*chat, 2)->voiceTap();
    settle();
    pass(std::chrono::milliseconds(3000));
    EXPECT_EQ(fetchesOf(2), 0);
    EXPECT_EQ(fetchesOf(3), 1);
    // One beep for the first voice and one for the third. The queue waiting after the first must
    // be dropped by the tap, or the second would add a fetch and a beep.
    EXPECT_EQ(chat->beepCount(), 2);
    EXPECT_FALSE(visibleCell(*chat, 1)->badgeLabel()->isHidden()) << "the second is still unplayed";

    // Leaving in that moment: nothing plays on behind the screen.
    (void)db.cleanTableData<ChatMsg>();
    // New ids keep the fetch counts of the first half out of the checks below.
    storeVoice(4, kVoiceFirstTime, kAudioNotPlayed);
    storeVoice(5, kVoiceFirstTime + 1000, kAudioNotPlayed);
    ASSERT_NE(reopenChat(chat), nullptr);
    visibleCell(*chat, 0)->voiceTap();
    settle();
    ASSERT_TRUE(passUntil([&] { return chat->beepCount() == 1; }, std::chrono::milliseconds(3000)));
    navigation->popViewControllerAnimated(false);
    settle();
    pass(std::chrono::milliseconds(3000));
    EXPECT_EQ(fetchesOf(5), 0);
    EXPECT_FALSE(AudioHelper::sharedHelper().recordAudio()->isPlaying());
    // The stored state has to stay unplayed as well, so that the voice still counts as new when
    // the chat is opened again.
    EXPECT_EQ(db.loadTableFirstData<ChatMsg>({ " where msgId = ?", { 5 } })->audioIsRead, kAudioNotPlayed);
}

}
}
