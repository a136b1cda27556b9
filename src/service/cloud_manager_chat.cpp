// Chat of the class group: the fetch of new messages, the stored history,
// sending, revoking and deleting, and the mute settings.
#include "service/cloud_manager.h"
#include "service/cloud_manager_class_group.h"
#include "service/http_util.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/cached_list_data_model.h"
#include "core/model/chat_records.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/member_records.h"
#include "core/model/user_profile.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_util.h"
#include "platform/foundation/url.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace sprout {

namespace {

// A private page binds this three times: 10 rows from each direction give at most 20 candidates,
// and the outer limit cuts them to 10.
constexpr size_t kHistoryPage = 10;
// Placeholders per statement when asking about many message ids at once.
constexpr size_t kIdsPerQuery = 500;

// Calls `use` with the condition `prefix` "?,?,...)" for each run of at most
// kIdsPerQuery ids, the ids bound after `values`.
template <class Use>
void forEachIdChunk(const std::vector<int64_t>& ids, Use use, const char* prefix, const std::vector<SqlValue>& values = {})
{
    // An empty id list never enters the loop, so `use` is not called and no "in ()" condition is
    // built. 1200 ids give three calls, with 500, 500 and 200 placeholders. The prefix must end
    // with the opening parenthesis, because just the closing one is added here.
    for (size_t start = 0; start < ids.size(); start += kIdsPerQuery) {
        size_t end = std::min(ids.size(), start + kIdsPerQuery);
        Condition condition { prefix, values };
        for (size_t i = start; i < end; ++i) {
            // The first placeholder of a run goes without a comma. It tests against `start`, not
            // 0, since each run begins a new clause.
            condition.clause += i == start ? "?" : ",?";
            condition.values.emplace_back(ids[i]);
        }
        condition.clause += ")";
        use(std::move(condition));
    }
}

// The ids among `ids` whose stored message has been played.
std::set<int64_t> playedMessageIds(const std::vector<int64_t>& ids)
{
    // Must be asked before the fetched copies are saved, because storeChatMsgReply sets their
    // audioIsRead from this answer.
    std::set<int64_t> played;
    forEachIdChunk(ids, [&](const Condition& condition) {
        for (const auto& row : db().loadTableCloumnData<ChatMsg>("msgId", false, condition))
            played.insert(row->msgId);
    }, " audioIsRead = ? and msgId in (", { kAudioPlayed });
    return played;
}

// Messages sent at the same time fall back to the id, so the order does not depend on how they
// arrived: time 5 with id 9 comes before time 5 with id 10.
bool sendsBefore(const ChatMsg& a, const ChatMsg& b)
{
    return a.sendTime != b.sendTime ? a.sendTime < b.sendTime : a.msgId < b.msgId;
}

// Builds the condition for one history page, newest first and without deleted messages. Without
// `before` it is the newest page; with it, just messages whose id is smaller, so the message with
// that id is not repeated. The values must be appended in the order in which their placeholders
// stand in the clause.
Condition historyCondition(int64_t receiverType, int64_t receiverId, std::optional<int64_t> before)
{
    const int64_t page = static_cast<int64_t>(kHistoryPage);
    // The page past the conversation's own columns, and its values.
    const std::string rest = std::string(before ? " and msgId < ?" : "") + " and deleted = 0 order by sendTime desc limit ?";
    // Has to run once for each time `rest` appears in the clause, right after the values of the
    // columns in front of it: first the optional id, then the limit.
    auto addRest = [&](Condition& condition) {
        if (before)
            condition.values.emplace_back(*before);
        condition.values.emplace_back(page);
    };
    Condition condition;
    if (receiverType == static_cast<int64_t>(ChatReceiverType::Private)) {
        // Both directions of a private conversation: the newest page of each,
        // read in order straight off its own index (addressee or sender, then
        // time), then the newest page of the two. As one "or" SQLite would
        // read every message of the conversation and sort them.
        const std::string& table = describeModel<ChatMsg>().tableName;
        // A message whose sender and addressee are the same user is named by both halves of the
        // union, but "in" still yields its row once.
        condition.clause = " where msgId in (select msgId from (select msgId from " + table + " where receiverType = ? and receiverId = ?"
            + rest + ") union all select msgId from (select msgId from " + table + " where receiverType = ? and senderId = ?" + rest
            + ")) order by sendTime desc limit ?";
        // For receiverId 7 and before 100 the values end up as type, 7, 100, 10, type, 7, 100, 10,
        // 10. The last one belongs to the outer limit.
        condition.values = { receiverType, receiverId };
        addRest(condition);
        condition.values.insert(condition.values.end(), { receiverType, receiverId });
        addRest(condition);
        condition.values.emplace_back(page);
    } else {
        // A group's messages carry the group as receiver whoever sent them, so a single direction
        // finds the whole conversation.
        condition = { " where receiverType = ? and receiverId = ?" + rest, { receiverType, receiverId } };
        addRest(condition);
    }
    return condition;
}

// Copies the pointers, not the messages: both lists refer to the same records afterwards.
RecordList<ChatMsg> upcast(const RecordList<ChatMsgAalysis>& records)
{
    return RecordList<ChatMsg>(records.begin(), records.end());
}

}

