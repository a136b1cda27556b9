/*
 * Drives the audio book player through a scripted stream, a fake HTTP backend and a virtual clock,
 * then checks what it requests, plays and shows. Each test gets the shared player, which loads the
 * book list, and picks a book; the play-info answer decides whether the stream is handed a URL.
 * From there the test emits the stream's state codes by hand and reads the effect on the player,
 * its bar, the now-playing info and the navigation stack. Work is queued, so requests and answers
 * can be checked only after settling. The last test swaps the scripted stream for the real
 * streamer and plays a generated clip to its end.
 */
#include "app/common/media/audio_book_data_manager.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/media/audio_streamer.h"

#include "core/helpers/my_helper.h"
#include "service/cloud_manager.h"
#include "support/fake_backend.h"
#include "support/media_fixtures.h"
#include "app/support/source_resources.h"

#include "core/model/picture_book_records.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/audio_session.h"
#include "platform/media/now_playing.h"
#include "platform/foundation/settings.h"
#include "platform/media/image.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/control.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/text_contrast.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include <nlohmann/json.hpp>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// The stream the player plays through, driven by the test.
class ScriptedAudioBookStream final : public AudioBookStream {
public:
    // Kept outside the stream and shared with the fixture, so the counts outlive any one stream
    // and add up across streams made by the factory.
    struct Log {
        std::vector<std::string> played;
        // Counts calls to pause(), which include resumes because the call is a toggle.
        int pauses { 0 };
        int stops { 0 };
    };
    explicit ScriptedAudioBookStream(std::shared_ptr<Log> log) : m_log(std::move(log)) { }

    // Records the URL and reports no state. The player stays without a buffering or playing code
    // until the test emits one, which lets a test stop at any point of a start.
    void playFromURL(const std::string& url) override
    {
        m_log->played.push_back(url);
        m_url = url;
    }
    // One call both pauses and resumes: playing or buffering turns to paused, paused turns to
    // playing. In any other state, such as stopped, only the counter moves. A caller that pauses
    // twice therefore starts the sound again, which is what the tests of repeated pauses rely on.
    void pause() override
    {
        ++m_log->pauses;
        if (m_code == AudioBookStreamPlaying || m_code == AudioBookStreamBuffering)
            emit(AudioBookStreamPaused);
        else if (m_code == AudioBookStreamPaused)
            emit(AudioBookStreamPlaying);
    }
    // Reports stopped from whatever state it is in, even if nothing was played, and keeps the URL.
    void stop() override
    {
        ++m_log->stops;
        emit(AudioBookStreamStopped);
    }
    // The end-of-file code still counts as playing. In the end-of-book test it comes just before
    // the completed code, and only that second code makes this false.
    bool isPlaying() const override { return m_code == AudioBookStreamPlaying || m_code == AudioBookStreamEndOfFile; }
    std::optional<std::string> url() const override { return m_url; }
    // Nothing in this class calls it, so an empty URL after a book was played means the player
    // cleared it.
    void clearURL() override { m_url.reset(); }
    // Fixed values, independent of state and clock. A position of 83 that turns to 0 in the
    // now-playing info was therefore written by the player, not read from here.
    double playbackTime() const override { return 83; }
    double duration() const override { return 605; }

    // The code is stored before the callbacks run, so a player that asks isPlaying() from inside
    // onStateChanged sees the new state. For the completed code the state callback comes first and
    // onCompleted second.
    void emit(std::int64_t code)
    {
        m_code = code;
        if (onStateChanged)
            onStateChanged(code);
        if (code == AudioBookStreamPlaybackCompleted && onCompleted)
            onCompleted();
    }

private:
    std::shared_ptr<Log> m_log;
    std::optional<std::string> m_url;
    // Starts at a value that pause() and isPlaying() match with no state, so a fresh stream is
    // neither playing nor paused.
    std::int64_t m_code { -1 };
};

// Everything is derived from the id: 2 gives the title "绘本2", the publisher "出版社2" and a URL
// ending in "/book2.mp3". Tests rebuild these strings from the id, and some take just its first
// character, so ids used there must have one digit.
nlohmann::json audioBookJson(std::int64_t id)
{
    return { { "bookId", id }, { "title", "绘本" + std::to_string(id) }, { "publisher", "出版社" + std::to_string(id) },
        { "audio", true }, { "audiobook", "http://files.example/book" + std::to_string(id) + ".mp3" } };
}

