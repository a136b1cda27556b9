// Chat against the fake back end: the fetch with its tip counts and
// previews, the stored history, the five kinds of send, revoke and delete,
// and the mute settings.
#include "class_group_test_support.h"

#include "core/model/cached_list_data_model.h"
#include "core/model/member_records.h"
#include "core/model/user_tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace sprout {
namespace {

using nlohmann::json;

// The star stands for the rest of the path, the stored position followed by "/profile", so one
// scripted route answers a fetch from whatever position the manager has reached.
constexpr const char* kFetchPrefix = "/api/rest/v1/chat/fetch/update/*";

// Builds a message as the service sends it, with updateTime equal to sendTime and no cards or
// flags. Tests add "sender", "receiver", "messageRevoked" or "deleted" to the returned object, so
// a plain message also shows how the manager copes when those keys are absent.
json wireMessage(int64_t id, int64_t receiverType, int64_t receiverId, int64_t senderId, int64_t sendTime,
                 int64_t contentType = 1, const std::string& content = "hi")
{
    return { { "id", id },           { "receiverType", receiverType }, { "receiverId", receiverId },
             { "senderId", senderId }, { "sendTime", sendTime },       { "updateTime", sendTime },
             { "contentType", contentType }, { "content", content } };
}

// A user's card as it hangs on a message under "sender" or "receiver", or stands in a member list.
// updateTime decides which of two cards for the same user wins, so tests choose it with care.
json card(int64_t userId, const std::string& name, int64_t updateTime)
{
    return { { "userId", userId }, { "userName", name }, { "updateTime", updateTime } };
}

// Drives the manager against scripted replies and then reads the database and the recorded events.
// The helpers read the tables afresh on each call, so a check sees what was stored and not an
// object the manager still holds. Work started through an async call, and the events it raises,
// are checked after settle().
class ChatTest : public ClassGroupTest {
protected:
    // Clears the script first, so a reply left by an earlier fetch in the same test cannot answer
    // this one, then runs the blocking request. The database is left alone: successive calls build
    // on the position, counts and cards stored before. The result has no value when the fetch
    // fails.
    OptionalRecordList<ChatMsgAalysis> fetch(const json& messages, int64_t syncTime = 4242)
    {
        backend.clearScript();
        backend.on("GET", kFetchPrefix, ScriptedReply::json({ { "syncTime", syncTime }, { "chatMsgs", messages } }));
        return manager.requestGetChatMsg();
    }

    // Menu 1 has one row per class; menu 8 gathers the private chats and is looked up with classId
    // 0. The result is null where no such row exists, so a test unsure of the row must check
    // before it reads a field.
    std::shared_ptr<ClassGroupMenu> menu(int64_t menuId, int64_t classId)
    {
        return db.loadTableFirstData<ClassGroupMenu>({ " where menuId = ? and classId = ?", { menuId, classId } });
    }

    std::shared_ptr<ChatMsg> storedMessage(int64_t msgId) { return BaseModel::loadDataById<ChatMsg>(msgId); }

