/*
 * Covers the search for a kindergarten for one child: the screen that searches around a position
 * or a chosen place, the area wheels behind that choice, and the keyword results screen. Scripted
 * replies are queued by path, then a screen is opened or an action is run, and settle() lets the
 * requests finish before state, rows and sent queries are compared. The child's details come first
 * and decide whether a search follows. Both screens page by sending the number of rows already
 * listed as the offset. Replies for the same path are used in the order they were added, so that
 * order is part of each test.
 */
#include "app/features/school_setup/search_kindergarten_result_view_controller.h"
#include "app/features/school_setup/search_kindergarten_view_controller.h"
#include "school_setup_test_support.h"

#include "app/common/location/city_code_model.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/driver.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

// The child's id is also written out in kChildPath and in the withdrawal path ending in /5/77,
// where 5 is the classId from childDetail(). Change them together, or the requests miss their
// scripted replies.
constexpr int64_t kChild = 77;
constexpr const char* kChildPath = "/api/rest/v1/relation/child/77";
constexpr const char* kPositionPath = "/api/rest/school/351/search/position";
constexpr const char* kKeywordPath = "/api/rest/school/351/search/keyword";

// In these tests status 0 is a child in no class, 1 an application still pending and 2 a child
// already in a class. With 0 the class fields are left out altogether, and className is ignored.
json childDetail(int64_t status, const std::string& className = "")
{
    json detail { { "id", kChild }, { "displayName", "小雨" }, { "classChildStatus", status } };
    if (status != 0) {
        detail["classId"] = 5;
        detail["className"] = className;
    }
    return detail;
}

// Numbers the rows from first, so a row's name tells which reply it came from: hits(10, 10) gives
// 幼儿园10 to 幼儿园19 and hits(20, 3) carries on from there.
json hits(int first, int count)
{
    json list = json::array();
    for (int i = first; i < first + count; ++i)
        list.push_back({ { "id", 1000 + i }, { "shortName", "幼儿园" + std::to_string(i) }, { "address", "路" + std::to_string(i) },
            { "distance", "1.0km" } });
    return list;
}

// Keeps the order of the rows, so comparing the result checks order and duplicates as well as
// content.
std::vector<std::string> names(const std::vector<std::shared_ptr<SchoolSearchData>>& rows)
{
    std::vector<std::string> shown;
    for (const auto& row : rows)
        shown.push_back(row->shortName);
    return shown;
}

class SearchKindergartenTest : public SchoolSetupScreenTest {
protected:
    // Puts a plain root controller underneath, so that the screen has something to return to when
    // it leaves by itself. The details are requested and answered before this returns, so replies,
    // the stored place and the location permission must be set up beforehand.
    std::shared_ptr<SearchKindergartenViewController> open()
    {
        auto root = std::make_shared<UIViewController>();
        navigation = showInStack(root);
        screen = std::make_shared<SearchKindergartenViewController>();
        screen->setValue("childId", kChild);
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
    // A missing button and a button without a title both read as the empty string.
    std::string rightItemTitle() const
    {
        auto item = screen->navigationItem().rightBarButtonItem();
        return item ? item->title().value_or("") : "";
    }

    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<SearchKindergartenViewController> screen;
};

}

TEST_F(SearchKindergartenTest, TheChildsDetailsDecideWhatTheScreenShows)
{
    // Pending: the application and the withdrawal, nothing to search.
    backend.on("GET", kChildPath, ScriptedReply::json(childDetail(1, "中一班")));
    open();
    EXPECT_EQ(screen->state(), SearchKindergartenViewController::State::Pending);
    EXPECT_EQ(screen->requestedTextView()->text(), "您为【小雨】申请绑定的是：\n【中一班】\n\n请等待老师审核...");
    EXPECT_FALSE(screen->requestedTextView()->isHidden());
    EXPECT_FALSE(screen->requestedCancelButton()->isHidden());
    EXPECT_TRUE(screen->tableView()->isHidden());
    EXPECT_TRUE(screen->bottomSearchView()->isHidden());
    EXPECT_EQ(rightItemTitle(), "");
    // The position search has no scripted reply here, and none is needed: a pending application
    // must not start one.
    EXPECT_TRUE(requestsTo("GET", kPositionPath).empty());
}