constexpr const char* kBookListPath = "/api/rest/v4/book/list";

class AudioBookPlayerTest : public ::testing::Test {
protected:
    // The dispatch mode, clock and stream factory are put in place before any test asks for the
    // player, whose first lookup already queues work and requests.
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0);
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        // The log is captured by value as a shared pointer, while stream_ is a plain view of a
        // stream that the caller of the factory owns. It points at the latest one made.
        AudioBookStream::setFactory([log = log, this] {
            auto stream = std::make_unique<ScriptedAudioBookStream>(log);
            stream_ = stream.get();
            return stream;
        });
        platform::UIApplication::sharedApplication().reset();
        navigation = platform::UINavigationController::make(std::make_shared<platform::UIViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // The list has an answer of its own beside the starred path, which serves the play-info
        // requests. The play-info answer carries bookId 0, yet tests expect the id from the list
        // to stay selected, so the player must not take the id from this answer.
        backend.on("GET", kBookListPath, ScriptedReply::json({ audioBookJson(1), audioBookJson(2), audioBookJson(3) }));
        backend.on("GET", "/api/rest/v4/book/*", ScriptedReply::json({ { "bookId", 0 }, { "audioCanPlay", true } }));
    }

    // Pending work is drained while the scripted stream and backend still stand, and only then is
    // the player dropped. The second settle runs what the teardown itself queued; dispatch mode
    // and clock go back last because settling depends on them.
    void TearDown() override
    {
        settle();
        LumoAudioBookListView::resetForTesting();
        AudioBookStream::setFactory(nullptr);
        window->setRootViewController(nullptr);
        settle();
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    // Fails if work is still pending after the limit of 20 seconds. The assertion is fatal only to
    // this helper: the calling test is marked as failed but carries on with its next line.
    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(20s)); }

    // The first lookup starts the loading of the list, and settling lets the answer arrive, so
    // callers may index audioArrays() at once.
    std::shared_ptr<LumoAudioBookListView> player()
    {
        auto player = LumoAudioBookListView::getAudioBookListView();
        settle();
        return player;
    }

    // Compares the bare path; the query is read apart, through queryValue().
    std::vector<RecordedRequest> requestsTo(const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (auto& request : backend.requests())
            if (request.path == path)
                found.push_back(request);
        return found;
    }

    // Cuts the common prefix, so "/api/rest/v4/book/2/playinfo" becomes "2/playinfo". The order is
    // that of the requests, which lets tests compare whole vectors, an empty one meaning that
    // nothing was asked.
    std::vector<std::string> playInfoRequests() const
    {
        std::vector<std::string> found;
        for (auto& request : backend.requests())
            if (request.path.ends_with("/playinfo"))
                found.push_back(request.path.substr(std::string("/api/rest/v4/book/").size()));
        return found;
    }

    // Starts a book of the list and lets its stream report playing.
    void playBook(const std::shared_ptr<LumoAudioBookListView>& p, std::size_t index)
    {
        // The index counts from 0 while book ids count from 1, so index 1 is book 2. An index past
        // the list throws from at().
        p->selectListView(p->audioArrays().at(index));
        settle();
        // Must follow the settle, since stream_ is set only when the factory has run. The two
        // codes are the ones a starting stream passes through.
        stream_->emit(AudioBookStreamBuffering);
        stream_->emit(AudioBookStreamPlaying);
        // Forgets the start itself, so later checks see only what the test does next. The pause
        // and stop counters are left as they are; a test that needs them has to note their value
        // first.
        backend.clearRequests();
        log->played.clear();
    }

    // Declared first and so destroyed last, after the window, the navigation and the log.
    FakeBackend backend;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<ScriptedAudioBookStream::Log> log = std::make_shared<ScriptedAudioBookStream::Log>();
    // Not owned, and null until the player has made its stream. It is valid only as long as the
    // player keeps that stream.
    ScriptedAudioBookStream* stream_ { nullptr };
};

