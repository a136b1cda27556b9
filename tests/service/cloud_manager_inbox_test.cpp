// The message inbox against the fake back end: the new-message fetch with its
// unread counting, older pages, deletion, and the synchronisation starting
// the fetch.
#include "class_group_test_support.h"
#include "session_test_support.h"

#include "service/cloud_manager.h"

#include "core/model/cached_list_data_model.h"
#include "core/model/chat_records.h"
#include "core/model/informations.h"
#include "core/model/topic_records.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Tests the inbox through its requests, the message table, the unread counters and the events
// raised. A new-message run asks from the newest stored message, stores what comes, counts what
// was created after the database, and asks again while full pages bring something newer. Older
// pages come from the table when it has them and from the server otherwise. Ordinary and
// picture-book messages share one table but have separate counters and pages. The helpers put rows
// in, run a fetch to its end and read rows back.
constexpr const char* kNewList = "/api/rest/v4/user/message/list/sync/new/*";
// The star stands for the id the client asks from, so a test has to look at the recorded path to
// learn which id was used.
constexpr const char* kOldList = "/api/rest/v4/user/message/list/old/*";

// The update time equals the creation time, and unread is sent as false, so a row that ends up
// unread was marked by the client.
json inboxMessage(int64_t id, const char* category, int64_t createTime, const std::string& content = "hello")
{
    return { { "id", id }, { "category", category }, { "createTime", createTime }, { "updateTime", createTime },
             { "content", content }, { "unread", false } };
}

// Helpers for putting messages into the table, running a fetch and reading a page back.
class InboxTest : public ClassGroupTest {
protected:
    // Here createTime and updateTime are set apart, because a fetch picks its row by one and sends
    // the other.
    void store(int64_t id, const char* category, int64_t createTime, int64_t updateTime = 0)
    {
        UserMessage row;
        row.userMessageId = id;
        row.category = category;
        row.createTime = createTime;
        row.updateTime = updateTime;
        ASSERT_TRUE(db.saveData(row));
    }

    // Gives null when there is no such row, which the deletion test uses as its proof.
    std::shared_ptr<UserMessage> stored(int64_t id)
    {
        return db.loadTableFirstData<UserMessage>({ " where userMessageId = ?", { id } });
    }

    // Runs one new-message fetch and everything it sends.
    void fetchNew()
    {
        // The run may send several requests in turn; settle() waits for them, so the tests can
        // assert straight after.
        manager.asyncRequestGetNewMessage();
        settle();
    }

    // Keeps the order of the page, so a comparison also covers the sorting.
    std::vector<int64_t> ids(const RecordList<UserMessage>& messages)
    {
        std::vector<int64_t> found;
        for (const auto& each : messages)
            found.push_back(each->userMessageId);
        return found;
    }

    // Asks for messages below an id, from the picture books when books is true and from the
    // ordinary inbox otherwise.
    RecordList<UserMessage> olderPage(int64_t below, bool books)
    {
        // An empty optional means the completion has not run, which an empty list could not
        // express.
        std::optional<RecordList<UserMessage>> page;
        manager.asyncRequestGetOldMessage(below, books, [&](RecordList<UserMessage> messages) { page = messages; });
        // ASSERT cannot be used in a function that returns a value. After a timeout the page comes
        // back empty, and this failed expectation tells it from a real empty page.
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return page.has_value(); }, 10s));
        return page.value_or(RecordList<UserMessage>());
    }
};

