// A phone follows a list by the cursor the last page handed it (an update
// time, the newest id), asking for what came after it. Whatever another
// person writes after a page was read comes with the next page, even in the
// very millisecond of that page, and even when it changes a row the phone
// already holds (a text withdrawn or deleted, a notice edited) or follows a
// row dated ahead of it (the desk's answer). And while several people send
// at once, a member following the class chat misses nothing acknowledged.
#include "demo_sessions_test_support.h"

#include "demo/demo_support.h"

#include "service/http_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sprout {
// Its own names: the build joins several test files into one unit.
namespace demo_update_clock {
namespace {

using nlohmann::json;

constexpr const char* kTeacher = "13800000001";
constexpr const char* kOtherTeacher = "13800000002";
constexpr const char* kParent = "13900000001";
constexpr const char* kOtherParent = "13900000002";

// What a follower's page brings: each row as the list's mark names it, and
// the cursor the next page is asked from.
struct FollowedPage {
    std::vector<std::string> seen;
    int64_t cursor { 0 };
};

class DemoUpdateClockTest;

struct FollowedList {
    const char* what;
    // The n-th change (1, then 2), made as its screen makes it; the mark
    // the follower's page shows it by.
    std::function<std::string(DemoUpdateClockTest&, int n)> write;
    // The follower's page after the cursor.
    std::function<FollowedPage(DemoUpdateClockTest&, int64_t cursor)> read;
};

std::ostream& operator<<(std::ostream& out, const FollowedList& list)
{
    return out << list.what;
}

class DemoUpdateClockTest : public DemoSessionsTest<::testing::TestWithParam<FollowedList>> {
protected:
    void TearDown() override
    {
        demoHoldClock(std::nullopt);
        DemoSessionsTest::TearDown();
    }

public:
    using DemoSessionsTest::url;

    const std::string& session(const char* account)
    {
        auto [it, added] = sessions.try_emplace(account);
        if (added)
            it->second = sessionOf(account);
        return it->second;
    }

    // The parent's second phone.
    const std::string& otherPhone()
    {
        if (secondPhone.empty())
            secondPhone = sessionOf(kParent);
        return secondPhone;
    }

    // A request that must succeed; its reply.
    HttpResult call(const std::string& method, const char* account, const std::string& path, const json& body = nullptr,
        const std::string& query = {})
    {
        int32_t status = 0;
        HttpResult reply = HttpUtil::http(url(path, session(account), query), method, {}, body, &status);
        EXPECT_EQ(status, 200) << method << " " << path;
        return reply;
    }

    HttpResult multipart(const std::string& method, const char* account, const std::string& path, const MultipartParts& parts)
    {
        int32_t status = 0;
        HttpResult reply = method == "PUT" ? HttpUtil::httpPutMultipart(url(path, session(account)), {}, parts, &status)
                                           : HttpUtil::httpPostMultipart(url(path, session(account)), {}, parts, &status);
        EXPECT_EQ(status, 200) << method << " " << path;
        return reply;
    }

    // A chat message's mark: its id, and what became of it.
    static std::string chatMark(const json& message)
    {
        return "#" + std::to_string(message.value("id", int64_t { 0 })) + (message.value("messageRevoked", false) ? " withdrawn" : "")
            + (message.value("deleted", false) ? " deleted" : "");
    }

    std::string sendToClass(const char* account, const std::string& text)
    {
        return chatMark(call("PUT", account, "/api/rest/v1/chat/send/1/101", { { kRawDataPostBody, text } }, "type=1").json());
    }

    int64_t newestInboxId(const char* account)
    {
        const json whole = demoWholeInbox(demo->baseUrl(), session(account));
        int64_t newest = 0;
        for (const auto& row : whole["userMessages"])
            newest = std::max(newest, row.value("id", int64_t { 0 }));
        return newest;
    }

