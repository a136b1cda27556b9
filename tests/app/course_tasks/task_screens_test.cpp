/*
 * Follows a parent-child task through its screens: the detail with its replies, the composer that
 * writes a reply, and the publisher that creates a task. The detail tests load task 77 and act on
 * its rows. The composer is either presented by the detail screen, to show that a sent reply comes
 * back, or pushed alone with a handler that records what it hands over. Publishing runs in steps,
 * each needing the one before: create the task, upload its pictures under the id that came back,
 * send the notice, then refresh the schedule and leave. Scripted failures check what each step
 * keeps.
 */
#include "app/features/course_tasks/task_comment_view_controller.h"
#include "app/features/course_tasks/task_detail_view_controller.h"
#include "app/features/course_tasks/task_publisher.h"

#include "course_tasks_test_support.h"

#include "app/common/class_moment/class_notice_detail_header_view.h"

#include "core/model/class_moment_records.h"
#include "core/model/json_mapper.h"

#include "kit/colors.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_measure.h"

namespace sprout {
namespace {

// The id of the reply goes straight after this prefix.
constexpr const char* kDeletePrefix = "/api/rest/v3/school/class/moment/delete/reply/";
constexpr const char* kCreatePath = "/api/rest/v3/school/class/moment/101/weektask/create";
// The 880 is the id that the scripted creation reply returns; the picture path in the upload test
// holds it as well.
constexpr const char* kNoticePath = "/api/rest/v3/school/class/moment/notify_transfer_completed/880";

nlohmann::json replyJson(int64_t id, int64_t senderId, const std::string& content, int64_t userType = 1, std::vector<std::string> pictures = {})
{
    nlohmann::json reply { { "id", id }, { "senderId", senderId }, { "senderName", senderId == kCourseMe ? "张爸爸" : "刘芳" },
        { "userType", userType }, { "content", content }, { "updateTime", 0 } };
    // Pictures travel in three named fields and not in a list, so an empty string leaves a gap: {
    // "", "", "c.png" } fills thirdPicture alone. Entries after the third are dropped.
    const char* parts[] = { "firstPicture", "secondPicture", "thirdPicture" };
    for (size_t i = 0; i < pictures.size() && i < 3; ++i)
        reply[parts[i]] = pictures[i];
    return reply;
}

nlohmann::json taskDetail(nlohmann::json replies)
{
    return { { "id", 77 }, { "classId", 101 }, { "title", "寻找圆形" }, { "content", "和宝宝一起找一找圆形" }, { "senderId", 1001 },
        { "senderName", "王丽" }, { "momentReplys", replies } };
}

// Makes a new image object on each call, so two pictures can be told apart by pointer even when
// they have the same colour.
platform::UIImagePtr picture(const platform::UIColor& color)
{
    return platform::UIImage::imageWithColor(color, { 64, 48 }, 1);
}

class TaskScreensTest : public CourseScreenTest {
protected:
    std::shared_ptr<BabyScheduleTaskViewController> openTask()
    {
        auto screen = std::make_shared<BabyScheduleTaskViewController>();
        // Has to be set before push, which shows the screen and lets its first request run.
        screen->setMomentId(77);
        return push<BabyScheduleTaskViewController>(screen);
    }
    // The detail screen presents the composer inside a navigation controller of its own, so it is
    // not on the main stack and top() would miss it. Null when nothing is presented.
    std::shared_ptr<BabyScheduleCommentViewController> presentedComposer() const
    {
        auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
        return presented ? std::dynamic_pointer_cast<BabyScheduleCommentViewController>(presented->topViewController()) : nullptr;
    }
    std::shared_ptr<BabyScheduleCommentViewController> openComposer()
    {
        auto composer = std::make_shared<BabyScheduleCommentViewController>();
        composer->setClassMomentId(77);
        // Stands in for the detail screen: each reply the composer hands over is kept for the test
        // to count.
        composer->replyHandler = [this](const std::shared_ptr<ClassMomentReply>& reply) { handed.push_back(reply); };
        return push<BabyScheduleCommentViewController>(composer);
    }
    std::vector<std::shared_ptr<ClassMomentReply>> handed;
};

}

TEST(BabyScheduleTaskCellTest, ReplyHeightsCountTextPicturesAndTheDeleteButton)
{
    // Nobody is signed in here but the test account of the fixtures below;
    // the owner is told apart by isCurrentUser, so use another sender.
    struct Case {
        const char* content;
        size_t pictures;
        double height;
    };
    const double line = platform::lineHeightForFontSize(13);
    // An empty reply takes 70 and a row of pictures adds 70 more, whether it holds one or three.
    // With text the height is 60, the measured line plus 1, and 10 at the end.
    const std::vector<Case> cases {
        { "", 0, 70 },
        { "", 3, 140 },
        { "好", 0, 60 + line + 1 + 10 },
        { "好", 1, 60 + line + 1 + 70 + 10 },
    };
    for (const auto& c : cases) {
        std::vector<std::string> pictures(c.pictures, "/demo/pictures/p.png");
        auto reply = objectWithKeyValues<ClassMomentReply>(replyJson(1, 4242, c.content, 1, pictures));
        ASSERT_TRUE(reply);
        EXPECT_DOUBLE_EQ(BabyScheduleTaskCell::heightWithModel(*reply), c.height) << c.content << c.pictures;
    }
}

TEST_F(TaskScreensTest, TheTaskShowsItsRepliesAndTheOwnersDeleteButton)
{
    signIn(1);
    // Row 0 is the user's own reply. Row 1 comes from somebody else with userType 2 and has its
    // first two picture fields empty.
    backend.on("GET", kTaskPath, ScriptedReply::json(taskDetail({ replyJson(2, kCourseMe, "", 1, {}), replyJson(1, 4242, "我们找到了", 2, { "", "", "/demo/pictures/c.png" }) })));
    auto screen = openTask();
    ASSERT_TRUE(screen->momentProfile());
    EXPECT_TRUE(screen->momentProfile()->isBabySchedule) << "drawn without the notice kind line";
    EXPECT_EQ(screen->title().value_or(""), "亲子任务");
    EXPECT_TRUE(platform::visibleViewWithText("2条回复"));
    // That is 40 more than the 70 an empty reply from another sender gets in the height test; the
    // room is for the delete button.
    EXPECT_DOUBLE_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->tableView(), platform::NSIndexPath::indexPathForRow(0, 0)), 110)
        << "an own reply without text or pictures";

    auto teacher = std::dynamic_pointer_cast<BabyScheduleTaskCell>(
        screen->tableViewCellForRowAtIndexPath(*screen->tableView(), platform::NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(teacher);
    EXPECT_EQ(teacher->nameL()->textColor(), kOrangeColor) << "a teacher's name in orange";
    EXPECT_TRUE(teacher->deleteBtn()->isHidden());
    EXPECT_TRUE(teacher->commentImgs()[0]->isHidden());
    EXPECT_FALSE(teacher->commentImgs()[2]->isHidden()) << "a third picture alone keeps its slot";
    ASSERT_EQ(teacher->photoArray().size(), 1u);
    // The index names the slot, 2, while the array holds a single photo. The screen must not use
    // the slot as an index into the array.
    teacher->commentImghandler(2, teacher->photoArray());
    settle();
    EXPECT_EQ(screen->zoviPhotoArray().size(), 1u);

    // Somebody else's reply only deselects.
    navigation->popToViewController(screen, false);
    settle();
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), platform::NSIndexPath::indexPathForRow(1, 0));
    EXPECT_FALSE(topAlert());
}

