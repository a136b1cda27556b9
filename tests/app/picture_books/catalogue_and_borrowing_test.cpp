/*
 * Exercises the catalogue, its search and the borrowing lists of a child and of a school against a
 * scripted backend. A controller test signs in, scripts replies by method and path, shows the
 * controller in a navigation controller, then compares the recorded requests with the rows and
 * texts on screen. The first replies have to be scripted before the controller is shown, because
 * showing it loads the first page. For a later page the script is cleared and replaced, the load
 * is triggered, and settle is called before anything is read. The text and cell tests at the top
 * need no backend.
 */
#include "app/features/picture_books/book_cells.h"
#include "app/features/picture_books/books_list_view_controller.h"
#include "app/features/picture_books/picture_book_homes.h"
#include "app/features/picture_books/picture_book_support.h"
#include "app/features/picture_books/read_books_view_controllers.h"

#include "picture_books_test_support.h"

#include "core/model/topic_records.h"

#include "platform/ui/driver.h"
#include "core/store/db_manager.h"

#include "platform/ui/refresh_control.h"
#include "platform/ui/segmented_control.h"

namespace sprout {
namespace {

using picture_books::countText;

TEST(PictureBookTexts, CountsAboveNineThousandNineHundredNinetyNineReadInTenThousands)
{
    // The change of form lies between 9999 and 10000. 12345 / 10000 = 1.2345 reads 1.2 and 23456
    // reads 2.3, with the decimal kept even when it is zero, as in 1.0. Rounding and cutting off
    // agree on these values, so the table does not settle which of them is used.
    const std::pair<int64_t, const char*> cases[] = {
        { 0, "0" }, { 9999, "9999" }, { 10000, "1.0万" }, { 12345, "1.2万" }, { 23456, "2.3万" },
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(countText(count), text) << count;
}

TEST(PictureBookTexts, ALoanOfAnUnknownStatusShowsNoStateRatherThanTheRowBefore)
{
    EXPECT_EQ(picture_books::loanState("BORROWED")->first, "借阅中");
    EXPECT_EQ(picture_books::loanState("RETURNED")->first, "已归还");
    EXPECT_EQ(picture_books::loanState("LOSED")->first, "已丢失");
    // Status words are matched exactly: LOSED is a known one, LOST is not. An unknown word gives
    // an empty result, so callers have to test it before reading first.
    EXPECT_FALSE(picture_books::loanState("LOST"));

    auto table = std::make_shared<platform::UITableView>();
    auto cell = MyBookBorrowingViewCell::cellWithTableView(*table);
    auto loan = std::make_shared<BorrowBookHistory>();
    loan->status = "RETURNED";
    cell->setBorrowBookHistory(loan);
    EXPECT_EQ(cell->stateLabel()->text(), "已归还");
    // The same cell is filled a second time, as a reused table row would be. The label still holds
    // the text of the returned loan, so the cell has to clear it when no state is found, not just
    // skip the update.
    auto unknown = std::make_shared<BorrowBookHistory>();
    unknown->status = "SOMETHING";
    cell->setBorrowBookHistory(unknown);
    EXPECT_EQ(cell->stateLabel()->text(), "");
}

TEST(PictureBookTexts, BookRowsShowLoansOnlyWhenThereAreAny)
{
    auto table = std::make_shared<platform::UITableView>();
    auto cell = BookItemViewCell::cellWithTableView(*table);
    auto book = std::make_shared<PictureBook>();
    book->borrowCount = 23456;
    book->commentCount = 10000;
    cell->setBook(book);
    EXPECT_EQ(cell->borrowLabel()->text(), "2.3万次借阅");
    EXPECT_FALSE(cell->borrowLabel()->isHidden());
    EXPECT_EQ(cell->commentLabel()->text(), "1.0万条心得");
    // The same object is handed in again after the change, so setBook has to read the counts anew
    // even for a book it already shows. A count of zero hides the label instead of showing a zero.
    book->borrowCount = 0;
    cell->setBook(book);
    EXPECT_TRUE(cell->borrowLabel()->isHidden());
}

class CatalogueTest : public PictureBooksTest {
protected:
    std::shared_ptr<BooksListViewController> open()
    {
        signInAs();
        auto books = std::make_shared<BooksListViewController>();
        showInNavigation(books);
        return books;
    }
    // Lists the offsets of the catalogue requests made with the given title. A request without a
    // title parameter does not equal the default empty string and is left out, so the catalogue
    // has to send an empty title. A question mark stands for a request that carried no offset.
    std::vector<std::string> offsetsAsked(const char* title = "") const
    {
        std::vector<std::string> offsets;
        for (const auto& request : requestsTo("GET", "/api/rest/v4/book/list"))
            if (request.queryValue("title") == title)
                offsets.push_back(request.queryValue("offset").value_or("?"));
        return offsets;
    }
};

TEST_F(CatalogueTest, PagesByTheNumberOfBooksHeldUntilAnEmptyPage)
{
    backend.on("GET", "/api/rest/v4/book/list",
               ScriptedReply::json(nlohmann::json::array({ bookJson(1, "一"), bookJson(2, "二") })));
    auto books = open();
    ASSERT_EQ(books->booksArray().size(), 2u);
    auto footer = books->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    // The reply with two books is taken out first, so that the next request to the same path meets
    // the empty page.
    backend.clearScript();
    backend.on("GET", "/api/rest/v4/book/list", ScriptedReply::json(nlohmann::json::array()));
    footer->beginRefreshing();
    settle();
    // The offset is the number of books held: 0 at first, then 2 after the page of two. The empty
    // reply is what ends the paging, and the footer then stops offering more.
    EXPECT_EQ(offsetsAsked(), (std::vector<std::string> { "0", "2" }));
    EXPECT_EQ(footer->state(), platform::RefreshState::NoMoreData);
}

TEST_F(CatalogueTest, AnEmptyCatalogueSaysSoWithoutAFooter)
{
    backend.on("GET", "/api/rest/v4/book/list", ScriptedReply::json(nlohmann::json::array()));
    auto books = open();
    EXPECT_TRUE(shows(BooksListViewController::kEmptyText));
    // The footer comes only with a first page that holds books, so an empty catalogue has nothing
    // to pull for a second page.
    EXPECT_FALSE(books->tableView()->refreshFooter());
    EXPECT_FALSE(books->tableView()->showsVerticalScrollIndicator());
}

TEST_F(CatalogueTest, SearchesOnlyNewNonEmptyTitlesAndSaysWhenNothingMatches)
{
    backend.on("GET", "/api/rest/v4/book/list", ScriptedReply::json(nlohmann::json::array({ bookJson(1, "一") })));
    signInAs();
    auto search = std::make_shared<BookSearchReasultViewController>();
    showInNavigation(search);
    EXPECT_EQ(search->booksArray().size(), 1u);
    // The bar is the navigation bar's title and nowhere else: the first book
    // is at the top of the list.
    auto bar = std::dynamic_pointer_cast<platform::UISearchBar>(search->navigationItem().titleView);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->placeholder(), std::optional<std::string>("请输入绘本名称"));
    auto first = search->tableView()->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame().origin.y, 0);
    backend.clearScript();
    backend.on("GET", "/api/rest/v4/book/list", ScriptedReply::json(nlohmann::json::array()));
    search->filterContentForSearchText("");
    search->filterContentForSearchText("小猪 & 月亮#1");
    settle();
    search->filterContentForSearchText("小猪 & 月亮#1");
    settle();
    auto asked = requestsTo("GET", "/api/rest/v4/book/list");
    // One request comes from showing the screen and one from the new title. The empty title and
    // the repeated one add none; either of them would make this three.
    ASSERT_EQ(asked.size(), 2u);
    // The title goes out as one query value, whatever it holds.
    EXPECT_EQ(asked.back().queryValue("title"), "小猪 & 月亮#1");
    // One book was held when the search began, so an offset of 0 shows that a new title starts
    // paging afresh instead of going on from 1.
    EXPECT_EQ(asked.back().queryValue("offset"), "0");
    EXPECT_TRUE(search->booksArray().empty());
    EXPECT_TRUE(shows(BookSearchReasultViewController::kNoResultText));
}

TEST_F(CatalogueTest, AFailedFirstPageOfANewSearchShowsTheEmptiedList)
{
    backend.on("GET", "/api/rest/v4/book/list", ScriptedReply::json(nlohmann::json::array({ bookJson(1, "一") })));
    signInAs();
    auto search = std::make_shared<BookSearchReasultViewController>();
    showInNavigation(search);
    ASSERT_EQ(search->tableView()->numberOfRowsInSection(0), 1);
    backend.clearScript();
    // The new search empties the list before its answer arrives, and the error brings no rows. The
    // table has to be reloaded on failure too, or it would go on reporting the one row of the
    // earlier list.
    backend.on("GET", "/api/rest/v4/book/list", ScriptedReply::error(500, 500, "坏了"));
    search->filterContentForSearchText("二");
    settle();
    EXPECT_EQ(search->tableView()->numberOfRowsInSection(0), 0);
}

// Opens the borrowing list of child 70 with a given membership record. The child is set before
// showing, since the request path is built from it. A test that expects loans scripts the history
// path before calling open.
class MyBorrowingTest : public PictureBooksTest {
protected:
    std::shared_ptr<MyReadBooksViewController> open(const nlohmann::json& vip)
    {
        signInAs({ .childClasses = { 5 } });
        backend.on("GET", "/api/rest/v4/book/vip/70/myinfo", ScriptedReply::json(vip));
        auto mine = std::make_shared<MyReadBooksViewController>();
        mine->childId = 70;
        navigation = showInNavigation(mine);
        return mine;
    }
    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(MyBorrowingTest, WithoutMembershipShowsTheGuideAndAppliesForTheRecordsChild)
{
    auto mine = open({ { "childId", 71 }, { "vipOpen", false }, { "guideUrl", "http://evil.test/guide" } });
    ASSERT_TRUE(mine->guideView());
    // A guide elsewhere than the service's hosts is not loaded.
    EXPECT_TRUE(mine->guideView()->requestLog().empty());
    ASSERT_TRUE(platform::tapText("申请借阅"));
    settle();
    auto top = navigation->topViewController();
    ASSERT_NE(top, mine);
    // The screen was opened for child 70, but the record names 71, and the record's child replaces
    // the one passed in.
    EXPECT_EQ(mine->childId, 71);
    // Loans are not asked for while the membership is closed.
    EXPECT_TRUE(requestsTo("GET", "/api/rest/v4/book/70/history").empty());
}

TEST_F(MyBorrowingTest, AnOpenMembershipListsItsLoansAndTellsWhenItHasRunOut)
{
    backend.on("GET", "/api/rest/v4/book/70/history",
               ScriptedReply::json(nlohmann::json::array({ loanJson(9, 70, "花婆婆"), loanJson(8, 70, "小猪", "RETURNED") })));
    // The membership is still marked open although its time has passed: expiry is judged by
    // expireTime, not by the flag, and the loans are listed all the same.
    auto mine = open({ { "childId", 70 }, { "childName", "宝宝70" }, { "vipOpen", true }, { "expireTime", 1000 },
                       { "expireTimeString", "1970年1月1日" } });
    EXPECT_EQ(mine->myBorrowHistory().size(), 2u);
    EXPECT_TRUE(shows("花婆婆"));
    EXPECT_TRUE(shows("借阅服务已到期"));
    EXPECT_TRUE(shows("借阅到期日:1970年1月1日"));
    backend.clearScript();
    backend.on("GET", "/api/rest/v4/book/70/history", ScriptedReply::json(nlohmann::json::array()));
    mine->asyncLoadData();
    settle();
    auto pages = requestsTo("GET", "/api/rest/v4/book/70/history");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].queryValue("minDataId"), "0");
    // Paging goes by loan id. The first page asks with 0; the loans 9 and 8 are then held, so the
    // next asks with 8, the id of the last row.
    EXPECT_EQ(pages[1].queryValue("minDataId"), "8");
    EXPECT_EQ(mine->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);
}

