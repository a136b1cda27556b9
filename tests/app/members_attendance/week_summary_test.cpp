/*
 * Runs the week summary book as a parent sees it: the rules for weeks, stars and row sizes, the
 * screen for one week with its reply, and the history list that opens such a week. The rule tests
 * call functions and cells directly; where they pin the clock they must give it back themselves,
 * because they have no fixture to do it. The screen tests script the replies, open the screen, and
 * read the rows, the submit button and the recorded requests after settle().
 */
#include "app/features/members_attendance/week_summary_history_view_controller.h"
#include "app/features/members_attendance/week_summary_view_controller.h"

#include "members_attendance_test_support.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/refresh_control.h"

#include <nlohmann/json.hpp>

namespace sprout {
namespace {

constexpr const char* kDetailPath = "/api/rest/v2/class/weeksummary/child/301/detail";
constexpr const char* kListPath = "/api/rest/v2/class/weeksummary/child/301/list";
constexpr const char* kSavePath = "/api/rest/v2/class/weeksummary/101/save/301";

// A positive byParent makes an answered record: the reply text, the parent's name and status 2
// follow from it. With 0 the texts are empty and the status is 1. weekTime is in milliseconds, and
// weekDesp is itself a JSON text inside a string.
nlohmann::json summaryJson(int64_t weekTime, const char* detail, const char* teacherSaid, int64_t byTeacher = 1001, int64_t byParent = 0,
    const char* desp = "")
{
    return { { "id", 9 }, { "childId", 301 }, { "classId", 101 }, { "weekTime", weekTime }, { "weekDetail", detail },
             { "weekDesp", desp }, { "teacherSaid", teacherSaid }, { "byTeacher", byTeacher }, { "byTeacherName", "王丽" },
             { "parentSaid", byParent > 0 ? "谢谢老师" : "" }, { "byParent", byParent }, { "byParentName", byParent > 0 ? "张伟" : "" },
             { "status", byParent > 0 ? 2 : 1 } };
}

class WeekSummaryTest : public MembersScreenTest {
protected:
    std::shared_ptr<WeekSummaryLiveStatusViewController> openFromMenu()
    {
        auto screen = platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("WeekSummaryLiveStatus");
        screen->setValue("currentClassId", kMembersClass);
        screen->setValue("isShowHistoryBtn", true);
        return push<WeekSummaryLiveStatusViewController>(screen);
    }

