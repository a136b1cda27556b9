/*
 * Brings the stored account, app settings, counters and class menus up to date with the service in
 * two stages. The relation request stores a new login result and makes it the held account; the
 * check request then reports which other data has changed, and only those parts are refreshed,
 * mostly on the global queue. The times one run leaves in DBManager are what the next run sends,
 * so the order of storing matters. m_syncMutex keeps whole runs apart and m_classDataMutex does
 * the same for class menu refreshes. SyncHooks, when set, replace the manager's own menu and
 * message calls, and results reach the rest of the app as delegate events.
 */
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_body.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/account_info.h"
#include "core/model/cached_list_data_model.h"
#include "core/model/chat_records.h"
#include "core/model/class_moment_records.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/sync_records.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/dispatch_group.h"
#include "platform/foundation/open_hooks.h"
#include "platform/foundation/user_defaults.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>

namespace sprout {

namespace {

// The menu query in requestGetClassMomentMenuDataWithClassId has one placeholder for each of these
// six ids. Adding or removing an id means changing the number of question marks there too.
constexpr std::array<int64_t, 6> kMomentMenuIds { 6, 2, 5, 3, 4, 9 };

// Failed and Unchanged both make the run return false; they differ only in whether the check stage
// follows.
enum class RelationOutcome {
    Failed,    // no session or no reply: the synchronisation ends
    Unchanged, // nothing new; the check stage still runs
    Stored,
};

// Ties the action name sent to the service to the key under which that action's sync time is
// stored.
struct AppConfigAction {
    const char* name;
    const char* syncTimeKey;
};

constexpr std::array<AppConfigAction, 3> kAppConfigActions { {
    { "permission", Cached_Type_Appconfig_permissionTime },
    { "userData", Cached_Type_Appconfig_AttentionTime },
    { "schoolActivity", Cached_Type_Appconfig_SchoolActivityTime },
} };

// These are indices into kAppConfigActions, so they and the array must be reordered together.
// Otherwise a request would send one action's name while the code applies another's times.
constexpr int32_t kPermissionAction = 0;
constexpr int32_t kUserDataAction = 1;
constexpr int32_t kSchoolActivityAction = 2;

int64_t nowMilliseconds()
{
    using namespace std::chrono;
    // This is wall-clock time, which can jump when the device clock is changed, so it suits a
    // stamp but not measuring a duration.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A counter of the reply replaces the stored one; nothing below 1 counts.
int64_t counterValue(int64_t value)
{
    return value >= 1 ? value : 0;
}

}

// The cast is unchecked: it holds only while the object is the base part of a CloudManager.
CloudManager& CloudManagerSync::self()
{
    return static_cast<CloudManager&>(*this);
}

SyncHooks CloudManagerSync::setSyncHooks(SyncHooks hooks)
{
    std::lock_guard lock(m_hooksMutex);
    // After the swap the parameter holds the previous hooks, and returning them lets a caller put
    // them back later.
    std::swap(m_hooks, hooks);
    return hooks;
}

// Returns a copy so that the hooks are called after m_hooksMutex is released. A hook may therefore
// set new hooks itself, and a run that already took its copy goes on with the old ones.
SyncHooks CloudManagerSync::hooks() const
{
    std::lock_guard lock(m_hooksMutex);
    return m_hooks;
}

SyncHooks CloudManagerSync::syncHooks() const
{
    return hooks();
}

namespace {

// The facade is made on first use; the check asks it only when run.
bool syncHookSet(bool (*isSet)(const SyncHooks&))
{
    return isSet(CloudManager::sharedInstance().syncHooks());
}

// The initialiser runs at program start only for its effect of declaring the four hooks. The calls
// are chained with &&, so a declare that returns false would skip those after it. The lambdas
// delay the look at the manager until a check is really made.
[[maybe_unused]] const bool kSyncHooksDeclared
    = platform::OpenHooks::shared().declare("sync.onCreateClassGroupMenu", [] { return syncHookSet([](const SyncHooks& h) { return bool(h.onCreateClassGroupMenu); }); })
    && platform::OpenHooks::shared().declare("sync.onIncreaseClassGroupMenuTipCount", [] { return syncHookSet([](const SyncHooks& h) { return bool(h.onIncreaseClassGroupMenuTipCount); }); })
    && platform::OpenHooks::shared().declare("sync.onRequestGetChatMsg", [] { return syncHookSet([](const SyncHooks& h) { return bool(h.onRequestGetChatMsg); }); })
    && platform::OpenHooks::shared().declare("sync.onRequestGetNewMessage", [] { return syncHookSet([](const SyncHooks& h) { return bool(h.onRequestGetNewMessage); }); });

}

void CloudManagerSync::asyncRequestSyncData()
{
    runSyncAndReport(false, false);
}

// Runs the relation request alone; the check stage and the refreshes it starts are skipped.
void CloudManagerSync::asyncRequestLoginResultInfo()
{
    runSyncAndReport(true, false);
}

void CloudManagerSync::asyncRequestSyncDataForFamilyMerge()
{
    runSyncAndReport(false, true);
}

// Common path of the three public starters. The events go out after the run has returned, so
// receivers find the new account already stored and held.
void CloudManagerSync::runSyncAndReport(bool onlyLoginResultInfo, bool familyMerge)
{
    platform::dispatchAsyncGlobal([this, onlyLoginResultInfo, familyMerge] {
        bool stored = requestSyncDataOfOnlySyncLoginResultInfo(onlyLoginResultInfo);
        auto& delegates = self().getDelegate();
        // False also stands for a reply with nothing new, so failForSyncData does not by itself
        // mean that the request failed.
        if (!stored) {
            delegates.invoke(&CloudManagerDelegate::failForSyncData);
            return;
        }
        delegates.invoke(&CloudManagerDelegate::didSyncData);
        if (familyMerge)
            delegates.invoke(&CloudManagerDelegate::didSyncFamily);
        delegates.invoke(&CloudManagerDelegate::didUpdateAccountInfo);
    });
}

void CloudManagerSync::reloadUserRelativeDataForMergeFamily()
{
    // The account is saved and both times are cleared before the run is started, because the run
    // reads the stored update time. With 0 it asks from the beginning and announces
    // didStartSyncData. It starts the plain synchronisation, so didSyncFamily is not sent.
    resetCurrentAccount();
    setUserRelativeDataUpdateTime(0);
    setUserRelativeDataSyncTime(0);
    asyncRequestSyncData();
}

// Writes the held account back to the store rather than clearing it. An account without login info
// is left unsaved.
void CloudManagerSync::resetCurrentAccount()
{
    std::shared_ptr<AccountInfo> account = self().cachedAccount();
    if (account && account->loginInfo)
        DBManager::sharedInstance().saveAccountInfo(*account);
}

// The next relation request sends this value as its updateTime.
void CloudManagerSync::setUserRelativeDataUpdateTime(int64_t time)
{
    DBManager::sharedInstance().saveLongInformationItem(Time_UserRelative, time);
}

void CloudManagerSync::setUserRelativeDataSyncTime(int64_t time)
{
    DBManager::sharedInstance().saveCachedListSyncTimeWithKey(Cached_Type_SyncData_SyncTime, 0, time);
}

// Returns true only when a new login result was stored. m_syncMutex stays held to the end, through
// hooks, events and the check request, so an overlapping caller waits for all of them.
bool CloudManagerSync::requestSyncDataOfOnlySyncLoginResultInfo(bool onlyLoginResultInfo)
{
    // Overlapping runs would post the same stored times and apply the same
    // replies twice; one at a time, each starts from what the last stored.
    std::lock_guard lock(m_syncMutex);
    RelationOutcome outcome = RelationOutcome::Failed;
    {
        CloudManager& manager = self();
        DBManager& db = DBManager::sharedInstance();
        std::string sessionKey = manager.getSessionKey();
        if (sessionKey.empty()) {
            // A signed-out record is not held: the guest stays a guest.
            std::shared_ptr<AccountInfo> stored = db.loadAccountInfo();
            // The stored account is taken up only if it is marked as logged in and has a key.
            // Without a key from memory or from the store the run ends before any request.
            if (stored && stored->loginInfo && stored->loginInfo->isLogined != 0 && !stored->loginInfo->sessionKey.empty()) {
                manager.setCurrentAccount(stored);
                sessionKey = manager.getSessionKey();
            }
        }
        if (sessionKey.empty())
            return false;
        // From here the run counts as Unchanged unless the reply fails or a result is stored.
        outcome = RelationOutcome::Unchanged;
        int64_t relationTime = db.getLongInformationItem(Time_UserRelative);
        if (relationTime == 0)
            manager.getDelegate().invoke(&CloudManagerDelegate::didStartSyncData);
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpGet(ServiceAddress(manager.uriV1Relation())
                .path("/syncdata")
                .query("updateTime", relationTime)
                .withSessionKey(sessionKey)
                .str(),
                                             {}, nullptr, &status);
        std::shared_ptr<UserLoginResult> result;
        // A bad status or a null reply is Failed. A 2xx reply of {} leaves the outcome Unchanged,
        // as does one that yields no record; only a filled object can lead to Stored.
        if (!isSuccessStatus(status) || reply.isNull())
            outcome = RelationOutcome::Failed;
        else if (reply.isDictionary() && !reply.json().empty())
            result = recordFromReply<UserLoginResult>(reply);
        if (result) {
            db.saveSyncDataLoginResultInfoWithUserLoginReslut(result);
            // The account is read back from the store after saving, so the held one matches what
            // was written. Reversing the two lines would hold the old account.
            manager.setCurrentAccount(db.loadAccountInfo());
            SyncHooks syncHooks = hooks();
            int64_t currentClassId = manager.getCurrentClassId();
            bool currentFound = false;
            for (const auto& cls : result->classes) {
                if (!cls)
                    continue;
                if (syncHooks.onCreateClassGroupMenu)
                    syncHooks.onCreateClassGroupMenu(cls->classId);
                else
                    (void)manager.createClassGroupMenu(cls->classId);
                currentFound = currentFound || cls->classId == currentClassId;
            }
            // If the current class is no longer among the user's classes, the first one takes its
            // place: with 12 current and a reply of 30 and 31, it becomes 30. Without any class it
            // becomes 0.
            if (!currentFound)
                currentClassId = !result->classes.empty() && result->classes.front() ? result->classes.front()->classId : 0;
            manager.changeCurrentClass(currentClassId);
            // The new time is stored only after the account and class have been updated. A run
            // interrupted earlier asks again from the old time and receives the same changes.
            setUserRelativeDataUpdateTime(result->updateTime);
            // Works on the held account, so it must follow setCurrentAccount. It also prepares the
            // class rows that the check stage sends.
            initChackDataListParam();
            updateClassGroupMenu();
            manager.reloadGeTuiUserTags();
            outcome = RelationOutcome::Stored;
        }
    }
    if (outcome == RelationOutcome::Failed)
        return false;
    // An unchanged relation says nothing about messages, settings or class data, so the check runs
    // in that case too.
    if (!onlyLoginResultInfo)
        asyncCheckRequestSyncData();
    return outcome == RelationOutcome::Stored;
}

// Reads the cached-list rows of each child and class and writes them back, so that every one of
// them has a stored row with its sync time.
void CloudManagerSync::initChackDataListParam()
{
    std::shared_ptr<AccountInfo> account = self().cachedAccount();
    if (!account)
        return;
    DBManager& db = DBManager::sharedInstance();
    std::vector<std::shared_ptr<CachedListDataModel>> records;
    std::vector<std::shared_ptr<CachedListDataModel>> sums;
    for (const auto& child : account->children) {
        if (!child)
            continue;
        records.push_back(db.loadCacheListWithKey(Cached_Type_ChildRecordData, child->childId));
        sums.push_back(db.loadCacheListWithKey(Cached_Type_ChildRecordSumData, child->childId));
    }
    // Both lists gain one row per child in the same loop, so testing one for empty covers the
    // other.
    if (!records.empty()) {
        db.saveCachedListWithArray(records);
        db.saveCachedListWithArray(sums);
    }
    std::vector<std::shared_ptr<CachedListDataModel>> classes;
    for (const auto& cls : account->classes) {
        if (cls)
            classes.push_back(db.loadCacheListWithKey(Cached_Type_ClassesData, cls->classId));
    }
    if (!classes.empty())
        db.saveCachedListWithArray(classes);
}

// Sends the stored sync times and lets the service compare them. The reply holds a flag for each
// kind of data and the ids of the classes that need a refresh; null means that nothing can be
// decided.
std::shared_ptr<CheckSyncData> CloudManagerSync::checkScyndData()
{
    CloudManager& manager = self();
    DBManager& db = DBManager::sharedInstance();
    CheckDataModel model;
    model.userAttention = db.getCacheListSyncTimeWithKey(Cached_Type_Appconfig_AttentionTime, 0);
    model.appPermission = db.getCacheListSyncTimeWithKey(Cached_Type_Appconfig_permissionTime, 0);
    model.schoolActivity = db.getCacheListSyncTimeWithKey(Cached_Type_Appconfig_SchoolActivityTime, 0);
    model.userMessage = db.getCacheListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0);
    model.chatMessage = db.getCacheListSyncTimeWithKey(Cached_Type_ChatMessage_SyncTime, 0);
    std::shared_ptr<AccountInfo> account = manager.cachedAccount();
    if (account && !account->classes.empty()) {
        // The list stays unset when the account has no classes, which keeps "no classes" distinct
        // from an empty list.
        model.classesData.emplace();
        for (const auto& cls : account->classes) {
            if (cls)
                model.classesData->push_back(db.loadCacheListWithKey(Cached_Type_ClassesData, cls->classId));
        }
    }
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPost(ServiceAddress(manager.uriCheckSyncData()).withSessionKey().str(), {},
                                          keyValues(model), &status);
    if (!isSuccessStatus(status))
        return nullptr;
    return recordFromReply<CheckSyncData>(reply);
}

// The check request itself runs on the calling thread; only the refreshes that follow are
// asynchronous. A failed check ends the stage without an event.
void CloudManagerSync::asyncCheckRequestSyncData()
{
    std::shared_ptr<CheckSyncData> check = checkScyndData();
    if (!check)
        return;
    auto group = std::make_shared<platform::DispatchGroup>();
    // Up to three tasks may write this flag from different threads, hence the atomic. It is shared
    // because the tasks outlive this method.
    auto anyStored = std::make_shared<std::atomic<bool>>(false);
    auto queueAction = [this, group, anyStored](int32_t action) {
        group->async(platform::DispatchQueue::global(), [this, anyStored, action] {
            if (requestSyncAppConfigWithAction(action))
                anyStored->store(true);
        });
    };
    if (check->userAttention)
        queueAction(kUserDataAction);
    if (check->appPermission)
        queueAction(kPermissionAction);
    if (check->schoolActivity)
        queueAction(kSchoolActivityAction);
    SyncHooks syncHooks = hooks();
    // The message refreshes are started outside the group, so the notification below does not wait
    // for them.
    if (check->userMessage) {
        if (syncHooks.onRequestGetNewMessage)
            syncHooks.onRequestGetNewMessage();
        else
            self().asyncRequestGetNewMessage();
    }
    if (check->chatMessage) {
        if (syncHooks.onRequestGetChatMsg)
            syncHooks.onRequestGetChatMsg();
        else
            self().asyncRequestGetChatMsg();
    }
    for (int64_t classId : check->classesData)
        asyncRequestClassesRelativeDataWithClassId(classId);
    // Must come after the queueAction calls, since an empty group is complete at once. If nothing
    // was queued, the block finds the flag false and sends no event. The flag can only come from
    // the school activity action, as the other two return false.
    group->notify(platform::DispatchQueue::global(), [this, group, anyStored] {
        if (anyStored->load())
            self().getDelegate().invoke(&CloudManagerDelegate::didSyncSchoolActivity);
    });
}

// Fetches one kind of app setting and applies whatever the reply contains. True means that school
// activities were stored; the permission and user data actions return false even when they
// succeed.
bool CloudManagerSync::requestSyncAppConfigWithAction(int32_t action)
{
    if (action < 0 || action >= static_cast<int32_t>(kAppConfigActions.size()))
        return false;
    CloudManager& manager = self();
    DBManager& db = DBManager::sharedInstance();
    std::shared_ptr<UserDataSum> storedSum = db.loadTableFirstData<UserDataSum>();
    const AppConfigAction& asked = kAppConfigActions[action];
    int64_t askedTime = db.getCacheListSyncTimeWithKey(asked.syncTimeKey, 0);
    // The user data action sends two times: the updateTime of the stored counters here, and the
    // time of the last refresh as attentionSyncTime below. For the other actions both are 0.
    int64_t attentionTime = action == kUserDataAction && storedSum ? storedSum->updateTime : 0;
    std::string address = ServiceAddress(manager.uriAppconfig())
            .query("action", asked.name)
            .query("attentionTime", attentionTime)
            .query("permissionTime", action == kPermissionAction ? askedTime : 0)
            .query("schoolActivityTime", action == kSchoolActivityAction ? askedTime : 0)
            .query("attentionSyncTime", action == kUserDataAction ? askedTime : 0)
            .query("deviceToken", platform::UserDefaults::standard().stringForKey("device_token").value_or(""))
            .withSessionKey();
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(address, {}, nullptr, &status);
    if (!isSuccessStatus(status))
        return false;
    std::shared_ptr<AppConfig> config = recordFromReply<AppConfig>(reply);
    // A 2xx reply that maps to no record is treated as an empty config, so the steps below need no
    // null checks and find nothing to apply.
    if (!config)
        config = std::make_shared<AppConfig>();
    int64_t newTime = action == kPermissionAction ? config->permissionTime
        : action == kUserDataAction               ? config->attentionSyncTime
                                                  : config->schoolActivityTime;
    db.saveCachedListSyncTimeWithKey(asked.syncTimeKey, 0, newTime);

    // Taken only once the reply is in, so the network wait does not block other users of the
    // manager. It is kept until the method returns, covering the changes to the stored tables.
    auto facadeLock = manager.lockFacade();
    if (!config->appPermissions.empty()) {
        std::shared_ptr<AccountInfo> account = manager.cachedAccount();
        for (const auto& permission : config->appPermissions) {
            if (!permission)
                continue;
            if (permission->keyword == "CLASS_GROUP") {
                auto stored = db.loadTableFirstData<VipPermission>(
                    { " where schoolId = ? and keyword = ?", { permission->schoolId, std::string("CLASS_GROUP") } });
                // Compares with the row from before this reply, so it has to run before
                // replaceData overwrites the table. A change of open from 1 to 0 sends the event;
                // a school with no stored row sends none.
                if (stored && stored->open != permission->open)
                    manager.getDelegate().invoke(&CloudManagerDelegate::didUpdateChatToolViewEnable);
            } else if (permission->keyword == "PICTURE_BOOK" && permission->open == 1 && account) {
                // Collects the changes of all classes of the school, so that one permission sends
                // at most one menu event.
                bool changed = false;
                for (const auto& cls : account->getSimpleClassModelWithSchoolId(permission->schoolId)) {
                    auto rows = db.loadTableData<ClassGroupMenu>(
                        { " where menuId = ? and classId = ?", { kPictureBookMenuId, cls->classId } });
                    for (const auto& row : rows) {
                        // A time above 0 means the menu has already been stamped. Skipping it
                        // keeps that time and stops later refreshes from sending the menu event
                        // again.
                        if (row->time > 0)
                            continue;
                        row->time = nowMilliseconds();
                        (void)db.saveData(*row);
                        changed = true;
                    }
                }
                if (changed)
                    updateClassGroupMenu();
            }
        }
        (void)db.replaceData<VipPermission>({}, config->appPermissions);
    }
    if (const auto& sum = config->userDataSum) {
        // The known counters are copied into the stored row so that its other fields survive the
        // replacement.
        if (storedSum) {
            storedSum->attentionMoment = counterValue(sum->attentionMoment);
            storedSum->myFansAddCount = counterValue(sum->myFansAddCount);
            storedSum->myFansCount = counterValue(sum->myFansCount);
            storedSum->myAttentionCount = counterValue(sum->myAttentionCount);
            storedSum->levelCount = counterValue(sum->levelCount);
            storedSum->levelAddCount = counterValue(sum->levelAddCount);
            // A positive updateTime is kept as it is; the next user data request sends it as
            // attentionTime.
            if (storedSum->updateTime <= 0)
                storedSum->updateTime = sum->updateTime;
            (void)db.replaceData<UserDataSum>({}, *storedSum);
        } else {
            // The table holds one row: refreshes overlapping on an empty
            // table each replace it whole rather than add theirs.
            (void)db.replaceData<UserDataSum>({}, *sum);
        }
    }
    bool storedActivities = false;
    // A missing key and an empty list differ: without the key the table is left alone, while an
    // empty list clears it.
    if (action == kSchoolActivityAction && reply.isDictionary() && reply.json().contains("schoolActivities")) {
        bool any = std::any_of(config->schoolActivities.begin(), config->schoolActivities.end(), [](const auto& a) { return a != nullptr; });
        // replaceData stands first so that it runs even when there is no activity to store.
        // Clearing the table therefore happens, but returns false and causes no event.
        storedActivities = db.replaceData<SchoolActivity>({}, config->schoolActivities) && any;
    }
    return storedActivities;
}

// Asks for the permissions directly, without the check stage, so the request is made even if the
// service would report no change.
void CloudManagerSync::asyncRequestSyncVipPermission()
{
    platform::dispatchAsyncGlobal([this] {
        // The event is sent either way: its receivers read what the store holds.
        (void)requestSyncAppConfigWithAction(kPermissionAction);
        self().getDelegate().invoke(&CloudManagerDelegate::didSyncVipPermission);
    });
}

void CloudManagerSync::asyncRequestSyncUserData()
{
    platform::dispatchAsyncGlobal([this] {
        // The event is sent either way: its receivers read what the store holds.
        (void)requestSyncAppConfigWithAction(kUserDataAction);
        self().getDelegate().invoke(&CloudManagerDelegate::didUpdateUserData);
    });
}

void CloudManagerSync::requestGetClassMomentMenuDataWithClassId(int64_t classId)
{
    // Each refresh starts from the sync time the previous one stored, so
    // two refreshes of one class never raise the same counts.
    std::lock_guard lock(m_classDataMutex);
    CloudManager& manager = self();
    DBManager& db = DBManager::sharedInstance();
    // A classId of 0 stands for the current class. It is resolved under the lock, before the
    // school and the sync row are looked up.
    if (classId == 0)
        classId = manager.getCurrentClassId();
    std::shared_ptr<AccountInfo> account = manager.currentAccount();
    int64_t schoolId = account ? account->getSchoolIdWithClassId(classId) : 0;
    // Sorting newest first makes the single row loaded below the one with the latest updateTime,
    // which the request sends along with the sync time.
    Condition newest { " where menuId in (?,?,?,?,?,?) order by updateTime desc", {} };
    for (int64_t menuId : kMomentMenuIds)
        newest.values.emplace_back(menuId);
    std::shared_ptr<ClassGroupMenu> newestMenu = db.loadTableFirstData<ClassGroupMenu>(newest);
    std::shared_ptr<CachedListDataModel> row = db.loadCacheListWithKey(Cached_Type_ClassesData, classId);
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(ServiceAddress(manager.uriBase())
            .path("/classgroup/menu")
            .id(schoolId)
            .id(classId)
            .path("/profile")
            .query("syncTime", row->syncTime)
            .query("updateTime", newestMenu ? newestMenu->updateTime : 0)
            .withSessionKey()
            .str(),
                                         {}, nullptr, &status);
    // Returning here leaves the stored sync time as it was, so the next refresh asks for the same
    // span again.
    if (!isSuccessStatus(status) || !reply.isDictionary())
        return;
    const nlohmann::json& data = reply.json();
    if (auto it = data.find("menuList"); it != data.end()) {
        SyncHooks syncHooks = hooks();
        for (const auto& menu : objectArrayWithKeyValuesArray<ClassMomentMenu>(*it)) {
            // The reply names menus by moment type. Entries that are null or whose type has no
            // menu id are skipped, and the others still count.
            std::optional<int64_t> menuId = menu ? ClassMomentMenu::menuIdForMomentType(menu->momentType) : std::nullopt;
            if (!menuId)
                continue;
            if (syncHooks.onIncreaseClassGroupMenuTipCount)
                syncHooks.onIncreaseClassGroupMenuTipCount(*menuId, menu->classId, menu->content, menu->updateTime, menu->count);
            else
                manager.increaseClassGroupMenuTipCount(*menuId, menu->classId, menu->content, menu->updateTime, menu->count);
        }
    }
    // Stored only after the counts have been raised, and only if the reply carries a time.
    // Otherwise the old value remains the starting point.
    if (auto it = data.find("syncTime"); it != data.end()) {
        row->syncTime = integerValue(*it);
        db.saveCachedListWithArray({ row });
    }
}

void CloudManagerSync::asyncRequestGetClassMomentMenuDataWithClassId(int64_t classId)
{
    platform::dispatchAsyncGlobal([this, classId] {
        // The refresh finishes first, so receivers of the menu event read the raised counts. The
        // event follows even when the request failed.
        requestGetClassMomentMenuDataWithClassId(classId);
        updateClassGroupMenu();
    });
}

// Does nothing without an account or for one that is in no class, so the check stage can pass on
// every class id it receives.
void CloudManagerSync::asyncRequestClassesRelativeDataWithClassId(int64_t classId)
{
    std::shared_ptr<AccountInfo> account = self().currentAccount();
    if (!account || !account->isInClass())
        return;
    asyncRequestGetClassMomentMenuDataWithClassId(classId);
}

void CloudManagerSync::updateClassGroupMenu()
{
    self().getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenu);
}

