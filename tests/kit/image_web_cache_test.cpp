#include "kit/image_web_cache.h"

#include "platform/foundation/run_loop.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;
using platform::Image;
using platform::ImageBytes;
using platform::ImagePtr;
using platform::PixelFormat;

// Any view with setImage will do; this one remembers what it showed.
struct FakeImageView {
    std::vector<ImagePtr> shown;
    std::shared_ptr<std::atomic<int>> sets = std::make_shared<std::atomic<int>>(0);

    void setImage(const ImagePtr& image)
    {
        shown.push_back(image);
        ++*sets;
    }
};

ImageBytes pngBytes(int width)
{
    return platform::encodePng(Image::filled(width, 2, PixelFormat::Rgb8, { 1, 2, 3, 255 })).value();
}

class WebCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_replies["http://img/one.png"] = pngBytes(10);
        m_replies["http://img/two.png"] = pngBytes(20);
        platform::ImageLoader::shared().setFetch([this](const std::string& url) -> std::optional<ImageBytes> {
            ++m_calls;
            if (m_gate.valid() && url == m_gatedUrl)
                m_gate.wait();
            const auto found = m_replies.find(url);
            return found == m_replies.end() ? std::nullopt : std::optional(found->second);
        });
        m_placeholder = std::make_shared<const Image>(Image::filled(1, 1, PixelFormat::Rgb8, {}));
    }

    void TearDown() override
    {
        if (m_gate.valid() && !m_released)
            m_release.set_value();
        // Let loads still under way finish before the fixture goes.
        platform::RunLoop::main().runFor(50ms);
    }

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

    static bool pumpUntil(const std::function<bool()>& done) { return platform::RunLoop::main().runUntil(done, 10s); }

    std::map<std::string, ImageBytes> m_replies;
    std::atomic<int> m_calls { 0 };
    std::string m_gatedUrl;
    std::promise<void> m_release;
    std::shared_future<void> m_gate;
    bool m_released { false };
    ImagePtr m_placeholder;
};

TEST_F(WebCache, PlaceholderFirstThenThePictureAndAtOnceWhenCached)
{
    auto view = std::make_shared<FakeImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/one.png", m_placeholder);
    ASSERT_EQ(view->shown.size(), 1u);
    EXPECT_EQ(view->shown[0], m_placeholder);
    ASSERT_TRUE(pumpUntil([&] { return view->shown.size() == 2; }));
    EXPECT_EQ(view->shown[1]->width(), 10);

    auto another = std::make_shared<FakeImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(another, "http://img/one.png", m_placeholder);
    ASSERT_EQ(another->shown.size(), 2u) << "a cached picture is shown at once";
    EXPECT_EQ(another->shown[1], view->shown[1]);
    EXPECT_EQ(m_calls, 1);
}

TEST_F(WebCache, LaterRequestForTheSameViewWins)
{
    // Low-priority loads run one at a time, so the first picture arrives
    // first; it must not replace the one asked for later.
    holdFetchOf("http://img/one.png");
    auto view = std::make_shared<FakeImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/one.png", m_placeholder);
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/two.png", m_placeholder);
    release();
    ASSERT_TRUE(pumpUntil([&] { return view->shown.size() == 3; }));
    platform::RunLoop::main().runFor(100ms);
    ASSERT_EQ(view->shown.size(), 3u);
    EXPECT_EQ(view->shown.back()->width(), 20);
    EXPECT_TRUE(platform::ImageLoader::shared().cachedImage("http://img/one.png"));
}

TEST_F(WebCache, ViewGoneBeforeThePictureArrivesIsLeftAlone)
{
    holdFetchOf("http://img/one.png");
    auto view = std::make_shared<FakeImageView>();
    const auto sets = view->sets;
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/one.png", m_placeholder);
    view.reset();
    release();
    ASSERT_TRUE(pumpUntil([] { return platform::ImageLoader::shared().cachedImage("http://img/one.png") != nullptr; }));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(*sets, 1);
}

TEST_F(WebCache, FailuresAndNonAddressesKeepThePlaceholder)
{
    auto view = std::make_shared<FakeImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/absent.png", m_placeholder);
    platform::RunLoop::main().runFor(100ms);
    ASSERT_TRUE(pumpUntil([&] { return m_calls == 1; }));
    platform::RunLoop::main().runFor(100ms);
    EXPECT_EQ(view->shown, std::vector<ImagePtr> { m_placeholder });

    // Failed addresses are tried again.
    m_replies["http://img/absent.png"] = pngBytes(30);
    UIImageViewExpandWebCache::setImageWithURLStr(view, "http://img/absent.png", m_placeholder);
    ASSERT_TRUE(pumpUntil([&] { return view->shown.size() == 3; }));
    EXPECT_EQ(view->shown.back()->width(), 30);
    EXPECT_EQ(m_calls, 2);

    auto other = std::make_shared<FakeImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(other, "http://img/a picture.png", m_placeholder);
    UIImageViewExpandWebCache::setImageWithURL(other, std::nullopt, m_placeholder);
    platform::RunLoop::main().runFor(100ms);
    EXPECT_EQ(other->shown, (std::vector<ImagePtr> { m_placeholder, m_placeholder }));
    EXPECT_EQ(m_calls, 2);
}

TEST(UrlFromString, AcceptsAddressesOnly)
{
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
