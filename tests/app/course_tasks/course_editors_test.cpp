/*
 * Drives the course editors through taps, typed text and direct handler calls against scripted
 * server replies, then checks what is shown, sent and handed back. The fixture opens either the
 * whole-week editor or the half-day editor and stores what their completion handlers deliver. A
 * half-day choice flows back into the week editor, whose save goes out as one multipart request;
 * the recorded request is read back part by part. One separate test checks the height calculation
 * of a course block.
 */
#include "app/features/course_tasks/course_detail_edit_controller.h"
#include "app/features/course_tasks/course_edit_controller.h"

#include "course_tasks_test_support.h"

#include "restapi/gen/models_classes.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"

namespace sprout {
namespace {

constexpr const char* kCreateContentPath = "/api/rest/class/course/351/content/create";

// Reduces courses to their texts, keeping order and duplicates, so that one comparison checks
// which courses are present and where.
std::vector<std::string> contents(const CourseItemList& items)
{
    std::vector<std::string> texts;
    for (const auto& item : items)
        texts.push_back(item->content);
    return texts;
}

// Positions matter here: tests address courses by index. Index 2 is the one course of type 2, and
// its id 8 is the one in the scripted delete path.
nlohmann::json commonList()
{
    return nlohmann::json::array({ { { "id", 1 }, { "content", "语言" }, { "type", 1 } }, { { "id", 2 }, { "content", "数学" }, { "type", 1 } },
        { { "id", 8 }, { "content", "绘本阅读" }, { "type", 2 } } });
}

class CourseEditorsTest : public CourseScreenTest {
protected:
    // The handler is set before the push and captures the fixture, so its results land in the
    // fields below. Counting calls as well as storing the data shows a save that hands back twice
    // or not at all.
    std::shared_ptr<BabyScheduleCourseEditController> openEditor(bool picture, CourseDayList days = {})
    {
        auto editor = std::make_shared<BabyScheduleCourseEditController>();
        editor->setIsSelectImgV(picture);
        editor->setClassCourseArray(std::move(days));
        editor->submitSuccessHandler = [this](const CourseDayList& days, const platform::UIImagePtr& image) {
            handedDays = days;
            handedImage = image;
            ++handedBack;
        };
        return push<BabyScheduleCourseEditController>(editor);
    }
    std::shared_ptr<BabyScheduleCourseDetailEditController> openHalfDay(CourseItemList selected)
    {
        auto screen = std::make_shared<BabyScheduleCourseDetailEditController>();
        screen->setSelectArray(std::move(selected));
        screen->setTimeString("已选课程 (周一, 上午)");
        screen->finishedHandler = [this](const CourseItemList& chosen) { finished = chosen; };
        return push<BabyScheduleCourseDetailEditController>(screen);
    }
    // Looks only at the latest save. The request is copied into lastSave because the list it comes
    // from is local, and the returned pointer refers into that copy. The next call overwrites it,
    // so finish with one part before asking for another. Null means that nothing was saved or that
    // the save has no part of that name.
    const RecordedPart* savedPart(const std::string& name) const
    {
        auto saves = requestsTo("POST", kSavePath);
        if (saves.empty())
            return nullptr;
        lastSave = saves.back();
        for (const auto& part : lastSave.parts)
            if (part.name == name)
                return &part;
        return nullptr;
    }

