// Kinds of item that one address names by id alone never share an id, so
// what one person does there lands on the item meant, even in a school
// whose tables' own counters have each run past the other's ids (a school
// kept from earlier runs, where thousands of comments came and went): a
// show's reply and a record's comment (liked and deleted at one address), a
// show and a new record (opened at one), a notice's comment and a task's
// reply (deleted at one), a user and a new child (a list of messages takes
// either). Nor is the id of one deleted given to another.
#include "demo_sessions_test_support.h"

#include "service/http_util.h"

#include "support/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sprout {
// Its own names: the build joins several test files into one unit.
namespace demo_shared_ids {
namespace {

using nlohmann::json;

constexpr const char* kTeacherPhone = "13800000001";
constexpr const char* kFatherPhone = "13900000001";
constexpr const char* kMotherPhone = "13900000002";
// A teacher of the school with a show of her own, whose id the next child
// would have taken.
constexpr const char* kOtherTeacherPhone = "13800030000";
constexpr int64_t kOtherTeacher = 30000;

// Each table's counter where a school kept from earlier runs leaves it:
// the records' just below the teachers' album shows, the comments of
// records and the replies of tasks (all since deleted) at the top id of
// the show replies and the notice comments, the users one above the
// children.
constexpr const char* kCountersRunPast = R"(
UPDATE sqlite_sequence SET seq = 25000 WHERE name = 'growth_records';
UPDATE sqlite_sequence SET seq = 30000 WHERE name = 'growth_record_replies';
UPDATE sqlite_sequence SET seq = 30000 WHERE name = 'course_tasks_replies';
INSERT INTO users (id, account, passwordHash, displayName, userType, schoolId, updateTime) VALUES
    (30000, '13800030000', 'b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd', '赵老师', 2, 12, 0);
INSERT INTO children (id, displayName, classId, gender, birthday) VALUES (29999, '赵小雪', 0, 0, 1643760000000);
INSERT INTO show_feed_shows (id, childId, senderId, content, pictures, recordTime, purview) VALUES (25050, 303, 30000, '赵老师的手工课', '', 1, 1);
INSERT INTO show_feed_replies (id, recordId, senderId, content, createTime) VALUES (30000, 25050, 2001, '赵老师辛苦了', 1);
INSERT INTO notices_albums_replies (id, momentId, senderId, replyId, type, content, updateTime) VALUES (30000, 10002, 2002, 0, 2, '收到', 1);
)";

class DemoSharedIdsTest : public DemoSessionsTest<> {
protected:
    void SetUp() override
    {
        DemoSessionsTest::SetUp();
        const auto folder = testScratchFolder() / "shared_ids";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "demo");
        for (const auto& entry : std::filesystem::directory_iterator(DemoBackend::defaultFixture().parent_path()))
            if (entry.path().extension() == ".sql")
                std::filesystem::copy_file(entry.path(), folder / "demo" / entry.path().filename());
        std::ofstream(folder / "demo" / "zz_counters.sql", std::ios::binary) << kCountersRunPast;
        fixture = folder / "demo" / "school.sql";
        kept = folder / "school.sqlite";
        restart();
        teacher = sessionOf(kTeacherPhone);
        father = sessionOf(kFatherPhone);
        mother = sessionOf(kMotherPhone);
    }

    // The demo again, on the school kept in its file (made the first time).
    void restart()
    {
        demo.reset();
        std::string error;
        demo = DemoBackend::start(fixture, &error, kept);
        ASSERT_TRUE(demo) << error;
        demo->useAsServer();
    }

    // The reply of a request (its query, if any, after "?"), with its status.
    json send(std::string_view method, const std::string& session, const std::string& path, const json& body, int32_t& status)
    {
        const size_t query = path.find('?');
        const std::string address = query == std::string::npos ? url(path, session) : url(path.substr(0, query), session, path.substr(query + 1));
        return HttpUtil::http(address, method, {}, body, &status).json();
    }