    // Asks the screen itself for the row, not the table, so rows scrolled out of sight can be read
    // too. Rows 0 to 6 are the rated items; a comment row makes the cast give null.
    static std::shared_ptr<WSLiveStatusCell> itemRow(WeekSummaryLiveStatusViewController& screen, int64_t row)
    {
        return std::dynamic_pointer_cast<WSLiveStatusCell>(
            screen.tableViewCellForRowAtIndexPath(*screen.tableView(), platform::NSIndexPath::indexPathForRow(row, 0)));
    }
    static std::shared_ptr<WSLiveStatusCommentCell> commentRow(WeekSummaryLiveStatusViewController& screen, int64_t row)
    {
        return std::dynamic_pointer_cast<WSLiveStatusCommentCell>(
            screen.tableViewCellForRowAtIndexPath(*screen.tableView(), platform::NSIndexPath::indexPathForRow(row, 0)));
    }
};

}

// From Monday to Thursday the book opens on the week before, exactly 604,800 seconds or seven days
// back; from Friday at 00:00 to Sunday it opens on the moment given. The Thursday and Friday cases
// stand one second before the switch and right on it.
TEST(WeekSummaryRulesTest, TheOpeningWeekTurnsOnFridayAtMidnight)
{
    struct Case {
        Date now;
        bool previous;
    };
    const std::vector<Case> cases {
        { membersLocalDate(2026, 12, 14, 0, 0, 0), true },    // Monday
        { membersLocalDate(2026, 12, 17, 23, 59, 59), true }, // Thursday
        { membersLocalDate(2026, 12, 18, 0, 0, 0), false },   // Friday
        { membersLocalDate(2026, 12, 20, 23, 59, 0), false }, // Sunday belongs to the week before it
        { membersLocalDate(2027, 1, 1, 9, 0, 0), false },     // a Friday across the year end
    };
    for (const auto& c : cases) {
        DateHelper::setNowFunction([c] { return c.now; });
        const Date opened = weekSummaryOpeningWeek(c.now);
        EXPECT_EQ(opened == c.now, !c.previous) << membersMs(c.now);
        if (c.previous) {
            EXPECT_EQ(c.now - opened, std::chrono::seconds(604'800));
        }
    }
    DateHelper::setNowFunction({});
}

// The detail holds ratings split by semicolons, of which seven are read. A missing one counts as
// 3, one that is not a number as 0, and those after the seventh are dropped: the last case starts
// 0, 0, 2 and loses both its final fives.
TEST(WeekSummaryRulesTest, RatingsWordsAndNotesAreReadFromTheRecord)
{
    struct Case {
        const char* detail;
        std::array<int64_t, 7> stars;
    };
    const std::vector<Case> cases {
        { "5;4;3;3;3;3;3;", { 5, 4, 3, 3, 3, 3, 3 } },
        { "5;4", { 5, 4, 3, 3, 3, 3, 3 } },
        { "", { 3, 3, 3, 3, 3, 3, 3 } },
        { "0;x;2;1;1;1;1;5;5", { 0, 0, 2, 1, 1, 1, 1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(weekSummaryStars(c.detail), c.stars) << c.detail;
    // Ratings outside 1 to 5 get the word of rating 3.
    const std::vector<std::pair<int64_t, const char*>> words { { 0, "不错哟" }, { 1, "要加油" }, { 2, "有进步" }, { 3, "不错哟" },
        { 4, "好棒啊" }, { 5, "非常棒" }, { 6, "不错哟" } };
    for (const auto& [rating, word] : words)
        EXPECT_EQ(ratingStrConversion(rating), word) << rating;

    auto cell = std::make_shared<WSLiveStatusCell>(platform::UITableViewCellStyle::Default, std::string("row"));
    // A rating of 0 is shown as 3 stars and the 6 below as 5 stars, while the word for 6 is picked
    // from the number as given and so is the one for 3.
    cell->setInfoForControl("吃饭", 0, "", false, 0);
    EXPECT_EQ(cell->ratingControl()->rating(), 3);
    EXPECT_EQ(cell->pHTextView()->placeholder(), WSLiveStatusCell::kNoNoteHint);
    cell->setInfoForControl("吃饭", 6, "", false, 0);
    EXPECT_EQ(cell->ratingControl()->rating(), 5);
    EXPECT_EQ(cell->starTextLable()->text(), "不错哟");
    // 80 is the height of a row without a note, and a long note makes it grow. The cell filled
    // with that note must come out at the same height as the one computed here, or the row and its
    // content would disagree.
    EXPECT_EQ(WSLiveStatusCell::heightWSLiveStatusCell(""), 80);
    const std::string longNote(400, 'a');
    const double tall = WSLiveStatusCell::heightWSLiveStatusCell(longNote);
    EXPECT_GT(tall, 80);
    cell->setInfoForControl("吃饭", 4, longNote, false, 0);
    EXPECT_EQ(cell->line()->frame().height(), tall);
    cell->setInfoForControl("吃饭", 4, "好", false, 0);
    EXPECT_EQ(cell->line()->frame().height(), 80) << "a reused row returns to its building size";
    EXPECT_EQ(cell->pHTextView()->frame().height(), 30);
    EXPECT_EQ(WSLiveStatusCommentCell::heightForCellWithModel(""), 120);
}

// The writer's name stands under the comment at its natural size: one line,
// 10 in from the row's right and bottom edges, the comment above it taking
// the rest; a name longer than the row is cut with "…" at its left margin.
TEST(WeekSummaryRulesTest, TheWritersNameTakesOneLineUnderTheCommentHoweverLong)
{
    const double row = WSLiveStatusCommentCell::heightForCellWithModel(std::string(200, 'a'));
    ASSERT_GT(row, 120);
    const char* names[] = { "王丽", "Maximiliana Wolfeschlegelsteinhausenbergerdorff", "" };
    for (const char* name : names) {
        auto cell = std::make_shared<WSLiveStatusCommentCell>(platform::UITableViewCellStyle::Default, std::string("row"));
        cell->setFrame(platform::CGRect(0, 0, 320, row));
        cell->setInfoForControl(name, "08:30 谢谢老师，「辛苦了」！", true, 0);
        cell->layoutIfNeeded();
        const auto nameFrame = cell->nameLabel()->frame();
        // The row is taller than the minimum of 120, so the frames must follow its real height.
        // The text starts at 10 and is row - 38 high, ending at row - 28, just where the name line
        // of 18 begins; 310 is the width of 320 less the margin of 10.
        EXPECT_EQ(nameFrame.height(), 18) << name;
        EXPECT_EQ(nameFrame.minY(), row - 10 - 18) << name;
        EXPECT_EQ(nameFrame.maxX(), 310) << name;
        EXPECT_GE(nameFrame.minX(), 10) << name;
        EXPECT_EQ(cell->pHTextView()->frame(), platform::CGRect(10, 10, 300, row - 10 - 18 - 10)) << name;
    }
}

// For the week of today the next one still lies ahead, so the answer is no; for a moment seven
// days earlier the next week is the current one, which has begun.
TEST(WeekSummaryRulesTest, TheNextWeekArrowWaitsForTheNextWeekToBegin)
{
    const Date today = membersLocalDate(2026, 12, 15);
    DateHelper::setNowFunction([today] { return today; });
    EXPECT_FALSE(WSLiveStatusHeader::nextWeekHasBegun(today));
    EXPECT_TRUE(WSLiveStatusHeader::nextWeekHasBegun(today - std::chrono::seconds(604'800)));
    DateHelper::setNowFunction({});
}

// Follows one reply from load to save: an empty reply is stopped with a note, a long one is cut,
// cancelling sends nothing, and the confirmed one goes out with the record and switches submitting
// off. The nine rows are seven items, the teacher's comment at 7 and the reply at 8.
TEST_F(WeekSummaryTest, AWeekWithTheTeachersCommentCanBeAnsweredOnce)
{
    const int64_t lastWeek = membersMs(membersLocalDate(2026, 12, 9));
    backend.on("GET", kDetailPath,
        ScriptedReply::json(summaryJson(lastWeek, "5;4;", "小明这周很棒", 1001, 0, R"({"eatDesp":"吃得很干净","drinkDesp":null})")));
    auto screen = openFromMenu();
    ASSERT_TRUE(screen);
    auto request = requestsTo("GET", kDetailPath);
    ASSERT_EQ(request.size(), 1u);
    // Opened on a Tuesday: the week before, named by a moment inside it.
    const double weekTime = std::stod(request.front().queryValue("weekTime").value_or("0"));
    EXPECT_LT(weekTime, DateHelper::dayForWeek(0, membersLocalDate(2026, 12, 15)));
    EXPECT_GE(weekTime, DateHelper::dayForWeek(1, membersLocalDate(2026, 12, 15)));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 9);
    // The detail 5;4; gives the first two items their stars and the third the default 3; the null
    // note of the second item shows as empty text.
    EXPECT_EQ(itemRow(*screen, 0)->ratingControl()->rating(), 5);
    EXPECT_EQ(itemRow(*screen, 1)->starTextLable()->text(), "好棒啊");
    EXPECT_EQ(itemRow(*screen, 2)->ratingControl()->rating(), 3);
    EXPECT_EQ(itemRow(*screen, 0)->pHTextView()->text(), "吃得很干净");
    EXPECT_EQ(itemRow(*screen, 1)->pHTextView()->text(), "");
    EXPECT_EQ(commentRow(*screen, 7)->contentLabel()->text(), "小明这周很棒");
    EXPECT_TRUE(screen->isSubmitEnabled());
    EXPECT_EQ(screen->childSwitcher()->titleBtn()->titleForState(platform::UIControlStateNormal).value_or(""), "张小明");

    // Empty: refused with a note, nothing sent.
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    EXPECT_TRUE(hudShown("添加回复内容"));
    EXPECT_FALSE(topAlert());

    // Too long: cut at 300 units with "...".
    screen->replyTextDidEnd(std::string(400, 'x'));
    // 400 characters become 303: the first 300 and three dots. The next call replaces this text
    // before anything is sent.
    EXPECT_EQ(screen->model()->parentSaid, std::string(300, 'x') + "...");
    screen->replyTextDidEnd("谢谢王老师");
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    auto ask = std::dynamic_pointer_cast<platform::CustomAlertView>(topAlert());
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->message().value_or(""), "提交给老师?");
    platform::AlertCenter::shared().answer("取消");
    settle();
    EXPECT_TRUE(requestsTo("POST", kSavePath).empty());

    backend.on("POST", kSavePath, ScriptedReply::text("ok"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    platform::AlertCenter::shared().answer("确定");
    settle();
    auto saved = requestsTo("POST", kSavePath);
    ASSERT_EQ(saved.size(), 1u);
    auto body = nlohmann::json::parse(saved.front().body);
    // The saved record is the loaded one with the parent's part filled in: the reply, the
    // signed-in parent's id and status 2 for answered. The teacher's notes must go back with it,
    // and weekDesp is parsed a second time because it travels as a string.
    EXPECT_EQ(body["parentSaid"], "谢谢王老师");
    EXPECT_EQ(body["status"], 2);
    EXPECT_EQ(body["byParent"], kMembersMe);
    EXPECT_EQ(body["weekTime"], lastWeek) << "the record shown is the one sent";
    EXPECT_EQ(nlohmann::json::parse(body["weekDesp"].get<std::string>())["eatDesp"], "吃得很干净");
    EXPECT_FALSE(screen->isSubmitEnabled());
}

// The reply is typed at the list's end: the list lifts it above the
// keyboard while it is up and gives its foot back after.
TEST_F(WeekSummaryTest, TheReplyBeingTypedShowsAboveTheKeyboard)
{
    backend.on("GET", kDetailPath, ScriptedReply::json(summaryJson(1, "4;4;4;4;4;4;4;", "不错", 1001, 0)));
    auto screen = openFromMenu();
    ASSERT_TRUE(screen);
    auto table = screen->tableView();
    // Row 8 has to be on screen before the table can hand out its cell and the field can take
    // text.
    table->setContentOffset({ 0, table->maximumContentOffset().y });
    settle();
    const auto atRest = table->contentInset();
    auto reply = std::dynamic_pointer_cast<WSLiveStatusCommentCell>(table->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(8, 0)));
    ASSERT_TRUE(reply);
    ASSERT_TRUE(platform::typeInto("replyTextView", "谢谢王老师，我们在家也会多鼓励。"));
    ASSERT_TRUE(platform::UIKeyboard::isVisible());
    settle();
    EXPECT_LE(platform::pictureRectOfView(*reply->pHTextView()).maxY(), platform::UIKeyboard::frame().minY());
    EXPECT_EQ(platform::whereOutOfSight(*reply->pHTextView()), std::nullopt);
    reply->pHTextView()->resignFirstResponder();
    EXPECT_EQ(table->contentInset(), atRest);
}

// A failed save must leave the reply in the model and submitting switched on, so the parent need
// not type it again.
TEST_F(WeekSummaryTest, AFailedSubmissionCanBeSentAgain)
{
    backend.on("GET", kDetailPath, ScriptedReply::json(summaryJson(1, "4;4;4;4;4;4;4;", "不错")));
    backend.on("POST", kSavePath, ScriptedReply::error(500, 1, "down"));
    auto screen = openFromMenu();
    screen->replyTextDidEnd("收到");
    screen->submit();
    settle();
    platform::AlertCenter::shared().answer("确定");
    settle();
    EXPECT_TRUE(screen->isSubmitEnabled());
    EXPECT_EQ(screen->model()->parentSaid, "收到");
}

// One screen is reloaded through four states, so a step also shows that what the state before left
// behind is gone: not written, written without a comment, answered, and failed. Submitting is off
// in all four, for a different reason each time.
TEST_F(WeekSummaryTest, WeeksWithoutABookAndFailedLoadsShowNoInventedRatings)
{
    // A week the teacher has not written: eight rows, the notice, no submit.
    backend.on("GET", kDetailPath, ScriptedReply::json({ { "childId", 0 } }));
    auto screen = openFromMenu();
    // A childId of 0 marks a week without a book; the reply row at 8 is left out, so eight of the
    // nine rows remain.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 8);
    EXPECT_TRUE(hudShown(WeekSummaryLiveStatusViewController::kNoSummaryText));
    EXPECT_FALSE(screen->isSubmitEnabled());
    EXPECT_EQ(commentRow(*screen, 7)->contentLabel()->text(), "老师没有写总结");

    // Written without a comment: nine rows, nothing to answer.
    backend.clearScript();
    backend.on("GET", kDetailPath, ScriptedReply::json(summaryJson(1, "3;3;3;3;3;3;3;", "")));
    screen->loadData();
    settle();
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 9);
    EXPECT_FALSE(screen->isSubmitEnabled());

    // Answered already: the reply shows read-only.
    backend.clearScript();
    backend.on("GET", kDetailPath, ScriptedReply::json(summaryJson(1, "3;3;3;3;3;3;3;", "好", 1001, 2001)));
    screen->loadData();
    settle();
    EXPECT_FALSE(screen->isSubmitEnabled());
    EXPECT_FALSE(commentRow(*screen, 8)->pHTextView()->isEditable());
    EXPECT_EQ(commentRow(*screen, 8)->pHTextView()->text(), "谢谢老师");

    backend.clearScript();
    backend.on("GET", kDetailPath, ScriptedReply::error(500, 1, "down"));
    screen->loadData();
    settle();
    EXPECT_TRUE(screen->loadFailed());
    EXPECT_FALSE(screen->isSubmitEnabled());
    // An item without a rating otherwise shows 3 stars, which here would pass for the teacher's
    // judgement, so both stars and word have to go.
    EXPECT_TRUE(itemRow(*screen, 0)->ratingControl()->isHidden()) << "no rating is shown for a week that did not load";
    EXPECT_EQ(itemRow(*screen, 0)->starTextLable()->text(), "");
}

// The opening week is the one before 15 December. One step forward reaches the current week, where
// the next arrow goes off, and two steps back end one week before the opening one. Each step
// loads: the opening and three steps make four requests. The child chosen afterwards keeps the
// week that was reached.
TEST_F(WeekSummaryTest, StepsBetweenWeeksAndSwitchesChildrenKeepingTheWeek)
{
    backend.on("GET", kDetailPath, ScriptedReply::json(summaryJson(1, "3;3;3;3;3;3;3;", "好")));
    backend.on("GET", "/api/rest/v2/class/weeksummary/child/302/detail", ScriptedReply::json(summaryJson(1, "4;4;4;4;4;4;4;", "棒")));
    auto screen = openFromMenu();
    const Date opened = screen->weekTime();
    EXPECT_TRUE(screen->tableViewHeader()->nextWeekBtn()->isEnabled()) << "the current week has begun";
    screen->wSLiveStatusHeaderSelectNextWeekDidClicked(*screen->tableViewHeader());
    settle();
    EXPECT_FALSE(screen->tableViewHeader()->nextWeekBtn()->isEnabled());
    screen->wSLiveStatusHeaderSelectLastWeekDidClicked(*screen->tableViewHeader());
    screen->wSLiveStatusHeaderSelectLastWeekDidClicked(*screen->tableViewHeader());
    settle();
    EXPECT_EQ(opened - screen->weekTime(), std::chrono::seconds(604'800));
    EXPECT_EQ(requestsTo("GET", kDetailPath).size(), 4u);

    auto switcher = screen->childSwitcher();
    ASSERT_EQ(switcher->children().size(), 2u);
    switcher->titleShowPopover(window);
    ASSERT_TRUE(switcher->isShown());
    EXPECT_EQ(switcher->titleTableView()->frame().height(), 88);
    ASSERT_TRUE(platform::tapRowWithText("张小红"));
    settle();
    EXPECT_FALSE(switcher->isShown());
    EXPECT_EQ(screen->currentChildModel()->childId, 302);
    EXPECT_EQ(screen->weekTime(), opened - std::chrono::seconds(604'800));
    EXPECT_EQ(requestsTo("GET", "/api/rest/v2/class/weeksummary/child/302/detail").size(), 1u);
    EXPECT_EQ(itemRow(*screen, 0)->ratingControl()->rating(), 4);
}

// The switch depends on the children of the signed-in account, so each part signs in before it
// opens the screen. Two children take 88, or 44 a row; six would need 264 and are held at 240.
TEST_F(WeekSummaryTest, OneChildHasNoSwitchAndSixListAtMost240Points)
{
    backend.on("GET", "/api/rest/v2/class/weeksummary/child/*", ScriptedReply::json(summaryJson(1, "", "好")));
    signInWithChildren(1, 1);
    auto screen = openFromMenu();
    EXPECT_FALSE(screen->childSwitcher()->titleTableView());
    screen->childSwitcher()->titleShowPopover(window);
    EXPECT_FALSE(screen->childSwitcher()->isShown());

    signInWithChildren(1, 6);
    screen = openFromMenu();
    ASSERT_TRUE(screen->childSwitcher()->titleTableView());
    EXPECT_EQ(screen->childSwitcher()->titleTableView()->frame().height(), 240);
}

// The total counts the ratings as written: a missing one adds nothing here, while the week screen
// shows it as 3. In the third text x adds 0 and the 9 after the seventh is dropped, so 5 + 0 + 5
// ones make 10.
TEST(WeekSummaryHistoryRulesTest, StarTotalsAndWeekLabels)
{
    EXPECT_EQ(weekSummaryStarTotal("5;4;3;3;3;3;3;"), 24);
    EXPECT_EQ(weekSummaryStarTotal("5;4"), 9);
    EXPECT_EQ(weekSummaryStarTotal("5;x;1;1;1;1;1;9;"), 10);
    EXPECT_EQ(weekSummaryStarTotal(""), 0);

    const Date today = membersLocalDate(2026, 12, 15);
    DateHelper::setNowFunction([today] { return today; });
    auto cell = std::make_shared<WeekSummaryResultCell>(platform::UITableViewCellStyle::Default, std::string("row"));
    auto summary = std::make_shared<WeekSummary>();
    summary->weekTime = membersMs(membersLocalDate(2026, 3, 10));
    summary->weekDetail = "5;4;3;3;3;3;3;";
    summary->teacherSaid = "很好";
    cell->setWeekSummary(summary);
    // The label runs from Monday to Sunday of the week the time falls in. In the pinned year 2026
    // it leaves the year out; the week from 29 December 2025 shows it at both ends.
    EXPECT_EQ(cell->indexMonthLabel()->text(), "3月 第2周");
    EXPECT_EQ(cell->timeLabel()->text(), " 3月9日—3月15日");
    EXPECT_EQ(cell->starLable()->text(), "24");
    auto older = std::make_shared<WeekSummary>();
    older->weekTime = membersMs(membersLocalDate(2025, 12, 31));
    cell->setWeekSummary(older);
    EXPECT_EQ(cell->timeLabel()->text(), " 2025年12月29日—2026年01月04日");
    cell->setWeekSummary(nullptr);
    EXPECT_EQ(cell->weekSummary(), older) << "null changes nothing";
    DateHelper::setNowFunction({});
}

// The weekTime of the last row is the mark for the next page, and 0 asks for the first. A failed
// page returns the footer to Idle so that it can load again, and an empty page ends the paging. A
// row opens its week for its own child, without the child switch or the history button.
TEST_F(WeekSummaryTest, TheHistoryPagesByTheLastWeekAndOpensAWeek)
{
    nlohmann::json page = nlohmann::json::array();
    // The factor is widened to 64 bits because ten weeks in milliseconds, 6,048,000,000, do not
    // fit in 32.
    for (int i = 1; i <= 10; ++i)
        page.push_back(summaryJson(membersMs(membersLocalDate(2026, 12, 9)) - int64_t { i } * 604'800'000, "4;4;4;4;4;4;4;", "好"));
    // The three replies answer the first load and the two footer loads, in this order.
    backend.on("GET", kListPath, ScriptedReply::json(page));
    backend.on("GET", kListPath, ScriptedReply::error(500, 1, "down"));
    backend.on("GET", kListPath, ScriptedReply::json(nlohmann::json::array()));
    auto history = std::make_shared<WeekSummaryParentsViewController>();
    history->setChildId(301);
    push(history);
    ASSERT_EQ(history->weekSummaryArrays().size(), 10u);
    auto requests = requestsTo("GET", kListPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().queryValue("minWeekTime"), "0");
    auto footer = history->tableView()->refreshFooter();
    ASSERT_TRUE(footer);

    // A later page that fails keeps the rows and lets the footer load again.
    footer->beginRefreshing();
    settle();
    EXPECT_EQ(history->weekSummaryArrays().size(), 10u);
    EXPECT_EQ(footer->state(), platform::RefreshState::Idle);
    requests = requestsTo("GET", kListPath);
    EXPECT_EQ(requests.back().queryValue("minWeekTime"), std::to_string(history->weekSummaryArrays().back()->weekTime));

    footer->beginRefreshing();
    settle();
    EXPECT_EQ(footer->state(), platform::RefreshState::NoMoreData);

    ASSERT_TRUE(platform::tapRow(0, 2));
    settle();
    auto week = std::dynamic_pointer_cast<WeekSummaryLiveStatusViewController>(top());
    ASSERT_TRUE(week);
    EXPECT_EQ(week->childId(), 301);
    EXPECT_EQ(week->weekTimeLong(), history->weekSummaryArrays()[2]->weekTime / 1000);
    EXPECT_FALSE(week->isShowHistoryBtn());
    EXPECT_FALSE(week->childSwitcher()->titleTableView()) << "the record's child alone";
}

// Both replies end alike: no rows, a header view for the empty state, and no footer, since there
// is no last row to page from.
TEST_F(WeekSummaryTest, AnEmptyOrFailedFirstPageShowsTheEmptyState)
{
    for (auto reply : { ScriptedReply::json(nlohmann::json::array()), ScriptedReply::error(500, 1, "down") }) {
        backend.clearScript();
        backend.on("GET", kListPath, reply);
        auto history = std::make_shared<WeekSummaryParentsViewController>();
        history->setChildId(301);
        push(history);
        EXPECT_TRUE(history->weekSummaryArrays().empty());
        EXPECT_FALSE(history->tableView()->refreshFooter());
        EXPECT_TRUE(history->tableView()->tableHeaderView());
    }
}

}
