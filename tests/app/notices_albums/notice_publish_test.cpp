/*
 * Drives publishing and editing of notices from the list screen to the requests the back end
 * receives. Replies are scripted first, then the test types and taps as a person would, and
 * settle() lets the chain of requests finish. The create or edit request goes first, the pictures
 * follow one request each, and a completion call is scripted after them. Success closes the screen
 * and makes the list load again, while a failure leaves the screen open with its input.
 */
#include "notices_albums_test_support.h"

#include "app/features/notices_albums/class_notice_detail_controller.h"
#include "app/features/notices_albums/class_notice_view_controller.h"
#include "app/features/notices_albums/notice_edit_view_controller.h"
#include "app/features/notices_albums/notice_publish_view_controller.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"

#include "support/photo_fixtures.h"
#include "support/scratch.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

namespace sprout {
namespace {

// The paths contain the school id 900 and the class id 5 of the shared fixture, so they must
// change together with those constants. The school list uses class 0.
const std::string kNoticeClassList = "/api/rest/v4/school/class/notice/900/5/list";
const std::string kNoticeSchoolList = "/api/rest/v4/school/class/notice/900/0/list";
// New notices are created under the moment path; edits go through the notice path below.
const std::string kMomentApi = "/api/rest/v3/school/class/moment/";
const std::string kNoticeApi = "/api/rest/v4/school/class/notice/";

platform::UIImagePtr noticePicture() { return platform::UIImage::imageWithColor(platform::UIColor::rgb(10, 200, 30), { 16, 12 }, 1); }

// An item without a title becomes an empty string, so it still shows up in a comparison. The
// const_cast only gives access to navigationItem(); nothing is modified.
std::vector<std::string> rightTitles(const platform::UIViewController& screen)
{
    std::vector<std::string> titles;
    for (const auto& item : const_cast<platform::UIViewController&>(screen).navigationItem().rightBarButtonItems)
        titles.push_back(item->title().value_or(""));
    return titles;
}

class NoticePublishTest : public NoticesScreenTest {
protected:
    // Moment type 4 is the school list; with 0 the setter is skipped and the screen keeps its
    // default. The reply and both settings have to be in place before the screen is shown, because
    // showing it leads to the first load.
    std::shared_ptr<ClassNoticeViewController> openList(int64_t momentType = 0, bool hide = false)
    {
        backend.on("GET", momentType == 4 ? kNoticeSchoolList : kNoticeClassList,
            ScriptedReply::json(nlohmann::json::array({ noticeJson(42, 5'000, "秋游通知") })));
        auto list = std::make_shared<ClassNoticeViewController>();
        if (momentType)
            list->setMomentType(momentType);
        list->setHidenPubBtnAction(hide);
        showInStack(list);
        settle();
        return list;
    }

    // The publisher is presented in a navigation controller of its own, so it is found through the
    // presented controller. Returns null when nothing was presented or another screen is on top;
    // callers check that before using it.
    std::shared_ptr<PublishNoticeViewController> openPublisher(const std::shared_ptr<ClassNoticeViewController>& list)
    {
        list->openPublisher();
        settle();
        auto stack = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
        return stack ? std::dynamic_pointer_cast<PublishNoticeViewController>(stack->topViewController()) : nullptr;
    }
};

TEST_F(NoticePublishTest, PublishIsOfferedToTeachersAndTheSchoolListOnlyToThePrincipal)
{
    struct Case {
        const char* who;
        int64_t userType;
        bool master;
        int64_t momentType;
        bool hide;
        std::vector<std::string> buttons;
    };
    // Hiding removes only the publish button and leaves the link to school notices. In the school
    // list the user type is not enough: the master flag decides.
    const std::vector<Case> cases {
        { "parent, class list", 1, false, 0, false, { "园区公告" } },
        { "teacher, class list", 2, false, 0, false, { "园区公告", "Publish" } },
        { "teacher, hidden by the opener", 2, false, 0, true, { "园区公告" } },
        { "teacher, school list", 2, false, 4, false, {} },
        { "principal, school list", 2, true, 4, false, { "Publish" } },
    };
    for (const auto& c : cases) {
        // Signing in comes before opening the list, as the buttons depend on the account.
        signInAs(c.userType, c.master);
        auto list = openList(c.momentType, c.hide);
        EXPECT_EQ(rightTitles(*list), c.buttons) << c.who;
    }
}

TEST_F(NoticePublishTest, AClassNoticeGoesUpPictureByPictureAndTheListReloads)
{
    signInAs(2);
    auto list = openList();
    auto publisher = openPublisher(list);
    ASSERT_NE(publisher, nullptr);
    EXPECT_EQ(publisher->title(), std::optional<std::string>("发布班级公告"));
    EXPECT_EQ(publisher->navigationItem().rightBarButtonItem()->title(), std::optional<std::string>("发布"));

    // Three characters, but nine bytes in UTF-8: the refusal shows that the minimum of 5 is
    // counted in characters.
    ASSERT_TRUE(platform::typeInto("title", "运动会"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "发布"));
    EXPECT_EQ(hudTexts().back(), "标题不能少于5个字！");

    publisher->appendPictures({ noticePicture(), noticePicture(), noticePicture() });
    // Typing adds to what is already in the field, so the title becomes 3 + 4 = 7 characters and
    // passes the limit.
    ASSERT_TRUE(platform::typeInto("title", "下周一开"));
    // Caption fields count from 1: this one belongs to pictures[0] below.
    ASSERT_TRUE(platform::typeInto("description-1", "跑道"));
    // The reply body is the new notice's id, and the later requests carry this 77 in their paths.
    backend.on("POST", kMomentApi + "5/create", ScriptedReply::text("77"));
    // One scripted reply for each of the three picture uploads.
    for (int i = 0; i < 3; ++i)
        backend.on("PUT", kMomentApi + "5/create/77/picture", ScriptedReply::text("ok"));
    backend.on("POST", kMomentApi + "notify_transfer_completed/77", ScriptedReply::text("ok"));
    backend.on("PUT", kMomentApi + "5/event/77", ScriptedReply::text("ok"));
    // The reply for openList() covered the first load; this one answers the reload after
    // publishing and brings the new title.
    backend.on("GET", kNoticeClassList, ScriptedReply::json(nlohmann::json::array({ noticeJson(77, 9'000, "运动会下周一开") })));
    ASSERT_TRUE(platform::tapNavigationItem(false, "发布"));
    settle();

    auto creates = requestsTo("POST", kMomentApi + "5/create");
    ASSERT_EQ(creates.size(), 1u);
    // The notice travels as JSON inside a multipart part. If the part is missing, parsing the
    // empty string throws and the test fails.
    auto moment = nlohmann::json::parse(partNamed(creates[0], "ClassMoment").value_or(""));
    EXPECT_EQ(moment["title"], "运动会下周一开");
    EXPECT_EQ(moment["type"], "CLASS_NOTICE");
    auto pictures = requestsTo("PUT", kMomentApi + "5/create/77/picture");
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(partNamed(pictures[0], "description"), "跑道");
    EXPECT_EQ(partNamed(pictures[2], "description"), "") << "an empty caption is sent as an empty description";
    auto hud = platform::ProgressHUD::shownHUDs().back();
    EXPECT_EQ(hud->mode(), platform::ProgressHUDMode::CustomView);
    EXPECT_EQ(navigation->presentedViewController(), nullptr) << "the publisher closed";
    EXPECT_EQ(requestsTo("GET", kNoticeClassList).size(), 2u) << "the list loaded again";
    ASSERT_FALSE(list->dataSource().empty());
    EXPECT_EQ(list->dataSource().front()->title, "运动会下周一开");
}

TEST_F(NoticePublishTest, ASchoolNoticeThatFailsKeepsEverything)
{
    signInAs(2, true);
    auto list = openList(4);
    auto publisher = openPublisher(list);
    ASSERT_NE(publisher, nullptr);
    EXPECT_EQ(publisher->title(), std::optional<std::string>("发布园区公告"));
    ASSERT_TRUE(platform::typeInto("title", "元旦放假通知"));
    // Only the create request gets a reply, as a failure there must stop the sequence before
    // anything else is sent.
    backend.on("POST", kMomentApi + "5/create", ScriptedReply::error(500, 500, "坏了"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "发布"));
    settle();
    EXPECT_EQ(hudTexts().back(), "发送失败,请检查您的网络");
    EXPECT_NE(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(publisher->titleText(), "元旦放假通知");
    // A school notice is still posted under class 5; only its type tells it from a class notice.
    auto creates = requestsTo("POST", kMomentApi + "5/create");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(partNamed(creates[0], "ClassMoment").value_or(""))["type"], "SCHOOL_NOTICE");
    // The single request is the first load: a failed publish does not refresh the list.
    EXPECT_EQ(requestsTo("GET", kNoticeSchoolList).size(), 1u);
}

// --- Editing ---------------------------------------------------------------------

class NoticeEditTest : public NoticePublishTest {
protected:
    // The list, the notice's detail over it and the editor on top.
    std::shared_ptr<ClassNoticeDetailEditViewController> openEditor(int pictures)
    {
        // Uses a real PNG file, so the stored pictures the editor downloads can be decoded.
        const auto file = testScratchFolder() / "notice_edit_picture.png";
        EXPECT_TRUE(fixtures::writeAgedPhoto(file, 10, 10, 0));
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Picture i gets id 30 + i and a numbered caption, so three pictures have the ids 31, 32
        // and 33.
        nlohmann::json list = nlohmann::json::array();
        for (int i = 1; i <= pictures; ++i) {
            const std::string path = "/noticepics/" + std::to_string(i) + ".png";
            backend.on("GET", path, ScriptedReply::text(bytes, 200, "image/png"));
            list.push_back({ { "id", 30 + i }, { "picture", backend.baseUrl() + path }, { "description", "说明" + std::to_string(i) } });
        }
        auto notice = noticeJson(42, 5'000, "秋游通知", "带水壶");
        notice["momentPictures"] = list;
        // Kept in the fixture so that tests can check which screen is on top after the edit.
        noticeList = openList();
        // A blank screen takes up the detail's level, so a finished edit has to go back two levels
        // to reach the list.
        navigation->pushViewController(std::make_shared<platform::UIViewController>(), false);
        // Created by class name with the notice as a JSON parameter, the way the registry opens
        // screens.
        auto editor = std::dynamic_pointer_cast<ClassNoticeDetailEditViewController>(
            ScreenRegistry::shared().instantiate(ClassNoticeDetailEditViewController::kClassName, { { "classMomentProfile", notice } }));
        // Not an ASSERT, because gtest's fatal assertions work only in functions returning void.
        EXPECT_NE(editor, nullptr);
        navigation->pushViewController(editor, false);
        settle();
        return editor;
    }
    std::shared_ptr<ClassNoticeViewController> noticeList;
};

TEST_F(NoticeEditTest, RemovedPicturesAreNamedKeptOnesResentWithoutDataAndTheListReloads)
{
    signInAs(2);
    auto editor = openEditor(3);
    EXPECT_EQ(editor->title(), std::optional<std::string>("公告编辑"));
    ASSERT_EQ(editor->dataSource.size(), 3u);
    EXPECT_EQ(editor->titleView()->text(), "秋游通知");
    EXPECT_EQ(editor->contentItems()[1]->textView()->text(), "说明2");

    // The second stored picture goes, the third gets a new caption, two
    // new pictures come.
    editor->dataSource.erase(editor->dataSource.begin() + 1);
    // After the erase, index 1 is the former third picture, id 33.
    editor->dataSource[1]->descriptionStr = "新的说明";
    editor->appendPictures({ noticePicture(), noticePicture() });
    backend.on("POST", kNoticeApi + "42/edit", ScriptedReply::text("42"));
    // Only the kept pictures get a reply here; 32 was removed and is named in the edit request
    // instead.
    for (int64_t id : { 31, 33 })
        backend.on("POST", kNoticeApi + "edit/" + std::to_string(id) + "/picture", ScriptedReply::text("ok"));
    for (int i = 0; i < 2; ++i)
        backend.on("PUT", kNoticeApi + "create/42/picture", ScriptedReply::text("ok"));
    backend.on("POST", kNoticeApi + "notify_transfer_completed/42", ScriptedReply::text("ok"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();

    auto edits = requestsTo("POST", kNoticeApi + "42/edit");
    ASSERT_EQ(edits.size(), 1u);
    // Lists the removed pictures, not the remaining ones.
    EXPECT_EQ(edits[0].jsonBody()["pictureIds"], "32");
    EXPECT_EQ(edits[0].jsonBody()["title"], "秋游通知");
    auto kept = requestsTo("POST", kNoticeApi + "edit/33/picture");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(partNamed(kept[0], "description"), "新的说明");
    // Positions count from 1 after the removal: 31 is first, 33 second, and the new pictures take
    // 3 and 4.
    EXPECT_EQ(partNamed(kept[0], "pictureIndex"), "2");
    // The part is absent altogether, which differs from an empty one: a kept picture sends its
    // caption and position but no image data.
    EXPECT_FALSE(partNamed(kept[0], "picture"));
    auto added = requestsTo("PUT", kNoticeApi + "create/42/picture");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(partNamed(added[1], "pictureIndex"), "4");
    EXPECT_EQ(platform::ProgressHUD::shownHUDs().back()->mode(), platform::ProgressHUDMode::CustomView);
    EXPECT_EQ(navigation->topViewController(), noticeList) << "back at the list, past the detail";
    EXPECT_EQ(requestsTo("GET", kNoticeClassList).size(), 2u);
}

TEST_F(NoticeEditTest, WithoutPicturesTheEditEndsAtOnceAndAFailureCanBeSentAgain)
{
    signInAs(2);
    auto editor = openEditor(0);
    editor->titleView()->setText("");
    // Tapping twice shows that a refused submission leaves the button working; neither tap may
    // reach the server.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    EXPECT_EQ(hudTexts().back(), "没有标题不能发");
    EXPECT_EQ(requestsTo("POST", kNoticeApi + "42/edit").size(), 0u);

    editor->titleView()->setText("秋游改期");
    backend.on("POST", kNoticeApi + "42/edit", ScriptedReply::error(500, 500, "坏了"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    EXPECT_EQ(hudTexts().back(), "发送失败,请检查您的网络");
    // The editor stays on top after the failure, so the same input can be submitted again.
    EXPECT_EQ(navigation->topViewController(), editor);

    backend.on("POST", kNoticeApi + "42/edit", ScriptedReply::text("42"));
    // With no pictures, the completion call is the only one scripted after the edit.
    backend.on("POST", kNoticeApi + "notify_transfer_completed/42", ScriptedReply::text("ok"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    // Two edit requests exist by now, the failed one and the retry; back() picks the retry.
    // Nothing was removed, so the id list is empty.
    EXPECT_EQ(requestsTo("POST", kNoticeApi + "42/edit").back().jsonBody()["pictureIds"], "");
    EXPECT_EQ(navigation->topViewController(), noticeList);
}

}
}