TEST_F(InboxTest, NewMessagesAfterTheDatabaseWasCreatedRaiseTheirOwnCounter)
{
    // The stored time 4 comes back as syncTime=4 in the request checked below.
    db.saveCachedListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0, 4);
    // Begins at 2, so the result shows that new messages are added to the count and do not replace
    // it.
    db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "2");
    ClassGroupMenu bookMenu;
    bookMenu.menuId = 12;
    bookMenu.classId = 5;
    ASSERT_TRUE(db.saveData(bookMenu));
    // Five messages around the creation time. Of the ordinary ones, 11 is one later and counts, 12
    // is exactly equal and 15 is one earlier, and neither counts. Both picture-book messages are
    // later.
    backend.on("GET", kNewList,
               ScriptedReply::json({ { "userMessages",
                                       { inboxMessage(11, "USER_MESSAGE", kCreatedAt + 1),
                                         inboxMessage(12, "USER_MESSAGE", kCreatedAt),
                                         inboxMessage(13, "PICTURE_BOOK", kCreatedAt + 5, "第一本"),
                                         inboxMessage(14, "PICTURE_BOOK", kCreatedAt + 9, "该还书了"),
                                         inboxMessage(15, "USER_MESSAGE", kCreatedAt - 1) } },
                                     { "syncTime", 77 } }));

    fetchNew();

    auto request = backend.lastRequest();
    // The table is empty, so the run asks from id 0.
    EXPECT_EQ(request.path, "/api/rest/v4/user/message/list/sync/new/0");
    EXPECT_EQ(unsignedTarget(request.target), "/api/rest/v4/user/message/list/sync/new/0?syncTime=4&updateTime=0&sessionKey=" +
                                                  std::string(kQuerySessionKey));
    // Every message is kept; only those created after the database are unread.
    for (auto [id, unread] : std::vector<std::pair<int64_t, bool>> { { 11, true }, { 12, false }, { 13, true }, { 14, true }, { 15, false } }) {
        auto row = stored(id);
        ASSERT_TRUE(row) << id;
        EXPECT_EQ(row->unread, unread) << id;
    }
    // 2 stored plus message 11 gives 3; the picture-book messages do not enter this counter.
    EXPECT_EQ(db.getInformationItem(KEY_DB_USERMSG_UNREAD_COUNT), "3");
    EXPECT_EQ(db.getInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT), "2");
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0), 77);
    // The tip and the badge show the ordinary count of 3. The picture books are announced by the
    // menu event.
    EXPECT_EQ(events->events(), (std::vector<std::string> { "tip 3", "badge 3 TAB_SETTING", "menu" }));
    // The picture-book menu of the current class shows the latest book message.
    auto menu = db.loadTableFirstData<ClassGroupMenu>({ " where menuId = 12 and classId = 5", {} });
    ASSERT_TRUE(menu);
    // Equals the picture-book counter: messages 13 and 14.
    EXPECT_EQ(menu->notificationCount, 2);
    // Message 14 was created at +9 and 13 at +5, so the later text is the preview.
    EXPECT_EQ(menu->content, "该还书了");

    // The next runs (each sign-in starts one) bring nothing new: the two
    // messages stay counted once and the preview stays.
    backend.clearScript();
    backend.on("GET", kNewList, ScriptedReply::json({ { "userMessages", json::array() }, { "syncTime", 78 } }));
    for (int run = 0; run < 2; ++run)
        fetchNew();
    // Read again from the table, to see what the two further runs left there.
    menu = db.loadTableFirstData<ClassGroupMenu>({ " where menuId = 12 and classId = 5", {} });
    EXPECT_EQ(menu->notificationCount, 2);
    EXPECT_EQ(menu->content, "该还书了");
    EXPECT_EQ(db.getInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT), "2");
}

// Two stored messages that disagree about which is newest, so id and update time have to come from
// different rows.
TEST_F(InboxTest, ARunAsksFromTheNewestStoredMessageAndRepeatsTheStoredCounts)
{
    // Id 5 was created at 100 and id 7 at 50. The request therefore starts from id 7 but carries
    // 900, the update time of id 5.
    store(5, "USER_MESSAGE", 100, 900);
    store(7, "PICTURE_BOOK", 50, 300);
    db.saveCachedListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0, 60);
    db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "3");
    backend.on("GET", kNewList, ScriptedReply::json({ { "userMessages", json::array() }, { "syncTime", 61 } }));

    fetchNew();

    // From the largest id; updateTime of the message created last.
    EXPECT_EQ(unsignedTarget(backend.lastRequest().target),
              "/api/rest/v4/user/message/list/sync/new/7?syncTime=60&updateTime=900&sessionKey=" + std::string(kQuerySessionKey));
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0), 61);
    // No new message came, yet the stored 3 is reported again. There is no menu event, as no
    // picture-book counter is stored.
    EXPECT_EQ(events->events(), (std::vector<std::string> { "tip 3", "badge 3 TAB_SETTING" }));
}