// The offset "0" marks the first page. Loading alone selects book 1 and fills the bar, with no
// play request needed; the number in the list's title is the count of books loaded.
TEST_F(AudioBookPlayerTest, TheFirstPageIsLoadedOnceAndSelectsItsFirstBook)
{
    auto p = player();
    auto lists = requestsTo(kBookListPath);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].queryValue("offset"), "0");
    EXPECT_EQ(lists[0].queryValue("audiobookOnly"), "true");
    ASSERT_EQ(p->audioArrays().size(), 3u);
    EXPECT_EQ(p->selectPictureBook()->bookId, 1);
    EXPECT_EQ(p->listView()->titleLabel()->text(), "有声绘本（3)");
    EXPECT_EQ(p->audioToolBar()->bookTitle()->text(), "绘本1");
    EXPECT_EQ(p->audioToolBar()->bookAuthor()->text(), "出版社1");

    // The list holds the first page: no new request.
    LumoAudioBookListView::initAudioData();
    settle();
    // Still the single request from the first lookup, as the requests were not cleared in between.
    EXPECT_EQ(requestsTo(kBookListPath).size(), 1u);
}

TEST_F(AudioBookPlayerTest, LoadMoreAppendsOnePageEvenWhenAskedTwiceAndAFailureEndsTheFooter)
{
    auto p = player();
    backend.clearRequests();
    // Drops the three-book answer, so the next page can bring one new book, id 4.
    backend.clearScript();
    backend.on("GET", kBookListPath, ScriptedReply::json(nlohmann::json::array({ audioBookJson(4) })));
    // The second call comes before the first has been answered and must be swallowed. Without that
    // guard two requests with the same offset would go out and book 4 would be added twice.
    p->listView()->loadMoreData();
    p->listView()->loadMoreData();
    settle();
    auto lists = requestsTo(kBookListPath);
    ASSERT_EQ(lists.size(), 1u);
    // The offset is the number of books already held: three loaded, so the next page starts at 3.
    EXPECT_EQ(lists[0].queryValue("offset"), "3");
    EXPECT_EQ(p->audioArrays().size(), 4u);
    EXPECT_EQ(p->listView()->titleLabel()->text(), "有声绘本（4)");
    EXPECT_FALSE(p->listView()->isLoadingMore());

    backend.clearScript();
    backend.on("GET", kBookListPath, ScriptedReply::error(500, 1, "down"));
    p->listView()->loadMoreData();
    // Checked before settling: the loading mark is set within the call itself. After the failed
    // answer it must be cleared, or further pages could not be asked for, while the list and its
    // title keep their four books.
    EXPECT_TRUE(p->listView()->isLoadingMore());
    settle();
    EXPECT_EQ(p->audioArrays().size(), 4u);
    EXPECT_FALSE(p->listView()->isLoadingMore());
    EXPECT_EQ(p->listView()->titleLabel()->text(), "有声绘本（4)");
}

// At the end of the list, next does nothing. At the start, previous asks for the first book again
// rather than jumping to the last.
TEST_F(AudioBookPlayerTest, NextAndPreviousFollowTheListWithoutWrapping)
{
    // `playing` is an index from 0, while `requested` holds paths with ids from 1. "Previous of
    // the last" plays index 2, which is book 3, and so expects "2/playinfo".
    struct Case {
        const char* what;
        std::size_t playing;
        bool next;
        std::vector<std::string> requested;
    };
    for (const auto& c : std::vector<Case> {
             { "next after the first", 0, true, { "2/playinfo" } },
             { "next after the last", 2, true, {} },
             { "previous of the first", 0, false, { "1/playinfo" } },
             { "previous of the last", 2, false, { "2/playinfo" } },
             { "previous of the middle", 1, false, { "1/playinfo" } },
         }) {
        SCOPED_TRACE(c.what);
        // The player carries over from case to case, so each one selects its own starting book and
        // clears what was recorded.
        auto p = player();
        playBook(p, c.playing);
        if (c.next)
            p->next();
        else
            p->previous();
        settle();
        EXPECT_EQ(playInfoRequests(), c.requested);
        if (!c.requested.empty()) {
            ASSERT_EQ(log->played.size(), 1u);
            EXPECT_EQ(log->played[0], "http://files.example/book" + c.requested[0].substr(0, 1) + ".mp3");
            // stoll() reads the digits and stops at the slash: "2/playinfo" gives 2. The row is
            // the id less one, so row 1 must carry the playing mark before "绘本2".
            EXPECT_EQ(p->selectPictureBook()->bookId, std::stoll(c.requested[0]));
            EXPECT_EQ(p->listView()->rowTexts()[static_cast<size_t>(std::stoll(c.requested[0]) - 1)],
                "▶ 绘本" + c.requested[0].substr(0, 1));
        } else {
            EXPECT_TRUE(log->played.empty());
        }
    }
}

