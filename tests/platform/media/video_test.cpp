/*
 * Tests movie playback and file downloads, both of which report back through the main run loop, so
 * the tests run that loop until a handler or notification has arrived. The player follows a
 * virtual clock that the test advances by hand, and its notifications are recorded as text lines,
 * so that order and state are compared together. Downloads write to a partial file, named as the
 * target plus ".download", and the failure and cancel tests check that neither file is left
 * behind.
 */
#include "platform/media/curl_handle_pool.h"
#include "platform/media/file_download.h"
#include "platform/ui/movie_player.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"

#include "support/fake_backend.h"
#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sprout {
namespace {

// Every movie notification of one player, as "name state" lines.
class MovieWatcher {
public:
    // Observes under an empty name, which brings in notifications of other kinds too, hence the
    // prefix check. The handler holds the player by shared pointer, so the player lives at least
    // until the destructor removes the observer.
    explicit MovieWatcher(const std::shared_ptr<MPMoviePlayerController>& player)
    {
        platform::NotificationCenter::defaultCenter().addObserver(this, "", [this, player](const platform::Notification& n) {
            if (!n.name.starts_with("MPMovie"))
                return;
            auto sender = std::any_cast<std::shared_ptr<MPMoviePlayerController>>(&n.object);
            // Every movie notification must carry the watched player as its sender, so a test with
            // a second player active would fail here.
            ASSERT_TRUE(sender && *sender == player) << n.name;
            std::string line = n.name.substr(std::string("MPMovie").size());
            // The state is read from the player while the notification is being delivered, so the
            // recorded number also shows that the change was made before it was announced.
            if (n.name == platform::MPMoviePlayerPlaybackStateDidChangeNotification)
                line += " " + std::to_string(static_cast<int>(player->playbackState()));
            if (n.name == platform::MPMoviePlayerLoadStateDidChangeNotification)
                line += " " + std::to_string(player->loadState());
            if (auto reason = n.userInfo.find(platform::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey); reason != n.userInfo.end())
                line += " " + reason->second.dump();
            lines.push_back(line);
        });
    }
    // The handler writes into this object, so it must be removed before the lines are destroyed.
    ~MovieWatcher() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    std::vector<std::string> lines;
};

class MoviePlayerTest : public ::testing::Test {
protected:
    // The clock goes in before any player is made, so playback time depends on advance() and not
    // on how fast the machine is.
    void SetUp() override { clock = platform::VirtualClock::install(); }
    void TearDown() override { platform::RunLoop::main().resetForTesting(); }

    // Opening a movie finishes through the run loop, so a test has to run it. Returns false if the
    // condition has not come true within ten seconds.
    bool settle(const std::function<bool()>& done)
    {
        return platform::RunLoop::main().runUntil(done, std::chrono::seconds(10));
    }

