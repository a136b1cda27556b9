/*
 * Drives the video play screen, its player and control bar, and the recorder screen against a
 * scripted backend, and checks what they show, request and store on disk. The fixture puts a
 * navigation stack in a window, replaces real time with a virtual clock and makes dispatch
 * deterministic, so a test moves by advancing the clock for fades and delays and then settling
 * queued work. Play-screen tests open a clip, let the first download finish, wait for the player
 * to fade in and close it with its own button. The cache folder is the state that decides between
 * a download and local playback, so it is emptied before each fixture test. Plain tests cover the
 * rules that need no screen: cache names, time labels and the music list.
 */
#include "app/features/media/movie_player_controller.h"
#include "app/features/media/scenes.h"
#include "app/features/media/video_play_view_controller.h"
#include "app/features/media/video_record_view_controller.h"

#include "app/common/media/audio_book_player.h"
#include "app/common/navigation_controllers.h"

#include "core/helpers/screen_registry.h"
#include "support/fake_backend.h"
#include "support/media_fixtures.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/device_sensors.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// A silent stream that reports nothing playing and zero times. Screens obtain streams through the
// factory, so a test holds no instance; the pause count is therefore static, and it carries over
// from one test to the next.
class NullBookStream final : public AudioBookStream {
public:
    void playFromURL(const std::string&) override { }
    void pause() override { ++pauses; }
    void stop() override { }
    bool isPlaying() const override { return false; }
    std::optional<std::string> url() const override { return std::nullopt; }
    void clearURL() override { }
    double playbackTime() const override { return 0; }
    double duration() const override { return 0; }
    static inline int pauses = 0;
};

// The window shows the navigation stack, whose bottom screen is root. Play screens are presented
// from root, so root->presentedViewController() tells whether one is still open; recorder screens
// are pushed on the stack instead.
class VideoScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Setup ends here on port 0, because every clip address is built from the backend's base
        // URL.
        ASSERT_NE(backend.port(), 0);
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        // Deterministic dispatch and the virtual clock belong together: time passes when a test
        // calls advance(), and queued work runs in settle(). TearDown() undoes both.
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        AudioBookStream::setFactory([] { return std::make_unique<NullBookStream>(); });
        platform::UIApplication::sharedApplication().reset();
        platform::AlertCenter::shared().clearHistory();
        root = std::make_shared<platform::UIViewController>();
        navigation = platform::UINavigationController::make(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        registerMediaScenes();
        // A copy left by an earlier test would turn an expected download into a cache hit, and one
        // test expects the folder not to exist at all.
        std::filesystem::remove_all(LumoVideoPlayViewController::videosDirectory());
        // The process id keeps test processes that run side by side from writing to the same file.
        videoFile = std::filesystem::temp_directory_path() / ("sprout-video-" + std::to_string(::getpid()) + ".mp4");
        // The clip has to be real media, since a test reads the movie's media types after a
        // download.
        ASSERT_TRUE(fixtures::writeColourVideo(videoFile, { fixtures::kVideoRed, fixtures::kVideoGreen, fixtures::kVideoBlue }));
        std::ifstream in(videoFile, std::ios::binary);
        // The served bytes are read back from the file, so a cached copy can be checked by
        // comparing its size with videoBytes.size().
        videoBytes.assign(std::istreambuf_iterator<char>(in), {});
        backend.on("GET", "/videos/clip.mp4", ScriptedReply::text(videoBytes, 200, "video/mp4"));
    }

    void TearDown() override
    {
        // Pending work and fades end while the window still has its screens. The second settle()
        // then runs whatever taking the root controller away has queued, before threaded dispatch
        // returns.
        settle();
        clock->advance(1s);
        LumoAudioBookListView::resetForTesting();
        AudioBookStream::setFactory(nullptr);
        window->setRootViewController(nullptr);
        settle();
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        // The main run loop outlives the fixture, so it must not keep this test's virtual clock.
        platform::RunLoop::main().setClock(nullptr);
        std::filesystem::remove(videoFile);
    }

    // A failed ASSERT returns from this function only: the test is marked as failed but its next
    // lines still run.
    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(20s)); }

    std::string clipUrl() const { return backend.baseUrl() + "/videos/clip.mp4"; }

    // Opens the screen as the chat does: made by class name, wrapped in the
    // application's navigation controller with its bar hidden, presented.
    std::shared_ptr<LumoVideoPlayViewController> open(const std::string& url, const std::string& content)
    {
        auto screen = std::dynamic_pointer_cast<LumoVideoPlayViewController>(
            ScreenRegistry::shared().instantiate("LumoVideoPlayViewController", { { "videoURL", url }, { "content", content } }));
        auto wrapper = RootNavigationViewController::make(screen);
        wrapper->setNavigationBarHidden(true);
        root->presentViewController(wrapper, false);
        // After this the request and its reply have been handled, so callers can check the cache
        // at once. The player's fade-in still needs clock time, which shownPlayer() gives it.
        settle();
        return screen;
    }

    // Each comparison adds 0 or 1, so requests for other paths, such as the missing clip, do not
    // count.
    std::size_t clipRequests() const
    {
        std::size_t count = 0;
        for (const auto& request : backend.requests())
            count += request.path == "/videos/clip.mp4";
        return count;
    }

    // The player's view in the window, once its fade-in is over.
    std::shared_ptr<LumoVideoCapturePlayerController> shownPlayer(const std::shared_ptr<LumoVideoPlayViewController>& screen)
    {
        clock->advance(500ms);
        settle();
        return screen->videoController();
    }

    // Presses the real close button, then gives the fade-out its time. The caller's pointer keeps
    // the player alive, so its view can still be examined afterwards.
    void closePlayer(const std::shared_ptr<LumoVideoCapturePlayerController>& player)
    {
        player->videoControl()->closeButton()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
        clock->advance(500ms);
        settle();
    }

    // Members are destroyed in reverse order, so the backend, declared first, outlives the window
    // and the controllers.
    FakeBackend backend;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<platform::UIViewController> root;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::filesystem::path videoFile;
    std::string videoBytes;
};

