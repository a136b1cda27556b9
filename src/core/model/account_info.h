#pragma once

#include "core/model/class_child_model.h"
#include "core/model/login_response.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sprout {

// The signed-in account in memory; on disk it is the LoginResultInfo row.
// Never stored as such.
class AccountInfo {
public:
    std::shared_ptr<LoginResultInfo> loginInfo;
    std::shared_ptr<UserProfile> userProfile;
    std::vector<std::shared_ptr<ClassChildModel>> children;
    std::vector<std::shared_ptr<SimpleClassModel>> classes;
    std::shared_ptr<InvitedLoginResult> inviteLoginResult; // only from a sign-in reply

    // The current child. Setting it stores the child's id as the item
    // KEY_CURRENT_CHILD_ID (nothing is stored for null).
    std::shared_ptr<ClassChildModel> childModel() const;
    void setChildModel(std::shared_ptr<ClassChildModel> child);

    // The service's current account, supplied by the service layer through
    // setCurrentAccountProvider; null while no provider is set.
    using CurrentAccountProvider = std::function<std::shared_ptr<AccountInfo>()>;
    static void setCurrentAccountProvider(CurrentAccountProvider provider);
    static bool hasCurrentAccountProvider();
    static std::shared_ptr<AccountInfo> currentAccount();

    static std::shared_ptr<AccountInfo> getAccountInfoWithLoginResponse(const LoginResponse& response);
    // Sets the current child of the current account to its child of that id
    // (null when it has none).
    static void changeCurrentChildWithChildId(int64_t childId);

    std::vector<std::shared_ptr<ClassChildModel>> getNotInClassChild() const;
    // Whether the child is of the account's family: one of its children, on
    // a parent's account.
    bool isMyChild(int64_t childId) const;
    bool isInClass() const;
    bool isInClass(int64_t childId) const;
    int64_t getChildSchoolId(int64_t childId) const;
    int64_t getCurrentChildSchoolId() const;
    // Each school of the children's classes once, as "%ld" texts, in the
    // order met.
    std::vector<std::string> getChildSchoolId() const;
    int64_t getSchoolIdWithClassId(int64_t classId) const;
    std::vector<std::shared_ptr<SimpleClassModel>> getSimpleClassModelWithSchoolId(int64_t schoolId) const;
    // The user id of the current account, whatever account it is called on;
    // 0 when there is none.
    int64_t getCurrentUserId() const;

private:
    std::shared_ptr<ClassChildModel> childWithId(int64_t childId) const;

    mutable std::mutex m_childMutex;
    // guarded by m_childMutex
    std::shared_ptr<ClassChildModel> m_childModel;
};

}