    // Keeps the list's order, so comparing the result checks both which messages a page holds and
    // how they are sorted.
    static std::vector<int64_t> ids(const RecordList<ChatMsg>& list)
    {
        std::vector<int64_t> out;
        for (const auto& m : list)
            out.push_back(m->msgId);
        return out;
    }
};

TEST_F(ChatTest, FetchAsksFromTheStoredPositionAndMovesIt)
{
    // The message with the later send time comes first and has the lower id. Only the greatest
    // time gives kCreatedAt + 30 below; taking the last entry or the greatest id would give
    // kCreatedAt + 20.
    auto first = fetch(json::array({ wireMessage(1, 1, 5, 11, kCreatedAt + 30), wireMessage(2, 1, 5, 11, kCreatedAt + 20) }), 777);
    ASSERT_TRUE(first.has_value());
    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/rest/v1/chat/fetch/update/0/profile");
    // Nothing has been fetched yet, so both the position in the path and the sync time start from
    // 0.
    EXPECT_EQ(request.queryValue("syncTime"), "0");
    EXPECT_EQ(request.queryValue("sessionKey"), kSessionKey) << "the key is encoded once";
    EXPECT_TRUE(request.signatureValid);

    // This call is made for its request alone: it must carry the position and the sync time 777
    // that the first reply left behind.
    manager.requestGetChatMsg();
    request = backend.lastRequest();
    EXPECT_EQ(request.path, "/api/rest/v1/chat/fetch/update/" + std::to_string(kCreatedAt + 30) + "/profile");
    EXPECT_EQ(request.queryValue("syncTime"), "777");
}

TEST_F(ChatTest, FetchRaisesEachClassByItsBatchAndShowsItsNewestMessage)
{
    // The entries are in order neither of id nor of time, so counts, preview and delivery order
    // cannot come out right by following the reply. Class 5 gets three messages from user 11 and
    // one of the user's own; class 7 gets one.
    auto fetched = fetch(json::array({
        wireMessage(10, 1, 5, 11, kCreatedAt + 10, 1, "早上好"),
        wireMessage(12, 1, 5, 11, kCreatedAt + 30, 2, "/a.jpg"),
        wireMessage(11, 1, 5, 11, kCreatedAt + 20, 3, "/b.amr"),
        wireMessage(9, 1, 5, kMe, kCreatedAt + 5, 1, "我发的"),
        wireMessage(20, 1, 7, 12, kCreatedAt + 40, 4, "/c.mp4"),
    }));
    ASSERT_TRUE(fetched.has_value());

    EXPECT_EQ(menu(1, 5)->notificationCount, 3) << "the user's own message raises nothing";
    // Id 12 is a picture, so a label stands in for its path. No card for user 11 came with the
    // batch, so the preview has no name in front.
    EXPECT_EQ(menu(1, 5)->content, "[照片]") << "the greatest id is the newest";
    EXPECT_EQ(menu(1, 5)->time, kCreatedAt + 30);
    EXPECT_EQ(menu(1, 7)->notificationCount, 1);
    EXPECT_EQ(menu(1, 7)->content, "[视频]");
    EXPECT_EQ(db.getTableDataCount<ChatMsg>(), 5);
    settle();
    // One event per class whose menu changed, two here, although five messages arrived.
    EXPECT_EQ(events->events(), (std::vector<std::string> { "menu", "menu" }));

    std::vector<int64_t> order;
    for (const auto& message : *fetched)
        order.push_back(message->msgId);
    EXPECT_EQ(order, (std::vector<int64_t> { 9, 10, 11, 12, 20 })) << "oldest first";
}

TEST_F(ChatTest, CountsAreCappedAndOldNewsOnlyMovesThePreview)
{
    // Starting at 98, the two new messages would make 100; the count stops at 99.
    auto entry = manager._loadClassGroupMenu(1, 5);
    entry->notificationCount = 98;
    EXPECT_TRUE(db.saveData(*entry));
    fetch(json::array({ wireMessage(1, 1, 5, 11, kCreatedAt + 1), wireMessage(2, 1, 5, 11, kCreatedAt + 2) }));
    EXPECT_EQ(menu(1, 5)->notificationCount, 99);

    // A message counts as unread only if it was sent after kCreatedAt. These two lie 10 before it
    // and exactly on it, so the count stays 0 while preview and time still move to the later one.
    // The messages at kCreatedAt + 1 and + 2 above did count.
    fetch(json::array({ wireMessage(3, 1, 7, 11, kCreatedAt - 10, 1, "旧"), wireMessage(4, 1, 7, 11, kCreatedAt, 1, "旧闻") }));
    EXPECT_EQ(menu(1, 7)->notificationCount, 0);
    EXPECT_EQ(menu(1, 7)->content, "旧闻");
    EXPECT_EQ(menu(1, 7)->time, kCreatedAt);
}

TEST_F(ChatTest, PrivateMessagesBothWaysLandInOneConversation)
{
    // An incoming private message names the other user as sender, an outgoing one as receiver.
    // Both must be filed under user 42, or the conversation would split in two.
    json incoming = wireMessage(30, 3, kMe, 42, kCreatedAt + 10, 5, "{}");
    incoming["sender"] = card(42, "小明爸爸", 5);
    json outgoing = wireMessage(31, 3, 42, kMe, kCreatedAt + 20, 1, "好的");
    // Last in the reply and greatest in id, yet sent before the outgoing message (+15 against
    // +20). The preview therefore shows that send time does not choose the text. It carries no
    // card either: the name in the preview comes from the card on message 30.
    json another = wireMessage(32, 3, kMe, 42, kCreatedAt + 15, 1, "在吗");
    fetch(json::array({ incoming, outgoing, another }));

    auto peer = BaseModel::loadDataById<PeerChatMenu>(42);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->notificationCount, 2) << "only the other user's messages are unread";
    EXPECT_EQ(peer->content, "小明爸爸: 在吗") << "previews follow the reply's order";
    EXPECT_EQ(menu(8, 0)->notificationCount, 2);
    EXPECT_EQ(menu(8, 0)->content, "小明爸爸: 在吗") << "the greatest id of the batch";
    EXPECT_EQ(db.getTableDataCount<PeerChatMenu>(), 1);
    settle();
    // Three messages in one conversation raise one event for the menu and one for the peer list.
    EXPECT_EQ(events->events(), (std::vector<std::string> { "menu", "peer" }));

    // The history is asked for by the other user's id and holds all three messages, the outgoing
    // one included.
    auto history = manager.loadChatMsg(3, 42);
    EXPECT_EQ(history.size(), 3u);
}

TEST_F(ChatTest, RevokedDeletedAndTeacherMessagesAreStoredAndDeliveredButNotCounted)
{
    json revoked = wireMessage(40, 1, 5, 11, kCreatedAt + 10);
    // The three messages differ in what they leave behind: the revoked one still gets a menu row
    // with a preview, the deleted one makes no peer row, and the teachers' one is checked for
    // storage alone.
    revoked["messageRevoked"] = true;
    json deleted = wireMessage(41, 3, kMe, 42, kCreatedAt + 11);
    deleted["deleted"] = true;
    json teachers = wireMessage(42, 2, kSchool, 11, kCreatedAt + 12);
    // Scripted by hand because the fetch() helper uses the blocking call, while this test also
    // looks at the messages handed to listeners by the async one. The reply has no syncTime, which
    // does not stop its messages from being stored.
    backend.on("GET", kFetchPrefix, ScriptedReply::json({ { "chatMsgs", json::array({ revoked, deleted, teachers }) } }));
    manager.asyncRequestGetChatMsg();
    settle();

    EXPECT_TRUE(storedMessage(40)->messageRevoked);
    EXPECT_TRUE(storedMessage(41)->deleted);
    EXPECT_NE(storedMessage(42), nullptr);
    ASSERT_NE(menu(1, 5), nullptr);
    EXPECT_EQ(menu(1, 5)->notificationCount, 0);
    EXPECT_EQ(menu(1, 5)->content, "撤回了一条消息") << "shown as withdrawn, by a sender not yet known";
    EXPECT_EQ(BaseModel::loadDataById<PeerChatMenu>(42), nullptr);
    EXPECT_EQ(menu(8, 0)->notificationCount, 0);
    // Storing and delivering do not depend on counting: all three messages reach the listener, the
    // revoked one first because it was sent earliest.
    auto received = events->received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_TRUE(received.front()->messageRevoked);
}