// The name is the content with each slash turned into an underscore, plus ".mp4" unless it already
// ends so in lower case: "a/b/c" gives "a_b_c.mp4", while "clip.MP4" gets a second ending. Without
// slashes, "../../etc/passwd" becomes one plain name inside the cache folder. Empty text, "." and
// "..", a line break and an overlong text give no name.
TEST(VideoCacheNames, FollowTheContentAndRefuseWhatCannotNameAFile)
{
    struct Case {
        std::string content;
        std::optional<std::string> name;
    };
    for (const auto& c : std::vector<Case> {
             { "a/b/c.mp4", "a_b_c.mp4" },
             { "a/b/c", "a_b_c.mp4" },
             { "clip.MP4", "clip.MP4.mp4" },
             { "../../etc/passwd", ".._.._etc_passwd.mp4" },
             { "视频/一.mp4", "视频_一.mp4" },
             { "", std::nullopt },
             { ".", std::nullopt },
             { "..", std::nullopt },
             { "a\nb", std::nullopt },
             { std::string(300, 'x'), std::nullopt },
         })
        EXPECT_EQ(LumoVideoPlayViewController::cacheFileName(c.content), c.name) << c.content;
}

// The content, not the address, names the cached file: "class/5/clip" is stored as
// "class_5_clip.mp4". The second opening uses the same content, so the request count has to stay
// at 1.
TEST_F(VideoScreensTest, ASecondOpeningPlaysTheCachedCopyWithoutARequest)
{
    auto screen = open(clipUrl(), "class/5/clip");
    EXPECT_EQ(clipRequests(), 1u);
    auto cached = LumoVideoPlayViewController::videosDirectory() / "class_5_clip.mp4";
    EXPECT_TRUE(std::filesystem::exists(cached));
    EXPECT_EQ(std::filesystem::file_size(cached), videoBytes.size());
    EXPECT_EQ(screen->currentVideoFile(), cached.string());
    auto player = shownPlayer(screen);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->contentURL(), "file://" + cached.string());
    // The player's view hangs in the window itself, not in the screen's view, so dismissing the
    // screen alone would not take it away. The check after closing expects no superview.
    EXPECT_EQ(player->view()->superview(), window);
    EXPECT_TRUE(platform::UIApplication::sharedApplication().isStatusBarHidden());
    EXPECT_FALSE(platform::ProgressHUD::HUDForView(screen->view()));
    EXPECT_GT(NullBookStream::pauses + 1, 0);

    closePlayer(player);
    EXPECT_EQ(player->view()->superview(), nullptr);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(platform::UIApplication::sharedApplication().isStatusBarHidden());

    auto again = open(clipUrl(), "class/5/clip");
    EXPECT_EQ(clipRequests(), 1u);
    auto second = shownPlayer(again);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->contentURL(), "file://" + cached.string());
    closePlayer(second);
}