    CourseDayList handedDays;
    platform::UIImagePtr handedImage;
    int handedBack { 0 };
    // Optional, so that a handler that never ran can be told apart from one that handed back an
    // empty choice.
    std::optional<CourseItemList> finished;
    mutable RecordedRequest lastSave;
};

}

// Four chips fit a row. Fifteen take four rows, 40 + 50 * 3 = 190, and leave room for the add mark
// in the last one. Sixteen fill that row, so the add mark needs another 40, giving 230. By the
// same sum two rows come to only 90, which is why five chips are still reported as 140.
TEST(CourseModuleViewTest, BlocksAreNeverReportedBelow140)
{
    // 320-point screen: the block is 290 wide; "语言" makes a 56-point chip.
    struct Case {
        const char* what;
        size_t chips;
        int64_t type;
        double height;
    };
    const std::vector<Case> cases {
        { "empty selected area", 0, kSelectedCourseModule, 140 },
        { "empty common area: the add mark sits in the first row", 0, kNormalCourseModule, 140 },
        { "four chips and the add mark on one row", 4, kNormalCourseModule, 140 },
        { "five chips: two rows", 5, kSelectedCourseModule, 140 },
        { "fifteen chips: four rows", 15, kSelectedCourseModule, 40 + 50 * 3 },
        { "fifteen chips and the add mark beside the last", 15, kNormalCourseModule, 40 + 50 * 3 },
        { "sixteen chips and the add mark on a row of its own", 16, kNormalCourseModule, 40 + 50 * 3 + 40 },
    };
    for (const auto& c : cases) {
        CourseItemList items(c.chips, testCourse("语言"));
        EXPECT_DOUBLE_EQ(CourseModuleView::heightForItems(items, c.type), c.height) << c.what;
    }
}

TEST_F(CourseEditorsTest, TheHalfDayEditorAppendsRemovesAndHandsBackTheChoice)
{
    backend.on("GET", kContentsPath, ScriptedReply::json(commonList()));
    auto screen = openHalfDay({ testCourse("语言") });
    EXPECT_EQ(screen->title().value_or(""), "课程");
    EXPECT_TRUE(platform::visibleViewWithText("已选课程 (周一, 上午)"));
    ASSERT_EQ(screen->normalCourseArray().size(), 3u);
    // The same course can be chosen twice; each goes to the end.
    screen->addSelectCourseWithIndex(1);
    screen->addSelectCourseWithIndex(1);
    EXPECT_EQ(contents(screen->selectCourseArray()), (std::vector<std::string> { "语言", "数学", "数学" }));
    // In the selected area a tap on a chip and its delete mark both remove it.
    screen->selectedCourseView()->courseModuleBtnAction(0);
    // Indexes refer to the list as it is now. The first removal turned 语言, 数学, 数学 into 数学, 数学, so
    // index 0 names a different course this time and one 数学 remains.
    screen->selectedCourseView()->deleteBtnAction(0);
    EXPECT_EQ(contents(screen->selectCourseArray()), (std::vector<std::string> { "数学" }));
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    settle();
    // Checked with ASSERT because the next line dereferences the optional.
    ASSERT_TRUE(finished);
    EXPECT_EQ(contents(*finished), (std::vector<std::string> { "数学" }));
    EXPECT_NE(top(), screen);
}

TEST_F(CourseEditorsTest, OnlyTheClassesOwnCoursesAreDeletedAndOnlyOnceTheServerAgrees)
{
    backend.on("GET", kContentsPath, ScriptedReply::json(commonList()));
    // Two replies for one path are used in turn: the first delete is refused and the second
    // accepted, so a single test covers both outcomes.
    backend.on("DELETE", "/api/rest/class/course/351/content/8/delete", ScriptedReply::error(500, 500, "坏了"));
    backend.on("DELETE", "/api/rest/class/course/351/content/8/delete", ScriptedReply::text("ok"));
    auto screen = openHalfDay({});
    // The view is fetched before editing mode starts and used after it, so the screen has to
    // update this same view when the mode changes.
    auto common = screen->normalCourseView();
    // Outside editing mode every tap selects.
    common->courseModuleBtnAction(2);
    EXPECT_EQ(contents(screen->selectCourseArray()), (std::vector<std::string> { "绘本阅读" }));
    ASSERT_TRUE(platform::tapText("编辑"));
    EXPECT_TRUE(screen->isEditing());
    // Index 0 has type 1. In editing mode the tap must neither delete it nor add it to the choice,
    // which the final check of the selected list also covers.
    common->courseModuleBtnAction(0);
    settle();
    EXPECT_EQ(screen->normalCourseArray().size(), 3u) << "a common course of type 1 ignores taps";
    EXPECT_EQ(common->subviews()[0]->subviews().size(), 1u) << "no delete mark on 语言";
    EXPECT_EQ(common->subviews()[2]->subviews().size(), 2u) << "a delete mark on the class's own course";
    common->deleteBtnAction(2);
    settle();
    EXPECT_EQ(screen->normalCourseArray().size(), 3u) << "refused: it stays";
    // The retry goes through the chip itself instead of its delete mark: in editing mode both send
    // the delete. This one is accepted, and only now does the course leave the common list.
    common->courseModuleBtnAction(2);
    settle();
    EXPECT_EQ(contents(screen->normalCourseArray()), (std::vector<std::string> { "语言", "数学" }));
    EXPECT_EQ(contents(screen->selectCourseArray()), (std::vector<std::string> { "绘本阅读" })) << "the choice is not touched";
}

TEST_F(CourseEditorsTest, ACustomCourseIsCutToTenCharactersAndShownFirst)
{
    backend.on("GET", kContentsPath, ScriptedReply::json(commonList()));
    backend.on("PUT", kCreateContentPath, ScriptedReply::json({ { "id", 30 }, { "content", "自然观察课程很有意思" }, { "type", 2 } }));
    auto screen = openHalfDay({});
    screen->openCustomCourse();
    settle();
    auto add = std::dynamic_pointer_cast<BabyScheduleCourseAddController>(top());
    ASSERT_TRUE(add);
    // Confirming with no text has to stop at the message. The single request counted further down
    // proves that nothing was sent here.
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    settle();
    EXPECT_TRUE(hudShown("添加的课程不能为空"));
    // Eleven characters are typed, so the last one, 吧, is dropped and the limit message appears.
    ASSERT_TRUE(platform::typeInto("course_text", "自然观察课程很有意思吧"));
    EXPECT_EQ(add->textView()->text(), "自然观察课程很有意思");
    EXPECT_TRUE(hudShown("最多输入10个字"));
    add->textView()->setText("");
    // Nine characters and an emoji. The emoji takes two UTF-16 units, so the text measures 11; a
    // plain cut at 10 would leave half a surrogate pair. The whole emoji goes and nine characters
    // remain.
    ASSERT_TRUE(platform::typeInto("course_text", "自然观察课程很有意😀"));
    EXPECT_EQ(add->textView()->text(), "自然观察课程很有意") << "never half an emoji";
    // Typing appends to what is there, so this brings the nine characters to exactly ten, which is
    // allowed.
    ASSERT_TRUE(platform::typeInto("course_text", "思"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    settle();
    auto created = requestsTo("PUT", kCreateContentPath);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].jsonBody()["content"], "自然观察课程很有意思");
    EXPECT_EQ(created[0].jsonBody()["classId"], 101);
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(screen->normalCourseArray().front()->content, "自然观察课程很有意思");
    EXPECT_TRUE(screen->selectCourseArray().empty()) << "a new course is not chosen";
}

TEST_F(CourseEditorsTest, TheTextTableIsSavedAsOneRequestAndHandedBack)
{
    backend.on("GET", kContentsPath, ScriptedReply::json(commonList()));
    backend.on("POST", kSavePath, ScriptedReply::text("ok"));
    auto monday = std::make_shared<GenClassCourseDTO>();
    monday->dayOfWeek = "星期一";
    monday->morning = { testCourse("语言") };
    // Only Monday is passed in. The editor fills up the week itself, which is why a Friday can be
    // edited below and seven days are handed back.
    auto editor = openEditor(false, { monday });
    EXPECT_EQ(editor->title().value_or(""), "编辑课程表");
    // Emptied: nothing to save.
    editor->editHalfDay(kCourseMorning, 0);
    settle();
    auto halfDay = std::dynamic_pointer_cast<BabyScheduleCourseDetailEditController>(top());
    ASSERT_TRUE(halfDay);
    EXPECT_TRUE(platform::visibleViewWithText("已选课程 (周一, 上午)"));
    // Removes the only course of the week. The half day hands back an empty list, and the editor
    // must take that as a change rather than ignore it; otherwise the save that follows would find
    // 语言 and go out.
    halfDay->deleteBtnHandlerWithDeleteIndex(0, kSelectedCourseModule);
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    settle();
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    settle();
    EXPECT_TRUE(hudShown(BabyScheduleCourseEditController::kNothingToSave));
    EXPECT_TRUE(requestsTo("POST", kSavePath).empty());

    // The second argument is the day's index from Monday = 0, so 4 opens Friday, as the heading
    // confirms.
    editor->editHalfDay(kCourseAfternoon, 4);
    settle();
    halfDay = std::dynamic_pointer_cast<BabyScheduleCourseDetailEditController>(top());
    ASSERT_TRUE(halfDay);
    EXPECT_TRUE(platform::visibleViewWithText("已选课程 (周五, 下午)"));
    // Index 2 of the common list is the course with id 8 and type 2; the same id, type and text
    // must turn up in the saved JSON.
    halfDay->addSelectCourseWithIndex(2);
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    settle();
    EXPECT_EQ(editor->scheduleHeaderView()->dayViews()[4]->afternoonView()->subviews().size(), 2u) << "the course and the add mark";
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    settle();
    EXPECT_FALSE(savedPart("picture"));
    const RecordedPart* request = savedPart("classCourseRequest");
    ASSERT_TRUE(request);
    const auto json = nlohmann::json::parse(request->content);
    EXPECT_EQ(json["classCourseTableType"], 1);
    EXPECT_EQ(json["classWeekCourse"][4]["afternoon"][0], (nlohmann::json { { "id", 8 }, { "type", 2 }, { "content", "绘本阅读" } }));
    // Days without courses are still sent, with empty lists, so the emptied Monday is saved as
    // empty.
    EXPECT_TRUE(json["classWeekCourse"][0]["morning"].empty());
    EXPECT_EQ(handedBack, 1);
    ASSERT_EQ(handedDays.size(), 7u);
    EXPECT_EQ(handedDays[4]->afternoon.size(), 1u);
    EXPECT_NE(top(), editor);
}

TEST_F(CourseEditorsTest, OnlyAPicturePickedHereIsSavedAndAFailedSaveKeepsIt)
{
    backend.on("POST", kSavePath, ScriptedReply::error(500, 500, "坏了"));
    backend.on("POST", kSavePath, ScriptedReply::text("ok"));
    // Built by hand because the temporary image has to be set before the push, and openEditor
    // pushes at once.
    auto editor = std::make_shared<BabyScheduleCourseEditController>();
    editor->setIsSelectImgV(true);
    editor->setTempImage(platform::UIImage::imageWithColor(platform::UIColor::grayColor(), { 32, 20 }, 1));
    editor->submitSuccessHandler = [this](const CourseDayList&, const platform::UIImagePtr& image) {
        handedImage = image;
        ++handedBack;
    };
    push(editor);
    EXPECT_EQ(editor->scheduleHeaderView()->timeLabel()->text(), "本周(12月14日—12月20日)");
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    settle();
    EXPECT_TRUE(hudShown(BabyScheduleCourseEditController::kNothingToSave)) << "the schedule's picture is not enough";

    editor->imgVHeaderTapAction();
    auto sheet = topAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title().value_or(""), "请选择");
    // The sheet is dismissed and the picker's delegate method called directly, so the test needs
    // no picker on screen.
    ASSERT_TRUE(platform::AlertCenter::shared().answer("取消"));
    auto picker = std::make_shared<platform::UIImagePickerController>();
    platform::UIImagePickerInfo info;
    info.originalImage = platform::UIImage::imageWithColor(platform::UIColor::redColor(), { 64, 48 }, 1);
    editor->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, info);
    settle();
    // The picked image is held apart from the temporary one. Only this one counts as something to
    // save.
    ASSERT_TRUE(editor->submitImage());
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    settle();
    EXPECT_EQ(handedBack, 0);
    EXPECT_EQ(top(), editor) << "a failed save keeps the editor";
    // Tapping again without picking anew works only if the failed save left the picked image in
    // place.
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    settle();
    const RecordedPart* part = savedPart("picture");
    ASSERT_TRUE(part);
    // The part is used up before savedPart is called again on the next line, since that call
    // replaces the request it points into.
    EXPECT_TRUE(part->content.starts_with("\xFF\xD8\xFF"));
    // Compares the whole object, so a picture save that also carried a classWeekCourse list would
    // fail.
    EXPECT_EQ(nlohmann::json::parse(savedPart("classCourseRequest")->content),
        (nlohmann::json { { "classId", 101 }, { "classCourseTableType", 2 } }));
    EXPECT_EQ(handedBack, 1);
    EXPECT_EQ(handedImage, editor->submitImage());
}

// Nothing has been edited, yet the question appears. 取消 keeps the editor on top, and 退出 removes
// it. The first round uses the navigation item and the second calls the action directly.
TEST_F(CourseEditorsTest, GoingBackAlwaysAsks)
{
    auto editor = openEditor(false);
    ASSERT_TRUE(platform::tapNavigationItem(true, ""));
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message().value_or(""), BabyScheduleCourseEditController::kLeaveQuestion);
    ASSERT_TRUE(platform::AlertCenter::shared().answer("取消"));
    settle();
    EXPECT_EQ(top(), editor);
    editor->leftBarBtnAction();
    ASSERT_TRUE(platform::AlertCenter::shared().answer("退出"));
    settle();
    EXPECT_NE(top(), editor);
}

}