TEST_F(MyBorrowingTest, UnreadBookMessagesGrowTheHeaderWithTheirCount)
{
    // The messages live in the signed-in account's store.
    signInAs({ .childClasses = { 5 } });
    // Stored before the screen is shown, because the count comes from this store and not from a
    // reply. The message has to outlive the second sign-in made by open. The table is emptied at
    // the end so that later tests do not count this message.
    UserMessage message;
    message.userMessageId = 1;
    message.category = "PICTURE_BOOK";
    message.unread = true;
    ASSERT_TRUE(DBManager::sharedInstance().saveData(message));
    backend.on("GET", "/api/rest/v4/book/70/history", ScriptedReply::json(nlohmann::json::array()));
    auto mine = open({ { "childId", 70 }, { "vipOpen", true }, { "expireTime", 4102444800000 } });
    EXPECT_TRUE(mine->isReadMsg());
    EXPECT_TRUE(shows("1条新消息"));
    EXPECT_EQ(mine->tableView()->tableHeaderView()->frame().height(), 130);
    (void)DBManager::sharedInstance().cleanTableData<UserMessage>();
}

TEST_F(PictureBooksTest, TheParentsHomeShowsThreeTabsForTheChild)
{
    signInAs({ .childClasses = { 5 } });
    backend.on("GET", "/api/rest/v4/book/vip/70/myinfo", ScriptedReply::json({ { "childId", 70 }, { "vipOpen", true } }));
    backend.on("GET", "/api/rest/v4/book/70/history", ScriptedReply::json(nlohmann::json::array()));
    // The scene is found by its identifier, so the spelling has to match the storyboard's. The
    // cast below proves that the scene is backed by the parents' controller.
    auto home = showScene("PictureBooks", "PictrueBooksParents");
    auto parents = std::dynamic_pointer_cast<ParentsBookMangerViewController>(home);
    ASSERT_TRUE(parents);
    EXPECT_EQ(parents->title(), "绘本阅读");
    EXPECT_EQ(parents->titleLabels(), (std::vector<std::string> { "我的借阅", "他人借阅", "绘本目录" }));
}