TEST_F(SearchKindergartenTest, AChildInAClassIsToldSoAndTheScreenLeaves)
{
    backend.on("GET", kChildPath, ScriptedReply::json(childDetail(2, "中一班")));
    open();
    EXPECT_EQ(screen->state(), SearchKindergartenViewController::State::Left);
    EXPECT_GT(hudShown("您已经加入幼儿园"), 0);
    // Only the root is left, so the screen took itself off the stack.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(SearchKindergartenTest, AChildInNoClassSearchesAroundTheStoredPosition)
{
    // The base SetUp() clears the stored place, so it is written after that and before open()
    // reads it. The first field becomes the city sent in the query, the second the address label
    // and the third the placeholder.
    CityCodeModel { "310104", "上海市徐汇区", "徐汇区" }.archiveToUserDefaults();
    // 31.25 and 121.5 have exact binary forms, so storing them as float loses nothing and the
    // query can be compared as the text 31.250000.
    UserDefaults::standard().setFloat("kLocation_Latitude", 31.25f);
    UserDefaults::standard().setFloat("kLocation_Longitude", 121.5f);
    backend.on("GET", kChildPath, ScriptedReply::json(childDetail(0)));
    backend.on("GET", kPositionPath, ScriptedReply::json(hits(1, 3)));
    open();
    EXPECT_EQ(screen->state(), SearchKindergartenViewController::State::Searching);
    EXPECT_FALSE(screen->tableView()->isHidden());
    EXPECT_TRUE(screen->requestedCancelButton()->isHidden());
    EXPECT_EQ(rightItemTitle(), "搜索");
    auto sent = requestsTo("GET", kPositionPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("city"), "310104");
    EXPECT_EQ(sent[0].queryValue("latitude"), "31.250000");
    EXPECT_EQ(names(screen->promptSchoolArray()), (std::vector<std::string> { "幼儿园1", "幼儿园2", "幼儿园3" }));
    ASSERT_TRUE(screen->addressLabel());
    EXPECT_EQ(screen->addressLabel()->text(), "上海市徐汇区");
    EXPECT_EQ(screen->placeHolder(), "徐汇区");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
}

// The white bar's top lies 120 above the screen's foot, which is the
// view's foot once the stack lays it out below the bar: the whole bar is
// on the screen and the list fills the view.
TEST_F(SearchKindergartenTest, TheWhiteBarLiesOnTheScreen120AboveItsFoot)
{
    backend.on("GET", kChildPath, ScriptedReply::json(childDetail(0)));
    backend.on("GET", kPositionPath, ScriptedReply::json(hits(1, 3)));
    open();
    const CGRect view = screen->view()->bounds();
    // Guards the next check: if the view were as high as the screen, measuring 120 from either
    // foot would give the same frame and prove nothing about which one is used. The bar is 70
    // high, so 50 points stay free beneath it.
    ASSERT_LT(view.height(), UIScreen::mainScreen().bounds().height()) << "laid out below the bar";
    EXPECT_EQ(screen->bottomSearchView()->frame(), CGRect(0, view.height() - 120, view.width(), 70));
    EXPECT_FALSE(screen->bottomSearchView()->isHidden());
    EXPECT_EQ(screen->tableView()->frame(), view);
}

TEST_F(SearchKindergartenTest, WithoutAStoredPlaceTheHeaderAsksForOneAndTheCityIsEmpty)
{
    backend.on("GET", kChildPath, ScriptedReply::json(childDetail(0)));
    backend.on("GET", kPositionPath, ScriptedReply::json(json::array()));
    open();
    auto sent = requestsTo("GET", kPositionPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("city"), "");
    ASSERT_TRUE(screen->addressLabel());
    EXPECT_EQ(screen->addressLabel()->text(), "请选择地区");
    EXPECT_TRUE(screen->promptSchoolArray().empty());
}

TEST_F(SearchKindergartenTest, WithoutLocationPermissionTheSearchStillRunsAfterTheAlert)
{
    // Replaces the Authorized status given by the base SetUp(), and has to come before open(),
    // which triggers the location check.
    LocationServices::shared().setAuthorizationStatus(AuthorizationStatus::Denied);
    backend.on("GET", kChildPath, ScriptedReply::json(childDetail(0)));
    backend.on("GET", kPositionPath, ScriptedReply::json(hits(1, 1)));
    open();
    // Compares the whole alert history, so a second alert would fail the test too.
    EXPECT_EQ(alertsShown(), (std::vector<std::string> { "定位失败|请开启定位:设置 > 隐私 > 位置 > 定位服务 下 露莫应用 或手动选择地区" }));
    EXPECT_EQ(requestsTo("GET", kPositionPath).size(), 1u);
}

TEST_F(SearchKindergartenTest, AnAccountEventSearchesAgainAndListsEachKindergartenOnce)
{
    backend.on("GET", kChildPath, ScriptedReply::json(childDetail(0)));
    backend.on("GET", kPositionPath, ScriptedReply::json(json::array()));
    backend.on("GET", kPositionPath, ScriptedReply::json(hits(1, 2)));
    open();
    // The first search found nothing; a later one fills the list.
    EXPECT_TRUE(screen->promptSchoolArray().empty());
    screen->didUpdateAccountInfo();
    settle();
    EXPECT_EQ(names(screen->promptSchoolArray()), (std::vector<std::string> { "幼儿园1", "幼儿园2" }));
    // Two events before either answer: only the newest search's reply is
    // listed.
    screen->didUpdateAccountInfo();
    // There is no settle() between the two events, so the second search starts while the first is
    // still unanswered. Rows that were appended instead of replaced would show 幼儿园1 more than
    // once.
    screen->didJoinClass(true);
    settle();
    EXPECT_EQ(names(screen->promptSchoolArray()), (std::vector<std::string> { "幼儿园1", "幼儿园2" }));
}

TEST_F(SearchKindergartenTest, WithdrawingAsksFirstThenTheEventTurnsTheScreenBackToSearching)
{
    backend.on("GET", kChildPath, ScriptedReply::json(childDetail(1, "中一班")));
    // Answers the reload after the withdrawal: the first details say pending, these say no class,
    // which is what lets the screen start searching.
    backend.on("GET", kChildPath, ScriptedReply::json(childDetail(0)));
    backend.on("PUT", "/api/rest/v2/class/join/5/77", ScriptedReply::json({ { "id", kChild } }));
    backend.on("GET", kPositionPath, ScriptedReply::json(hits(1, 1)));
    open();
    screen->requestedCancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    // The alert has no title, so nothing stands before the bar in alertsShown()'s "title|message"
    // form.
    EXPECT_EQ(alertsShown().back(), "|您确定取消绑定幼儿园的申请？");
    // "继续等待" keeps the application.
    ASSERT_TRUE(AlertCenter::shared().answer("继续等待"));
    settle();
    EXPECT_TRUE(requestsTo("PUT", "/api/rest/v2/class/join/5/77").empty());
    // Answering the first alert used it up, so the button is pressed again to get a new one.
    screen->requestedCancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    ASSERT_TRUE(AlertCenter::shared().answer("撤销申请"));
    settle();
    auto sent = requestsTo("PUT", "/api/rest/v2/class/join/5/77");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("action"), "cancel");
    // The test raises no account event itself; the new state has to follow from the successful
    // withdrawal alone.
    EXPECT_EQ(screen->state(), SearchKindergartenViewController::State::Searching);
    EXPECT_EQ(names(screen->promptSchoolArray()), (std::vector<std::string> { "幼儿园1" }));
}