// --- Fetch -----------------------------------------------------------------

OptionalRecordList<ChatMsgAalysis> CloudManagerClassGroup::requestGetChatMsg()
{
    // Held from reading the two sync positions until the reply is stored, so a second fetch cannot
    // start from the same positions meanwhile. storeChatMsgReply takes the lock again on this
    // thread, so it has to stay re-entrant.
    auto lock = self().lockFacade();
    // Starts from 0 when nothing has been stored yet. storeChatMsgReply moves it on to the newest
    // updateTime among the stored messages.
    int64_t lastMessageTime = std::strtoll(db().getInformationItem(KEY_LAST_CHAT_MSG_TIMESTAMP, "0").c_str(), nullptr, 10);
    int64_t syncTime = db().getCacheListSyncTimeWithKey(Cached_Type_ChatMessage_SyncTime, 0);

    std::string url = ServiceAddress(self().uriChatMsgFetch())
            .id(lastMessageTime)
            .path("/profile")
            .query("syncTime", syncTime)
            .withSessionKey();
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(url, {}, nullptr, &status);
    // Returning here leaves both positions as they were, so the next fetch asks for the same range
    // again.
    if (!isSuccessStatus(status))
        return std::nullopt;
    return storeChatMsgReply(reply);
}

OptionalRecordList<ChatMsgAalysis> CloudManagerClassGroup::storeChatMsgReply(const HttpResult& reply)
{
    // The order below matters: cards, played state, messages, fetch position, menus, then events.
    // Each step reads what an earlier one stored, and listeners that reload on an event find the
    // finished rows.
    auto lock = self().lockFacade();
    if (!reply.isDictionary())
        return std::nullopt;
    // Messages sent no later than the database was created are not meant to raise badges;
    // otherwise filling a new database with old history would show it as unread. The time is
    // compared with sendTime further down.
    int64_t createdAt = db().getLongInformationItem(KEY_DB_CREATE_TIMESTAMP);
    const nlohmann::json& body = reply.json();
    if (auto it = body.find("syncTime"); it != body.end())
        db().saveCachedListSyncTimeWithKey(Cached_Type_ChatMessage_SyncTime, 0, integerValue(*it));
    auto messagesIt = body.find("chatMsgs");
    if (messagesIt == body.end())
        return std::nullopt;
    auto fetched = objectArrayWithKeyValuesArray<ChatMsgAalysis>(*messagesIt);

    // Cards first, so previews can name a sender seen for the first time.
    saveMsgReceiverAndSender(fetched);

    // Without a signed-in user this may not be positive. The `me > 0` test below then keeps a
    // message with an equally empty sender id from passing as the user's own.
    const int64_t me = signedInUserId();
    std::vector<int64_t> ids;
    ids.reserve(fetched.size());
    for (const auto& message : fetched)
        ids.push_back(message->msgId);
    const std::set<int64_t> played = playedMessageIds(ids);

    // What one class contributes to its menu. The count leaves out own and withdrawn messages,
    // while `newest` may be either. An entry is created in the same step that sets `newest`, so it
    // is never null when the menus are written.
    struct ClassBatch {
        int64_t count { 0 };
        std::shared_ptr<ChatMsgAalysis> newest;
    };
    std::map<int64_t, ClassBatch> classBatches;
    std::shared_ptr<ChatMsgAalysis> newestPrivate;
    // Counts across all private conversations, since they share a single menu; the count per
    // person is kept in that person's entry.
    int64_t privateCount = 0;
    // Each conversation's entry is read once and saved once, with the others.
    std::map<int64_t, std::shared_ptr<PeerChatMenu>> peers;

    for (const auto& message : fetched) {
        // The user's own messages (sent from another device) are read; a
        // fetched copy of a played voice stays played.
        bool own = me > 0 && message->senderId == me;
        message->audioIsRead = own ? kAudioOwnMessage : played.count(message->msgId) ? kAudioPlayed : kAudioNotPlayed;
        // A deleted message changes no count and no preview, but it is still stored with the
        // others below, so that its flag reaches the table.
        if (message->deleted)
            continue;
        // A withdrawn message counts nowhere, but where it was the newest a
        // menu shows, the menu says it was withdrawn, as the chat does.
        const bool withdrawn = message->messageRevoked;
        switch (static_cast<ChatReceiverType>(message->receiverType)) {
        case ChatReceiverType::ClassGroup: {
            ClassBatch& batch = classBatches[message->receiverId];
            if (!own && !withdrawn)
                ++batch.count;
            // Compared by id, so the result does not depend on the order of the messages in the
            // reply.
            if (!batch.newest || message->msgId > batch.newest->msgId)
                batch.newest = message;
            break;
        }
        case ChatReceiverType::Private: {
            // The conversation is filed under the other person in both directions. For user 5, a
            // message from 8 to 5 and one from 5 to 8 both give 8.
            int64_t other = message->receiverId == me ? message->senderId : message->receiverId;
            auto& peer = peers[other];
            // Read from the store for the first message of this person. Later ones in the same
            // reply build on the object in the map, which holds the counts not saved yet.
            if (!peer)
                peer = BaseModel::loadDataById<PeerChatMenu>(other);
            if (!peer) {
                peer = std::make_shared<PeerChatMenu>();
                peer->chatId = other;
            }
            // A withdrawn message takes over the text just when it is not older than what is
            // shown. With the entry at time 200, a withdrawal of a message sent at 150 leaves it
            // alone, and one sent at 200 replaces it.
            if (!withdrawn || message->sendTime >= peer->time) {
                peer->content = _getMenuContent(*message);
                peer->time = message->sendTime;
            }
            if (message->sendTime > createdAt && !own && !withdrawn)
                ++peer->notificationCount;
            if (!newestPrivate || message->msgId > newestPrivate->msgId)
                newestPrivate = message;
            if (!own && !withdrawn)
                ++privateCount;
            break;
        }
        default:
            // Teachers' group messages are stored and delivered; their entry
            // changes when the group is read.
            break;
        }
    }

    RecordList<PeerChatMenu> peerRows;
    for (const auto& [other, peer] : peers)
        peerRows.push_back(peer);
    (void)db().saveData(peerRows);

    // The table holds plain ChatMsg rows, so each message is copied down to its base part. The
    // sender and receiver cards attached to the fetched type were stored separately above.
    RecordList<ChatMsg> rows;
    rows.reserve(fetched.size());
    for (const auto& message : fetched)
        rows.push_back(std::make_shared<ChatMsg>(static_cast<const ChatMsg&>(*message)));
    (void)db().saveData(rows);

    // Taken from the table rather than from the reply, so a reply with older messages cannot move
    // the position back. With no stored message at all the old value stays.
    if (auto newestStored = db().loadTableFirstData<ChatMsg>({ " order by updateTime desc", {} }))
        db().saveInformationItem(KEY_LAST_CHAT_MSG_TIMESTAMP, std::to_string(newestStored->updateTime));

    // Every menu the fetch raises is read in one query and saved in one
    // transaction.
    std::vector<int64_t> classIds;
    for (const auto& [classId, batch] : classBatches)
        classIds.push_back(classId);
    // Returns an entry for each id it is given, generated where the store has none, so the menus
    // below can be used without a null check.
    auto classMenus = loadClassChatMenus(classIds);
    // A withdrawal changes the preview only of the message the menu shows
    // (or a newer one): one of an older message leaves a newer text there.
    const auto previewNewest = [this](ClassGroupMenu& menu, const ChatMsg& newest) {
        // Equal times mean the withdrawn message is the one being shown, so the comparison is
        // strict and its preview does get replaced.
        if (newest.messageRevoked && newest.sendTime < menu.time)
            return;
        menu.content = _getMenuContent(newest);
        menu.time = newest.sendTime;
    };
    RecordList<ClassGroupMenu> menus;
    for (const auto& [classId, batch] : classBatches) {
        auto& menu = classMenus[classId];
        // The newest message decides for the whole batch whether it is counted. With a menu at 4
        // and a batch of 3 the badge becomes 7, unless kMaxTipCount is lower.
        if (batch.newest->sendTime > createdAt)
            menu->notificationCount = std::min(menu->notificationCount + batch.count, kMaxTipCount);
        previewNewest(*menu, *batch.newest);
        menus.push_back(menu);
    }
    auto privateMenu = _loadClassGroupMenu(static_cast<int64_t>(ClassGroupMenuId::PrivateChat), 0);
    // The private menu is changed and saved just when a private message arrived; otherwise the
    // loaded object is dropped unchanged.
    if (newestPrivate) {
        if (newestPrivate->sendTime > createdAt)
            privateMenu->notificationCount = std::min(privateMenu->notificationCount + privateCount, kMaxTipCount);
        previewNewest(*privateMenu, *newestPrivate);
        menus.push_back(privateMenu);
    }
    (void)db().saveData(menus);
    // One event for each class touched, sent after the save. The event carries no class id, so
    // listeners have to reload the menus to see which one changed.
    for (size_t i = 0; i < classBatches.size(); ++i)
        self().getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenu);
    if (newestPrivate) {
        self().getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenu);
        self().getDelegate().invoke(&CloudManagerDelegate::didUpdatePeerChatMenu);
    }

    // Callers get the messages oldest first, the same order in which loadChatMsg returns a page.
    std::stable_sort(fetched.begin(), fetched.end(), [](const auto& a, const auto& b) { return sendsBefore(*a, *b); });
    return fetched;
}