TEST_F(AudioBookPlayerTest, AnAppointedBookPlaysByItsStateAndItsPlaceInTheList)
{
    auto p = player();
    playBook(p, 1);
    // Built anew rather than taken from the list, so the player has to recognise the book by its
    // data and not by its pointer.
    auto same = PictureBook::pictureBookWithDict(audioBookJson(2));
    p->playAppointAudioBook(same);  // playing: nothing
    settle();
    EXPECT_TRUE(playInfoRequests().empty());

    stream_->emit(AudioBookStreamPaused);
    // The counter is not cleared by playBook(), so its growth is measured from here. Resuming goes
    // through the same toggle as pausing and adds exactly one, without a new play-info request.
    int pauses = log->pauses;
    p->playAppointAudioBook(same);  // paused: resumes
    settle();
    EXPECT_EQ(log->pauses, pauses + 1);
    EXPECT_TRUE(playInfoRequests().empty());

    stream_->emit(AudioBookStreamStopped);
    p->playAppointAudioBook(same);  // stopped: a new start
    settle();
    EXPECT_EQ(playInfoRequests(), std::vector<std::string> { "2/playinfo" });

    backend.clearRequests();
    // Id 9 is not among the three loaded books; it is requested and selected all the same.
    auto outside = PictureBook::pictureBookWithDict(audioBookJson(9));
    p->playAppointAudioBook(outside);
    settle();
    EXPECT_EQ(playInfoRequests(), std::vector<std::string> { "9/playinfo" });
    EXPECT_EQ(p->selectPictureBook()->bookId, 9);
}

// Playing, the change is ignored and book 1 stays selected. Paused, book 7 takes the front of the
// list, which grows from 3 to 4, and the state becomes stopped, so the old book's paused sound is
// not what a later play would resume.
TEST_F(AudioBookPlayerTest, ChangingTheBookWhilePausedInsertsItAtTheTopAndWhilePlayingDoesNothing)
{
    auto p = player();
    playBook(p, 0);
    auto other = PictureBook::pictureBookWithDict(audioBookJson(7));
    p->changeAudioBookWithPicBook(other);
    EXPECT_EQ(p->selectPictureBook()->bookId, 1);
    stream_->emit(AudioBookStreamPaused);
    p->changeAudioBookWithPicBook(other);
    EXPECT_EQ(p->selectPictureBook()->bookId, 7);
    EXPECT_EQ(p->audioArrays().front()->bookId, 7);
    EXPECT_EQ(p->audioArrays().size(), 4u);
    EXPECT_EQ(LumoAudioBookListView::getCurrentAudioSteamState(), AudioBookStreamStopped);
}

// needResume() remembers that a screen did the pausing. State 1 is playing and 2 is paused.
TEST_F(AudioBookPlayerTest, ScreensPauseAndResumeOnlyWhatTheyPaused)
{
    auto p = player();
    playBook(p, 0);
    LumoAudioBookListView::pauseCurrentAudio();
    EXPECT_TRUE(p->needResume());
    EXPECT_EQ(p->getCurrentAudioState(), 2);
    // Passing this second call on to the stream would toggle it back to playing, so the player
    // must look at the state first.
    LumoAudioBookListView::pauseCurrentAudio();  // already paused: nothing
    EXPECT_TRUE(p->needResume());
    LumoAudioBookListView::resumeCurrentAudio();
    EXPECT_FALSE(p->needResume());
    EXPECT_EQ(p->getCurrentAudioState(), 1);

    // The person's own pause is not undone by a screen.
    p->playOrPause();
    EXPECT_EQ(p->getCurrentAudioState(), 2);
    LumoAudioBookListView::resumeCurrentAudio();
    EXPECT_EQ(p->getCurrentAudioState(), 2);
}

