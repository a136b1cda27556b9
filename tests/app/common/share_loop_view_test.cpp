/*
 * Drives the banner carousel inside a key window and reads back its scroll offset, page dot, tags
 * and callbacks. The fixture switches to deterministic dispatch and a virtual clock before a
 * carousel is built, so turns are stepped by hand, and it puts shared state back afterwards. One
 * layout lies behind the offsets: with several banners the strip carries a copy of the last in
 * front and of the first behind, and landing on a copy jumps to the real page. The last tests
 * check what a tap reports and which screen a location string yields.
 */
#include "app/common/share/loop_view.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// Also the scroll distance of one page, so the expected offsets below are multiples of it.
constexpr double kLoopWidth = 320;

class LoopViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dispatch mode and clock come before any carousel is built, so that its turn timer runs
        // on virtual time and moves only when a test advances the clock.
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        window->setFrame({ 0, 0, 320, 568 });
        // The sign-in test needs this root controller: the sign-in screen is presented on it.
        window->setRootViewController(std::make_shared<platform::UIViewController>());
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The account, application, run loop and dispatch mode are process-wide and outlive the
        // fixture, so a value left here would leak into the next test.
        CloudManager::sharedInstance().setCurrentAccount(nullptr);
        window->setRootViewController(nullptr);
        platform::UIApplication::sharedApplication().reset();
        platform::RunLoop::main().resetForTesting();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
    }

    // Builds a carousel of count banners and puts it in the window, which also starts the turning
    // when there are several. The callback keeps the raw taps pointer, so the vector must outlive
    // the carousel; with null, taps are dropped.
    std::shared_ptr<LoopView> showIndexed(size_t count, std::vector<int64_t>* taps = nullptr)
    {
        std::vector<std::string> urls;
        for (size_t i = 0; i < count; ++i)
            urls.push_back("/files/banner" + std::to_string(i) + ".jpg");
        auto loop = LoopView::create({ 0, 0, kLoopWidth, 120 }, urls, [taps](int64_t index) {
            if (taps)
                taps->push_back(index);
        });
        window->addSubview(loop);
        return loop;
    }

    // With several banners, banner i rests at (i + 1) * kLoopWidth, because the page at 0 is the
    // copy of the last one. A lone banner rests at 0.
    static double offset(const LoopView& loop) { return loop.scrollView()->contentOffset().x; }
    static int64_t dot(const LoopView& loop) { return loop.pageControl()->currentPage(); }

    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
};

// Three banners make five pages. The tag is the banner's index, so the copies at both ends carry 2
// and 0, and the strip starts one page in, on the real banner 0.
TEST_F(LoopViewTest, ThreeBannersTurnEveryFiveSecondsAndWrapBack)
{
    auto loop = showIndexed(3);
    std::vector<int64_t> tags;
    for (const auto& page : loop->pages())
        tags.push_back(page->tag());
    EXPECT_EQ(tags, (std::vector<int64_t> { 2, 0, 1, 2, 0 }));
    EXPECT_DOUBLE_EQ(loop->scrollView()->contentSize().width, 5 * kLoopWidth);
    EXPECT_DOUBLE_EQ(offset(*loop), kLoopWidth);
    EXPECT_EQ(dot(*loop), 0);
    EXPECT_FALSE(loop->pageControl()->isHidden());
    EXPECT_EQ(loop->pageControl()->numberOfPages(), 3);
    // No picture has loaded yet, so the first real page still holds the placeholder. The name has
    // to match the resource exactly as spelled here.
    EXPECT_EQ(loop->pictures()[1]->image()->name, "banner_plaveholder.jpg");

    // Offsets and dots after 5, 10, 15 and 20 seconds. The third turn moves on to the copy at 4 *
    // 320 = 1280 and ends at 320, which is why the offset falls back while the dot returns to 0.
    const std::pair<double, int64_t> expected[] = { { 2 * kLoopWidth, 1 }, { 3 * kLoopWidth, 2 }, { kLoopWidth, 0 }, { 2 * kLoopWidth, 1 } };
    // Stopping at 4.9 s shows that the turn does not come early; the next 100 ms reach exactly 5
    // s.
    clock->advance(4900ms);
    EXPECT_DOUBLE_EQ(offset(*loop), kLoopWidth);
    clock->advance(100ms);
    for (const auto& [x, page] : expected) {
        EXPECT_DOUBLE_EQ(offset(*loop), x);
        EXPECT_EQ(dot(*loop), page);
        clock->advance(5s);
    }
}