void CloudManagerClassGroup::asyncRequestGetChatMsg()
{
    platform::dispatchAsyncGlobal([] {
        CloudManager& manager = CloudManager::sharedInstance();
        auto fetched = manager.requestGetChatMsg();
        // A failed or empty fetch is silent here. The menu events have already been sent from
        // within requestGetChatMsg, before this one.
        if (fetched && !fetched->empty())
            manager.getDelegate().invoke(&CloudManagerDelegate::didReceiveNewChatMsg, upcast(*fetched));
    });
}

void CloudManagerClassGroup::saveMsgReceiverAndSender(const RecordList<ChatMsgAalysis>& messages)
{
    // Plain pointers into the messages, valid as long as the list lives. Absent cards go in as
    // null and are skipped by saveUserCards.
    std::vector<const SimpleUserModel*> cards;
    cards.reserve(messages.size() * 2);
    for (const auto& message : messages) {
        cards.push_back(message->sender.get());
        cards.push_back(message->receiver.get());
    }
    saveUserCards(cards);
}

void CloudManagerClassGroup::saveUserCards(const std::vector<const SimpleUserModel*>& cards)
{
    // A reply carries the same few cards on thousands of messages: only the
    // first of each user's newest cards could win against the stored one, so
    // the store is asked once per user.
    std::map<int64_t, const SimpleUserModel*> newest;
    // Keeps the users in the order they were first seen, which the map, sorted by id, would lose.
    std::vector<int64_t> order;
    for (const SimpleUserModel* card : cards) {
        if (!card || card->userId <= 0)
            continue;
        auto [it, inserted] = newest.try_emplace(card->userId, card);
        if (inserted)
            order.push_back(card->userId);
        else if (card->updateTime > it->second->updateTime)
            it->second = card;
    }

    // The stored cards of all those users in one pass; a card replaces the
    // user's rows only when it is newer than the first of them.
    std::map<int64_t, std::shared_ptr<SimpleUserModel>> stored;
    forEachIdChunk(order, [&](Condition condition) {
        for (auto& row : db().loadTableData<SimpleUserModel>(condition))
            stored.try_emplace(row->userId, row);
    }, " where userId in (");
    std::vector<int64_t> replaced;
    std::set<int64_t> renamed;
    RecordList<SimpleUserModel> fresh;
    for (int64_t userId : order) {
        const SimpleUserModel& card = *newest[userId];
        if (auto held = stored.find(userId); held != stored.end()) {
            // An equally new card counts as already known, so receiving the same card again writes
            // nothing.
            if (held->second->updateTime >= card.updateTime)
                continue;
            replaced.push_back(userId);
            // A newer card is stored in any case, but previews and listeners are bothered just
            // when the name or picture differs. A user stored for the first time is not listed
            // either.
            if (held->second->userName != card.userName || held->second->userPicture != card.userPicture)
                renamed.insert(userId);
        }
        auto row = std::make_shared<SimpleUserModel>(card);
        // Clears any row id copied from the source card, so that it cannot decide which row is
        // written.
        row->rowid = 0;
        fresh.push_back(std::move(row));
    }
    // The old rows have to go before the new ones are saved: both carry the same userId, so
    // deleting afterwards would remove the fresh cards too.
    forEachIdChunk(replaced, [](Condition condition) { (void)db().cleanTableData<SimpleUserModel>(condition); }, " where userId in (");
    (void)db().saveData(fresh);
    if (renamed.empty())
        return;
    // Runs after the save because the rewritten lines need the new names. Listeners hear about the
    // cards last, when the previews already match.
    refreshPreviewsOfSenders(renamed);
    self().getDelegate().invoke(&CloudManagerDelegate::didUpdateUserCards, std::vector<int64_t>(renamed.begin(), renamed.end()));
}

