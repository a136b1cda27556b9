/*
 * Checks sharing to outside apps, first through the share utility itself and then through the
 * panel that offers the targets. Fake clients record each request, so the tests read back what was
 * sent, while failures show up as progress HUD labels. Those labels are posted to the main queue,
 * so a test has to call settle() before reading notes(). The panel fixture builds on the first one
 * and adds a fake picture fetch, because the panel loads its picture before it hands the share on.
 */
#include "app/common/location/area_model.h"
#include "app/common/share/general_share_view.h"
#include "app/common/share/share_record_util.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"
#include "platform/vendor/share_clients.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Content does not matter here; the tests look only at the size that comes out after scaling.
platform::UIImagePtr outsidePicture(int width, int height)
{
    return platform::UIImage::imageWithImage(platform::Image::filled(width, height, platform::PixelFormat::Rgba8, { 10, 20, 30, 255 }));
}

// Reads the size from the encoded bytes. Unreadable or empty data gives 0 x 0, so a missing
// thumbnail fails the size comparison with a clear value.
std::pair<int, int> outsideThumbSize(const std::vector<std::uint8_t>& bytes)
{
    auto info = platform::readImageInfo(bytes);
    if (!info)
        return { 0, 0 };
    return { info.value().width, info.value().height };
}

// Shared setup for both groups of tests. The client requests and the shown HUDs live in
// process-wide objects, so both are emptied before each test and counts start from zero.
class ShareOutsideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        ShareClients::shared().reset();
        platform::ProgressHUD::clearShownHUDs();
        // The resource pictures ("icon_share_default") of the source tree.
        platform::Settings::shared().set("resourcesDirectory", areaListPath().parent_path().string());
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        // Runs first, while the virtual clock and deterministic dispatch are still in place, so
        // that a failure note or load still queued does not spill into the next test.
        settle();
        platform::Settings::shared().clear("resourcesDirectory");
        platform::UIApplication::sharedApplication().reset();
        platform::RunLoop::main().resetForTesting();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
    }

    // Runs queued work until nothing is left. A failed assertion here marks the test as failed but
    // returns only from this helper, so the caller goes on.
    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(10))); }

    // Labels of the HUDs shown since the last clearShownHUDs(). A test that checks several shares
    // clears them in between, or earlier notes would be counted again.
    static std::vector<std::string> notes()
    {
        std::vector<std::string> out;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            out.push_back(hud->labelText());
        return out;
    }

    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
};

// Codes 0 and 1 go to WeChat with the scene equal to the code, 2 to QQ, 3 to Qzone through the
// same QQ client, and 4 to Weibo. The codes 5, 7 and -1 reach no client.
TEST_F(ShareOutsideTest, EachCodeReachesItsClientAndOthersNothing)
{
    for (std::int64_t code : { 0, 1, 2, 3, 4, 5, 7, -1 })
        ShareRecordUtil::shareUrl("http://w/p", "标题", "描述", nullptr, code);
    auto weChat = ShareClients::shared().weChatRequests();
    ASSERT_EQ(weChat.size(), 2u);
    EXPECT_EQ(weChat[0].scene, 0);
    EXPECT_EQ(weChat[1].scene, 1);
    EXPECT_FALSE(weChat[0].bText);
    EXPECT_EQ(weChat[0].webpageUrl, "http://w/p");
    auto qq = ShareClients::shared().qqRequests();
    ASSERT_EQ(qq.size(), 2u);
    EXPECT_FALSE(qq[0].toQzone);
    EXPECT_TRUE(qq[1].toQzone);
    EXPECT_EQ(qq[0].url, "http://w/p");
    auto weibo = ShareClients::shared().weiboRequests();
    ASSERT_EQ(weibo.size(), 1u);
    EXPECT_EQ(weibo[0].objectID, "http://w/p");
    EXPECT_EQ(weibo[0].webpageUrl, "http://w/p");

    for (std::int64_t code : { 5, 7, -1 })
        ShareRecordUtil::shareText("文字", code);
    // Two WeChat, two QQ and one Weibo request make five lines, so the three text shares with
    // unknown codes added nothing.
    EXPECT_EQ(ShareClients::shared().callLog().lines().size(), 5u);
}