// A banner picture smaller than its page (the demo's is 64 x 48) fills the
// page, cut to it rather than squeezed: a strip from its middle shows.
TEST_F(LoopViewTest, ASmallPictureFillsItsPageCutRatherThanSqueezed)
{
    // Red in its top quarter, blue below: filling a 320 x 60 page keeps
    // rows 18 to 30 of 48, all blue; squeezing would show the red.
    platform::Image picture = platform::Image::filled(64, 48, platform::PixelFormat::Rgb8, platform::PixelColor::fromComponents(0, 0, 1));
    // Only the top 12 of 48 rows are red. Squeezed into 60 rows they would cover the top 15, where
    // two of the sampled points lie.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, platform::PixelColor::fromComponents(1, 0, 0));
    auto bytes = platform::encodePng(picture);
    ASSERT_TRUE(bytes);
    // Pictures are cached by the shared loader, so it is reset before the fake fetch goes in. The
    // fetch holds bytes by reference and must not be called once this test has returned.
    platform::ImageLoader::shared().resetForTesting();
    platform::ImageLoader::shared().setFetch([&bytes](const std::string&) -> std::optional<platform::ImageBytes> { return bytes.value(); });

    // A single banner has no copies and no turning, so the page stays put while the picture loads
    // and the snapshot is taken.
    auto loop = LoopView::create({ 0, 0, kLoopWidth, 60 }, std::vector<std::string> { "/files/small.png" }, nullptr);
    window->addSubview(loop);
    ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20)));
    platform::ImageLoader::shared().resetForTesting();
    ASSERT_TRUE(loop->pictures().at(0)->image() && loop->pictures().at(0)->image()->bitmap) << "the picture arrived";

    auto shown = platform::imageOfView(*loop, 1);
    ASSERT_TRUE(shown && shown->bitmap);
    // Four corners and the centre. Scaled by 320 / 64 = 5 the picture is 240 high and 60 rows of
    // it show. Fitted whole it would be only 80 wide, leaving the corners without blue. The loose
    // colour bounds allow for resampling.
    for (auto [x, y] : { std::pair { 1, 1 }, std::pair { 318, 1 }, std::pair { 1, 58 }, std::pair { 318, 58 }, std::pair { 160, 30 } }) {
        const platform::PixelColor got = shown->bitmap->pixel(x, y);
        EXPECT_LT(got.red, 10) << x << "," << y;
        EXPECT_GT(got.blue, 245) << x << "," << y;
    }
}

// Offset 0 is the copy of banner 2, whose real page is at 3 * 320 = 960; offset 4 * 320 = 1280 is
// the copy of banner 0, whose real page is at 320. The dot must follow the real banner in both
// directions.
TEST_F(LoopViewTest, SwipingOntoACopyJumpsToTheRealBanner)
{
    auto loop = showIndexed(3);
    loop->scrollView()->setContentOffset({ 0, 0 });
    EXPECT_DOUBLE_EQ(offset(*loop), 3 * kLoopWidth);
    EXPECT_EQ(dot(*loop), 2);
    loop->scrollView()->setContentOffset({ 4 * kLoopWidth, 0 });
    EXPECT_DOUBLE_EQ(offset(*loop), kLoopWidth);
    EXPECT_EQ(dot(*loop), 0);

    // A finger swiping right from the first banner.
    window->layoutIfNeeded();
    // The strip stands at 320, so moving 200 to the right leads towards page 0, the front copy;
    // the jump then ends at 960 as it did for the offset set in code.
    ASSERT_TRUE(loop->scrollView()->drag(200, 0));
    EXPECT_DOUBLE_EQ(offset(*loop), 3 * kLoopWidth);
    EXPECT_EQ(dot(*loop), 2);
}

