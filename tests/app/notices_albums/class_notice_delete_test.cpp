/*
 * Drives the screen that asks for a reason before deleting a notice or album, and checks its
 * prompt, its limits on the reason and where it goes afterwards. The fixture stacks a list, a
 * blank screen and the delete screen, then works the real controls by their text and answers the
 * confirming alert. Replies come from a scripted backend, so a test that reaches the server
 * scripts its reply before confirming. The outcome is read from three places: the requests
 * recorded, the refresh counter of the list below, and the controller left on top of the
 * navigation stack.
 */
#include "notices_albums_test_support.h"

#include "app/features/notices_albums/class_notice_delete_view_controller.h"
#include "app/features/notices_albums/class_notice_view_controller.h"

#include "app/common/class_moment/class_moment_list.h"

#include "kit/placeholder_text_view.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/text_range.h"

namespace sprout {

namespace {

// The trailing 42 is the id that moment() gives its profile. The two must change together, or the
// scripted replies and the request counts refer to a path the screen does not call.
const std::string kDelete = "/api/rest/v3/school/class/moment/delete/42";

// The pictures are empty objects, because the prompt under test needs just their number.
std::shared_ptr<ClassMomentProfile> moment(const std::string& sender, const std::string& title, const std::string& content, int pictures,
    int32_t albumType = kPictureAlbum)
{
    auto profile = std::make_shared<ClassMomentProfile>();
    profile->classMomentId = 42;
    profile->senderName = sender;
    profile->title = title;
    profile->content = content;
    profile->albumType = albumType;
    for (int i = 0; i < pictures; ++i)
        profile->momentPictures.push_back(std::make_shared<ClassMomentPicture>());
    return profile;
}

// A list screen of the given kinds that counts its refreshes.
class CountingList : public platform::UIViewController, public ClassMomentList {
public:
    explicit CountingList(int64_t kind)
        : m_kind(kind)
    {
    }
    // Answering for a single kind lets a test put either the matching list or a wrong one under
    // the delete screen.
    bool listsDeleteKind(int64_t kind) const override { return kind == m_kind; }
    void deleteSuccessReloadData() override { ++deletes; }
    int deletes { 0 };

private:
    int64_t m_kind;
};

class NoticeDeleteTest : public NoticesScreenTest {
protected:
    // The blank controller between the list and the delete screen matters: landing on the list
    // then takes more than a pop of one level.
    std::shared_ptr<ClassNoticeDeleteViewController> openOver(const platform::UIViewControllerPtr& below,
        std::shared_ptr<ClassMomentProfile> profile, int64_t kind)
    {
        showInStack(below);
        auto top = std::make_shared<platform::UIViewController>();
        navigation->pushViewController(top, false);
        auto screen = ClassNoticeDeleteViewController::pushVCWithClassMomentProfile(std::move(profile), kind, top);
        settle();
        return screen;
    }

