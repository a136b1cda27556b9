/*
 * Drives the show feed's lists against scripted replies and checks three things: what each list
 * asks for, what it keeps in its data source, and what its tiles and cards show. A test scripts
 * its replies first, because putting a screen in the stack loads its first page and settles before
 * returning. Later steps call a list's own method or tap a view, then settle so that the reply is
 * handled before anything is read. Requests and HUD texts pile up over a whole test, so counts and
 * indexes run from its start, across all the screens it opened. The layout and text rules are
 * mostly checked by calling static functions directly, without a reply.
 */
#include "show_feed_test_support.h"

#include "app/common/show/like_button.h"

#include "app/features/show_feed/baby_show_selection_controller.h"
#include "app/features/show_feed/baby_show_topics_controller.h"
#include "app/features/show_feed/child_show_collection_view_controller.h"
#include "app/features/show_feed/rank_list_collection_view_controller.h"
#include "app/features/show_feed/topic_table_view_controller.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/collection_view_layout.h"
#include "platform/ui/dump.h"
#include "platform/ui/refresh_control.h"

#include <map>

namespace sprout {
namespace {

using nlohmann::json;

// One show as the grid's endpoint sends it. The tests vary the fields they look at later:
// recordTime decides what the next page asks for, flowers is the count on the like button, and an
// empty content leaves the tile without a text label. The picture's childRecordId repeats the
// show's id.
json childShow(int64_t id, int64_t recordTime, int64_t flowers, const std::string& content = "")
{
    return { { "id", id }, { "childId", 71 }, { "childName", "宝宝" }, { "childPicture", "" }, { "content", content },
        { "childRecordPictures", json::array({ json { { "id", 1 }, { "childId", 71 }, { "childRecordId", id }, { "picture", "/files/a.jpg" } } }) },
        { "recordTime", recordTime }, { "flowers", flowers }, { "purview", 1 }, { "label", "" }, { "recorderId", 1 }, { "recorderName", "" } };
}

// Wraps shows into the list a page reply consists of.
json page(std::initializer_list<json> shows)
{
    // Begins as an array, not as a default json value, which is null: page({}) must go out as []
    // and not as null.
    json list = json::array();
    for (const auto& show : shows)
        list.push_back(show);
    return list;
}

class ShowListsTest : public ShowFeedScreenTest {
protected:
    // By the time this returns, the first page has been asked for and handled, so a test has to
    // call answer() before it. Otherwise the grid gets the empty list that SetUp scripted.
    std::shared_ptr<ChildShowCollectionViewController> openGrid()
    {
        auto grid = ChildShowCollectionViewController::make(1);
        showInStack(grid);
        return grid;
    }

