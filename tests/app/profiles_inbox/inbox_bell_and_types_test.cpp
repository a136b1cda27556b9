/*
 * These tests cover the rows of the message inbox and the bell that shows a count. The row tests
 * build a message with message(), give it to a MessageNotificationCell and compare its labels,
 * hidden parts and height with the cell's static helpers and with separately measured text. The
 * bell tests set counts on a ShakeButton and check its badge and rocking, and the last one draws
 * the bell in a navigation bar and reads pixels from the picture. Cells and bells are reused from
 * step to step within a test, so a later step also shows that earlier state was replaced.
 */
#include "app/features/profiles_inbox/message_notification_cell.h"

#include "app/common/profile/shake_button.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/navigation_bar_layout.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include "platform/media/image.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace sprout;

namespace {

// The prefix goes with the type while the source line goes with the code, so types that share a
// code share the line but may differ in prefix: code 2 has both likes and replies.
struct TypeCase {
    const char* type;
    int64_t code;
    const char* prefix;
    const char* source;
};

// The system's table of message types: code, prefix and source line.
const TypeCase kTypes[] = {
    { "LIKE_CHILD_RECORD", 1, "赞了我", "露莫秀消息" },
    { "REPLY_CHILD_RECORD", 1, "", "露莫秀消息" },
    { "REPLY_CHILD_RECORD_REPLY", 1, "回复我:", "露莫秀消息" },
    { "LIKE_TOPIC_POST", 2, "赞了我", "话题消息" },
    { "LIKE_TOPIC_POST_REPLY", 2, "赞了我", "话题消息" },
    { "REPLY_TOPIC_POST", 2, "", "话题消息" },
    { "REPLY_TOPIC_POST_REPLY", 2, "回复我:", "话题消息" },
    { "CLASS_NOTICE", 3, "回复我:", "班级公告消息" },
    { "CLASS_ALBUM", 4, "回复我:", "班级相册消息" },
    { "SYSTEM_MESSAGE", 5, "", "系统消息" },
    { "ONLINE_CHAT", 6, "", "系统消息" },
    { "PICTURE_BOOK", 7, "", "系统消息" },
    { "WEB_URL", 8, "", "系统消息" },
    { "BOOK_DETAIL", 9, "", "系统消息" },
    { "TEACHER_NEWS", 10, "", "资讯" },
    { "MY_TRAIN", 11, "", "培训" },
    { "SCHOOL_INVITE", 12, "", "系统消息" },
    { "FAMILY_MERGE_INVITE", 13, "", "系统消息" },
    { "SOMETHING_NEW", 0, "", "系统消息" },
    { "", 0, "", "系统消息" },
    { "REPLY_X_REPLY_REPLY", 0, "", "系统消息" },
};

// The sender's name is the same in each message, so a row that shows another name must have put it
// there itself. The reply flags are left as UserMessage sets them.
std::shared_ptr<UserMessage> message(const char* type, const char* content, const char* picture = "", const char* dataPicture = "",
                                     const char* dataContent = "")
{
    auto made = std::make_shared<UserMessage>();
    made->type = type;
    made->content = content;
    made->picture = picture;
    made->dataPicture = dataPicture;
    made->dataContent = dataContent;
    made->senderName = "张伟";
    return made;
}

// Measures at font size 15 in the screen's width less 36, so a screen 320 wide gives the label's
// 284.
double textHeight(const std::string& text)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(platform::UIScreen::mainScreen().bounds().width() - 36), 15).height;
}

TEST(InboxMessageTypes, CodesPrefixesAndSourceLinesFollowTheTable)
{
    // The last three rows are types with no code of their own: they get 0, no prefix and the
    // system line. "REPLY_X_REPLY_REPLY" shows that looking like a reply type is not enough to
    // earn the reply prefix.
    for (const auto& c : kTypes) {
        EXPECT_EQ(MessageNotificationCell::convertFromMessageType(c.type), c.code) << c.type;
        EXPECT_EQ(MessageNotificationCell::judgeLikeOrReply(c.type).value_or(""), c.prefix) << c.type;
        EXPECT_EQ(MessageNotificationCell::sourceOfCode(c.code), c.source) << c.type;
        auto cell = LMTableViewCell::create<MessageNotificationCell>();
        cell->configureModel(message(c.type, "正文"));
        // The prefix is joined to the content with nothing between them.
        EXPECT_EQ(cell->contentLabel()->text(), std::string(c.prefix) + "正文") << c.type;
        EXPECT_EQ(cell->fromLabel()->text(), c.source) << c.type;
    }
}