// Titles keep at most 200 units and descriptions 500. The first case sits exactly on the limits
// and stays whole, the second is one over and loses one character.
TEST_F(ShareOutsideTest, TitleAndDescriptionAreCutAtTheirLimits)
{
    struct Case {
        std::string title;
        std::string description;
        std::size_t titleUnits;
        std::size_t descriptionUnits;
    };
    // Four bytes in UTF-8 but two units in UTF-16. After 199 letters a cut at 200 would fall
    // between those two units, so the text ends at 199.
    const std::string emoji = "\xF0\x9F\x98\x80";
    const Case cases[] = {
        { std::string(200, 't'), std::string(500, 'd'), 200, 500 },
        { std::string(201, 't'), std::string(501, 'd'), 200, 500 },
        // A cut never splits a character: the emoji at 199..200 goes whole.
        { std::string(199, 't') + emoji, std::string(499, 'd') + emoji + "d", 199, 499 },
    };
    for (const auto& c : cases) {
        ShareClients::shared().reset();
        ShareRecordUtil::shareUrl("http://w/p", c.title, c.description, nullptr, 0);
        auto sent = ShareClients::shared().weChatRequests();
        ASSERT_EQ(sent.size(), 1u);
        // substr counts bytes, which works because the part that is kept is plain ASCII in all
        // three cases.
        EXPECT_EQ(sent[0].title, c.title.substr(0, c.titleUnits));
        EXPECT_EQ(sent[0].description, c.description.substr(0, c.descriptionUnits));
    }
    // Missing stays missing.
    ShareClients::shared().reset();
    // Uses Weibo, code 4, where a missing title is read back as an empty string.
    ShareRecordUtil::shareUrl("http://w/p", std::nullopt, std::nullopt, nullptr, 4);
    EXPECT_EQ(ShareClients::shared().weiboRequests().at(0).title, "");
}

// The longer side is brought down to 160 and the shape is kept: 640 x 320 is divided by 4, and 90
// x 400 is multiplied by 0.4 to give 36 x 160. A picture already within 160, such as 100 x 60, is
// not enlarged.
TEST_F(ShareOutsideTest, ThumbnailsAreScaledToOneHundredSixty)
{
    struct Case {
        int width;
        int height;
        int sentWidth;
        int sentHeight;
    };
    const Case cases[] = { { 100, 60, 100, 60 }, { 640, 320, 160, 80 }, { 300, 300, 160, 160 }, { 90, 400, 36, 160 } };
    for (const auto& c : cases) {
        ShareClients::shared().reset();
        ShareRecordUtil::shareUrl("http://w/p", "t", "d", outsidePicture(c.width, c.height), 2);
        auto sent = ShareClients::shared().qqRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(outsideThumbSize(sent[0].previewImageData), std::make_pair(c.sentWidth, c.sentHeight)) << c.width << "x" << c.height;
    }
    // Without a thumbnail: the resource picture, scaled the same way.
    ShareClients::shared().reset();
    ShareRecordUtil::shareUrl("http://w/p", "t", "d", nullptr, 0);
    EXPECT_EQ(outsideThumbSize(ShareClients::shared().weChatRequests().at(0).thumbData), std::make_pair(160, 160));
}

TEST_F(ShareOutsideTest, RefusedSharesSayShareFailedAfterTheTurn)
{
    // Nothing is installed here: every client refuses.
    ShareRecordUtil::shareUrl("http://w/p", "t", "d", nullptr, 0);
    // Read before settle() on purpose: the refusal is already known, but the note must not appear
    // within the call itself.
    EXPECT_TRUE(notes().empty()) << "the note waits for the main queue";
    settle();
    EXPECT_EQ(notes(), (std::vector<std::string> { "分享失败" }));

    // The WeChat text share shows nothing and sends one request.
    platform::ProgressHUD::clearShownHUDs();
    // The refused share above was recorded too, so without this reset the count of one request
    // below would be two.
    ShareClients::shared().reset();
    ShareRecordUtil::shareText("推荐露莫", 1);
    settle();
    EXPECT_TRUE(notes().empty());
    auto weChat = ShareClients::shared().weChatRequests();
    ASSERT_EQ(weChat.size(), 1u);
    EXPECT_TRUE(weChat[0].bText);
    EXPECT_EQ(weChat[0].scene, 1);
    EXPECT_EQ(weChat[0].text, "推荐露莫");

    // QQ, Qzone and Weibo do report a refused text share, unlike WeChat. The notes are cleared on
    // each round so that one label is expected every time.
    for (std::int64_t code : { 2, 3, 4 }) {
        platform::ProgressHUD::clearShownHUDs();
        ShareRecordUtil::shareText("推荐露莫", code);
        settle();
        EXPECT_EQ(notes(), (std::vector<std::string> { "分享失败" })) << code;
    }
}

