/*
 * Checks the growth-record timeline from its data up to its screens: server records become row
 * models, rows become cells, and the timeline groups them by day and keeps parallel lists for
 * pictures and for the show detail. The screen tests open it through the same function the app's
 * callers use, which asks for the child's record house before the first page of records. Pages are
 * answered in the order they are scripted, one for each fetch. The later tests follow events, row
 * taps, the slideshow and the cover picture, and check that the lists stay in step.
 */
#include "growth_record_test_support.h"

#include "support/view_pixels.h"

#include "app/features/growth_record/child_record_view_controller.h"
#include "app/features/growth_record/image_player_view_controller.h"

#include "app/common/crop/crop_image_view_controller.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/crop/navigation_title_view.h"
#include "app/common/records/child_record_cell.h"
#include "app/common/records/child_record_models.h"
#include "app/common/records/child_record_opener.h"
#include "app/common/show/show_detail_opening.h"

#include "restapi/gen/models_children.h"
#include "restapi/gen/models_shared.h"

#include "core/helpers/date_helper.h"
#include "core/model/json_mapper.h"
#include "core/model/member_records.h"

#include "platform/ui/color.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/image_picker_controller.h"

#include "platform/ui/driver.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

namespace sprout {
namespace {

// Builds a server record from JSON without going through the back end. Fields left out become zero
// or empty, so a test names only those it checks; "id" lands in sid.
std::shared_ptr<GenChildRecord> genRecord(const nlohmann::json& json)
{
    auto record = std::make_shared<GenChildRecord>();
    record->sid = json.value("id", int64_t { 0 });
    record->childId = json.value("childId", int64_t { 0 });
    record->content = json.value("content", std::string());
    record->recordTime = json.value("recordTime", int64_t { 0 });
    record->flowers = json.value("flowers", int64_t { 0 });
    record->purview = json.value("purview", 0);
    record->label = json.value("label", std::string());
    for (const auto& picture : json.value("childRecordPictures", nlohmann::json::array())) {
        auto entry = std::make_shared<GenChildRecordPicture>();
        entry->picture = picture.value("picture", std::string());
        record->childRecordPictures.push_back(entry);
    }
    return record;
}

// The show detail as the show feed registers it, reduced to what the
// timeline hands it: its arguments and the handler of a deleted record.
class FakeShowDetail : public platform::UIViewController, public BabyShowDeleteHandling {
public:
    // Keeps the handler so that a test can call it, as the real detail would after deleting a
    // record.
    void setDeleteRecordHandler(DeleteRecordHandler given) override { handler = std::move(given); }
    DeleteRecordHandler handler;
};

class TimelineTest : public GrowthRecordScreenTest {
protected:
    // The house and the pages are scripted before the push, since opening asks for them at once.
    // Each entry of `pages` answers one fetch, in order. The result is null when the timeline did
    // not end up on top, for instance when an alert came instead.
    std::shared_ptr<ChildRecordViewController> openTimeline(int64_t childId, std::vector<nlohmann::json> pages)
    {
        scriptHouse(childId);
        scriptPages(childId, std::move(pages));
        pushChildRecordForChild(childId, kRecordMe, navigation->topViewController());
        settle();
        return top<ChildRecordViewController>();
    }
};

// --- Row models and cell ------------------------------------------------------

TEST(ChildRecordModels, ServerRecordsBecomeRowsAndShowModels)
{
    const double now = DateHelper::now();
    // The middle picture has an empty address and must be dropped, which leaves two.
    auto record = genRecord({ { "id", 5 }, { "childId", 81 }, { "content", "" }, { "recordTime", static_cast<int64_t>(now) }, { "flowers", 12345 },
        { "childRecordPictures", { { { "picture", "/a.png" } }, { { "picture", "" } }, { { "picture", "/b.png" } } } } });
    auto row = ChildRecordModel::getRecordModelWithChildRecord(*record);
    EXPECT_EQ(row->content, "");
    EXPECT_EQ(row->childRecordPictures, (std::vector<std::string> { "/a.png", "/b.png" }));
    EXPECT_EQ(row->sectionTime, DateHelper::formaterDate(now, 0));
    // Five characters, as in "09:05": the time of day only, since the day is kept in sectionTime.
    EXPECT_EQ(row->sendTime.size(), 5u) << row->sendTime;
    EXPECT_EQ(DateHelper::dateCompare(row->sectionTime), "今天");

    // This record names no pictures at all, which must give an empty list. Its time is 02:40 UTC,
    // and the section is named by the local day.
    auto old = genRecord({ { "id", 6 }, { "recordTime", 1500000000000 } });
    auto oldRow = ChildRecordModel::getRecordModelWithChildRecord(*old);
    EXPECT_TRUE(oldRow->childRecordPictures.empty());
    EXPECT_EQ(oldRow->sectionTime, "2017年7月14日");

    ClassChildModel child;
    child.displayName = "小明";
    // Only purview 1 counts as open; 0 and 2 both give a closed show.
    for (auto [purview, open] : { std::pair { 1, true }, std::pair { 0, false }, std::pair { 2, false } }) {
        row->purview = purview;
        auto show = ChildShowModel::fromRecordModel(*row, child);
        EXPECT_EQ(show->isOpen, open) << purview;
        // The show model keeps the plain digits, unlike the cell's title, which shortens 12345.
        EXPECT_EQ(show->zanNum, "12345");
        EXPECT_EQ(show->name, "小明");
    }
    ChildShow stored;
    // An empty picture text must give no pictures, not one picture with an empty address, and so
    // no main address either.
    stored.childRecordPictures = "";
    auto fromStored = ChildShowModel::fromChildShow(stored);
    EXPECT_TRUE(fromStored->pictures.empty());
    EXPECT_FALSE(fromStored->mainUrl.has_value());
    EXPECT_EQ(likeCountFromText("12"), 12);
    // Only whole numbers count; a decimal or an empty text gives 0.
    EXPECT_EQ(likeCountFromText("1.5"), 0);
    EXPECT_EQ(likeCountFromText(""), 0);
}

TEST(ChildRecordCellRules, LikeTitlesTextsAndHeights)
{
    EXPECT_EQ(ChildRecordCell::likeTitle(9999), "喜欢(9999)");
    // The short form starts at exactly 10000 and keeps one decimal: 12345 / 10000 = 1.2345 is
    // shown as 1.2.
    EXPECT_EQ(ChildRecordCell::likeTitle(10000), "喜欢(1.0万)");
    EXPECT_EQ(ChildRecordCell::likeTitle(12345), "喜欢(1.2万)");

    ChildRecordModel row;
    EXPECT_EQ(ChildRecordCell::displayText(row), "");
    row.label = "才艺";
    // The label stands between two # signs in front of the content, and the signs go when there is
    // no label.
    EXPECT_EQ(ChildRecordCell::displayText(row), "#才艺#");
    row.content = "跳舞";
    EXPECT_EQ(ChildRecordCell::displayText(row), "#才艺#跳舞");
    row.label.clear();
    EXPECT_EQ(ChildRecordCell::displayText(row), "跳舞");

    // Neither text nor label nor pictures: text block 35, card 85.
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    ChildRecordModel empty;
    // The card is 85 in both cases. The flag decides the space above it: 40 points when true,
    // giving 125, and 20 when false, giving 105.
    EXPECT_DOUBLE_EQ(ChildRecordCell::heightForCellWithModel(empty, true), 125);
    EXPECT_DOUBLE_EQ(ChildRecordCell::heightForCellWithModel(empty, false), 105);
    struct Case {
        size_t pictures;
        double grid;
    };
    // Pictures stand three to a line, each line a quarter of the width high, so 7 and 9 both take
    // three lines. Four form a square of two lines, and a single one gets half the width plus 8.
    // On a width of 320, seven pictures give 35 + 240 + 70 = 345.
    for (const auto& c : std::vector<Case> { { 1, 8 + width / 2 }, { 4, width / 2 }, { 2, width / 4 }, { 7, 3 * width / 4 }, { 9, 3 * width / 4 } }) {
        ChildRecordModel pictured;
        pictured.childRecordPictures.assign(c.pictures, "/p.png");
        EXPECT_DOUBLE_EQ(ChildRecordCell::heightForCellWithModel(pictured, false), 35 + c.grid + 70) << c.pictures;
    }
}

TEST_F(TimelineTest, CellDrawsGridLockSenderAndLikes)
{
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    auto cell = ChildRecordCell::make();
    auto row = std::make_shared<ChildRecordModel>();
    row->recordId = 44;
    row->recorderType = kRecorderFamily;
    row->recorderId = kRecordMe;
    row->flowers = 9999;
    row->purview = 1;
    row->height = 102;
    row->childRecordPictures.assign(4, "/p.png");
    cell->configureModel(row, true, true, "1月2日", false);
    auto buttons = cell->pictureButtons();
    ASSERT_EQ(buttons.size(), 4u);
    // The fourth of four pictures is in the second column of the square. With three to a line it
    // would start the next line at x 10.
    EXPECT_DOUBLE_EQ(buttons[3]->frame().origin.x, 10 + width / 4);
    EXPECT_DOUBLE_EQ(buttons[3]->frame().size.width, width * 15 / 64);
    EXPECT_EQ(cell->funcView()->lockLabel()->text(), "(公开)");
    // The recorder is the signed-in parent, whose account carries the gender the sender text is
    // made from.
    EXPECT_EQ(cell->funcView()->senderLabel()->text(), "来自:爸爸");
    EXPECT_FALSE(cell->funcView()->senderLabel()->isHidden());
    EXPECT_EQ(cell->heightLabel()->text(), "身高 : 102 cm");
    EXPECT_EQ(cell->bgView()->frame().origin.y, 40);

    // Reused for a text-only row of another child: no grid, no sender.
    auto other = std::make_shared<ChildRecordModel>();
    other->recordId = 45;
    other->content = "文字";
    other->purview = 2;
    other->recorderType = 2;
    // Uses the same cell again, as a table does. Everything the first row set and this one lacks
    // has to be cleared: the grid, the lock text and the sender.
    cell->configureModel(other, false, false, "1月2日", false);
    EXPECT_TRUE(cell->pictureButtons().empty());
    EXPECT_EQ(cell->funcView()->lockLabel()->text(), "");
    EXPECT_TRUE(cell->funcView()->senderLabel()->isHidden());
    EXPECT_NE(cell->playButton()->superview(), nullptr);

    // A like adds one and switches 9999 to the ten-thousands form.
    backend.on("POST", std::string(kShowApi) + "44/liked", ScriptedReply::text("ok"));
    // The cell must show record 44 again before the like, because the last configure gave it
    // record 45.
    cell->configureModel(row, true, true, "1月2日", false);
    cell->likeRecord(44);
    settle();
    // The like is counted in the row model itself, so the number survives when the cell is reused.
    EXPECT_EQ(row->flowers, 10000);
    EXPECT_EQ(cell->funcView()->likeButton()->currentTitle(), "喜欢(1.0万)");
    // A refused like must leave both the model and its count as they were.
    backend.on("POST", std::string(kShowApi) + "44/liked", ScriptedReply::error(500, 500, "坏了"));
    cell->likeRecord(44);
    settle();
    EXPECT_EQ(row->flowers, 10000);
}

// --- Opening, pages and events ------------------------------------------------

TEST_F(TimelineTest, OpensAfterTheRecordHouseAndMergesPagesByDay)
{
    // Just after midnight, when a day and a fifth ago is already the day
    // before yesterday: the records' days must not follow the hour.
    DateHelper::setNowFunction([] { return Date(std::chrono::seconds(1'765'816'500)); });
    // Puts the real clock back in its destructor, so it happens even when a failed ASSERT leaves
    // the test early. Otherwise the fixed time would stay for the tests that follow.
    struct RealClockAfter {
        ~RealClockAfter() { DateHelper::setNowFunction({}); }
    } realClockAfter;
    // Record 4 is 1.2 days old: one calendar day back, then a fifth of the time since midnight. At
    // a local time of 00:35 that is 7 minutes earlier, 00:28, and so still yesterday.
    auto timeline = openTimeline(kRecordChild, { nlohmann::json::array({ record(1, kRecordChild, 0, "今天的", 1), record(2, kRecordChild, 0.01, "也是今天"),
                                                     record(3, kRecordChild, 1, "昨天的", 3) }),
                                                   nlohmann::json::array({ record(3, kRecordChild, 1, "昨天的", 3), record(4, kRecordChild, 1.2, "昨天还有") }),
                                                   nlohmann::json::array() });
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->childModel()->displayName, "小明");
    EXPECT_EQ(timeline->childRecordSummary()->flowerCount, 9);
    EXPECT_TRUE(timeline->isMine());
    EXPECT_EQ(timeline->nameLabel()->text().rfind("我叫小明，我", 0), 0u);
    // The bar's title is the accent-coloured title view, kept for the screen.
    EXPECT_EQ(timeline->navigationItem().titleView, timeline->titleView());
    EXPECT_EQ(timeline->titleView()->title(), "成长记");
    ASSERT_EQ(timeline->modelArray().size(), 3u);
    // Three records fall on two days: records 1 and 2 today, record 3 yesterday.
    ASSERT_EQ(timeline->sectionDataArray().size(), 2u);
    EXPECT_EQ(timeline->sectionRows(timeline->sectionDataArray()[0]).size(), 2u);
    // Only records 1 and 3 have pictures, so the photo list is shorter than the list for the show
    // detail, which holds all three.
    EXPECT_EQ(timeline->onlyPhotoArray().size(), 2u);
    EXPECT_EQ(timeline->childShowModelArray().size(), 3u);

    // The next page repeats record 3 and adds record 4 to yesterday's day.
    timeline->footerRefresh();
    settle();
    auto fetches = requestsTo("GET", std::string(kShowApi) + "fetch/" + std::to_string(kRecordChild));
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(fetches[0].queryValue("recordTime"), "0");
    // The first fetch asks from 0 and the next from the time of the last row held. Record 3 is
    // still at index 2 after the merge, because record 4 was added behind it.
    EXPECT_EQ(fetches[1].queryValue("recordTime"), std::to_string(timeline->modelArray()[2]->recordTime));
    // Four rows, not five: the repeated record 3 is not added twice. Record 4 joins the day that
    // already exists.
    ASSERT_EQ(timeline->modelArray().size(), 4u);
    ASSERT_EQ(timeline->sectionDataArray().size(), 2u);
    const auto& yesterday = timeline->sectionRows(timeline->sectionDataArray()[1]);
    ASSERT_EQ(yesterday.size(), 2u);
    EXPECT_EQ(yesterday[1]->recordId, 4);

    // An empty page ends paging.
    timeline->footerRefresh();
    settle();
    EXPECT_EQ(timeline->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);

    // Removing the only record of a day removes the day; the record leaves
    // every list.
    timeline->removeChildRecord(1);
    timeline->removeChildRecord(2);
    EXPECT_EQ(timeline->sectionDataArray().size(), 1u);
    EXPECT_EQ(timeline->modelArray().size(), 2u);
    // Of the two records with pictures, record 1 is gone and record 3 remains.
    EXPECT_EQ(timeline->onlyPhotoArray().size(), 1u);
    EXPECT_EQ(timeline->childShowModelArray().size(), 2u);
}

TEST_F(TimelineTest, WithoutARecordHouseTheAlertPopsTheCallersTopScreen)
{
    // Puts a second screen on the stack, so that popping it can be told from doing nothing: two
    // screens before, one after.
    auto caller = std::make_shared<platform::UIViewController>();
    navigation->pushViewController(caller, false);
    settle();
    // Without a house the timeline is not opened, so the records must not be fetched either.
    backend.on("GET", "/api/rest/lumo/show/v40/showHouse", ScriptedReply::error(404, 404, "没有"));
    pushChildRecordForChild(kRecordStrangerChild, 0, caller);
    settle();
    auto alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    ASSERT_TRUE(platform::answerAlert("确定"));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(requestsTo("GET", std::string(kShowApi) + "fetch/" + std::to_string(kRecordStrangerChild)).size(), 0u);
}

// The audio-book bar over the screen the timeline opens from fades out as
// the timeline comes on screen; the player stays in the window.
TEST_F(TimelineTest, TheTimelineFadesTheAudioBookBar)
{
    backend.on("GET", "/api/rest/v4/book/list", ScriptedReply::json(nlohmann::json::array()));
    // The bar is shared by the whole process, so it is reset before the test and again at its end.
    LumoAudioBookListView::resetForTesting();
    LumoAudioBookListView::showAudioBookListView();
    // Lets any fade-in finish, so that the alpha of 0 below can only come from the timeline.
    advance(1);
    auto player = LumoAudioBookListView::getAudioBookListView();
    ASSERT_EQ(player->alpha(), 1);

    ASSERT_NE(openTimeline(kRecordChild, { nlohmann::json::array() }), nullptr);
    advance(1);
    EXPECT_EQ(player->alpha(), 0);
    // Fading is not removing: the view is still found in the window by its tag.
    EXPECT_EQ(window->viewWithTag(LumoAudioBookListView::kPlayerTag), player);
    LumoAudioBookListView::resetForTesting();
}

TEST_F(TimelineTest, EmptyFirstPageShowsTheRightEmptyFooter)
{
    auto mine = openTimeline(kRecordChild, { nlohmann::json::array() });
    ASSERT_NE(mine, nullptr);
    auto footer = std::dynamic_pointer_cast<platform::UIButton>(mine->tableView()->tableFooterView());
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->accessibilityIdentifier(), "no_record");

    // Drops the replies left from the first timeline, so the second one gets only what is scripted
    // for it.
    backend.clearScript();
    auto other = openTimeline(kRecordStrangerChild, { nlohmann::json::array() });
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->isMine());
    auto text = std::dynamic_pointer_cast<platform::UIButton>(other->tableView()->tableFooterView());
    ASSERT_NE(text, nullptr);
    // For another family's child the footer is a plain text, and the bar has no button on the
    // right.
    EXPECT_EQ(text->currentTitle(), "没有成长记");
    EXPECT_FALSE(other->navigationItem().rightBarButtonItem());
}

TEST_F(TimelineTest, EventsFollowIsMineAndTheChild)
{
    auto other = openTimeline(kRecordStrangerChild, { nlohmann::json::array({ record(9, kRecordStrangerChild, 0, "别人家的") }) });
    ASSERT_NE(other, nullptr);
    // The count is taken after opening, so that any further fetch shows up. The event names the
    // very child on screen, yet it is ignored because the timeline is not the parent's own.
    const size_t before = requestsTo("GET", std::string(kShowApi) + "fetch/" + std::to_string(kRecordStrangerChild)).size();
    other->didReceiveNewChildRecordWithChildId(kRecordStrangerChild);
    settle();
    EXPECT_EQ(requestsTo("GET", std::string(kShowApi) + "fetch/" + std::to_string(kRecordStrangerChild)).size(), before);

    backend.clearScript();
    // The second page is for the reload that a new record causes: it puts the new record in front
    // of the old one.
    auto mine = openTimeline(kRecordChild, { nlohmann::json::array({ record(1, kRecordChild, 0, "一") }),
                                              nlohmann::json::array({ record(2, kRecordChild, 0, "二"), record(1, kRecordChild, 0, "一") }) });
    ASSERT_NE(mine, nullptr);
    // An event for a sibling must cause no fetch; a wrong reload would use up the second page and
    // show two rows.
    mine->didReceiveNewChildRecordWithChildId(kRecordOtherChild);
    settle();
    EXPECT_EQ(mine->modelArray().size(), 1u);
    mine->didReceiveNewChildRecordWithChildId(kRecordChild);
    settle();
    EXPECT_EQ(mine->modelArray().size(), 2u);

    // A status change reaches text-only rows; no status is a failure.
    mine->didChangeRecordStatus("1", 2);
    EXPECT_EQ(mine->modelArray()[0]->purview, 1);
    mine->didChangeRecordStatus("", 2);
    EXPECT_EQ(hudTexts().back(), "操作失败");

    // A change of another child leaves the header alone.
    auto child = std::make_shared<ChildDetailModel>();
    child->childId = kRecordOtherChild;
    child->displayName = "小红";
    // The id decides, not the fact that both children belong to the same parent, so the sibling's
    // name must not reach the header.
    mine->didUpdateChildData(child);
    EXPECT_EQ(mine->childModel()->displayName, "小明");
    child->childId = kRecordChild;
    child->displayName = "明明";
    mine->didUpdateChildData(child);
    EXPECT_EQ(mine->nameLabel()->text().rfind("我叫明明", 0), 0u);
}

// --- Actions ------------------------------------------------------------------

TEST_F(TimelineTest, SlideshowListsAndRowTapRoute)
{
    auto timeline = openTimeline(kRecordChild, { nlohmann::json::array({ record(1, kRecordChild, 0, "一"), record(2, kRecordChild, 1, "三张", 3),
                                                     record(3, kRecordChild, 2, "一张", 1) }) });
    ASSERT_NE(timeline, nullptr);
    // Starts at row 1, so it collects the three pictures of record 2 and the one of record 3. The
    // last argument is the child's birthday.
    auto lists = ChildRecordViewController::slideshowLists(timeline->modelArray(), 1, 1640995200000);
    ASSERT_EQ(lists.pictures.size(), 4u);
    // The first caption stands only with a record's first picture, while the content stays for the
    // first two and is empty from the third.
    EXPECT_FALSE(lists.text1[0].empty());
    EXPECT_EQ(lists.text1[1], "");
    EXPECT_EQ(lists.text1[2], "");
    EXPECT_EQ(lists.text2, (std::vector<std::string> { "三张", "三张", "", "一张" }));

    timeline->playPictures(timeline->modelArray()[1]);
    settle();
    auto player = std::dynamic_pointer_cast<ImagePlayerViewController>(navigation->presentedViewController());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->valueForKey("titleString"), "小明的成长记");
    EXPECT_EQ(player->valueForKey("loadingString"), "小明的成长记\r\n\r\n成长精彩瞬间...");
    EXPECT_EQ(player->text1Label()->text(), "小明的成长记\r\n\r\n成长精彩瞬间...");
    // Each carriage return and line feed is one line break: the caption is
    // three lines, the second empty, and draws no box for a carriage
    // return (its pixels are those of the caption broken by line feeds).
    const auto caption = player->text1Label();
    const double width = caption->frame().width();
    EXPECT_EQ(platform::measureLineCount(caption->text(), caption->font(), width), 3);
    EXPECT_DOUBLE_EQ(caption->sizeThatFits({ width, 0 }).height, 3 * platform::lineHeightForFontSize(caption->font().pointSize));
    // Sets the text on the real caption label and draws it, so both variants share its font and
    // width. The label keeps the last text afterwards.
    auto captionPixels = [&](const std::string& text) {
        caption->setText(text);
        return fixtures::pixelsWithin(fixtures::pictureOfView(*caption), 2);
    };
    const auto withReturns = captionPixels("小明的成长记\r\n\r\n成长精彩瞬间...");
    // Two blank drawings would also be equal, so the comparison below means something only if
    // there are pixels.
    ASSERT_FALSE(withReturns.empty());
    EXPECT_EQ(withReturns, captionPixels("小明的成长记\n\n成长精彩瞬间..."));
    player->back();
    settle();

    // A row tap opens the show detail with every record, the tapped one
    // first; a record deleted there leaves the timeline through the handler
    // the timeline hands the detail.
    ScreenRegistry::shared().registerScreen(kShowDetailClassName, [](const nlohmann::json& arguments) {
        // Stores each argument under its key, so that the test can read back what the timeline
        // passed.
        auto pager = std::make_shared<FakeShowDetail>();
        for (const auto& [key, value] : arguments.items())
            pager->setValue(key, value);
        return std::static_pointer_cast<platform::UIViewController>(pager);
    }, { "oldData", "index" });
    // Section 1 is the second day, and its only row is record 2, which is at index 1 in the full
    // list of 1, 2, 3.
    ASSERT_TRUE(platform::tapRow(1, 0));
    settle();
    // The detail is already built, so the name can be freed now, before a failed ASSERT could
    // leave the fake registered for other tests.
    ScreenRegistry::shared().unregisterScreen(kShowDetailClassName);
    auto detail = std::dynamic_pointer_cast<FakeShowDetail>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    EXPECT_EQ(detail->valueForKey("index"), 1);
    EXPECT_EQ(detail->valueForKey("oldData"), nlohmann::json::array({ 1, 2, 3 }));
    ASSERT_TRUE(detail->handler);
    // Plays the deletion of record 2 in the detail. The record must leave both the list for the
    // detail and the rows, which moves record 3 up to index 1.
    detail->handler(2);
    ASSERT_EQ(timeline->childShowModelArray().size(), 2u);
    EXPECT_EQ(timeline->childShowModelArray()[1]->recordId, 3);
    EXPECT_EQ(timeline->modelArray().size(), 2u);
}

TEST_F(TimelineTest, CoverIsCroppedAtSixteenToNineAndRestoredWhenRefused)
{
    auto timeline = openTimeline(kRecordChild, { nlohmann::json::array({ record(1, kRecordChild, 0, "一") }) });
    ASSERT_NE(timeline, nullptr);
    // Makes the first child the account's current one; the cover request at the end is expected
    // under that child's id.
    manager.currentAccount()->setChildModel(manager.currentAccount()->children.front());
    auto picker = std::make_shared<platform::UIImagePickerController>();
    platform::UIImagePickerInfo info;
    // A 4:3 picture, so the 16:9 asked of the crop screen cannot come from the picture's own
    // shape.
    info.originalImage = platform::UIImage::imageWithColor(platform::UIColor::redColor(), { 64, 48 }, 1);
    timeline->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, info);
    settle();
    auto crop = top<CropImageViewController>();
    ASSERT_NE(crop, nullptr);
    EXPECT_FLOAT_EQ(crop->scale(), 16.0f / 9.0f);

    // Taken before the change, because the refused upload has to bring back this very image.
    const auto previous = timeline->bgImageView()->image();
    backend.on("POST", "/api/rest/v1/child/recordcover/*", ScriptedReply::error(500, 500, "坏了"));
    ASSERT_TRUE(crop->finishShotImageBlock);
    auto cropped = platform::UIImage::imageWithColor(platform::UIColor::grayColor(), { 64, 36 }, 1);
    // Hands over a finished 16:9 picture without working the crop screen by hand.
    crop->finishShotImageBlock(cropped);
    // Checked before settle(): the new cover shows at once, while the server's answer is still to
    // come, and goes only when that answer is an error.
    EXPECT_EQ(timeline->bgImageView()->image(), cropped);
    settle();
    EXPECT_EQ(timeline->bgImageView()->image(), previous);
    EXPECT_EQ(requestsTo("POST", "/api/rest/v1/child/recordcover/" + std::to_string(kRecordChild)).size(), 1u);
}

}
}
