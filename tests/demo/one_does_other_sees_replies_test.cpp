// What one person writes under another's item, answered by that other from
// the reply bar of the inbox, reaches the first, signed in next on the same
// phone: under the item, inside her own comment, and in her inbox as an
// unread message of the answer's kind, counted on her bell.
#include "demo_area_test_support.h"
#include "demo_sessions_test_support.h"

#include "demo/demo_support.h"

#include "service/http_util.h"

#include "core/model/informations.h"
#include "core/model/topic_records.h"
#include "core/store/db_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace sprout {
// Its own names: the build joins several test files into one unit.
namespace one_does_other_sees_replies {
namespace {

using nlohmann::json;

constexpr const char* kTeacherPhone = "13800000001";
constexpr const char* kFatherPhone = "13900000001";
constexpr int64_t kFathersFeaturedShow = 12100;
constexpr int64_t kFathersPublicRecord = 15011;
constexpr int64_t kFathersPost = 11102;
constexpr int64_t kTeachersNotice = 10001;
constexpr int64_t kTeachersAlbum = 10020;
constexpr int64_t kClass = 101;

// The rows below act and read through it as a person's screens would.
class OneDoesOtherSeesTest : public DemoAreaTest {
public:
    void signInAs(const char* phone)
    {
        ASSERT_TRUE(signIn(phone, kDemoSessionsPassword)) << phone;
        key = manager.getSessionKey();
        ASSERT_FALSE(key.empty());
    }

    // As the Me tab's sign-out does: the phone's sync times go with it.
    void signOut()
    {
        const size_t before = recorder->count("didLogoffWithSuccess");
        manager.asyncLogoff();
        ASSERT_TRUE(recorder->waitFor("didLogoffWithSuccess", before + 1));
        ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(10)));
    }

    std::string address(const std::string& path, const std::string& query = {}) const
    {
        return demo->baseUrl() + path + "?" + (query.empty() ? "" : query + "&") + "sessionKey=" + key;
    }

    // A request as the signed-in person's screen sends it; the reply, which
    // must succeed.
    json call(std::string_view method, const std::string& path, const json& body = nullptr, const std::string& query = {})
    {
        int32_t status = 0;
        HttpResult reply = HttpUtil::http(address(path, query), method, {}, body, &status);
        EXPECT_TRUE(status >= 200 && status < 300) << method << " " << path << ": " << status;
        return reply.json();
    }

    json multipart(const std::string& path, const MultipartParts& parts)
    {
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpMultipart(address(path), "POST", {}, parts, &status);
        EXPECT_TRUE(status >= 200 && status < 300) << path << ": " << status;
        return reply.json();
    }

    static std::shared_ptr<UserMessage> newestMessage()
    {
        auto rows = DBManager::sharedInstance().loadTableData<UserMessage>(
            { " where category = 'USER_MESSAGE' order by userMessageId desc limit 1", {} });
        return rows.empty() ? nullptr : rows.front();
    }

    // What a row of the inbox says of it: "TYPE: text", unread, answerable.
    static std::string messageLine(const UserMessage& message)
    {
        return message.type + ": " + message.content + (message.unread ? ", unread" : "") + (message.replyable ? ", answerable" : "");
    }

    static int64_t bell() { return DBManager::sharedInstance().getLongInformationItem(KEY_DB_USERMSG_UNREAD_COUNT); }

    std::string key;
};

// --- A comment answered from the inbox ----------------------------------------

// One comment of the writer under the other's item, as her screen sends it.
using Comment = std::function<void(OneDoesOtherSeesTest&, const std::string& text)>;
// The comments under the item as the writer's screen lists them, one line
// each: "王丽: text", and an answer inside a comment "王丽: text ← 张伟: answer"
// (comments that do not nest name whom they answer: "张伟 → 王丽: answer").
using Under = std::function<std::vector<std::string>(OneDoesOtherSeesTest&)>;