void CloudManagerClassGroup::refreshPreviewsOfSenders(const std::set<int64_t>& senders)
{
    // A preview is its message's line as it was written: the message is the
    // conversation's one sent at the preview's time.
    auto lock = self().lockFacade();
    // Among messages sent at the same moment the highest id wins, in line with sendsBefore.
    // Deleted messages are passed over, and with no match the result is null, which leaves the
    // preview as it is.
    auto previewed = [](std::string conversation, std::vector<SqlValue> values, int64_t time) {
        values.emplace_back(time);
        return db().loadTableFirstData<ChatMsg>({ " where " + conversation + " and sendTime = ? and deleted = 0 order by msgId desc", values });
    };
    // Works for both menu types, as each has a `content`. The result says whether the row was
    // rewritten, so that rows of other senders are neither saved nor announced.
    auto rewrite = [&](auto& row, const std::shared_ptr<ChatMsg>& message) {
        if (!message || !senders.count(message->senderId))
            return false;
        row.content = _getMenuContent(*message);
        return true;
    };
    const int64_t classGroup = static_cast<int64_t>(ChatReceiverType::ClassGroup);
    const int64_t teacherGroup = static_cast<int64_t>(ChatReceiverType::TeacherGroup);
    const int64_t peerChat = static_cast<int64_t>(ChatReceiverType::Private);
    RecordList<ClassGroupMenu> menus;
    const std::vector<SqlValue> chatMenus { static_cast<int64_t>(ClassGroupMenuId::ClassChat), static_cast<int64_t>(ClassGroupMenuId::TeacherChat),
        static_cast<int64_t>(ClassGroupMenuId::PrivateChat) };
    // A row without a time has no preview message to look up.
    for (auto& menu : db().loadTableData<ClassGroupMenu>({ " where menuId in (?, ?, ?) and time > 0", chatMenus })) {
        std::shared_ptr<ChatMsg> message;
        switch (static_cast<ClassGroupMenuId>(menu->menuId)) {
        case ClassGroupMenuId::ClassChat:
            message = previewed("receiverType = ? and receiverId = ?", { classGroup, menu->classId }, menu->time);
            break;
        case ClassGroupMenuId::TeacherChat:
            // Searches by receiver type alone, as the menu is not tied to one group id here.
            message = previewed("receiverType = ?", { teacherGroup }, menu->time);
            break;
        // Can only be the private menu, since the query admits just the three ids listed above.
        // The time picks the message out of all private conversations.
        default:
            message = previewed("receiverType = ?", { peerChat }, menu->time);
            break;
        }
        if (rewrite(*menu, message))
            menus.push_back(menu);
    }
    RecordList<PeerChatMenu> peers;
    for (auto& peer : db().loadTableData<PeerChatMenu>({ " where time > 0", {} })) {
        // The person may be on either side of the previewed message, so both columns are compared
        // with chatId.
        if (rewrite(*peer, previewed("receiverType = ? and (receiverId = ? or senderId = ?)", { peerChat, peer->chatId, peer->chatId }, peer->time)))
            peers.push_back(peer);
    }
    (void)db().saveData(menus);
    (void)db().saveData(peers);
    // One event however many rows changed, and none when no preview was touched.
    if (!menus.empty())
        self().getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenu);
    if (!peers.empty())
        self().getDelegate().invoke(&CloudManagerDelegate::didUpdatePeerChatMenu);
}

