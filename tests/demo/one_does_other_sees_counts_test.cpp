// What the teacher does on a phone reaches the father, signed in next on the
// same phone, as counts of what is new to it: a sign-out empties the phone's
// sync times, and yet what the phone already holds is neither fetched nor
// counted again; a message withdrawn before he looks is counted nowhere.
#include "demo_area_test_support.h"

#include "service/cloud_manager_moments.h"

#include "core/model/chat_records.h"
#include "core/model/class_moment_records.h"
#include "core/model/informations.h"
#include "core/model/picture_book_records.h"
#include "core/model/topic_records.h"
#include "core/store/db_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace sprout {
// Its own names: the build joins several test files into one unit.
namespace one_does_other_sees {
namespace {

constexpr const char* kPassword = "sprout2026";
constexpr const char* kTeacherPhone = "13800000001";
constexpr const char* kFatherPhone = "13900000001";
constexpr int64_t kClass = 101;
constexpr int64_t kFather = 2001;

// The tip counts of the father's class-group menu for his class.
struct MenuCounts {
    int64_t classChat = 0;
    int64_t privateChat = 0;
    int64_t notices = 0;
    int64_t albums = 0;

    bool operator==(const MenuCounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MenuCounts& counts)
{
    return out << "班级群 " << counts.classChat << ", 私聊空间 " << counts.privateChat << ", 班级公告 " << counts.notices << ", 班级相册 "
               << counts.albums;
}

// One thing the teacher does on the phone, through the facade as her screens do.
using TeacherStep = std::function<void(CloudManager&)>;

TeacherStep classText(std::string text)
{
    return [text](CloudManager& manager) {
        ASSERT_TRUE(manager.sendChatMsg(text, static_cast<int64_t>(ChatReceiverType::ClassGroup), kClass, 1)) << text;
    };
}

TeacherStep privateText(std::string text)
{
    return [text](CloudManager& manager) {
        ASSERT_TRUE(manager.sendChatMsg(text, static_cast<int64_t>(ChatReceiverType::Private), kFather, 1)) << text;
    };
}

TeacherStep withdrawnPrivateText(std::string text)
{
    return [text](CloudManager& manager) {
        auto sent = manager.sendChatMsg(text, static_cast<int64_t>(ChatReceiverType::Private), kFather, 1);
        ASSERT_TRUE(sent) << text;
        manager.asyncRevokeChatMsg(sent);
        ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(10)));
        auto stored = DBManager::sharedInstance().loadTableFirstData<ChatMsg>({ " where msgId = ?", { sent->msgId } });
        ASSERT_TRUE(stored && stored->messageRevoked) << "withdrawn: " << text;
    };
}

TeacherStep moment(int64_t kind, std::string title, std::string content)
{
    return [=](CloudManager& manager) {
        ASSERT_EQ(manager.getCurrentClassId(), kClass);
        ClassMomentProfile profile;
        profile.classId = kClass;
        profile.title = title;
        profile.content = content;
        auto id = manager.getClassMomentIdWithClassMomentProfile(profile, kind);
        ASSERT_TRUE(id && !id->empty()) << content;
        if (kind == kClassMomentNotice) {
            ASSERT_TRUE(manager.editClassNoticeSuccessNoticeWithMomentId(*id, nullptr)) << content;
        }
    };
}

struct CountsCase {
    const char* name;
    std::vector<TeacherStep> teacherDoes;
    MenuCounts fatherReads;
};

void PrintTo(const CountsCase& row, std::ostream* out)
{
    *out << row.name;
}

const std::vector<CountsCase>& countsCases()
{
    static const std::vector<CountsCase> cases {
        { "Nothing", {}, {} },
        { "TwoClassMessages", { classText("明天带水彩笔"), classText("下午三点接孩子") }, { .classChat = 2 } },
        { "APrivateMessageAndOneWithdrawn", { privateText("小明今天很棒"), withdrawnPrivateText("这条要撤回") }, { .privateChat = 1 } },
        { "AWithdrawnPrivateMessageAlone", { withdrawnPrivateText("发错了") }, {} },
        { "ANoticeAnAlbumAndAText",
          { moment(kClassMomentNotice, "春游通知：周五去植物园", "周五上午九点在校门口集合。"), moment(kClassMomentAlbum, "", "春游的照片"),
            classText("照片已经发到相册") },
          { .classChat = 1, .notices = 1, .albums = 1 } },
    };
    return cases;
}

class TeacherThenFatherTest : public DemoAreaTest {
protected:
    void signInAs(const char* phone)
    {
        ASSERT_TRUE(signIn(phone, kPassword)) << phone;
    }