std::vector<std::string> threadLines(const json& replies)
{
    std::vector<std::string> lines;
    for (const auto& reply : replies) {
        const std::string top = reply.value("senderName", "") + ": " + reply.value("content", "");
        lines.push_back(top);
        for (const auto& answer : reply.value("replySimples", json::array()))
            lines.push_back(top + " ← " + answer.value("senderName", "") + ": " + answer.value("content", ""));
    }
    return lines;
}

std::vector<std::string> momentLines(const json& moment)
{
    std::vector<std::string> lines;
    for (const auto& reply : moment.value("momentReplys", json::array()))
        lines.push_back(reply.value("senderName", "") + (reply.value("replyName", "").empty() ? "" : " → " + reply.value("replyName", ""))
            + ": " + reply.value("content", ""));
    return lines;
}

Comment onShow(int64_t showId)
{
    return [showId](OneDoesOtherSeesTest& test, const std::string& text) {
        test.call("POST", "/api/rest/lumo/show/v40/" + std::to_string(showId) + "/reply/create",
            { { "content", text }, { "replyToId", 0 }, { "replyToUserId", 0 } });
    };
}

Under underShow(int64_t showId)
{
    return [showId](OneDoesOtherSeesTest& test) {
        return threadLines(test.call("GET", "/api/rest/lumo/show/v40/reply/" + std::to_string(showId) + "/list", nullptr, "offset=0"));
    };
}

Comment onPost(int64_t postId)
{
    return [postId](OneDoesOtherSeesTest& test, const std::string& text) {
        test.multipart("/api/rest/topic/v40/reply/create/" + std::to_string(postId),
            { { "topicPostReply", json { { "content", text }, { "replyToId", 0 }, { "replyToUserId", 0 } }.dump() } });
    };
}

Under underPost(int64_t postId)
{
    return [postId](OneDoesOtherSeesTest& test) {
        return threadLines(test.call("GET", "/api/rest/topic/v40/" + std::to_string(postId) + "/reply/list", nullptr, "minDataId=0"));
    };
}

Comment onMoment(int64_t momentId)
{
    return [momentId](OneDoesOtherSeesTest& test, const std::string& text) {
        test.call("PUT", "/api/rest/v3/school/class/moment/" + std::to_string(kClass) + "/reply/" + std::to_string(momentId),
            { { "content", text }, { "replyId", 0 }, { "type", 2 } });
    };
}

Under underNotice(int64_t momentId)
{
    return [momentId](OneDoesOtherSeesTest& test) {
        return momentLines(test.call("GET", "/api/rest/v3/school/class/moment/" + std::to_string(momentId) + "/detail"));
    };
}

Under underAlbum(int64_t momentId)
{
    return [momentId](OneDoesOtherSeesTest& test) {
        return momentLines(test.call("GET", "/api/rest/class/album/351/" + std::to_string(momentId) + "/detail"));
    };
}

struct AnswerCase {
    const char* name;
    const char* writer;   // comments under the other's item
    const char* answerer; // whose item it is: answers from the inbox
    Comment comment;
    const char* answererGets; // the message of the comment in the answerer's inbox
    const char* writerGets;   // the message of the answer in the writer's inbox
    Under under;
    const char* answeredLine; // under the item, as the writer reads it
};

void PrintTo(const AnswerCase& row, std::ostream* out)
{
    *out << row.name;
}

constexpr const char* kComment = "小明今天搭积木很认真";
constexpr const char* kAnswer = "谢谢王老师的鼓励";

