/*
 * Checks how pictures from web addresses reach image views and buttons: placeholder first, then
 * the picture, with the latest request winning. The fixture replaces the shared loader's fetch
 * with a table of replies, counts the calls and can hold one address back to force an order of
 * arrival. Results reach the views while the main run loop runs, so the tests pump it before they
 * look. Each picture has its own width, by which the tests tell which one is shown.
 */
#include "kit/image_web_cache.h"

#include "platform/foundation/run_loop.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/scroll_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;

ImageBytes pngBytes(int width)
{
    return platform::encodePng(Image::filled(width, 2, PixelFormat::Rgb8, { 1, 2, 3, 255 })).value();
}

// Gives 0 when there is no image or no bitmap, which no picture here has as its width; the
// placeholder is 1 wide.
int shownWidth(const UIImageView& view)
{
    return view.image() && view.image()->bitmap ? view.image()->bitmap->width() : 0;
}

class WebCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A picture (or a failure) an earlier test left in the shared
        // loader would be served without a fetch.
        platform::ImageLoader::shared().resetForTesting();
        m_replies["http://img/one.png"] = pngBytes(10);
        m_replies["http://img/two.png"] = pngBytes(20);
        // A held fetch blocks until the test calls release, so it has to run on another thread
        // than the test, which is why the counter is atomic. The function uses the fixture's
        // members and must not be called once the fixture is gone.
        platform::ImageLoader::shared().setFetch([this](const std::string& url) -> std::optional<ImageBytes> {
            ++m_calls;
            // Only the held address waits. The call is already counted by then, so m_calls
            // includes fetches that have not finished.
            if (m_gate.valid() && url == m_gatedUrl)
                m_gate.wait();
            const auto found = m_replies.find(url);
            // An address without a reply counts as a failed download.
            return found == m_replies.end() ? std::nullopt : std::optional(found->second);
        });
        m_placeholder = UIImage::imageWithImage(Image::filled(1, 1, PixelFormat::Rgb8, {}));
    }

    void TearDown() override
    {
        // A test that stopped early may have left a fetch blocked, and it must be let go before
        // the loop below can finish it. The flag prevents a second set_value, which would throw.
        if (m_gate.valid() && !m_released)
            m_release.set_value();
        // Let loads still under way finish before the fixture goes.
        platform::RunLoop::main().runFor(50ms);
        platform::ImageLoader::shared().resetForTesting();
    }

    // Call it before the request it should hold, and at most once per test, since a promise hands
    // out its future only once.
    void holdFetchOf(const std::string& url)
    {
        m_gatedUrl = url;
        m_gate = m_release.get_future().share();
    }

    void release()
    {
        m_released = true;
        m_release.set_value();
    }

    // Gives up after ten seconds and returns whether the condition came true, so a picture that
    // does not arrive fails the test instead of hanging it.
    static bool pumpUntil(const std::function<bool()>& done) { return platform::RunLoop::main().runUntil(done, 10s); }

    // Looks at the loader only. A view may be updated later than the cache, so tests keep the loop
    // running for a while after this turns true.
    static bool cached(const std::string& url) { return platform::ImageLoader::shared().cachedImage(url) != nullptr; }

    std::map<std::string, ImageBytes> m_replies;
    std::atomic<int> m_calls { 0 };
    std::string m_gatedUrl;
    std::promise<void> m_release;
    std::shared_future<void> m_gate;
    bool m_released { false };
    UIImagePtr m_placeholder;
};

TEST_F(WebCache, PlaceholderFirstThenThePictureAndAtOnceWhenCached)
{
    auto view = std::make_shared<UIImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/one.png", m_placeholder);
    // The loop has not run since the request, so the placeholder must still be there.
    EXPECT_EQ(view->image(), m_placeholder);
    ASSERT_TRUE(pumpUntil([&] { return shownWidth(*view) == 10; }));
    EXPECT_EQ(view->image()->size, (platform::CGSize { 10, 2 }));

    auto another = std::make_shared<UIImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(another, "http://img/one.png", m_placeholder);
    // Checked without pumping the loop, so the picture must have been set within the call itself.
    EXPECT_EQ(shownWidth(*another), 10) << "a cached picture is shown at once";
    EXPECT_EQ(another->image()->bitmap, view->image()->bitmap) << "pixels are shared, not copied";
    EXPECT_EQ(m_calls, 1);
}

TEST_F(WebCache, LaterRequestForTheSameViewWins)
{
    // Brings the second picture into the cache through another view, so that the later request for
    // it is answered at once.
    auto warm = std::make_shared<UIImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(warm, "http://img/two.png", m_placeholder);
    ASSERT_TRUE(pumpUntil([&] { return cached("http://img/two.png"); }));

    // The first picture arrives after the second was shown; it must not
    // replace it.
    holdFetchOf("http://img/one.png");
    auto view = std::make_shared<UIImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/one.png", m_placeholder);
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/two.png", m_placeholder);
    EXPECT_EQ(shownWidth(*view), 20);
    release();
    ASSERT_TRUE(pumpUntil([&] { return cached("http://img/one.png"); }));
    // Gives the late picture time to reach the view. Without this the check could pass merely
    // because nothing had been delivered yet.
    platform::RunLoop::main().runFor(100ms);
    EXPECT_EQ(shownWidth(*view), 20);
}

