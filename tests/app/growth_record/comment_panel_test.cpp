/*
 * Checks the comment panel of a growth record: its header, visitor strip, like and report buttons,
 * and the list of comments with its paging and menus. The panel tests script the visitor and reply
 * fetches, open a panel on a made-up record, and read both the views and the calls that a
 * recording delegate has collected. The row tests need no panel and compare a comment cell's
 * layout with the height computed for its row.
 */
#include "growth_record_test_support.h"

#include "app/features/growth_record/comment_view.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/driver.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measure.h"

namespace sprout {
namespace {

// Records the calls the panel makes to its delegate, with ids in call order, so a test can compare
// whole lists and notice an extra call as well as a missing one.
class PanelReceiver : public CommentViewDelegate {
public:
    void jumpToChildShowHomePage(int64_t childId, int64_t userId) override { homes.emplace_back(childId, userId); }
    void sendDeleteAndReportChildComment(int64_t replyId, int64_t userId) override { menus.emplace_back(replyId, userId); }
    void likeChildShow(int64_t recordId) override { likes.push_back(recordId); }
    void checkMoreVisitor(const std::shared_ptr<ChildShowModel>&) override { ++moreVisitors; }
    std::vector<std::pair<int64_t, int64_t>> homes;
    std::vector<std::pair<int64_t, int64_t>> menus;
    std::vector<int64_t> likes;
    int moreVisitors { 0 };
};

class CommentPanelTest : public GrowthRecordScreenTest {
protected:
    // Model and delegate are set before setUp(), which needs the record to build the header and to
    // start the fetches. A test must therefore script its replies before it calls this.
    std::shared_ptr<CommentView> openPanel(std::shared_ptr<ChildShowModel> show)
    {
        auto panel = std::make_shared<CommentView>(platform::CGRect { 0, 0, 320, 500 });
        panel->model = std::move(show);
        panel->delegate = receiver;
        navigation->topViewController()->view()->addSubview(panel);
        panel->setUp(CommentView::kRecordMode);
        settle();
        return panel;
    }

    // The record id is fixed at 15014, the number in the scripted paths. The recorder and the
    // child vary, since the report button depends on them. The like count is text, not a number.
    static std::shared_ptr<ChildShowModel> show(int64_t recorderId, int64_t childId, size_t pictures)
    {
        auto model = std::make_shared<ChildShowModel>();
        model->recordId = 15014;
        model->childId = childId;
        model->recorderId = recorderId;
        model->recorderName = "王丽";
        model->zanNum = "7";
        model->pictures.assign(pictures, "/p.png");
        return model;
    }