    // The tile at that place in the first section, or null when the grid has no cell there or one
    // of another class. It is looked up afresh on each call, so it shows what the grid holds now.
    std::shared_ptr<ChildShowCollectionCell> tile(ChildShowCollectionViewController& grid, int64_t item)
    {
        return std::dynamic_pointer_cast<ChildShowCollectionCell>(grid.collectionView()->cellForItemAtIndexPath(platform::NSIndexPath::indexPathForItem(item, 0)));
    }
};

TEST_F(ShowListsTest, GridTilesFitTwoColumns)
{
    // Set before the controller is made, because its layout is read without the grid ever being
    // shown. TearDown resets the screen, so the size does not leak into the next test.
    platform::UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
    auto grid = std::make_shared<ChildShowCollectionViewController>();
    auto layout = std::dynamic_pointer_cast<platform::UICollectionViewFlowLayout>(grid->collectionViewLayout());
    ASSERT_TRUE(layout);
    // Two tiles share what three gaps of 5 leave of the width: (375 - 15) / 2 = 180. The height is
    // four thirds of that, 240.
    EXPECT_DOUBLE_EQ(layout->itemSize().width, 180);
    EXPECT_DOUBLE_EQ(layout->itemSize().height, 240);
    EXPECT_EQ(layout->sectionInset(), (platform::UIEdgeInsets { 5, 5, 5, 5 }));
}

TEST_F(ShowListsTest, GridPagesByTheLastRecordTimeAndAnEmptyPageEndsPaging)
{
    answer("POST", "/api/rest/lumo/show/v40/viewShow",
        { ScriptedReply::json(page({ childShow(1, 5000, 3, "第一条"), childShow(2, 4000, 10000) })), ScriptedReply::json(json::array()) });
    // Taken before the grid opens, so the time in the first request can't be earlier. The request
    // is compared with >= because the clock may have moved on by then.
    const auto before = static_cast<int64_t>(DateHelper::changeTime(DateHelper::currentTime()));
    auto grid = openGrid();
    auto first = requestsTo("POST", "/api/rest/lumo/show/v40/viewShow");
    ASSERT_EQ(first.size(), 1u);
    // A missing parameter counts as 0, which is below any current time, so it fails the check
    // instead of throwing.
    EXPECT_GE(std::stoll(first[0].queryValue("recordTime").value_or("0")), before);
    EXPECT_EQ(first[0].queryValue("recommend"), "NO");
    EXPECT_EQ(first[0].body, "");
    ASSERT_EQ(grid->dataSource().size(), 2u);
    // The label's text has a space before the content, so a comparison with the bare content would
    // fail.
    EXPECT_EQ(tile(*grid, 0)->contentLabel()->text(), " 第一条");
    // From ten thousand on, the count is shown in units of 万 with one decimal: 10000 becomes 1.0万.
    EXPECT_EQ(tile(*grid, 1)->zanBtn()->currentTitle(), "1.0万");
    EXPECT_FALSE(tile(*grid, 1)->contentLabel());

    grid->footerRefresh();
    settle();
    auto second = requestsTo("POST", "/api/rest/lumo/show/v40/viewShow");
    ASSERT_EQ(second.size(), 2u);
    // The next page continues from the last show held, id 2 with recordTime 4000, not from the
    // first one's 5000.
    EXPECT_EQ(second[1].queryValue("recordTime"), "4000");
    EXPECT_EQ(grid->collectionView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);
    // The empty page ends paging but takes nothing away: both shows stay.
    EXPECT_EQ(grid->dataSource().size(), 2u);
}

TEST_F(ShowListsTest, GridPlacesTilesTwoAcrossAndAnAppendedPageFillsTheLoneLastLine)
{
    // Three shows leave one alone on the second line, the fourth fills that line up, and the
    // closing empty list answers anything asked after that.
    answer("POST", "/api/rest/lumo/show/v40/viewShow",
        { ScriptedReply::json(page({ childShow(1, 5000, 1), childShow(2, 4000, 1), childShow(3, 3000, 1) })),
            ScriptedReply::json(page({ childShow(4, 2000, 1) })), ScriptedReply::json(json::array()) });
    auto grid = openGrid();
    auto layout = std::dynamic_pointer_cast<platform::UICollectionViewFlowLayout>(grid->collectionViewLayout());
    ASSERT_TRUE(layout);
    const double width = grid->collectionView()->frame().width();
    const auto item = layout->itemSize();
    // The frames below assume two tiles and three gaps of 5 fit across. On a narrower grid they
    // would be wrong for a reason unrelated to placement, so the test stops here.
    ASSERT_GE(width, 2 * item.width + 15);
    // A place without a tile yields an empty rectangle, so the comparison fails with a readable
    // message instead of reading through null.
    const auto frameOf = [&](int64_t index) {
        auto found = tile(*grid, index);
        return found ? found->frame() : platform::CGRect();
    };
    EXPECT_EQ(frameOf(0), platform::CGRect(5, 5, item.width, item.height));
    // The right-hand tile is placed from the right edge, 5 in from it, so any width beyond two
    // tiles and three gaps goes between the pair.
    EXPECT_EQ(frameOf(1), platform::CGRect(width - 5 - item.width, 5, item.width, item.height));
    // A lone tile on the last line stands in the middle...
    EXPECT_EQ(frameOf(2), platform::CGRect((width - item.width) / 2, 10 + item.height, item.width, item.height));
    // Two lines of tiles with 5 above, between and below: 5 + h + 5 + h + 5 = 2h + 15. The lone
    // tile takes a full line.
    EXPECT_DOUBLE_EQ(grid->collectionView()->contentSize().height, 2 * item.height + 15);

    // ...until the next page gives it a neighbour.
    grid->footerRefresh();
    settle();
    ASSERT_EQ(grid->dataSource().size(), 4u);
    // The tile at index 2 was already placed in the middle, so appending has to move it to the
    // left edge and not just add its neighbour.
    EXPECT_EQ(frameOf(2), platform::CGRect(5, 10 + item.height, item.width, item.height));
    EXPECT_EQ(frameOf(3), platform::CGRect(width - 5 - item.width, 10 + item.height, item.width, item.height));
    EXPECT_EQ(tile(*grid, 3)->model()->sid, 4);
}

TEST_F(ShowListsTest, AFailedGridPageEndsTheFooterSoPagingCanBeRetried)
{
    // Replies are used in order: the opening load gets show 1, the first footer pull the error,
    // the second pull show 2.
    answer("POST", "/api/rest/lumo/show/v40/viewShow",
        { ScriptedReply::json(page({ childShow(1, 5000, 3) })), ScriptedReply::error(500, 500, "忙"), ScriptedReply::json(page({ childShow(2, 4000, 1) })) });
    auto grid = openGrid();
    // Started through the footer itself, so that it really is refreshing and has to be brought
    // back to Idle. If it stayed refreshing after the error, the second pull could not load
    // anything.
    grid->collectionView()->refreshFooter()->beginRefreshing();
    settle();
    EXPECT_EQ(grid->collectionView()->refreshFooter()->state(), platform::RefreshState::Idle);
    // The failed page leaves the show that was already loaded in place.
    EXPECT_EQ(grid->dataSource().size(), 1u);
    grid->collectionView()->refreshFooter()->beginRefreshing();
    settle();
    EXPECT_EQ(grid->dataSource().size(), 2u);
}

// The lists take their pages over without looking at each entry, so a
// reply's nulls and stray values must never reach them: the REST client
// drops them as it reads the reply, and paging goes on from the last show.
TEST_F(ShowListsTest, NullsAndStrayValuesInAPageNeverBecomeTilesOrCards)
{
    signInAs(Who::Parent);
    // Six entries, of which two are shows. The null at the end matters: paging takes its time from
    // the last entry kept, so a null kept there would leave no recordTime to send.
    answer("POST", "/api/rest/lumo/show/v40/viewShow",
        { ScriptedReply::json(json::array({ nullptr, childShow(1, 5000, 3), 7, "x", childShow(2, 4000, 1), nullptr })),
            ScriptedReply::json(json::array({ nullptr })) });
    auto grid = openGrid();
    ASSERT_EQ(grid->dataSource().size(), 2u);
    EXPECT_EQ(tile(*grid, 1)->model()->sid, 2);
    grid->footerRefresh();
    settle();
    auto sent = requestsTo("POST", "/api/rest/lumo/show/v40/viewShow");
    ASSERT_EQ(sent.size(), 2u);
    // Show 2's time, although a null followed it in the reply.
    EXPECT_EQ(sent[1].queryValue("recordTime"), "4000");
    // A page of nothing but nulls is an empty page: paging ends.
    EXPECT_EQ(grid->collectionView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);
    // Asked of the view as well as the data source, so a dropped entry can't leave an empty tile
    // behind.
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 2);