    std::shared_ptr<platform::VirtualClock> clock;
};

// A server that answers one request with a large body sent a byte at a
// time, slowly, as a video arriving over a failing network does.
class DrippingServer {
public:
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads it back for url(). The thread starts last, once the listener and port are set.
    DrippingServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_listener, 4) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~DrippingServer()
    {
        // The order matters: the flag ends the sending loop, the shutdown wakes a thread still
        // waiting in accept, and the listener is closed only after the join, when nothing uses it
        // any more.
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    DrippingServer(const DrippingServer&) = delete;
    DrippingServer& operator=(const DrippingServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/drip.mp4"; }
    int bytesSent() const { return m_sent.load(); }

private:
    // Runs on the server's own thread and takes a single connection; a later client can connect
    // but gets no answer.
    void serve()
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        std::string request;
        char buffer[1024];
        // A request may arrive in pieces, so it reads until the blank line that ends the headers,
        // or until the client goes away.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // The promised 100000 bytes at one per 50 ms would take 5000 seconds, so the client is
        // certain to be still waiting for more when a test cancels it.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: 100000\r\n\r\n";
        bool open = ::send(client, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
        while (open && !m_stopping && m_sent < 100000) {
            // Without MSG_NOSIGNAL, sending to a client that has hung up would raise SIGPIPE and
            // end the test program; this way the send fails and the loop stops.
            open = ::send(client, "v", 1, MSG_NOSIGNAL) == 1;
            if (open)
                ++m_sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::close(client);
    }

    int m_listener { -1 };
    int m_port { 0 };
    std::atomic<bool> m_stopping { false };
    // Counts body bytes only, not the headers. Atomic because the test reads it while the server
    // thread adds to it.
    std::atomic<int> m_sent { 0 };
    std::thread m_thread;
};

TEST_F(MoviePlayerTest, AFilePlaysToItsEndThroughTheFiveNotifications)
{
    auto path = platform::dataHome() / "clip.mp4";
    ASSERT_TRUE(fixtures::writeColourVideo(path, { fixtures::kVideoRed, fixtures::kVideoGreen, fixtures::kVideoBlue }));
    auto player = std::make_shared<MPMoviePlayerController>();
    MovieWatcher watcher(player);
    player->setContentURL("file://" + path.string());
    EXPECT_EQ(player->movieSourceType(), platform::MPMovieSourceType::File);
    ASSERT_TRUE(settle([&] { return player->playbackState() == MPMoviePlaybackState::Playing; }));
    EXPECT_NEAR(player->duration(), 3.0, 0.15);
    // The fixture has pictures but no sound, so only the video bit is set.
    EXPECT_EQ(player->movieMediaTypes(), platform::MPMovieMediaTypeMaskVideo);
    EXPECT_TRUE(player->readyForDisplay());

    // The tight tolerance holds because the position follows the virtual clock exactly: one second
    // forward from 0 is 1.0.
    clock->advance(std::chrono::milliseconds(1000));
    EXPECT_NEAR(player->currentPlaybackTime(), 1.0, 1e-6);
    player->pause();
    // Half a minute passes while paused, far more than the clip's length, and the position must
    // not move.
    clock->advance(std::chrono::seconds(30));
    EXPECT_NEAR(player->currentPlaybackTime(), 1.0, 1e-6);
    // Stalling and recovering while paused changes only the load state, 3 to 7 and back to 3,
    // where the added 4 is the stalled bit.
    player->setStalled(true);
    player->setStalled(false);
    player->play();
    // Two of the three seconds are left, so five carry the clock past the end and the player stops
    // by itself.
    clock->advance(std::chrono::seconds(5));
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackState::Stopped);

    // Ten lines from five kinds of notification. Playback states are 1 playing, 2 paused and 0
    // stopped; the stop is announced before the finish, whose reason 0 means the end was reached.
    EXPECT_EQ(watcher.lines, (std::vector<std::string> { "DurationAvailableNotification", "PlayerLoadStateDidChangeNotification 3",
                                                          "PlayerReadyForDisplayDidChangeNotification",
                                                          "PlayerPlaybackStateDidChangeNotification 1",
                                                          "PlayerPlaybackStateDidChangeNotification 2",
                                                          "PlayerLoadStateDidChangeNotification 7",
                                                          "PlayerLoadStateDidChangeNotification 3",
                                                          "PlayerPlaybackStateDidChangeNotification 1",
                                                          "PlayerPlaybackStateDidChangeNotification 0",
                                                          "PlayerPlaybackDidFinishNotification 0" }));

    // The clip lasts about three seconds over three colours, so 1.5 falls in the middle one,
    // green. A thumbnail can still be taken after playback has stopped.
    auto middle = player->thumbnailImageAtTime(1.5);
    ASSERT_TRUE(middle);
    EXPECT_GT(middle->pixel(32, 24).green, middle->pixel(32, 24).red);
}

TEST_F(MoviePlayerTest, AFileWithoutMediaEndsWithAPlaybackError)
{
    auto path = platform::dataHome() / "broken.mp4";
    ASSERT_TRUE(platform::writeFileAtomically(path, "not a movie at all"));
    auto player = std::make_shared<MPMoviePlayerController>();
    MovieWatcher watcher(player);
    player->setContentURL(path.string());
    ASSERT_TRUE(settle([&] { return !watcher.lines.empty(); }));
    // The finish with reason 1, an error, is the only notification: no duration, load state or
    // playback state comes before it.
    EXPECT_EQ(watcher.lines, std::vector<std::string> { "PlayerPlaybackDidFinishNotification 1" });
    EXPECT_EQ(player->movieSourceType(), platform::MPMovieSourceType::File);
    EXPECT_EQ(player->movieMediaTypes(), platform::MPMovieMediaTypeMaskNone);
    // Asking to play after the failure does nothing; the player stays stopped.
    player->play();
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackState::Stopped);
    EXPECT_FALSE(player->thumbnailImageAtTime(0));
}

TEST(FileDownloadTest, WritesTheFileReportingProgressAndLeavesNothingOnFailure)
{
    FakeBackend server;
    server.setRejectUnsigned(false);
    std::string body(300 * 1024, 'v');
    server.on("GET", "/video.mp4", ScriptedReply::text(body, 200, "video/mp4"));
    server.on("GET", "/gone.mp4", ScriptedReply::text("no", 404));

    auto target = platform::dataHome() / "Caches" / "videos" / "a.mp4";
    auto download = platform::FileDownload::make(server.baseUrl() + "/video.mp4", target);
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    download->onProgress = [&](std::int64_t received, std::int64_t expected) { progress.emplace_back(received, expected); };
    std::vector<std::optional<platform::NSError>> results;
    ASSERT_TRUE(download->start([&](const auto& error) { results.push_back(error); }));
    // A download can be started once only; the second call is refused and the first goes on
    // undisturbed.
    EXPECT_FALSE(download->start({}));
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !results.empty(); }, std::chrono::seconds(10)));
    // The handler gets an optional error, and an empty one means success.
    ASSERT_FALSE(results[0]) << results[0]->localizedDescription;
    EXPECT_EQ(platform::readFileContents(target), body);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(std::int64_t { 300 * 1024 }, std::int64_t { 300 * 1024 }));
    // Pairs sort by the received count first, so a sorted list means that progress never runs
    // backwards.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // For 307200 bytes that is at least about 3000 bytes a call on average, so the handler is not
    // flooded.
    EXPECT_LE(progress.size(), 102u);

    struct Case {
        std::string url;
        std::int64_t code;
    };
    const Case failures[] = {
        { server.baseUrl() + "/gone.mp4", platform::kNSURLErrorResourceUnavailable },
        { "ftp://example.com/x.mp4", platform::kNSURLErrorUnsupportedURL },
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.url);
        auto failed = platform::dataHome() / "failed.mp4";
        std::optional<platform::NSError> error;
        bool done = false;
        // The test keeps no pointer to the download, which must therefore stay alive by itself
        // until its handler has run. The handler writes to locals of this loop, so the wait has to
        // come before they go out of scope.
        platform::FileDownload::make(c.url, failed)->start([&](const auto& e) {
            error = e;
            done = true;
        });
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done; }, std::chrono::seconds(10)));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.code);
        EXPECT_FALSE(std::filesystem::exists(failed));
        EXPECT_FALSE(std::filesystem::exists(platform::dataHome() / "failed.mp4.download"));
    }
}