// Covers an error status and a success whose body is no JSON; both must leave rows, time and
// counters as they were.
TEST_F(InboxTest, AFailedFetchStoresNothingButStillReportsTheStoredCounters)
{
    db.saveCachedListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0, 60);
    db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "4");
    db.saveInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, "1");
    for (auto reply : { ScriptedReply::error(500, 1, "down"), ScriptedReply::text("busy") }) {
        backend.clearScript();
        backend.on("GET", kNewList, reply);
        // Clears the log, so the list below holds this round's events alone.
        events->clear();

        fetchNew();

        EXPECT_EQ(db.getTableDataCount<UserMessage>(), 0);
        // Keeping 60 lets the next run ask for the same stretch again; moving it on after a
        // failure could skip messages.
        EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0), 60);
        EXPECT_EQ(db.getInformationItem(KEY_DB_USERMSG_UNREAD_COUNT), "4");
        // The menu event comes with the stored picture-book count of 1.
        EXPECT_EQ(events->events(), (std::vector<std::string> { "tip 4", "badge 4 TAB_SETTING", "menu" }));
    }
}

TEST_F(InboxTest, NothingIsSentWhileBothCountersAreZero)
{
    // Created ten before the database, so the message is kept but not counted, and the reply names
    // no sync time.
    backend.on("GET", kNewList,
               ScriptedReply::json({ { "userMessages", { inboxMessage(3, "USER_MESSAGE", kCreatedAt - 10) } } }));

    fetchNew();

    EXPECT_TRUE(stored(3));
    // nullopt and not "0": a counter that was never raised is not written.
    EXPECT_EQ(db.getInformationItem(KEY_DB_USERMSG_UNREAD_COUNT), std::nullopt);
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0), 0);
    EXPECT_TRUE(events->events().empty());
}

// A page of new messages with ids first..last, each created after the
// database; the picture-book ones where the id is a multiple of ten.
json newPage(int64_t first, int64_t last, int64_t syncTime)
{
    // Starts as an explicit array, so an empty range would send [] and not null.
    json messages = json::array();
    // Both ends are included: 1 to 50 gives 50 messages, of which 10, 20, 30, 40 and 50 are
    // picture books and 45 are ordinary.
    for (int64_t id = first; id <= last; ++id)
        messages.push_back(inboxMessage(id, id % 10 == 0 ? "PICTURE_BOOK" : "USER_MESSAGE", kCreatedAt + id));
    return { { "userMessages", messages }, { "syncTime", syncTime } };
}

TEST_F(InboxTest, FullPagesAreFollowedUntilTheInboxIsWhole)
{
    // A long absence comes a page of 50 at a time; the run asks again from
    // the newest stored message while a page comes back full.
    backend.on("GET", kNewList, ScriptedReply::json(newPage(1, 50, 5)));
    // Full again, so the run goes on; the next page has three messages and ends it without a
    // fourth request.
    backend.on("GET", kNewList, ScriptedReply::json(newPage(51, 100, 6)));
    backend.on("GET", kNewList, ScriptedReply::json(newPage(101, 103, 7)));

    fetchNew();

    std::vector<std::string> paths;
    for (const auto& request : backend.requests())
        paths.push_back(request.path);
    // Each request starts from the last id of the page before: 0, then 50, then 100.
    EXPECT_EQ(paths, (std::vector<std::string> { "/api/rest/v4/user/message/list/sync/new/0", "/api/rest/v4/user/message/list/sync/new/50",
                                                 "/api/rest/v4/user/message/list/sync/new/100" }));
    EXPECT_EQ(db.getTableDataCount<UserMessage>(), 103);
    // 103 messages less the ten multiples of ten leave 93.
    EXPECT_EQ(db.getInformationItem(KEY_DB_USERMSG_UNREAD_COUNT), "93");
    EXPECT_EQ(db.getInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT), "10");
    // The time of the last page, not of the first.
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0), 7);
    // One tip for the whole run, with every page counted.
    EXPECT_EQ(events->events(), (std::vector<std::string> { "tip 93", "badge 93 TAB_SETTING", "menu" }));
}