// A menu never keeps the text of a message withdrawn from its readers: where
// the withdrawn message is the one it shows, it says so as the chat does;
// where a newer one shows, that stays. Either way nothing is counted.
TEST_F(ChatTest, AWithdrawnMessageIsPreviewedAsWithdrawnWhereItWasTheNewest)
{
    // Turns a message into its withdrawal: same id and send time, flag set, updateTime moved on by
    // 100. Since the id is the same, it replaces the stored row instead of adding a message. The
    // parameter is a copy, so the caller's message keeps its text for later use.
    const auto withdrawn = [](json message) {
        message["messageRevoked"] = true;
        message["updateTime"] = message.value("sendTime", int64_t { 0 }) + 100;
        return message;
    };
    json teacher = wireMessage(60, 1, 5, 11, kCreatedAt + 10, 1, "明早八点半集合");
    // This card is stored with the fetch and supplies the name for user 11's later messages in
    // this test, none of which carries a new card except the withdrawal of this one.
    teacher["sender"] = card(11, "王丽", 5);
    fetch(json::array({ teacher }));
    EXPECT_EQ(menu(1, 5)->content, "王丽: 明早八点半集合");
    EXPECT_EQ(menu(1, 5)->notificationCount, 1);

    // The batch "before" sets the scene and "withdrawal" follows in a fetch of its own. The count
    // is the one expected after both, so it includes what the first batch raised.
    struct Case {
        const char* what;
        json before;
        json withdrawal;
        int64_t classId;
        const char* preview;
        int64_t count;
    };
    // Each row uses its own class, so counts do not mix. In class 5 the count stays at the 1
    // raised above: a withdrawal neither adds nor takes away. In class 7 messages 62 and 63 make
    // 2, and withdrawing 62 leaves the text of 63 in view because 63 is newer.
    const Case cases[] = {
        { "the message the menu shows", json::array(), withdrawn(teacher), 5, "王丽撤回了一条消息", 1 },
        { "one's own", json::array({ wireMessage(61, 1, 6, kMe, kCreatedAt + 20, 1, "我说错了") }), withdrawn(wireMessage(61, 1, 6, kMe, kCreatedAt + 20)),
            6, "你撤回了一条消息", 0 },
        { "an older one under a newer text",
            json::array({ wireMessage(62, 1, 7, 11, kCreatedAt + 25, 1, "先前的"), wireMessage(63, 1, 7, 11, kCreatedAt + 30, 1, "后来的") }),
            withdrawn(wireMessage(62, 1, 7, 11, kCreatedAt + 25)), 7, "王丽: 后来的", 2 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // An empty batch means the scene was already set: the first row relies on the teacher's
        // message fetched before the loop.
        if (!row.before.empty())
            fetch(row.before);
        fetch(json::array({ row.withdrawal }));
        EXPECT_EQ(menu(1, row.classId)->content, row.preview);
        EXPECT_EQ(menu(1, row.classId)->notificationCount, row.count);
    }

    // The same rule for private chats, where two previews must change: the peer's own row and the
    // shared menu 8. The count of 1 comes from the first fetch and survives the withdrawal.
    json peer = wireMessage(64, 3, kMe, 11, kCreatedAt + 40, 1, "私下说");
    fetch(json::array({ peer }));
    fetch(json::array({ withdrawn(peer) }));
    EXPECT_EQ(BaseModel::loadDataById<PeerChatMenu>(11)->content, "王丽撤回了一条消息");
    EXPECT_EQ(BaseModel::loadDataById<PeerChatMenu>(11)->notificationCount, 1);
    EXPECT_EQ(menu(8, 0)->content, "王丽撤回了一条消息");

    // Leaving the chat writes its last row as the preview: the same words.
    manager.changeCurrentClass(5);
    // The call is given a menu and a message but no class, so class 5 is made current beforehand.
    // It writes the preview from the stored message, whose flag must win over its text, and takes
    // the count from 1 to 0.
    manager.resetClassGroupMenuTipCountLastMsg(1, storedMessage(60));
    EXPECT_EQ(menu(1, 5)->content, "王丽撤回了一条消息");
    EXPECT_EQ(menu(1, 5)->notificationCount, 0);
}

TEST_F(ChatTest, FetchedCopiesKeepTheirPlayedState)
{
    // Three voice messages. The played state is local, since the service's message has no field
    // for it: a message from someone else starts as not played, the user's own gets a state of its
    // own.
    fetch(json::array({ wireMessage(50, 1, 5, 11, kCreatedAt + 1, 3), wireMessage(51, 1, 5, 11, kCreatedAt + 2, 3),
                        wireMessage(52, 1, 5, kMe, kCreatedAt + 3, 3) }));
    EXPECT_EQ(storedMessage(50)->audioIsRead, kAudioNotPlayed);
    EXPECT_EQ(storedMessage(52)->audioIsRead, kAudioOwnMessage);
    ASSERT_TRUE(ChatMsg::setAudioPlayed(50));

    // Message 50 comes again with a changed flag after it was played. The update has to take the
    // new flag and yet keep the played state, which a plain overwrite of the row would lose.
    json again = wireMessage(50, 1, 5, 11, kCreatedAt + 1, 3);
    again["messageRevoked"] = true;
    auto fetched = fetch(json::array({ again, wireMessage(51, 1, 5, 11, kCreatedAt + 2, 3), wireMessage(52, 1, 5, kMe, kCreatedAt + 3, 3) }));
    EXPECT_EQ(storedMessage(50)->audioIsRead, kAudioPlayed);
    EXPECT_TRUE(storedMessage(50)->messageRevoked) << "the update overwrites the stored row";
    EXPECT_EQ(storedMessage(51)->audioIsRead, kAudioNotPlayed);
    EXPECT_EQ(storedMessage(52)->audioIsRead, kAudioOwnMessage);
    // The copies handed to the caller must carry the kept state too, not just the stored rows. The
    // front one is message 50, sent earliest.
    EXPECT_EQ(fetched->front()->audioIsRead, kAudioPlayed);
}

TEST_F(ChatTest, EqualSendTimesAreDeliveredAndListedByMessageId)
{
    // With one send time for all three, the order would be undefined without a second key. The
    // reply lists 9, 3, 6, and both the delivered list and the stored history must give 3, 6, 9.
    auto fetched = fetch(json::array({ wireMessage(9, 1, 5, 11, kCreatedAt + 5), wireMessage(3, 1, 5, 11, kCreatedAt + 5),
                                       wireMessage(6, 1, 5, 11, kCreatedAt + 5) }));
    std::vector<int64_t> delivered, listed;
    for (const auto& message : *fetched)
        delivered.push_back(message->msgId);
    for (const auto& message : manager.loadChatMsg(1, 5))
        listed.push_back(message->msgId);
    EXPECT_EQ(delivered, (std::vector<int64_t> { 3, 6, 9 }));
    EXPECT_EQ(listed, (std::vector<int64_t> { 3, 6, 9 }));
}

TEST_F(ChatTest, FailedFetchStoresNothingButASyncTime)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        int64_t storedSyncTime;
    };
    // The database is shared by the rows and not reset between them, so the one that stores a sync
    // time comes last; placed earlier, its 99 would show up in the rows that expect 0. A reply
    // without messages counts as failed, yet its sync time is kept.
    const std::vector<Case> cases {
        { "error status", ScriptedReply::error(500, 1, "boom"), 0 },
        { "not an object", ScriptedReply::json(json::array()), 0 },
        { "no messages", ScriptedReply::json({ { "syncTime", 99 } }), 99 },
    };
    for (const auto& c : cases) {
        backend.clearScript();
        backend.on("GET", kFetchPrefix, c.reply);
        EXPECT_FALSE(manager.requestGetChatMsg().has_value()) << c.name;
        EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_ChatMessage_SyncTime, 0), c.storedSyncTime) << c.name;
    }
    EXPECT_EQ(db.getTableDataCount<ChatMsg>(), 0);
    // With no position written, the next fetch asks from the same place again and no message is
    // skipped.
    EXPECT_FALSE(db.getInformationItem(KEY_LAST_CHAT_MSG_TIMESTAMP).has_value());
}