TEST_F(AudioBookPlayerTest, InterruptionsAndRouteChanges)
{
    auto p = player();
    playBook(p, 0);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Type 1 begins an interruption and type 0 ends it. With no option given the key is left out
    // altogether, which is how the end without a should-resume hint is told apart.
    auto interrupt = [&](int type, std::optional<int> option) {
        platform::UserInfo info { { platform::AVAudioSessionInterruptionTypeKey, type } };
        if (option)
            info[kAudioSessionInterruptionShouldResumeKey] = *option;
        center.postNotificationName(platform::AVAudioSessionInterruptionNotification, {}, info);
        settle();
    };
    interrupt(1, std::nullopt);
    EXPECT_EQ(p->getCurrentAudioState(), 2);
    interrupt(0, std::nullopt);  // no should-resume: stays paused
    EXPECT_EQ(p->getCurrentAudioState(), 2);
    // The wish to resume survives an end without the hint, so the next pair of begin and end, this
    // time with the hint, can start the sound although it was already paused when that pair began.
    EXPECT_TRUE(p->needResume());
    interrupt(1, std::nullopt);
    interrupt(0, 1);
    EXPECT_EQ(p->getCurrentAudioState(), 1);

    auto route = [&](int reason) {
        center.postNotificationName(platform::AVAudioSessionRouteChangeNotification, {},
            { { platform::AVAudioSessionRouteChangeReasonKey, reason } });
        settle();
    };
    route(1);  // a new device: nothing
    EXPECT_EQ(p->getCurrentAudioState(), 1);
    route(2);  // the headset is pulled out
    EXPECT_EQ(p->getCurrentAudioState(), 2);
    // Pulling the headset out pauses the book in the way a screen does, leaving it marked for
    // resuming.
    EXPECT_TRUE(p->needResume());
}

TEST_F(AudioBookPlayerTest, NowPlayingFollowsPlayPauseAndStop)
{
    auto p = player();
    playBook(p, 1);
    // A copy, so it has to be fetched again after each change of state.
    auto info = platform::MPNowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    EXPECT_EQ(info[platform::MPMediaItemPropertyTitle], "绘本2");
    EXPECT_EQ(info[platform::MPMediaItemPropertyArtist], "露莫绘本");
    EXPECT_EQ(info[platform::MPNowPlayingInfoPropertyPlaybackRate], 1.0);
    EXPECT_EQ(info[platform::MPNowPlayingInfoPropertyElapsedPlaybackTime], 83.0);
    EXPECT_EQ(info[platform::MPMediaItemPropertyPlaybackDuration], 605);
    EXPECT_TRUE(p->hasProgressTimer());
    // While playing, the author's label shows the length instead: 605 seconds are 10 minutes and 5
    // seconds. Pausing brings the publisher back.
    EXPECT_EQ(p->audioToolBar()->bookAuthor()->text(), "10 : 05");
    EXPECT_TRUE(p->audioToolBar()->playAndPauseButton()->isSelected());

    stream_->emit(AudioBookStreamPaused);
    info = platform::MPNowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    EXPECT_EQ(info[platform::MPNowPlayingInfoPropertyPlaybackRate], 0.0);
    EXPECT_EQ(info[platform::MPNowPlayingInfoPropertyElapsedPlaybackTime], 83.0);
    EXPECT_EQ(p->audioToolBar()->bookAuthor()->text(), "出版社2");

    stream_->emit(AudioBookStreamStopped);
    info = platform::MPNowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    // The scripted stream still answers 83 here, so the player has to write the zero itself. The
    // title stays, since the book remains selected.
    EXPECT_EQ(info[platform::MPNowPlayingInfoPropertyElapsedPlaybackTime], 0.0);
    EXPECT_EQ(info[platform::MPMediaItemPropertyTitle], "绘本2");
    EXPECT_FALSE(p->hasProgressTimer());
}