    json card = { { "id", 9 }, { "senderId", 3 }, { "senderName", "张伟" }, { "content", "内容" }, { "pictures", json::array() },
        { "likeCount", 1 }, { "replyCount", 0 }, { "liked", false }, { "replys", json::array() } };
    // The same mix for the featured list, which loads from another endpoint into another model: of
    // null, a card and false, one card remains.
    answer("GET", "/api/rest/lumo/show/v40/recommend", { ScriptedReply::json(json::array({ nullptr, card, false })) });
    auto featured = std::make_shared<BabyShowSelectionController>();
    showInStack(featured);
    ASSERT_EQ(featured->dataSource().size(), 1u);
    EXPECT_EQ(featured->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(featured->tableView()->visibleCells().size(), 1u);
}

TEST_F(ShowListsTest, GridNarrowedToATopicOrChannelAsksForItAndTakesItsTitle)
{
    // Topic and channel are set before the grid is shown, since showing it sends the first request
    // and that request has to carry them already.
    auto grid = std::make_shared<ChildShowCollectionViewController>();
    grid->setTopic("成长日记");
    grid->setChannelId(12);
    showInStack(grid);
    EXPECT_EQ(grid->title(), "成长日记");
    auto sent = requestsTo("POST", "/api/rest/lumo/show/v40/viewShow");
    ASSERT_EQ(sent.size(), 1u);
    // The topic travels as the raw request body and the channel as a query parameter. Without a
    // topic the body is empty, as the paging test checks.
    EXPECT_EQ(sent[0].body, "成长日记");
    EXPECT_EQ(sent[0].queryValue("channelId"), "12");

    auto titled = std::make_shared<ChildShowCollectionViewController>();
    titled->setTopic("成长日记");
    // With both set, the special title wins over the topic as the screen's title. The topic alone
    // gives the title in the case above.
    titled->setSepecialTitle("亲子手工");
    showInStack(titled);
    EXPECT_EQ(titled->title(), "亲子手工");
}

TEST_F(ShowListsTest, SchoolGridSendsTheCurrentClassSchoolOrNone)
{
    // The account is changed between the two grids, so the requests in the order they were sent
    // are first the parent's and then the guest's.
    signInAs(Who::ParentInSchool);
    showInStack(ChildShowCollectionViewController::make(0));
    signInAs(Who::Guest);
    showInStack(ChildShowCollectionViewController::make(0));
    auto sent = requestsTo("POST", "/api/rest/lumo/show/v40/viewShow");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].queryValue("schoolId"), std::to_string(kShowSchool));
    // Without a school the parameter is still sent, as 0, and not left out.
    EXPECT_EQ(sent[1].queryValue("schoolId"), "0");
}

TEST_F(ShowListsTest, TileLikeCountsOnceAndAnAlreadyGivenLikeOnlySaysSo)
{
    signInAs(Who::Parent);
    answer("POST", "/api/rest/lumo/show/v40/viewShow", { ScriptedReply::json(page({ childShow(1, 5000, 10000), childShow(2, 4000, 5) })) });
    // The reply to a like is plain text: the new count, or -1 when this person had already liked
    // the show.
    answer("POST", "/api/rest/lumo/show/v40/1/liked", { ScriptedReply::text("10001") });
    answer("POST", "/api/rest/lumo/show/v40/2/liked", { ScriptedReply::text("-1") });
    auto grid = openGrid();
    tile(*grid, 0)->zanBtn()->tap();
    settle();
    // Right after a like the button shows the number in full, 10001, and not the shortened 1.0万
    // form that a newly configured tile uses.
    EXPECT_EQ(tile(*grid, 0)->zanBtn()->currentTitle(), "10001");
    // The model is updated along with the button. If it were not, a tile configured again from the
    // same show would fall back to 10000.
    EXPECT_EQ(grid->dataSource()[0]->flowers, 10001);
    EXPECT_TRUE(tile(*grid, 0)->zanBtn()->layer().animationForKey("SHOW"));

    tile(*grid, 1)->zanBtn()->tap();
    settle();
    // The -1 is a signal and not a count: neither the button nor the model may take it over.
    EXPECT_EQ(tile(*grid, 1)->zanBtn()->currentTitle(), "5");
    EXPECT_EQ(grid->dataSource()[1]->flowers, 5);
    // The whole list is compared, so this also shows that the first, successful like raised no HUD
    // text.
    EXPECT_EQ(hudTexts(), std::vector<std::string> { "已经支持过啦~" });
}

// A tile the grid hands another show keeps its button and strip but shows
// only the new show: no text, count or like animation of the one before.
TEST_F(ShowListsTest, AReusedTileShowsOnlyItsNewShowAndLikesIt)
{
    signInAs(Who::Parent);
    answer("POST", "/api/rest/lumo/show/v40/viewShow",
        { ScriptedReply::json(page({ childShow(1, 5000, 10000, "第一条"), childShow(2, 4000, 5), childShow(3, 3000, 7, "第三条") })) });
    answer("POST", "/api/rest/lumo/show/v40/1/liked", { ScriptedReply::text("10001") });
    answer("POST", "/api/rest/lumo/show/v40/3/liked", { ScriptedReply::text("8") });
    auto grid = openGrid();
    auto cell = tile(*grid, 0);
    ASSERT_TRUE(cell);
    // Liked first, so the tile carries a changed count and an animation that the next show must
    // not inherit.
    cell->zanBtn()->tap();
    settle();
    ASSERT_TRUE(cell->zanBtn()->layer().animationForKey("SHOW"));

    // Hands the tile another show directly, as the grid does on reuse, without having to scroll
    // until reuse happens. Show 2 has no content, so the label of show 1 has to go.
    cell->configureModel(grid->dataSource()[1], true);
    EXPECT_FALSE(cell->contentLabel());
    ASSERT_TRUE(cell->zanBtn());
    EXPECT_EQ(cell->zanBtn()->currentTitle(), "5");
    EXPECT_FALSE(cell->zanBtn()->layer().animationForKey("SHOW"));
    // An exact comparison of the subviews in order. A leftover label or a second button from an
    // earlier configuration would make the list longer.
    EXPECT_EQ(cell->contentView()->subviews(), (std::vector<std::shared_ptr<platform::UIView>> { cell->imgView(), cell->zanBtn() }));

    // The other direction: a tile that has just lost its label gets one again, on top of the
    // picture and the button.
    cell->configureModel(grid->dataSource()[2], true);
    ASSERT_TRUE(cell->contentLabel());
    EXPECT_EQ(cell->contentLabel()->text(), " 第三条");
    EXPECT_EQ(cell->contentView()->subviews(),
        (std::vector<std::shared_ptr<platform::UIView>> { cell->imgView(), cell->zanBtn(), cell->contentLabel() }));
    cell->zanBtn()->tap();
    settle();
    // The tap goes to show 3 exactly once. A tap handler added anew at each configuration would
    // send several requests, and one still bound to show 1 would use the wrong path.
    EXPECT_EQ(requestsTo("POST", "/api/rest/lumo/show/v40/3/liked").size(), 1u);
    EXPECT_EQ(cell->zanBtn()->currentTitle(), "8");
    EXPECT_EQ(grid->dataSource()[2]->flowers, 8);
    // Still the count from the like at the start: the later tap did not write into the show the
    // tile held before.
    EXPECT_EQ(grid->dataSource()[0]->flowers, 10001);

    // A null show is allowed and strips the tile down to its picture view.
    cell->configureModel(nullptr, true);
    EXPECT_EQ(cell->contentView()->subviews(), (std::vector<std::shared_ptr<platform::UIView>> { cell->imgView() }));
}