TEST_F(ChatTest, CardsAreReplacedOnlyByNewerOnes)
{
    // The stored card for user 42 has time 100. A card from 50 must leave it alone and one from
    // 200 must replace it; the row count then shows that replacing did not add a second row.
    json a = wireMessage(1, 3, kMe, 42, kCreatedAt + 1);
    a["sender"] = card(42, "旧名", 100);
    a["receiver"] = card(kMe, "我自己", 100);
    fetch(json::array({ a }));
    json b = wireMessage(2, 3, kMe, 42, kCreatedAt + 2);
    b["sender"] = card(42, "更旧", 50);
    fetch(json::array({ b }));
    EXPECT_EQ(db.loadTableFirstData<SimpleUserModel>({ " where userId = ?", { 42 } })->userName, "旧名");

    // The same message is fetched a second time, with nothing changed but its card, so the new
    // name can come only from the card.
    b["sender"] = card(42, "新名", 200);
    fetch(json::array({ b }));
    EXPECT_EQ(db.getTableDataCount<SimpleUserModel>({ "userId = ?", { 42 } }), 1);
    EXPECT_EQ(db.loadTableFirstData<SimpleUserModel>({ " where userId = ?", { 42 } })->userName, "新名");
    // One row for user 42 and one for the user's own card, which came as the receiver of the first
    // message.
    EXPECT_EQ(db.getTableDataCount<SimpleUserModel>(), 2);
}

TEST_F(ChatTest, OneFetchSortsOutTheCardsOfManyUsers)
{
    // Stored before: user 41 older than the fetch's card, user 42 newer
    // (and stored twice), user 43 not at all.
    json before = wireMessage(1, 3, kMe, 41, kCreatedAt + 1);
    before["sender"] = card(41, "旧的41", 10);
    before["receiver"] = card(42, "新的42", 300);
    fetch(json::array({ before }));
    // A second row for user 42 with a very old time. The fetch brings a card from 100, which is
    // newer than this 1 but older than the stored 300, so it must be dropped.
    SimpleUserModel extra;
    extra.userId = 42;
    extra.userName = "又一张42";
    extra.updateTime = 1;
    ASSERT_TRUE(db.saveData(extra));

    json a = wireMessage(2, 3, kMe, 41, kCreatedAt + 2);
    a["sender"] = card(41, "新的41", 20);
    a["receiver"] = card(43, "43", 5);
    json b = wireMessage(3, 3, kMe, 42, kCreatedAt + 3);
    b["sender"] = card(42, "旧的42", 100);
    // User 41 appears twice in one batch, at 20 and at 30, over a stored 10. The later card wins
    // and one row remains, so cards must be compared within the batch as well as with the table.
    json c = wireMessage(4, 3, kMe, 41, kCreatedAt + 4);
    c["sender"] = card(41, "更新的41", 30);
    fetch(json::array({ a, b, c }));

    const struct {
        int64_t userId;
        std::vector<std::string> names;
    } cases[] = {
        { 41, { "更新的41" } },
        { 42, { "新的42", "又一张42" } },
        { 43, { "43" } },
    };
    for (const auto& expected : cases) {
        std::vector<std::string> names;
        for (const auto& row : db.loadTableData<SimpleUserModel>({ " where userId = ? order by rowid", { expected.userId } }))
            names.push_back(row->userName);
        EXPECT_EQ(names, expected.names) << "user " << expected.userId;
    }
}