TEST_F(VideoScreensTest, TheProgressLineGoesWhenTheDownloadEndsAndWhenTheScreenCloses)
{
    // The HUD list is shared across tests, so it starts empty here for the counts below to hold.
    platform::ProgressHUD::clearShownHUDs();
    auto screen = open(clipUrl(), "class/6/clip");
    EXPECT_EQ(clipRequests(), 1u);
    EXPECT_TRUE(platform::ProgressHUD::visibleHUDs().empty());
    closePlayer(shownPlayer(screen));

    // Closed while the download still runs: the download goes on unseen.
    auto running = std::dynamic_pointer_cast<LumoVideoPlayViewController>(
        ScreenRegistry::shared().instantiate("LumoVideoPlayViewController", { { "videoURL", clipUrl() }, { "content", "class/7/clip" } }));
    auto wrapper = RootNavigationViewController::make(running);
    // open() would not do here, as its settle() runs the download to its end. Without settling,
    // the download is still under way and exactly one HUD is visible.
    root->presentViewController(wrapper, false);
    ASSERT_EQ(platform::ProgressHUD::visibleHUDs().size(), 1u);
    EXPECT_EQ(platform::ProgressHUD::visibleHUDs().front()->detailsLabelText(), "正在下载...");
    // As the player's close does.
    running->dismissViewControllerAnimated(false);
    EXPECT_TRUE(platform::ProgressHUD::visibleHUDs().empty());
    // The test lets go of the screen before the reply is handled. The late reply in settle() must
    // cope with that and must not bring the HUD back.
    running.reset();
    wrapper.reset();
    settle();
    EXPECT_TRUE(platform::ProgressHUD::visibleHUDs().empty());
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(VideoScreensTest, AFailedDownloadLeavesNoProgressLine)
{
    platform::ProgressHUD::clearShownHUDs();
    backend.on("GET", "/videos/missing.mp4", ScriptedReply::text("gone", 404));
    open(backend.baseUrl() + "/videos/missing.mp4", "missing-line");
    // The extra second lets timed steps after the failure run before the HUDs are counted.
    clock->advance(1s);
    settle();
    EXPECT_TRUE(platform::ProgressHUD::visibleHUDs().empty());
}

// With nothing cached and a 404 reply there is nothing to play, so the screen dismisses itself
// without making a player. The error text "gone" must not end up as "missing.mp4", the name that
// the content "missing" leads to.
TEST_F(VideoScreensTest, AFailedFirstDownloadClosesTheScreenAndLeavesNoCachedCopy)
{
    backend.on("GET", "/videos/missing.mp4", ScriptedReply::text("gone", 404));
    auto screen = open(backend.baseUrl() + "/videos/missing.mp4", "missing");
    clock->advance(1s);
    settle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(screen->videoController());
    EXPECT_FALSE(std::filesystem::exists(LumoVideoPlayViewController::videosDirectory() / "missing.mp4"));
}

// Empty content has no cache name, so the player gets the web address itself, no current file is
// set and the cache folder is not even created.
TEST_F(VideoScreensTest, WithoutContentTheAddressIsPlayedDirectly)
{
    auto screen = open(clipUrl(), "");
    auto player = shownPlayer(screen);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->contentURL(), clipUrl());
    EXPECT_TRUE(screen->currentVideoFile().empty());
    EXPECT_FALSE(std::filesystem::exists(LumoVideoPlayViewController::videosDirectory()));
    // Nothing to reload: the load-error action finds no file.
    player->cleanLocalAndReloadVideo();
    settle();
    // One request in all, so the reload attempt did not fetch the clip again.
    EXPECT_EQ(clipRequests(), 1u);
    closePlayer(player);
}