TEST_F(ShowListsTest, LikeButtonShowsTenThousandsAndStandsTheHeartLeftOfTheCount)
{
    struct Case {
        int64_t count;
        bool liked;
        std::string text;
        const char* image;
    };
    // 12345 / 10000 is 1.2 to one decimal, 9999 is the highest count still written out in full,
    // and 0 is shown as a number, not hidden.
    for (const auto& c : std::vector<Case> { { 12345, false, "1.2万", LikeButton::kNotLikedImage }, { 9999, true, "9999", LikeButton::kLikedImage },
             { 0, false, "0", LikeButton::kNotLikedImage } }) {
        auto button = LikeButton::buttonWithFrame({ 0, 0, 80, 30 });
        button->configUI();
        button->setLikeBtnWithLikeCount(c.count, c.liked);
        EXPECT_EQ(button->likeLabel()->text(), c.text);
        EXPECT_EQ(button->likeImg()->image()->name, c.image);
        // The count ends at the right edge of the 80 wide button and the heart ends 4 before the
        // count begins. A longer count therefore pushes the heart to the left.
        EXPECT_DOUBLE_EQ(button->likeLabel()->frame().maxX(), 80);
        EXPECT_DOUBLE_EQ(button->likeImg()->frame().maxX(), button->likeLabel()->frame().minX() - 4);
        const platform::UIColor dimmed { 0, 0, 0, 0.5 };
        EXPECT_EQ(button->likeLabel()->textColor(), c.liked ? platform::UIColor::rgb(248, 102, 66) : dimmed);
    }
}

TEST_F(ShowListsTest, FeaturedRowHeightsComeFromTheModel)
{
    // The static height function is given no width, so the expected values follow from the
    // screen's 375.
    platform::UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
    auto show = [](const std::string& content, const std::string& label, const std::string& channel, size_t pictures) {
        auto model = std::make_shared<GenLuMoShowSimpleDTO>();
        model->content = content;
        model->label = label;
        model->channelName = channel;
        for (size_t i = 0; i < pictures; ++i)
            model->pictures.push_back("/files/p.jpg");
        return model;
    };
    // Both sides come from the width less a margin of 15 on each side and gaps of 5: two across
    // (375 - 30 - 5) / 2 = 170, three across (375 - 30 - 10) / 3, about 111.67.
    const double side2 = (375 - 35) / 2.0;
    const double side3 = (375 - 40) / 3.0;
    EXPECT_DOUBLE_EQ(BabyShowSelectionCell::heightCellWithModel(show("", "", "", 0)), 111);
    // A single picture takes the full inner width as a square: 375 - 30 = 345.
    EXPECT_DOUBLE_EQ(BabyShowSelectionCell::heightCellWithModel(show("", "", "", 1)), 111 + 345);
    // Four pictures stand two by two, so 2 * 170 + 5. Five go three across, which also makes two
    // lines but with the smaller side.
    EXPECT_DOUBLE_EQ(BabyShowSelectionCell::heightCellWithModel(show("", "", "", 4)), 111 + 2 * side2 + 5);
    EXPECT_DOUBLE_EQ(BabyShowSelectionCell::heightCellWithModel(show("", "", "", 5)), 111 + 2 * side3 + 5);
    // Twelve pictures are as high as nine: three lines of three with two gaps, 3 * 111.67 + 10 =
    // 345.
    EXPECT_DOUBLE_EQ(BabyShowSelectionCell::heightCellWithModel(show("", "", "", 12)), 111 + 3 * side3 + 10);
    // A channel name adds a line of 25 to the bare 111.
    EXPECT_DOUBLE_EQ(BabyShowSelectionCell::heightCellWithModel(show("", "", "频道", 0)), 136);
    EXPECT_EQ(BabyShowSelectionCell::cardText(*show("内容", "话题", "", 0)), "#话题#内容");
    EXPECT_EQ(BabyShowSelectionCell::cardText(*show("", "话题", "", 0)), "#话题#");
    const double textHeight = MyHelper::textFrameWithString("内容", 345, 15).height;
    // The text is measured at the same inner width of 345. The rest of the card, 55 above and 5 +
    // 50 below, is fixed.
    EXPECT_DOUBLE_EQ(BabyShowSelectionCell::heightCellWithModel(show("内容", "", "", 0)), 55 + textHeight + 5 + 50);
    auto withReply = show("", "", "", 0);
    auto reply = std::make_shared<GenLuMoShowReplyDTO>();
    reply->content = "好";
    withReply->replys.push_back(reply);
    // A reply is measured in a narrower column, 375 - 93 = 282, and in a smaller font. It adds 72
    // for its own fixed parts, and the replies as a whole add 5.
    EXPECT_DOUBLE_EQ(BabyShowSelectionCell::heightCellWithModel(withReply), 111 + 5 + MyHelper::textFrameWithString("好", 282, 13).height + 72);
}

