/*
 * Runs the notice detail screen against scripted replies, from loading and drawing to sharing,
 * replying and opening related screens. Most tests go through openDetail, which scripts the detail
 * reply, pushes the screen over a blank one and lets the work finish; tests that need a flag set
 * before the view exists build the controller themselves. Replies queued for the same path are
 * used in the order they were added, which is how a test scripts a success followed by a failure.
 * Text direction is checked on painted pixels and drawn text pieces, and the rest through the data
 * source, the alerts, the HUD texts and the recorded requests.
 */
#include "notices_albums_test_support.h"

#include "support/view_pixels.h"

#include "app/features/notices_albums/class_notice_cell.h"
#include "app/features/notices_albums/class_notice_delete_view_controller.h"
#include "app/features/notices_albums/class_notice_detail_cell.h"
#include "app/features/notices_albums/class_notice_detail_controller.h"

#include "app/common/class_moment/class_notice_detail_header_view.h"
#include "app/common/comment_bar/comment_tool_view.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/share/general_share_view.h"
#include "app/common/share/inside_forward_select_view_controller.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/driver.h"
#include "platform/ui/drawing.h"
#include "platform/ui/image.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/dump.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_view.h"

#include <map>

namespace sprout {

namespace {

// The same 42 is written out in the three paths below, so a change here has to be made there too.
constexpr int64_t kNoticeId = 42;
const std::string kDetail = "/api/rest/v3/school/class/moment/42/detail";
const std::string kReply = "/api/rest/v3/school/class/moment/5/reply/42";
const std::string kShare = "/api/rest/v1/share/class_moment/42";

// Holds one reply by another member, 601, and one by the signed-in user. The tap tests rely on
// that pair, because the first is answered while the second is offered for deletion. A classId of
// 0 makes it a school notice.
nlohmann::json detailJson(int64_t classId = kNoticesClass, int pictures = 0)
{
    auto json = noticeJson(kNoticeId, 1000, "运动会", "周五运动会", "", classId);
    json["momentPictures"] = nlohmann::json::array();
    for (int i = 0; i < pictures; ++i)
        json["momentPictures"].push_back({ { "picture", "http://pictures.test/20x10/p" + std::to_string(i) + ".png" } });
    json["momentReplys"] = { replyJson(11, 601, "刘妈妈", "收到"), replyJson(12, kNoticesMe, "我自己", "好的") };
    return json;
}

class NoticeDetailTest : public NoticesScreenTest {
protected:
    // The reply is scripted before the push because the screen loads as it appears. On return the
    // load has finished, whether it succeeded or not.
    std::shared_ptr<ClassNoticeDetailController> openDetail(nlohmann::json reply = detailJson())
    {
        backend.on("GET", kDetail, ScriptedReply::json(reply));
        auto detail = std::make_shared<ClassNoticeDetailController>();
        detail->setMomentId(kNoticeId);
        showInStack(std::make_shared<platform::UIViewController>());
        navigation->pushViewController(detail, false);
        settle();
        return detail;
    }

    // Keeps the order of the data source, so index 0 is the top row and comparisons check position
    // as well as content.
    static std::vector<std::string> replyTexts(const ClassNoticeDetailController& detail)
    {
        std::vector<std::string> texts;
        for (const auto& row : detail.dataSource())
            texts.push_back(row->content);
        return texts;
    }

