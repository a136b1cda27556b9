// The slideshow's pieces: the Ken Burns view and the background music with
// its button.

#include "app/features/growth_record/background_music_player.h"
#include "app/features/growth_record/ken_burns_view.h"

#include "demo/loopback_server.h"
#include "support/media_fixtures.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/image_codec.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// Writes both kinds of call into one list, so a test can check their order relative to each other
// as well as their number.
class SlideshowRecorder final : public KenBurnsViewDelegate {
public:
    void didShowImageAtIndex(std::uint64_t index) override { events.push_back("shown " + std::to_string(index)); }
    void didFinishAllAnimations() override { events.push_back("finished"); }
    std::vector<std::string> events;
};

// Runs the view on deterministic dispatch and a virtual clock, so seconds of slideshow pass only
// when a test calls run().
class KenBurnsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        view->setFrame(platform::CGRect(0, 0, 320, 480));
        view->delegate = recorder;
        server.setRejectUnsigned(false);
    }
    void TearDown() override
    {
        // The view stops and the queued work drains while the virtual clock is still installed.
        // Only then do threaded dispatch and the normal clock return, so nothing is carried into
        // the next test.
        view->stop();
        ASSERT_TRUE(platform::runUntilQuiet(20s));
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    static platform::UIImagePtr picture(int width, int height)
    {
        return platform::UIImage::imageWithImage(platform::Image::filled(width, height, platform::PixelFormat::Rgb8, { 200, 10, 10 }));
    }
    void run(std::chrono::milliseconds time)
    {
        // Goes in small steps and drains the work after each, so a timer set by one step can fall
        // due in a later one. Time is rounded up to whole steps: 250 ms would advance 300.
        for (auto left = time; left > 0ms; left -= 100ms) {
            clock->advance(100ms);
            ASSERT_TRUE(platform::runUntilQuiet(20s));
        }
    }

    std::string png = [] {
        auto bytes = platform::encodePng(platform::Image::filled(64, 48, platform::PixelFormat::Rgb8, { 0, 0, 200 }));
        return std::string(bytes.value().begin(), bytes.value().end());
    }();
    // Paths that begin with /good get the picture and the others a 404. The handler reads png,
    // which is declared first and so exists before the server does.
    LoopbackServer server { "salt", [this](const RecordedRequest& request) -> std::optional<ScriptedReply> {
        if (request.path.starts_with("/good"))
            return ScriptedReply::text(png, 200, "image/png");
        return ScriptedReply::text("missing", 404);
    } };
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<KenBurnsView> view = std::make_shared<KenBurnsView>();
    std::shared_ptr<SlideshowRecorder> recorder = std::make_shared<SlideshowRecorder>();
};

TEST_F(KenBurnsViewTest, EachPictureIsReportedAndTheLastOneOnlyAsTheEnd)
{
    // Three pictures of 3 seconds end after 9, inside the 10 that run. The last picture gives
    // "finished" in place of a "shown 2".
    view->animateWithImages({ picture(640, 480), picture(480, 640), picture(100, 100) }, 3, false, false);
    run(10s);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "shown 0", "shown 1", "finished" }));
    ASSERT_TRUE(view->currentImageView());
    EXPECT_EQ(view->subviews().size(), 1u);
    // Pictures already shown make way for the small placeholder.
    EXPECT_EQ(view->imagesArray()[1]->name, "childshow_placeholder");
    EXPECT_NE(view->imagesArray()[0]->name, "childshow_placeholder");
}

TEST_F(KenBurnsViewTest, PauseHoldsTheNextPictureAndStopEndsTheRunUntilAStart)
{
    view->animateWithImages({ picture(640, 480), picture(640, 480), picture(640, 480) }, 3, false, false);
    // Half a second is well inside the first picture's 3 seconds, so the pause comes before any
    // change of picture.
    run(500ms);
    view->pause();
    run(10s);
    // The picture on screen was still reported; the next one waits.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "shown 0" }));
    view->resume();
    run(4s);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "shown 0", "shown 1" }));
    view->stop();
    run(10s);
    // Still two events: stopping reports neither the third picture nor an end.
    EXPECT_EQ(recorder->events.size(), 2u);

    // A stopped view starts again.
    view->delegate = recorder;
    recorder->events.clear();
    view->animateWithImages({ picture(640, 480) }, 2, false, false);
    run(3s);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "finished" }));
}

TEST_F(KenBurnsViewTest, AddressesThatFailAreSkippedAndTheEndIsStillReported)
{
    std::string base = server.baseUrl();
    // Two of the five addresses give no picture, the 404 and the ftp one, so three pictures are
    // held. The events still number five: four shown and the end.
    view->animateWithURLs({ base + "/good1.png", base + "/bad.png", base + "/good2.png", base + "/good3.png",
                              "ftp://elsewhere/x.png" },
        2, false, false);
    run(20s);
    EXPECT_EQ(view->imagesArray().size(), 3u);
    EXPECT_EQ(recorder->events,
        (std::vector<std::string> { "shown 0", "shown 1", "shown 2", "shown 3", "finished" }));
}