void CloudManagerClassGroup::saveSimpleUserModelFromMsg(const SimpleUserModel& card)
{
    // Serves both the lookup and the replacement, so if a user has several rows they are replaced
    // together by the one new card. Unlike saveUserCards, this neither rewrites previews nor sends
    // an event.
    const Condition sameUser { " where userId = ?", { card.userId } };
    if (auto stored = db().loadTableFirstData<SimpleUserModel>(sameUser)) {
        if (stored->updateTime >= card.updateTime)
            return;
    }
    SimpleUserModel fresh = card;
    fresh.rowid = 0;
    (void)db().replaceData<SimpleUserModel>(sameUser, fresh);
}

// Loads the chat menus of several classes at once and returns one entry for each id asked for.
// Entries for classes without a stored row are new objects, which the caller saves after changing
// them.
std::map<int64_t, std::shared_ptr<ClassGroupMenu>> CloudManagerClassGroup::loadClassChatMenus(const std::vector<int64_t>& classIds)
{
    auto lock = self().lockFacade();
    const int64_t menuId = static_cast<int64_t>(ClassGroupMenuId::ClassChat);
    std::map<int64_t, std::shared_ptr<ClassGroupMenu>> menus;
    forEachIdChunk(classIds, [&](const Condition& condition) {
        // As for one class: the first row stays, later duplicates go.
        for (auto& row : db().loadTableData<ClassGroupMenu>(condition)) {
            auto [it, inserted] = menus.try_emplace(row->classId, row);
            // Deleted by row id, because menuId and classId are the same for the row that has to
            // stay.
            if (!inserted)
                (void)db().cleanTableDataPrimaryKey<ClassGroupMenu>(row->rowid);
        }
    }, " where menuId = ? and classId in (", { menuId });
    for (int64_t classId : classIds) {
        // Indexing adds a null entry for a class without a stored row, which the next step fills.
        // generateMenu gets just the menu id, so the class is set here.
        auto& menu = menus[classId];
        if (!menu) {
            menu = generateMenu(menuId);
            menu->classId = classId;
        }
    }
    return menus;
}