TEST_F(InboxTest, AFullPageThatBringsNothingNewerOrAFailureEndsTheRun)
{
    // A server that answers the same full page again is not asked a third
    // time, and its messages count once; a failed page keeps what the pages
    // before it brought.
    backend.on("GET", kNewList, ScriptedReply::json(newPage(1, 50, 5)));
    // The second request starts from 50, but the same ids come back, so nothing moves on and the
    // run has to end.
    backend.on("GET", kNewList, ScriptedReply::json(newPage(1, 50, 5)));
    fetchNew();
    EXPECT_EQ(backend.requestCount(), 2u);
    // 50 less five picture books is 45; counting the repeated page again would give 90.
    EXPECT_EQ(db.getInformationItem(KEY_DB_USERMSG_UNREAD_COUNT), "45");

    backend.clearScript();
    // Resets the count, so the 2 below covers the second run alone.
    backend.clearRequests();
    backend.on("GET", kNewList, ScriptedReply::json(newPage(51, 100, 6)));
    backend.on("GET", kNewList, ScriptedReply::error(500, 1, "down"));
    fetchNew();
    EXPECT_EQ(backend.requestCount(), 2u);
    EXPECT_EQ(db.getTableDataCount<UserMessage>(), 100);
    // The time from the page that was stored; the failed page after it changes nothing.
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0), 6);
}

// Two overlapping runs that both asked from id 0 could fetch and count the same messages twice.
TEST_F(InboxTest, TwoFetchesAtOnceCountEveryMessageOnce)
{
    ScriptedReply slow = ScriptedReply::json(
        { { "userMessages", { inboxMessage(1, "USER_MESSAGE", kCreatedAt + 1), inboxMessage(2, "USER_MESSAGE", kCreatedAt + 2) } } });
    // The delay keeps the first run unanswered while the second is started, which gives an overlap
    // the chance to show.
    slow.delay = 300ms;
    backend.on("GET", kNewList, slow);
    backend.on("GET", kNewList, ScriptedReply::json({ { "userMessages", { inboxMessage(3, "PICTURE_BOOK", kCreatedAt + 3) } } }));

    manager.asyncRequestGetNewMessage();
    manager.asyncRequestGetNewMessage();
    settle();

    std::vector<std::string> paths;
    for (const auto& request : backend.requests())
        paths.push_back(request.path);
    // The second run starts where the first one's messages end.
    EXPECT_EQ(paths, (std::vector<std::string> { "/api/rest/v4/user/message/list/sync/new/0",
                                                 "/api/rest/v4/user/message/list/sync/new/2" }));
    // Messages 1 and 2 from the slow reply; message 3 is a picture book and has its own counter.
    EXPECT_EQ(db.getInformationItem(KEY_DB_USERMSG_UNREAD_COUNT), "2");
    EXPECT_EQ(db.getInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT), "1");
}

TEST_F(InboxTest, AnOlderPageComesFromTheTableWhenItHoldsOne)
{
    for (int64_t id = 1; id <= 60; ++id)
        store(id, "USER_MESSAGE", id);
    // Below 70 and newer than the rest, but of the other inbox, so it must not head the page.
    store(61, "PICTURE_BOOK", 61);

    auto page = olderPage(70, false);

    // A page is 50 long: from 60 down to 11, the newest first.
    ASSERT_EQ(page.size(), 50u);
    EXPECT_EQ(page.front()->userMessageId, 60);
    EXPECT_EQ(page.back()->userMessageId, 11);
    // The table could fill the page, so nothing was sent.
    EXPECT_EQ(backend.requestCount(), 0u);
}

// Nothing ordinary is stored below 300, so the page has to come from the server.
TEST_F(InboxTest, TheServerPagesFromTheOldestMessageOfTheSameInbox)
{
    store(300, "USER_MESSAGE", 300);
    store(301, "USER_MESSAGE", 301);
    store(10, "PICTURE_BOOK", 10);
    // A server that slips a message of the other inbox into the page.
    backend.on("GET", kOldList,
               ScriptedReply::json({ inboxMessage(251, "USER_MESSAGE", 251), inboxMessage(250, "USER_MESSAGE", 250),
                                     inboxMessage(249, "PICTURE_BOOK", 249) }));

    auto page = olderPage(300, false);

    // Not from 10, the other inbox's oldest: that would skip 11 to 299.
    auto request = backend.lastRequest();
    EXPECT_EQ(unsignedTarget(request.target),
              "/api/rest/v4/user/message/list/old/300?category=USER_MESSAGE&sessionKey=" + std::string(kQuerySessionKey));
    // Message 249 belongs to the picture books and is left out of the page, though it is stored.
    EXPECT_EQ(ids(page), (std::vector<int64_t> { 251, 250 }));
    EXPECT_TRUE(stored(249)) << "what the server sent is kept";
}