// A person renamed on another phone: the member lists a phone receives
// carry the new card, which replaces the older one the chat stored, and the
// previews of that person's messages follow; an older or undated card
// changes nothing.
TEST_F(ChatTest, ARenamedPersonsCardFromAnyMemberListReachesTheStoreAndThePreviews)
{
    using Request = std::function<bool(CloudManager&)>;
    // "reply" wraps the card in the shape its member list uses, and "request" makes the call that
    // reads that shape. The requests report failure in two ways, by a null pointer or by an
    // optional without a value, so each lambda reduces its own to a bool.
    struct Case {
        const char* name;
        std::function<json(const json& card)> reply;
        Request request;
    };
    const Case cases[] = {
        { "class group members", [](const json& c) { return json { { "members", { c } } }; },
          [](CloudManager& m) { return m.getClassGroupMembersListByClassId(5, nullptr) != nullptr; } },
        { "teachers' group members", [](const json& c) { return json { { "members", { c } } }; },
          [](CloudManager& m) { return m.getTeacherGroupMembersListWithError(nullptr) != nullptr; } },
        { "a class's members for its teacher",
          [](const json& c) { return json { { "childMembers", { { { "id", 1 }, { "father", c } } } }, { "applingMembers", json::array() } }; },
          [](CloudManager& m) { return m.getClassInviteesApplingChildMembersByClassId(5, nullptr) != nullptr; } },
        { "a class's members for its parents", [](const json& c) { return json::array({ { { "id", 1 }, { "mother", c } } }); },
          [](CloudManager& m) { return m.getClassChildMembersByClassId(5, nullptr).has_value(); } },
        { "a school's staff", [](const json& c) { return json { { "schoolClasses", { { { "classId", 5 }, { "teachers", { c } } } } } }; },
          [](CloudManager& m) { return m.getSchoolClassTeacherMembers(kSessionKey, nullptr) != nullptr; } },
        { "the private chat's contacts", [](const json& c) { return json::array({ c }); },
          [](CloudManager& m) { return m.getPeerContactsMembersListWithUpdateTime(nullptr).has_value(); } },
    };
    // The chat stores her card with time 100 first. 200 beats it, 50 loses, and 0, a card without
    // a date, must lose as well and not pass for new.
    const struct {
        const char* name;
        json card;
        const char* reads; // her name on the card and in the previews afterwards
    } cards[] = {
        { "newer", card(42, "王老师丽", 200), "王老师丽" },
        { "older", card(42, "更早的名字", 50), "王丽" },
        { "undated", card(42, "没有时间", 0), "王丽" },
    };
    for (const auto& c : cases) {
        for (const auto& given : cards) {
            SCOPED_TRACE(std::string(c.name) + ", " + given.name);
            (void)db.cleanTableData<SimpleUserModel>();
            (void)db.cleanTableData<ChatMsg>();
            (void)db.cleanTableData<ClassGroupMenu>();
            (void)db.cleanTableData<PeerChatMenu>();
            // Puts the fetch position back to the start, in step with the emptied message table.
            db.saveInformationItem(KEY_LAST_CHAT_MSG_TIMESTAMP, "0");
            json inClass = wireMessage(1, 1, 5, 42, kCreatedAt + 1, 1, "下午的手工课");
            inClass["sender"] = card(42, "王丽", 100);
            json toMe = wireMessage(2, 3, kMe, 42, kCreatedAt + 2, 1, "小明今天很棒");
            toMe["sender"] = card(42, "王丽", 100);
            ASSERT_TRUE(fetch(json::array({ inClass, toMe })).has_value());
            settle();
            // The fetch above raised events of its own. Dropping them leaves what the member list
            // alone causes.
            events->clear();

            backend.clearScript();
            // One wildcard route serves all six member lists, as the reply is already shaped for
            // the request about to be made.
            backend.on("GET", "/api/rest/v1/relation/*", ScriptedReply::json(c.reply(given.card)));
            ASSERT_TRUE(c.request(manager));
            settle();

            const std::string reads = given.reads;
            EXPECT_EQ(SimpleUserModel::getSimpleUserModel(42)->userName, reads);
            EXPECT_EQ(menu(1, 5)->content, reads + ": 下午的手工课");
            EXPECT_EQ(menu(8, 0)->content, reads + ": 小明今天很棒");
            EXPECT_EQ(BaseModel::loadDataById<PeerChatMenu>(42)->content, reads + ": 小明今天很棒");
            const bool renamed = reads != "王丽";
            // A rename is announced once to each kind of listener, with a single "menu" even
            // though the rows of class 5 and of menu 8 both changed. A card that loses must be
            // silent, so no view is refreshed for nothing.
            const std::vector<std::string> heard = renamed ? std::vector<std::string> { "menu", "peer", "cards 42" } : std::vector<std::string> {};
            EXPECT_EQ(events->events(), heard);
        }
    }
}

