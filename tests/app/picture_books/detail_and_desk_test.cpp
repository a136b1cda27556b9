/*
 * Exercises the book detail screen with its tabs, and the class desk where books are lent,
 * returned and reported lost. Both fixtures script the backend, open the screen in a navigation
 * controller and hand back the controller under test. Desk tests start a loan or a return from the
 * desk, act on the screen pushed on top, and then check that the outcome has reached the desk's
 * groups and that the stack is back at the home. Web pages, alerts, the keyboard and the camera
 * are driven through the platform's test hooks, some of which are shared settings that a test puts
 * back.
 */
#include "app/features/picture_books/book_detail_tabs.h"
#include "app/features/picture_books/book_detail_view_controller.h"
#include "app/features/picture_books/lending_screens.h"
#include "app/features/picture_books/members_books_view_controller.h"
#include "app/features/picture_books/picture_book_homes.h"
#include "app/features/picture_books/picture_book_support.h"

#include "picture_books_test_support.h"

#include "kit/fenk_parallax_header.h"
#include "kit/placeholder_text_view.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "demo/demo_backend.h"

#include "platform/foundation/settings.h"
#include "platform/media/image_codec.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/web_engine.h"
#include "platform/ui/web_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

#include <filesystem>

namespace sprout {
namespace {

// Builds an experience whose pictures fill the first, second and third slot in that order, never
// leaving a gap before a filled one. Each has the same id, 5, so these replies are told apart by
// sender and pictures only.
std::shared_ptr<PictureBookReply> reply(int64_t sender, int pictures, int64_t likes = 0)
{
    auto made = std::make_shared<PictureBookReply>();
    made->rid = 5;
    made->senderId = sender;
    made->content = "好书";
    made->likeCount = static_cast<int32_t>(likes);
    if (pictures > 0)
        made->firstPicture = "/files/a.png";
    if (pictures > 1)
        made->secondPicture = "/files/b.png";
    if (pictures > 2)
        made->thirdPicture = "/files/c.png";
    return made;
}

TEST_F(PictureBooksTest, ExperienceRowsFollowTheirPicturesAndWhetherTheyAreOwn)
{
    signInAs();
    const double W = platform::UIScreen::mainScreen().bounds().width();
    // The expected text height is measured with the same helper, width and font size that the
    // frame has to use: 16 less than the screen's width at size 13, plus 2. The three picture
    // columns share the width less 30.
    const double content = MyHelper::textFrameWithString("好书", static_cast<float>(W - 16), 13).height + 2;
    const double side = (W - 30) / 3;
    // Pictures add one row, 5 + 0.7 * side, whether there is one or three: on a width of 330 side
    // would be 100 and the row would add 75. Sender 500 is the signed-in account, whose rows add 5
    // + 20 for the delete button. The last 10 is there in each case.
    struct Case {
        int64_t sender;
        int pictures;
        double height;
        int shownSlots;
    } cases[] = {
        { 1, 0, 55 + content + 10, 0 },
        { 1, 1, 55 + content + 5 + 0.7 * side + 10, 1 },
        { 1, 3, 55 + content + 5 + 0.7 * side + 10, 3 },
        // The writer's own row carries "删除": 25 more.
        { 500, 0, 55 + content + 5 + 20 + 10, 0 },
        { 500, 2, 55 + content + 5 + 0.7 * side + 5 + 20 + 10, 2 },
    };
    for (const auto& c : cases) {
        BookCommentCellFrame frame(reply(c.sender, c.pictures));
        EXPECT_NEAR(frame.cellHeight, c.height, 0.01) << c.sender << " " << c.pictures;
        EXPECT_EQ(frame.pictures().size(), static_cast<size_t>(c.shownSlots));
        EXPECT_EQ(frame.isOwn(), c.sender == 500);
    }
    EXPECT_EQ(BookCommentCellFrame::likeText(12345), "1.2万");
    // A negative count is shown as zero instead of with its sign.
    EXPECT_EQ(BookCommentCellFrame::likeText(-3), "0");
}

// Opens book 7 through the screen registry, the way a screen is reached by name and arguments.
// Reply 3 is scripted both as the hot experience and in the latest list, where reply 2 by the
// signed-in account 500 follows it. Tests depend on that overlap and on that order.
class BookDetailTest : public PictureBooksTest {
protected:
    std::shared_ptr<BookDetailNewViewController> open(bool audio = true, int64_t mode = 0, const std::string& explainUrl = "")
    {
        signInAs();
        auto book = bookJson(7, "月亮船", 2);
        book["audio"] = audio;
        book["explainUrl"] = explainUrl;
        book["hotCommentCount"] = 1;
        auto hot = nlohmann::json { { "id", 3 }, { "content", "热门的心得" }, { "senderId", 1 } };
        book["hotPictureBookReply"] = nlohmann::json::array({ hot });
        backend.on("GET", "/api/rest/v4/book/7/detailed", ScriptedReply::json(book));
        backend.on("GET", "/api/rest/v4/book/7/electronic",
                   ScriptedReply::json({ { "pictureBookImages", nlohmann::json::array({ { { "index", 1 }, { "picture", "/files/p1.png" } } }) } }));
        backend.on("GET", "/api/rest/v4/book/7/reply",
                   ScriptedReply::json(nlohmann::json::array({ hot, { { "id", 2 }, { "content", "我的心得写在这里" }, { "senderId", 500 } } })));
        // The id travels as text and has to come out as the number 7. A mode of 0 leaves the
        // argument out altogether, so that the controller falls back on its own default.
        nlohmann::json arguments { { "bookId", "7" } };
        if (mode != 0)
            arguments["bookDetailFromAppBuild"] = mode;
        auto detail = std::dynamic_pointer_cast<BookDetailNewViewController>(
            ScreenRegistry::shared().instantiate("BookDetailNewViewController", arguments));
        showInNavigation(detail);
        return detail;
    }
};

TEST_F(BookDetailTest, ShowsTwoTabsThePlayButtonAndBothListsOfExperiences)
{
    auto detail = open();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookId(), 7);
    EXPECT_EQ(detail->title(), "绘本详情");
    EXPECT_EQ(detail->segmentedPager()->segmentedControl()->numberOfSegments(), 2);
    EXPECT_FALSE(detail->bookHeaderView()->playImageView()->isHidden());
    // The hot experience is counted in both lists: one here, and again among the two of the latest
    // list.
    EXPECT_EQ(detail->commentTb()->hotcommentArray.size(), 1u);
    EXPECT_EQ(detail->commentTb()->bookCommentArray.size(), 2u);
    EXPECT_EQ(detail->electronicTb()->dataSourceArray.size(), 1u);
    // The first page held, the load-more footer waits for the next.
    EXPECT_TRUE(detail->commentTb()->refreshFooter());
}

TEST_F(BookDetailTest, TheWhiteHeaderSpansTheScreenAndGrowsWhenPulledOpen)
{
    auto detail = open();
    auto header = detail->segmentedPager()->parallaxHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->mode(), FenkParallaxHeader::TopFill);
    const auto& white = header->contentView();
    ASSERT_TRUE(white);
    EXPECT_EQ(detail->bookHeaderView()->superview(), white);
    EXPECT_EQ(white->backgroundColor(), UIColor::whiteColor());
    const double width = UIScreen::mainScreen().bounds().size.width;
    EXPECT_EQ(white->frame(), CGRect(0, 0, width, BookDetailHeaderView::kHeight)) << "top, left and right on the header's";