TEST(InboxMessageTypes, RowHeightCountsTheQuoteOnlyWhenThereIsSomethingToQuote)
{
    struct HeightCase {
        std::shared_ptr<UserMessage> shown;
        // What the row adds to its text's height: 120 without a quote block, and 60 more with one.
        double extra;
    };
    const HeightCase cases[] = {
        { message("REPLY_TOPIC_POST", "只有文字"), 120 },
        { message("LIKE_TOPIC_POST", "", "/files/a.png"), 180 },
        { message("LIKE_TOPIC_POST", "", "", "/files/b.png"), 180 },
        { message("SYSTEM_MESSAGE", "通知", "", "", "引文"), 180 },
        // A system message with a picture but no quote hides its block, yet
        // the height still counts it.
        { message("SYSTEM_MESSAGE", "通知", "/files/a.png"), 180 },
    };
    for (const auto& c : cases) {
        // The prefix must be measured with the content. A like with empty content still shows its
        // prefix, so its text has a height of its own.
        const std::string text = MessageNotificationCell::judgeLikeOrReply(c.shown->type).value_or("") + c.shown->content;
        EXPECT_DOUBLE_EQ(MessageNotificationCell::heightForCellWithModel(*c.shown), textHeight(text) + c.extra) << c.shown->type;
    }
}

TEST(InboxMessageRow, IdentityQuoteThumbnailAndReplyButton)
{
    auto cell = LMTableViewCell::create<MessageNotificationCell>();

    // For this type and for the system message after it, the row shows a fixed name in place of
    // the sender's and hides the quote block, though one has a quote and the other a picture.
    cell->configureModel(message("WEB_URL", "讲座", "", "", "引文"));
    EXPECT_EQ(cell->nameLabel()->text(), "露莫");
    EXPECT_TRUE(cell->dataContentView()->isHidden());

    cell->configureModel(message("SYSTEM_MESSAGE", "维护", "/files/a.png"));
    EXPECT_EQ(cell->nameLabel()->text(), "露莫");
    EXPECT_TRUE(cell->dataContentView()->isHidden());

    // The message has no picture of its own, just the one of the record it refers to, so that is
    // the path showPicture() must hand over.
    auto quoted = message("LIKE_CHILD_RECORD", "", "", "/files/data.png", "画");
    std::string handed;
    cell->showBigPictureBlock = [&handed](const std::string& picture, const auto&) { handed = picture; };
    cell->configureModel(quoted);
    EXPECT_EQ(cell->nameLabel()->text(), "张伟");
    EXPECT_FALSE(cell->dataContentView()->isHidden());
    EXPECT_FALSE(cell->pictureView()->isHidden());
    cell->showPicture();
    EXPECT_EQ(handed, "/files/data.png");
    EXPECT_TRUE(cell->commentBtn()->isHidden());

    auto replyable = message("CLASS_NOTICE", "几点集合？");
    replyable->replyable = true;
    cell->configureModel(replyable);
    EXPECT_FALSE(cell->commentBtn()->isHidden());
    EXPECT_EQ(cell->commentBtn()->titleForState(platform::UIControlStateNormal).value_or(""), "回复");
    // The same message is configured again after the change; the button stays visible and its
    // title alone turns to the replied form.
    replyable->hasReplyed = true;
    cell->configureModel(replyable);
    EXPECT_EQ(cell->commentBtn()->titleForState(platform::UIControlStateNormal).value_or(""), "已回复");

    std::shared_ptr<UserMessage> answered;
    cell->commentMessageBlock = [&answered](const std::shared_ptr<UserMessage>& shown) { answered = shown; };
    cell->commentMessageClick();
    // The comparison is of pointers: the block must get the very message the row shows. It is
    // called even though this one is already marked as replied.
    EXPECT_EQ(answered, replyable);
}

// A message's row is as high as the lines its text label draws, whatever
// the script: fifteen families take the label's one line (284 wide) to
// within four points, where a narrower measure took two and left a blank
// band under them.
TEST(InboxMessageRow, TheRowHoldsTheLinesItsTextDraws)
{
    // Each family is three emoji held together by joiners and drawn as one sign, so measuring them
    // one by one would make the text far too wide.
    std::string families;
    for (int i = 0; i < 15; ++i)
        families += "👨‍👩‍👧";
    const std::string texts[] = {
        families,
        "We will all be there on Friday with our son محمد 👍🏽 and his sister",
        "สวัสดีครับ คุณครูสมชาย ใจดี พรุ่งนี้ลูกไปโรงเรียนสายนิดหน่อยครับ",
        "收到，谢谢老师，我们周五早上八点准时到学校门口集合",
    };
    auto cell = LMTableViewCell::create<MessageNotificationCell>();
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        auto shown = message("SYSTEM_MESSAGE", text.c_str());
        cell->configureModel(shown);
        cell->setFrame({ 0, 0, 320, MessageNotificationCell::heightForCellWithModel(*shown) });
        cell->layoutIfNeeded();
        const auto& label = *cell->contentLabel();
        // Counts lines with the label's own font and laid-out width, so the expected height does
        // not rest on the cell's own measure.
        const size_t drawn = platform::wrapText(label.text(), label.font(), label.frame().width()).size();
        EXPECT_DOUBLE_EQ(label.frame().height(), double(drawn) * 18);
        // Each line adds 18 to the fixed 120, so one line gives a row of 138 and two give 156.
        EXPECT_DOUBLE_EQ(MessageNotificationCell::heightForCellWithModel(*shown), double(drawn) * 18 + 120);
    }
    // Guards the test's own data: four points narrower, the families need two lines. If they did
    // not, the first text would no longer tell a right measure from a slightly narrow one.
    EXPECT_EQ(platform::wrapText(families, platform::UIFont::systemFontOfSize(15), 280).size(), 2u) << "the case at the edge is in the table";
}