    // Held by the fixture, so the receiver lives through the whole test however the panel keeps
    // its delegate.
    std::shared_ptr<PanelReceiver> receiver = std::make_shared<PanelReceiver>();
};

TEST(CommentRows, NamesAvatarAndHeight)
{
    ChildRecordReply reply;
    reply.userId = 5;
    reply.replyUserId = 6;
    reply.userName = "甲";
    reply.content = "好";
    // With an author's name the row shows the author, user 5, even though replyUserId is set;
    // without a replyUserName there is no parent name and the reply label stays hidden.
    auto plain = CommentModel::fromReply(reply);
    EXPECT_EQ(plain->userName, "甲");
    EXPECT_FALSE(plain->parentName.has_value());
    auto cell = LMTableViewCell::create<CellForComment>(platform::UITableViewCellStyle::Default, "c");
    cell->configureModel(plain);
    EXPECT_TRUE(cell->replyLabel->isHidden());
    EXPECT_EQ(cell->shownUserId(), 5);

    reply.userName.clear();
    reply.replyUserName = "乙";
    // Now only the answered person has a name. The same cell must hide the author's label, show
    // the reply label and switch to user 6, which is also the id its avatar passes on when tapped.
    auto answeredOnly = CommentModel::fromReply(reply);
    cell->configureModel(answeredOnly);
    EXPECT_TRUE(cell->peopleA->isHidden());
    EXPECT_FALSE(cell->replyLabel->isHidden());
    EXPECT_EQ(cell->shownUserId(), 6);
    std::vector<int64_t> taps;
    cell->headerClickBlock = [&taps](int64_t id) { taps.push_back(id); };
    ASSERT_TRUE(cell->header->tap());
    EXPECT_EQ(taps, (std::vector<int64_t> { 6 }));
    // The row is the text's height, measured in 12 point type at the screen width less 60, plus 75
    // for the rest. One line of 14 points gives 89.
    const double line = MyHelper::textFrameWithString("好", static_cast<float>(platform::UIScreen::mainScreen().bounds().size.width - 60), 12).height;
    EXPECT_DOUBLE_EQ(CellForComment::heightForCellWithModel(*answeredOnly), line + 75);
}

// A comment's label holds every line it draws, and its row no more: the
// text is measured at the width it is drawn at. Seventeen families and a
// letter pass the label's 260 points by less than a point, where a wider
// measure took one line and the label drew two.
TEST(CommentRows, ACommentsLabelAndRowHoldTheLinesItDraws)
{
    std::string families;
    for (int i = 0; i < 17; ++i)
        families += "👨‍👩‍👧";
    // The Thai text puts spaces between phrases rather than words, so its line breaks cannot be
    // found from spaces alone. The single character at the end makes the reused cell shrink back
    // after longer texts.
    const std::string texts[] = { families + "a", "สวัสดีครับ คุณครูสมชาย ใจดี พรุ่งนี้ลูกไปโรงเรียนสายนิดหน่อยครับ", "好" };
    auto cell = LMTableViewCell::create<CellForComment>(platform::UITableViewCellStyle::Default, "c");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ChildRecordReply reply;
        reply.content = text;
        reply.userName = "甲";
        auto comment = CommentModel::fromReply(reply);
        cell->configureModel(comment);
        const auto& label = *cell->contentLabel;
        // The lines are counted with the label's own font and width, so the expected value does
        // not rest on the height under test. Two lines make a label of 28 and a row of 28 + 75 =
        // 103.
        const size_t drawn = platform::wrapText(label.text(), label.font(), label.frame().width()).size();
        EXPECT_DOUBLE_EQ(label.frame().height(), double(drawn) * 14);
        EXPECT_DOUBLE_EQ(CellForComment::heightForCellWithModel(*comment), double(drawn) * 14 + 75);
    }
    // Guards the test data: the first text must still fit one line at 265 points. If the font's
    // widths changed, the edge case could vanish without any other check noticing.
    EXPECT_EQ(platform::wrapText(texts[0], platform::UIFont::systemFontOfSize(12), 265).size(), 1u) << "the case at the edge is in the table";
}

TEST_F(CommentPanelTest, HeaderVisitorsCommentsAndLike)
{
    const std::string visitors = "/api/rest/v2/child/show/fetch/visitor/15014/0";
    auto list = nlohmann::json::array();
    // User ids run from 100 to 109, so the strip starts with 109 and its eighth avatar would be
    // 102. The ninth view is the more button, at index 8.
    for (int i = 0; i < 10; ++i)
        list.push_back({ { "userId", 100 + i }, { "createTime", 1000 - i } });
    backend.on("GET", visitors, ScriptedReply::json(list));
    backend.on("GET", "/api/rest/v2/child/show/fetch/reply/15014/0", ScriptedReply::json(nlohmann::json::array()));
    backend.on("PUT", "/api/rest/v2/child/show/flowers/15014", ScriptedReply::text("8"));
    auto panel = openPanel(show(1001, kRecordStrangerChild, 5));
    EXPECT_TRUE(panel->hasReportButton());
    // Opening the panel reports the visit by itself, exactly once.
    EXPECT_EQ(requestsTo("POST", "/api/rest/v2/child/show/visitor/15014").size(), 1u);
    // Ten visitors: eight avatars from the last one, then the more button.
    auto strip = panel->visitorView()->subviews();
    ASSERT_EQ(strip.size(), 9u);
    EXPECT_EQ(strip[0]->tag(), 109);
    ASSERT_TRUE(std::static_pointer_cast<platform::UIButton>(strip[0])->tap());
    ASSERT_TRUE(std::static_pointer_cast<platform::UIButton>(strip[8])->tap());
    // A visitor's home is opened by user id alone, with 0 as the child id.
    EXPECT_EQ(receiver->homes, (std::vector<std::pair<int64_t, int64_t>> { { 0, 109 } }));
    EXPECT_EQ(receiver->moreVisitors, 1);
    // No comments at all: the invitation to comment, no load-more footer.
    auto footer = std::dynamic_pointer_cast<platform::UILabel>(panel->tableView()->tableFooterView());
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), "亲，给个评论吧");
    EXPECT_TRUE(panel->tableView()->refreshFooter()->isHidden());

    // The title changes from the model's 7 to 8 once the request has been answered, and the
    // delegate hears the record's id.
    panel->like();
    settle();
    EXPECT_EQ(panel->likeButton()->currentTitle(), " 喜欢(8)");
    EXPECT_EQ(receiver->likes, (std::vector<int64_t> { 15014 }));
}