    // The sheet titles offered by the "more" button.
    std::vector<std::string> moreMenu(const std::shared_ptr<ClassNoticeDetailController>& detail)
    {
        detail->moreClick();
        settle();
        auto sheet = std::dynamic_pointer_cast<platform::UIActionSheet>(topAlert());
        if (!sheet)
            return {};
        // Reached when a sheet did open; an empty result from this helper therefore means that the
        // button showed no menu.
        auto titles = sheet->buttonTitles();
        // Dismisses the sheet without choosing anything, so it cannot be taken for the sheet of a
        // later call.
        platform::AlertCenter::shared().answer("取消");
        settle();
        return titles;
    }
};

TEST_F(NoticeDetailTest, LoadShowsHeaderRepliesBarAndMoreButton)
{
    auto detail = openDetail();
    ASSERT_TRUE(detail->model());
    EXPECT_EQ(replyTexts(*detail), (std::vector<std::string> { "收到", "好的" }));
    EXPECT_TRUE(detail->toolView()->superview()) << "the bar shows once the notice has loaded";
    EXPECT_TRUE(detail->navigationItem().rightBarButtonItem());
    EXPECT_EQ(detail->tableView()->tableHeaderView(), detail->noticeDetailHeaderView());
    EXPECT_EQ(detail->noticeDetailHeaderView()->titleLabel()->text(), "运动会");
    EXPECT_EQ(detail->pageName(), "公告详情");
}

TEST_F(NoticeDetailTest, AReplyWrappedBeforeANameKeepsItsEmojiAfterTheNameOnTheSecondLine)
{
    // The reply's paragraph begins in English and runs left to right; its
    // second line begins with the Arabic name, and the emoji typed last
    // stands after the name at the right, not first at the label's left.
    const std::string reply = "We will all be there on Friday with our son محمد 👍🏽";
    auto json = detailJson();
    json["momentReplys"] = { replyJson(11, 601, "刘妈妈", reply) };
    openDetail(json);
    const auto painted = platform::pictureOfScreenWithTexts();
    ASSERT_TRUE(painted.picture && painted.picture->bitmap);
    const platform::Image& bitmap = *painted.picture->bitmap;
    // Pixels per point. Text rectangles are in points and the bitmap in pixels, so coordinates are
    // multiplied by this to read a pixel and divided by it to record a position.
    const double scale = bitmap.width() / platform::UIScreen::mainScreen().bounds().width();
    std::optional<platform::DrawnText> secondLine;
    for (const auto& drawn : painted.texts)
        if (drawn.owner == "UILabel" && drawn.text.starts_with("محمد"))
            secondLine = drawn;
    ASSERT_TRUE(secondLine) << "the reply wraps before the name";
    // The drawn piece must hold the name and the emoji and nothing else, otherwise the colour scan
    // below would measure other words.
    ASSERT_EQ(secondLine->text, "محمد 👍🏽");
    // Starting values that no real position can have, so the assertions after the loop can tell
    // "not found" from a position at the edge.
    double colourLeft = 1e9, blackRight = -1, blackLeft = 1e9;
    const platform::CGRect& line = secondLine->rect;
    for (int y = int(line.minY() * scale); y < int(line.maxY() * scale); ++y)
        for (int x = int(line.minX() * scale); x < int((line.minX() + 260) * scale) && x < bitmap.width(); ++x) {
            const platform::PixelColor pixel = bitmap.pixel(x, y);
            // The gap between the strongest and weakest channel separates the emoji from the text.
            // A pixel of 200, 150, 110 has a gap of 90 and counts as colour; one of 20, 20, 20 has
            // none and counts as black.
            const int darkest = std::min({ pixel.red, pixel.green, pixel.blue });
            const int brightest = std::max({ pixel.red, pixel.green, pixel.blue });
            // Colour is tested before darkness, so a dark emoji pixel such as 90, 40, 10, with a
            // gap of 80, is not taken for part of the name. Light grey edge pixels match neither
            // branch and are ignored.
            if (brightest - darkest > 60)
                colourLeft = std::min(colourLeft, x / scale);
            else if (brightest < 120) {
                blackLeft = std::min(blackLeft, x / scale);
                blackRight = std::max(blackRight, x / scale);
            }
        }
    ASSERT_LT(colourLeft, 1e9) << "the emoji is drawn in colour";
    ASSERT_GE(blackRight, 0) << "the name is drawn";
    EXPECT_GT(colourLeft, blackRight) << "the emoji stands after the name";
    EXPECT_LT(blackLeft, line.minX() + 2) << "the name begins the line at the label's left";
}

TEST_F(NoticeDetailTest, ANumberAfterArabicWordsReadsAlikeInTheCardAndTheDetail)
{
    // The notice's Arabic words fill the card's first line, so its number
    // begins the card's second line; in the detail it stands elsewhere. The
    // paragraph is resolved whole in both: the digits follow Arabic letters
    // and read "0001-0000-138" from the left, in the card as in the detail.
    const std::string number = "138-0000-0001";
    // In the Unicode bidirectional rules, digits after Arabic letters become Arabic numbers, and a
    // hyphen does not join such numbers into one run. The three groups are therefore laid out from
    // right to left, with 138 rightmost, while the digits inside each group keep their order.
    const std::string expected = "0001-0000-138";
    auto cell = LMTableViewCell::create<ClassNoticeCell>(platform::UITableViewCellStyle::Default, ClassNoticeCell::kReuseIdentifier);
    const platform::UIFont font = cell->contentLabel()->font();
    const double cardWidth = 290;
    std::string words = "اتصلوا على الرقم";
    // Adds filler until the words and the number no longer fit one line together, whatever the
    // font's exact widths, which puts the wrap just before the number.
    while (platform::measureText(words + " " + number, font).width <= cardWidth)
        words += " من فضلكم";
    // The last filler added could itself overflow the line, and then the second line would begin
    // with a word instead of the number.
    ASSERT_LE(platform::measureText(words, font).width, cardWidth);
    const std::string content = words + " " + number;
    auto notice = BaseModel::createModelFromDic<ClassMomentProfile>(noticeJson(kNoticeId, 1000, "电话", content, ""));
    cell->setFrame(platform::CGRect(0, 0, 320, ClassNoticeCell::heightForCellWithModel(*notice)));
    cell->configureModel(notice);
    cell->layoutIfNeeded();
    const auto label = cell->contentLabel();
    ASSERT_DOUBLE_EQ(label->frame().width(), cardWidth);
    ASSERT_EQ(platform::wrapText(content, font, cardWidth).size(), 2u);

    // The card by its pixels: its second line's number is the expected
    // groups' under the same first line.
    const double lineHeight = platform::lineHeightForFontSize(font.pointSize);
    const double numberWidth = platform::measureText(number, font).width;
    // Paints a text in a fresh label with the card's font, colour, line limit and size, and
    // returns just the area at the left of the second line where the number stands. Matching
    // everything but the text makes the pixel comparison fair.
    auto secondLineNumber = [&](const std::string& text) {
        auto drawn = std::make_shared<platform::UILabel>(platform::CGRect(0, 0, cardWidth, label->frame().height()));
        drawn->setFont(font);
        drawn->setNumberOfLines(label->numberOfLines());
        drawn->setTextColor(label->textColor());
        drawn->setText(text);
        // The two lines are centred in the label, so the second starts one line below the top of
        // the block. In a 40-point label with 17-point lines that is (40 - 34) / 2 + 17 = 20.
        const double top = (drawn->frame().height() - 2 * lineHeight) / 2 + lineHeight;
        return fixtures::pixelsWithin(fixtures::pictureOfView(*drawn), 2, platform::CGRect(0, top, numberWidth, lineHeight));
    };
    // Proves that the two orders paint differently; if they did not, the equality below would hold
    // for either. After a line break the number is a paragraph without Arabic letters and paints
    // as typed, which is why the expected order can simply be written out.
    ASSERT_NE(secondLineNumber(words + "\n" + expected), secondLineNumber(words + "\n" + number));
    EXPECT_EQ(secondLineNumber(content), secondLineNumber(words + "\n" + expected)) << "the card's number";

    // The detail: its text is drawn in stretches of one level, the groups
    // in the same order.
    auto json = detailJson();
    json["content"] = content;
    openDetail(json);
    const auto painted = platform::pictureOfScreenWithTexts();
    // Keyed by the text, which works because the three groups differ. A number drawn in one piece
    // would match none of them and leave the map empty.
    std::map<std::string, platform::CGRect> groups;
    for (const auto& drawn : painted.texts)
        if (drawn.owner == "AutoLinkLabel" && (drawn.text == "138" || drawn.text == "0000" || drawn.text == "0001"))
            groups[drawn.text] = drawn.rect;
    ASSERT_EQ(groups.size(), 3u) << "the detail draws each group at its own level";
    // The small allowance lets neighbouring pieces touch despite rounding, but not overlap.
    EXPECT_LT(groups["0001"].maxX(), groups["0000"].minX() + 1e-6);
    EXPECT_LT(groups["0000"].maxX(), groups["138"].minX() + 1e-6);
}

TEST_F(NoticeDetailTest, FailedLoadReadsAsDeletedOnlyWhenOpenedFromAMessage)
{
    for (bool fromMessage : { false, true }) {
        // Drops whatever the previous round left in the script, so each round meets just its own
        // failure.
        backend.clearScript();
        backend.on("GET", kDetail, ScriptedReply::error(404, 1, "gone"));
        auto detail = std::make_shared<ClassNoticeDetailController>();
        // Set by key instead of through the setters, the way a screen opened by name receives its
        // values.
        detail->setValue("momentId", kNoticeId);
        detail->setValue("isFromMsgNotVC", fromMessage);
        showInStack(detail);
        const char* text = fromMessage ? ClassNoticeDetailController::kDeletedNotice : ClassNoticeDetailController::kLoadFailed;
        EXPECT_TRUE(platform::findViewWithText(detail->tableView()->tableHeaderView(), text)) << text;
        EXPECT_FALSE(detail->toolView()->superview());
        EXPECT_FALSE(detail->navigationItem().rightBarButtonItem());
    }
}

TEST_F(NoticeDetailTest, MoreButtonOffersTheMenuOnlyToTeachersWhoMayManageTheNotice)
{
    struct Case {
        int64_t userType;
        bool master;
        int64_t classId;
        bool archives;
        bool menu;
    };
    // Both teacher types, 2 and 3, may manage a class notice, and type 1 may not. A notice of
    // class 0 also needs the master flag, and opening from the archives removes the menu even from
    // a master.
    const Case cases[] = {
        { 1, false, kNoticesClass, false, false },
        { 2, false, kNoticesClass, false, true },
        { 3, false, kNoticesClass, false, true },
        { 2, false, 0, false, false },
        { 2, true, 0, false, true },
        { 2, true, kNoticesClass, true, false },
    };
    for (const auto& c : cases) {
        signInAs(c.userType, c.master);
        backend.clearScript();
        // The share request is expected exactly once per case, so requests from earlier cases must
        // not be counted.
        backend.clearRequests();
        // Where there is no menu the button shares immediately, and that needs a key from the
        // server.
        backend.on("PUT", kShare, ScriptedReply::text("KEY"));
        auto detail = openDetail(detailJson(c.classId));
        // Set after loading, so this case tests the check made when the button is pressed, not the
        // different layout the flag gives when it is set before the view is built.
        detail->setIsFromSchoolArchives(c.archives);
        auto menu = moreMenu(detail);
        if (c.menu) {
            EXPECT_EQ(menu, (std::vector<std::string> { "编辑", "删除", "分享", "取消" })) << c.userType << c.master << c.classId;
        } else {
            EXPECT_TRUE(menu.empty()) << c.userType << c.master << c.classId << c.archives;
            EXPECT_EQ(requestsTo("PUT", kShare).size(), 1u) << "shares at once";
        }
    }
}

TEST_F(NoticeDetailTest, TeacherMenuOpensTheEditorAndTheDeleteScreenOfTheNoticeKind)
{
    signInAs(2);
    auto detail = openDetail();
    detail->masterRightBarAction();
    ASSERT_TRUE(platform::answerAlert("删除"));
    settle();
    auto remove = std::dynamic_pointer_cast<ClassNoticeDeleteViewController>(navigation->topViewController());
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->momentType(), 2);
    // Compares pointers: the delete screen works on the very object the detail screen holds, not
    // on a copy.
    EXPECT_EQ(remove->momentProfile(), detail->model());
    // Brings the detail back to the top, so the editor is opened from the same place as the delete
    // screen was.
    navigation->popViewControllerAnimated(false);
    settle();