TEST(InboxBell, CountsCapAtNinetyNineAndEachNonZeroCountRocksOnceMore)
{
    struct BellCase {
        const char* text;
        bool shown;
        const char* badge;
        // The total after the call, not the number added by it. The cases share one bell, so their
        // order matters: 5, 120 and -3 bring it to 3, "0" clears it, and 7 starts again from 1.
        size_t rocking;
    };
    ShakeButton bell(platform::CGRect(0, 0, 30, 44));
    const BellCase cases[] = {
        { "5", true, "5", 1 },
        { "120", true, "99", 2 },
        { "-3", true, "-3", 3 },
        { "0", false, "", 0 },
        { "十", false, "", 0 },
        { "7", true, "7", 1 },
        { "", false, "", 0 },
    };
    for (const auto& c : cases) {
        bell.setMsgCount(c.text);
        EXPECT_EQ(!bell.countLabel()->isHidden(), c.shown) << c.text;
        // The badge's text is checked just while it is shown; a hidden badge's text is left open.
        if (c.shown) {
            EXPECT_EQ(bell.countLabel()->text(), c.badge) << c.text;
        }
        EXPECT_EQ(bell.rockingAnimations(), c.rocking) << c.text;
        // The badge starts 8 points inside the bell's right edge, 30 - 8 = 22, and keeps its size
        // for one digit or two.
        EXPECT_EQ(bell.countLabel()->frame(), platform::CGRect(22, 5, 17, 17)) << c.text;
    }
    // The badge follows the width the bell has when the count is set.
    bell.setFrame(platform::CGRect(0, 0, 50, 44));
    // Widening the bell does not move the badge by itself; the next count does, to 50 - 8 = 42.
    EXPECT_EQ(bell.countLabel()->frame(), platform::CGRect(22, 5, 17, 17));
    bell.setMsgCount("1");
    EXPECT_EQ(bell.countLabel()->frame(), platform::CGRect(42, 5, 17, 17));
}

// The Me tab's bell stands in its navigation bar: its badge is drawn round,
// red inside and the bar's colour in the corners of its box.
TEST(InboxBell, TheBadgeOnTheBarIsDrawnRound)
{
    auto window = std::make_shared<platform::UIWindow>();
    auto screen = std::make_shared<platform::UIViewController>();
    auto stack = platform::UINavigationController::make(screen);
    auto bell = std::make_shared<ShakeButton>(platform::CGRect(0, 0, 30, 44));
    screen->navigationItem().setLeftBarButtonItem(platform::UIBarButtonItem::withCustomView(bell));
    window->setRootViewController(stack);
    window->makeKeyAndVisible();
    bell->setMsgCount("5");

    auto picture = platform::pictureOfScreen();
    ASSERT_TRUE(picture && picture->bitmap);
    const double width = platform::UIScreen::mainScreen().bounds().width();
    // Pixels of the picture to a point of the screen, since frames are in points and the bitmap is
    // read in pixels.
    const double scale = double(picture->bitmap->width()) / width;
    const platform::CGRect item = platform::navigationBarLayout(*stack, width).leftItems.front().frame;
    const platform::CGRect badge = bell->countLabel()->frame();
    // The badge's frame is relative to the bell, so the bell's place in the bar is added to it.
    const double left = item.minX() + badge.minX();
    const double top = item.minY() + badge.minY();
    auto red = [&](double x, double y) {
        const platform::PixelColor p = picture->bitmap->pixel(int(x * scale), int(y * scale));
        return p.red > 200 && p.green < 80 && p.blue < 80;
    };
    // The box is 17 wide, so its circle has a radius of 8.5. These points lie 8 across and 8 down
    // from the centre, about 11.3 away and outside it; the point checked after them is 5.5 away,
    // inside.
    for (const auto& [x, y] : { std::pair { 0.5, 0.5 }, std::pair { 16.5, 0.5 }, std::pair { 0.5, 16.5 }, std::pair { 16.5, 16.5 } })
        EXPECT_FALSE(red(left + x, top + y)) << "corner " << x << "," << y;
    EXPECT_TRUE(red(left + 3, top + 8.5)) << "inside the badge, left of its number";
    // The window and the application outlast the test's own checks, so both are put back before
    // another test draws the screen.
    window->resignVisible();
    platform::UIApplication::sharedApplication().reset();
}

}