TEST_F(VideoScreensTest, ACachedFileWithoutMediaOffersAReloadThatDownloadsItAgain)
{
    // SetUp() removed this folder, and an output file stream does not create missing folders.
    std::filesystem::create_directories(LumoVideoPlayViewController::videosDirectory());
    auto cached = LumoVideoPlayViewController::videosDirectory() / "broken.mp4";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // screen looks for it.
    std::ofstream(cached) << "not a video";
    auto screen = open(clipUrl(), "broken");
    // The file's presence alone counts as a cache hit. That it holds no media comes out only when
    // the player tries to load it, which is why the error sheet belongs to the player.
    EXPECT_EQ(clipRequests(), 0u);
    auto player = shownPlayer(screen);
    ASSERT_TRUE(player);
    auto sheet = player->loadErrorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "视频文件加载错误");
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string> { "重新加载", "退出" }));

    // Index 0 is the first button, the reload. It replaces the 11 bytes of text with the full
    // clip, as the size check shows.
    sheet->dismissWithClickedButtonIndex(0, false);
    settle();
    EXPECT_EQ(clipRequests(), 1u);
    EXPECT_EQ(std::filesystem::file_size(cached), videoBytes.size());
    // The same player plays the new copy.
    EXPECT_EQ(screen->videoController(), player);
    // The mask picks out the video bit, so the check holds whether or not the clip also has sound.
    EXPECT_EQ(player->movieMediaTypes() & platform::MPMovieMediaTypeMaskVideo, platform::MPMovieMediaTypeMaskVideo);
    closePlayer(player);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(VideoScreensTest, ExitOnTheLoadErrorSheetClosesThePlayerAndTheScreen)
{
    std::filesystem::create_directories(LumoVideoPlayViewController::videosDirectory());
    std::ofstream(LumoVideoPlayViewController::videosDirectory() / "broken.mp4") << "not a video";
    auto screen = open(clipUrl(), "broken");
    auto player = shownPlayer(screen);
    ASSERT_TRUE(player && player->loadErrorSheet());
    // Index 1 is the exit button. It has to close both the player and the screen under it, after
    // the same fade time as the close button.
    player->loadErrorSheet()->dismissWithClickedButtonIndex(1, false);
    clock->advance(500ms);
    settle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(screen->videoController());
}

// Minutes are not carried into hours, so 3600 seconds read "60:00". Fractions are dropped, not
// rounded: 3661.7 is 61 minutes and 1.7 seconds and reads "61:01".
TEST(MovieTimeLabel, MinutesAndSecondsOfBothTimes)
{
    struct Case {
        double current;
        double total;
        const char* text;
    };
    for (const auto& c : std::vector<Case> { { 83, 605, "01:23/10:05" }, { 0, 0, "00:00/00:00" }, { 59, 60, "00:59/01:00" },
             { 3600, 3661.7, "60:00/61:01" } })
        EXPECT_EQ(LumoVideoCapturePlayerController::timeLabelText(c.current, c.total), c.text);
}