// --- History ------------------------------------------------------------------

RecordList<ChatMsg> CloudManagerClassGroup::loadChatMsg(int64_t receiverType, int64_t receiverId)
{
    // The query has to run newest first for its limit to keep the latest messages; the sort then
    // turns the page round. Of messages sent at times 1 to 12 it reads 12 down to 3 and returns 3
    // up to 12.
    auto rows = db().loadTableData<ChatMsg>(historyCondition(receiverType, receiverId, std::nullopt));
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return sendsBefore(*a, *b); });
    return rows;
}

RecordList<ChatMsg> CloudManagerClassGroup::loadOldChatMsg(int64_t receiverType, int64_t receiverId, int64_t before)
{
    // `before` is a message id, not a time. Unlike loadChatMsg, this page stays newest first, as
    // the query delivers it.
    return db().loadTableData<ChatMsg>(historyCondition(receiverType, receiverId, before));
}

void CloudManagerClassGroup::asyncLoadOldChatMsg(int64_t receiverType, int64_t receiverId, int64_t before)
{
    platform::dispatchAsyncGlobal([receiverType, receiverId, before] {
        CloudManager& manager = CloudManager::sharedInstance();
        auto rows = manager.loadOldChatMsg(receiverType, receiverId, before);
        // An empty page is delivered too, so a listener always learns that the load has ended.
        manager.getDelegate().invoke(&CloudManagerDelegate::didLoadOldChatMsg, rows);
    });
}

OptionalRecordList<UserProfile> CloudManagerClassGroup::loadAllUserProfile()
{
    // 0 stands for "leave nobody out".
    return loadAllUserProfileWithoutMe(0);
}

OptionalRecordList<UserProfile> CloudManagerClassGroup::loadAllUserProfileWithoutMe(int64_t userId)
{
    {
        // The inner block gives back the connection and the statement before loadTableData below
        // does its own reading.
        Connection connection = db().getUserDB();
        if (!connection)
            return std::nullopt;
        // Tells a table that cannot be read from one without rows: preparing fails if the table
        // does not exist, and "limit 0" reads nothing. The caller gets nullopt in the first case
        // and an empty list in the second.
        Statement probe(connection, "select 1 from " + describeModel<UserProfile>().tableName + " limit 0");
        if (!probe.isPrepared())
            return std::nullopt;
    }
    if (userId == 0)
        return db().loadTableData<UserProfile>({ " order by userId asc", {} });
    return db().loadTableData<UserProfile>({ " where userId != ? order by userId asc", { userId } });
}

// --- Sending ------------------------------------------------------------------

std::shared_ptr<ChatMsg> CloudManagerClassGroup::storeSentMessage(const HttpResult& reply, int32_t status)
{
    // Common end of the three ways to send. A failed status or a reply that is no message gives
    // null and stores nothing.
    if (!isSuccessStatus(status))
        return nullptr;
    // The record stored and returned is the one the service answered with, not the caller's draft,
    // which stays unchanged.
    auto message = recordFromReply<ChatMsg>(reply);
    if (!message)
        return nullptr;
    (void)db().saveData(*message);
    return message;
}

std::shared_ptr<ChatMsg> CloudManagerClassGroup::sendChatMsg(std::string_view text, int64_t receiverType, int64_t receiverId,
                                                             int64_t andTextType)
{
    std::string url = ServiceAddress(self().uriChatMsgSend())
            .id(receiverType)
            .id(receiverId)
            .withSessionKey()
            .query("type", andTextType);
    int32_t status = 0;
    // The text travels as the raw request body, and just its type goes into the address. Media use
    // POST instead, through sendChatData.
    HttpResult reply = HttpUtil::httpPut(url, {}, rawBody(text), &status);
    return storeSentMessage(reply, status);
}

namespace {

// Shared by the single-body and the multipart upload. Type and duration are in the query, so the
// body can consist of the media alone.
std::string sendDataAddress(CloudManager& manager, int64_t type, int64_t duration, int64_t receiverType, int64_t receiverId)
{
    return ServiceAddress(manager.uriChatMsgSend())
            .id(receiverType)
            .id(receiverId)
            .query("type", type)
            .query("duration", duration)
            .withSessionKey();
}

}