// The same play command has two effects: stopped, it asks for play info and starts anew; paused,
// it resumes without a request.
TEST_F(AudioBookPlayerTest, RemoteCommandsPlayPauseAndSkip)
{
    auto p = player();
    auto& remote = platform::RemoteControlEvents::shared();
    remote.beginReceivingRemoteControlEvents();
    // Stopped: play starts the selected book with a new request.
    remote.send(platform::UIEventSubtype::RemoteControlPlay);
    settle();
    EXPECT_EQ(playInfoRequests(), std::vector<std::string> { "1/playinfo" });
    stream_->emit(AudioBookStreamPlaying);
    remote.send(platform::UIEventSubtype::RemoteControlPause);
    EXPECT_EQ(p->getCurrentAudioState(), 2);
    remote.send(platform::UIEventSubtype::RemoteControlPlay);
    EXPECT_EQ(p->getCurrentAudioState(), 1);
    backend.clearRequests();
    remote.send(platform::UIEventSubtype::RemoteControlNextTrack);
    settle();
    EXPECT_EQ(playInfoRequests(), std::vector<std::string> { "2/playinfo" });
    remote.send(platform::UIEventSubtype::RemoteControlStop);  // ignored
    settle();
    // Still the one request made by the skip, which shows that the stop command started nothing.
    EXPECT_EQ(playInfoRequests().size(), 1u);
    // The receiver is shared by the whole process, so it is switched off before the next test.
    remote.endReceivingRemoteControlEvents();
}

TEST_F(AudioBookPlayerTest, TheEndOfABookStopsTheProgressAndTheNextBookDoesNotStart)
{
    auto p = player();
    playBook(p, 0);
    // End of file comes first and still counts as playing; the completed code then ends the book.
    // The player must drop its timer and URL on that, and must not move on to book 2.
    stream_->emit(AudioBookStreamEndOfFile);
    stream_->emit(AudioBookStreamPlaybackCompleted);
    EXPECT_FALSE(p->hasProgressTimer());
    EXPECT_FALSE(p->isPlayingNow());
    EXPECT_FALSE(stream_->url());
    settle();
    EXPECT_TRUE(playInfoRequests().empty());
    // The play button starts the same book again.
    p->playOrPause();
    settle();
    EXPECT_EQ(playInfoRequests(), std::vector<std::string> { "1/playinfo" });
}

TEST_F(AudioBookPlayerTest, ABookThatMayNotPlayOpensThePaymentPageAndAFailedAnswerShowsANote)
{
    auto p = player();
    playBook(p, 0);
    backend.clearScript();
    // The request succeeds but refuses playback. That is a different path from a failed request,
    // which leaves the navigation alone and shows a note on the window.
    backend.on("GET", "/api/rest/v4/book/*", ScriptedReply::json({ { "bookId", 2 }, { "audioCanPlay", false } }));
    p->next();
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    // The web host's payment page of the current child, with the session key.
    const auto page = navigation->viewControllers().back();
    EXPECT_EQ(page->valueForKey("address"), nlohmann::json(MyHelper::getNotPayBookUrl()));
    EXPECT_NE(MyHelper::getNotPayBookUrl().find("/app/pay/book_child_pay.shtml?childId="), std::string::npos);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    // The selection moves only once the book may play: refused, book 1 stays selected, and so the
    // next() further down asks for book 2 again.
    EXPECT_EQ(p->selectPictureBook()->bookId, 1);
    EXPECT_TRUE(log->played.empty());

    backend.clearScript();
    backend.on("GET", "/api/rest/v4/book/*", ScriptedReply::error(500, 1, "down"));
    p->next();
    settle();
    auto hud = platform::ProgressHUD::HUDForView(window);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), "获取播放信息失败，请点击播放按钮重试");
    EXPECT_EQ(p->selectPictureBook()->bookId, 1);
}