    detail->masterRightBarAction();
    ASSERT_TRUE(platform::answerAlert("编辑"));
    settle();
    auto editor = navigation->topViewController();
    ASSERT_NE(editor, detail);
    // Read by key, so the test needs no knowledge of the editor's class. The value is indexed as
    // JSON and must carry the notice's id.
    auto profile = editor->valueForKey("classMomentProfile");
    ASSERT_TRUE(profile);
    EXPECT_EQ((*profile)["id"], kNoticeId);
}

TEST_F(NoticeDetailTest, SharingWithoutAKeyOpensNoPanelAndSaysSo)
{
    // The key is requested before the panel is shown, so a failure here has to leave the window
    // without a panel.
    backend.on("PUT", kShare, ScriptedReply::error(500, 1, "no key"));
    auto detail = openDetail();
    detail->showShareNotice();
    settle();
    EXPECT_FALSE(platform::findViewsOfType<GeneralShareView>(window).size());
    auto notes = hudTexts();
    EXPECT_NE(std::find(notes.begin(), notes.end(), ClassNoticeDetailController::kShareFailed), notes.end());
}

TEST_F(NoticeDetailTest, SharingToTheClassCircleForwardsANoticeCard)
{
    backend.on("PUT", kShare, ScriptedReply::text("KEY42"));
    auto detail = openDetail();
    detail->showShareNotice();
    settle();
    auto panels = platform::findViewsOfType<GeneralShareView>(window);
    ASSERT_EQ(panels.size(), 1u);
    ASSERT_EQ(panels.front()->entryButtons().front()->currentTitle(), "班级圈");
    // The first button is the class circle, as asserted just above; tapping by position would
    // otherwise choose another target unnoticed.
    ASSERT_TRUE(panels.front()->entryButtons().front()->tap());
    settle();
    auto forward = std::dynamic_pointer_cast<InsideForwardSelectViewController>(navigation->topViewController());
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->shareCardFromType(), 4);
}