std::shared_ptr<ChatMsg> CloudManagerClassGroup::sendChatData(std::string_view data, int64_t type, int64_t duration,
                                                              int64_t receiverType, int64_t receiverId)
{
    int32_t status = 0;
    HttpResult reply =
        HttpUtil::httpPost(sendDataAddress(self(), type, duration, receiverType, receiverId), {}, rawBody(data), &status);
    return storeSentMessage(reply, status);
}

std::shared_ptr<ChatMsg> CloudManagerClassGroup::sendChatMultipartData(const std::vector<std::pair<std::string, std::string>>& parts, int64_t type,
                                                                       int64_t duration, int64_t receiverType,
                                                                       int64_t receiverId)
{
    int32_t status = 0;
    HttpResult reply
        = HttpUtil::httpPostMultipart(sendDataAddress(self(), type, duration, receiverType, receiverId), {}, parts, &status);
    return storeSentMessage(reply, status);
}

std::shared_ptr<ChatMsg> CloudManagerClassGroup::sendChatMessage(const ChatMsg& message, std::string_view data)
{
    auto kind = static_cast<ChatContentType>(message.contentType);
    // These two kinds send `content` and ignore `data`; the others send `data` and ignore
    // `content`. The type and addressee come from the message in both cases.
    if (kind == ChatContentType::Text || kind == ChatContentType::ShareCard)
        return sendChatMsg(message.content, message.receiverType, message.receiverId, message.contentType);
    return sendChatData(data, message.contentType, message.contentDuration, message.receiverType, message.receiverId);
}

void CloudManagerClassGroup::asyncSendChatMessage(std::shared_ptr<ChatMsg> message, std::string data, SendCompletion completion)
{
    CloudManager::runAsync(
        HandBack::Wait,
        [message = std::move(message), data = std::move(data)] {
            // A null message sends nothing and reaches the completion as null, just like a failed
            // send. The caller's object itself is read on the background thread, so it should not
            // be changed until the completion runs.
            return message ? CloudManager::sharedInstance().sendChatMessage(*message, data) : nullptr;
        },
        std::move(completion));
}

void CloudManagerClassGroup::asyncSendChatVideoMessage(std::shared_ptr<ChatMsg> message, std::string video, std::string thumb,
                                                       SendCompletion completion)
{
    CloudManager::runAsync(
        HandBack::Wait,
        [message = std::move(message), video = std::move(video), thumb = std::move(thumb)]() -> std::shared_ptr<ChatMsg> {
            // Null and a real message leave by different returns, which is why the lambda names
            // its return type.
            if (!message)
                return nullptr;
            // The captured strings are constant inside the lambda, so both are copied into the
            // parts.
            MultipartParts parts { { "video", video }, { "thumb", thumb } };
            return CloudManager::sharedInstance().sendChatMultipartData(parts, message->contentType, message->contentDuration,
                                                                        message->receiverType, message->receiverId);
        },
        std::move(completion));
}

// --- Revoking and deleting -------------------------------------------------------

namespace {

// Selects the address, the HTTP method, the flag that is set and the event that is sent, so both
// changes can share one sequence.
enum class MessageChange { Revoke, Delete };

void changeMessage(std::shared_ptr<ChatMsg> message, MessageChange change)
{
    if (!message)
        return;
    // The service is asked first, then the stored row is changed, then the caller's object and the
    // listeners. Both closures share ownership of the message, which keeps it alive until the
    // event has been delivered.
    platform::dispatchAsyncGlobal([message = std::move(message), change] {
        CloudManager& manager = CloudManager::sharedInstance();
        // Stays 0 if the request sets no status, which is not a success, so nothing is changed
        // then.
        int32_t status = 0;
        if (change == MessageChange::Revoke) {
            std::string url = ServiceAddress(manager.uriBase())
                    .path("/chat/revoke")
                    .id(message->msgId)
                    .withSessionKey();
            HttpUtil::httpPost(url, {}, nullptr, &status);
        } else {
            std::string url = ServiceAddress(manager.uriBase())
                    .path("/chat/delete")
                    .id(message->msgId)
                    .withSessionKey();
            HttpUtil::httpDelete(url, {}, nullptr, &status);
        }
        // After a failure the row and the caller's object keep their state and no event is sent.
        // After a success the row remains in the table with its flag: history pages leave out
        // deleted messages but still return revoked ones.
        if (!isSuccessStatus(status))
            return;
        // The caller's object belongs to the main thread: store a copy here
        // and mark the caller's object there, just before the event.
        ChatMsg stored = *message;
        (change == MessageChange::Revoke ? stored.messageRevoked : stored.deleted) = true;
        (void)db().saveData(stored);
        platform::dispatchAsyncMain([message, change] {
            auto& delegates = CloudManager::sharedInstance().getDelegate();
            if (change == MessageChange::Revoke) {
                message->messageRevoked = true;
                delegates.invoke(&CloudManagerDelegate::didRevokeChatMsg, message);
            } else {
                message->deleted = true;
                delegates.invoke(&CloudManagerDelegate::didDeleteChatMsg, message);
            }
        });
    });
}

}