const std::vector<AnswerCase>& answerCases()
{
    static const std::vector<AnswerCase> cases {
        { "ACommentOnAShow", kTeacherPhone, kFatherPhone, onShow(kFathersFeaturedShow), "REPLY_CHILD_RECORD", "REPLY_CHILD_RECORD_REPLY",
          underShow(kFathersFeaturedShow), "王丽: 小明今天搭积木很认真 ← 张伟: 谢谢王老师的鼓励" },
        { "ACommentOnAGrowthRecord", kTeacherPhone, kFatherPhone, onShow(kFathersPublicRecord), "REPLY_CHILD_RECORD",
          "REPLY_CHILD_RECORD_REPLY", underShow(kFathersPublicRecord), "张伟: 谢谢王老师的鼓励" },
        { "AReplyToATopicPost", kTeacherPhone, kFatherPhone, onPost(kFathersPost), "REPLY_TOPIC_POST", "REPLY_TOPIC_POST_REPLY",
          underPost(kFathersPost), "王丽: 小明今天搭积木很认真 ← 张伟: 谢谢王老师的鼓励" },
        { "ACommentOnAClassNotice", kFatherPhone, kTeacherPhone, onMoment(kTeachersNotice), "CLASS_NOTICE", "CLASS_NOTICE",
          underNotice(kTeachersNotice), "王丽 → 张伟: 谢谢王老师的鼓励" },
        { "ACommentOnAClassAlbum", kFatherPhone, kTeacherPhone, onMoment(kTeachersAlbum), "CLASS_ALBUM", "CLASS_ALBUM",
          underAlbum(kTeachersAlbum), "王丽 → 张伟: 谢谢王老师的鼓励" },
    };
    return cases;
}

class OneDoesOtherSeesAnswersTest : public OneDoesOtherSeesTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(OneDoesOtherSeesAnswersTest, TheAnswerFromTheInboxReachesTheOneAnswered)
{
    const AnswerCase& row = GetParam();
    signInAs(row.writer);
    ASSERT_NO_FATAL_FAILURE(row.comment(*this, kComment));
    const int64_t writersBell = bell();
    signOut();

    signInAs(row.answerer);
    auto message = newestMessage();
    ASSERT_TRUE(message);
    ASSERT_EQ(messageLine(*message), std::string(row.answererGets) + ": " + kComment + ", unread, answerable");
    // As the inbox's reply bar sends it.
    EXPECT_EQ(call("POST", "/api/rest/v4/user/message/reply", { { "messageId", message->userMessageId }, { "content", kAnswer } })
                  .value("responseString", ""),
        "ok");
    signOut();

    signInAs(row.writer);
    auto answer = newestMessage();
    ASSERT_TRUE(answer);
    EXPECT_EQ(messageLine(*answer), std::string(row.writerGets) + ": " + kAnswer + ", unread, answerable");
    EXPECT_EQ(answer->dataId, message->dataId);
    EXPECT_EQ(bell(), writersBell + 1);
    const auto lines = row.under(*this);
    EXPECT_NE(std::find(lines.begin(), lines.end(), row.answeredLine), lines.end()) << ::testing::PrintToString(lines);
}