// The lists as a person opens them after many pages: tiles and cards are
// made only for what is on screen, a card's height is asked only as it
// comes into view and never twice, and the tile size once for the grid.
class CountingGrid : public ChildShowCollectionViewController {
public:
    // Counts requests for a tile, then leaves the work to the real grid, so the tiles under test
    // are the ones a person gets.
    int64_t tilesMade { 0 };
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(platform::UICollectionView& collection,
        const platform::NSIndexPath& indexPath) override
    {
        ++tilesMade;
        return ChildShowCollectionViewController::collectionViewCellForItemAtIndexPath(collection, indexPath);
    }
};

class CountingFeatured : public BabyShowSelectionController {
public:
    int64_t cardsMade { 0 };
    // Keyed by row, so the map's size tells how many different rows were asked for and each value
    // how often that row was.
    std::map<int64_t, int> heightsAsked;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& table,
        const platform::NSIndexPath& indexPath) override
    {
        ++cardsMade;
        return BabyShowSelectionController::tableViewCellForRowAtIndexPath(table, indexPath);
    }
    double tableViewHeightForRowAtIndexPath(platform::UITableView& table, const platform::NSIndexPath& indexPath) override
    {
        ++heightsAsked[indexPath.row];
        return BabyShowSelectionController::tableViewHeightForRowAtIndexPath(table, indexPath);
    }
};

TEST_F(ShowListsTest, AHundredThousandShowsOpenWithTilesAndCardsOnlyForTheScreen)
{
    constexpr int64_t kShows = 100'000;
    std::vector<std::shared_ptr<GenChildShow>> tiles;
    // Built as models and handed to pageArrived, which leaves the wire and the JSON reader out of
    // a test about layout.
    std::vector<std::shared_ptr<GenLuMoShowSimpleDTO>> cards;
    for (int64_t i = 0; i < kShows; ++i) {
        auto tileShow = std::make_shared<GenChildShow>();
        tileShow->sid = i;
        tileShow->recordTime = 1'000'000 - i;
        tiles.push_back(std::move(tileShow));
        auto card = std::make_shared<GenLuMoShowSimpleDTO>();
        card->sid = i;
        // Text and picture count vary with the index, so neighbouring cards differ in height: row
        // 0 has neither, row 1 a text and one picture, row 3 a text and three pictures. A list
        // that assumed one common height would not pass the check at the end.
        card->content = i % 2 ? "内容" : "";
        card->pictures.assign(static_cast<size_t>(i % 4), "/files/p.jpg");
        cards.push_back(std::move(card));
    }

    auto grid = std::make_shared<CountingGrid>();
    grid->setShowType(1);
    showInStack(grid);
    // Called after the grid has been shown and its scripted empty page has been handled, so that
    // reply can't replace the large page.
    grid->pageArrived(true, std::move(tiles));
    settle();
    auto collection = grid->collectionView();
    const auto onScreen = static_cast<int64_t>(collection->visibleCells().size());
    ASSERT_GT(onScreen, 0);
    EXPECT_EQ(grid->tilesMade, onScreen);
    EXPECT_LT(onScreen, 20) << "a screenful of tiles";
    auto item = std::dynamic_pointer_cast<platform::UICollectionViewFlowLayout>(grid->collectionViewLayout())->itemSize();
    // The full height is known although few tiles exist: 5 above and below, 50,000 lines of tiles
    // and 49,999 gaps of 5.
    EXPECT_NEAR(collection->contentSize().height, 10 + (kShows / 2) * item.height + (kShows / 2 - 1) * 5, 1e-6) << "every tile counts";
    // Jumps to the end in one step. Tiles for the lines skipped in between must not be made.
    collection->setContentOffset({ 0, collection->contentSize().height - collection->frame().height() });
    settle();
    EXPECT_EQ(tile(*grid, kShows - 1)->model()->sid, kShows - 1);
    // The first and the last screenful together, with a little slack because the last position may
    // cut the lines differently from the first.
    EXPECT_LT(grid->tilesMade, 2 * onScreen + 4) << "and then only the last screenful";

    auto featured = std::make_shared<CountingFeatured>();
    showInStack(featured);
    // Drops what opening the list may have counted, so that the checks below see the large page
    // alone.
    featured->heightsAsked.clear();
    featured->cardsMade = 0;
    featured->pageArrived(true, true, std::move(cards));
    settle();
    auto table = featured->tableView();
    const auto cardsOnScreen = static_cast<int64_t>(table->visibleCells().size());
    ASSERT_GT(cardsOnScreen, 0);
    EXPECT_EQ(featured->cardsMade, cardsOnScreen);
    EXPECT_LT(featured->heightsAsked.size(), 20u) << "heights only for the cards in view";
    // Moves one table height at a time, so cards cut by the lower edge come into view again at the
    // top. A height that was not remembered would be asked for twice there and fail the check for
    // 1.
    for (int screen = 0; screen < 3; ++screen) {
        table->setContentOffset({ 0, table->contentOffset().y + table->frame().height() });
        settle();
    }
    EXPECT_LT(featured->heightsAsked.size(), 60u) << "and for those scrolled to";
    for (const auto& [row, times] : featured->heightsAsked)
        EXPECT_EQ(times, 1) << "row " << row;
    const auto shown = table->indexPathsForVisibleRows();
    ASSERT_FALSE(shown.empty());
    // The height the table laid the row out with is the one the cell class computes for that show,
    // so the remembered heights belong to the right rows.
    EXPECT_NEAR(table->rectForRowAtIndexPath(shown.front()).height(),
        BabyShowSelectionCell::heightCellWithModel(featured->dataSource()[static_cast<size_t>(shown.front().row)]), 1e-6);
    EXPECT_EQ(table->numberOfRowsInSection(0), kShows);
}