TEST_F(NoticeDetailTest, RepliesShowAtOnceAndEachCompletionTakesItsOwnRow)
{
    auto first = replyJson(21, kNoticesMe, "我自己", "第一条");
    // The first message sent gets the stored reply and the second gets the error, in the order of
    // these two lines.
    backend.on("PUT", kReply, ScriptedReply::json(first));
    backend.on("PUT", kReply, ScriptedReply::error(500, 1, "down"));
    auto detail = openDetail();

    // Two messages go out before either is answered. The stored reply then belongs to row 1 and
    // the failure to row 0, so a completion that simply took the top row would replace or remove
    // the wrong message.
    detail->sendMsg("第一条");
    detail->sendMsg("第二条");
    EXPECT_EQ(replyTexts(*detail), (std::vector<std::string> { "第二条", "第一条", "收到", "好的" })) << "provisional rows on top at once";
    // Id 0 marks a row the server has not confirmed; after the answer the same message carries the
    // server's id, 21.
    EXPECT_EQ(detail->dataSource()[0]->momentReplyId, 0);
    settle();
    EXPECT_EQ(replyTexts(*detail), (std::vector<std::string> { "第一条", "收到", "好的" }))
        << "the stored reply took its own row and the failed one left";
    EXPECT_EQ(detail->dataSource()[0]->momentReplyId, 21);
    auto notes = hudTexts();
    EXPECT_NE(std::find(notes.begin(), notes.end(), ClassNoticeDetailController::kReplyFailed), notes.end());
    auto body = nlohmann::json::parse(requestsTo("PUT", kReply).front().body, nullptr, false);
    EXPECT_EQ(body["content"], "第一条");
    EXPECT_EQ(body["type"], 2);
}