TEST_F(ChatTest, OneFetchRaisesEveryClassMenuOnceAndDropsDuplicates)
{
    auto entry = manager._loadClassGroupMenu(1, 5);
    entry->notificationCount = 2;
    ASSERT_TRUE(db.saveData(*entry));
    // A second row for menu 1 of class 5, with a count that would stand out if it were used. The
    // fetch is expected to keep the first row, 2 + 1 = 3, and remove this one without adding its
    // 40.
    auto duplicate = manager.generateMenu(1);
    duplicate->classId = 5;
    duplicate->notificationCount = 40;
    ASSERT_TRUE(db.saveData(*duplicate));

    fetch(json::array({
        wireMessage(1, 1, 5, 11, kCreatedAt + 1, 1, "五班"),
        wireMessage(2, 1, 7, 11, kCreatedAt + 2, 1, "七班"),
        wireMessage(3, 1, 9, 11, kCreatedAt + 3, 1, "九班"),
        wireMessage(4, 1, 9, 11, kCreatedAt + 4, 1, "九班又一条"),
        wireMessage(5, 3, kMe, 42, kCreatedAt + 5, 1, "私信"),
    }));

    const struct {
        int64_t menuId;
        int64_t classId;
        int64_t count;
        const char* content;
    } cases[] = {
        { 1, 5, 3, "五班" },
        { 1, 7, 1, "七班" },
        { 1, 9, 2, "九班又一条" },
        { 8, 0, 1, nullptr },
    };
    for (const auto& expected : cases) {
        // Loads every matching row instead of using menu(), which returns the first one and would
        // hide a duplicate left behind.
        auto rows = db.loadTableData<ClassGroupMenu>({ " where menuId = ? and classId = ?", { expected.menuId, expected.classId } });
        ASSERT_EQ(rows.size(), 1u) << "menu " << expected.menuId << " of class " << expected.classId;
        EXPECT_EQ(rows[0]->notificationCount, expected.count) << "menu " << expected.menuId << " of class " << expected.classId;
        if (expected.content) {
            EXPECT_EQ(rows[0]->content, expected.content);
        }
    }
    settle();
    // Three classes and the private chat menu make four "menu" events; class 9 had two messages
    // but counts once. The single private conversation adds "peer".
    EXPECT_EQ(events->events(), (std::vector<std::string> { "menu", "menu", "menu", "menu", "peer" }));
}

TEST_F(ChatTest, PrivateHistoryHoldsBothDirectionsAndNothingElse)
{
    // Every fifth message, from 1 on, goes to user 42; from 2 on, comes from
    // them; from 3 on, goes to user 43; from 4 on, is user 42's in class 42;
    // from 5 on, is a teacher's in school 42. Later ids are sent later.
    const struct {
        int64_t receiverType;
        int64_t receiverId;
        int64_t senderId;
    } kinds[] = { { 3, 42, kMe }, { 3, kMe, 42 }, { 3, 43, kMe }, { 1, 42, 42 }, { 2, 42, 11 } };
    RecordList<ChatMsg> rows;
    for (int64_t id = 1; id <= 40; ++id) {
        // Ids start at 1 and the table at 0, so id 1 takes the first kind and id 6 takes it again.
        // Forty ids give eight messages of each kind.
        const auto& kind = kinds[(id - 1) % 5];
        rows.push_back(message(id, kind.receiverType, kind.receiverId, kind.senderId, kCreatedAt + id));
    }
    ASSERT_TRUE(db.saveData(rows));

    // The conversation with user 42 has sixteen messages, eight each way. The first page holds the
    // newest ten, oldest first, and the six before id 16 come from the next call, newest first.
    // Callers must not assume the same direction from both loads.
    EXPECT_EQ(ids(manager.loadChatMsg(3, 42)), (std::vector<int64_t> { 16, 17, 21, 22, 26, 27, 31, 32, 36, 37 }));
    EXPECT_EQ(ids(manager.loadOldChatMsg(3, 42, 16)), (std::vector<int64_t> { 12, 11, 7, 6, 2, 1 }));
    EXPECT_EQ(ids(manager.loadChatMsg(3, 43)), (std::vector<int64_t> { 3, 8, 13, 18, 23, 28, 33, 38 }));
    EXPECT_EQ(ids(manager.loadChatMsg(1, 42)).size(), 8u);
}

TEST_F(ChatTest, HistoryPagesByTenWithoutDeletedMessages)
{
    RecordList<ChatMsg> rows;
    for (int64_t id = 1; id <= 25; ++id)
        rows.push_back(message(id, 1, 5, 11, kCreatedAt + id * 10));
    // These two are newer than anything in class 5 but belong to class 7 and to receiver type 2,
    // so they would head the page if either part of the filter were missing.
    rows.push_back(message(100, 1, 7, 11, kCreatedAt + 999));
    rows.push_back(message(101, 2, 5, 11, kCreatedAt + 999));
    // The newest message of class 5 is deleted, so the first page has to start from 25 and still
    // hold ten messages.
    auto deleted = message(26, 1, 5, 11, kCreatedAt + 260);
    deleted->deleted = true;
    rows.push_back(deleted);
    auto revoked = message(24, 1, 5, 11, kCreatedAt + 240);
    revoked->messageRevoked = true;
    // Index 23 holds id 24. Replacing the entry before saving keeps that id in the list once.
    rows[23] = revoked;
    ASSERT_TRUE(db.saveData(rows));

    auto newest = manager.loadChatMsg(1, 5);
    EXPECT_EQ(ids(newest), (std::vector<int64_t> { 16, 17, 18, 19, 20, 21, 22, 23, 24, 25 }));
    EXPECT_TRUE(newest[8]->messageRevoked) << "revoked messages are shown as such";
    // The id passed is the oldest one already shown and is itself left out: 16 gives 15 down to 6,
    // and 6 gives the last five.
    EXPECT_EQ(ids(manager.loadOldChatMsg(1, 5, 16)), (std::vector<int64_t> { 15, 14, 13, 12, 11, 10, 9, 8, 7, 6 }));
    EXPECT_EQ(ids(manager.loadOldChatMsg(1, 5, 6)), (std::vector<int64_t> { 5, 4, 3, 2, 1 }));

    // Nothing is older than id 1, but the listener is still told, with a count of 0, so a view
    // waiting for the page can stop waiting.
    manager.asyncLoadOldChatMsg(1, 5, 1);
    settle();
    EXPECT_EQ(events->events(), (std::vector<std::string> { "old 0" }));
}

TEST_F(ChatTest, NoUserProfileTableMeansNoList)
{
    // Both loads give an optional without a value here, not an empty list, so a caller must test
    // it before walking the result.
    EXPECT_FALSE(manager.loadAllUserProfile().has_value());
    EXPECT_FALSE(manager.loadAllUserProfileWithoutMe(kMe).has_value());
}

// --- Sending -------------------------------------------------------------------

