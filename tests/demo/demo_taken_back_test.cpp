// A comment written and deleted, an answer deleted with the comment that
// holds it, a like whose item is gone: each takes back the message that
// told of it wherever the other person has not fetched it yet, so writing
// and deleting again and again leaves nothing in that inbox. A message the
// other already fetched stays with them, and a comment that stands is told
// as before.
#include "demo_sessions_test_support.h"

#include "service/http_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace sprout {
// Its own names: the build joins several test files into one unit.
namespace demo_taken_back {
namespace {

using nlohmann::json;

struct TakenBack;

constexpr const char* kTeacherPhone = "13800000001";
constexpr const char* kFatherPhone = "13900000001";

class DemoTakenBackTest : public DemoSessionsTest<::testing::TestWithParam<TakenBack>> {
public:
    // The request's reply, which must succeed.
    json call(std::string_view method, const std::string& session, const std::string& path, const json& body = nullptr)
    {
        int32_t status = 0;
        HttpResult reply = HttpUtil::http(url(path, session), method, {}, body, &status);
        EXPECT_TRUE(status >= 200 && status < 300) << method << " " << path << ": " << status;
        return reply.json();
    }

    json multipart(std::string_view method, const std::string& session, const std::string& path, const MultipartParts& parts)
    {
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpMultipart(url(path, session), method, {}, parts, &status);
        EXPECT_TRUE(status >= 200 && status < 300) << method << " " << path << ": " << status;
        return reply.json();
    }

    // The messages the person's phone fetches now, after the newest it
    // holds, a page at a time as the phone asks: "TYPE: text" each.
    std::vector<std::string> fetched(const std::string& session)
    {
        std::vector<std::string> contents;
        int64_t& after = m_newest[session];
        for (int page = 0; page < 100; ++page) {
            const json rows = call("GET", session, "/api/rest/v4/user/message/list/sync/new/" + std::to_string(after)).value("userMessages", json::array());
            if (rows.empty())
                break;
            for (const auto& message : rows) {
                contents.push_back(message.value("type", "") + ": " + message.value("content", ""));
                after = std::max(after, message.value("id", int64_t { 0 }));
            }
        }
        return contents;
    }