    // The reply of a request that must succeed.
    json call(std::string_view method, const std::string& session, const std::string& path, const json& body = nullptr)
    {
        int32_t status = 0;
        json reply = send(method, session, path, body, status);
        EXPECT_EQ(status, 200) << method << " " << path << ": " << reply.dump();
        return reply;
    }

    // "id: text (likes)" of each comment a show's (or a record's) detail lists.
    std::vector<std::string> repliesOf(int64_t showId)
    {
        std::vector<std::string> lines;
        for (const auto& reply : call("GET", teacher, "/api/rest/lumo/show/v40/reply/" + std::to_string(showId) + "/list?offset=0"))
            lines.push_back(std::to_string(reply.value("id", int64_t { 0 })) + ": " + reply.value("content", "") + " ("
                + std::to_string(reply.value("likeCount", int64_t { 0 })) + ")");
        return lines;
    }

    // "id: text" of each comment a class moment's detail lists.
    std::vector<std::string> momentRepliesOf(int64_t momentId)
    {
        std::vector<std::string> lines;
        const json detail = call("GET", teacher, "/api/rest/v3/school/class/moment/" + std::to_string(momentId) + "/detail");
        for (const auto& reply : detail.value("momentReplys", json::array()))
            lines.push_back(std::to_string(reply.value("id", int64_t { 0 })) + ": " + reply.value("content", ""));
        return lines;
    }

