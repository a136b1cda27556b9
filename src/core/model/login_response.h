#pragma once

#include "core/model/base_model.h"
#include "core/model/class_child_model.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"

#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The invitation that came with a sign-in reply.
struct InvitedLoginResult : BaseModel {
    int64_t inviterId = 0;
    std::string inviteMessage;
};
BOOST_DESCRIBE_STRUCT(InvitedLoginResult, (BaseModel), (inviterId, inviteMessage))

// The user part of the sign-in reply and of the full sync reply; its
// updateTime is the update time of the user's data.
struct UserLoginResult : BaseModel {
    std::string account;
    std::string sessionKey;
    std::vector<std::shared_ptr<ClassChildModel>> children;
    std::vector<std::shared_ptr<SimpleClassModel>> classes;
    std::shared_ptr<UserProfile> userProfile;

    // A new result from the stored account: profile, children and classes of
    // loadAccountInfo, session key and account of its row.
    static std::shared_ptr<UserLoginResult> getCurrentDBMUserLoinResult();
};
BOOST_DESCRIBE_STRUCT(UserLoginResult, (BaseModel), (account, sessionKey, children, classes, userProfile))

// The sign-in reply.
struct LoginResponse : BaseModel {
    std::shared_ptr<InvitedLoginResult> invitedLoginResult;
    std::shared_ptr<UserLoginResult> userLoginResult;
    std::string loginType; // the kind of sign-in; "USER_LOGIN" for a stored session key
};
BOOST_DESCRIBE_STRUCT(LoginResponse, (BaseModel), (invitedLoginResult, userLoginResult, loginType))

}