TEST_F(TaskScreensTest, AnOwnReplyGoesOnlyOnceTheServerAgrees)
{
    signIn(1);
    backend.on("GET", kTaskPath, ScriptedReply::json(taskDetail({ replyJson(5, kCourseMe, "我们做完了") })));
    // Two answers in order: the first confirmed deletion is refused, the second goes through.
    backend.on("DELETE", std::string(kDeletePrefix) + "5", ScriptedReply::error(500, 500, "坏了"));
    backend.on("DELETE", std::string(kDeletePrefix) + "5", ScriptedReply::text("ok"));
    auto screen = openTask();
    // Tapping the own row and tapping its delete button lead to the same question, so both ways
    // are used here.
    ASSERT_TRUE(platform::tapRowWithText("我们做完了"));
    ASSERT_TRUE(platform::AlertCenter::shared().answer("取消"));
    settle();
    // Cancelling sends nothing, which also leaves the scripted error for the first real attempt.
    EXPECT_TRUE(requestsTo("DELETE", std::string(kDeletePrefix) + "5").empty());
    ASSERT_TRUE(platform::tapText("删除"));
    ASSERT_TRUE(platform::AlertCenter::shared().answer("删除"));
    settle();
    EXPECT_EQ(screen->dataSource().size(), 1u) << "refused: the reply stays";
    ASSERT_TRUE(platform::tapText("删除"));
    ASSERT_TRUE(platform::AlertCenter::shared().answer("删除"));
    settle();
    EXPECT_TRUE(screen->dataSource().empty());
    // The count above the replies has to follow the removal, not just the list.
    EXPECT_TRUE(platform::visibleViewWithText("0条回复"));
}