TEST_F(NoticeDetailTest, AReplysNamesEndBeforeTheTime)
{
    // Sets the width before the screen is built, since the space left for names beside the time
    // depends on it.
    platform::UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
    auto notice = detailJson();
    // A short name, a 40-letter one, each answering the other, and a long
    // name answering a long one: every first line ends before the time.
    notice["momentReplys"] = { replyJson(11, 601, "刘妈妈", "收到"), replyJson(12, 602, kFortyLetterName, "好的"),
                               replyJson(13, 601, "刘妈妈", "谢谢", 12, kFortyLetterName),
                               replyJson(14, 602, kFortyLetterName, "不客气", 11, "刘妈妈"),
                               replyJson(15, 602, kFortyLetterName, "明天见", 12, kFortyLetterName) };
    auto detail = openDetail(notice);
    ASSERT_EQ(detail->dataSource().size(), 5u);
    // Asks for the real cells instead of computing frames, so the check covers what the table lays
    // out for each mix of short and long names.
    for (int64_t row = 0; row < 5; ++row) {
        auto cell = std::dynamic_pointer_cast<ClassNoticeDetailCell>(
            detail->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, 0)));
        ASSERT_TRUE(cell) << row;
        expectFirstLineEndsBeforeTheTime(*cell);
    }
    auto longName = std::dynamic_pointer_cast<ClassNoticeDetailCell>(
        detail->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(1, 0)));
    // The right side is the name's natural width with ample room. Being narrower proves that the
    // name was really shortened, and that the checks above did not pass just because it fitted.
    EXPECT_LT(longName->nameLabel()->frame().width(), MyHelper::textFrameWithString(kFortyLetterName, 1000, 13).width);
}

