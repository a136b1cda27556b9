#include "service/cloud_manager_inbox.h"
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/cached_list_data_model.h"
#include "core/model/informations.h"
#include "core/model/topic_records.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/url.h"

#include <set>
#include <utility>

namespace sprout {
namespace {

constexpr const char* kNewListType = "new";
constexpr const char* kOldListType = "old";
constexpr int64_t kInboxSyncDataId = 0;  // the data id of the inbox's list sync time
// A page of the inbox, stored and fetched.
constexpr size_t kInboxPageSize = 50;

// The stored message first in that order (a clause with its keyword), or
// null.
std::shared_ptr<UserMessage> firstMessage(const Condition& condition)
{
    return db().loadTableFirstData<UserMessage>(condition);
}

RecordList<UserMessage> storedPageBelow(int64_t messageId, const char* category)
{
    return db().loadTableData<UserMessage>(
        { " where userMessageId < ? and category = ? order by userMessageId desc limit 50", { messageId, category } });
}

}

CloudManager& CloudManagerInbox::self()
{
    return static_cast<CloudManager&>(*this);
}

OptionalRecordList<UserMessage> CloudManagerInbox::requestGetMyMessage(int64_t messageId, const std::string& type,
                                                                      const std::optional<std::string>& andCategory)
{
    const bool isNew = type == kNewListType;
    ServiceAddress url(self().uriBaseV4() + "/user/message/list");
    if (isNew) {
        // The server compares the stored copy of the newest message with its
        // own to send the changes made to it since.
        auto latest = firstMessage({ " order by createTime desc", {} });
        url.path("/sync/new")
            .id(messageId)
            .query("syncTime", db().getCacheListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, kInboxSyncDataId))
            .query("updateTime", latest ? latest->updateTime : 0);
    } else {
        url.segment(type).id(messageId).query("category", andCategory.value_or(std::string()));
    }
    url.withSessionKey();

    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(url.str(), {}, nullptr, &status);
    if (!CloudManager::requestSucceeded(status, reply, nullptr))
        return std::nullopt;

    const nlohmann::json* list = &reply.json();
    if (isNew) {
        // A text answer is no list reply: the stored sync time stays.
        if (!reply.isDictionary() || reply.responseString())
            return std::nullopt;
        auto found = reply.json().find("userMessages");
        list = found == reply.json().end() ? nullptr : &*found;
    }
    OptionalRecordList<UserMessage> messages;
    if (list && list->is_array()) {
        messages = objectArrayWithKeyValuesArray<UserMessage>(*list);
        if (!messages->empty())
            (void)db().saveData(*messages);
    }
    if (isNew) {
        int64_t syncTime = reply.json().contains("syncTime") ? integerValue(reply.json().at("syncTime")) : 0;
        db().saveCachedListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, kInboxSyncDataId, syncTime);
    }
    return messages;
}

void CloudManagerInbox::asyncRequestGetNewMessage()
{
    platform::dispatchAsyncGlobal([this] { requestNewMessagesAndCount(); });
}

void CloudManagerInbox::requestNewMessagesAndCount()
{
    // Runs go one at a time: each starts from the newest message the one
    // before stored, so a message reaches the counters once.
    std::lock_guard run(m_newMessageMutex);
    RecordList<UserMessage> fetched;
    std::set<int64_t> seen;
    // The server hands a long absence over a page at a time, oldest first:
    // while a page comes back full and the newest stored message moved on,
    // the next page starts after it, so the run brings every message.
    int64_t from = -1;
    for (;;) {
        auto newest = firstMessage({ " order by userMessageId desc", {} });
        const int64_t after = newest ? newest->userMessageId : 0;
        if (after <= from)
            break;
        from = after;
        auto page = requestGetMyMessage(after, kNewListType, std::nullopt);
        if (!page)
            break;
        // A message a page brings again is counted once.
        for (const auto& message : *page)
            if (seen.insert(message->userMessageId).second)
                fetched.push_back(message);
        if (page->size() < kInboxPageSize)
            break;
    }

    // The class group resets the picture-book counter under the facade's
    // lock; reading, raising and writing the counters under it too loses
    // neither a reset nor a raise.
    auto lock = self().lockFacade();
    const int64_t createdAt = db().getLongInformationItem(KEY_DB_CREATE_TIMESTAMP);
    int64_t userUnread = db().getLongInformationItem(KEY_DB_USERMSG_UNREAD_COUNT);
    int64_t bookUnread = db().getLongInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT);
    int64_t newBookMessages = 0;
    std::string latestBookContent;
    RecordList<UserMessage> unread;
    for (const auto& message : fetched) {
        if (message->createTime <= createdAt)
            continue;
        message->unread = true;
        unread.push_back(message);
        if (message->category == kPictureBookMessageCategory) {
            ++bookUnread;
            ++newBookMessages;
            latestBookContent = message->content;
        } else {
            ++userUnread;
        }
    }
    if (!unread.empty())
        (void)db().saveData(unread);

    if (userUnread > 0) {
        std::string text = std::to_string(userUnread);
        db().saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, text);
        auto& delegates = self().getDelegate();
        delegates.invoke(&CloudManagerDelegate::updateMessageTip, text);
        delegates.invoke(&CloudManagerDelegate::didTabBadgeTextUpdate, text, std::string("TAB_SETTING"));
    }
    if (bookUnread > 0) {
        db().saveInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, std::to_string(bookUnread));
        // The menu entry took the earlier messages when they came: only this
        // run's are added, and a run without any keeps the entry's count and
        // preview, so a sign-in counts nothing twice.
        if (newBookMessages > 0)
            self().resetClassGroupBookMenuTipCount(kPictureBookMenuId, latestBookContent, newBookMessages);
        else
            self().getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenu);
    }
}

void CloudManagerInbox::asyncRequestGetOldMessage(int64_t messageId, bool isBookNotification,
                                                  MessagesCompletion completion)
{
    CloudManager::runAsync(
        HandBack::Post,
        [this, messageId, isBookNotification] {
            const char* category = isBookNotification ? kPictureBookMessageCategory : kUserMessageCategory;
            RecordList<UserMessage> page = storedPageBelow(messageId, category);
            if (page.empty()) {
                // The server pages from the oldest message of this inbox: the
                // other inbox's oldest may lie far below it, and paging from
                // there would skip everything in between. An inbox with no
                // stored message starts below everything stored, since newer
                // messages of every inbox come with the new-message fetch.
                auto oldest = firstMessage({ " where category = ? order by userMessageId asc", { category } });
                if (!oldest)
                    oldest = firstMessage({ " order by userMessageId asc", {} });
                requestGetMyMessage(oldest ? oldest->userMessageId : 0, kOldListType, std::string(category));
                page = storedPageBelow(messageId, category);
            }
            return page;
        },
        std::move(completion));
}

bool CloudManagerInbox::deleteMessageById(int64_t userMessageId)
{
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpDelete(ServiceAddress(self().uriBaseV4())
            .path("/user/message/delete")
            .id(userMessageId)
            .withSessionKey()
            .str(),
                                            {}, nullptr, &status);
    if (!CloudManager::requestSucceeded(status, reply, nullptr) || !flagFromOkReply(reply))
        return false;
    (void)db().cleanTableDataPrimaryKey<UserMessage>(userMessageId);
    return true;
}

}