struct SendCase {
    const char* name;
    int64_t contentType;
    int64_t duration;
    std::string content;
    // Media handed over beside the message. It is empty for kinds whose content field is itself
    // the request body.
    std::string bytes;
    const char* method;
    std::string body;
    // Without a value the request must carry no duration parameter at all, which is different from
    // sending "0".
    std::optional<std::string> durationSent;
};

TEST_F(ChatTest, EachKindOfMessageTravelsItsOwnWay)
{
    // Both strings contain a zero byte, so the length is given explicitly; built from the literal
    // alone, the picture would end after three bytes. They also show that the body is sent by
    // length and not cut at the zero.
    const std::string picture("\xFF\xD8\xFF\x00jpeg", 8);
    const std::string voice("#!AMR\n\x00\x01", 8);
    // Text and share cards go by PUT with the content as body and no duration. Pictures and voice
    // go by POST with the raw bytes, and there the duration is sent even when it is 0.
    const std::vector<SendCase> cases {
        { "text", 1, 0, "你好 😀 & ?", "", "PUT", "你好 😀 & ?", std::nullopt },
        { "share card", 5, 0, R"({"title":"绘本"})", "", "PUT", R"({"title":"绘本"})", std::nullopt },
        { "picture", 2, 0, "", picture, "POST", picture, "0" },
        { "voice", 3, 3, "", voice, "POST", voice, "3" },
    };
    int64_t nextId = 700;
    for (const auto& c : cases) {
        backend.clearScript();
        backend.on(c.method, "/api/rest/v1/chat/send/3/42",
                   ScriptedReply::json(wireMessage(nextId, 3, 42, kMe, kCreatedAt + 1, c.contentType, "stored")));
        auto outgoing = message(0, 3, 42, kMe, 0, c.contentType, c.content);
        outgoing->contentDuration = c.duration;
        std::shared_ptr<ChatMsg> result;
        std::atomic<int> calls { 0 };
        // The callback holds references to variables of this loop pass, so settle() must run
        // before the pass ends. The counter catches a callback that comes twice as well as one
        // that never comes.
        manager.asyncSendChatMessage(outgoing, c.bytes, [&](std::shared_ptr<ChatMsg> sent) {
            EXPECT_TRUE(platform::isMainThread());
            result = std::move(sent);
            ++calls;
        });
        settle();

        RecordedRequest request = backend.lastRequest();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.path, "/api/rest/v1/chat/send/3/42") << c.name;
        EXPECT_EQ(request.queryValue("type"), std::to_string(c.contentType)) << c.name;
        EXPECT_EQ(request.queryValue("duration"), c.durationSent) << c.name;
        EXPECT_EQ(request.queryValue("sessionKey"), kSessionKey) << c.name;
        EXPECT_EQ(request.body, c.body) << c.name;
        EXPECT_TRUE(request.signatureValid) << c.name;
        ASSERT_EQ(calls.load(), 1) << c.name;
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(result->msgId, nextId) << c.name;
        EXPECT_EQ(storedMessage(nextId)->content, "stored") << c.name;
        ++nextId;
    }
}

TEST_F(ChatTest, VideoGoesAsTwoPartsAndFailuresStoreNothing)
{
    backend.on("POST", "/api/rest/v1/chat/send/1/5", ScriptedReply::json(wireMessage(801, 1, 5, kMe, kCreatedAt + 1, 4)));
    auto video = message(0, 1, 5, kMe, 0, 4, "");
    video->contentDuration = 8;
    std::shared_ptr<ChatMsg> result;
    // Video has its own call because it needs two uploads. They travel in one multipart body, the
    // movie first and the thumbnail second, with type and duration still in the query.
    manager.asyncSendChatVideoMessage(video, "MOVIE", "THUMB", [&](std::shared_ptr<ChatMsg> sent) { result = std::move(sent); });
    settle();
    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.queryValue("type"), "4");
    EXPECT_EQ(request.queryValue("duration"), "8");
    ASSERT_TRUE(request.multipartValid);
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[0].name, "video");
    EXPECT_EQ(request.parts[0].content, "MOVIE");
    EXPECT_EQ(request.parts[1].name, "thumb");
    EXPECT_EQ(request.parts[1].content, "THUMB");
    ASSERT_NE(result, nullptr);
    EXPECT_NE(storedMessage(801), nullptr);

    backend.clearScript();
    backend.on("PUT", "/api/rest/v1/chat/send/1/5", ScriptedReply::error(500, 1, "down"));
    bool called = false;
    // Filled with an object beforehand, so that the null seen afterwards can only have been passed
    // by the callback.
    result = std::make_shared<ChatMsg>();
    manager.asyncSendChatMessage(message(0, 1, 5, kMe, 0), "", [&](std::shared_ptr<ChatMsg> sent) {
        called = true;
        result = std::move(sent);
    });
    // Sending without a callback must also survive a failure, where there is nobody to tell.
    manager.asyncSendChatMessage(message(0, 1, 5, kMe, 0), "", nullptr);
    settle();
    EXPECT_TRUE(called);
    EXPECT_EQ(result, nullptr);
    // The one row is the video 801 from the successful send; the two failed sends added nothing.
    EXPECT_EQ(db.getTableDataCount<ChatMsg>(), 1);
}