// Leaving the application ends a download that is still arriving: it
// fails as cancelled, removing its partial file, and nothing starts after.
TEST(FileDownloadTest, TheExitCancelsADownloadStillArrivingAndRemovesItsPart)
{
    DrippingServer drip;
    auto& pool = platform::CurlHandlePool::shared();
    // The pool is shared by the whole process and refuses transfers once cancelled. The destructor
    // lifts that even when an ASSERT leaves the test early, so that later tests can still
    // download.
    struct Resume {
        ~Resume() { platform::CurlHandlePool::shared().resumeTransfersForTesting(); }
    } resume;
    const auto target = platform::dataHome() / "Caches" / "videos" / "drip.mp4";
    auto partial = target;
    // Appends to the file name itself, giving "drip.mp4.download"; the / operator would name a
    // child of it.
    partial += ".download";

    std::optional<platform::NSError> error;
    bool done = false;
    ASSERT_TRUE(platform::FileDownload::make(drip.url(), target)->start([&](const auto& e) {
        error = e;
        done = true;
    }));
    // Three body bytes sent means the transfer is under way, so the cancel hits it in the middle
    // and not before it began.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return drip.bytesSent() >= 3; }, std::chrono::seconds(10)));
    EXPECT_TRUE(std::filesystem::exists(partial));
    pool.cancelEveryTransfer();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done; }, std::chrono::seconds(10)))
        << "the download went on after the exit began";
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, platform::kNSURLErrorCancelled) << error->localizedDescription;
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(partial));

    done = false;
    error.reset();
    // The refused download must still call its handler, with an error, so a caller waiting for the
    // result is not left hanging.
    platform::FileDownload::make(drip.url(), target)->start([&](const auto& e) {
        error = e;
        done = true;
    });
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done; }, std::chrono::seconds(10)));
    ASSERT_TRUE(error) << "no transfer starts once the exit began";
    EXPECT_FALSE(std::filesystem::exists(partial));
}

