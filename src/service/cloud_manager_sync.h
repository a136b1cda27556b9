#pragma once

// Data synchronisation of CloudManager: the relation stage, the check stage
// and the refreshes it starts, the application configuration, one class's
// class-group data and the start screen's promotion.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace sprout {

class CloudManager;
struct AppPush;
struct CheckSyncData;

// Stand-ins for the operations of other areas the synchronisation starts,
// for tests that watch the synchronisation alone. An empty hook runs the
// facade's own operation.
struct SyncHooks {
    // Creates the missing class-group menu rows of a class
    // (createClassGroupMenu).
    std::function<void(int64_t classId)> onCreateClassGroupMenu;
    // Raises a class-group menu's tip count (menu, class, preview, send time
    // in ms, how many) (increaseClassGroupMenuTipCount).
    std::function<void(int64_t menuId, int64_t classId, const std::string& content, int64_t sendTime, int64_t count)>
        onIncreaseClassGroupMenuTipCount;
    // Starts the chat fetch on its own background block
    // (asyncRequestGetChatMsg).
    std::function<void()> onRequestGetChatMsg;
    // Starts the inbox fetch on its own background block
    // (asyncRequestGetNewMessage).
    std::function<void()> onRequestGetNewMessage;
};

class CloudManagerSync {
public:
    virtual ~CloudManagerSync() = default;

    // Installs the hooks; returns the previous ones. Any thread.
    SyncHooks setSyncHooks(SyncHooks hooks);
    // The hooks installed now. Any thread.
    SyncHooks syncHooks() const;

    // A whole synchronisation on the global queue, then on the main queue
    // didSyncData and didUpdateAccountInfo when new relation data was
    // stored, else failForSyncData. The refreshes it starts may finish
    // later.
    void asyncRequestSyncData();
    // As above, relation data only.
    void asyncRequestLoginResultInfo();
    // A whole synchronisation, then didSyncData, didSyncFamily and
    // didUpdateAccountInfo, or failForSyncData.
    void asyncRequestSyncDataForFamilyMerge();
    // Starts again from scratch: the next relation request asks for
    // everything.
    void reloadUserRelativeDataForMergeFamily();
    // Saves the held account's login record again.
    void resetCurrentAccount();

    // The relation stage and, unless onlyLoginResultInfo, the check stage,
    // on the calling thread. True when new relation data was stored.
    // Synchronisations run one at a time.
    [[nodiscard]] bool requestSyncDataOfOnlySyncLoginResultInfo(bool onlyLoginResultInfo);
    // The check stage on the calling thread; its refreshes run on blocks of
    // their own.
    void asyncCheckRequestSyncData();
    // The check request; null on failure.
    std::shared_ptr<CheckSyncData> checkScyndData();
    // Makes the sync-time rows of every child and class of the held account.
    void initChackDataListParam();
    void setUserRelativeDataUpdateTime(int64_t time);
    void setUserRelativeDataSyncTime(int64_t time);

    // Action 0 "permission", 1 "userData", 2 "schoolActivity". True only
    // when action 2 stored at least one school activity.
    [[nodiscard]] bool requestSyncAppConfigWithAction(int32_t action);
    void asyncRequestSyncVipPermission();
    void asyncRequestSyncUserData();

    // One class's class-group data (0: the current class): raises the menus'
    // tip counts and stores the class's sync time. Refreshes of class data
    // run one at a time, so two synchronisations never raise the same
    // counts from the same sync time.
    void requestGetClassMomentMenuDataWithClassId(int64_t classId);
    void asyncRequestGetClassMomentMenuDataWithClassId(int64_t classId);
    // Only when the held account is in a class.
    void asyncRequestClassesRelativeDataWithClassId(int64_t classId);
    void updateClassGroupMenu();

    // The promotion of the start screen; null when there is none.
    std::shared_ptr<AppPush> requestGetAppPush();
    void toldSeverActivityId(int64_t activityId);
    void asyncToldSeverActivityId(int64_t activityId);

private:
    CloudManager& self();
    SyncHooks hooks() const;
    // On the global queue: a synchronisation, then its outcome events.
    void runSyncAndReport(bool onlyLoginResultInfo, bool familyMerge);

    mutable std::mutex m_hooksMutex;
    // guarded by m_hooksMutex
    SyncHooks m_hooks;
    // Held for a whole synchronisation, and for a whole class data refresh.
    std::mutex m_syncMutex;
    std::mutex m_classDataMutex;
};

}