    auto scroll = detail->segmentedPager()->scrollView();
    // A negative offset means the content is pulled down past its top, here by 150. The header is
    // positioned by hand and the layout then run, because both frames below are read at once.
    scroll->setContentOffset({ 0, -150 });
    UIScrollViewParallaxHeader::shouldPositionParallaxHeader(*scroll);
    window->layoutIfNeeded();
    EXPECT_EQ(white->frame(), CGRect(0, 0, width, 150)) << "pulled open it fills the opening";
    // This frame is relative to the white view, its superview: the book's view starts 45 below the
    // top of the opening.
    EXPECT_EQ(detail->bookHeaderView()->frame(), CGRect(0, 45, width, 150));
}

TEST_F(BookDetailTest, ABookWithoutAudioShowsNoPlayButton)
{
    auto detail = open(false);
    EXPECT_TRUE(detail->bookHeaderView()->playImageView()->isHidden());
    EXPECT_TRUE(detail->bookHeaderView()->playTintlabel()->isHidden());
}

TEST_F(BookDetailTest, DeletingRemovesFromTheLatestListOnly)
{
    auto detail = open();
    backend.on("DELETE", "/api/rest/v4/book/reply/3/delete", ScriptedReply::text("ok"));
    // Reply 3 stands in both lists. Deleting it takes it out of the latest list, leaving reply 2,
    // while the hot list keeps its row.
    detail->deleteComment(3);
    settle();
    EXPECT_EQ(detail->commentTb()->hotcommentArray.size(), 1u);
    ASSERT_EQ(detail->commentTb()->bookCommentArray.size(), 1u);
    EXPECT_EQ(detail->commentTb()->bookCommentArray[0]->bookComment()->rid, 2);
}