TEST_F(AudioBookPlayerTest, ThePaymentPageGoesOnTheStackOfThePresentedDashboard)
{
    // Signed in, the dashboard is presented over the guest's screens, which
    // stay the window's root: the page belongs to the tab the person sees.
    auto tab = platform::UINavigationController::make(std::make_shared<platform::UIViewController>());
    auto dashboard = std::make_shared<platform::UITabBarController>();
    // The navigation stack sits at index 1 behind a plain controller, so a player that took the
    // first tab instead of the selected one would find no stack to push on.
    dashboard->setViewControllers({ std::make_shared<platform::UIViewController>(), tab });
    dashboard->setSelectedIndex(1);
    navigation->presentViewController(dashboard, false);
    settle();
    auto p = player();
    // Replaced only after player() has loaded the list, as the new script has no answer for the
    // list itself.
    backend.clearScript();
    backend.on("GET", "/api/rest/v4/book/*", ScriptedReply::json({ { "bookId", 1 }, { "audioCanPlay", false } }));
    p->selectListView(p->audioArrays().at(0));
    settle();
    // The guest's stack keeps its root alone; the page went to the selected tab, which grew from
    // one controller to two.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    ASSERT_EQ(tab->viewControllers().size(), 2u);
    EXPECT_EQ(tab->viewControllers().back()->valueForKey("address"), nlohmann::json(MyHelper::getNotPayBookUrl()));
}

// The bar is white: its list, play (or pause) and next marks are drawn in
// colours a person sees on it, each button's part of the screen holding
// ink, and `readable` finds no picture lost on its ground.
TEST_F(AudioBookPlayerTest, TheBarsButtonsAreSeenOnTheWhiteBar)
{
    // The application's own pictures, not stand-ins for names not found.
    const SourceResources resources;
    LumoAudioBookListView::showAudioBookListView();
    settle();
    auto bar = player()->audioToolBar();
    const std::pair<std::int64_t, const char*> buttons[] = { { 3, "list" }, { 1, "play and pause" }, { 2, "next" } };
    // Both states are drawn because the play and the pause marks are different pictures on the
    // same button.
    for (bool playing : { false, true }) {
        bar->refreshPlayOrPauseBtnState(playing);
        const auto shot = platform::pictureOfScreen();
        ASSERT_TRUE(shot && shot->bitmap);
        const platform::Image& picture = *shot->bitmap;
        const double scale = shot->scale;
        for (const auto& [tag, what] : buttons) {
            auto button = std::dynamic_pointer_cast<platform::UIButton>(bar->viewWithTag(tag));
            ASSERT_TRUE(button) << what;
            ASSERT_TRUE(button->currentImage() && button->currentImage()->isPicture()) << what << ": its picture is drawn from its file";
            const platform::CGRect rect = platform::pictureRectOfView(*button);
            // In points: 518 + 47 puts the lower edge of the buttons at 565, give or take half a
            // point.
            EXPECT_NEAR(rect.maxY(), 518 + 47, 0.5) << what << ": the button lies on the bar at the screen's foot";
            int ink = 0;
            // The rectangle is in points and the bitmap in pixels, hence the scale on each bound.
            for (int y = int(rect.minY() * scale); y < int(rect.maxY() * scale); ++y)
                for (int x = int(rect.minX() * scale); x < int(rect.maxX() * scale); ++x) {
                    const platform::PixelColor pixel = picture.pixel(x, y);
                    // White has 255 in all three channels. One channel below 200 is enough to
                    // count, so a bright blue such as (0, 180, 255) is ink while a pale grey of
                    // 220 is not.
                    if (std::min({ pixel.red, pixel.green, pixel.blue }) < 200)
                        ++ink;
                }
            // A mark of a few points' strokes, not a speck.
            EXPECT_GT(ink, 100) << what << (playing ? " while playing" : " while paused");
        }
        for (const auto& unseen : platform::unreadableOnScreen().pictures)
            ADD_FAILURE() << unseen.describe();
    }
}

