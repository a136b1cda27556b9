#pragma once

#include "core/model/base_model.h"

#include <memory>
#include <string>

namespace sprout {

struct UserLoginResult;

// The stored sign-in: at most one row of the system database.
struct LoginResultInfo : BaseModel {
    std::string account;
    std::string sessionKey;      // empty after sign-out
    std::string userProfileJson; // the UserProfile as JSON text under its JSON keys
    std::string childrenJson;    // JSON array of texts, each one child's JSON text
    std::string classesJson;     // JSON array of texts, each one class's JSON text
    int64_t userId = 0;          // chooses the user database file
    int64_t isLogined = 0;       // 1 while signed in

    static bool isInSystemDB() { return true; }

    // Null for a null argument; else the stored row (or a new record) with
    // isLogined 1 and the account, session key, profile, children, classes
    // and user id of `result`. Not saved here.
    static std::shared_ptr<LoginResultInfo> getLoginResultInfoWithUserLoginResultInfo(const std::shared_ptr<UserLoginResult>& result);
};
BOOST_DESCRIBE_STRUCT(LoginResultInfo, (BaseModel), (account, sessionKey, userProfileJson, childrenJson, classesJson, userId, isLogined))

// The login record of an earlier layout. Its table is never created; a
// system file of an earlier version may still hold it.
struct LoginInfo : BaseModel {
    int64_t userId = 0;
    int64_t deviceId = 0;
    int64_t teacherInviteId = 0;
    int64_t userInviteId = 0;
    bool hasChild = false;
    int64_t isLogined = 0;
    int64_t inviteStatus = 0;
    std::string sessionKey;
    std::string server;
    std::string inviteFamilyPhone;
    std::string schoolAdminUrl;
    std::string inviteMessage;

    static bool isInSystemDB() { return true; }
    static std::string getPrimaryKey() { return "userId"; }
};
BOOST_DESCRIBE_STRUCT(LoginInfo, (BaseModel),
                      (userId, deviceId, teacherInviteId, userInviteId, hasChild, isLogined, inviteStatus, sessionKey, server,
                       inviteFamilyPhone, schoolAdminUrl, inviteMessage))

}