TEST_F(ShowListsTest, FeaturedListPagesByOffsetAndLikesOnce)
{
    signInAs(Who::Parent);
    auto simple = [](int64_t id, int likes) {
        return json { { "id", id }, { "senderId", 3 }, { "senderName", "张伟" }, { "childName", "" }, { "childBirthday", 0 }, { "childInfo", "" },
            { "senderPicture", "" }, { "content", "内容" }, { "label", "" }, { "channelName", "" }, { "channelId", 0 }, { "pictures", json::array() },
            { "likeCount", likes }, { "replyCount", 0 }, { "liked", false }, { "replys", json::array() } };
    };
    answer("GET", "/api/rest/lumo/show/v40/recommend", { ScriptedReply::json(page({ simple(1, 4), simple(2, 9) })), ScriptedReply::json(json::array()) });
    // The first like gets the new count 5, the second the -1 that means already liked.
    answer("POST", "/api/rest/lumo/show/v40/1/liked", { ScriptedReply::text("5"), ScriptedReply::text("-1") });
    auto list = std::make_shared<BabyShowSelectionController>();
    showInStack(list);
    ASSERT_EQ(list->dataSource().size(), 2u);
    list->footerLoadData();
    settle();
    auto sent = requestsTo("GET", "/api/rest/lumo/show/v40/recommend");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].queryValue("offset"), "0");
    // The offset is the number of shows already loaded: 0 when the list opens, 2 after the first
    // page. The grid continues by record time instead.
    EXPECT_EQ(sent[1].queryValue("offset"), "2");
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);

    auto cell = std::dynamic_pointer_cast<BabyShowSelectionCell>(list->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    // Goes in where the buttons under a card report their taps, with the tag telling which one was
    // pressed.
    cell->operationBGViewBtnAction(BabyShowSelectionCell::kLikeTag);
    settle();
    EXPECT_EQ(cell->likeButton()->currentTitle(), "5");
    EXPECT_TRUE(list->dataSource()[0]->liked);
    cell->operationBGViewBtnAction(BabyShowSelectionCell::kLikeTag);
    settle();
    // Neither raised to 6 nor overwritten with -1 by the second tap.
    EXPECT_EQ(list->dataSource()[0]->likeCount, 5);
    EXPECT_EQ(hudTexts(), std::vector<std::string> { "已经支持过啦~" });
}

// A card the table hands another show keeps its picture and reply views but
// shows exactly the new show, laid out as a new card would be, and its taps
// act on the new show.
TEST_F(ShowListsTest, AReusedCardShowsExactlyItsNewShowAndActsOnIt)
{
    platform::UIScreen::mainScreen().setBounds({ 0, 0, 320, 568 });
    signInAs(Who::Parent);
    // Builds every id and count from the show's id, so a value left over from another show is
    // recognisable. Show 3 with two replies has sender 303, replies 301 and 302 by senders 31 and
    // 32, and like counts 4 and 5.
    auto makeShow = [](int64_t id, size_t pictures, size_t replies) {
        auto show = std::make_shared<GenLuMoShowSimpleDTO>();
        show->sid = id;
        show->senderId = 300 + id;
        show->senderName = "家长" + std::to_string(id);
        show->content = "内容" + std::to_string(id);
        for (size_t p = 0; p < pictures; ++p)
            show->pictures.push_back("/files/" + std::to_string(id) + "_" + std::to_string(p) + ".jpg");
        for (size_t r = 1; r <= replies; ++r) {
            auto reply = std::make_shared<GenLuMoShowReplyDTO>();
            reply->sid = id * 100 + static_cast<int64_t>(r);
            reply->senderId = id * 10 + static_cast<int64_t>(r);
            reply->senderName = "回复人" + std::to_string(reply->senderId);
            // The second reply is long enough to wrap, so the blocks differ in height and a fixed
            // step between them would be noticed.
            reply->content = std::string(r == 1 ? "很棒" : "第二条回复写得长一些，占两行也不奇怪，看看高度对不对") + std::to_string(id);
            reply->likeCount = static_cast<int32_t>(id + r);
            show->replys.push_back(std::move(reply));
        }
        return show;
    };
    auto list = std::make_shared<BabyShowSelectionController>();
    showInStack(list);
    // Starts with the fullest card, nine pictures and two replies, so that later shows have views
    // to take away.
    list->pageArrived(true, true, std::vector { makeShow(1, 9, 2) });
    list->tableView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<BabyShowSelectionCell>(list->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);

    // What a new card shows for the show: each picture at its square, each
    // reply's block under the one before, the card as high as its row.
    auto expectShows = [&](const GenLuMoShowSimpleDTO& show) {
        const size_t pictures = std::min<size_t>(show.pictures.size(), 9);
        const double side = BabyShowSelectionCell::pictureSide(pictures, 320);
        const size_t perRow = pictures == 1 ? 1 : (pictures == 2 || pictures == 4) ? 2 : 3;
        const auto& shownPictures = cell->imgBgView()->subviews();
        ASSERT_EQ(shownPictures.size(), pictures) << show.sid;
        EXPECT_EQ(cell->imgBgView()->isHidden(), pictures == 0);
        for (size_t i = 0; i < pictures; ++i) {
            EXPECT_EQ(shownPictures[i]->tag(), static_cast<int64_t>(i));
            EXPECT_EQ(shownPictures[i]->frame(),
                platform::CGRect(static_cast<double>(i % perRow) * (side + 5), static_cast<double>(i / perRow) * (side + 5), side, side))
                << show.sid << " picture " << i;
        }
        const auto& shownReplies = cell->commentBGView()->subviews();
        ASSERT_EQ(shownReplies.size(), show.replys.size()) << show.sid;
        EXPECT_EQ(cell->commentBGView()->isHidden(), show.replys.empty());
        double top = 0;
        for (size_t k = 0; k < show.replys.size(); ++k) {
            const auto& reply = *show.replys[k];
            // Reply tags count from 1, not 0, as do the avatar and like tags used further down.
            EXPECT_EQ(shownReplies[k]->tag(), BabyShowSelectionCell::kReplyViewTag + static_cast<int64_t>(k) + 1);
            EXPECT_DOUBLE_EQ(shownReplies[k]->frame().minY(), top);
            // 320 - 93 = 227, the same column rule that gives 282 on a screen 375 wide.
            const double textHeight = MyHelper::textFrameWithString(reply.content, 320 - 93, 13).height;
            EXPECT_DOUBLE_EQ(shownReplies[k]->frame().height(), textHeight + 72);
            // Blocks follow each other without a gap, so each begins exactly where the measured
            // height of the one before ends.
            top += textHeight + 72;
            const std::string text = platform::shownText(*shownReplies[k]);
            for (const auto& part : { reply.senderName, reply.content, "♥ " + std::to_string(reply.likeCount) })
                EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        }
        // The row is 10 higher than the card's background. The model is taken from the cell, so
        // its laid-out height is held against the show it really carries.
        EXPECT_DOUBLE_EQ(cell->bgView()->frame().height() + 10, BabyShowSelectionCell::heightCellWithModel(cell->tempSimpleDTO()));
    };
    expectShows(*list->dataSource()[0]);

    std::vector<int64_t> profiles;
    // Records the ids instead of opening a profile. It is set once and has to go on working
    // through the configurations that follow.
    cell->profileCardLinkHandler = [&profiles](int64_t userId) { profiles.push_back(userId); };
    auto one = makeShow(2, 1, 0);
    cell->configModel(one);
    expectShows(*one);
    // The picture view served show 1 before. The browser must now offer one photo, the one of show
    // 2, and not the earlier nine.
    ASSERT_TRUE(cell->imgBgView()->subviews()[0]->tap());
    settle();
    auto browser = std::dynamic_pointer_cast<ZoviPhotoBrowser>(navigation->topViewController());
    ASSERT_TRUE(browser);
    ASSERT_EQ(list->numberOfPhotosInPhotoBrowser(*browser), 1u);
    auto photo = std::dynamic_pointer_cast<ZoviPhoto>(list->photoBrowserPhotoAtIndex(*browser, 0));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->photoURL(), MyHelper::createImageUrl("/files/2_0.jpg", 0));
    // Back to the list, so the remaining taps happen with the card's own screen on top.
    navigation->popViewControllerAnimated(false);
    settle();

    auto three = makeShow(3, 3, 2);
    auto nine = makeShow(4, 12, 1);
    // Goes up and down in both respects: pictures from 3 to 9 (twelve given, nine shown) and back
    // to 3, replies from 2 to 1 and back to 2.
    for (const auto& show : { three, nine, three }) {
        cell->configModel(show);
        expectShows(*show);
    }
    answer("POST", "/api/rest/lumo/show/v40/reply/301/liked", { ScriptedReply::text("ok") });
    // The second reply's avatar, so sender 3 * 10 + 2 = 32. The like below goes to the first
    // reply, whose id is 301.
    ASSERT_TRUE(cell->commentBGView()->viewWithTag(BabyShowSelectionCell::kAvatarTag + 2)->tap());
    ASSERT_TRUE(cell->commentBGView()->viewWithTag(BabyShowSelectionCell::kReplyLikeTag + 1)->tap());
    settle();
    EXPECT_EQ(profiles, std::vector<int64_t> { 32 });
    EXPECT_EQ(requestsTo("POST", "/api/rest/lumo/show/v40/reply/301/liked").size(), 1u);
    // The reply "ok" carries no number, so the count is raised locally from 3 + 1 = 4 to 5.
    EXPECT_EQ(three->replys[0]->likeCount, 5);
    // Looks at the first block by itself, because the second reply has had 5 likes from the start
    // and would match as well.
    EXPECT_NE(platform::shownText(*cell->commentBGView()->subviews()[0]).find("♥ 5"), std::string::npos);
}