TEST_F(InboxTest, APictureBookPageNeverHoldsOrdinaryMessages)
{
    // The one stored message is an ordinary one with id 40, so the server is asked below 40 and
    // not below the 100 passed in.
    store(40, "USER_MESSAGE", 40);
    backend.on("GET", kOldList,
               ScriptedReply::json({ inboxMessage(30, "USER_MESSAGE", 30), inboxMessage(20, "PICTURE_BOOK", 20) }));

    auto page = olderPage(100, true);

    // No picture-book message is stored, so the server is asked below
    // everything stored.
    EXPECT_EQ(backend.lastRequest().path, "/api/rest/v4/user/message/list/old/40");
    EXPECT_EQ(backend.lastRequest().queryValue("category"), "PICTURE_BOOK");
    // Message 30 was sent in the same reply but is ordinary, so it is filtered out.
    EXPECT_EQ(ids(page), (std::vector<int64_t> { 20 }));
}

TEST_F(InboxTest, AnEmptyTableAsksFromZeroAndAFailureGivesAnEmptyPage)
{
    backend.on("GET", kOldList, ScriptedReply::error(500, 1, "down"));

    // The completion runs after a failure too; otherwise olderPage() would report a timeout.
    auto page = olderPage(0, false);

    EXPECT_EQ(backend.lastRequest().path, "/api/rest/v4/user/message/list/old/0");
    EXPECT_TRUE(page.empty());
}

// A success status is not enough here, unlike for following a user: the body has to be the text ok
// before the row is removed.
TEST_F(InboxTest, AMessageIsDeletedOnlyWhenTheServerAnswersOk)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool deleted;
    };
    // Three of the rows are successes without that text, and they must keep the message just as
    // the 500 does.
    const std::vector<Case> cases {
        { "ok", ScriptedReply::text("ok"), true },
        { "another text", ScriptedReply::text("fail"), false },
        { "an empty success", ScriptedReply::noContent(), false },
        { "a JSON success", ScriptedReply::json(json::object()), false },
        { "a failure", ScriptedReply::error(500, 9, "no"), false },
    };
    int64_t id = 100;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A new id per row, 101 to 105, so a message kept by an earlier row cannot affect the
        // later checks.
        ++id;
        store(id, "USER_MESSAGE", id);
        backend.clearScript();
        backend.on("DELETE", "/api/rest/v4/user/message/delete/" + std::to_string(id), each.reply);

        EXPECT_EQ(manager.deleteMessageById(id), each.deleted);

        EXPECT_EQ(unsignedTarget(backend.lastRequest().target),
                  "/api/rest/v4/user/message/delete/" + std::to_string(id) + "?sessionKey=" + kQuerySessionKey);
        // The row is gone exactly when the call returned true, so result and table cannot drift
        // apart.
        EXPECT_EQ(stored(id) == nullptr, each.deleted);
    }
}

// Follows the chain from the synchronisation over the data check to the inbox, with a reply
// scripted for each step.
TEST_F(InboxTest, TheSynchronisationStartsTheFetchWhenTheInboxChanged)
{
    backend.on("GET", "/api/rest/v1/relation/syncdata", ScriptedReply::json(parentRelationData(kSessionKey, 500)));
    // The userMessage flag is what reports the inbox as changed and leads to the fetch.
    backend.on("POST", "/api/rest/v4/checkdata", ScriptedReply::json({ { "userMessage", true } }));
    backend.on("GET", kNewList, ScriptedReply::json({ { "userMessages", json::array() } }));

    manager.asyncRequestSyncData();
    settle();

    // Exactly one request: the inbox is empty, so it asks from 0, and the empty reply gives no
    // reason to ask again.
    EXPECT_EQ(requestsTo(backend, "GET", "/api/rest/v4/user/message/list/sync/new/0").size(), 1u);
}

}
}