// Returns the next promotion, or null when signed out, when the request fails or when the reply is
// empty.
std::shared_ptr<AppPush> CloudManagerSync::requestGetAppPush()
{
    CloudManager& manager = self();
    DBManager& db = DBManager::sharedInstance();
    // Only a signed-in person is shown promotions: without a session there
    // is nothing to ask.
    const std::string sessionKey = manager.getSessionKey();
    if (sessionKey.empty())
        return nullptr;
    int64_t time = db.getCacheListSyncTimeWithKey(Cached_Type_PushActivity_SyncTime, 0);
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(ServiceAddress(manager.uriAppPushActivity())
            .query("updateTime", time)
            .withSessionKey(sessionKey)
            .str(),
                                         {}, nullptr, &status);
    if (!isSuccessStatus(status) || !reply.isDictionary() || reply.json().empty())
        return nullptr;
    std::shared_ptr<AppPush> push = recordFromReply<AppPush>(reply);
    // The time moves on as soon as the promotion is read, whether or not the caller shows it, and
    // the next request asks from there.
    if (push)
        db.saveCachedListSyncTimeWithKey(Cached_Type_PushActivity_SyncTime, 0, push->updateTime);
    return push;
}

// Reports a tap on a promotion. The outcome is dropped, so a failed report is not repeated.
void CloudManagerSync::toldSeverActivityId(int64_t activityId)
{
    CloudManager& manager = self();
    (void)HttpUtil::httpPut(ServiceAddress(manager.uriAppPushActivity())
            .id(activityId)
            .path("/click")
            .withSessionKey()
            .str());
}

// Keeps the blocking request off the caller's thread; no event tells when it is done.
void CloudManagerSync::asyncToldSeverActivityId(int64_t activityId)
{
    platform::dispatchAsyncGlobal([this, activityId] { toldSeverActivityId(activityId); });
}

}