    // As the Me tab's sign-out does: the phone's sync times go with it.
    void signOut()
    {
        const size_t before = recorder->count("didLogoffWithSuccess");
        manager.asyncLogoff();
        ASSERT_TRUE(recorder->waitFor("didLogoffWithSuccess", before + 1));
        ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(10)));
    }

    static int64_t menuCount(ClassGroupMenuId menu, int64_t classId)
    {
        auto row = DBManager::sharedInstance().loadTableFirstData<ClassGroupMenu>(
            { " where menuId = ? and classId = ?", { static_cast<int64_t>(menu), classId } });
        return row ? row->notificationCount : 0;
    }

    static MenuCounts fatherCounts()
    {
        return { menuCount(ClassGroupMenuId::ClassChat, kClass), menuCount(ClassGroupMenuId::PrivateChat, 0),
                 menuCount(ClassGroupMenuId::ClassNotice, kClass), menuCount(ClassGroupMenuId::ClassAlbum, kClass) };
    }
};

class OneDoesOtherSeesCountsTest : public TeacherThenFatherTest, public ::testing::WithParamInterface<CountsCase> {};

TEST_P(OneDoesOtherSeesCountsTest, TheFatherSignedInAgainCountsOnlyWhatIsNewToThePhone)
{
    const CountsCase& row = GetParam();
    signInAs(kFatherPhone);
    // The school's history came with the phone's first sign-in: held, not new.
    ASSERT_EQ(fatherCounts(), MenuCounts {});
    signOut();

    signInAs(kTeacherPhone);
    for (const auto& step : row.teacherDoes)
        ASSERT_NO_FATAL_FAILURE(step(manager));
    signOut();

    signInAs(kFatherPhone);
    EXPECT_EQ(fatherCounts(), row.fatherReads);
}

INSTANTIATE_TEST_SUITE_P(AfterANewSignIn, OneDoesOtherSeesCountsTest, ::testing::ValuesIn(countsCases()),
                         [](const ::testing::TestParamInfo<CountsCase>& info) { return std::string(info.param.name); });

// --- The lending desk ------------------------------------------------------------------

constexpr int64_t kInvitedChild = 14001; // 张小红, without membership
constexpr int64_t kMemberChild = 301;    // 张小明, a member
constexpr int64_t kFreeBook = 16002;     // 好饿的毛毛虫

std::shared_ptr<BorrowBookHistory> lendFreeBook(CloudManager& manager)
{
    CMErrorPtr error;
    auto loan = manager.putBorrowBookByBookId(kMemberChild, kFreeBook, &error);
    EXPECT_TRUE(loan) << (error ? error->errorInfo : "");
    return loan;
}

struct DeskCase {
    const char* name;
    TeacherStep teacherDoes;
    int64_t messages;   // picture-book messages the father gets
    const char* newest; // the newest one's text
    int64_t childId;    // the child whose home its row opens
};

void PrintTo(const DeskCase& row, std::ostream* out)
{
    *out << row.name;
}