INSTANTIATE_TEST_SUITE_P(AfterANewSignIn, OneDoesOtherSeesAnswersTest, ::testing::ValuesIn(answerCases()),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// --- Every event its own message ----------------------------------------------

// The same words written twice under one item by one person are two
// comments, and the one told of them finds two messages in the inbox.
struct TwiceCase {
    const char* name;
    const char* writer;
    const char* reader; // whose item it is
    Comment comment;
    Under under;
    const char* type; // of the reader's messages
};

void PrintTo(const TwiceCase& row, std::ostream* out)
{
    *out << row.name;
}

constexpr const char* kSaidTwice = "明天记得带水壶";

const std::vector<TwiceCase>& twiceCases()
{
    static const std::vector<TwiceCase> cases {
        { "OnAShow", kTeacherPhone, kFatherPhone, onShow(kFathersFeaturedShow), underShow(kFathersFeaturedShow), "REPLY_CHILD_RECORD" },
        { "OnAGrowthRecord", kTeacherPhone, kFatherPhone, onShow(kFathersPublicRecord), underShow(kFathersPublicRecord), "REPLY_CHILD_RECORD" },
        { "OnATopicPost", kTeacherPhone, kFatherPhone, onPost(kFathersPost), underPost(kFathersPost), "REPLY_TOPIC_POST" },
        { "OnAClassNotice", kFatherPhone, kTeacherPhone, onMoment(kTeachersNotice), underNotice(kTeachersNotice), "CLASS_NOTICE" },
        { "OnAClassAlbum", kFatherPhone, kTeacherPhone, onMoment(kTeachersAlbum), underAlbum(kTeachersAlbum), "CLASS_ALBUM" },
    };
    return cases;
}

class OneDoesOtherSeesTwiceTest : public OneDoesOtherSeesTest, public ::testing::WithParamInterface<TwiceCase> {};

TEST_P(OneDoesOtherSeesTwiceTest, TheSameWordsTwiceAreTwoCommentsAndTwoMessages)
{
    const TwiceCase& row = GetParam();
    signInAs(row.writer);
    for (int time = 0; time < 2; ++time)
        ASSERT_NO_FATAL_FAILURE(row.comment(*this, kSaidTwice));
    const auto lines = row.under(*this);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.ends_with(std::string(": ") + kSaidTwice); }), 2)
        << ::testing::PrintToString(lines);
    signOut();

    signInAs(row.reader);
    EXPECT_EQ(DBManager::sharedInstance().getTableDataCount<UserMessage>(
                  { " type = ? and content = ? and unread = 1 ", { std::string(row.type), std::string(kSaidTwice) } }),
        2);
}

INSTANTIATE_TEST_SUITE_P(AfterANewSignIn, OneDoesOtherSeesTwiceTest, ::testing::ValuesIn(twiceCases()),
    [](const ::testing::TestParamInfo<TwiceCase>& info) { return std::string(info.param.name); });

// The principal deletes two of a teacher's notices for one reason: the
// teacher, signed in next, finds two service messages, each naming the
// notice it is about.
TEST_F(OneDoesOtherSeesTest, TwoNoticesDeletedForOneReasonAreTwoMessagesEachNamingItsNotice)
{
    constexpr int64_t kOtherClass = 102;
    constexpr int64_t kOtherTeacher = 1002;
    signInAs(kTeacherPhone);
    std::set<int64_t> deleted;
    for (const auto& notice :
        call("GET", "/api/rest/v4/school/class/notice/12/" + std::to_string(kOtherClass) + "/list", nullptr, "type=CLASS_NOTICE&minUpdateTime=0"))
        if (notice.value("senderId", int64_t { 0 }) == kOtherTeacher && deleted.size() < 2)
            deleted.insert(notice.value("id", int64_t { 0 }));
    ASSERT_EQ(deleted.size(), 2u) << "李静 has two notices in 中二班";
    for (int64_t id : deleted)
        call("POST", "/api/rest/v3/school/class/moment/delete/" + std::to_string(id), { { "reason", "日期写错了" } });
    signOut();

    signInAs("13800000002");
    const auto messages = DBManager::sharedInstance().loadTableData<UserMessage>(
        { " where type = 'SYSTEM_MESSAGE' and content like '%原因：日期写错了' and unread = 1", {} });
    std::set<int64_t> named;
    for (const auto& message : messages)
        named.insert(message->dataId);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(named, deleted);
}

// --- Many messages at once ----------------------------------------------------

// More comments than a page of the inbox's fetch reach the family while the
// father is away: signed in again, his phone holds every one, each unread
// and counted once on his bell.
TEST_F(OneDoesOtherSeesTest, EveryMessageOfALongAbsenceArrives)
{
    signInAs(kFatherPhone);
    auto& db = DBManager::sharedInstance();
    const int64_t storedBefore = db.getTableDataCount<UserMessage>();
    const int64_t bellBefore = bell();
    signOut();

    constexpr int kComments = 130;
    signInAs(kTeacherPhone);
    for (int i = 0; i < kComments; ++i)
        onShow(kFathersFeaturedShow)(*this, "第" + std::to_string(i) + "条评论");
    signOut();

    signInAs(kFatherPhone);
    EXPECT_EQ(db.getTableDataCount<UserMessage>(), storedBefore + kComments);
    EXPECT_EQ(db.getTableDataCount<UserMessage>({ "unread = 1 and content like '第%条评论'", {} }), kComments);
    EXPECT_EQ(bell(), bellBefore + kComments);
}