// A teacher's sign-in lists the class's children, but their records are the
// families': a teacher may report them, and not the ones she wrote.
TEST_F(CommentPanelTest, ReportOffersFollowTheFamilyNotTheTeachersList)
{
    backend.on("GET", "/api/rest/v2/child/show/fetch/visitor/15014/0", ScriptedReply::json(nlohmann::json::array()));
    backend.on("GET", "/api/rest/v2/child/show/fetch/reply/15014/0", ScriptedReply::json(nlohmann::json::array()));
    const int64_t father = 2001;
    EXPECT_FALSE(openPanel(show(father, kRecordChild, 0))->hasReportButton()) << "the family's own record";
    // Changes the signed-in account for the panels opened after this line. The parent's case has
    // to come first, and a fresh panel is opened for each check.
    CloudManager::sharedInstance().currentAccount()->userProfile->userType = 2;
    EXPECT_TRUE(openPanel(show(father, kRecordChild, 0))->hasReportButton()) << "a family's record, to the class's teacher";
    EXPECT_FALSE(openPanel(show(kRecordMe, kRecordChild, 0))->hasReportButton()) << "the teacher's own record";
}

TEST_F(CommentPanelTest, OwnRecordHasNoReportAndCommentsPageByReplyId)
{
    // The visitors fetch fails here, and the strip must still hold a single placeholder text while
    // the comments load on their own.
    backend.on("GET", "/api/rest/v2/child/show/fetch/visitor/15014/0", ScriptedReply::error(500, 500, "坏了"));
    // Comments come with the highest id first. The last one, 40, ends the path of the next page,
    // whose empty reply marks the end of the list.
    backend.on("GET", "/api/rest/v2/child/show/fetch/reply/15014/0",
        ScriptedReply::json({ { { "id", 41 }, { "userId", kRecordMe }, { "userName", "我" }, { "content", "自己的" } },
            { { "id", 40 }, { "userId", 9 }, { "userName", "别人" }, { "content", "别人的" } } }));
    backend.on("GET", "/api/rest/v2/child/show/fetch/reply/15014/40", ScriptedReply::json(nlohmann::json::array()));
    auto panel = openPanel(show(kRecordMe, kRecordChild, 0));
    EXPECT_FALSE(panel->hasReportButton());
    ASSERT_EQ(panel->visitorView()->subviews().size(), 1u);
    EXPECT_EQ(panel->visitorView()->subviews()[0]->displayedText(), "   暂无访客");
    ASSERT_EQ(panel->comment.size(), 2u);
    panel->footerRefresh();
    settle();
    EXPECT_EQ(requestsTo("GET", "/api/rest/v2/child/show/fetch/reply/15014/40").size(), 1u);
    EXPECT_EQ(requestsTo("GET", "/api/rest/v2/child/show/fetch/reply/15014/40")[0].queryValue("pageSize"), "50");
    EXPECT_EQ(panel->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);

    // "删除" on one's own comment, "举报" on another's.
    for (int64_t row : { 0, 1 }) {
        auto cell = std::dynamic_pointer_cast<CellForComment>(panel->tableView()->cellForRowAtIndexPath({ 0, row }));
        ASSERT_NE(cell, nullptr);
        // The row's own code opens the menu, and the choice is then made by calling the popover's
        // callback. Deleting and reporting reach the same delegate method, so the author's id is
        // what tells the two recorded calls apart.
        cell->deleteReplyOrReport({ 10, 10 });
        ASSERT_NE(panel->popoverView(), nullptr);
        EXPECT_EQ(panel->popoverView()->titleArray(), (std::vector<std::string> { row == 0 ? "删除" : "举报" }));
        ASSERT_TRUE(panel->popoverView()->selectRowAtIndex);
        panel->popoverView()->selectRowAtIndex(0);
    }
    EXPECT_EQ(receiver->menus, (std::vector<std::pair<int64_t, int64_t>> { { 41, kRecordMe }, { 40, 9 } }));
    // A recorder's name and a like count alone make no header text.
    EXPECT_EQ(CommentView::headerText(*show(1, 1, 0)), "");
}

}
}