TEST_F(NoticeDetailTest, TwoHundredUnitsGoAndMoreAreRefused)
{
    backend.on("PUT", kReply, ScriptedReply::json(replyJson(30, kNoticesMe, "我自己", "x")));
    auto detail = openDetail();
    // One unit over the limit, sent straight to the controller so that nothing in the input bar
    // can shorten it first.
    detail->sendMsg(std::string(201, 'a'));
    settle();
    EXPECT_TRUE(requestsTo("PUT", kReply).empty());
    auto notes = hudTexts();
    EXPECT_NE(std::find(notes.begin(), notes.end(), ClassNoticeDetailController::kReplyTooLong), notes.end());
    detail->sendMsg(std::string(200, 'a'));
    settle();
    // One request after both attempts: the 200-unit message went out, and the 201-unit one was not
    // held back and sent later.
    EXPECT_EQ(requestsTo("PUT", kReply).size(), 1u);
}

TEST_F(NoticeDetailTest, FailedReplyKeepsItsTextInTheBar)
{
    backend.on("PUT", kReply, ScriptedReply::error(500, 1, "down"));
    auto detail = openDetail();
    // Types into the bar's own text view instead of calling sendMsg, because what is checked is
    // the text left in the bar after a failure.
    auto& input = *detail->toolView()->GrowingTextView()->internalTextView();
    ASSERT_TRUE(input.insertText("请问几点开始"));
    input.insertText("\n"); // Return sends; the bar keeps the line break out
    settle();
    EXPECT_EQ(requestsTo("PUT", kReply).size(), 1u);
    EXPECT_EQ(input.text(), "请问几点开始");
}

TEST_F(NoticeDetailTest, ABlankReplyIsRefusedInTheBarAndNeverPosted)
{
    // A reply is scripted although none should be needed. If a blank message did go out it would
    // succeed and add a row, which the last two checks would catch.
    backend.on("PUT", kReply, ScriptedReply::json(replyJson(31, kNoticesMe, "我自己", "x")));
    auto detail = openDetail();
    auto& input = *detail->toolView()->GrowingTextView()->internalTextView();
    // Spaces and tabs, the ideographic spaces a Chinese keyboard types, and
    // characters that show nothing.
    for (const char* blank : { " \t ", "\u3000\u3000", "\u3000\u200E\u3164" }) {
        SCOPED_TRACE(blank);
        ASSERT_TRUE(input.insertText(blank));
        input.insertText("\n");
        settle();
        auto alert = std::dynamic_pointer_cast<platform::UIAlertView>(topAlert());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), "不能发送空白内容");
        // The alert has to be closed in each round, or the next one would find this alert and pass
        // without raising its own.
        platform::AlertCenter::shared().answer("确定");
        settle();
        // A refused blank is cleared from the bar, unlike a reply that failed on the server, whose
        // text stays.
        EXPECT_EQ(input.text(), "");
        EXPECT_TRUE(requestsTo("PUT", kReply).empty());
        EXPECT_EQ(replyTexts(*detail), (std::vector<std::string> { "收到", "好的" }));
    }
}