void CloudManagerClassGroup::asyncRevokeChatMsg(std::shared_ptr<ChatMsg> message)
{
    changeMessage(std::move(message), MessageChange::Revoke);
}

void CloudManagerClassGroup::asyncDeleteChatMsg(std::shared_ptr<ChatMsg> message)
{
    changeMessage(std::move(message), MessageChange::Delete);
}

// --- Mute settings ----------------------------------------------------------------

OptionalRecordList<MuteNotification> CloudManagerClassGroup::requestGetMuteNotificationsWithError(CMErrorPtr* error)
{
    auto item = db().loadTableFirstData<Informations>({ " where itemName = ?", { std::string(KEY_USERCONFIG_UPDATETIME) } });
    // The first request has no stored time and asks from 0. The new item exists just in memory
    // until a reply brings a time to save.
    if (!item) {
        item = std::make_shared<Informations>();
        item->itemName = KEY_USERCONFIG_UPDATETIME;
        item->itemValue = "0";
    }
    int64_t updateTime = std::strtoll(item->itemValue.c_str(), nullptr, 10);
    std::string url = ServiceAddress(self().uriPermissionConfig())
            .path("/chat/config")
            .query("updateTime", updateTime)
            .withSessionKey();
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(url, {}, nullptr, &status);
    if (!CloudManager::requestSucceeded(status, reply, error))
        return std::nullopt;
    // Returns without touching the stored settings or the stored time, so an answer with no
    // content does not wipe them.
    if (!reply.isDictionary() || reply.json().empty())
        return std::nullopt;
    // The empty condition covers the whole table, so the reply's list takes the place of all
    // stored settings. A reply without "configs" counts as an empty list.
    auto settings = objectArrayWithKeyValuesArray<MuteNotification>(reply.json().value("configs", nlohmann::json::array()));
    (void)db().replaceData<MuteNotification>({}, settings);
    // Saved after the settings: if the work stops in between, the old time remains and the next
    // request asks for the same changes again.
    if (auto it = reply.json().find("updateTime"); it != reply.json().end()) {
        item->itemValue = std::to_string(integerValue(*it));
        (void)db().saveData(*item);
    }
    return settings;
}

void CloudManagerClassGroup::asyncRequestGetMuteNotifications(ListCompletion<MuteNotification> completion)
{
    CloudManager::runAsync(
        HandBack::Post,
        [] {
            // The error is local to the task and travels with the settings as the completion's
            // second argument.
            CMErrorPtr error;
            auto settings = CloudManager::sharedInstance().requestGetMuteNotificationsWithError(&error);
            return std::make_tuple(std::move(settings), std::move(error));
        },
        std::move(completion));
}

bool CloudManagerClassGroup::modifyMuteNotificationsSetting(const nlohmann::json& setting)
{
    std::string url = ServiceAddress(self().uriPermissionConfig()).path("/create/config").withSessionKey();
    // The service has to accept the setting before the local copy changes, so a refused one leaves
    // the stored settings as they were.
    if (!okRequest("POST", url, nullptr, CMErrorText::MoreInfo, rawJsonBody(setting)))
        return false;
    // The stored record is built from the JSON that was sent, not from the reply. If it cannot be
    // read as a record, the result is false and the table stays unchanged.
    auto stored = objectWithKeyValues<MuteNotification>(setting);
    if (!stored)
        return false;
    // Every stored setting whose keyword contains this one is replaced.
    (void)db().replaceData<MuteNotification>({ " where instr(keyword, ?) > 0", { stored->keyword } }, *stored);
    return true;
}

void CloudManagerClassGroup::asyncModifyMuteNotificationsSetting(nlohmann::json setting)
{
    platform::dispatchAsyncGlobal([setting = std::move(setting)] {
        CloudManager& manager = CloudManager::sharedInstance();
        // Success is silent. A false result from either the request or the reading of the setting
        // leads to the same event.
        if (!manager.modifyMuteNotificationsSetting(setting))
            manager.getDelegate().invoke(&CloudManagerDelegate::failSetMuteNotification);
    });
}

}
