/*
 * Turns callbacks from the service into short text lines, so that a test can compare what
 * happened, and in which order, with plain strings. The fixture stores and signs in an account,
 * makes one of its two classes current, writes the database's creation time and only then starts
 * recording. Incoming chat messages are also kept as objects, under the same mutex as the text
 * log, since callbacks and test code may touch both. Teardown works backwards: pending work first,
 * then the receiver, then the account.
 */
#pragma once

// A signed-in account with classes, a user database whose creation time the
// test chooses, and a receiver that records the class-group events.

#include "service_test_support.h"

#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kMe = 500;
inline constexpr int64_t kSchool = 900;
inline constexpr int64_t kCreatedAt = 1'000'000;
inline constexpr const char* kSessionKey = "SESSION/KEY+1";
// The session key as it stands in a query: encoded once.
inline constexpr const char* kQuerySessionKey = "SESSION%2FKEY%2B1";

class ClassGroupEvents : public EventLog {
public:
    void didUpdateClassGroupMenu() override { add("menu"); }
    void didUpdatePeerChatMenu() override { add("peer"); }
    void didTabBadgeTextUpdate(const std::string& text, const std::string& tab) override { add("badge " + text + " " + tab); }
    void didUpdateClassGroupMenuNotiCountExceptCurrentClass(int64_t count) override { add("others " + std::to_string(count)); }
    void didUpdateClassGroupBookBadgeLabelClose() override { add("book closed"); }
    // Locks by hand instead of calling add(), so that the log line and the message list change in
    // one step. Each call replaces the list: after batches of 2 and 3 messages the log holds "new
    // 2" and "new 3", but received() gives just the last 3.
    void didReceiveNewChatMsg(const RecordList<ChatMsg>& messages) override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back("new " + std::to_string(messages.size()));
        m_received = messages;
    }
    void didLoadOldChatMsg(const RecordList<ChatMsg>& messages) override { add("old " + std::to_string(messages.size())); }
    void didRevokeChatMsg(const std::shared_ptr<ChatMsg>& message) override { add("revoked " + std::to_string(message->msgId)); }
    void didDeleteChatMsg(const std::shared_ptr<ChatMsg>& message) override { add("deleted " + std::to_string(message->msgId)); }
    void failSetMuteNotification() override { add("mute failed"); }
    void updateMessageTip(const std::string& tip) override { add("tip " + tip); }
    void didUpdateUserCards(const std::vector<int64_t>& userIds) override
    {
        std::string line = "cards";
        for (int64_t userId : userIds)
            line += " " + std::to_string(userId);
        add(line);
    }

    RecordList<ChatMsg> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // Empties the text log only. The messages from the last batch stay, so received() can still
    // return a batch that came before the call.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

private:
    // guarded by m_mutex
    RecordList<ChatMsg> m_received;
};

class ClassGroupTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        auto account = signedInAccount(kSessionKey, kMe);
        UserProfile profile;
        profile.userId = kMe;
        profile.displayName = "我自己";
        // The profile goes into the stored login info as JSON before saveAccountInfo(), while the
        // live object is attached afterwards for the account held in memory.
        account->loginInfo->userProfileJson = JSONString(profile);
        db.saveAccountInfo(*account);
        account->userProfile = std::make_shared<UserProfile>(profile);
        // Class 5 becomes the current one below, which leaves 7 as the "other" class for counts
        // that leave out the current class.
        for (int64_t classId : { 5, 7 }) {
            auto cls = std::make_shared<SimpleClassModel>();
            cls->classId = classId;
            cls->schoolId = kSchool;
            account->classes.push_back(cls);
        }
        manager.setCurrentAccount(account);
        manager.changeCurrentClass(5);
        db.saveInformationItem(KEY_DB_CREATE_TIMESTAMP, std::to_string(kCreatedAt));
        manager.addDelegate(events);
        // Setting the account and the class can raise events of its own. They are let through and
        // then dropped, so each test starts with an empty log.
        settle();
        events->clear();
    }

    void TearDown() override
    {
        // Work still under way may need the account and the receiver, so it finishes before either
        // is taken away. The last run of the main loop handles what signing out has queued.
        settle();
        manager.removeDelegate(events.get());
        manager.setCurrentAccount(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }


    // updateTime is set equal to sendTime, so a test that needs a message changed after sending
    // must raise updateTime itself.
    static std::shared_ptr<ChatMsg> message(int64_t msgId, int64_t receiverType, int64_t receiverId, int64_t senderId,
                                            int64_t sendTime, int64_t contentType = 1, std::string content = "hi")
    {
        auto msg = std::make_shared<ChatMsg>();
        msg->msgId = msgId;
        msg->receiverType = receiverType;
        msg->receiverId = receiverId;
        msg->senderId = senderId;
        msg->sendTime = sendTime;
        msg->updateTime = sendTime;
        msg->contentType = contentType;
        msg->content = std::move(content);
        return msg;
    }

    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();
    std::shared_ptr<ClassGroupEvents> events = std::make_shared<ClassGroupEvents>();
};

}
