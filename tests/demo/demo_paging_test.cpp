// Every list the demo serves a page at a time, asked for the rows after the
// last page's cursor (a time), brings each row exactly once from its first
// page to its last, however many rows share one time and wherever a page's
// count falls among them: a busy class's chat, where thousands of messages
// share a millisecond, and a child's records saved in the same second.
#include "demo_area_test_support.h"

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
    };
    return lists;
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

}
}