// With one banner there are no copies, so offset 0 is the real page and must not be treated as the
// front copy. With none, the strip has no pages and no width.
TEST_F(LoopViewTest, OneBannerStandsStillAndNoneShowsNothing)
{
    auto one = showIndexed(1);
    EXPECT_EQ(one->pages().size(), 1u);
    EXPECT_TRUE(one->pageControl()->isHidden());
    EXPECT_FALSE(one->isTurning());
    EXPECT_DOUBLE_EQ(offset(*one), 0);
    one->scrollView()->setContentOffset({ 0, 0 });
    EXPECT_DOUBLE_EQ(offset(*one), 0) << "no jump past the only page";
    // Eleven seconds span two turn periods, so a timer running by mistake would have moved the
    // strip.
    clock->advance(11s);
    EXPECT_DOUBLE_EQ(offset(*one), 0);

    auto none = showIndexed(0);
    EXPECT_TRUE(none->pages().empty());
    EXPECT_FALSE(none->isTurning());
    EXPECT_DOUBLE_EQ(none->scrollView()->contentSize().width, 0);
}

// The turn timer does not fire while the main run loop is in Tracking mode. The turn due at 5 s is
// held back, not lost.
TEST_F(LoopViewTest, TimerWaitsWhileAFingerDrags)
{
    auto loop = showIndexed(3);
    auto& runLoop = platform::RunLoop::main();
    runLoop.setMode(platform::RunLoopMode::Tracking);
    clock->advance(6s);
    EXPECT_DOUBLE_EQ(offset(*loop), kLoopWidth);
    // Let go: the turn that was due comes once, then the next on schedule.
    runLoop.setMode(platform::RunLoopMode::Default);
    // The late turn comes at 6.001 s. Another 3.999 s reach 10 s, so the schedule stays on
    // multiples of five seconds and is not counted anew from the late turn.
    clock->advance(1ms);
    EXPECT_DOUBLE_EQ(offset(*loop), 2 * kLoopWidth);
    clock->advance(3999ms);
    EXPECT_DOUBLE_EQ(offset(*loop), 3 * kLoopWidth);
}

// Turning is tied to being in a window: removal stops it with the offset kept, and adding the view
// again starts it from that page.
TEST_F(LoopViewTest, LeavingTheWindowStopsTheTimer)
{
    auto loop = showIndexed(2);
    EXPECT_TRUE(loop->isTurning());
    loop->removeFromSuperview();
    EXPECT_FALSE(loop->isTurning());
    clock->advance(10s);
    EXPECT_DOUBLE_EQ(offset(*loop), kLoopWidth);
    window->addSubview(loop);
    EXPECT_TRUE(loop->isTurning());
    clock->advance(5s);
    EXPECT_DOUBLE_EQ(offset(*loop), 2 * kLoopWidth);

    // The timer does not keep a dropped carousel alive.
    std::weak_ptr<LoopView> weak = loop;
    loop->removeFromSuperview();
    loop.reset();
    // This one never enters a window, so it covers release without a removal. Both weak pointers
    // are read after 10 s of virtual time, when no timer may still hold a carousel.
    auto other = LoopView::create({ 0, 0, kLoopWidth, 60 }, std::vector<std::string> { "/a", "/b" }, nullptr);
    std::weak_ptr<LoopView> weakOther = other;
    other.reset();
    clock->advance(10s);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(weakOther.expired());
}

// The outermost pages are the copies, so tapping them must give the banner's index, 2 and 0, and
// not the page positions 0 and 4.
TEST_F(LoopViewTest, IndexFormReportsTheBannerOfACopy)
{
    std::vector<int64_t> taps;
    auto loop = showIndexed(3, &taps);
    ASSERT_TRUE(loop->pages().front()->tap());
    ASSERT_TRUE(loop->pages().back()->tap());
    EXPECT_EQ(taps, (std::vector<int64_t> { 2, 0 }));
}

