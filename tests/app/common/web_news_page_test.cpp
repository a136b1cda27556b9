/*
 * Drives the news detail screen against a scripted web engine, checking which links it loads,
 * which it hands to its owner, and how its picture viewer, bars and comment box respond. A test
 * scripts the pages it depends on, opens the screen through the fixture, clicks or types, and
 * calls settle() where the outcome is queued. The engine's hit list counts real loads, so an
 * unchanged count proves that a link was intercepted. The comment tests extend the same fixture
 * with a fake service and a signed-in account. The log observer, current account and screen
 * registry are process-wide, so whatever is put there is removed again.
 */
#include "app/common/media/zovi_photo.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/web/lumo_detail_web_view_controller.h"

#include "web_test_support.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/scroll_view_pan.h"
#include "platform/ui/text_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace sprout;

namespace {

// The number in detail_N is what the screen uses as the article's id: opening kArticle7 gives
// prevNewsId() 7, and clicking a link to kArticle8 gives newId() 8.
constexpr const char* kArticle7 = "http://www.corvil.com/teacher/news/detail_7.shtml";
constexpr const char* kArticle8 = "http://www.corvil.com/teacher/news/detail_8.shtml";

struct NewsPageTest : WebScreenTest {
    std::vector<std::string> logLines;

    NewsPageTest()
    {
        // Each line is copied into a string because a string_view does not own its text.
        platform::setLogObserver([this](std::string_view line) { logLines.emplace_back(line); });
    }
    // The observer captures this, so it has to go before logLines is destroyed. A destructor body
    // runs ahead of member and base destruction, which means a line logged during the base
    // teardown no longer reaches the vector.
    ~NewsPageTest() override { platform::setLogObserver({}); }

    // Script answers are keyed by the exact script text the screen evaluates, down to the
    // semicolon, so a changed script in the screen needs the same change here. The body height
    // becomes the web view's frame height, and the three getShared answers become the share texts.
    static ScriptedWebEngine::ScriptedPage article(std::string title, std::vector<platform::WebLink> links = {})
    {
        ScriptedWebEngine::ScriptedPage page;
        page.title = std::move(title);
        page.links = std::move(links);
        page.scriptResults = { { "document.body.offsetHeight", "1200" }, { "getSharedTitle();", "春游" },
            { "getSharedDesc();", "大一班去公园" }, { "getSharedImgUrl();", "http://img/1.jpg" } };
        return page;
    }

    // The type selects the bar at the bottom: 2 gives the comment bar, 3 the button bar and 0
    // neither. Tests that rely on the page's content must script it with the engine before calling
    // this.
    std::shared_ptr<LumoDetailWebViewController> open(const std::string& address, bool titleLink = false, int type = 0)
    {
        auto page = LumoDetailWebViewController::initWithAddress(address, titleLink, type);
        showInNavigation(page);
        return page;
    }
};

}

// Neither link adds a load. "again" points at the article already shown, while "next" carries 8
// against the current 7, so the handler runs once in total and newId() tells the owner which
// article to open.
TEST_F(NewsPageTest, ThePageKeepsItsArticleAndHandsOthersToItsOwner)
{
    engine->setPage(kArticle7, article("七", { { "again", kArticle7 }, { "next", kArticle8 } }));
    auto page = open(kArticle7);
    int handled = 0;
    page->moreNewsDetailHandler = [&handled] { ++handled; };
    EXPECT_EQ(page->prevNewsId(), 7);
    ASSERT_TRUE(page->webView()->clickLink("again"));
    settle();
    ASSERT_TRUE(page->webView()->clickLink("next"));
    settle();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(page->newId(), 8);
    EXPECT_EQ(engine->hits().size(), 1u);

    // After the load: the page is the table's header at its own height, and
    // its share texts are read.
    EXPECT_EQ(page->tableView()->tableHeaderView(), page->webView());
    EXPECT_EQ(page->webView()->frame().size.height, 1200);
    EXPECT_EQ(page->sharedTitle(), "春游");
    EXPECT_EQ(page->sharedDesp(), "大一班去公园");
    EXPECT_EQ(page->sharedImgUrl(), "http://img/1.jpg");
}

// The list address holds no article number, so prevNewsId() starts at 0 and the first article link
// is loaded in place and its id adopted. After that 8 differs from 7 and is stopped, which leaves
// two hits: the list and article 7.
TEST_F(NewsPageTest, APageOpenedElsewhereKeepsTheFirstArticleItMeets)
{
    const std::string start = "http://www.corvil.com/app/news/list.shtml";
    engine->setPage(start, article("列表", { { "seven", kArticle7 } }));
    engine->setPage(kArticle7, article("七", { { "eight", kArticle8 } }));
    auto page = open(start);
    EXPECT_EQ(page->prevNewsId(), 0);
    ASSERT_TRUE(page->webView()->clickLink("seven"));
    settle();
    EXPECT_EQ(page->prevNewsId(), 7);
    EXPECT_EQ(page->webView()->request()->URL, kArticle7);
    // Without a handler another article simply does not load.
    ASSERT_TRUE(page->webView()->clickLink("eight"));
    settle();
    EXPECT_EQ(engine->hits().size(), 2u);
}