    std::map<std::string, std::string> sessions;
    std::string secondPhone;
    // What an earlier change left for a later one: the message withdrawn,
    // the notice edited.
    std::string kept;
};

FollowedPage chatPage(DemoUpdateClockTest& test, int64_t cursor)
{
    const json reply = test.call("GET", kParent, "/api/rest/v1/chat/fetch/update/" + std::to_string(cursor) + "/profile", nullptr,
                                   "syncTime=" + std::to_string(cursor))
                           .json();
    FollowedPage page { {}, reply.value("syncTime", int64_t { -1 }) };
    for (const auto& message : reply.value("chatMsgs", json::array()))
        page.seen.push_back(DemoUpdateClockTest::chatMark(message));
    return page;
}

FollowedPage classMenuPage(DemoUpdateClockTest& test, int64_t cursor)
{
    const std::string since = std::to_string(cursor);
    const json reply = test.call("GET", kParent, "/api/rest/v1/classgroup/menu/12/101/profile", nullptr, "updateTime=" + since + "&syncTime=" + since)
                           .json();
    FollowedPage page { {}, reply.value("syncTime", int64_t { -1 }) };
    for (const auto& menu : reply.value("menuList", json::array()))
        page.seen.push_back(menu.value("content", ""));
    return page;
}

std::string composeNotice(DemoUpdateClockTest& test, const std::string& content)
{
    HttpResult created = test.multipart("POST", kTeacher, "/api/rest/v3/school/class/moment/101/create",
        { { "ClassMoment", json { { "type", "CLASS_NOTICE" }, { "title", "通知" }, { "content", content } }.dump() } });
    test.kept = created.responseString().value_or("");
    return content;
}

// The teacher's inbox, by the newest id her phone holds.
FollowedPage inboxPage(DemoUpdateClockTest& test, int64_t cursor)
{
    const json reply = test.call("GET", kTeacher, "/api/rest/v4/user/message/list/sync/new/" + std::to_string(cursor)).json();
    FollowedPage page { {}, cursor };
    for (const auto& message : reply.value("userMessages", json::array())) {
        page.seen.push_back(message.value("content", ""));
        page.cursor = std::max(page.cursor, message.value("id", int64_t { 0 }));
    }
    return page;
}

// A text sent, then changed by its sender: the change comes as the
// message again.
std::string sendThenChange(DemoUpdateClockTest& test, int n, const char* text, const char* method, const char* path, const char* change)
{
    if (n == 1) {
        test.kept = test.sendToClass(kTeacher, text);
        return test.kept;
    }
    test.call(method, kTeacher, path + test.kept.substr(1));
    return test.kept + change;
}

std::string commentOnNotice(DemoUpdateClockTest& test, const std::string& content)
{
    test.call("PUT", kParent, "/api/rest/v3/school/class/moment/101/reply/10001", { { "type", 2 }, { "replyId", 0 }, { "content", content } });
    return content;
}

const FollowedList kFollowedLists[] = {
    { "a class group's text",
        [](DemoUpdateClockTest& test, int n) { return test.sendToClass(kTeacher, "同一毫秒 " + std::to_string(n)); }, chatPage },
    { "a class group's picture",
        [](DemoUpdateClockTest& test, int) {
            return DemoUpdateClockTest::chatMark(test.call("POST", kTeacher, "/api/rest/v1/chat/send/1/101",
                                                         { { kRawDataPostBody, std::string("\xFF\xD8\xFF\xE0 a picture") } }, "type=2&duration=0")
                                                     .json());
        },
        chatPage },
    { "a text, then withdrawn",
        [](DemoUpdateClockTest& test, int n) { return sendThenChange(test, n, "说错了", "POST", "/api/rest/v1/chat/revoke/", " withdrawn"); },
        chatPage },
    { "a text, then deleted",
        [](DemoUpdateClockTest& test, int n) { return sendThenChange(test, n, "发错了", "DELETE", "/api/rest/v1/chat/delete/", " deleted"); },
        chatPage },
    { "a class's notices",
        [](DemoUpdateClockTest& test, int n) { return composeNotice(test, "明天放假 " + std::to_string(n)); }, classMenuPage },
    { "a notice, then edited",
        [](DemoUpdateClockTest& test, int n) {
            if (n == 1)
                return composeNotice(test, "下午三点接孩子");
            test.call("POST", kTeacher, "/api/rest/v4/school/class/notice/" + test.kept + "/edit", { { "title", "通知" }, { "content", "下午四点接孩子" } });
            return std::string("下午四点接孩子");
        },
        classMenuPage },
    { "the inbox",
        [](DemoUpdateClockTest& test, int n) { return commentOnNotice(test, "收到 " + std::to_string(n)); }, inboxPage },
    { "the inbox, its newest message deleted",
        [](DemoUpdateClockTest& test, int n) {
            if (n == 2)
                test.call("DELETE", kTeacher, "/api/rest/v4/user/message/delete/" + std::to_string(test.newestInboxId(kTeacher)));
            return commentOnNotice(test, "好的 " + std::to_string(n));
        },
        inboxPage },
    // One person on two phones: the other phone's synchronisation brings
    // the name changed on the first.
    { "a person's own card",
        [](DemoUpdateClockTest& test, int n) {
            const std::string name = "张伟" + std::to_string(n);
            test.call("PUT", kParent, "/api/rest/v1/user/displayname", { { kRawDataPostBody, name } });
            return name;
        },
        [](DemoUpdateClockTest& test, int64_t cursor) {
            int32_t status = 0;
            const json reply = HttpUtil::httpGet(test.url("/api/rest/v1/relation/syncdata", test.otherPhone(), "updateTime=" + std::to_string(cursor)), {},
                                   nullptr, &status)
                                   .json();
            EXPECT_EQ(status, 200);
            FollowedPage page { {}, reply.value("updateTime", cursor) };
            if (reply.contains("userProfile"))
                page.seen.push_back(reply["userProfile"].value("displayName", ""));
            return page;
        } },
    // The teacher's new fans, counted on her Me tab until she looks at them.
    { "a person's fans",
        [](DemoUpdateClockTest& test, int n) {
            test.call("PUT", n == 1 ? kParent : kOtherParent, "/api/rest/v4/user/attention/join/1002");
            return std::string("1 new");
        },
        [](DemoUpdateClockTest& test, int64_t) {
            const json sum = test.call("GET", kOtherTeacher, "/api/rest/v4/app/config", nullptr, "action=userData").json()["userDataSum"];
            test.call("GET", kOtherTeacher, "/api/rest/v4/user/attention/fans/1002/", nullptr, "minDataTime=0&updateTime=0");
            const int64_t fresh = sum.value("myFansAddCount", int64_t { 0 });
            return FollowedPage { fresh > 0 ? std::vector<std::string> { std::to_string(fresh) + " new" } : std::vector<std::string> {}, 0 };
        } },
    // The desk's answer is dated a moment ahead of the question.
    { "the conversation with the desk",
        [](DemoUpdateClockTest& test, int n) {
            const std::string question = "怎么请假？" + std::to_string(n);
            test.multipart("PUT", kParent, "/api/rest/v4/user/feedback/send",
                { { "feedbackModel", json { { "content", question }, { "type", 1 } }.dump() } });
            return question;
        },
        [](DemoUpdateClockTest& test, int64_t cursor) {
            const json rows = test.call("GET", kParent, "/api/rest/v4/user/feedback/fetch/update/" + std::to_string(cursor)).json();
            FollowedPage page { {}, cursor };
            for (const auto& row : rows.is_array() ? rows : json::array()) {
                page.seen.push_back(row.value("content", ""));
                page.cursor = std::max(page.cursor, row.value("sendTime", int64_t { 0 }));
            }
            return page;
        } },
};

// The follower has caught up first; the two changes are made in one
// millisecond, the follower's page read between them.
TEST_P(DemoUpdateClockTest, WhatIsWrittenInTheMillisecondOfAPageComesWithTheNext)
{
    const FollowedList& list = GetParam();
    int64_t cursor = 0;
    for (int page = 0; page < 100; ++page) {
        const FollowedPage caughtUp = list.read(*this, cursor);
        if (caughtUp.seen.empty())
            break;
        cursor = caughtUp.cursor;
    }
    demoHoldClock(demoNowMs());
    const std::string first = list.write(*this, 1);
    const FollowedPage page = list.read(*this, cursor);
    EXPECT_NE(std::find(page.seen.begin(), page.seen.end(), first), page.seen.end()) << first;
    const std::string second = list.write(*this, 2);
    const FollowedPage next = list.read(*this, page.cursor);
    EXPECT_NE(std::find(next.seen.begin(), next.seen.end(), second), next.seen.end()) << second << " after " << page.cursor;
}

INSTANTIATE_TEST_SUITE_P(Lists, DemoUpdateClockTest, ::testing::ValuesIn(kFollowedLists), [](const auto& info) {
    std::string name = info.param.what;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

class DemoUpdateClockCrowdTest : public DemoSessionsTest<> {};

// Four people send to their class groups at once, two to each, while
// their teacher, a member of both, follows the chat by the sync time each
// page hands out: every text acknowledged reaches her.
TEST_F(DemoUpdateClockCrowdTest, AFollowerOfTheClassChatMissesNothingAcknowledged)
{
    constexpr int kTexts = 60;
    const std::pair<const char*, int> writers[] = { { kParent, 101 }, { kOtherParent, 101 }, { kOtherTeacher, 102 }, { "13900000003", 102 } };
    const std::string follower = sessionOf(kTeacher);
    std::vector<std::string> sessions;
    for (const auto& [writer, group] : writers)
        sessions.push_back(sessionOf(writer));
    std::set<int64_t> acknowledged[std::size(writers)];
    std::atomic<int> sending { static_cast<int>(std::size(writers)) };
    std::vector<std::thread> threads;
    for (size_t w = 0; w < sessions.size(); ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < kTexts; ++i) {
                int32_t status = 0;
                HttpResult reply = HttpUtil::httpPut(url("/api/rest/v1/chat/send/1/" + std::to_string(writers[w].second), sessions[w], "type=1"), {},
                    json { { kRawDataPostBody, "一起 " + std::to_string(w) + " " + std::to_string(i) } }, &status);
                if (status == 200 && reply.isDictionary())
                    acknowledged[w].insert(reply.json().value("id", int64_t { 0 }));
            }
            --sending;
        });
    std::set<int64_t> seen;
    int64_t cursor = 0;
    auto follow = [&] {
        const std::string since = std::to_string(cursor);
        const json reply = HttpUtil::httpGet(url("/api/rest/v1/chat/fetch/update/" + since + "/profile", follower, "syncTime=" + since)).json();
        for (const auto& message : reply.value("chatMsgs", json::array()))
            seen.insert(message.value("id", int64_t { 0 }));
        const int64_t next = reply.value("syncTime", cursor);
        EXPECT_GE(next, cursor) << "the cursor went back";
        const bool moved = next != cursor;
        cursor = next;
        return moved;
    };
    while (sending > 0)
        follow();
    for (auto& thread : threads)
        thread.join();
    while (follow()) {
    }
    for (size_t w = 0; w < std::size(writers); ++w) {
        EXPECT_EQ(acknowledged[w].size(), size_t { kTexts }) << writers[w].first;
        for (int64_t id : acknowledged[w])
            EXPECT_TRUE(seen.contains(id)) << "message " << id << " of " << writers[w].first;
    }
}

}
}
}
