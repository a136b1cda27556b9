// The channel editor: its drop slots (fixed slots, outside the area, below
// the last chip), moves between the groups, drags that end anywhere, when it
// saves and what it hands back to the pager.
#include "topics_test_support.h"

#include "app/features/topics/change_topic_chanel_view_controller.h"

namespace sprout {
namespace {

// The editor reads its circles from the first path and posts the whole list to the second. The
// tests script and count requests by these exact strings.
const std::string kAll = std::string(kTopicsBase) + "/menus/all";
const std::string kSave = std::string(kTopicsBase) + "/menu/save";

class ChannelEditorTest : public TopicsScreenTest {
protected:
    // The base set-up runs first. Circles 1 to 4 are joined and 5 and 6 are not. 固定 and 饮食 are
    // sent as not editeable, so each group holds one fixed circle.
    void SetUp() override
    {
        TopicsScreenTest::SetUp();
        backend.on("GET", kAll,
            ScriptedReply::json({ circle(1, "固定", true, 0, false), circle(2, "育儿", true), circle(3, "手工", true), circle(4, "生活", true),
                circle(5, "绘本", false), circle(6, "饮食", false, 0, false) }));
        // The save's reply differs on purpose from what any test posts: two circles, 手工 before 育儿.
        // A test can thus tell the server's list from the one the editor sent.
        backend.on("POST", kSave, ScriptedReply::json({ circle(3, "手工", true), circle(2, "育儿", false) }));
    }

    // Presents an editor over an empty root screen and settles, so the scripted circles have
    // arrived before a test reads the groups. A script that differs from the set-up's must
    // therefore be in place before this call. The default circle, 3, is 手工, at index 2 of the
    // joined ones.
    std::shared_ptr<ChangeTopicChanelViewController> openEditor(int64_t current = 3)
    {
        auto root = std::make_shared<platform::UIViewController>();
        show(root);
        auto editor = std::make_shared<ChangeTopicChanelViewController>();
        auto circleOnScreen = std::make_shared<TopicCircleMenu>();
        circleOnScreen->topicMenuId = current;
        editor->setCurrentTopicGroup(circleOnScreen);
        editor->selectDiscoverCloumnBolck = [this](const std::shared_ptr<TopicCircleMenu>&, int64_t index) { selected.push_back(index); };
        // Keeps the last list handed over and counts the calls, so a second hand-over would show
        // in the count.
        editor->updateCloumnHandler = [this](bool, const std::shared_ptr<void>&, const std::vector<std::shared_ptr<TopicCircleMenu>>& list) {
            handed = list;
            ++handedCount;
        };
        root->presentViewController(editor, false);
        settle();
        return editor;
    }

    static std::vector<std::string> names(const std::vector<std::shared_ptr<TopicCircleMenu>>& list)
    {
        std::vector<std::string> out;
        for (const auto& circle : list)
            out.push_back(circle->name);
        return out;
    }

    static platform::CGPoint centreOf(const platform::CGRect& rect) { return { rect.minX() + rect.width() / 2, rect.minY() + rect.height() / 2 }; }