TEST_F(NewsPageTest, ATappedPictureOpensTheViewerOnIt)
{
    platform::Settings::shared().set("imageHostBase", "http://img.corvil.com");
    nlohmann::json pictures { { "srcList", { "/files/a.jpg", "http://x/b.jpg", "/files/c.jpg" } }, { "currentPic", "http://x/b.jpg" } };
    std::string link = "corvil_image_preview:" + platform::urlEncode(pictures.dump());
    engine->setPage(kArticle7, article("七", { { "pic", link } }));
    auto page = open(kArticle7);
    ASSERT_TRUE(page->webView()->clickLink("pic"));
    settle();
    auto viewer = std::dynamic_pointer_cast<ZoviPhotoBrowser>(navigation->topViewController());
    ASSERT_TRUE(viewer) << "the photo viewer itself, never an empty stand-in";
    EXPECT_EQ(viewer->currentIndex(), 1u);
    EXPECT_FALSE(viewer->displayActionButton());
    EXPECT_FALSE(viewer->enableGrid());
    EXPECT_FALSE(viewer->zoomPhotosToFill());
    ASSERT_EQ(viewer->numberOfPhotos(), 3u);
    // Photos come back through a base type. If the cast fails the result is an empty string, which
    // then fails the comparison instead of dereferencing null.
    auto addressOf = [&](std::uint64_t index) {
        auto photo = std::dynamic_pointer_cast<ZoviPhoto>(viewer->photoAtIndex(index));
        return photo ? photo->photoURL() : std::string();
    };
    EXPECT_EQ(addressOf(0), MyHelper::createWebImageUrl("/files/a.jpg", 0).value());
    EXPECT_TRUE(addressOf(0).starts_with("http://img.corvil.com/files/a.jpg"));
    EXPECT_EQ(addressOf(1), "http://x/b.jpg");
    EXPECT_EQ(engine->hits().size(), 1u);
    platform::Settings::shared().clear("imageHostBase");
}

// A preview link needs both a page on the web host and a tap. The click here comes from a page on
// another host, and loadRequest brings the same link with no tap behind it; both must leave the
// screen on top and the hit count at the opening load.
TEST_F(NewsPageTest, PicturesFromAnotherHostOrNotTappedOpenNothing)
{
    std::string link = "corvil_image_preview:" + platform::urlEncode(R"({"srcList":["/files/a.jpg"],"currentPic":"/files/a.jpg"})");
    const std::string other = "http://example.com/teacher/news/detail_9.shtml";
    engine->setPage(other, article("别处", { { "pic", link } }));
    auto page = open(other);
    ASSERT_TRUE(page->webView()->clickLink("pic"));
    page->webView()->loadRequest(platform::NSURLRequest::requestWithURL(link));
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(engine->hits().size(), 1u);
}

TEST_F(NewsPageTest, BarsAndTheCommentLimit)
{
    struct Case {
        bool titleLink;
        int type;
        double tableY;
        double tableHeight;
    };
    // All heights come out of 568 - 64 = 504. The title link takes 50 at the top, the comment bar
    // 44 and the button bar 51 at the bottom, so the second case is 504 - 44 - 50 = 410 and the
    // third 504 - 51 = 453.
    const Case cases[] = { { false, 0, 0, 568 - 64 }, { true, 2, 50, 568 - 64 - 44 - 50 }, { false, 3, 0, 568 - 64 - 51 } };
    for (const auto& c : cases) {
        auto page = open(kArticle7, c.titleLink, c.type);
        EXPECT_EQ(page->tableView()->frame().origin.y, c.tableY);
        EXPECT_EQ(page->tableView()->frame().size.height, c.tableHeight);
        EXPECT_EQ(page->titleLinkView() != nullptr, c.titleLink);
        EXPECT_EQ(page->toolView() != nullptr, c.type == 2);
        EXPECT_EQ(page->toolBarBtnView() != nullptr, c.type == 3);
    }

    auto page = open(kArticle7, false, 3);
    int taps = 0;
    page->toolBarBtnViewTitle("报名", [&taps] { ++taps; });
    // Hiding adds 54 to the table, so 453 becomes 507. Showing must take the same 54 back; taking
    // only the bar's 51 would leave 456 and the height would creep up with each round.
    page->toolBarBtnViewHiden(true);
    EXPECT_EQ(page->tableView()->frame().size.height, 568 - 64 - 51 + 54);
    page->toolBarBtnViewHiden(false);
    EXPECT_EQ(page->tableView()->frame().size.height, 568 - 64 - 51);
}