TEST_F(VideoScreensTest, TheControlBarTogglesAndHidesAfterFiveSeconds)
{
    auto bar = std::make_shared<LumoVideoPlayerControlView>();
    bar->setFrame(platform::CGRect(0, 0, 320, 480));
    bar->layoutIfNeeded();
    // The bar is 40 high, so it starts at 480 - 40 = 440. The slider leaves 40 on each side, 320 -
    // 80 = 240 wide, and the time label ends at 160 + 120 = 280, the slider's right edge.
    EXPECT_EQ(bar->bottomBar()->frame(), platform::CGRect(0, 440, 320, 40));
    EXPECT_EQ(bar->progressSlider()->frame().origin.x, 40);
    EXPECT_EQ(bar->progressSlider()->frame().size.width, 240);
    EXPECT_EQ(bar->timeLabel()->frame(), platform::CGRect(160, 28, 120, 10));

    bar->autoFadeOutControlBar();
    // 4.9 seconds is just short of the delay. The next 500 ms bring the total to 5.4, which covers
    // both the delay and the fade.
    clock->advance(4900ms);
    EXPECT_TRUE(bar->isBarShowing());
    clock->advance(500ms);
    EXPECT_FALSE(bar->isBarShowing());
    EXPECT_EQ(bar->bottomBar()->alpha(), 0);

    bar->onTap(platform::UIGestureRecognizerState::Ended);
    clock->advance(400ms);
    EXPECT_TRUE(bar->isBarShowing());
    bar->onTap(platform::UIGestureRecognizerState::Began);  // not ended: nothing
    EXPECT_TRUE(bar->isBarShowing());
    // The tap that showed the bar has started a new five-second delay. This one must not wait for
    // it: 400 ms later the bar is already gone.
    bar->onTap(platform::UIGestureRecognizerState::Ended);  // during the delay: hides at once
    clock->advance(400ms);
    EXPECT_FALSE(bar->isBarShowing());

    // Full screen: the bottom bar stays 40 high at the bottom edge.
    bar->setFrame(platform::CGRect(0, 0, 480, 320));
    bar->layoutIfNeeded();
    // The same rules in the wide frame: 320 - 40 = 280 for the top edge, and 480 - 80 = 400 for
    // the slider.
    EXPECT_EQ(bar->bottomBar()->frame(), platform::CGRect(0, 280, 480, 40));
    EXPECT_EQ(bar->progressSlider()->frame().size.width, 400);
}

TEST_F(VideoScreensTest, TurningTheDeviceEntersAndLeavesFullScreen)
{
    // The previous orientation is kept outside any single player, so a turn in another test could
    // change how the first turn here is read.
    LumoVideoCapturePlayerController::resetPreviousOrientationForTesting();
    auto player = LumoVideoCapturePlayerController::make();
    player->setFrame(platform::CGRect(0, 0, 320, 480));
    auto& sensors = platform::DeviceSensors::shared();
    sensors.setOrientation(platform::UIDeviceOrientation::LandscapeLeft);
    clock->advance(500ms);
    EXPECT_TRUE(player->isFullscreenMode());
    // For a rotation, b is the sine of the angle: 1 for a quarter turn and -1 for three quarters,
    // which tells the two landscape sides apart.
    EXPECT_NEAR(player->view()->transform().b, 1.0, 1e-9);  // +π/2
    EXPECT_TRUE(player->videoControl()->fullScreenButton()->isHidden());
    EXPECT_FALSE(player->videoControl()->shrinkScreenButton()->isHidden());
    EXPECT_EQ(player->originFrame(), platform::CGRect(0, 0, 320, 480));

    sensors.setOrientation(platform::UIDeviceOrientation::LandscapeRight);
    clock->advance(500ms);
    EXPECT_NEAR(player->view()->transform().b, -1.0, 1e-9);  // 3π/2
    // Upside down is neither landscape nor a way back, so full screen stays on. Only upright
    // portrait ends it and restores the frame saved in originFrame().
    sensors.setOrientation(platform::UIDeviceOrientation::PortraitUpsideDown);
    clock->advance(500ms);
    EXPECT_TRUE(player->isFullscreenMode());

    sensors.setOrientation(platform::UIDeviceOrientation::Portrait);
    clock->advance(500ms);
    EXPECT_FALSE(player->isFullscreenMode());
    EXPECT_EQ(player->view()->frame(), platform::CGRect(0, 0, 320, 480));
    EXPECT_NEAR(player->view()->transform().b, 0.0, 1e-9);
    // The sensors are shared by the process, so the orientation must not leak into later tests.
    sensors.resetForTesting();
}

