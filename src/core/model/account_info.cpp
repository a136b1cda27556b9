/*
 * Answers questions about a signed-in account from its lists of children and classes, and reaches
 * the process-wide current account through a replaceable provider function. A child leads to its
 * school in two steps: childWithId finds the child, then its classId is looked up in the class
 * list. The current child is kept as a pointer in the account and as an id in DBManager;
 * setChildModel updates both for a non-null child, while getCurrentChildSchoolId starts from the
 * stored id. The two mutexes cover the provider and the child pointer, not the public lists.
 */
#include "core/model/account_info.h"

#include "core/model/informations.h"
#include "core/store/db_manager.h"

#include "platform/foundation/open_hooks.h"

#include <algorithm>

namespace sprout {

namespace {

std::mutex s_providerMutex;
AccountInfo::CurrentAccountProvider s_provider; // guarded by s_providerMutex

}

std::shared_ptr<ClassChildModel> AccountInfo::childModel() const
{
    std::lock_guard lock(m_childMutex);
    return m_childModel;
}

void AccountInfo::setChildModel(std::shared_ptr<ClassChildModel> child)
{
    // The id goes to DBManager before the lock is taken, so m_childMutex is not held during that
    // call. A null child skips this step: the pointer below is cleared but the stored id is left
    // alone.
    if (child)
        DBManager::sharedInstance().changeCurrentChild(child->childId);
    std::lock_guard lock(m_childMutex);
    m_childModel = std::move(child);
}

bool AccountInfo::hasCurrentAccountProvider()
{
    std::lock_guard lock(s_providerMutex);
    return static_cast<bool>(s_provider);
}

namespace {

// Initialising this constant declares the hook at start-up. The lambda looks at the provider when
// it is run, so one set later is still seen; s_provider is defined earlier in this file and is
// therefore constructed first.
[[maybe_unused]] const bool kAccountProviderDeclared
    = platform::OpenHooks::shared().declare("account.currentAccountProvider", [] { return AccountInfo::hasCurrentAccountProvider(); });

}

void AccountInfo::setCurrentAccountProvider(CurrentAccountProvider provider)
{
    std::lock_guard lock(s_providerMutex);
    s_provider = std::move(provider);
}

std::shared_ptr<AccountInfo> AccountInfo::currentAccount()
{
    CurrentAccountProvider provider;
    {
        // The provider is copied under the lock and called after its release, so a provider that
        // itself uses these static functions does not deadlock on the non-recursive mutex.
        std::lock_guard lock(s_providerMutex);
        provider = s_provider;
    }
    return provider ? provider() : nullptr;
}

std::shared_ptr<AccountInfo> AccountInfo::getAccountInfoWithLoginResponse(const LoginResponse& response)
{
    auto account = std::make_shared<AccountInfo>();
    // Without a sign-in result the profile stays null and both lists stay empty, but an account is
    // still returned.
    if (const auto& result = response.userLoginResult) {
        account->userProfile = result->userProfile;
        account->children = result->children;
        account->classes = result->classes;
    }
    account->loginInfo = LoginResultInfo::getLoginResultInfoWithUserLoginResultInfo(response.userLoginResult);
    account->inviteLoginResult = response.invitedLoginResult;
    return account;
}

void AccountInfo::changeCurrentChildWithChildId(int64_t childId)
{
    if (auto account = currentAccount())
        account->setChildModel(account->childWithId(childId));
}

std::shared_ptr<ClassChildModel> AccountInfo::childWithId(int64_t childId) const
{
    for (const auto& child : children) {
        if (child && child->childId == childId)
            return child;
    }
    return nullptr;
}

std::vector<std::shared_ptr<ClassChildModel>> AccountInfo::getNotInClassChild() const
{
    std::vector<std::shared_ptr<ClassChildModel>> list;
    for (const auto& child : children) {
        if (child && !child->isInClass())
            list.push_back(child);
    }
    return list;
}

bool AccountInfo::isMyChild(int64_t childId) const
{
    // A teacher's sign-in lists the children of the classes taught, which is
    // what puts the teacher in a class; they are in the teacher's care, not
    // the teacher's family, so none of them is the teacher's own.
    if (userProfile && (userProfile->userType == 2 || userProfile->userType == 3))
        return false;
    // An account without a profile also gets here, and the list alone decides.
    return childWithId(childId) != nullptr;
}

bool AccountInfo::isInClass() const
{
    return std::any_of(children.begin(), children.end(), [](const auto& child) { return child && child->isInClass(); });
}

bool AccountInfo::isInClass(int64_t childId) const
{
    auto child = childWithId(childId);
    return child && child->isInClass();
}

int64_t AccountInfo::getChildSchoolId(int64_t childId) const
{
    auto child = childWithId(childId);
    // 0 stands both for an unknown child and for a child whose class is not in the list.
    return child ? getSchoolIdWithClassId(child->classId) : 0;
}

int64_t AccountInfo::getCurrentChildSchoolId() const
{
    return getChildSchoolId(DBManager::sharedInstance().getCurrentChildId());
}

std::vector<std::string> AccountInfo::getChildSchoolId() const
{
    std::vector<std::string> schools;
    for (const auto& child : children) {
        if (!child)
            continue;
        // Children in classes 11, 12 and 13 of schools 5, 5 and 7 give "5", "7"; a child whose
        // class is not listed adds nothing.
        for (const auto& cls : classes) {
            if (!cls || cls->classId != child->classId)
                continue;
            std::string school = std::to_string(cls->schoolId);
            if (std::find(schools.begin(), schools.end(), school) == schools.end())
                schools.push_back(std::move(school));
        }
    }
    return schools;
}

int64_t AccountInfo::getSchoolIdWithClassId(int64_t classId) const
{
    for (const auto& cls : classes) {
        if (cls && cls->classId == classId)
            return cls->schoolId;
    }
    return 0;
}

std::vector<std::shared_ptr<SimpleClassModel>> AccountInfo::getSimpleClassModelWithSchoolId(int64_t schoolId) const
{
    std::vector<std::shared_ptr<SimpleClassModel>> list;
    for (const auto& cls : classes) {
        if (cls && cls->schoolId == schoolId)
            list.push_back(cls);
    }
    return list;
}

int64_t AccountInfo::getCurrentUserId() const
{
    auto account = currentAccount();
    if (!account)
        return 0;
    // A profile takes precedence over the sign-in row, even if its userId is 0.
    if (account->userProfile)
        return account->userProfile->userId;
    return account->loginInfo ? account->loginInfo->userId : 0;
}

}
