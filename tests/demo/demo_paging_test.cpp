// Every list the demo serves a page at a time, asked for the rows after the
// last page's cursor (a time, or the inbox's newest id), brings each row
// exactly once from its first page to its last, however many rows share one
// time and wherever a page's count falls among them: a busy class's chat,
// where thousands of messages share a millisecond, and a child's records
// saved in the same second. And no list answers more than a page, however
// many rows it has or a request asks for, while a list its screen reads
// whole, which no request can page, comes whole.
#include "demo_area_test_support.h"

#include "demo/demo_support.h"

#include "service/http_util.h"
#include "service/request_helpers.h"

#include "support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sprout {
namespace {

constexpr int64_t kTime = 1'900'000'000'000;
constexpr int64_t kFirstId = 900'000;
constexpr int64_t kIdsPerList = 10'000;

// Runs of rows sharing one time, in the order a list serves them; each page
// size of the lists below (5, 6, 10, 50) falls inside one of them.
const std::vector<int64_t> kShortRuns { 1, 2, 12, 1, 5, 5, 13, 3, 11, 60, 1 };
// A busy class: thousands of texts in one millisecond, runs across the edge
// of a 500-message page.
const std::vector<int64_t> kChatRuns { 1, 499, 3000, 2, 1, 13, 600, 1 };

struct PagedList {
    const char* what;
    const std::vector<int64_t>* runs;
    // Whether the list is served newest first (the next page holds the
    // rows before the cursor) rather than oldest first.
    bool newestFirst;
    // The rows' insert: "{id}" and "{time}" stand for the row's own.
    const char* insert;
    // The request of the page after `cursor` (0: the first page).
    std::function<std::string(int64_t cursor)> address;
    bool post;
    // Where the reply holds the rows ("": it is the array), and each row's
    // id and cursor; a reply that holds its own cursor names it.
    const char* rowsKey;
    const char* idKey;
    const char* cursorKey;
    const char* replyCursorKey;
};

std::string str(int64_t value)
{
    return std::to_string(value);
}

const std::vector<PagedList>& pagedLists()
{
    static const std::vector<PagedList> lists {
        { "the class chat", &kChatRuns, false,
          "insert into chat_messages (id, receiverType, receiverId, senderId, contentType, content, sendTime, updateTime) "
          "values ({id}, 1, 101, 1002, 1, '好', {time}, {time})",
          [](int64_t cursor) { return "/api/rest/v1/chat/fetch/update/" + str(cursor) + "/profile?syncTime=" + str(cursor); }, false,
          "chatMsgs", "id", "updateTime", "syncTime" },
        { "a child's growth records", &kShortRuns, true,
          "insert into growth_records (id, childId, content, recorderType, recorderId, recorderName, recordTime, purview) "
          "values ({id}, 301, '记录', 1, 2001, '张伟', {time}, 1)",
          [](int64_t cursor) { return "/api/rest/lumo/show/v40/fetch/301?recordTime=" + str(cursor); }, false, "", "id", "recordTime", "" },
        { "a child's visitors", &kShortRuns, true,
          "insert into growth_record_visits (id, recordId, childId, userId, createTime) values ({id}, 15001, 301, 1001, {time})",
          [](int64_t cursor) { return "/api/rest/v2/child/show/fetch/visitor/0/" + str(cursor) + "?childId=301&pageSize=10"; }, false, "",
          "recordVisitorId", "createTime", "" },
        { "a class's notices", &kShortRuns, true,
          "insert into class_moments (id, classId, momentType, senderId, content, updateTime) values ({id}, 101, 'CLASS_NOTICE', 1001, '通知', {time})",
          [](int64_t cursor) { return "/api/rest/v4/school/class/notice/12/101/list?type=CLASS_NOTICE&minUpdateTime=" + str(cursor); }, false,
          "", "id", "updateTime", "" },
        { "a class's albums", &kShortRuns, true,
          "insert into class_moments (id, classId, momentType, senderId, content, updateTime) values ({id}, 101, 'CLASS_ALBUM', 1001, '相册', {time})",
          [](int64_t cursor) { return "/api/rest/class/album/351/101/list?minUpdateTime=" + str(cursor); }, false, "", "id", "updateTime", "" },
        { "the show feed's grid", &kShortRuns, true,
          "insert into show_feed_shows (id, childId, senderId, content, recordTime) values ({id}, 301, 2001, '秀', {time})",
          [](int64_t cursor) {
              return "/api/rest/lumo/show/v40/viewShow?schoolId=0&channelId=0&recommend=NO&recordTime=" + str(cursor ? cursor : 4'000'000'000'000);
          },
          true, "", "id", "recordTime", "" },
        { "a teacher's show album", &kShortRuns, true,
          "insert into show_feed_shows (id, childId, senderId, content, recordTime) values ({id}, 301, 1002, '秀', {time})",
          [](int64_t cursor) { return "/api/rest/lumo/show/v41/teacherList/1002?recordTime=" + str(cursor); }, false, "", "id", "recordTime", "" },
        { "a teacher's fans", &kShortRuns, true,
          "insert into profile_card_follows (userId, followedId, followTime) values ({id}, 1002, {time})",
          [](int64_t cursor) { return "/api/rest/v4/user/attention/fans/1002/?minDataTime=" + str(cursor) + "&updateTime=0"; }, false, "",
          "attentionUserId", "updateTime", "" },
        { "the service desk's older messages", &kShortRuns, true,
          "insert into me_settings_service_messages (id, userId, senderId, senderName, content, sendTime) values ({id}, 2001, 2001, '张伟', '你好', {time})",
          [](int64_t cursor) { return "/api/rest/v4/user/feedback/fetch/old/" + str(cursor); }, false, "", "id", "sendTime", "" },
        { "the service desk's newer messages", &kShortRuns, false,
          "insert into me_settings_service_messages (id, userId, senderId, senderName, content, sendTime) values ({id}, 2001, 13500, '芽芽客服', '你好', {time})",
          [](int64_t cursor) { return "/api/rest/v4/user/feedback/fetch/update/" + str(cursor); }, false, "", "id", "sendTime", "" },
        { "the school's recipes", &kShortRuns, true,
          "insert into class_moments (id, classId, momentType, senderId, content, updateTime) values ({id}, 0, 'SCHOOL_FOOD', 1001, '食谱', {time})",
          [](int64_t cursor) { return "/api/rest/v3/school/class/moment/12/0/list?type=SCHOOL_FOOD&minUpdateTime=" + str(cursor); }, false, "",
          "id", "updateTime", "" },
        // Oldest first after the newest message the phone holds, as its
        // fetch asks again from the last of a full page.
        { "the inbox's new messages", &kShortRuns, false,
          "insert into inbox_messages (id, userId, createTime, type, updateTime) values ({id}, 2001, {time}, 'SYSTEM_MESSAGE', {time})",
          [](int64_t cursor) { return "/api/rest/v4/user/message/list/sync/new/" + str(cursor); }, false, "userMessages", "id", "id", "" },
    };
    return lists;
}

// Lists that carry more rows than a page can hold. Those a screen reads
// whole, with no request for a further page (the comments a notice, an
// album, a task or a show carries, the answers inside a comment, the
// children's rank, a circle's web page), come whole: a row cut from them no
// screen could reach. Lists asked for a page past the bound hold at most
// kDemoLargestPage rows, the rest a page further on.
constexpr int64_t kBoundedRows = 150;
constexpr int64_t kFirstBoundedId = 2'000'000;

struct BoundedList {
    const char* what;
    // Once before the rows; "" for nothing.
    const char* setup;
    // Each row's statements: "{id}" stands for its own id.
    const char* insert;
    const char* address;
    // Where the reply holds the rows, a JSON pointer; nullptr for a web
    // page, whose links to posts are counted.
    const char* rows;
    // Whether its screen reads it whole (else it is asked a page at a time).
    bool whole = true;
};

const std::vector<BoundedList>& boundedLists()
{
    static const std::vector<BoundedList> lists {
        { "a notice's comments", "",
          "insert into notices_albums_replies (id, momentId, senderId, type, content, updateTime) values ({id}, 10001, 2001, 2, '好', {id})",
          "/api/rest/v3/school/class/moment/10001/detail", "/momentReplys" },
        { "an album's likes and comments", "",
          "insert into notices_albums_replies (id, momentId, senderId, type, content, updateTime) values ({id}, 10020, 2001, 2, '好', {id})",
          "/api/rest/class/album/351/10020/detail", "/momentReplys" },
        { "a task's comments", "",
          "insert into course_tasks_replies (id, momentId, senderId, content, updateTime) values ({id}, 22001, 2001, '好', {id})",
          "/api/rest/v3/school/class/moment/22001/detail", "/momentReplys" },
        { "a show's best comments", "",
          "insert into show_feed_replies (id, recordId, senderId, content, createTime, likeCount) values ({id}, 12100, 1001, '好', {id}, 5)",
          "/api/rest/lumo/show/v40/12100/detail", "/wonderfulReplys" },
        { "the answers inside a show's comment",
          "insert into show_feed_replies (id, recordId, senderId, content, createTime) values (2999999, 12100, 2001, '最新的评论', 4000000000000)",
          "insert into show_feed_replies (id, recordId, senderId, content, createTime, replyToId, replyToUserId) "
          "values ({id}, 12100, 1001, '回答', {id}, 2999999, 2001)",
          "/api/rest/lumo/show/v40/reply/12100/list?offset=0", "/0/replySimples" },
        { "the answers inside a topic post's comment", "",
          "insert into topics_replies (id, postId, parentId, senderId, content, replyToUserId, ageMinutes) values ({id}, 11101, 11401, 1001, '回答', 2001, 1)",
          "/api/rest/topic/v40/11101/reply/list?minDataId=11402", "/0/replySimples" },
        { "the children's rank", "",
          "insert into children (id, displayName, classId, gender, birthday) values ({id}, '孩子', 102, 0, 0); "
          "insert into show_feed_shows (id, childId, senderId, content, recordTime) values ({id}, {id}, 2001, '秀', 1)",
          "/api/rest/lumo/show/v40/rank", "" },
        { "a circle's web page", "",
          "insert into topics_posts (id, circleId, senderId, title, content, ageMinutes) values ({id}, 11001, 2001, '帖子', '内容', 100000)",
          "/app/topic/post/group_11001.shtml", nullptr },
        { "a record's comments asked past the bound", "",
          "insert into growth_record_replies (id, recordId, userId, content, createTime) values ({id}, 15001, 1001, '好', {id})",
          "/api/rest/v2/child/show/fetch/reply/15001/0?pageSize=9223372036854775807", "", false },
        { "a child's visitors asked past the bound", "",
          "insert into growth_record_visits (id, recordId, childId, userId, createTime) values ({id}, 15002, 301, 1001, {id})",
          "/api/rest/v2/child/show/fetch/visitor/15002/0?childId=0&pageSize=9223372036854775807", "", false },
        { "the inbox's new messages from the first", "",
          "insert into inbox_messages (id, userId, createTime, type, updateTime) values ({id}, 2001, {id}, 'SYSTEM_MESSAGE', {id})",
          "/api/rest/v4/user/message/list/sync/new/0", "/userMessages", false },
    };
    return lists;
}

// Items that hold as many comments as one may (their answers counted in),
// whether their screen reads them whole, a page at a time or not at all:
// one more is refused in words the application shows, and the item keeps
// every comment it had.
constexpr int64_t kFirstFullId = 3'000'000;

struct FullItem {
    const char* what;
    // Each comment's insert: "{id}" stands for its own id.
    const char* insert;
    const char* method;
    const char* address;
    // One more comment as its screen sends it: a JSON body, or as the
    // multipart part `part` (its text, or the JSON text of `body`).
    nlohmann::json body;
    const char* part = nullptr;
    // Where the item's comments are read, and the JSON pointer that counts
    // them there.
    const char* list = nullptr;
    const char* count = nullptr;
};

const std::vector<FullItem>& fullItems()
{
    static const std::vector<FullItem> items {
        { "a notice", "insert into notices_albums_replies (id, momentId, senderId, type, content, updateTime) values ({id}, 10002, 2001, 2, '好', {id})",
          "PUT", "/api/rest/v3/school/class/moment/101/reply/10002", { { "type", 2 }, { "replyId", 0 }, { "content", "再说一句" } }, nullptr,
          "/api/rest/v3/school/class/moment/10002/detail", "/momentReplys" },
        { "an album", "insert into notices_albums_replies (id, momentId, senderId, type, content, updateTime) values ({id}, 10021, 2001, 2, '好', {id})",
          "PUT", "/api/rest/v3/school/class/moment/101/reply/10021", { { "type", 2 }, { "replyId", 0 }, { "content", "再说一句" } }, nullptr,
          "/api/rest/class/album/351/10021/detail", "/momentReplys" },
        { "a parent-child task", "insert into course_tasks_replies (id, momentId, senderId, content, updateTime) values ({id}, 22002, 2001, '好', {id})",
          "PUT", "/api/rest/v3/school/class/moment/reply/22002", "我们也做了树叶贴画", "content", "/api/rest/v3/school/class/moment/22002/detail",
          "/momentReplys" },
        { "a show", "insert into show_feed_replies (id, recordId, senderId, content, createTime) values ({id}, 12101, 1001, '好', {id})", "POST",
          "/api/rest/lumo/show/v40/12101/reply/create", { { "content", "再说一句" }, { "replyToId", 0 }, { "replyToUserId", 0 } } },
        { "a topic post",
          "insert into topics_replies (id, postId, parentId, senderId, content, replyToUserId, ageMinutes) values ({id}, 11103, 0, 1001, '好', 0, 1)",
          "POST", "/api/rest/topic/v40/reply/create/11103", { { "content", "再说一句" }, { "replyToId", 0 }, { "replyToUserId", 0 } },
          "topicPostReply" },
        { "a family's public growth record",
          "insert into growth_record_replies (id, recordId, userId, content, createTime) values ({id}, 15011, 1001, '好', {id})", "POST",
          "/api/rest/lumo/show/v40/15011/reply/create", { { "content", "再说一句" }, { "replyToId", 0 }, { "replyToUserId", 0 } } },
        { "a news article", "insert into web_news_replies (id, newsId, senderId, content, createTime) values ({id}, 3, 1001, '好', {id})", "PUT",
          "/api/rest/v1/teacher/news/3/reply/create", { { "content", "再说一句" } } },
        { "a picture book's reviews",
          "insert into picture_books_replies (id, bookId, senderId, content, updateTime) values ({id}, 16001, 2002, '这本书很好看', {id})", "POST",
          "/api/rest/v4/book/reply/save", { { "bookId", 16001 }, { "content", "孩子每天都要听一遍" } }, "pictureBookReply" },
    };
    return items;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The first id each list's rows take.
int64_t firstIdOf(size_t list)
{
    return kFirstId + static_cast<int64_t>(list) * kIdsPerList;
}

class DemoPagingTest : public DemoAreaTest {
protected:
    void SetUp() override
    {
        DemoAreaTest::SetUp();
        // The demo's fixtures and one more, loaded last, with every list's
        // runs of rows; the users who follow are made for the fans' list.
        const auto folder = testScratchFolder() / "paging";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "demo");
        for (const auto& entry : std::filesystem::directory_iterator(DemoBackend::defaultFixture().parent_path()))
            if (entry.path().extension() == ".sql")
                std::filesystem::copy_file(entry.path(), folder / "demo" / entry.path().filename());
        std::ofstream rows(folder / "demo" / "zz_paging.sql", std::ios::binary);
        const auto& lists = pagedLists();
        for (size_t list = 0; list < lists.size(); ++list) {
            const PagedList& paged = lists[list];
            int64_t id = firstIdOf(list);
            for (size_t run = 0; run < paged.runs->size(); ++run) {
                const int64_t time = kTime + (paged.newestFirst ? -1 : 1) * static_cast<int64_t>(run) * 1000;
                for (int64_t row = 0; row < (*paged.runs)[run]; ++row, ++id) {
                    if (std::string(paged.idKey) == "attentionUserId")
                        rows << "insert into users (id, account, passwordHash, displayName, userType, updateTime) values (" << id << ", 'fan" << id
                             << "', '', '粉丝', 1, 0);\n";
                    rows << replaced(replaced(paged.insert, "{id}", str(id)), "{time}", str(time)) << ";\n";
                }
            }
        }
        const auto& bounded = boundedLists();
        for (size_t list = 0; list < bounded.size(); ++list) {
            if (*bounded[list].setup)
                rows << bounded[list].setup << ";\n";
            for (int64_t row = 0; row < kBoundedRows; ++row)
                rows << replaced(bounded[list].insert, "{id}", str(kFirstBoundedId + static_cast<int64_t>(list) * 1000 + row)) << ";\n";
        }
        const auto& full = fullItems();
        for (size_t item = 0; item < full.size(); ++item)
            for (int64_t row = 0; row < kDemoMostComments; ++row)
                rows << replaced(full[item].insert, "{id}", str(kFirstFullId + static_cast<int64_t>(item) * 10'000 + row)) << ";\n";
        rows.close();
        demo.reset();
        std::string error;
        demo = DemoBackend::start(folder / "demo" / "school.sql", &error);
        ASSERT_TRUE(demo) << error;
        demo->useAsServer();
    }

    // How many times each id came, paging the list from its first page to
    // an empty one.
    std::map<int64_t, int> pageThrough(const PagedList& list)
    {
        std::map<int64_t, int> seen;
        int64_t cursor = 0;
        for (int page = 0; page < 2000; ++page) {
            std::string url = demo->baseUrl() + list.address(cursor);
            url += (url.find('?') == std::string::npos ? "?" : "&") + std::string("sessionKey=") + manager.getSessionKey();
            int32_t status = 0;
            HttpResult reply = list.post ? HttpUtil::httpPost(url, {}, rawBody(""), &status) : HttpUtil::httpGet(url, {}, nullptr, &status);
            EXPECT_EQ(status, 200) << url;
            const nlohmann::json& body = reply.json();
            const nlohmann::json& rows = *list.rowsKey ? body.value(list.rowsKey, nlohmann::json::array()) : body;
            if (status != 200 || !rows.is_array() || rows.empty())
                return seen;
            for (const auto& row : rows)
                ++seen[row.value(list.idKey, int64_t(0))];
            const int64_t next = *list.replyCursorKey ? body.value(list.replyCursorKey, int64_t(0)) : rows.back().value(list.cursorKey, int64_t(0));
            EXPECT_NE(next, cursor) << "a page that moves on";
            if (next == cursor)
                return seen;
            cursor = next;
        }
        ADD_FAILURE() << "no last page";
        return seen;
    }
};

TEST_F(DemoPagingTest, EveryListPagedByATimeBringsEachRowOnceHoweverManyShareOneTime)
{
    ASSERT_TRUE(signIn("13900000001", "sprout2026"));
    const auto& lists = pagedLists();
    for (size_t list = 0; list < lists.size(); ++list) {
        SCOPED_TRACE(lists[list].what);
        const std::map<int64_t, int> seen = pageThrough(lists[list]);
        for (const auto& [id, times] : seen)
            EXPECT_EQ(times, 1) << "row " << id << " came more than once";
        int64_t rows = 0;
        for (int64_t run : *lists[list].runs)
            rows += run;
        int64_t missing = 0;
        for (int64_t id = firstIdOf(list); id < firstIdOf(list) + rows; ++id)
            missing += seen.count(id) ? 0 : 1;
        EXPECT_EQ(missing, 0) << "of " << rows << " rows";
    }
}

TEST_F(DemoPagingTest, AListReadWholeComesWholeAndAPagedOneHoldsAtMostAPage)
{
    ASSERT_TRUE(signIn("13900000001", "sprout2026"));
    for (const BoundedList& list : boundedLists()) {
        SCOPED_TRACE(list.what);
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpGet(demo->baseUrl() + list.address + (std::string(list.address).find('?') == std::string::npos ? "?" : "&")
                + "sessionKey=" + manager.getSessionKey(),
            {}, nullptr, &status);
        ASSERT_EQ(status, 200);
        int64_t rows = 0;
        if (!list.rows) {
            const std::string page = reply.responseString().value_or("");
            for (size_t at = page.find("/detail_"); at != std::string::npos; at = page.find("/detail_", at + 1))
                ++rows;
        } else {
            const nlohmann::json& found = reply.json().at(nlohmann::json::json_pointer(list.rows));
            ASSERT_TRUE(found.is_array());
            rows = static_cast<int64_t>(found.size());
        }
        if (list.whole) {
            EXPECT_GE(rows, kBoundedRows);
        } else {
            EXPECT_GT(rows, 0);
            EXPECT_LE(rows, kDemoLargestPage);
        }
    }
}

TEST_F(DemoPagingTest, AnItemFullOfCommentsRefusesOneMoreAndKeepsWhatItHas)
{
    ASSERT_TRUE(signIn("13900000001", "sprout2026"));
    for (const FullItem& item : fullItems()) {
        SCOPED_TRACE(item.what);
        const std::string url = demo->baseUrl() + item.address + "?sessionKey=" + manager.getSessionKey();
        auto held = [&]() -> int64_t {
            if (!item.list)
                return -1;
            HttpResult reply = HttpUtil::httpGet(demo->baseUrl() + item.list + "?sessionKey=" + manager.getSessionKey());
            return reply.isDictionary() ? static_cast<int64_t>(reply.json().at(nlohmann::json::json_pointer(item.count)).size()) : -1;
        };
        const int64_t before = held();
        int32_t status = 0;
        HttpResult reply = item.part
            ? HttpUtil::httpMultipart(url, item.method, {}, { { item.part, item.body.is_string() ? item.body.get<std::string>() : item.body.dump() } },
                  &status)
            : HttpUtil::http(url, item.method, {}, item.body, &status);
        EXPECT_EQ(status, 400);
        ASSERT_TRUE(reply.isDictionary());
        EXPECT_EQ(reply.json().value("errorCode", int64_t { 0 }), 7400) << "a refusal the application shows";
        EXPECT_EQ(reply.json().value("moreInfo", ""), "评论已满1000条，不能再评论了");
        if (item.list) {
            EXPECT_GE(before, kDemoMostComments);
            EXPECT_EQ(held(), before) << "every comment kept, none added";
        }
    }
}

}
}