TEST_F(NewsPageTest, AFailedLoadIsOnlyLogged)
{
    engine->setFailure(kArticle8, platform::NSError { "NSURLErrorDomain", -1003, "cannot find host" });
    open(kArticle8);
    // std::find compares whole strings, so the log text must match exactly. There is no settle()
    // here, so the line has to be logged by the time open() returns.
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "LumoDetailWebViewController 详情加载失败"), logLines.end());
}

namespace {

// The comment bar of a signed-in page, with the service's replies scripted.
struct NewsCommentTest : NewsPageTest {
    FakeBackend backend;
    // The 7 is the id in kArticle7. A request recorded under this path therefore also proves that
    // the screen took the article's id from its address.
    static constexpr const char* kReplyPath = "/api/rest/v1/teacher/news/7/reply/create";

    NewsCommentTest()
    {
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        platform::UIKeyboard::reset();
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = "NEWS-SESSION";
        account->loginInfo->userId = 500;
        account->loginInfo->isLogined = 1;
        CloudManager::sharedInstance().setCurrentAccount(account);
        engine->setPage(kArticle7, article("七"));
    }
    // The manager is shared by the process, so without this a later test would start with this
    // account signed in.
    ~NewsCommentTest() override { CloudManager::sharedInstance().setCurrentAccount(nullptr); }

    // Filters by path so that other traffic does not upset the counts. The backend's record grows
    // through a test, so repeated checks expect a running total, not the number since the last
    // send.
    std::vector<RecordedRequest> replies() const
    {
        std::vector<RecordedRequest> out;
        for (const auto& request : backend.requests())
            if (request.path == kReplyPath)
                out.push_back(request);
        return out;
    }
    // Reaches through the growing wrapper to the view that holds the text. The result is a
    // reference, so the bar must be kept alive while it is used.
    static platform::UITextView& input(const std::shared_ptr<CommentToolView>& bar) { return *bar->GrowingTextView()->internalTextView(); }
    // The character is a string because one character may take several UTF-8 bytes. The count is
    // in characters: 201 times "字" is 603 bytes.
    static std::string repeated(const char* character, int times)
    {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += character;
        return text;
    }
    // Types the text into the bar and presses Return, as a person would.
    void typeAndSend(const std::shared_ptr<CommentToolView>& bar, const std::string& text)
    {
        // The second half covers repeated sends, where the text view may still have the focus from
        // a refused comment. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(bar->becomeFirstResponder() || input(bar).isFirstResponder());
        // A refused comment stays in the bar, and without this the next text would be added to it.
        input(bar).setText("");
        input(bar).insertText(text);
        // The newline goes in as an insertion of its own, as a key press would, and sends the
        // comment.
        input(bar).insertText("\n");
        settle();
    }
};

}

TEST_F(NewsCommentTest, TheCommentBarStandsAtTheBottomWithTheReplyWord)
{
    auto page = open(kArticle7, false, LumoDetailWebViewController::kCommentBarType);
    auto bar = page->toolView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->className(), "CommentToolView");
    EXPECT_EQ(bar->superview(), page->view());
    // The position is relative to the page's view, which is 504 high: the bar starts at 568 - 44 -
    // 64 = 460 and ends at 504.
    EXPECT_EQ(bar->frame(), CGRect(0, 568 - 44 - 64, 320, 44));
    // The empty placeholder was formed before the flag was set.
    EXPECT_EQ(bar->GrowingTextView()->placeholder(), "回复 :");
    EXPECT_TRUE(input(bar).isEditable());
}

TEST_F(NewsCommentTest, ACommentGoesToTheArticleAndEmptiesTheBar)
{
    backend.on("PUT", kReplyPath,
        ScriptedReply::json({ { "id", 31 }, { "content", "写得好" }, { "senderId", 500 }, { "createTime", 1 } }));
    auto page = open(kArticle7, false, LumoDetailWebViewController::kCommentBarType);
    auto bar = page->toolView();
    typeAndSend(bar, "写得好");
    auto sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PUT");
    // The body is parsed rather than compared as text, so other fields and their order do not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(sent[0].body)["content"], "写得好");
    EXPECT_EQ(hudTexts().back(), "评论成功");
    EXPECT_EQ(input(bar).text(), "");
    EXPECT_FALSE(platform::UIKeyboard::isVisible());
}