TEST_F(SearchKindergartenTest, DetailsThatDoNotComeKeepTheLoadingLook)
{
    backend.on("GET", kChildPath, ScriptedReply::error(500, 500, "boom"));
    open();
    // A failed details request leaves the state where it began, with neither the list nor the
    // application text shown and no search button.
    EXPECT_EQ(screen->state(), SearchKindergartenViewController::State::Loading);
    EXPECT_TRUE(screen->tableView()->isHidden());
    EXPECT_TRUE(screen->requestedTextView()->isHidden());
    EXPECT_EQ(rightItemTitle(), "");
}

TEST_F(SearchKindergartenTest, AChosenPlaceSearchesByOffsetAndCancelKeepsTheWheels)
{
    backend.on("GET", kChildPath, ScriptedReply::json(childDetail(0)));
    backend.on("GET", kPositionPath, ScriptedReply::json(hits(1, 2)));
    // Position and keyword searches have separate queues. The opening search uses the position
    // reply; these three serve the confirmed place and its two further pages.
    backend.on("GET", kKeywordPath, ScriptedReply::json(hits(10, 10)));
    backend.on("GET", kKeywordPath, ScriptedReply::json(hits(20, 3)));
    backend.on("GET", kKeywordPath, ScriptedReply::json(json::array()));
    open();
    // The spins below need loaded areas, so an empty province list stops the test here.
    ASSERT_FALSE(screen->wheels().provinceArray().empty());

    // Turning the wheels and cancelling keeps their positions but changes
    // neither the place nor the list.
    screen->showLocationSelector();
    settle();
    auto picker = screen->locationSelectorView()->pickerView();
    // spin() takes the wheel first and then the row, the reverse of didSelectRow() on AreaWheels.
    // The province is turned first because it decides which cities the second wheel offers.
    ASSERT_TRUE(picker->spin(0, 1));
    ASSERT_TRUE(picker->spin(1, 1));
    screen->locationSelectorView()->cancelBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(0.5);
    settle();
    EXPECT_FALSE(screen->locationSelectorView());
    EXPECT_EQ(screen->wheelPositions().province, 1);
    EXPECT_EQ(screen->wheelPositions().city, 1);
    EXPECT_EQ(screen->addressLabel()->text(), "请选择地区");
    EXPECT_EQ(screen->promptSchoolArray().size(), 2u);

    // Confirming there: the place's code and name, then pages by offset.
    screen->showLocationSelector();
    settle();
    // Cancelling removed the earlier selector, so the picker has to be fetched again from the new
    // one. It opens at the remembered rows.
    picker = screen->locationSelectorView()->pickerView();
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    const auto& wheels = screen->wheels();
    // Takes the expected code and name from the loaded wheels at the same rows, so the checks do
    // not depend on which area the data holds there.
    auto expected = wheels.choiceAt(1, 1, 0);
    ASSERT_TRUE(expected);
    screen->locationSelectorView()->ensureBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(0.5);
    settle();
    EXPECT_EQ(screen->keyCode(), expected->code);
    EXPECT_EQ(screen->cityName(), expected->name);
    EXPECT_EQ(screen->addressLabel()->text(), expected->name);
    auto sent = requestsTo("GET", kKeywordPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("city"), expected->code);
    EXPECT_EQ(sent[0].queryValue("keyword"), "");
    EXPECT_EQ(sent[0].queryValue("offset"), "0");
    EXPECT_EQ(screen->promptSchoolArray().size(), 10u);
    auto footer = screen->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    footer->beginRefreshing();
    settle();
    sent = requestsTo("GET", kKeywordPath);
    ASSERT_EQ(sent.size(), 2u);
    // The offset is the count of listed rows, not a page number: 10 rows ask for offset 10, and
    // the 3 that arrive make the next one 13. A short page does not end the paging; the empty
    // reply after it does.
    EXPECT_EQ(sent[1].queryValue("offset"), "10");
    EXPECT_EQ(screen->promptSchoolArray().size(), 13u);
    screen->tableView()->refreshFooter()->beginRefreshing();
    settle();
    EXPECT_EQ(requestsTo("GET", kKeywordPath).back().queryValue("offset"), "13");
    EXPECT_EQ(screen->tableView()->refreshFooter()->state(), RefreshState::NoMoreData);
}