    static bool holds(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::filesystem::path fixture;
    std::filesystem::path kept;
    std::string teacher;
    std::string father;
    std::string mother;
};

TEST_F(DemoSharedIdsTest, ALikeAndADeletionOfAShowsReplyLandOnItAndNotOnARecordsComment)
{
    const int64_t comment = call("POST", father, "/api/rest/lumo/show/v40/15011/reply/create",
        { { "content", "谢谢王老师" }, { "replyToId", 0 }, { "replyToUserId", 0 } }).value("id", int64_t { 0 });
    const int64_t reply = call("POST", teacher, "/api/rest/lumo/show/v40/12100/reply/create",
        { { "content", "小明画得真好" }, { "replyToId", 0 }, { "replyToUserId", 0 } }).value("id", int64_t { 0 });
    ASSERT_GT(comment, 0);
    ASSERT_GT(reply, 0);
    EXPECT_NE(comment, reply);
    EXPECT_GT(comment, 30000) << "past the show replies' ids";

    call("POST", mother, "/api/rest/lumo/show/v40/reply/" + std::to_string(reply) + "/liked");
    EXPECT_TRUE(holds(repliesOf(12100), std::to_string(reply) + ": 小明画得真好 (1)"));
    EXPECT_TRUE(holds(repliesOf(15011), std::to_string(comment) + ": 谢谢王老师 (0)"));

    call("DELETE", teacher, "/api/rest/lumo/show/v40/reply/" + std::to_string(reply) + "/delete");
    EXPECT_FALSE(holds(repliesOf(12100), std::to_string(reply) + ": 小明画得真好 (1)")) << "the reply deleted by its author";
    EXPECT_TRUE(holds(repliesOf(15011), std::to_string(comment) + ": 谢谢王老师 (0)")) << "the comment stays";
    int32_t status = 0;
    send("DELETE", teacher, "/api/rest/lumo/show/v40/reply/" + std::to_string(comment) + "/delete", nullptr, status);
    EXPECT_EQ(status, 403) << "another's comment";
}

// A message already fetched still names a deleted reply (an answer from
// the inbox goes into it): the id is never given to another.
TEST_F(DemoSharedIdsTest, TheIdOfADeletedReplyIsNeverGivenAgainNotEvenAfterARestart)
{
    auto write = [&](const char* text) {
        return call("POST", teacher, "/api/rest/lumo/show/v40/12100/reply/create", { { "content", text }, { "replyToId", 0 }, { "replyToUserId", 0 } })
            .value("id", int64_t { 0 });
    };
    const int64_t first = write("第一条");
    call("DELETE", teacher, "/api/rest/lumo/show/v40/reply/" + std::to_string(first) + "/delete");
    const int64_t second = write("第二条");
    EXPECT_GT(second, first);
    call("DELETE", teacher, "/api/rest/lumo/show/v40/reply/" + std::to_string(second) + "/delete");
    restart();
    EXPECT_GT(write("第三条"), second);
}

TEST_F(DemoSharedIdsTest, ANewRecordOpensAsItselfAndTheShowsKeepTheirIds)
{
    const std::string id = call("PUT", father, "/api/rest/lumo/show/v40/create",
        { { "childId", 301 }, { "recordTime", 0 }, { "purview", 1 }, { "content", "第一次自己系鞋带" } }).value("responseString", "");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(call("GET", father, "/api/rest/lumo/show/v40/" + id + "/detail").value("content", ""), "第一次自己系鞋带");
    EXPECT_EQ(call("GET", father, "/api/rest/lumo/show/v40/25001/detail").value("content", ""), "小一班的孩子们今天学会了折纸")
        << "the teacher's album show";
    EXPECT_EQ(call("GET", father, "/api/rest/lumo/show/v40/25050/detail").value("content", ""), "赵老师的手工课");
}

TEST_F(DemoSharedIdsTest, ATeacherDeletesHerNoticeCommentWhileAFamilysTaskReplyStays)
{
    int32_t status = 0;
    HttpResult task = HttpUtil::httpMultipart(url("/api/rest/v3/school/class/moment/reply/22001", father), "PUT", {},
        { { "content", "我们找到了好多圆形" } }, &status);
    ASSERT_EQ(status, 200);
    const int64_t taskReply = task.json().value("id", int64_t { 0 });
    const int64_t noticeComment = call("PUT", teacher, "/api/rest/v3/school/class/moment/101/reply/10002",
        { { "type", 2 }, { "replyId", 0 }, { "content", "请大家准时到" } }).value("id", int64_t { 0 });
    ASSERT_GT(taskReply, 0);
    EXPECT_NE(taskReply, noticeComment);

    EXPECT_TRUE(holds(momentRepliesOf(10002), std::to_string(noticeComment) + ": 请大家准时到"));
    call("DELETE", teacher, "/api/rest/v3/school/class/moment/delete/reply/" + std::to_string(noticeComment));
    EXPECT_FALSE(holds(momentRepliesOf(10002), std::to_string(noticeComment) + ": 请大家准时到"));
    EXPECT_TRUE(holds(momentRepliesOf(22001), std::to_string(taskReply) + ": 我们找到了好多圆形"));
}

TEST_F(DemoSharedIdsTest, ANewChildTakesNoUsersIdSoATeachersOwnMessagesStayHers)
{
    const json relation = call("PUT", father, "/api/rest/v1/relation/child/create",
        { { "displayName", "张小红" }, { "birthday", 1643760000000 }, { "gender", 0 }, { "createBy", "FATHER" } });
    int64_t childId = 0;
    for (const auto& child : relation.value("children", json::array()))
        if (child.value("displayName", "") == "张小红")
            childId = child.value("id", int64_t { 0 });
    ASSERT_GT(childId, 0);
    EXPECT_NE(childId, kOtherTeacher);

    const std::string other = sessionOf(kOtherTeacherPhone);
    std::vector<std::string> messages;
    for (const auto& message : call("GET", other, "/api/rest/lumo/show/v40/" + std::to_string(kOtherTeacher) + "/0/messages?type=3&minDataId=0"))
        messages.push_back(message.value("message", ""));
    EXPECT_EQ(messages, std::vector<std::string> { "赵老师辛苦了" }) << "the comment on her own show";
}

}
}
}