const std::vector<DeskCase>& deskCases()
{
    static const std::vector<DeskCase> cases {
        { "AnInvitation",
          [](CloudManager& manager) { ASSERT_TRUE(manager.putInviteBookVipByChildId(kInvitedChild, nullptr)); }, 1,
          "邀请您为张小红开通绘本借阅会员", kInvitedChild },
        { "AnInvitationSentAgainAndAgain",
          [](CloudManager& manager) {
              // While the first is open, every repeat is answered as sent.
              for (int repeat = 0; repeat < 300; ++repeat)
                  ASSERT_TRUE(manager.putInviteBookVipByChildId(kInvitedChild, nullptr)) << repeat;
          },
          1, "邀请您为张小红开通绘本借阅会员", kInvitedChild },
        { "ALoan", [](CloudManager& manager) { ASSERT_TRUE(lendFreeBook(manager)); }, 1, "张小明借阅了《好饿的毛毛虫》", kMemberChild },
        { "ALoanReturned",
          [](CloudManager& manager) {
              auto loan = lendFreeBook(manager);
              ASSERT_TRUE(loan);
              ASSERT_TRUE(manager.postReturnBookByChildIdAndHistoryId(kMemberChild, loan->historyId, nullptr));
          },
          2, "张小明归还了《好饿的毛毛虫》", kMemberChild },
        { "ALoanReturnedAgainAndAgain",
          [](CloudManager& manager) {
              // Each loan and each return is told, in the same words as the
              // last while the family has not looked yet.
              for (int again = 0; again < 20; ++again) {
                  auto loan = lendFreeBook(manager);
                  ASSERT_TRUE(loan);
                  ASSERT_TRUE(manager.postReturnBookByChildIdAndHistoryId(kMemberChild, loan->historyId, nullptr));
              }
          },
          40, "张小明归还了《好饿的毛毛虫》", kMemberChild },
        { "ALoanReturnedAndLentAgain",
          [](CloudManager& manager) {
              auto loan = lendFreeBook(manager);
              ASSERT_TRUE(loan);
              ASSERT_TRUE(manager.postReturnBookByChildIdAndHistoryId(kMemberChild, loan->historyId, nullptr));
              ASSERT_TRUE(lendFreeBook(manager));
          },
          3, "张小明借阅了《好饿的毛毛虫》", kMemberChild },
        { "ALoanReturnedLentAndReturnedAgain",
          [](CloudManager& manager) {
              for (int again = 0; again < 2; ++again) {
                  auto loan = lendFreeBook(manager);
                  ASSERT_TRUE(loan);
                  ASSERT_TRUE(manager.postReturnBookByChildIdAndHistoryId(kMemberChild, loan->historyId, nullptr));
              }
          },
          4, "张小明归还了《好饿的毛毛虫》", kMemberChild },
        { "ALoanLost",
          [](CloudManager& manager) {
              auto loan = lendFreeBook(manager);
              ASSERT_TRUE(loan);
              ASSERT_TRUE(manager.postLostBorrowBookByHistoryId(loan->historyId, nullptr));
          },
          2, "张小明借阅的《好饿的毛毛虫》已登记丢失", kMemberChild },
    };
    return cases;
}

class LendingDeskReachesTheFamilyTest : public TeacherThenFatherTest, public ::testing::WithParamInterface<DeskCase> {};

// What the teacher does at her lending desk for a child reaches its father,
// signed in next: among his picture-book messages, unread and not to be
// answered, from her, counted on the class group's picture-book entry, its
// row opening that child's home, the entry's tip showing the newest; his
// bell, which counts the other messages, stays as it was.
TEST_P(LendingDeskReachesTheFamilyTest, TheFamilyFindsItAmongItsPictureBookMessages)
{
    const DeskCase& row = GetParam();
    auto& db = DBManager::sharedInstance();
    signInAs(kFatherPhone);
    const int64_t entryBefore = menuCount(ClassGroupMenuId::PictureBook, kClass);
    const int64_t bellBefore = db.getLongInformationItem(KEY_DB_USERMSG_UNREAD_COUNT);
    const int64_t storedBefore = db.getTableDataCount<UserMessage>({ "category = 'PICTURE_BOOK'", {} });
    signOut();

    signInAs(kTeacherPhone);
    ASSERT_NO_FATAL_FAILURE(row.teacherDoes(manager));
    signOut();

    signInAs(kFatherPhone);
    EXPECT_EQ(db.getTableDataCount<UserMessage>({ "category = 'PICTURE_BOOK'", {} }), storedBefore + row.messages);
    auto newest = db.loadTableFirstData<UserMessage>({ " where category = 'PICTURE_BOOK' order by userMessageId desc", {} });
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->type, "PICTURE_BOOK");
    EXPECT_EQ(newest->content, row.newest);
    EXPECT_EQ(newest->dataId, row.childId);
    EXPECT_EQ(newest->senderName, "王丽");
    EXPECT_TRUE(newest->unread);
    EXPECT_FALSE(newest->replyable) << "a notice of the desk, not a comment";
    EXPECT_EQ(menuCount(ClassGroupMenuId::PictureBook, kClass), entryBefore + row.messages);
    auto entry = db.loadTableFirstData<ClassGroupMenu>(
        { " where menuId = ? and classId = ?", { static_cast<int64_t>(ClassGroupMenuId::PictureBook), kClass } });
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->content, row.newest) << "the 绘本阅读 entry tells what happened last";
    EXPECT_EQ(db.getLongInformationItem(KEY_DB_USERMSG_UNREAD_COUNT), bellBefore);
}

INSTANTIATE_TEST_SUITE_P(AfterANewSignIn, LendingDeskReachesTheFamilyTest, ::testing::ValuesIn(deskCases()),
                         [](const ::testing::TestParamInfo<DeskCase>& info) { return std::string(info.param.name); });

}
}
}