// While a page of the inbox leaves messages to come, the sync time it hands
// the phone makes the data check say so; after the last page it does not.
TEST_F(OneDoesOtherSeesTest, TheDataCheckAsksForTheInboxUntilItsLastPage)
{
    signInAs(kFatherPhone);
    auto checkSays = [&](int64_t syncTime) {
        return call("POST", "/api/rest/v4/checkdata", { { "chatMessage", 0 }, { "appPermission", 0 }, { "userMessage", syncTime } })
            .value("userMessage", false);
    };
    auto page = [&](int64_t after) { return call("GET", "/api/rest/v4/user/message/list/sync/new/" + std::to_string(after)); };
    int64_t after = 0;
    int pages = 0;
    for (json reply = page(after); !reply.at("userMessages").empty() && pages < 100; reply = page(after), ++pages) {
        after = reply["userMessages"].back().value("id", int64_t { 0 });
        const bool more = !page(after).at("userMessages").empty();
        EXPECT_EQ(checkSays(reply.value("syncTime", int64_t { 0 })), more) << "after message " << after;
    }
    EXPECT_GT(pages, 1) << "the father's inbox is more than a page";
    EXPECT_FALSE(checkSays(page(after).value("syncTime", int64_t { 0 }))) << "after the last page";
}

// A sync time past the newest change finds nothing more, though messages
// wait for a fetch (the father's phone has not fetched since they came);
// every time before it, and none at all, finds them. A cursor below 0, of
// the check or of the fetch, is refused as any that is no time.
TEST_F(OneDoesOtherSeesTest, TheDataCheckPastTheNewestChangeFindsNothingMore)
{
    signInAs(kTeacherPhone);
    onShow(kFathersFeaturedShow)(*this, "周末愉快");
    // The father's session alone, as a phone that has not fetched yet.
    HttpResult login = HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
        json { { "account", kFatherPhone }, { "password", kDemoSessionsPassword } });
    ASSERT_TRUE(login.isDictionary());
    key = login.json()["userLoginResult"].value("sessionKey", "");
    auto check = [&](int64_t syncTime, int32_t* status) {
        HttpResult reply = HttpUtil::httpPost(address("/api/rest/v4/checkdata"), {},
            json { { "chatMessage", 0 }, { "appPermission", 0 }, { "userMessage", syncTime } }, status);
        return reply.isDictionary() && reply.json().value("userMessage", false);
    };
    int32_t status = 0;
    const int64_t now = demoNowMs();
    EXPECT_TRUE(check(0, &status));
    EXPECT_TRUE(check(now - kDemoDayMs, &status));
    for (int64_t future : { now + kDemoDayMs, now + 365 * kDemoDayMs }) {
        EXPECT_FALSE(check(future, &status)) << future;
        EXPECT_EQ(status, 200);
    }
    for (const json& body : { json { { "userMessage", -1 } }, json { { "chatMessage", -1 } }, json { { "appPermission", -5 } },
             json { { "classesData", { { { "dataId", kClass }, { "syncTime", -1 } } } } } }) {
        HttpUtil::httpPost(address("/api/rest/v4/checkdata"), {}, body, &status);
        EXPECT_EQ(status, 400) << body.dump();
    }
    HttpUtil::httpGet(address("/api/rest/v4/user/message/list/sync/new/-1"), {}, nullptr, &status);
    EXPECT_EQ(status, 400);
}

}
}
}