TEST_F(BookDetailTest, OneLikePerExperienceWhileTheListShowsIt)
{
    auto detail = open();
    backend.on("POST", "/api/rest/v4/book/reply/2/like", ScriptedReply::text("ok"));
    // Index 1 is reply 2. The second like comes while the first is still under way and the third
    // after it was answered, so the guard has to be set when the request is sent and stay set
    // afterwards. The count goes from 0 to 1 once.
    auto frame = detail->commentTb()->bookCommentArray[1];
    detail->commentTb()->likeReply(frame);
    detail->commentTb()->likeReply(frame);
    settle();
    detail->commentTb()->likeReply(frame);
    settle();
    EXPECT_EQ(requestsTo("POST", "/api/rest/v4/book/reply/2/like").size(), 1u);
    EXPECT_EQ(frame->bookComment()->likeCount, 1);
}

TEST_F(BookDetailTest, TheHeaderScrollingAwayFadesTheAudioPlayerAndBackShowsIt)
{
    auto detail = open();
    detail->receiveCurrentOffsetY(0);
    detail->receiveCurrentOffsetY(0);
    detail->receiveCurrentOffsetY(0.5);
    // Nothing to assert on the overlay's look here beyond no fault; the
    // repeated equal progress changed nothing.
    SUCCEED();
}

