#include "service/cloud_manager.h"
#include "service/http_result.h"
#include "service/request_helpers.h"

#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/model/login_result_info.h"
#include "core/store/db_manager.h"

#include <cstdlib>

namespace sprout {

DBManager& db()
{
    return DBManager::sharedInstance();
}

CloudManager& CloudManager::sharedInstance()
{
    // Never destroyed: background work may still reach it while the process
    // exits.
    static CloudManager* s_instance = [] {
        auto* instance = new CloudManager();
        AccountInfo::setCurrentAccountProvider([instance] { return instance->currentAccount(); });
        return instance;
    }();
    return *s_instance;
}

CloudManager::CloudManager() = default;

void CloudManager::addDelegate(const std::shared_ptr<CloudManagerDelegate>& receiver)
{
    m_delegates.addDelegate(receiver);
}

void CloudManager::removeDelegate(const CloudManagerDelegate* receiver)
{
    m_delegates.removeDelegate(receiver);
}

platform::MulticastDelegate<CloudManagerDelegate>& CloudManager::getDelegate()
{
    return m_delegates;
}

std::shared_ptr<AccountInfo> CloudManager::currentAccount()
{
    // A held account stays until setCurrentAccount replaces or drops it, as
    // every sign-in, sign-out and switch of account does; the store is asked
    // only while none is held, so the many callers on hot paths (a chat
    // fetch asks for the user id) cost no read of the stored account.
    std::shared_ptr<AccountInfo> held = cachedAccount();
    if (!held) {
        std::shared_ptr<AccountInfo> loaded = DBManager::sharedInstance().loadAccountInfo();
        bool signedIn = loaded && loaded->loginInfo && loaded->loginInfo->isLogined != 0;
        if (!signedIn)
            return cachedAccount();
        // The profile is filled in before the account is shared, so no
        // other thread sees it change.
        if (!loaded->userProfile)
            loaded->userProfile = DBManager::sharedInstance().loadCurrentUserProfile();
        std::lock_guard lock(m_mutex);
        if (!m_currentAccount)
            m_currentAccount = loaded;
        return m_currentAccount;
    }
    bool lacksProfile = false;
    {
        std::lock_guard lock(m_mutex);
        lacksProfile = !held->userProfile;
    }
    if (lacksProfile) {
        auto profile = DBManager::sharedInstance().loadCurrentUserProfile();
        std::lock_guard lock(m_mutex);
        if (!held->userProfile)
            held->userProfile = std::move(profile);
    }
    return held;
}

std::shared_ptr<AccountInfo> CloudManager::cachedAccount() const
{
    std::lock_guard lock(m_mutex);
    return m_currentAccount;
}

void CloudManager::setCurrentAccount(std::shared_ptr<AccountInfo> account)
{
    // Filled before the account is shared, as currentAccount would fill it
    // later while other threads read it.
    if (account && !account->userProfile)
        account->userProfile = DBManager::sharedInstance().loadCurrentUserProfile();
    std::lock_guard lock(m_mutex);
    m_currentAccount = std::move(account);
}

std::string CloudManager::getSessionKey() const
{
    std::shared_ptr<AccountInfo> account = cachedAccount();
    if (!account || !account->loginInfo || account->loginInfo->isLogined == 0)
        return {};
    return account->loginInfo->sessionKey;
}

std::string CloudManager::addressSessionKey() const
{
    std::shared_ptr<AccountInfo> account = cachedAccount();
    return account && account->loginInfo ? account->loginInfo->sessionKey : std::string();
}

int64_t CloudManager::getCurrentClassId() const
{
    std::string text = DBManager::sharedInstance().getInformationItem(KEY_CURRENT_CLASS_ID, "0");
    return std::strtoll(text.c_str(), nullptr, 10);
}

void CloudManager::changeCurrentClass(int64_t classId)
{
    DBManager::sharedInstance().saveLongInformationItem(KEY_CURRENT_CLASS_ID, classId);
    m_delegates.invoke(&CloudManagerDelegate::didCurrentClassChanged);
}

Location CloudManager::location() const
{
    std::lock_guard lock(m_mutex);
    return m_location;
}

void CloudManager::setLocation(Location location)
{
    std::lock_guard lock(m_mutex);
    m_location = location;
}

std::unique_lock<std::recursive_mutex> CloudManager::lockFacade()
{
    return std::unique_lock(m_facadeMutex);
}

bool CloudManager::requestSucceeded(int32_t status, const HttpResult& reply, CMErrorPtr* error, CMErrorText text)
{
    bool success = status >= 200 && status <= 299;
    if (error)
        *error = success ? nullptr : CMError::errorWithReply(status, reply, text);
    return success;
}

void CloudManager::handBack(HandBack how, platform::Task task)
{
    if (how == HandBack::Wait)
        platform::dispatchSyncMain(std::move(task));
    else
        platform::dispatchAsyncMain(std::move(task));
}

}