TEST_F(KenBurnsViewTest, NothingStartsWithoutAnyOfTheFirstPictures)
{
    // Both addresses answer 404. The view then shows nothing and reports nothing, not even an end.
    view->animateWithURLs({ server.baseUrl() + "/bad1", server.baseUrl() + "/bad2" }, 2, false, false);
    run(10s);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_FALSE(view->currentImageView());
}

TEST(KenBurnsMovement, FitsEnlargesAndMovesWithinTheFrame)
{
    auto view = std::make_shared<KenBurnsView>(platform::CGRect(0, 0, 320, 480));
    // A wide picture larger than the frame: fitted to the height, enlarged 1.2.
    auto wide = view->movementFor({ 1280, 960 }, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(wide.size.height), 576.f);
    EXPECT_FLOAT_EQ(static_cast<float>(wide.size.width), 768.f);
    EXPECT_EQ(wide.start, (platform::CGPoint { 0, 0 }));
    EXPECT_FLOAT_EQ(static_cast<float>(wide.move.x), -448.f);
    EXPECT_EQ(wide.zoom, 1.25);
    // The second argument selects the movement: 0 starts at the left edge and zooms to 1.25, 3
    // starts at the right edge, x = -448, and zooms to 1.2.
    auto corner = view->movementFor({ 1280, 960 }, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(corner.start.x), 320.f - 768.f);
    EXPECT_EQ(corner.zoom, 1.2);
}

TEST(AudioButtonGeometry, TheRingSitsInTheCentredSquare)
{
    // The largest square in 60 x 50 has a side of 50, and the spare 10 points are split, so it
    // starts at x 5. The inner circle is inset by 3 on each side: 50 - 6 = 44.
    auto button = std::make_shared<AudioButton>(platform::CGRect(0, 0, 60, 50));
    EXPECT_EQ(button->outerCircleRect(), platform::CGRect(5, 0, 50, 50));
    EXPECT_EQ(button->innerCircleRect(), platform::CGRect(8, 3, 44, 44));
    EXPECT_EQ(button->imageName(), "play.png");
    EXPECT_EQ(button->colour(), (std::array<double, 4> { 0.1, 1.0, 0.1, 1.0 }));
    button->startSpin();
    EXPECT_TRUE(button->isSpinning());
    // While the spinner turns the ring's alpha is 0, which hides it; stopping brings the colour
    // back.
    EXPECT_EQ(button->colour()[3], 0);
    button->stopSpin();
    EXPECT_FALSE(button->isSpinning());
    EXPECT_EQ(button->colour(), (std::array<double, 4> { 0.1, 1.0, 0.1, 1.0 }));
}

TEST(BackgroundMusic, TheButtonFollowsTheStreamToItsEnd)
{
    auto clip = fixtures::encodeToneMp3(1.0);
    std::string body(clip.begin(), clip.end());
    LoopbackServer server("salt", [&](const RecordedRequest&) {
        return std::optional<ScriptedReply>(ScriptedReply::text(body, 200, "audio/mpeg"));
    });
    server.setRejectUnsigned(false);
    // Must be set before play() creates the streamer. The setting is shared by the whole process,
    // so the last line puts the real speed back.
    AudioStreamer::setDefaultOutputSpeed(platform::AudioOutputQueue::Speed::Virtual);
    AudioPlayer player;
    auto button = std::make_shared<AudioButton>(platform::CGRect(0, 0, 50, 50));
    player.button = button;
    player.url = server.baseUrl() + "/music/gita.mp3";
    std::vector<std::string> images;
    player.play();
    ASSERT_TRUE(player.streamer());
    // The player drops its streamer at the end, so the test holds its own pointer to check that it
    // went idle.
    auto streamer = player.streamer();
    // Notes the button's image at each pass, adding it only when it changed, and ends once the
    // player has let go of its streamer.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] {
        if (images.empty() || images.back() != button->imageName())
            images.push_back(button->imageName());
        return !player.streamer();
    }, 20s));
    // Waiting showed the stop picture (and the spinner); the end stopped the
    // player, which let go of its button.
    EXPECT_NE(std::find(images.begin(), images.end(), "stop.png"), images.end());
    EXPECT_EQ(button->imageName(), "play.png");
    EXPECT_FALSE(player.button);
    EXPECT_FALSE(button->isSpinning());
    EXPECT_EQ(button->progress(), 0);
    EXPECT_TRUE(streamer->isIdle());
    AudioStreamer::setDefaultOutputSpeed(platform::AudioOutputQueue::Speed::Real);
}

}
}