TEST_F(ShowListsTest, PhoneLinksDialOnlyDigitsAndALeadingPlus)
{
    // Spaces and hyphens are dropped and a plus is kept at the front. Any other character, or a
    // plus further in, refuses the whole link instead of dialling part of it, and so does a link
    // without digits.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases {
        { "138-0000-0001", "13800000001" }, { "+86 138 0000 0001", "+8613800000001" }, { "010-1234;5678", std::nullopt },
        { "12+34", std::nullopt }, { "", std::nullopt }, { "+", std::nullopt } };
    for (const auto& [link, number] : cases)
        EXPECT_EQ(BabyShowSelectionCell::dialledNumber(link), number) << link;
}

TEST_F(ShowListsTest, SharingWithoutAKeyOpensNoPanel)
{
    signInAs(Who::Parent);
    // The show's id 7 is part of the path, so this failure answers the key request for exactly the
    // show shared below.
    answer("PUT", "/api/rest/v1/share/baby_show/7/0", { ScriptedReply::error(500, 500, "忙") });
    auto list = std::make_shared<BabyShowSelectionController>();
    showInStack(list);
    auto show = std::make_shared<GenLuMoShowSimpleDTO>();
    show->sid = 7;
    list->sharedLuMoShow(show);
    settle();
    EXPECT_EQ(hudTexts(), std::vector<std::string> { "分享失败" });
}

TEST_F(ShowListsTest, RankSectionsAndTileSizes)
{
    std::vector<std::shared_ptr<GenChildShowRank>> reply;
    for (int i = 0; i < 10; ++i)
        reply.push_back(std::make_shared<GenChildShowRank>());
    struct Case {
        size_t entries;
        std::vector<size_t> sections;
    };
    // The first place has a section to itself, the next two share one and the rest follow in a
    // third. Sections without entries are left out: three entries give two sections, and none give
    // none.
    for (const auto& c : std::vector<Case> { { 0, {} }, { 1, { 1 } }, { 3, { 1, 2 } }, { 10, { 1, 2, 7 } } }) {
        auto sections = RankListCollectionViewController::sectionsOf({ reply.begin(), reply.begin() + static_cast<long>(c.entries) });
        std::vector<size_t> sizes;
        for (const auto& section : sections)
            sizes.push_back(section.size());
        EXPECT_EQ(sizes, c.sections) << c.entries;
        // back() on an empty vector is undefined, so the case without entries is skipped.
        if (!sections.empty()) {
            // Ranks start at 1 and run on across the sections: with ten entries, the last one in
            // the third section has rank 10, not 7.
            EXPECT_EQ(sections.back().back()->rank, static_cast<int64_t>(c.entries));
        }
    }
    auto size = [](int64_t section, double width) { return RankListCollectionViewController::itemSizeForSection(section, width); };
    EXPECT_EQ(size(0, 320), (platform::CGSize { 310, 180 }));
    EXPECT_EQ(size(1, 320), (platform::CGSize { 152, 100 }));
    // Three across with four gaps of 5: (320 - 20) / 3 = 100, and at 375 it is (375 - 20) / 3,
    // about 118.33.
    EXPECT_EQ(size(2, 320), (platform::CGSize { 100, 100 }));
    // Heights grow with the screen from their values at 320: 180 * 375 / 320 is about 210.94, and
    // 100 * 375 / 320 about 117.19.
    EXPECT_NEAR(size(0, 375).height, 210.94, 0.01);
    EXPECT_NEAR(size(1, 375).height, 117.19, 0.01);
    EXPECT_NEAR(size(2, 375).width, 118.33, 0.01);
}