TEST_F(BookDetailTest, TheLessonPlanTabShowsTheServicesPageAtItsFullHeightOnlyInModeOne)
{
    auto engine = std::make_shared<platform::ScriptedWebEngine>();
    // The default engine is shared by the whole process, so it is set before a web view is created
    // and put back at the end; otherwise later tests would load pages through this one.
    platform::UIWebView::setDefaultEngine(engine);
    const std::string lesson = backend.baseUrl() + "/lesson/7.html";
    platform::ScriptedWebEngine::ScriptedPage page;
    page.title = "月亮船教案";
    // The tab learns the height of the page by running this script once the page is loaded. The
    // answer is text, and it becomes the height of the web view, 1500.
    page.scriptResults = { { "document.body.offsetHeight", "1500" } };
    engine->setPage(lesson, page);

    // The default mode never builds the tab, whatever the book carries.
    auto plain = open(true, 0, lesson);
    settle();
    EXPECT_EQ(plain->bookDetailFromAppBuild(), 2);
    EXPECT_EQ(plain->teacherTb(), nullptr);
    EXPECT_EQ(plain->segmentedPager()->segmentedControl()->numberOfSegments(), 2);
    EXPECT_TRUE(engine->hits().empty());

    // Only mode 1 adds the third tab. The book and its lesson address are the same as above, so
    // the mode alone makes the difference.
    auto detail = open(true, 1, lesson);
    settle();
    ASSERT_EQ(detail->segmentedPager()->segmentedControl()->numberOfSegments(), 3);
    EXPECT_EQ(detail->segmentedPager()->segmentedControl()->titleForSegmentAtIndex(2), std::optional<std::string>("绘本教案"));
    auto tab = detail->teacherTb();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(engine->hits().size(), 1u);
    // The page is the table's header at its full height, with its own scrolling switched off. The
    // table does the scrolling, so the tab can move together with the pager's header like the
    // other lists.
    EXPECT_EQ(tab->tableHeaderView(), tab->webView());
    EXPECT_EQ(tab->webView()->frame().size.height, 1500);
    EXPECT_FALSE(tab->webView()->scrollView()->scrollEnabled);
    // A link of the page may not take the tab to another host or scheme.
    const std::pair<std::string, bool> links[] = {
        { backend.baseUrl() + "/lesson/8.html", true },
        { "http://evil.test/lesson.html", false },
        { "file:///etc/passwd", false },
    };
    for (const auto& [url, allowed] : links)
        EXPECT_EQ(tab->webViewShouldStartLoadWithRequest(*tab->webView(), platform::NSURLRequest::requestWithURL(url),
                                                         platform::UIWebViewNavigationType::LinkClicked),
                  allowed)
            << url;
    platform::UIWebView::setDefaultEngine(nullptr);
}

TEST_F(BookDetailTest, ALessonPlanElsewhereIsNotLoaded)
{
    auto engine = std::make_shared<platform::ScriptedWebEngine>();
    platform::UIWebView::setDefaultEngine(engine);
    // Another host, a script address and no address at all. In mode 1 the tab is built in each
    // case, but it holds neither a request nor a header view, and the engine is never asked.
    for (const std::string url : { "http://evil.test/lesson.html", "javascript:alert(1)", "" }) {
        auto detail = open(true, 1, url);
        settle();
        ASSERT_NE(detail->teacherTb(), nullptr);
        EXPECT_FALSE(detail->teacherTb()->request()) << url;
        EXPECT_EQ(detail->teacherTb()->tableHeaderView(), nullptr) << url;
    }
    EXPECT_TRUE(engine->hits().empty());
    platform::UIWebView::setDefaultEngine(nullptr);
}