// A link put where the partial file goes is refused, not written through.
TEST(FileDownloadTest, ALinkInThePartialFilesPlaceIsNotWrittenThrough)
{
    FakeBackend server;
    server.setRejectUnsigned(false);
    server.on("GET", "/video.mp4", ScriptedReply::text("video bytes", 200, "video/mp4"));
    const auto folder = platform::dataHome() / "Caches" / "linked";
    std::filesystem::create_directories(folder);
    const auto elsewhere = platform::dataHome() / "someone-elses.txt";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // download starts.
    std::ofstream(elsewhere) << "theirs";
    // The link must have exactly the name the download gives its partial file, or the test would
    // not touch the case at all.
    std::filesystem::create_symlink(elsewhere, folder / "a.mp4.download");

    std::optional<platform::NSError> error;
    bool done = false;
    platform::FileDownload::make(server.baseUrl() + "/video.mp4", folder / "a.mp4")->start([&](const auto& e) {
        error = e;
        done = true;
    });
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done; }, std::chrono::seconds(10)));
    EXPECT_TRUE(error);
    // Opening the partial file through the link would have emptied or overwritten this one.
    EXPECT_EQ(platform::readFileContents(elsewhere), "theirs");
}

TEST(FileDownloadTest, ADownloadIsCappedInSizeAndTimeAndKeptPrivate)
{
    FakeBackend server;
    server.setRejectUnsigned(false);
    server.on("GET", "/big.mp4", ScriptedReply::text(std::string(300 * 1024, 'v'), 200, "video/mp4"));
    ScriptedReply slow = ScriptedReply::text("late", 200, "video/mp4");
    // The reply waits three seconds against a time limit of one, set below.
    slow.delay = std::chrono::seconds(3);
    server.on("GET", "/slow.mp4", slow);
    server.on("GET", "/small.mp4", ScriptedReply::text("small", 200, "video/mp4"));
    auto& settings = platform::Settings::shared();
    // The cap is 102400 bytes and the big body is 307200, three times as much.
    settings.set(platform::FileDownload::kMaxDownloadBytesKey, std::to_string(100 * 1024));
    settings.set(platform::FileDownload::kDownloadTimeoutKey, "1");

    // Downloads one path and waits for the result; an empty return means success. Waiting inside
    // is needed because the handler writes to the locals here.
    auto fetch = [&](const std::string& path, const std::filesystem::path& target) {
        std::optional<platform::NSError> error;
        bool done = false;
        platform::FileDownload::make(server.baseUrl() + path, target)->start([&](const auto& e) {
            error = e;
            done = true;
        });
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return done; }, std::chrono::seconds(10)));
        return error;
    };
    // Neither of these two folders exists yet, so the download creates both and their permissions
    // are its own doing.
    const auto folder = platform::dataHome() / "capped" / "videos";
    struct Case {
        const char* path;
        std::int64_t code;
    };
    for (const Case& c : { Case { "/big.mp4", platform::kNSURLErrorDataLengthExceedsMaximum },
                           Case { "/slow.mp4", platform::kNSURLErrorTimedOut } }) {
        SCOPED_TRACE(c.path);
        auto error = fetch(c.path, folder / "x.mp4");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.code) << error->localizedDescription;
        EXPECT_FALSE(std::filesystem::exists(folder / "x.mp4"));
        EXPECT_FALSE(std::filesystem::exists(folder / "x.mp4.download"));
    }
    // Five bytes pass with both limits still set, so the limits stop only what exceeds them.
    ASSERT_FALSE(fetch("/small.mp4", folder / "small.mp4"));
    // The settings are shared too, so the limits are taken off again for later tests.
    settings.clear(platform::FileDownload::kMaxDownloadBytesKey);
    settings.clear(platform::FileDownload::kDownloadTimeoutKey);
    using std::filesystem::perms;
    // Both created folders, the parent as well, are open to the owner alone (0700), and the file
    // is 0600. The mask leaves out special bits such as setgid, which a folder may inherit.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & perms::all, perms::owner_all);
    EXPECT_EQ(std::filesystem::status(folder.parent_path()).permissions() & perms::all, perms::owner_all);
    EXPECT_EQ(std::filesystem::status(folder / "small.mp4").permissions() & perms::all, perms::owner_read | perms::owner_write);
}

}
}
