#pragma once

// What the benchmarks that open screens or read the store set up alike: an
// account stored and held as signed in, as on a device that signed in
// before, with its classes.

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct BenchAccount {
    int64_t userId { 500 };
    std::string displayName {};
    std::vector<int64_t> classIds {};
    // The school of every class.
    int64_t schoolId { 0 };
};

inline std::shared_ptr<AccountInfo> signInBenchAccount(const BenchAccount& who)
{
    auto account = std::make_shared<AccountInfo>();
    account->loginInfo = std::make_shared<LoginResultInfo>();
    account->loginInfo->sessionKey = "BENCH";
    account->loginInfo->userId = who.userId;
    account->loginInfo->isLogined = 1;
    UserProfile profile;
    profile.userId = who.userId;
    profile.displayName = who.displayName;
    account->loginInfo->userProfileJson = JSONString(profile);
    (void)DBManager::sharedInstance().saveAccountInfo(*account);
    account->userProfile = std::make_shared<UserProfile>(profile);
    for (int64_t classId : who.classIds) {
        auto cls = std::make_shared<SimpleClassModel>();
        cls->classId = classId;
        cls->schoolId = who.schoolId;
        account->classes.push_back(cls);
    }
    CloudManager::sharedInstance().setCurrentAccount(account);
    return account;
}

}