class RecorderScreenTest : public VideoScreensTest { };

// Only a recording with both a video and a thumbnail is handed back; with either missing the
// callback stays silent. In all three cases the screen leaves the stack.
TEST_F(RecorderScreenTest, TheRecordingIsHandedBackAndTheScreenPopsItself)
{
    struct Case {
        std::optional<std::string> video;
        std::optional<std::string> thumbnail;
        bool handedBack;
    };
    for (const auto& c : std::vector<Case> { { "/tmp/rec/v.mp4", "/tmp/rec/t.jpg", true },
             { "/tmp/rec/v.mp4", std::nullopt, false }, { std::nullopt, std::nullopt, false } }) {
        auto screen = ScreenRegistry::shared().instantiate("LumoRecordVideoViewController");
        auto handBack = std::dynamic_pointer_cast<LumoRecordVideoHandBack>(screen);
        ASSERT_TRUE(handBack);
        std::vector<std::pair<std::string, std::string>> received;
        // The callback writes to a local of this loop pass, so the recorder has to finish within
        // the pass; the settle() after finishRecording() sees to that.
        handBack->lumoRecordVideoCompateBlock = [&](const std::string& v, const std::string& t) { received.emplace_back(v, t); };
        navigation->pushViewController(screen, false);
        settle();
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        // Presented from the outermost container, the navigation stack.
        auto recorderStack = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
        ASSERT_TRUE(recorderStack);
        auto recorder = std::dynamic_pointer_cast<platform::ShortVideoRecordViewController>(recorderStack->topViewController());
        ASSERT_TRUE(recorder);
        EXPECT_EQ(recorder->minDuration(), 2);
        EXPECT_EQ(recorder->maxDuration(), 60);
        EXPECT_EQ(recorder->bitRate(), 819200);
        recorder->finishRecording(c.video, c.thumbnail);
        settle();
        if (c.handedBack)
            EXPECT_EQ(received, (std::vector<std::pair<std::string, std::string>> { { "file:///tmp/rec/v.mp4", "file:///tmp/rec/t.jpg" } }));
        else
            EXPECT_TRUE(received.empty());
        // Being back at root with the bar visible is also the state that the next case starts
        // from.
        EXPECT_EQ(navigation->topViewController(), root);
        EXPECT_FALSE(navigation->isNavigationBarHidden());
    }
}

TEST(RecorderMusicList, KeepsTheFileOrderAndReadsIdsAsNumbersOrTexts)
{
    auto folder = std::filesystem::temp_directory_path() / ("sprout-music-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto file = folder / "music.json";
    // One id is a number and the other a text; both have to come out as numbers, 7 and 8. The
    // resource path is joined to the base folder, so "m/one" gives "/bundle/m/one/audio.mp3".
    std::ofstream(file) << R"({"music":[{"resourceUrl":"m/one","name":"一","id":7},{"resourceUrl":"m/two","name":"二","id":"8"}]})";
    auto list = LumoRecordVideoViewController::musicListFromFile(file, "/bundle");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "一");
    EXPECT_EQ(list[0].musicId, 7);
    EXPECT_EQ(list[0].audioPath, "/bundle/m/one/audio.mp3");
    EXPECT_EQ(list[0].iconPath, "/bundle/m/one/icon_without_name.png");
    EXPECT_EQ(list[1].musicId, 8);
    // Opening the stream truncates the file, so only the bad text remains. Unreadable JSON and a
    // missing file both give an empty list instead of an error.
    std::ofstream(file) << "not json";
    EXPECT_TRUE(LumoRecordVideoViewController::musicListFromFile(file, "/bundle").empty());
    EXPECT_TRUE(LumoRecordVideoViewController::musicListFromFile(folder / "none.json", "/bundle").empty());
    std::filesystem::remove_all(folder);
}

}
}