TEST_F(AudioBookPlayerTest, PresentationAndSignOut)
{
    LumoAudioBookListView::showAudioBookListView();
    settle();
    auto p = player();
    EXPECT_EQ(window->viewWithTag(LumoAudioBookListView::kPlayerTag), p);
    EXPECT_EQ(p->frame().size.height, 50);
    EXPECT_EQ(p->audioListViewType(), LumoAudioBookListView::kTypeBar);
    LumoAudioBookListView::dismissAudioBookListView();
    // Dismissing fades the bar over time, so the virtual clock has to move before the alpha
    // reaches 0. The later show brings it back to 1 at once.
    clock->advance(1s);
    EXPECT_EQ(p->alpha(), 0);
    LumoAudioBookListView::showAudioBookListViewWithAudioListViewTypeTogether();
    EXPECT_EQ(p->alpha(), 1);
    EXPECT_EQ(p->audioListViewType(), LumoAudioBookListView::kTypeTogether);
    EXPECT_FALSE(p->controlDismiss()->isHidden());

    // A tap on the bar opens the selected book's page on the visible screen.
    p->audioToolBar()->tap();
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->valueForKey("bookId"), nlohmann::json(1));
    // The bar's own buttons keep their actions.
    p->audioToolBar()->playAndPauseButton()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(playInfoRequests(), std::vector<std::string> { "1/playinfo" });

    // Signing out is tested with a book playing, so that there is a view, a list and a playback
    // position to clear.
    playBook(p, 0);
    LumoAudioBookListView::logoffCleanMsg();
    EXPECT_EQ(window->viewWithTag(LumoAudioBookListView::kPlayerTag), nullptr);
    EXPECT_TRUE(LumoAudioDataManager::sharedInstance().audioListDataSource().empty());
    EXPECT_EQ(platform::MPNowPlayingInfoCenter::defaultCenter().nowPlayingInfo()[platform::MPNowPlayingInfoPropertyElapsedPlaybackTime], 0.0);
    // The next lookup starts again from the first page, nothing selected.
    backend.clearRequests();
    auto again = player();
    // The player object itself survives signing out; only its contents are dropped. One fresh list
    // request fills it again and selects book 1.
    EXPECT_EQ(again, p);
    EXPECT_EQ(requestsTo(kBookListPath).size(), 1u);
    EXPECT_EQ(again->selectPictureBook()->bookId, 1);
}

}
}

namespace sprout {
namespace {

// The player on its real stream: the book's reading is fetched over HTTP
// and played by the streamer into the null sink, reporting the player's codes.
TEST_F(AudioBookPlayerTest, ABookPlaysToItsEndThroughTheStreamer)
{
    // Has to come before player(), so that the stream is made by the default factory. stream_ then
    // stays unset, which rules out playBook() and emitting codes by hand.
    AudioBookStream::setFactory(nullptr);
    // Lets the clip run on virtual time instead of taking its real length. The setting is global,
    // so the last line of the test puts the real speed back.
    AudioStreamer::setDefaultOutputSpeed(platform::AudioOutputQueue::Speed::Virtual);
    auto clip = fixtures::encodeToneMp3(1.0);
    auto book = audioBookJson(2);
    // The usual made-up host is replaced by the fake backend, since this time the file is really
    // fetched.
    book["audiobook"] = backend.baseUrl() + "/files/book2.mp3";
    backend.clearScript();
    backend.on("GET", "/files/book2.mp3", ScriptedReply::text(std::string(clip.begin(), clip.end()), 200, "audio/mpeg"));
    backend.on("GET", kBookListPath, ScriptedReply::json(nlohmann::json::array({ audioBookJson(1), book })));
    backend.on("GET", "/api/rest/v4/book/*", ScriptedReply::json({ { "bookId", 2 }, { "audioCanPlay", true } }));
    auto p = player();
    std::vector<std::int64_t> states;
    p->selectListView(p->audioArrays().at(1));
    // The condition samples the state as the loop turns and stores it only when it differs from
    // the last one, so `states` holds the path without repeats. A state that came and went between
    // two samples is not in it, which is why only playing is looked for.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] {
        auto state = LumoAudioBookListView::getCurrentAudioSteamState();
        if (states.empty() || states.back() != state)
            states.push_back(state);
        return state == AudioBookStreamPlaybackCompleted;
    }, 20s));
    EXPECT_NE(std::find(states.begin(), states.end(), AudioBookStreamPlaying), states.end());
    EXPECT_FALSE(p->isPlayingNow());
    EXPECT_FALSE(p->hasProgressTimer());
    EXPECT_FALSE(LumoAudioBookListView::getBookAudioStream().url());
    EXPECT_EQ(p->selectPictureBook()->bookId, 2);
    AudioStreamer::setDefaultOutputSpeed(platform::AudioOutputQueue::Speed::Real);
}

}
}