// Walks one record per kind of location through the tap handler. The callback also runs, with a
// null screen, when there is nothing to open, which keeps opened in step with cases.
TEST_F(LoopViewTest, RecordFormOpensWhatTheLocationNames)
{
    struct Case {
        const char* location;
        const char* className; // nullptr: nothing to open
        const char* key;
        int64_t id;
    };
    const Case cases[] = {
        { "corvil_native_call:{\"action\":\"topicpost\",\"content\":42}", "TopicPostViewController", "postId", 42 },
        { "corvil_native_call:{\"action\":\"babyshow\",\"content\":7}", "BabyShowDetailController", "showId", 7 },
        { "corvil_native_call:{\"action\":\"topicgroup\",\"content\":\"9\"}", "TopicCicleCloumnViewController", "topicMenuId", 9 },
        { "corvil_native_call:{\"action\":\"payment\",\"content\":{}}", nullptr, nullptr, 0 },
        { "corvil_native_call:not json", nullptr, nullptr, 0 },
        { "", nullptr, nullptr, 0 },
        { "tel:10086", nullptr, nullptr, 0 },
        { "http://web.example/a", "MyWebViewController", nullptr, 0 },
    };
    std::vector<std::string> images;
    std::vector<std::string> locations;
    for (const auto& c : cases) {
        images.push_back("/files/b.jpg");
        locations.push_back(c.location);
    }
    std::vector<platform::UIViewControllerPtr> opened;
    auto loop = LoopView::create({ 0, 0, kLoopWidth, 120 }, images, locations,
                                 [&](const platform::UIViewControllerPtr& screen) { opened.push_back(screen); });
    window->addSubview(loop);
    for (size_t i = 0; i < std::size(cases); ++i)
        loop->clickActionReturnVc(static_cast<int64_t>(i));
    // A tag past the records reports nothing.
    loop->clickActionReturnVc(static_cast<int64_t>(std::size(cases)));
    // This count proves that the out-of-range tag made no call, and it guards the indexing below.
    ASSERT_EQ(opened.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        if (!c.className) {
            EXPECT_FALSE(opened[i]) << c.location;
            continue;
        }
        ASSERT_TRUE(opened[i]) << c.location;
        EXPECT_EQ(opened[i]->className(), "PlaceholderViewController");
        EXPECT_TRUE(opened[i]->hidesBottomBarWhenPushed());
        if (c.key) {
            // The comparison is between JSON values, so the content given as the string "9" must
            // arrive as the number 9.
            EXPECT_EQ(opened[i]->valueForKey(c.key), nlohmann::json(c.id)) << c.location;
        }
    }
    // The web case has no numeric id, so its key is null in the table and its address is checked
    // here; it has to stay the last case.
    EXPECT_EQ(opened.back()->valueForKey("address"), "http://web.example/a");
    EXPECT_EQ(opened[2]->title(), "");
}

// The same link gives null and presents the sign-in screen for a guest, then gives the composer
// once isLogined is 1. The account must be set before each call, since the location is judged
// against the current one.
TEST_F(LoopViewTest, ComposerBannerAsksAGuestToSignIn)
{
    const std::string link = "corvil_native_call:{\"action\":\"topiccreate\",\"content\":5}";
    auto guest = std::make_shared<AccountInfo>();
    guest->loginInfo = std::make_shared<LoginResultInfo>();
    CloudManager::sharedInstance().setCurrentAccount(guest);
    EXPECT_FALSE(LoopView::screenForLocation(link));
    EXPECT_TRUE(window->rootViewController()->presentedViewController()) << "the sign-in screen";

    auto account = std::make_shared<AccountInfo>();
    account->loginInfo = std::make_shared<LoginResultInfo>();
    account->loginInfo->isLogined = 1;
    CloudManager::sharedInstance().setCurrentAccount(account);
    auto composer = LoopView::screenForLocation(link);
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->valueForKey("groupId"), 5);
    EXPECT_EQ(composer->valueForKey("isSelectTopicCircle"), true);
}

}
}