TEST_F(TaskScreensTest, TheReplyButtonWaitsForTheTask)
{
    backend.on("GET", kTaskPath, ScriptedReply::error(500, 500, "坏了"));
    auto screen = openTask();
    EXPECT_FALSE(screen->momentProfile());
    EXPECT_TRUE(platform::visibleViewWithText("0条回复"));
    // The action is called directly, so the check has to sit in the action and not in the state of
    // a button.
    screen->pubCommentAction();
    settle();
    EXPECT_FALSE(navigation->presentedViewController()) << "no composer for task 0";
}

TEST_F(TaskScreensTest, ASentReplyComesBackToTheTopOfTheTask)
{
    signIn(1);
    backend.on("GET", kTaskPath, ScriptedReply::json(taskDetail({ replyJson(1, 4242, "第一条") })));
    // The server's answer, with its id 9, is what the composer hands on.
    backend.on("PUT", kReplyPath, ScriptedReply::json(replyJson(9, kCourseMe, "我们找到了十个圆形")));
    auto screen = openTask();
    ASSERT_TRUE(platform::tapText("发表回复"));
    settle();
    auto composer = presentedComposer();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->classMomentId(), 77);
    ASSERT_TRUE(platform::typeInto("reply_text", "我们找到了十个圆形"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "发送"));
    settle();
    EXPECT_FALSE(navigation->presentedViewController());
    ASSERT_EQ(screen->dataSource().size(), 2u);
    // The scripted detail holds one reply, so the one at the top can only come from the answer to
    // the PUT.
    EXPECT_EQ(screen->dataSource()[0]->momentReplyId, 9);
    EXPECT_TRUE(platform::visibleViewWithText("2条回复"));
}

// The scroll view fills the view as the stack lays it out below the bar:
// its foot is the screen's, and its content keeps the screen's height less
// 100.
TEST_F(TaskScreensTest, TheComposersScrollViewFillsTheViewBelowTheBar)
{
    auto composer = openComposer();
    auto scroll = std::dynamic_pointer_cast<platform::UIScrollView>(composer->textView()->superview());
    ASSERT_TRUE(scroll);
    const CGRect screen = platform::UIScreen::mainScreen().bounds();
    // Makes sure the view is shorter than the screen. With equal heights the next check could not
    // tell a scroll view sized to the view from one sized to the screen.
    ASSERT_LT(composer->view()->bounds().height(), screen.height()) << "laid out below the bar";
    EXPECT_EQ(scroll->frame(), composer->view()->bounds());
    EXPECT_EQ(scroll->contentSize(), CGSize(screen.width(), screen.height() - 100));
    EXPECT_EQ(scroll->contentInset().bottom, 0);
}

TEST_F(TaskScreensTest, TheComposerChecksEmptinessBeforeLength)
{
    auto composer = openComposer();
    struct Case {
        const char* text;
        size_t pictures;
        const char* note;
    };
    // With neither text nor picture the note asks for content. A picture alone is not empty but
    // still lacks the five characters, and "1234" is one short even with three pictures.
    const std::vector<Case> cases {
        { "", 0, "请输入评论内容" },
        { "", 1, "最少输入5个字哦~~" },
        { "1234", 3, "最少输入5个字哦~~" },
    };
    for (const auto& c : cases) {
        // The second and third case expect the same note, so one left over from the case before
        // would let the next pass unchecked.
        platform::ProgressHUD::clearShownHUDs();
        composer->textView()->setText(c.text);
        // The composer is shared by the cases, so its pictures carry over and are brought to the
        // wanted number: 0, then 1, then 3.
        while (composer->imgArray().size() > c.pictures)
            composer->removePicture(0);
        while (composer->imgArray().size() < c.pictures) {
            auto picker = std::make_shared<platform::UIImagePickerController>();
            platform::UIImagePickerInfo info;
            info.originalImage = picture(platform::UIColor::redColor());
            // Feeds the picker's delegate method directly, as if the user had chosen a picture.
            composer->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, info);
        }
        composer->sendAction();
        settle();
        EXPECT_TRUE(hudShown(c.note)) << c.text << " with " << c.pictures;
    }
    EXPECT_TRUE(requestsTo("PUT", kReplyPath).empty());
}