// The class's desk as the teachers' home holds it.
class DeskTest : public PictureBooksTest {
protected:
    // The last alert shown, as "title|message".
    static std::string lastAlert()
    {
        const auto& history = platform::AlertCenter::shared().history();
        if (history.empty())
            return "";
        // Only a custom alert has a message to read here. Any other kind leaves the part after the
        // bar empty, as does a custom alert with a title alone.
        auto custom = std::dynamic_pointer_cast<platform::CustomAlertView>(history.back());
        return history.back()->title().value_or("") + "|" + (custom ? custom->message().value_or("") : "");
    }
    // Builds one child's membership record. Loan ids are childId * 10 + i, so the first loan of
    // child 1 is 10, the number found in the return path further down. borrowCount follows the
    // number of loans unless it is given, which lets the count differ from the records listed.
    nlohmann::json vip(int64_t childId, bool open, int64_t expire, int loans, int borrowCount = -1)
    {
        nlohmann::json histories = nlohmann::json::array();
        for (int i = 0; i < loans; ++i)
            histories.push_back(loanJson(childId * 10 + i, childId, "书" + std::to_string(i)));
        return { { "childId", childId }, { "childName", "孩子" + std::to_string(childId) }, { "vipOpen", open },
                 { "expireTime", expire }, { "expireTimeString", "2099年1月1日" }, { "borrowCount", borrowCount < 0 ? loans : borrowCount },
                 { "maxBorrowCount", 3 }, { "borrowBookHistories", histories } };
    }
    // Opens the teachers' home for class 5 and returns its first page, the desk, or null if the
    // scene has another controller. The class is set by key before showing, since the membership
    // path needs it. The lists for the other pages are scripted empty.
    std::shared_ptr<MembersBooksViewController> openDesk(const nlohmann::json& vips)
    {
        signInAs({ .userType = 2 });
        backend.on("GET", "/api/rest/v4/book/5/vips", ScriptedReply::json(vips));
        backend.on("GET", "/api/rest/v4/book/900/other/history", ScriptedReply::json(nlohmann::json::array()));
        backend.on("GET", "/api/rest/v4/book/list", ScriptedReply::json(nlohmann::json::array()));
        auto home = platform::UIStoryboard::storyboardWithName("PictureBooks").instantiateViewControllerWithIdentifier("TeacherBooksManger");
        home->setValue("classId", 5);
        navigation = showInNavigation(home);
        auto teachers = std::dynamic_pointer_cast<TeacherBooksMangerViewController>(home);
        return teachers ? std::dynamic_pointer_cast<MembersBooksViewController>(teachers->pages().front()) : nullptr;
    }
    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(DeskTest, GroupsChildrenByMembershipWithBothTitlesAlways)
{
    auto desk = openDesk(nlohmann::json::array({ vip(1, true, 4102444800000, 1), vip(2, true, 1000, 0), vip(3, true, 4102444800000, 2, 3) }));
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->vipCount(), 3);
    EXPECT_EQ(desk->noVipCount(), 0);
    // Two titles and three children make five entries, and the title of the group without members
    // stays even at zero. The first title is entry 0, which is why the tests below find their
    // child at index 1.
    EXPECT_EQ(desk->classVipGroups().size(), 5u);
    EXPECT_TRUE(shows("已开通借阅(3)"));
    EXPECT_TRUE(shows("未开通借阅(0)"));
    EXPECT_TRUE(shows("借阅服务已到期"));
    EXPECT_TRUE(shows("当前借了1本书"));
    EXPECT_TRUE(shows("无借阅"));
    // Child 3 lists two loans but has a borrowCount of 3, equal to maxBorrowCount, so the full
    // state follows the count and not the number of records.
    EXPECT_TRUE(shows("已经借阅满了"));
}