TEST_F(PictureBooksTest, OthersBorrowingPagesBySchoolAndSaysWhenEmpty)
{
    signInAs();
    backend.on("GET", "/api/rest/v4/book/900/other/history", ScriptedReply::json(nlohmann::json::array()));
    auto others = std::make_shared<OtherReadBooksViewController>();
    // The school id is part of the request path, so it is set before the controller is shown.
    others->schoolId = 900;
    showInNavigation(others);
    EXPECT_TRUE(shows(OtherReadBooksViewController::kEmptyText));
    EXPECT_FALSE(others->tableView()->refreshFooter());
}

// Heights are asked of the rows a page brings, never again of those held.
class HeightCountingOthers : public OtherReadBooksViewController {
public:
    // Rows in the order the table asked for them, repeats included. Clear it between pages to see
    // what the later page alone caused.
    std::vector<int64_t> heightsAsked;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& table, const platform::NSIndexPath& indexPath) override
    {
        heightsAsked.push_back(indexPath.row);
        return OtherReadBooksViewController::tableViewHeightForRowAtIndexPath(table, indexPath);
    }
};

TEST_F(PictureBooksTest, OthersBorrowingAsksTheHeightsOfAnAppendedPageOnly)
{
    signInAs();
    const char* path = "/api/rest/v4/book/900/other/history";
    backend.on("GET", path,
        ScriptedReply::json(nlohmann::json::array({ loanJson(30, 71, "一"), loanJson(29, 72, "二"), loanJson(28, 73, "三") })));
    auto others = std::make_shared<HeightCountingOthers>();
    others->schoolId = 900;
    showInNavigation(others);
    ASSERT_EQ(others->otherBorrowHistory().size(), 3u);
    EXPECT_EQ(others->heightsAsked, (std::vector<int64_t> { 0, 1, 2 }));

    others->heightsAsked.clear();
    backend.clearScript();
    backend.on("GET", path, ScriptedReply::json(nlohmann::json::array({ loanJson(27, 71, "四"), loanJson(26, 72, "五") })));
    auto footer = others->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    footer->beginRefreshing();
    settle();
    ASSERT_EQ(others->otherBorrowHistory().size(), 5u);
    EXPECT_EQ(others->tableView()->numberOfRowsInSection(0), 5);
    // Three rows were held and two came, so the new ones are 3 and 4. Reloading the whole table
    // would ask for 0 to 4 again and fail here; the page has to be added as inserted rows.
    EXPECT_EQ(others->heightsAsked, (std::vector<int64_t> { 3, 4 }));
}

}
}
