/*
 * Signs a user in by password, by session key or with a stored account, signs out again, and keeps
 * the push alias and tags in step with the held account. Both network sign-ins take the same path:
 * request, held account, _updatePersist, then _operationsAfterLogin, which starts the sync, the
 * version check and the alias binding. The asynchronous forms run the blocking ones on the global
 * queue behind a busy flag and then notify the delegate. Push state is shared by the whole process
 * behind one mutex, while binding and unbinding the alias run on the main queue, so they cannot
 * interleave.
 */
#include "service/cloud_manager.h"
#include "service/request_helpers.h"
#include "service/http_util.h"
#include "service/public_util.h"
#include "service/request_body.h"
#include "service/request_pattern.h"

#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/store/db_manager.h"

#include "kit/device_info.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/user_defaults.h"
#include "platform/vendor/analytics.h"
#include "platform/vendor/crash_reporter.h"
#include "platform/vendor/push_client.h"

#include <algorithm>
#include <mutex>

namespace sprout {

namespace {

constexpr size_t kAliasLength = 40;
constexpr int64_t kTeacherUserType = 2;
constexpr const char* kSessionKeyLoginType = "USER_LOGIN";

// Process-wide push state: the client id is never cleared; the alias is
// bound at most once per signed-in period. Written on the main queue (alias)
// or any thread (client id).
std::mutex s_pushMutex;
// guarded by s_pushMutex
std::optional<std::string> s_pushClientId;
std::optional<std::string> s_pushAlias;

// Hands out a copy, so the caller can go on using the alias after the mutex is released.
std::optional<std::string> rememberedAlias()
{
    std::lock_guard lock(s_pushMutex);
    return s_pushAlias;
}

// Passing nullopt forgets the alias, which is what lets a later bindGeTuiAlias bind a new one.
void rememberAlias(std::optional<std::string> alias)
{
    std::lock_guard lock(s_pushMutex);
    s_pushAlias = std::move(alias);
}

// A sign-in needs a reply as well as a good status: an empty one would
// sign in an account without session.
bool hasReply(const HttpResult& reply)
{
    return reply.isDictionary() && !reply.json().empty();
}

// Splits at commas and drops empty pieces, so the trailing comma written by reloadGeTuiUserTags
// adds no tag: "A,B," gives A and B.
std::vector<std::string> storedTags(const std::string& item)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // Without a further comma the end of the text serves as one, and start then moves past it and
    // ends the loop: for "A,B" start goes 0, 2, 4. An empty text gives no pieces.
    while (start <= item.size()) {
        size_t comma = item.find(',', start);
        if (comma == std::string::npos)
            comma = item.size();
        if (comma > start)
            pieces.push_back(item.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

}

// The cast is not checked at run time; it holds only because the object is the CloudManager that
// derives from this class.
CloudManager& CloudManagerLogin::self()
{
    return static_cast<CloudManager&>(*this);
}

// Blocks the calling thread for the request. The held account changes only after the reply has
// been mapped to a record, so a failed sign-in leaves the earlier account in place.
std::shared_ptr<LoginResponse> CloudManagerLogin::userLoginWithAccountName(const std::string& accountName,
                                                                         const std::string& password,
                                                                         const std::string& deviceSn, int64_t andLoginType,
                                                                         CMErrorPtr* error)
{
    CloudManager& manager = self();
    // The ordered object keeps the fields in the order they are added below.
    nlohmann::ordered_json body;
    body["account"] = accountName;
    body["platform"] = "ios";
    body["password"] = password;
    body["deviceSn"] = deviceSn;
    body["deviceToken"] = platform::UserDefaults::standard().stringForKey("device_token").value_or("");
    body["loginType"] = andLoginType;
    body["moreinfo"] = PublicUtil::getDeviceMoreInfo();
    body["uniqueKey"] = PublicUtil::getUUIDString();

    // Zero lies outside 200 to 299, so a request that sets no status counts as failed.
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPut(manager.uriLoginNew(), {}, orderedJsonBody(body), &status);
    std::shared_ptr<LoginResponse> response;
    if (status >= 200 && status <= 299 && hasReply(reply))
        response = recordFromReply<LoginResponse>(reply);
    // One null test covers a bad status, an empty reply and a reply that could not be mapped.
    if (!response) {
        if (error)
            *error = CMError::errorWithReply(status, reply, CMErrorText::MoreInfo);
        return nullptr;
    }
    if (error)
        *error = nullptr;
    // The order matters: _updatePersist stores the held account and does nothing without one, and
    // _operationsAfterLogin reads the stored form back, so it has to come last.
    manager.setCurrentAccount(AccountInfo::getAccountInfoWithLoginResponse(*response));
    _updatePersist();
    // A response without a login result sets the time to 0.
    manager.setUserRelativeDataUpdateTime(response->userLoginResult ? response->userLoginResult->updateTime : 0);
    _operationsAfterLogin();
    return response;
}

// The key goes into the address explicitly, because no held account carries it yet at this point.
std::shared_ptr<LoginResponse> CloudManagerLogin::userLoginWithSessionKey(const std::string& sessionKey, CMErrorPtr* error)
{
    CloudManager& manager = self();
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(ServiceAddress(manager.uriV1Relation())
            .path("/syncdata")
            .fixedQuery("updateTime=0")
            .withSessionKey(sessionKey)
            .str(), {},
                                         nullptr, &status);
    std::shared_ptr<UserLoginResult> result;
    if (status >= 200 && status <= 299 && hasReply(reply))
        result = recordFromReply<UserLoginResult>(reply);
    if (!result) {
        if (error)
            *error = CMError::errorWithReply(status, reply, CMErrorText::Empty);
        return nullptr;
    }
    if (error)
        *error = nullptr;
    // The reply holds only the relation data, so it is wrapped in a LoginResponse; the conversion
    // to an account and the delegate event then work as for a password sign-in.
    auto response = std::make_shared<LoginResponse>();
    response->userLoginResult = result;
    response->loginType = kSessionKeyLoginType;
    manager.setCurrentAccount(AccountInfo::getAccountInfoWithLoginResponse(*response));
    (void)DBManager::sharedInstance().cleanTableData<LoginInfo>();
    _updatePersist();
    manager.setUserRelativeDataUpdateTime(result->updateTime);
    _operationsAfterLogin();
    return response;
}

// Skips _updatePersist, since the account already came from the store. The error argument is not
// touched.
bool CloudManagerLogin::loginWithPrevAccount(const std::shared_ptr<AccountInfo>& account, CMErrorPtr*)
{
    self().setCurrentAccount(account);
    _operationsAfterLogin();
    return true;
}

// Runs sync on the global queue and passes the event it returns to the delegate. The flag is taken
// on the calling thread, so of two quick calls the second is dropped before anything is queued.
template <typename Sync>
void CloudManagerLogin::runAsyncLogin(Sync sync)
{
    CloudManager& manager = self();
    if (!manager.tryBeginAsyncLoggingIn())
        return;
    platform::dispatchAsyncGlobal([&manager, sync = std::move(sync)]() mutable {
        auto event = sync();
        // Cleared before the event goes out, so a receiver can start another sign-in from its
        // handler without being dropped.
        manager.setIsAsyncLoggingIn(false);
        auto lock = manager.getDelegate().lock();
        manager.getDelegate().invoke(std::move(event));
    });
}

void CloudManagerLogin::asyncUserLoginWithAccountName(const std::string& accountName, const std::string& password,
                                                      const std::string& deviceSn, int64_t andLoginType)
{
    // The texts are captured by value because the task outlives this call. On failure the event
    // carries a null response together with the error.
    runAsyncLogin([this, accountName, password, deviceSn, andLoginType] {
        CMErrorPtr error;
        auto response = userLoginWithAccountName(accountName, password, deviceSn, andLoginType, &error);
        return [response, error](CloudManagerDelegate& receiver) { receiver.didLoginWithLoginResponse(response, error); };
    });
}

void CloudManagerLogin::asyncUserLoginWithSessionKey(const std::string& sessionKey)
{
    runAsyncLogin([this, sessionKey] {
        CMErrorPtr error;
        auto response = userLoginWithSessionKey(sessionKey, &error);
        return [response, error](CloudManagerDelegate& receiver) { receiver.didLoginWithLoginResponse(response, error); };
    });
}

void CloudManagerLogin::asyncLoginWithPrevAccount(const std::shared_ptr<AccountInfo>& account)
{
    // Runs on the calling thread, before the task is queued. A current class id above 0 is kept,
    // and an account without classes changes nothing.
    if (self().getCurrentClassId() <= 0 && account && !account->classes.empty() && account->classes.front())
        DBManager::sharedInstance().saveLongInformationItem(KEY_CURRENT_CLASS_ID, account->classes.front()->classId);
    runAsyncLogin([this, account] {
        // The event reports no failure today; its receivers read the held account.
        (void)loginWithPrevAccount(account, nullptr);
        return [account](CloudManagerDelegate& receiver) { receiver.didLoginWithPrevAccout(account, nullptr); };
    });
}

// Returns without storing anything when no account is held.
void CloudManagerLogin::_updatePersist()
{
    CloudManager& manager = self();
    std::shared_ptr<AccountInfo> account = manager.cachedAccount();
    if (!account)
        return;
    // The held account is not shared with readers of its record, so a copy
    // is what changes.
    LoginResultInfo record = account->loginInfo ? *account->loginInfo : LoginResultInfo();
    // The profile's user id wins over the one in the copied record; without a profile the copied
    // id stays.
    if (account->userProfile)
        record.userId = account->userProfile->userId;
    record.isLogined = 1;
    // The account passed to the store carries the sign-in record alone, without profile or
    // classes.
    AccountInfo stored;
    stored.loginInfo = std::make_shared<LoginResultInfo>(record);
    DBManager& db = DBManager::sharedInstance();
    db.saveAccountInfo(stored);
    // The user file follows the signed-in record: look it up again, so this
    // account's items land in its own file.
    db.enterLogoffState();
    // This replaces the held account with the stored form, so a pointer taken from cachedAccount
    // before this call no longer refers to the held one.
    manager.setCurrentAccount(db.loadAccountInfo());
}

void CloudManagerLogin::_operationsAfterLogin()
{
    CloudManager& manager = self();
    manager.setIsLogined(true);
    bindGeTuiAlias();
    // Fetched only now, because bindGeTuiAlias may have replaced the held account with a freshly
    // loaded one.
    std::shared_ptr<AccountInfo> account = manager.cachedAccount();
    platform::CrashReporter::shared().setUserIdentifier(account && account->userProfile ? account->userProfile->account : "");
}

// Can be run repeatedly: sync and version check start each time, while the remembered alias stops
// a second binding.
void CloudManagerLogin::bindGeTuiAlias()
{
    CloudManager& manager = self();
    std::shared_ptr<AccountInfo> account = manager.cachedAccount();
    if (account && account->loginInfo) {
        manager.setCurrentAccount(DBManager::sharedInstance().loadAccountInfo());
        manager.asyncRequestSyncData();
    }
    manager.asyncCheckNewVersion();
    // Without a client id the alias step is left out. setGeTuiClientIdReady only stores the id, so
    // this method has to run again afterwards for the alias to be bound.
    if (!getGeTuiClientId())
        return;
    // The alias is tested and set inside the main-queue block, so two runs in a row cannot both
    // find it missing.
    platform::dispatchAsyncMain([this] {
        if (rememberedAlias())
            return;
        // Read when the block runs, not when it was posted, so a sign-out in between is seen here.
        std::shared_ptr<AccountInfo> held = self().cachedAccount();
        if (!held) {
            // This identifier is not remembered, so it does not block the binding of a real alias
            // after a later sign-in.
            platform::PushClient::shared().bindAlias(PublicUtil::getUUIDString());
            return;
        }
        std::string sessionKey = held->loginInfo ? held->loginInfo->sessionKey : std::string();
        if (sessionKey.empty())
            return;
        std::string alias = pushAliasForSessionKey(sessionKey);
        // Remembered before binding, so unBindGeTuiAlias knows which alias to release.
        rememberAlias(alias);
        reloadGeTuiUserTags();
        platform::PushClient::shared().bindAlias(alias);
    });
}

// Without a held account the wanted tag list is empty, which clears tags stored for an earlier
// one.
void CloudManagerLogin::reloadGeTuiUserTags()
{
    std::shared_ptr<AccountInfo> account = self().cachedAccount();
    std::vector<std::string> tags = account ? pushTagsForAccount(*account) : std::vector<std::string>();
    DBManager& db = DBManager::sharedInstance();
    if (std::optional<std::string> item = db.getInformationItem(KEY_GETUI_USER_TAGS)) {
        std::vector<std::string> pieces = storedTags(*item);
        // The comparison ignores order: a stored "X,Y," matches the tags Y and X, and nothing is
        // sent.
        bool same = pieces.size() == tags.size() && std::all_of(pieces.begin(), pieces.end(), [&](const std::string& piece) {
            return std::find(tags.begin(), tags.end(), piece) != tags.end();
        });
        if (same)
            return;
    }
    // The stored text changes only when the push client accepts the tags. After a failure the old
    // text stays, so the next run sees the difference and tries again.
    if (platform::PushClient::shared().setTags(tags)) {
        std::string text;
        for (const std::string& tag : tags) {
            if (!tag.empty())
                text += tag + ",";
        }
        db.saveInformationItem(KEY_GETUI_USER_TAGS, text);
        return;
    }
    // Tags can also fail to be set with no profile at hand; the event then reports user id 0.
    const UserProfile* profile = account && account->userProfile ? account->userProfile.get() : nullptr;
    platform::Analytics::shared().event(
        "getui_settag_failed",
        { platform::stringWithFormat("[User:%lld,%s][GeTui标签上传失败] %s", static_cast<long long>(profile ? profile->userId : 0),
                                     profile ? profile->cellphone.c_str() : "", UIDeviceInfo::deviceInfo().c_str()) });
}

void CloudManagerLogin::unBindGeTuiAlias()
{
    platform::dispatchAsyncMain([] {
        // A guest's identifier was not remembered, so nothing is unbound for it.
        if (std::optional<std::string> alias = rememberedAlias()) {
            platform::PushClient::shared().unbindAlias(*alias);
            rememberAlias(std::nullopt);
        }
    });
}

void CloudManagerLogin::setGeTuiClientIdReady(const std::optional<std::string>& clientId)
{
    if (!clientId)
        return;
    std::lock_guard lock(s_pushMutex);
    s_pushClientId = clientId;
}

std::optional<std::string> CloudManagerLogin::getGeTuiClientId() const
{
    std::lock_guard lock(s_pushMutex);
    return s_pushClientId;
}

void CloudManagerLogin::resetPushStateForTesting()
{
    std::lock_guard lock(s_pushMutex);
    s_pushClientId.reset();
    s_pushAlias.reset();
}

// A shorter key is used whole, and the replacement keeps the length: "ab-cd" becomes "ab_cd".
std::string CloudManagerLogin::pushAliasForSessionKey(std::string_view sessionKey)
{
    std::string alias(sessionKey.substr(0, kAliasLength));
    std::replace(alias.begin(), alias.end(), '-', '_');
    return alias;
}

std::vector<std::string> CloudManagerLogin::pushTagsForAccount(const AccountInfo& account)
{
    std::vector<std::string> tags;
    if (!account.userProfile)
        return tags;
    // A teacher whose schoolId is 12 gets the single tag "SCHOOL_USER_12"; a parent gets one for
    // each id that getChildSchoolId returns.
    if (account.userProfile->userType == kTeacherUserType) {
        tags.push_back("SCHOOL_USER_" + std::to_string(account.userProfile->schoolId));
    } else if (account.userProfile->userType == kParentUserType) {
        for (const std::string& schoolId : account.getChildSchoolId())
            tags.push_back("SCHOOL_USER_" + schoolId);
    }
    return tags;
}

bool CloudManagerLogin::logoff()
{
    CloudManager& manager = self();
    if (!manager.isLogined())
        return true;
    // The session key is needed for the request and the signed-out record, so the account is
    // fetched before it is dropped below.
    std::shared_ptr<AccountInfo> account = manager.cachedAccount();
    if (account && account->loginInfo && !account->loginInfo->sessionKey.empty()) {
        (void)HttpUtil::httpPost(ServiceAddress(manager.uriLogout())
                .withSessionKey(account->loginInfo->sessionKey)
                .str());
        AccountInfo signedOut;
        // A copy is cleared, so whoever still reads the held record keeps seeing it unchanged.
        signedOut.loginInfo = std::make_shared<LoginResultInfo>(*account->loginInfo);
        signedOut.loginInfo->sessionKey.clear();
        signedOut.loginInfo->isLogined = 0;
        DBManager::sharedInstance().saveAccountInfo(signedOut);
    }
    // Without an account or a session key, the request and the stored record are skipped, but the
    // local state is still reset from here on.
    manager.setCurrentAccount(nullptr);
    DBManager::sharedInstance().enterLogoffState();
    unBindGeTuiAlias();
    manager.setIsLogined(false);
    return true;
}

// The busy flag is separate from the one for signing in, and it is cleared before the event so
// that a receiver may sign out again.
void CloudManagerLogin::asyncLogoff()
{
    CloudManager& manager = self();
    if (!manager.tryBeginAsyncLoggingOff())
        return;
    DBManager::sharedInstance().cleanCachedListTable();
    platform::dispatchAsyncGlobal([this, &manager] {
        logoff();
        manager.setIsAsyncLoggingOff(false);
        auto lock = manager.getDelegate().lock();
        manager.getDelegate().invoke(&CloudManagerDelegate::didLogoffWithSuccess);
    });
}

}