TEST_F(TaskScreensTest, PicturesGoInTheirTileOrderAndAFailedSendKeepsEverything)
{
    backend.on("PUT", kReplyPath, ScriptedReply::error(500, 500, "坏了"));
    backend.on("PUT", kReplyPath, ScriptedReply::json(replyJson(9, kCourseMe, "     ")));
    auto composer = openComposer();
    const auto red = picture(platform::UIColor::redColor());
    const auto gray = picture(platform::UIColor::grayColor());
    for (const auto& image : { red, gray }) {
        auto picker = std::make_shared<platform::UIImagePickerController>();
        platform::UIImagePickerInfo info;
        info.originalImage = image;
        composer->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, info);
    }
    // The newest first, then the add tile while there is room.
    ASSERT_EQ(composer->tiles().size(), 3u);
    EXPECT_EQ(composer->tiles()[2]->tag(), 0);
    EXPECT_EQ(composer->tiles()[0]->image(), composer->imgArray()[0]);
    // Compares pointers: the two picks must stay two pictures.
    EXPECT_NE(composer->imgArray()[0], composer->imgArray()[1]);
    // Room for one more: three picture fields less the two already chosen.
    EXPECT_EQ(composer->maxSelectedCount(), 1);
    composer->textView()->setText("     ");
    composer->sendAction();
    settle();
    auto sent = requestsTo("PUT", kReplyPath);
    ASSERT_EQ(sent.size(), 1u);
    // The text and two pictures. An unused third field is left out and not sent empty.
    ASSERT_EQ(sent[0].parts.size(), 3u);
    EXPECT_EQ(sent[0].parts[0].name, "content");
    EXPECT_EQ(sent[0].parts[0].content, "     ") << "five spaces are five characters";
    EXPECT_EQ(sent[0].parts[1].name, "firstPicture");
    EXPECT_EQ(sent[0].parts[2].name, "secondPicture");
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(composer->imgArray().size(), 2u) << "a failed send keeps the pictures";
    EXPECT_EQ(composer->textView()->text(), "     ");

    // Sent again without any new input, so the retry works from what the failed attempt left in
    // place.
    composer->sendAction();
    settle();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]->momentReplyId, 9);
}

TEST_F(TaskScreensTest, TextIsCutAt200WithoutSplittingACharacter)
{
    auto composer = openComposer();
    // The emoji takes two UTF-16 units, so the text is 199 + 2 + 3 = 204 long and a cut at 200
    // would fall inside it. The whole emoji goes and 199 remain.
    std::string pasted(199, 'a');
    pasted += "😀xyz";
    ASSERT_TRUE(platform::typeInto("reply_text", pasted));
    EXPECT_EQ(composer->textView()->text(), std::string(199, 'a'));
    ASSERT_TRUE(platform::typeInto("reply_text", std::string(250, 'b')));
    // Plain letters can be cut anywhere, so here the limit is reached exactly. It is counted in
    // UTF-16 units, not in bytes.
    EXPECT_EQ(platform::utf16Length(composer->textView()->text()), 200u);
}

TEST_F(TaskScreensTest, LeavingTheComposerAsksEvenWhenItIsEmpty)
{
    auto composer = openComposer();
    // True picks the left side of the bar, false the right side.
    ASSERT_TRUE(platform::tapNavigationItem(true, "取消"));
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message().value_or(""), "您确定要放弃评论吗?");
}

// --- Publishing ------------------------------------------------------------------

class TaskPublisherTest : public CourseScreenTest {
protected:
    std::shared_ptr<BabyScheduleAddTaxkViewController> openPublisher()
    {
        navigation = showInNavigation(std::make_shared<platform::UIViewController>());
        // The publisher reports a finished task through this callback, and the count shows whether
        // it was called once, or not at all after a failure.
        pushTaskPublisher(*navigation->topViewController(), [this] { ++refreshed; });
        settle();
        return std::dynamic_pointer_cast<BabyScheduleAddTaxkViewController>(top());
    }
    // An ASSERT that fails in here leaves this helper but not the test that called it, so the
    // steps after the call still run.
    void fill(BabyScheduleAddTaxkViewController& publisher, size_t pictures)
    {
        ASSERT_TRUE(platform::typeInto("title", "数一数椅子"));
        ASSERT_TRUE(platform::typeInto("content", "和宝宝一起数一数家里的椅子"));
        std::vector<platform::UIImagePtr> list;
        // Red and gray take turns, so neighbours differ.
        for (size_t i = 0; i < pictures; ++i)
            list.push_back(picture(i % 2 ? platform::UIColor::grayColor() : platform::UIColor::redColor()));
        publisher.appendPictures(list);
        settle();
    }
    // Picks the first shown HUD that belongs to publishing: one with the upload count, the failure
    // note or no text yet. Null when there is none.
    std::shared_ptr<platform::ProgressHUD> uploadHud() const
    {
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            if (hud->labelText().starts_with("正在上传") || hud->labelText() == "发送失败,请检查您的网络" || hud->labelText().empty())
                return hud;
        return nullptr;
    }
    int refreshed { 0 };
};