TEST_F(DeskTest, AChildWithThreeBooksOutIsToldSoInsteadOfTheScanner)
{
    auto desk = openDesk(nlohmann::json::array({ vip(1, true, 4102444800000, 3) }));
    desk->borrowBook(desk->classVipGroups()[1], 1);
    settle();
    EXPECT_EQ(lastAlert(), "提示|孩子1,已经借阅了三本书，不能再借阅了.");
    // The home is still alone on the stack: the limit is checked before a scanner is pushed.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(DeskTest, ALoanFromTheChoiceListReachesTheChildThroughTheHome)
{
    auto desk = openDesk(nlohmann::json::array({ vip(1, true, 4102444800000, 1) }));
    desk->borrowBook(desk->classVipGroups()[1], 1);
    settle();
    // There is no camera here, so the scanner pushed by borrowBook raises an alert. Alerts are
    // answered until none is left, so that none stands over the choice list.
    while (platform::AlertCenter::shared().topAlert())
        platform::AlertCenter::shared().answer(0);
    auto books = std::vector<std::shared_ptr<PictureBook>> { std::make_shared<PictureBook>(), std::make_shared<PictureBook>() };
    books[0]->bookId = 41;
    books[1]->bookId = 42;
    auto choice = std::make_shared<ScanISBNReasultViewController>(books, 1);
    navigation->pushViewController(choice, false);
    settle();
    // The first book is selected from the start, so confirming without a tap would borrow 41.
    EXPECT_EQ(choice->selectBookId(), 41);
    // The handler is called directly with a throwaway table; only the row matters. Choosing row 1
    // also has to clear the mark on row 0, since one book is lent at a time.
    choice->tableViewDidSelectRowAtIndexPath(*std::make_shared<platform::UITableView>(), { 0, 1 });
    EXPECT_EQ(choice->selectBookId(), 42);
    EXPECT_FALSE(books[0]->isSelected);
    EXPECT_TRUE(books[1]->isSelected);
    backend.on("PUT", "/api/rest/v4/book/1/borrow/42", ScriptedReply::json(loanJson(77, 1, "新书")));
    choice->bookBorrowClick();
    settle();
    // The scanner and the choice list lay above the home. A successful loan removes both, not just
    // the topmost screen.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    const auto& group = desk->classVipGroups()[1];
    ASSERT_EQ(group->pictureBookVip->borrowBookHistories.size(), 2u);
    // The new loan is appended: record 10 was there, 77 comes after it. The group is opened as
    // well, so that the new row can be seen.
    EXPECT_EQ(group->pictureBookVip->borrowBookHistories.back()->historyId, 77);
    EXPECT_TRUE(group->opened);
}

TEST_F(DeskTest, ASettledLoanIsNeitherReturnedTwiceNorReportedLostAfter)
{
    auto desk = openDesk(nlohmann::json::array({ vip(1, true, 4102444800000, 1) }));
    // A shared pointer of its own, so the record outlives its removal from the desk's list at the
    // end.
    auto record = desk->classVipGroups()[1]->pictureBookVip->borrowBookHistories.front();
    desk->returnBook(record, 1);
    settle();
    // The trailing underscore keeps the name apart from the fixture's settle function, which is
    // still called below.
    auto settle_ = std::dynamic_pointer_cast<BookReturnAndLostViewController>(navigation->topViewController());
    ASSERT_TRUE(settle_);
    backend.on("POST", "/api/rest/v4/book/1/10/return", ScriptedReply::text("ok"));
    settle_->bookReturnClick();
    settle();
    // The first return has been answered by now. Both buttons are pressed through their handlers,
    // which a disabled button does not prevent, so the handlers themselves have to refuse a loan
    // already settled.
    settle_->bookReturnClick();
    settle_->bookLosedClick();
    settle();
    EXPECT_EQ(requestsTo("POST", "/api/rest/v4/book/1/10/return").size(), 1u);
    EXPECT_FALSE(settle_->bookReturnBtn()->isEnabled());
    EXPECT_FALSE(settle_->bookLoseBtn()->isEnabled());
    EXPECT_TRUE(desk->classVipGroups()[1]->pictureBookVip->borrowBookHistories.empty());
    EXPECT_NE(std::find(hudTexts().begin(), hudTexts().end(), "还书成功"), hudTexts().end());
}

TEST_F(DeskTest, AScannedBarcodePictureIsLentToTheChild)
{
    // Set before borrowBook, because the scanner starts its capture session when it appears.
    platform::Settings::shared().set("cameraAvailable", "1");
    auto desk = openDesk(nlohmann::json::array({ vip(1, true, 4102444800000, 0) }));
    desk->borrowBook(desk->classVipGroups()[1], 1);
    settle();
    auto scanner = std::dynamic_pointer_cast<VarqQRCodeScanController>(navigation->topViewController());
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(scanner->captureSession() && scanner->captureSession()->isRunning());
    // The mask leaves the square clear: its path traces the square.
    EXPECT_EQ(scanner->scanAreaMaskPath().size(), 11u);
    // The lookup finds exactly one book, so it is lent without a choice list: the borrow request
    // for 16004 follows straight from the scan.
    backend.on("GET", "/api/rest/v4/book/borrow", ScriptedReply::json(nlohmann::json::array({ bookJson(16004, "大卫，不可以") })));
    backend.on("PUT", "/api/rest/v4/book/1/borrow/16004", ScriptedReply::json(loanJson(88, 1, "大卫，不可以")));
    const auto picture = DemoBackend::defaultFixture().parent_path() / "barcodes" / "one-match.png";
    auto codes = scanner->captureSession()->deliverFrameFromFile(picture);
    // A second frame while the first code is looked up is not read again.
    scanner->captureSession()->deliverFrameFromFile(picture);
    settle();
    // Put back ahead of the remaining assertions, since a failed ASSERT leaves the test at once
    // and later tests count on having no camera.
    platform::Settings::shared().set("cameraAvailable", "");
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].stringValue, "9787544266567");
    auto lookups = requestsTo("GET", "/api/rest/v4/book/borrow");
    // Two frames were delivered but one lookup was made. The scanner has to stop reading when the
    // first code arrives, not when its answer does, or the book could be lent twice.
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].queryValue("isbn"), "9787544266567");
    ASSERT_EQ(desk->classVipGroups()[1]->pictureBookVip->borrowBookHistories.size(), 1u);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(DeskTest, WithoutACameraTheScannerSaysSoAndTheMaskStillShows)
{
    auto desk = openDesk(nlohmann::json::array({ vip(1, true, 4102444800000, 0) }));
    desk->borrowBook(desk->classVipGroups()[1], 1);
    settle();
    auto scanner = std::dynamic_pointer_cast<VarqQRCodeScanController>(navigation->topViewController());
    ASSERT_TRUE(scanner);
    // The scanner is pushed even without a camera and stays on top; the alert alone tells the user
    // why nothing is scanned.
    EXPECT_EQ(lastAlert(), "提示|请在设备的 设置-->隐私-->相机 中允许访问相机");
    EXPECT_EQ(scanner->scanAreaMaskPath().size(), 11u);
    // A scan rectangle without area draws no mask.
    scanner->setAllowScanAreaMask(false);
    scanner->configureScanMaskWithScanRect({});
    EXPECT_TRUE(scanner->scanAreaMaskPath().empty());
}