TEST_F(ShowListsTest, AGuestTappingARankTileIsAskedToSignIn)
{
    json entry { { "childId", 5 }, { "childName", "小明" }, { "childPicture", "" }, { "childBirthday", 0 }, { "childRecrodPicture", "" }, { "total", 1 }, { "sevenDayTotal", 2 } };
    answer("GET", "/api/rest/lumo/show/v40/rank", { ScriptedReply::json(json::array({ entry })) });
    // No sign-in here: SetUp has already left the test with a guest.
    auto rank = std::make_shared<RankListCollectionViewController>();
    showInStack(rank);
    ASSERT_EQ(rank->dataSource().size(), 1u);
    rank->collectionViewDidSelectItemAtIndexPath(*rank->collectionView(), platform::NSIndexPath::indexPathForItem(0, 0));
    settle();
    // The rank list is still the one screen in the stack, so the tap pushed nothing.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(ShowListsTest, TopicsReloadWithoutDoublesAndOpenTheChannelGrid)
{
    platform::UIScreen::mainScreen().setBounds({ 0, 0, 320, 568 });
    json topic { { "channelId", 12 }, { "topicName", "亲子手工" }, { "topicImage1", "/files/1.jpg" }, { "topicImage2", "" }, { "topicImage3", "" },
        { "topicImage4", "" }, { "topicImage5", "" }, { "topicImage6", "" }, { "topicImagesCount", 12 } };
    answer("GET", "/api/rest/lumo/show/v40/specialtopic", { ScriptedReply::json(json::array({ topic })) });
    auto topics = std::make_shared<BabyShowTopicsController>();
    showInStack(topics);
    // Two more loads after the one on opening, all answered with the same topic. The page has to
    // replace the list: appending would give three rows.
    topics->headerRefresh();
    settle();
    topics->headerRefresh();
    settle();
    ASSERT_EQ(topics->dataSource().size(), 1u);
    // The height can be asked without a model.
    EXPECT_DOUBLE_EQ(BabyShowTopicsCell::heightCellWithModel(nullptr), 148.5);
    auto cell = std::dynamic_pointer_cast<BabyShowTopicsCell>(topics->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    // The number comes from topicImagesCount, not from the pictures sent, of which there is one.
    EXPECT_EQ(cell->countLabel()->text(), "12张");
    topics->tableViewDidSelectRowAtIndexPath(*topics->tableView(), platform::NSIndexPath::indexPathForRow(0, 0));
    settle();
    auto grid = std::dynamic_pointer_cast<ChildShowCollectionViewController>(navigation->topViewController());
    ASSERT_TRUE(grid);
    // Both come from the topic tapped: its channel narrows the grid and its name becomes the
    // title.
    EXPECT_EQ(grid->channelId(), 12);
    EXPECT_EQ(grid->title(), "亲子手工");
}

TEST_F(ShowListsTest, TheOlderTopicListIsOfferedBelowTheSpecialTopicsAndOpensTheTopicsGrid)
{
    platform::UIScreen::mainScreen().setBounds({ 0, 0, 320, 568 });
    json topic { { "topicName", "成长日记" }, { "topicImage1", "/files/1.jpg" }, { "topicImage2", "/files/2.jpg" }, { "topicImage3", "" },
        { "topicImage4", "" }, { "topicImage5", "" }, { "topicImage6", "" }, { "topicImagesCount", 12 } };
    const std::string older = "/api/rest/v3/child/show/fetch/topic";
    // The list loads as it opens and meets the error. The topic answers the second load, made by
    // hand below.
    answer("GET", older, { ScriptedReply::error(500, 500, "忙"), ScriptedReply::json(json::array({ topic })) });
    auto topics = std::make_shared<BabyShowTopicsController>();
    showInStack(topics);
    auto offer = std::dynamic_pointer_cast<platform::UIButton>(topics->tableView()->tableFooterView());
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->currentTitle(), "往期话题");
    // Sends the button's own event, so the test covers the wiring from the offer to the new screen
    // too.
    offer->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    settle();
    auto list = std::dynamic_pointer_cast<TopicTableViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    // A failed load hides its HUD and leaves the list empty.
    EXPECT_TRUE(list->dataSource().empty());
    EXPECT_TRUE(platform::ProgressHUD::visibleHUDs().empty());
    list->loadData();
    settle();
    ASSERT_EQ(list->dataSource().size(), 1u);
    EXPECT_DOUBLE_EQ(list->tableViewHeightForRowAtIndexPath(*list->tableView(), { 0, 0 }), 283);
    auto cell = std::dynamic_pointer_cast<TopicTableViewCell>(list->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    // The hash signs belong to the label alone: the grid opened below receives the bare topic.
    EXPECT_EQ(cell->topicLabel()->text(), "#成长日记#");
    EXPECT_EQ(cell->countLabel()->text(), "12张");
    list->tableViewDidSelectRowAtIndexPath(*list->tableView(), platform::NSIndexPath::indexPathForRow(0, 0));
    settle();
    auto grid = std::dynamic_pointer_cast<ChildShowCollectionViewController>(navigation->topViewController());
    ASSERT_TRUE(grid);
    // These topics have no channel, so the grid is narrowed by topic text, unlike the special
    // topics' grid, which goes by channel id.
    EXPECT_EQ(grid->topic(), std::optional<std::string>("成长日记"));
    EXPECT_EQ(grid->showType(), 1);
}

}
}