TEST_F(WebCache, AButtonShowsThePictureInItsNormalStateAndALaterRequestWins)
{
    // A reused row asks its button for the next sender's picture while the
    // last one is still loading.
    auto warm = std::make_shared<UIImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(warm, "http://img/two.png", m_placeholder);
    ASSERT_TRUE(pumpUntil([&] { return cached("http://img/two.png"); }));
    holdFetchOf("http://img/one.png");
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    // Reads the image of the normal state, with 0 for none, as shownWidth does for image views.
    const auto normalWidth = [&] {
        auto image = button->imageForState(platform::UIControlStateNormal);
        return image && image->bitmap ? image->bitmap->width() : 0;
    };
    UIButtonExpandWebCache::setImageWithURLStr(button, "http://img/one.png", m_placeholder);
    EXPECT_EQ(button->imageForState(platform::UIControlStateNormal), m_placeholder);
    UIButtonExpandWebCache::setImageWithURLStr(button, "http://img/two.png", m_placeholder);
    EXPECT_EQ(normalWidth(), 20);
    release();
    ASSERT_TRUE(pumpUntil([&] { return cached("http://img/one.png"); }));
    platform::RunLoop::main().runFor(100ms);
    EXPECT_EQ(normalWidth(), 20);
}

TEST_F(WebCache, ViewGoneBeforeThePictureArrivesIsLeftAlone)
{
    holdFetchOf("http://img/one.png");
    auto view = std::make_shared<UIImageView>();
    const std::weak_ptr<UIImageView> watch = view;
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/one.png", m_placeholder);
    // This was the only strong reference, so the view goes at once unless the pending load holds
    // one.
    view.reset();
    EXPECT_TRUE(watch.expired()) << "a load under way does not keep its view";
    release();
    ASSERT_TRUE(pumpUntil([&] { return cached("http://img/one.png"); }));
    // Lets the late result arrive while its view is gone; the test passes if that does no harm.
    platform::RunLoop::main().runFor(100ms);
}

TEST_F(WebCache, FailuresAndNonAddressesKeepThePlaceholder)
{
    auto view = std::make_shared<UIImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/absent.png", m_placeholder);
    // The counter rises when the fetch starts, so the run after it gives the failure time to come
    // through.
    ASSERT_TRUE(pumpUntil([&] { return m_calls == 1; }));
    platform::RunLoop::main().runFor(100ms);
    EXPECT_EQ(view->image(), m_placeholder);

    // Every cell of a long list showing the failed address keeps the
    // placeholder without asking the server again.
    std::vector<std::shared_ptr<UIImageView>> cells;
    // With the failure remembered, 200 more requests leave the counter at 1.
    for (int i = 0; i < 200; ++i) {
        cells.push_back(std::make_shared<UIImageView>());
        UIImageViewExpandWebCache::setImageWithURLStr(cells.back(), "http://img/absent.png", m_placeholder);
    }
    platform::RunLoop::main().runFor(100ms);
    EXPECT_EQ(m_calls, 1);
    EXPECT_EQ(cells.back()->image(), m_placeholder);

    // A pull-down refresh tries it again.
    m_replies["http://img/absent.png"] = pngBytes(30);
    auto list = std::make_shared<platform::UIScrollView>(platform::CGRect(0, 0, 320, 480));
    list->setRefreshHeader(RefreshHeader::headerWithRefreshingBlock([] {}));
    // The refresh block is empty, so it is the start of the refresh itself that makes the failed
    // address eligible again. The reply added above then raises the count to 2.
    list->refreshHeader()->beginRefreshing();
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/absent.png", m_placeholder);
    ASSERT_TRUE(pumpUntil([&] { return shownWidth(*view) == 30; }));
    EXPECT_EQ(m_calls, 2);

    auto other = std::make_shared<UIImageView>();
    // The space makes this no valid address, so only the placeholder is set and the count stays at
    // 2.
    UIImageViewExpandWebCache::setImageWithURLStr(other, "http://img/a picture.png", m_placeholder);
    EXPECT_EQ(other->image(), m_placeholder);
    // No address and no placeholder together clear the image that the view had.
    UIImageViewExpandWebCache::setImageWithURL(other, std::nullopt, nullptr);
    platform::RunLoop::main().runFor(100ms);
    EXPECT_FALSE(other->image());
    EXPECT_EQ(m_calls, 2);
}

TEST(UrlFromString, AcceptsAddressesOnly)
{
    // A relative path passes, but an empty text does not. A percent sign needs two hex digits
    // after it: %2F is accepted, while %2 followed by a dot and a lone % at the end are not.
    // Spaces, angle brackets, quotes and raw bytes beyond ASCII have to be escaped.
    const std::pair<const char*, bool> cases[] = {
        { "http://img.example.com/files/a.jpg?x=1&y=%2F", true },
        { "/files/relative.png", true },
        { "", false },
        { "http://img/a b.png", false },
        { "http://img/<a>.png", false },
        { "http://img/\"a\".png", false },
        { "http://img/\xE5\x9B\xBE.png", false },
        { "http://img/a%2.png", false },
        { "http://img/a%", false },
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(UIImageViewExpandWebCache::urlFromString(text).has_value(), valid) << text;
}

}
}