TEST_F(ChatTest, RevokeAndDeleteMarkTheMessageOnlyWhenTheServiceAgrees)
{
    backend.on("POST", "/api/rest/v1/chat/revoke/88", ScriptedReply::noContent());
    backend.on("DELETE", "/api/rest/v1/chat/delete/89", ScriptedReply::noContent());
    backend.on("POST", "/api/rest/v1/chat/revoke/90", ScriptedReply::error(403, 2001, "no"));
    auto revoked = message(88, 1, 5, kMe, kCreatedAt + 1);
    auto deleted = message(89, 1, 5, kMe, kCreatedAt + 2);
    auto refused = message(90, 1, 5, kMe, kCreatedAt + 3);
    // The refused message is saved up front so there is a row to read back afterwards. The other
    // two are not, so their rows show that a granted request stores the marked message itself.
    EXPECT_TRUE(db.saveData(*refused));

    // Settling after each call fixes the order of requests and events, which the comparisons below
    // rely on.
    manager.asyncRevokeChatMsg(revoked);
    settle();
    manager.asyncDeleteChatMsg(deleted);
    settle();
    manager.asyncRevokeChatMsg(refused);
    settle();

    // The caller's own object is marked along with the stored row, so a view holding it shows the
    // change. The refusal leaves both untouched and raises neither event.
    EXPECT_TRUE(revoked->messageRevoked);
    EXPECT_TRUE(storedMessage(88)->messageRevoked);
    EXPECT_TRUE(deleted->deleted);
    EXPECT_TRUE(storedMessage(89)->deleted);
    EXPECT_FALSE(refused->messageRevoked);
    EXPECT_FALSE(storedMessage(90)->messageRevoked);
    EXPECT_EQ(events->events(), (std::vector<std::string> { "revoked 88", "deleted 89" }));
    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[1].method, "DELETE");
    EXPECT_EQ(requests[1].queryValue("sessionKey"), kSessionKey);
}

// --- Mute settings -----------------------------------------------------------------

TEST_F(ChatTest, MuteSettingsAreFetchedFromTheStoredTimeAndReplaced)
{
    // Three replies for one route are given out in the order they were added: first two settings,
    // then an empty list, then an error.
    backend.on("GET", "/api/rest/v2/permission/chat/config",
               ScriptedReply::json({ { "updateTime", 5555 },
                                     { "configs", json::array({ { { "keyword", "CLASS_GROUP" }, { "value", "TRUE" } },
                                                                { { "keyword", "TEACHER_GROUP" }, { "value", "FALSE" } } }) } }));
    backend.on("GET", "/api/rest/v2/permission/chat/config",
               ScriptedReply::json({ { "updateTime", 6666 }, { "configs", json::array() } }));
    backend.on("GET", "/api/rest/v2/permission/chat/config", ScriptedReply::error(500, 3, "later"));

    OptionalRecordList<MuteNotification> settings;
    CMErrorPtr error;
    manager.asyncRequestGetMuteNotifications([&](OptionalRecordList<MuteNotification> got, CMErrorPtr e) {
        settings = std::move(got);
        error = std::move(e);
    });
    settle();
    EXPECT_EQ(backend.lastRequest().queryValue("updateTime"), "0");
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->size(), 2u);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(db.getTableDataCount<MuteNotification>(), 2);

    // The 5555 from the first reply is now the time sent. The list replaces the whole table and is
    // not merged into it, so the two rows from before go.
    settings = manager.requestGetMuteNotificationsWithError(&error);
    EXPECT_EQ(backend.lastRequest().queryValue("updateTime"), "5555");
    EXPECT_EQ(db.getTableDataCount<MuteNotification>(), 0) << "an empty list empties the table";
    EXPECT_EQ(db.getInformationItem(KEY_USERCONFIG_UPDATETIME, ""), "6666");

    settings = manager.requestGetMuteNotificationsWithError(&error);
    EXPECT_FALSE(settings.has_value());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->errorInfo, "later");
    // After the error the stored time is still 6666, so the next request asks again from the last
    // good answer.
    EXPECT_EQ(db.getInformationItem(KEY_USERCONFIG_UPDATETIME, ""), "6666");
}

TEST_F(ChatTest, ChangingOneSettingReplacesOnlyThatKeyword)
{
    // One keyword is stored twice, so the change must clear out both old rows and leave a single
    // new one, while the CLASS_GROUP row stays as it is.
    for (const char* keyword : { "CLASS_GROUP", "TEACHER_GROUP", "TEACHER_GROUP" }) {
        MuteNotification row;
        row.keyword = keyword;
        row.value = "TRUE";
        EXPECT_TRUE(db.saveData(row));
    }
    backend.on("POST", "/api/rest/v2/permission/create/config", ScriptedReply::text("ok"));

    json setting { { "keyword", "TEACHER_GROUP" }, { "value", "FALSE" } };
    manager.asyncModifyMuteNotificationsSetting(setting);
    settle();
    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.jsonBody(), setting);
    EXPECT_NE(request.body.find('\n'), std::string::npos) << "sent pretty-printed";
    auto teacher = db.loadTableData<MuteNotification>({ " where keyword = ?", { std::string("TEACHER_GROUP") } });
    ASSERT_EQ(teacher.size(), 1u);
    EXPECT_EQ(teacher.front()->value, "FALSE");
    EXPECT_EQ(db.getTableDataCount<MuteNotification>({ "keyword = ? and value = ?", { std::string("CLASS_GROUP"), std::string("TRUE") } }), 1);
    // Success is silent; the only event checked in this test is the one for failure.
    EXPECT_TRUE(events->events().empty());

    backend.clearScript();
    // The reply is built the same way as the accepted one and differs in its text alone, so the
    // manager has to read the body to learn that the change was turned down. The stored setting
    // then stays "TRUE".
    backend.on("POST", "/api/rest/v2/permission/create/config", ScriptedReply::text("fail"));
    manager.asyncModifyMuteNotificationsSetting({ { "keyword", "CLASS_GROUP" }, { "value", "FALSE" } });
    settle();
    EXPECT_EQ(events->events(), (std::vector<std::string> { "mute failed" }));
    EXPECT_EQ(db.getTableDataCount<MuteNotification>({ "keyword = ? and value = ?", { std::string("CLASS_GROUP"), std::string("TRUE") } }), 1);
}

}
}