TEST(AreaWheelsTest, WheelsCascadeAndComposeTheChoice)
{
    // Builds one area from its code, name and children; leaving the children out makes it a leaf.
    auto node = [](std::string key, std::string value, AreaList children = {}) {
        return std::make_shared<AreaModel>(AreaModel { std::move(key), std::move(value), std::move(children) });
    };
    // Three shapes of province: one whose second level has no districts below it, one with both
    // levels, and one with no children at all.
    AreaList provinces {
        node("310000", "上海市", { node("310104", "徐汇区"), node("310105", "长宁区") }),
        node("440000", "广东省", { node("440100", "广州市", { node("440103", "荔湾区"), node("440106", "天河区") }),
                                    node("440300", "深圳市", { node("440305", "南山区") }) }),
        node("710000", "台湾省"),
    };
    AreaWheels wheels(provinces);
    // New wheels stand on the first province, so the second wheel already has its two rows before
    // anything is selected.
    EXPECT_EQ(wheels.numberOfRowsInComponent(1), 2);
    EXPECT_EQ(wheels.numberOfRowsInComponent(2), 0);
    // A city without districts: province + city, the city's code and name.
    EXPECT_EQ(wheels.choiceAt(0, 0, 0), (AreaChoice { "上海市徐汇区", "310104", "徐汇区" }));
    // Row first, then wheel: row 1 of wheel 0 selects 广东省. The third wheel then lists the
    // districts of its first city, 广州市.
    wheels.didSelectRow(1, 0);
    EXPECT_EQ(wheels.titleForRow(0, 2), "荔湾区");
    EXPECT_EQ(wheels.choiceAt(1, 0, 1), (AreaChoice { "广东省广州市天河区", "440106", "天河区" }));
    wheels.didSelectRow(1, 1);
    EXPECT_EQ(wheels.numberOfRowsInComponent(2), 1);
    EXPECT_EQ(wheels.choiceAt(1, 1, 0), (AreaChoice { "广东省深圳市南山区", "440305", "南山区" }));
    // Rows past the end and a province without cities choose nothing.
    EXPECT_FALSE(wheels.choiceAt(1, 1, 5));
    // There are only three provinces, so row 9 selects nothing and the city wheel keeps two rows.
    wheels.didSelectRow(9, 0);
    EXPECT_EQ(wheels.numberOfRowsInComponent(1), 2);
    wheels.didSelectRow(2, 0);
    EXPECT_EQ(wheels.numberOfRowsInComponent(1), 0);
    EXPECT_FALSE(wheels.choiceAt(2, 0, 0));
    // Remembered positions beyond the lists come back inside them.
    auto positions = wheels.restore({ 7, 9, 9 });
    EXPECT_EQ(positions.province, 2);
    EXPECT_EQ(positions.city, 0);
    positions = wheels.restore({ 1, 9, 9 });
    EXPECT_EQ(positions.city, 1);
    EXPECT_EQ(positions.area, 0);
}