    std::vector<int64_t> selected;
    std::vector<std::shared_ptr<TopicCircleMenu>> handed;
    int handedCount = 0;
};

// The groups follow the joined flag and keep the server's order.
TEST_F(ChannelEditorTest, LoadsBothGroupsAndMarksTheCircleOnScreen)
{
    auto editor = openEditor();
    EXPECT_EQ(names(editor->topDataSource()), (std::vector<std::string> { "固定", "育儿", "手工", "生活" }));
    EXPECT_EQ(names(editor->bottomDataSource()), (std::vector<std::string> { "绘本", "饮食" }));
    // Only joined fixed circles count here: 固定 does, while 饮食 is fixed but lies in the other
    // group.
    EXPECT_EQ(editor->cannotMoveCount(), 1);
    // Index 2 is 手工, the circle passed in as the one on screen, so it takes the highlight colour.
    // The fixed circle at index 0 is grey.
    EXPECT_EQ(editor->topViewArr()[2]->contentLabel()->textColor(), platform::UIColor::rgb(248, 102, 66));
    EXPECT_EQ(editor->topViewArr()[0]->contentLabel()->textColor(), platform::UIColor::rgb(192, 192, 192));
    // Three or fewer other circles take one row without the extra 30.
    EXPECT_NEAR(editor->bottomHeight(), ChangeTopicChanelViewController::chipHeight(), 0.001);
    EXPECT_FALSE(editor->haveChangeChanel());
}

// The top chips start at x 5 and y 35, and a slot is one chip wide. A point at 5 + w * 1.5 lies
// one and a half chips into the row, so it is in slot 1, and 5 + w * 3.5 is in slot 3. Slot 0
// gives nothing because 固定 holds it.
TEST_F(ChannelEditorTest, DropSlotsSkipTheFixedOnesAndTheOutside)
{
    auto editor = openEditor();
    const double w = ChangeTopicChanelViewController::chipWidth();
    const double h = ChangeTopicChanelViewController::chipHeight();
    struct Case {
        platform::CGPoint point;
        std::optional<int64_t> slot;
    };
    const Case cases[] = {
        { { 5 + w / 2, 35 + h / 2 }, std::nullopt },         // over the fixed circle's slot
        { { 5 + w * 1.5, 35 + h / 2 }, 1 },                  // second slot
        { { 5 + w * 3.5, 35 + h / 2 }, 3 },                  // last of the row
        { { 2, 35 + h / 2 }, std::nullopt },                 // left of the area
        { { 5 + w * 1.5, 20 }, std::nullopt },               // above it
        { { 5 + w * 1.5, 35 + h + 40 }, std::nullopt },      // below the joined rows
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor->slotAtPoint(c.point), c.slot) << c.point.x << "," << c.point.y;
}

// One editor goes through three drags in a row, so each starts from the order the last one left.
// The second argument of endDrag tells whether the drag was cancelled.
TEST_F(ChannelEditorTest, DragsLandOnTheirSlotOrGoBack)
{
    auto editor = openEditor();
    const auto chip = editor->topViewArr()[1]; // 育儿
    // Onto the fixed slot: it goes back where it came from.
    editor->beginDrag(chip, centreOf(chip->frame()), true);
    // This first drag begins outside edit mode with true as its last argument, and the editor is
    // editing afterwards. The later drags pass false, as editing is already on.
    EXPECT_TRUE(editor->isEditing());
    editor->moveDrag(centreOf(editor->topChipFrame(0)));
    editor->endDrag(centreOf(editor->topChipFrame(0)), false);
    settle();
    EXPECT_EQ(names(editor->topDataSource()), (std::vector<std::string> { "固定", "育儿", "手工", "生活" }));
    // Onto the last slot.
    editor->beginDrag(chip, centreOf(chip->frame()), false);
    // Going from slot 1 to slot 3 moves 手工 and 生活 one place towards the head, which leaves 育儿
    // last.
    editor->moveDrag(centreOf(editor->topChipFrame(3)));
    editor->endDrag(centreOf(editor->topChipFrame(3)), false);
    settle();
    EXPECT_EQ(names(editor->topDataSource()), (std::vector<std::string> { "固定", "手工", "生活", "育儿" }));
    // A cancelled drag leaves no placeholder and no missing chip.
    const auto other = editor->topViewArr()[1];
    // Index 1 now holds 手工. It is carried over slot 2 before the cancel, so the order has to be
    // put back, not merely left alone.
    editor->beginDrag(other, centreOf(other->frame()), false);
    editor->moveDrag(centreOf(editor->topChipFrame(2)));
    editor->endDrag(centreOf(editor->topChipFrame(2)), true);
    settle();
    EXPECT_EQ(names(editor->topDataSource()), (std::vector<std::string> { "固定", "手工", "生活", "育儿" }));
    EXPECT_EQ(editor->topViewArr().size(), 4u);
    // The cancelled drag does not wipe out the change made by the one before it.
    EXPECT_TRUE(editor->haveChangeChanel());
}

// Edit mode has to be on first: there a tap on a top chip moves it out, while outside it the same
// tap chooses the circle and closes with a save.
TEST_F(ChannelEditorTest, MovesBetweenGroupsKeepTheFixedRule)
{
    auto editor = openEditor();
    editor->editOrderAct();
    editor->topTapAct(editor->topViewArr()[1]); // 育儿 leaves
    // A circle that leaves goes to the head of the other group, which shifts 绘本 to index 1 and 饮食
    // to index 2 for the taps below.
    EXPECT_EQ(names(editor->bottomDataSource()), (std::vector<std::string> { "育儿", "绘本", "饮食" }));
    // A fixed circle cannot leave.
    editor->defaultTopTap(editor->topViewArr()[0]);
    editor->topTapAct(editor->topViewArr()[0]);
    EXPECT_EQ(names(editor->topDataSource()).front(), "固定");
    // A fixed circle coming up joins the fixed ones at the head.
    editor->bottomTapAct(editor->bottomViewArr()[2]);
    // 饮食 goes in at index 1, right behind 固定 and ahead of the movable circles, so the fixed ones
    // stay together and their count rises from 1 to 2.
    EXPECT_EQ(names(editor->topDataSource()), (std::vector<std::string> { "固定", "饮食", "手工", "生活" }));
    EXPECT_EQ(editor->cannotMoveCount(), 2);
    editor->bottomTapAct(editor->bottomViewArr()[1]); // 绘本 comes up at the end
    EXPECT_EQ(names(editor->topDataSource()).back(), "绘本");
    EXPECT_TRUE(editor->topDataSource().back()->joined);
    // Four or more other circles make the bottom rows + 30.
    EXPECT_EQ(editor->bottomDataSource().size(), 1u);
}

TEST_F(ChannelEditorTest, ClosingWithoutAChangeSendsNoSave)
{
    auto editor = openEditor();
    editor->closeButtonAct();
    settle();
    EXPECT_EQ(requestCount("POST", kSave), 0);
    EXPECT_TRUE(selected.empty());
}

// The index handed on is the circle's place in the joined list at closing time, not at opening. 手工
// opened at index 2, and once 育儿 has left it is at index 1.
TEST_F(ChannelEditorTest, ClosingAfterAChangeSavesAndShowsTheCircleOnScreen)
{
    auto editor = openEditor();
    editor->editOrderAct();
    editor->topTapAct(editor->topViewArr()[1]); // 育儿 leaves; 手工 is now second
    editor->closeButtonAct();
    settle();
    // Leaving edit mode was not asked for: only the close saves.
    EXPECT_EQ(requestCount("POST", kSave), 1);
    EXPECT_EQ(selected, (std::vector<int64_t> { 1 }));
}

// The first editOrderAct enters edit mode and the second leaves it. Nothing was moved in between,
// yet leaving still sends one save.
TEST_F(ChannelEditorTest, LeavingEditModeSavesTheWholeListAndHandsItBack)
{
    auto editor = openEditor();
    editor->editOrderAct();
    EXPECT_EQ(editor->editButton()->currentTitle(), "完成");
    EXPECT_FALSE(editor->editHint()->isHidden());
    editor->editOrderAct();
    settle();
    auto saves = requestsOf("POST", kSave);
    ASSERT_EQ(saves.size(), 1u);
    auto body = saves[0].jsonBody();
    ASSERT_TRUE(body.is_array());
    // The body holds the joined circles first and the others after them, so index 4 is 绘本, the
    // first that is not joined.
    ASSERT_EQ(body.size(), 6u);
    EXPECT_EQ(body[0]["id"], 1);
    EXPECT_EQ(body[0]["editeable"], false);
    EXPECT_EQ(body[4]["id"], 5);
    EXPECT_EQ(body[4]["joined"], false);
    for (const char* key : { "id", "name", "joined", "editeable", "showType", "website", "isSelected", "isEdit" })
        EXPECT_TRUE(body[2].contains(key)) << key;
    EXPECT_EQ(handedCount, 1);
    // The list handed back is the server's reply to the save, not the six circles that were sent.
    EXPECT_EQ(names(handed), (std::vector<std::string> { "手工", "育儿" }));
}

// Edit mode is off here, so the tap chooses the circle. It saves although nothing changed, and
// index 2 is the place of 手工.
TEST_F(ChannelEditorTest, ChoosingAJoinedCircleSavesAndShowsItsPage)
{
    auto editor = openEditor();
    editor->topTapAct(editor->topViewArr()[2]);
    settle();
    EXPECT_EQ(requestCount("POST", kSave), 1);
    EXPECT_EQ(selected, (std::vector<int64_t> { 2 }));
}

TEST_F(ChannelEditorTest, AFailedLoadStillOffersTheCloseButton)
{
    // The set-up has already scripted a good reply for this path, and replies to one path are used
    // in order, so it has to go before the error is added.
    backend.clearScript();
    backend.on("GET", kAll, ScriptedReply::error(500, 500, ""));
    auto editor = openEditor();
    ASSERT_TRUE(editor->closeButton());
    EXPECT_TRUE(editor->closeButton()->isReachable());
    EXPECT_TRUE(editor->topViewArr().empty());
}

}
}