// The length check comes before the request, so a comment that is too long gives a message and no
// traffic. Bytes are not what is counted: 200 times "字" is 600 bytes and passes, while 199 of them
// and one emoji make 199 + 2 = 201 and are refused.
TEST_F(NewsCommentTest, TheLimitIsTwoHundredCharactersAndARefusedCommentStays)
{
    backend.on("PUT", kReplyPath, ScriptedReply::json({ { "id", 32 }, { "content", "x" } }));
    auto page = open(kArticle7, false, LumoDetailWebViewController::kCommentBarType);
    auto bar = page->toolView();

    const std::string over = repeated("字", 201);
    typeAndSend(bar, over);
    EXPECT_EQ(hudTexts().back(), "字数超过200限制");
    EXPECT_TRUE(replies().empty());
    EXPECT_EQ(input(bar).text(), over) << "the refused comment is kept for the person to shorten";

    // 200 characters go; an emoji counts as the two units it takes.
    typeAndSend(bar, repeated("字", 200));
    EXPECT_EQ(replies().size(), 1u);
    typeAndSend(bar, repeated("字", 199) + "😀");
    EXPECT_EQ(replies().size(), 1u);
    EXPECT_EQ(hudTexts().back(), "字数超过200限制");

    // The service refusing it keeps it in the bar too.
    backend.on("PUT", kReplyPath, ScriptedReply::error(500, 500, "评论未能保存"));
    typeAndSend(bar, "再说一句");
    // Unlike the length refusal, this attempt reaches the service, so the total rises to two. The
    // bar is emptied only on success, and the text is still there to send again.
    EXPECT_EQ(replies().size(), 2u);
    EXPECT_EQ(input(bar).text(), "再说一句");
}

TEST_F(NewsCommentTest, APageWithoutAnArticleSendsNothing)
{
    const std::string start = "http://www.corvil.com/app/news/list.shtml";
    engine->setPage(start, article("列表"));
    auto page = open(start, false, LumoDetailWebViewController::kCommentBarType);
    page->sendComment("你好");
    settle();
    // Looks at all requests instead of replies(), which matches article 7 alone and would miss a
    // comment sent under a wrong id such as 0.
    EXPECT_TRUE(backend.requests().empty());
}

// With the keyboard up, the bar's top is the view height less the keyboard and the bar's own 44.
// The drag callback is called directly and must undo all of it: the flag, the keyboard and the
// position, which returns to height - 44.
TEST_F(NewsCommentTest, TheBarRidesTheKeyboardAndDraggingPutsItAway)
{
    auto page = open(kArticle7, false, LumoDetailWebViewController::kCommentBarType);
    auto bar = page->toolView();
    ASSERT_TRUE(bar->becomeFirstResponder());
    settle();
    const double height = page->view()->bounds().height();
    EXPECT_DOUBLE_EQ(bar->frame().origin.y, height - platform::UIKeyboard::kSystemKeyboardHeight - 44);
    EXPECT_TRUE(page->isChangeToolViewF());

    page->scrollViewWillBeginDragging(*page->tableView());
    settle();
    EXPECT_FALSE(page->isChangeToolViewF());
    EXPECT_FALSE(platform::UIKeyboard::isVisible());
    EXPECT_DOUBLE_EQ(bar->frame().origin.y, height - 44);
}

// Registration has to come first, since the registry creates screens by name, and it is undone at
// the end because the registry is shared. An address wins over a path. A path is put on the web
// host only if it begins with a single slash; with two it would name another host.
TEST_F(NewsPageTest, OpenedByNameOnAPageOfTheWebHost)
{
    LumoDetailWebViewController::registerScreen();
    struct Case {
        nlohmann::json arguments;
        // Holds nullopt where the screen is still created but has no request to load.
        std::optional<std::string> loaded;
    };
    const Case cases[] = {
        { { { "path", "/app/teacher/news/detail_1.shtml" }, { "toolBarViewType", 2 } },
            "http://www.corvil.com:80/app/teacher/news/detail_1.shtml" },
        { { { "address", kArticle7 }, { "path", "/ignored" } }, kArticle7 },
        { { { "path", "//evil.example/x" } }, std::nullopt },
        { { { "path", "app/no-slash" } }, std::nullopt },
    };
    for (const auto& c : cases) {
        auto page = std::dynamic_pointer_cast<LumoDetailWebViewController>(
            ScreenRegistry::shared().instantiate("LumoDetailWebViewController", c.arguments));
        ASSERT_TRUE(page) << c.arguments.dump();
        EXPECT_EQ(page->request() ? std::optional<std::string>(page->request()->URL) : std::nullopt, c.loaded) << c.arguments.dump();
    }
    ScreenRegistry::shared().unregisterScreen("LumoDetailWebViewController");
}
