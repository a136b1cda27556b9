#pragma once

// The message inbox of the service facade: the user's messages kept in the
// UserMessage table of the user database, the two unread counters (ordinary
// messages, shown on the Me tab, and picture-book messages, shown on the
// class group's picture-book menu), older pages read from the table or, when
// it has none left, from the server, and deletion. CloudManager inherits
// these; call them on CloudManager::sharedInstance().
//
// Counters are the items KEY_DB_USERMSG_UNREAD_COUNT and
// KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT (decimal texts). Only messages created
// after the user database (KEY_DB_CREATE_TIMESTAMP) count as unread, so a
// fresh installation does not flag the whole history.

#include "service/cloud_manager_delegate.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace sprout {

class CloudManager;
struct UserMessage;

// The inboxes a message belongs to (UserMessage::category).
inline constexpr const char* kUserMessageCategory = "USER_MESSAGE";
inline constexpr const char* kPictureBookMessageCategory = "PICTURE_BOOK";

class CloudManagerInbox {
public:
    using MessagesCompletion = std::function<void(RecordList<UserMessage>)>;

    CloudManagerInbox(const CloudManagerInbox&) = delete;
    CloudManagerInbox& operator=(const CloudManagerInbox&) = delete;

    // Fetches one list and stores what it brings (a message already stored
    // is replaced). type "new": the messages after messageId (the largest
    // stored id), from the stored list sync time, whose reply's syncTime is
    // then stored. Any other type ("old"): the messages of that category
    // before messageId. Null when the request failed or the reply held no
    // list. Blocks its thread for the request.
    OptionalRecordList<UserMessage> requestGetMyMessage(int64_t messageId, const std::string& type,
                                                        const std::optional<std::string>& andCategory);

    // On the global queue: fetches the messages newer than the newest stored
    // one (again from the new newest while a page of 50 comes back full) and
    // counts those created after the user database into the two
    // counters. While the ordinary counter is above 0, stores it and sends
    // updateMessageTip and didTabBadgeTextUpdate(text, "TAB_SETTING"); while
    // the picture-book counter is above 0, stores it and raises the
    // picture-book menu (12) with the latest new picture-book message. Both
    // happen on every run, also when the fetch failed or brought nothing.
    // Runs go one at a time, so two runs never count a message twice nor
    // lose each other's counts.
    void asyncRequestGetNewMessage();

    // On the global queue: up to 50 stored messages of one inbox (picture
    // books when isBookNotification, else ordinary) below messageId, newest
    // first. When there are none, the server is asked for the page before
    // the oldest stored message of that inbox, and the table is read again.
    // The completion (may be empty) is posted to the main queue with the
    // page, empty when there is still none.
    void asyncRequestGetOldMessage(int64_t messageId, bool isBookNotification, MessagesCompletion completion);

    // Deletes the message on the server and, only when the server answered
    // "ok", from the table. True in that case only. Blocks its thread.
    [[nodiscard]] bool deleteMessageById(int64_t userMessageId);

protected:
    CloudManagerInbox() = default;
    ~CloudManagerInbox() = default;

private:
    CloudManager& self();
    // The whole new-message run of asyncRequestGetNewMessage, on the calling
    // thread.
    void requestNewMessagesAndCount();

    // Held for a whole new-message run, network wait included.
    std::mutex m_newMessageMutex;
};

}