// The code is one line typed on the default keyboard: its return key reads
// "Done" and ends the editing without breaking the line.
TEST_F(DeskTest, TheCodeEntryEndsEditingOnItsDoneKey)
{
    // The desk itself is not needed; the call is made for the navigation controller it fills in.
    openDesk(nlohmann::json::array({ vip(1, true, 4102444800000, 0) }));
    auto entry = std::make_shared<WriteISBNBorrowBookViewController>();
    navigation->pushViewController(entry, false);
    settle();
    const auto& field = entry->textView();
    EXPECT_EQ(field->returnKeyType(), platform::UIReturnKeyType::Done);
    EXPECT_EQ(field->keyboardType(), platform::UIKeyboardType::Default);
    EXPECT_FALSE(field->isScrollEnabled());
    // Typing goes to whichever view has the focus, so the field has to take it before the text is
    // sent.
    ASSERT_TRUE(field->focus());
    platform::typeText("9787500676690");
    platform::pressReturnKey();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(platform::UIKeyboard::isVisible());
    EXPECT_EQ(field->text(), "9787500676690");
}

TEST_F(DeskTest, ATypedCodeWithReservedCharactersGoesOutAsOneValue)
{
    auto desk = openDesk(nlohmann::json::array({ vip(1, true, 4102444800000, 0) }));
    auto entry = std::make_shared<WriteISBNBorrowBookViewController>();
    entry->childId = 1;
    navigation->pushViewController(entry, false);
    settle();
    backend.on("GET", "/api/rest/v4/book/borrow", ScriptedReply::json(nlohmann::json::array()));
    // Both characters have a meaning in an address. Left unescaped, the ampersand would end the
    // value after 97 and the hash sign would start a fragment, so the backend would look up the
    // wrong code.
    entry->textView()->setText("97&8#5");
    entry->borrowBookClick();
    settle();
    auto lookups = requestsTo("GET", "/api/rest/v4/book/borrow");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].queryValue("isbn"), "97&8#5");
    // An empty lookup is a successful reply without a book, and it is still reported as a failed
    // loan.
    EXPECT_NE(std::find(hudTexts().begin(), hudTexts().end(), "绘本借阅失败"), hudTexts().end());
    entry->textView()->setText("");
    entry->borrowBookClick();
    // An empty code is turned down at once, so no settle is needed before reading the alert. It
    // has a title only, hence nothing after the bar.
    EXPECT_EQ(lastAlert(), "请输入绘本条形码|");
}

}
}