// MARK: - Keyword results

namespace {

class KeywordResultsTest : public SchoolSetupScreenTest {
protected:
    // The values go in before the screen is shown, since the search bar's placeholder is built
    // from them. Showing it sends no search, so tests can script replies afterwards and count only
    // the requests they cause.
    void SetUp() override
    {
        SchoolSetupScreenTest::SetUp();
        screen = std::make_shared<SearchKindergartenReasultViewController>();
        screen->setValue("childId", kChild);
        screen->setValue("keyCode", "310104");
        screen->setValue("placeHolder", "徐汇区");
        showInStack(screen);
    }
    std::shared_ptr<SearchKindergartenReasultViewController> screen;
};

}

TEST_F(KeywordResultsTest, TheSearchBarNamesThePlace)
{
    EXPECT_EQ(screen->searchBar()->searchField()->placeholder().value_or(""), "搜索:徐汇区");
    // No placeHolder is set on this one, so the prompt drops the colon and the place name.
    auto other = std::make_shared<SearchKindergartenReasultViewController>();
    showInStack(other);
    EXPECT_EQ(other->searchBar()->searchField()->placeholder().value_or(""), "搜索");
}

TEST_F(KeywordResultsTest, TheSearchBarIsTheTitleAloneAndTheRowsStartAtTheTop)
{
    backend.on("GET", kKeywordPath, ScriptedReply::json(hits(1, 3)));
    EXPECT_EQ(screen->navigationItem().titleView, screen->searchBar());
    EXPECT_EQ(screen->searchBar()->frame(), CGRect(0, 0, 320, 28));
    EXPECT_FALSE(screen->tableView()->tableHeaderView()) << "no second search bar over the list";
    EXPECT_EQ(screen->tableView()->contentSize().height, 0);
    // Typed where a person types it: into the bar's field, then the search key.
    ASSERT_TRUE(platform::typeInto("搜索:徐汇区", "阳光"));
    platform::pressReturnKey();
    settle();
    ASSERT_EQ(screen->searchResultSchoolArray().size(), 3u);
    auto first = screen->tableView()->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame(), CGRect(0, 0, 320, 50));
}