TEST_F(NoticeDetailTest, TappingAnotherMembersReplyAnswersThemUntilTheListIsDragged)
{
    backend.on("PUT", kReply, ScriptedReply::json(replyJson(31, kNoticesMe, "我自己", "x", 601, "刘妈妈")));
    auto detail = openDetail();
    ASSERT_TRUE(platform::tapRowWithText("收到"));
    settle();
    // Holds the id of the member being answered, 601, and not the id of the tapped reply, 11.
    EXPECT_EQ(detail->replyId(), 601);
    EXPECT_EQ(detail->toolView()->GrowingTextView()->placeholder(), std::optional<std::string>("回复 刘妈妈:"));
    detail->sendMsg("几点集合");
    settle();
    auto body = nlohmann::json::parse(requestsTo("PUT", kReply).front().body, nullptr, false);
    EXPECT_EQ(body["replyId"], 601);
    EXPECT_EQ(detail->replyId(), 601) << "later replies answer the same member";

    // The keyboard is reported as shown first, so the drag is the one a user makes while writing.
    // It drops the chosen member, and the placeholder goes back to addressing the notice itself.
    detail->keyboardWillShow({});
    detail->scrollViewWillBeginDragging(*detail->tableView());
    EXPECT_EQ(detail->replyId(), 0);
    EXPECT_EQ(detail->toolView()->GrowingTextView()->placeholder(), std::optional<std::string>("回复 公告:"));
}

TEST_F(NoticeDetailTest, OwnReplyOffersDeleteAndGoesOnlyWhenTheServerSaysOk)
{
    // Neither scripted reply is an error. The body text decides, so the row may go only after the
    // second one.
    backend.on("DELETE", "/api/rest/v3/school/class/moment/delete/reply/12", ScriptedReply::text("no"));
    backend.on("DELETE", "/api/rest/v3/school/class/moment/delete/reply/12", ScriptedReply::text("ok"));
    auto detail = openDetail();
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(platform::tapRowWithText("好的"));
        settle();
        auto sheet = std::dynamic_pointer_cast<platform::UIActionSheet>(topAlert());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string> { "删除", "取消" }));
        // While the sheet is open this field holds the id of the reply to delete, 12, whereas
        // after a tap on another member's reply it holds a member id.
        EXPECT_EQ(detail->replyId(), 12);
        ASSERT_TRUE(platform::answerAlert("删除"));
        settle();
        // Reset after either answer. Left at 12, the id of a reply would be used as the member
        // addressed by the next message sent.
        EXPECT_EQ(detail->replyId(), 0);
    }
    EXPECT_EQ(replyTexts(*detail), (std::vector<std::string> { "收到" })) << "kept after the refusal, gone after the ok";
}