// With all three clients installed, a share over any of the five codes leaves no note.
TEST_F(ShareOutsideTest, InstalledClientsTakeTheShareSilently)
{
    for (auto client : { ShareClients::Client::WeChat, ShareClients::Client::QQ, ShareClients::Client::Weibo })
        ShareClients::shared().setInstalled(client, true);
    for (std::int64_t code : { 0, 1, 2, 3, 4 })
        ShareRecordUtil::shareUrl("http://w/p", "t", "d", nullptr, code);
    // QQ reads only -1 as a failure.
    ShareClients::shared().setQQResult(3);
    ShareRecordUtil::shareUrl("http://w/p", "t", "d", nullptr, 2);
    settle();
    EXPECT_TRUE(notes().empty());
    ShareClients::shared().setQQResult(-1);
    ShareRecordUtil::shareText("x", 3);
    settle();
    EXPECT_EQ(notes(), (std::vector<std::string> { "分享失败" }));
}

// Adds a fake picture source to the base fixture. It records each URL asked for and answers with a
// 320 x 160 PNG, a shape that can be told apart from the square resource picture.
class GeneralSharePanelTest : public ShareOutsideTest {
protected:
    void SetUp() override
    {
        ShareOutsideTest::SetUp();
        // The page's picture an earlier test loaded would come from the cache.
        platform::ImageLoader::shared().resetForTesting();
        platform::ImageLoader::shared().setFetch([this](const std::string& url) -> std::optional<platform::ImageBytes> {
            fetched.push_back(url);
            auto bytes = platform::encodePng(platform::Image::filled(320, 160, platform::PixelFormat::Rgba8, { 1, 2, 3, 255 }));
            return bytes ? std::optional(bytes.value()) : std::nullopt;
        });
    }
    void TearDown() override
    {
        // The base teardown settles first, so loads still under way finish while the fetch and the
        // fetched list it writes to exist. The loader is reset only after that.
        ShareOutsideTest::TearDown();
        platform::ImageLoader::shared().resetForTesting();
    }

    // Button titles in panel order; a button without a title counts as an empty string, so it
    // still shows up in the comparison.
    static std::vector<std::string> entryTexts(const GeneralShareView& panel)
    {
        std::vector<std::string> out;
        for (const auto& button : panel.entryButtons())
            out.push_back(button->currentTitle().value_or(""));
        return out;
    }

    std::vector<std::string> fetched;
};

// With the flag false the panel offers the five outside targets. Leaving the flag out gives six
// entries, with the class circle placed first.
TEST_F(GeneralSharePanelTest, EntriesByTheClassCircleFlag)
{
    auto without = GeneralShareView::sharedWithSharedKey("K", "t", "d", std::nullopt, window, false, nullptr);
    EXPECT_EQ(entryTexts(*without), (std::vector<std::string> { "微信好友", "微信朋友圈", "QQ好友", "QQ空间", "新浪微博" }));
    without->hide();

    auto with = GeneralShareView::sharedWithSharedKey("K", "t", "d", std::nullopt, window, [](const ShareCardInfoPtr&) { });
    ASSERT_EQ(with->entryButtons().size(), 6u);
    EXPECT_EQ(with->entryButtons()[0]->currentTitle(), "班级圈");
    EXPECT_EQ(with->entryButtons()[0]->currentImage()->name, "share_platform_insider_share");
    // Two lines: four, then two.
    EXPECT_EQ(with->entryButtons()[3]->frame().origin.y, with->entryButtons()[0]->frame().origin.y);
    EXPECT_GT(with->entryButtons()[4]->frame().origin.y, with->entryButtons()[3]->frame().origin.y);
    // Four entries fit on a line, so the fifth, index 4, starts again at the left edge.
    EXPECT_EQ(with->entryButtons()[4]->frame().origin.x, 0);
    EXPECT_TRUE(platform::visibleViewWithText("分享到"));
}