TEST_F(TaskPublisherTest, PicturesGoUpOneByOneUnderACountingHudThenTheScheduleReloads)
{
    backend.on("PUT", kCreatePath, ScriptedReply::text("880"));
    backend.on("POST", "/api/rest/v3/school/class/moment/880/picture/create", ScriptedReply::text("ok"));
    backend.on("POST", kNoticePath, ScriptedReply::text("ok"));
    auto publisher = openPublisher();
    ASSERT_TRUE(publisher);
    EXPECT_EQ(publisher->title().value_or(""), "亲子任务");
    EXPECT_EQ(publisher->maxImgCount, 20);
    fill(*publisher, 3);
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    auto create = requestsTo("PUT", kCreatePath);
    ASSERT_EQ(create.size(), 1u);
    const auto body = create[0].jsonBody();
    EXPECT_EQ(body["title"], "数一数椅子");
    EXPECT_EQ(body["classId"], 101);
    // This path exists only with the id from the creation reply, so the uploads cannot start
    // before the task is there.
    auto uploads = requestsTo("POST", "/api/rest/v3/school/class/moment/880/picture/create");
    ASSERT_EQ(uploads.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        std::string index;
        for (const auto& part : uploads[i].parts)
            if (part.name == "pictureIndex")
                index = part.content;
        // The server counts pictures from 1, so the three uploads carry 1, 2 and 3 in the order
        // they were sent.
        EXPECT_EQ(index, std::to_string(i + 1));
    }
    auto hud = uploadHud();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), "正在上传: 3 / 3") << "the check mark keeps the last count";
    // The label counts the picture going up and the bar those already done: during the third
    // upload that is 3 / 3 beside 2 / 3. Both stay as they were when the mode changes at the end.
    EXPECT_DOUBLE_EQ(hud->progress(), 2.0 / 3.0);
    EXPECT_EQ(hud->mode(), platform::ProgressHUDMode::CustomView);
    EXPECT_EQ(requestsTo("POST", kNoticePath).size(), 1u);
    EXPECT_EQ(refreshed, 1);
    EXPECT_NE(top(), publisher) << "popped after the schedule was told";
}

TEST_F(TaskPublisherTest, ARefusedNoticeIsSentAgainForTheSameTask)
{
    // Creation is scripted once and the notice twice. Without pictures no upload comes between
    // them.
    backend.on("PUT", kCreatePath, ScriptedReply::text("880"));
    backend.on("POST", kNoticePath, ScriptedReply::error(500, 500, "坏了"));
    backend.on("POST", kNoticePath, ScriptedReply::text("ok"));
    auto publisher = openPublisher();
    fill(*publisher, 0);
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(top(), publisher) << "the input stays";
    // The id is kept after the refusal, and that is how the next submit knows to skip the creation
    // and send just the notice.
    EXPECT_EQ(publisher->pendingTaskId(), "880");
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    EXPECT_EQ(requestsTo("PUT", kCreatePath).size(), 1u) << "one publish, one task";
    EXPECT_EQ(requestsTo("POST", kNoticePath).size(), 2u);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(TaskPublisherTest, AFailedCreationSaysSoAndKeepsTheInput)
{
    backend.on("PUT", kCreatePath, ScriptedReply::error(500, 500, "坏了"));
    auto publisher = openPublisher();
    fill(*publisher, 1);
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    EXPECT_TRUE(hudShown("发送失败,请检查您的网络"));
    EXPECT_EQ(top(), publisher);
    EXPECT_EQ(refreshed, 0);
    // The creation returned no id, so the check uses a wildcard for any task.
    EXPECT_TRUE(requestsTo("POST", "/api/rest/v3/school/class/moment/notify_transfer_completed/*").empty());
}

TEST_F(TaskPublisherTest, TitleAndTextAreCheckedBeforeAnythingIsSent)
{
    auto publisher = openPublisher();
    // Both fields are empty, and the note about the title is the one expected.
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    EXPECT_TRUE(hudShown("您还没有输入标题"));
    EXPECT_TRUE(requestsTo("PUT", kCreatePath).empty());
}

}