TEST_F(KeywordResultsTest, PagesByOffsetAfterAFirstSearchWithHits)
{
    backend.on("GET", kKeywordPath, ScriptedReply::json(hits(1, 10)));
    backend.on("GET", kKeywordPath, ScriptedReply::json(hits(11, 4)));
    backend.on("GET", kKeywordPath, ScriptedReply::json(json::array()));
    backend.on("GET", kKeywordPath, ScriptedReply::json(hits(50, 2)));
    screen->searchBar()->searchField()->setText("阳光");
    screen->searchBarSearchButtonClicked(*screen->searchBar());
    settle();
    EXPECT_EQ(screen->searchResultSchoolArray().size(), 10u);
    auto footer = screen->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    footer->beginRefreshing();
    // The footer loads with offset 10 after the first ten rows, then with 14 after four more. The
    // empty third reply adds nothing and marks the end.
    settle();
    footer->beginRefreshing();
    settle();
    auto sent = requestsTo("GET", kKeywordPath);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].queryValue("offset"), "0");
    EXPECT_EQ(sent[1].queryValue("offset"), "10");
    EXPECT_EQ(sent[2].queryValue("offset"), "14");
    EXPECT_EQ(sent[0].queryValue("keyword"), "阳光");
    EXPECT_EQ(sent[0].queryValue("city"), "310104");
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
    // A new keyword replaces the rows and starts at offset 0.
    screen->searchKeyWord("星星");
    settle();
    EXPECT_EQ(requestsTo("GET", kKeywordPath).back().queryValue("offset"), "0");
    EXPECT_EQ(names(screen->searchResultSchoolArray()), (std::vector<std::string> { "幼儿园50", "幼儿园51" }));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
}

TEST_F(KeywordResultsTest, AFirstSearchWithoutHitsLeavesLaterResultsWithoutPaging)
{
    backend.on("GET", kKeywordPath, ScriptedReply::json(json::array()));
    backend.on("GET", kKeywordPath, ScriptedReply::json(hits(1, 10)));
    screen->searchKeyWord("无");
    settle();
    screen->searchKeyWord("有");
    settle();
    EXPECT_EQ(screen->searchResultSchoolArray().size(), 10u);
    // Only a first search with hits brings the paging footer. Here it found none, so even ten rows
    // from the second search come without one.
    EXPECT_FALSE(screen->tableView()->refreshFooter());
}

TEST_F(KeywordResultsTest, ANewerSearchDropsTheAnswerOfTheOneItReplaced)
{
    backend.on("GET", kKeywordPath, ScriptedReply::json(hits(1, 3)));
    backend.on("GET", kKeywordPath, ScriptedReply::json(hits(7, 1)));
    screen->searchKeyWord("旧");
    // Started before the first search is answered. The replies go out in request order, so 幼儿园1 to
    // 幼儿园3 belong to the replaced search and must not appear.
    screen->searchKeyWord("新");
    settle();
    EXPECT_EQ(names(screen->searchResultSchoolArray()), (std::vector<std::string> { "幼儿园7" }));
}

TEST_F(KeywordResultsTest, TypedSeparatorsStayInsideTheKeyword)
{
    backend.on("GET", kKeywordPath, ScriptedReply::json(json::array()));
    screen->searchKeyWord("  a&b#c=d 园 ");
    settle();
    auto sent = requestsTo("GET", kKeywordPath);
    ASSERT_EQ(sent.size(), 1u);
    // Spaces at the ends are trimmed while the one inside stays. The separators have to be
    // escaped: a bare & would end the keyword at "a", and a bare # would cut off the rest of the
    // query.
    EXPECT_EQ(sent[0].queryValue("keyword"), "a&b#c=d 园");
    EXPECT_EQ(sent[0].queryValue("city"), "310104");
    EXPECT_EQ(sent[0].target.find('#'), std::string::npos);
}

TEST_F(KeywordResultsTest, AFailedSearchChangesNothing)
{
    backend.on("GET", kKeywordPath, ScriptedReply::json(hits(1, 2)));
    backend.on("GET", kKeywordPath, ScriptedReply::error(500, 500, "boom"));
    screen->searchKeyWord("园");
    settle();
    // The first search had hits, so there is a footer to pull. The error reply must leave the two
    // rows alone and still end the refreshing state.
    screen->tableView()->refreshFooter()->beginRefreshing();
    settle();
    EXPECT_EQ(screen->searchResultSchoolArray().size(), 2u);
    EXPECT_FALSE(screen->tableView()->refreshFooter()->isRefreshing());
}