// Both calls use the one shared panel, and the second replaces the callback and the data of the
// first. The tap must therefore fill only second, with the title and key of the later call.
TEST_F(GeneralSharePanelTest, ClassCircleBuildsTheCardForTheLatestCaller)
{
    ShareCardInfoPtr first;
    ShareCardInfoPtr second;
    const std::string longDescription(250, 'x');
    GeneralShareView::sharedWithSharedKey("K1", "一", longDescription, "/files/a.jpg", window, true,
                                          [&](const ShareCardInfoPtr& card) { first = card; });
    auto panel = GeneralShareView::sharedWithSharedKey("K2", "二", longDescription, "/files/a.jpg", window, true,
                                                       [&](const ShareCardInfoPtr& card) { second = card; });
    ASSERT_TRUE(panel->entryButtons()[0]->tap());
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->title, "二");
    // The card keeps 200 of the 250 characters, a tighter limit than the 500 that apply when a
    // page goes to an outside client.
    EXPECT_EQ(second->content, std::string(200, 'x'));
    EXPECT_EQ(second->imageUrl, "/files/a.jpg");
    EXPECT_EQ(second->shareUrl, MyHelper::createSharedUrl("K2"));
    EXPECT_FALSE(second->shareNativeCall);
    // The panel hides after the tap.
    EXPECT_FALSE(panel->superview());

    // Without a description the card has no content.
    GeneralShareView::sharedManager()->sharedSelected(7, "K", "t", std::nullopt, std::nullopt);
    // The pointer was already set by the tap, so it is the missing content that shows a new card
    // was delivered.
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->content);
}

// Follows one choice from the tap through the picture load to the recorded request. The share
// waits for the load, so settle() must come before the checks.
TEST_F(GeneralSharePanelTest, OutsideTargetsShareThePageWithTheLoadedPicture)
{
    const std::string description(250, 'y');
    auto panel = GeneralShareView::sharedWithSharedKey("KEY", "标题", description, "/files/cover.jpg", window, false, nullptr);
    ASSERT_TRUE(platform::tapText("微信朋友圈"));
    settle();
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0], MyHelper::createImageUrl("/files/cover.jpg", 0));
    auto sent = ShareClients::shared().weChatRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].scene, 1);
    EXPECT_EQ(sent[0].webpageUrl, MyHelper::createSharedUrl("KEY"));
    // All 250 characters arrive, because the cut to 200 belongs to the class circle card only.
    EXPECT_EQ(sent[0].description, description);
    // Half of the fetched 320 x 160, which shows that the loaded picture was sent and not the
    // resource one.
    EXPECT_EQ(outsideThumbSize(sent[0].thumbData), std::make_pair(160, 80));
    EXPECT_FALSE(panel->superview());
    // No client is installed in this test, so the request is recorded and then refused.
    EXPECT_EQ(notes(), (std::vector<std::string> { "分享失败" }));
}

TEST_F(GeneralSharePanelTest, FailedPictureStillShares)
{
    // Replaces the fetch from SetUp before the panel is opened, so that the load ends without a
    // picture.
    platform::ImageLoader::shared().setFetch([](const std::string&) { return std::optional<platform::ImageBytes> {}; });
    GeneralShareView::sharedWithSharedKey("KEY", "标题", "d", "/files/missing.jpg", window, false, nullptr);
    ASSERT_TRUE(platform::tapText("新浪微博"));
    settle();
    auto sent = ShareClients::shared().weiboRequests();
    ASSERT_EQ(sent.size(), 1u);
    // The square size is that of the scaled resource picture, the same fallback as for a share
    // without a thumbnail.
    EXPECT_EQ(outsideThumbSize(sent[0].thumbnailData), std::make_pair(160, 160));
}

// The point lies near the window's top left corner, outside the entries. The panel must be gone
// right after the tap, with no client called.
TEST_F(GeneralSharePanelTest, TappingTheDimmedAreaClosesWithoutAChoice)
{
    auto panel = GeneralShareView::sharedWithSharedKey("KEY", "标题", "d", std::nullopt, window, false, nullptr);
    ASSERT_TRUE(panel->tapAt({ 10, 10 }));
    EXPECT_FALSE(panel->superview());
    EXPECT_TRUE(ShareClients::shared().callLog().lines().empty());
}

}
}