    // The contents of the person's older messages, as the inbox pages back
    // through what it fetched before.
    std::vector<std::string> kept(const std::string& session)
    {
        std::vector<std::string> contents;
        for (const auto& message : call("GET", session, "/api/rest/v4/user/message/list/old/0"))
            contents.push_back(message.value("type", "") + ": " + message.value("content", ""));
        return contents;
    }

private:
    std::map<std::string, int64_t> m_newest;
};

// One thing the writer does to the owner's item (both signed in), and its
// undoing: `act` answers the id that `undo` takes.
using Act = std::function<int64_t(DemoTakenBackTest&, const std::string& writer, const std::string& owner, const std::string& text)>;
using Undo = std::function<void(DemoTakenBackTest&, const std::string& writer, const std::string& owner, int64_t id)>;

struct TakenBack {
    const char* what;
    const char* writerPhone;
    const char* ownerPhone;
    Act act;
    Undo undo;
    // The message the act leaves the owner: "TYPE: " and the text written.
    const char* told;
};

std::ostream& operator<<(std::ostream& out, const TakenBack& taken) { return out << taken.what; }

Act commentOnShow(int64_t showId)
{
    return [showId](DemoTakenBackTest& test, const std::string& writer, const std::string&, const std::string& text) {
        return test.call("POST", writer, "/api/rest/lumo/show/v40/" + std::to_string(showId) + "/reply/create",
                       { { "content", text }, { "replyToId", 0 }, { "replyToUserId", 0 } })
            .value("id", int64_t { 0 });
    };
}

Undo deleteShowReply()
{
    return [](DemoTakenBackTest& test, const std::string& writer, const std::string&, int64_t id) {
        test.call("DELETE", writer, "/api/rest/lumo/show/v40/reply/" + std::to_string(id) + "/delete");
    };
}

// A public record of the father's child, as his composer publishes it.
int64_t newRecord(DemoTakenBackTest& test, const std::string& father)
{
    return std::stoll(test.call("PUT", father, "/api/rest/lumo/show/v40/create",
                              { { "childId", 301 }, { "recordTime", 0 }, { "purview", 1 }, { "content", "今天学会了跳绳" } })
                          .value("responseString", "0"));
}

// The record deleted by its family, from its show detail.
Undo deleteRecord()
{
    return [](DemoTakenBackTest& test, const std::string&, const std::string& owner, int64_t id) {
        test.call("DELETE", owner, "/api/rest/lumo/show/v40/delete/" + std::to_string(id));
    };
}

json topicReply(DemoTakenBackTest& test, const std::string& writer, int64_t postId, const std::string& text, int64_t inside, int64_t answered)
{
    return test.multipart("POST", writer, "/api/rest/topic/v40/reply/create/" + std::to_string(postId),
        { { "topicPostReply", json { { "content", text }, { "replyToId", inside }, { "replyToUserId", answered } }.dump() } });
}

const std::vector<TakenBack>& takenBack()
{
    static const std::vector<TakenBack> cases {
        { "a comment on a class notice", kFatherPhone, kTeacherPhone,
          [](DemoTakenBackTest& test, const std::string& writer, const std::string&, const std::string& text) {
              return test.call("PUT", writer, "/api/rest/v3/school/class/moment/101/reply/10001", { { "type", 2 }, { "replyId", 0 }, { "content", text } })
                  .value("id", int64_t { 0 });
          },
          [](DemoTakenBackTest& test, const std::string& writer, const std::string&, int64_t id) {
              test.call("DELETE", writer, "/api/rest/v3/school/class/moment/delete/reply/" + std::to_string(id));
          },
          "CLASS_NOTICE: " },
        { "a comment on a topic post", kTeacherPhone, kFatherPhone,
          [](DemoTakenBackTest& test, const std::string& writer, const std::string&, const std::string& text) {
              return topicReply(test, writer, 11102, text, 0, 0).value("id", int64_t { 0 });
          },
          [](DemoTakenBackTest& test, const std::string& writer, const std::string&, int64_t id) {
              test.call("DELETE", writer, "/api/rest/topic/v40/reply/delete/" + std::to_string(id));
          },
          "REPLY_TOPIC_POST: " },
        // The father's own comment under his post, answered by the teacher:
        // her answer tells him, and goes when he deletes his comment.
        { "an answer inside a comment deleted with it", kTeacherPhone, kFatherPhone,
          [](DemoTakenBackTest& test, const std::string& writer, const std::string& father, const std::string& text) {
              const int64_t comment = topicReply(test, father, 11102, "大家来看看", 0, 0).value("id", int64_t { 0 });
              topicReply(test, writer, 11102, text, comment, 2001);
              return comment;
          },
          [](DemoTakenBackTest& test, const std::string&, const std::string& owner, int64_t id) {
              test.call("DELETE", owner, "/api/rest/topic/v40/reply/delete/" + std::to_string(id));
          },
          "REPLY_TOPIC_POST_REPLY: " },
        { "a comment on a public growth record", kTeacherPhone, kFatherPhone, commentOnShow(15011), deleteShowReply(), "REPLY_CHILD_RECORD: " },
        { "a comment on a show", kTeacherPhone, kFatherPhone, commentOnShow(12100), deleteShowReply(), "REPLY_CHILD_RECORD: " },
        { "a comment on a show deleted from the writer's own comments", kTeacherPhone, kFatherPhone, commentOnShow(12100),
          [](DemoTakenBackTest& test, const std::string& writer, const std::string&, int64_t id) {
              test.call("DELETE", writer, "/api/rest/v2/child/show/reply/" + std::to_string(id));
          },
          "REPLY_CHILD_RECORD: " },
        // A like tells no text: the owner's own record, liked and then
        // deleted by him, leaves no message of the like.
        { "a like of a record its family deletes", kTeacherPhone, kFatherPhone,
          [](DemoTakenBackTest& test, const std::string& writer, const std::string& father, const std::string&) {
              const int64_t recordId = newRecord(test, father);
              test.call("POST", writer, "/api/rest/lumo/show/v40/" + std::to_string(recordId) + "/liked");
              return recordId;
          },
          deleteRecord(), "LIKE_CHILD_RECORD: " },
        { "a comment on a record its family deletes", kTeacherPhone, kFatherPhone,
          [](DemoTakenBackTest& test, const std::string& writer, const std::string& father, const std::string& text) {
              const int64_t recordId = newRecord(test, father);
              commentOnShow(recordId)(test, writer, father, text);
              return recordId;
          },
          deleteRecord(), "REPLY_CHILD_RECORD: " },
    };
    return cases;
}

TEST_P(DemoTakenBackTest, WhatIsUndoneBeforeItsOwnerFetchesLeavesNothingAndWhatWasFetchedStays)
{
    const TakenBack& taken = GetParam();
    const std::string writer = sessionOf(taken.writerPhone);
    const std::string owner = sessionOf(taken.ownerPhone);
    // What waited for the owner comes first, so only the writer's doing is new.
    fetched(owner);
    const auto told = [&](const std::string& text) { return std::string(taken.told) + (std::string_view(taken.told).starts_with("LIKE_") ? "" : text); };

    for (int round = 0; round < 3; ++round) {
        const std::string text = "写了又删" + std::to_string(round);
        taken.undo(*this, writer, owner, taken.act(*this, writer, owner, text));
    }
    EXPECT_EQ(fetched(owner), std::vector<std::string> {}) << "nothing undone is told";

    const int64_t standing = taken.act(*this, writer, owner, "还在这里");
    EXPECT_EQ(fetched(owner), std::vector<std::string> { told("还在这里") }) << "what stands is told";
    taken.undo(*this, writer, owner, standing);
    const auto older = kept(owner);
    EXPECT_NE(std::find(older.begin(), older.end(), told("还在这里")), older.end()) << "a message fetched stays with its reader";
    EXPECT_EQ(fetched(owner), std::vector<std::string> {});
}

INSTANTIATE_TEST_SUITE_P(EveryUndoing, DemoTakenBackTest, ::testing::ValuesIn(takenBack()),
    [](const ::testing::TestParamInfo<TakenBack>& info) { return "case" + std::to_string(info.index); });

}
}
}