    // Looks through the HUD texts recorded so far, not just the latest, so a test that expects the
    // same text repeatedly has to clear them between rounds.
    bool noted(const std::string& text) const
    {
        auto notes = hudTexts();
        return std::find(notes.begin(), notes.end(), text) != notes.end();
    }
};

TEST(NoticeDeleteDescription, NamesKindSenderAndSubjectWithItsPictureCount)
{
    struct Case {
        int64_t kind;
        std::shared_ptr<ClassMomentProfile> profile;
        const char* text;
    };
    // Twenty-five characters, of which the prompt is expected to keep the first twenty.
    const std::string title25 = "一二三四五六七八九十一二三四五六七八九十一二三四五";
    // Kinds 2, 3 and 4 quote the title, while kind 1 quotes the content and ignores the title. A
    // video album shows a video mark in place of the picture count, an empty sender leaves just
    // the word for teacher, and the unlisted kind 9 drops the bracketed kind name.
    const Case cases[] = {
        { 2, moment("王丽", title25, "", 0), "您确定删除王丽老师发布的【班级公告】:\n【一二三四五六七八九十一二三四五六七八九十】(含0张图片)" },
        { 3, moment("王丽", "放假", "", 2), "您确定删除王丽老师发布的【园区公告】:\n【放假】(含2张图片)" },
        { 1, moment("李静", "标题", "灯笼", 4), "您确定删除李静老师发布的【班级相册】:\n【灯笼】(含4张图片)" },
        { 1, moment("李静", "标题", "视频", 0, kVideoAlbum), "您确定删除李静老师发布的【班级相册】:\n【视频】(视频)" },
        { 4, moment("", "任务", "", 1), "您确定删除老师发布的【亲子任务】:\n【任务】(含1张图片)" },
        { 9, moment("王丽", "其他", "", 0), "您确定删除王丽老师发布的:\n【其他】(含0张图片)" },
    };
    for (const auto& c : cases) {
        ClassNoticeDeleteViewController screen;
        screen.setMomentProfile(c.profile);
        screen.setMomentType(c.kind);
        EXPECT_EQ(screen.titleDesp(), c.text) << c.kind;
    }
}

TEST_F(NoticeDeleteTest, BlankReasonIsRefusedAndLongOnesAreCutAtOneHundred)
{
    auto screen = openOver(std::make_shared<platform::UIViewController>(), moment("王丽", "放假", "", 0), 2);
    ASSERT_TRUE(screen);
    auto& reason = *screen->textView();
    // Spaces and line breaks, the ideographic spaces a Chinese keyboard
    // types, and characters that show nothing: no reason, and no
    // confirmation asked.
    for (const char* blank : { " \n\t ", "\u3000\u3000\u3000\u3000", "\u3000\u00AD\u180E\n\U000E0020" }) {
        SCOPED_TRACE(blank);
        // Without this the message from the previous blank text would satisfy the check in the
        // next round.
        platform::ProgressHUD::clearShownHUDs();
        reason.setText(blank);
        ASSERT_TRUE(platform::tapText("确定删除"));
        settle();
        EXPECT_TRUE(noted(ClassNoticeDeleteViewController::kReasonMissing));
        EXPECT_FALSE(topAlert());
        EXPECT_TRUE(requestsTo("POST", kDelete).empty());
    }

    std::string pasted;
    for (int i = 0; i < 149; ++i)
        pasted += "字";
    // The emoji is two UTF-16 units, so the paste measures 149 + 2 = 151 units and has to lose 51
    // of them.
    pasted += "😀";
    // Clears the last blank text, so that the 100 units counted below come from the paste alone.
    reason.setText("");
    ASSERT_TRUE(reason.insertText(pasted));
    EXPECT_EQ(platform::utf16Length(reason.text()), 100u);
    EXPECT_TRUE(noted(ClassNoticeDeleteViewController::kReasonTooLong));
}

TEST_F(NoticeDeleteTest, ConfirmedDeletionSendsTheReasonAsTypedAndReturnsToTheNoticeList)
{
    backend.on("POST", kDelete, ScriptedReply::text("ok"));
    auto list = std::make_shared<CountingList>(kDeleteSchoolNotice);
    auto screen = openOver(list, moment("王丽", "放假", "", 0), kDeleteSchoolNotice);
    // The two leading spaces must reach the server: blankness is judged on the text, but what is
    // sent is not trimmed.
    screen->textView()->setText("  重复发布");
    ASSERT_TRUE(platform::tapText("确定删除"));
    settle();
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您输入的删除原因会发送给<王丽>,确定要删除吗");
    ASSERT_TRUE(platform::answerAlert("确定"));
    settle();
    auto sent = requestsTo("POST", kDelete);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent.front().body, nullptr, false)["reason"], "  重复发布");
    EXPECT_EQ(list->deletes, 1);
    EXPECT_EQ(navigation->topViewController(), list);
}

TEST_F(NoticeDeleteTest, CancelOrRefusalKeepsTheScreenAndItsReason)
{
    // This reply contains "ok" without being equal to it, so a search for the word inside the body
    // would wrongly count as success.
    backend.on("POST", kDelete, ScriptedReply::text("not ok"));
    auto list = std::make_shared<CountingList>(kDeleteClassNotice);
    auto screen = openOver(list, moment("王丽", "放假", "", 0), kDeleteClassNotice);
    screen->textView()->setText("原因");
    ASSERT_TRUE(platform::tapText("确定删除"));
    ASSERT_TRUE(platform::answerAlert("取消"));
    settle();
    EXPECT_TRUE(requestsTo("POST", kDelete).empty());

    // Confirming after a cancel also shows that the reason survived the first alert, since a blank
    // one would bring up no second alert to answer.
    ASSERT_TRUE(platform::tapText("确定删除"));
    ASSERT_TRUE(platform::answerAlert("确定"));
    settle();
    EXPECT_EQ(requestsTo("POST", kDelete).size(), 1u);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(screen->textView()->text(), "原因");
    EXPECT_EQ(list->deletes, 0);
}

TEST_F(NoticeDeleteTest, WithoutTheKindsListInTheStackTheScreenStays)
{
    backend.on("POST", kDelete, ScriptedReply::text("ok"));
    // The server agrees to this deletion, but the list below answers for albums and not for class
    // notices. The screen therefore finds no list to return to, and the wrong list must not be
    // told to refresh.
    auto albums = std::make_shared<CountingList>(kDeleteClassAlbum);
    auto screen = openOver(albums, moment("王丽", "放假", "", 0), kDeleteClassNotice);
    screen->textView()->setText("原因");
    ASSERT_TRUE(platform::tapText("确定删除"));
    ASSERT_TRUE(platform::answerAlert("确定"));
    settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(albums->deletes, 0);
}

}

}