// A reply's row is as high as the lines its text label draws: one measure
// for both, whatever the text. Sixteen families fill the label's one line
// to within a point, where a narrower measure took two and left a blank
// band under the text.
TEST_F(NoticeDetailTest, AReplysRowHoldsTheLinesItsLabelDraws)
{
    std::string families15;
    for (int i = 0; i < 15; ++i)
        families15 += "👨‍👩‍👧";
    // Fifteen, sixteen and seventeen families bracket the width of the label, so an error of even
    // a few points in the row's measure shows on one of the three.
    const std::string texts[] = {
        families15,
        families15 + "👨‍👩‍👧",
        families15 + "👨‍👩‍👧👨‍👩‍👧",
        "We will all be there on Friday with our son محمد 👍🏽",
        "สวัสดีครับ คุณครูสมชาย ใจดี พรุ่งนี้ลูกไปโรงเรียนสายนิดหน่อยครับ",
        "收到，谢谢老师，我们周五早上八点准时到学校门口集合，一起去运动会",
        "收到",
    };
    auto json = detailJson();
    json["momentReplys"] = nlohmann::json::array();
    int64_t id = 70;
    for (const std::string& text : texts)
        json["momentReplys"].push_back(replyJson(id++, 601, "刘妈妈", text));
    auto detail = openDetail(json);
    auto table = detail->tableView();
    ASSERT_EQ(detail->dataSource().size(), std::size(texts));
    for (size_t row = 0; row < std::size(texts); ++row) {
        SCOPED_TRACE(texts[row]);
        const platform::NSIndexPath path { 0, static_cast<int64_t>(row) };
        // The table provides cells for rows on screen, so each row is scrolled into view before
        // its cell is requested.
        table->scrollToRowAtIndexPath(path, platform::UITableViewScrollPosition::Top, false);
        settle();
        auto cell = std::dynamic_pointer_cast<ClassNoticeDetailCell>(table->cellForRowAtIndexPath(path));
        ASSERT_TRUE(cell);
        cell->layoutIfNeeded();
        const auto& label = *cell->contentLabel();
        // Counts the lines from the label's own text, font and width, so the expected height
        // follows from what is drawn and not from the code that sizes the row.
        const size_t drawn = platform::wrapText(label.text(), label.font(), label.frame().width()).size();
        EXPECT_DOUBLE_EQ(label.frame().height(), double(drawn) * 16);
        // Each line is 16 points and the rest of the row 40, so a one-line reply gives a row of 56
        // and a two-line reply one of 72.
        EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(path).height(), double(drawn) * 16 + 40);
    }
    EXPECT_EQ(platform::wrapText(texts[1], platform::UIFont::systemFontOfSize(13), 260).size(), 1u) << "the case at the edge is in the table";
}

TEST_F(NoticeDetailTest, PicturesOpenTheViewerOnTheTappedOne)
{
    auto detail = openDetail(detailJson(kNoticesClass, 5));
    // The index counts from zero, so this is the fourth of the five pictures, and the viewer must
    // open at the same index.
    detail->noticeDetailHeaderView()->showPicture(3);
    settle();
    auto viewer = std::dynamic_pointer_cast<ZoviPhotoBrowser>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(detail->mwPhotoArray().size(), 5u);
    EXPECT_EQ(viewer->currentIndex(), 3u);
}

TEST_F(NoticeDetailTest, SchoolArchivesGetNoBarAndAFullHeightTable)
{
    backend.on("GET", kDetail, ScriptedReply::json(detailJson()));
    auto detail = std::make_shared<ClassNoticeDetailController>();
    detail->setMomentId(kNoticeId);
    // Set before the view is built, which openDetail has no room for. The reply bar is then not
    // created at all, so the check below is for a null view and not for a hidden one.
    detail->setIsFromSchoolArchives(true);
    showInStack(detail);
    EXPECT_FALSE(detail->toolView());
    // Made as the screen less the bars (504), the whole view once placed
    // below them.
    EXPECT_DOUBLE_EQ(detail->tableView()->frame().height(), 504);
    EXPECT_DOUBLE_EQ(detail->view()->bounds().height(), 504);
}

TEST_F(NoticeDetailTest, OtherAreasOpenTheDetailAndDeleteScreenByName)
{
    // The registry creates a screen from its class name and a set of JSON values, so these strings
    // must match the registered class and property names exactly.
    auto detail = ScreenRegistry::shared().instantiate("ClassNoticeDetailController", { { "momentId", kNoticeId }, { "isFromMsgNotVC", true } });
    auto notice = std::dynamic_pointer_cast<ClassNoticeDetailController>(detail);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->momentId(), kNoticeId);
    EXPECT_TRUE(notice->isFromMsgNotVC());
    // The notice is passed as plain JSON here, and the screen has to turn it into a model by
    // itself before its title can be read.
    auto remove = std::dynamic_pointer_cast<ClassNoticeDeleteViewController>(ScreenRegistry::shared().instantiate(
        "ClassNoticeDeleteViewController", { { "momentType", 4 }, { "momentProfile", detailJson() } }));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->momentType(), 4);
    ASSERT_TRUE(remove->momentProfile());
    EXPECT_EQ(remove->momentProfile()->title, "运动会");
}

}

}
