#pragma once

#include "core/model/base_model.h"

#include <memory>
#include <string>

namespace sprout {

// The signed-in user as the server describes them.
struct UserProfile : BaseModel {
    int64_t userId = 0;   // JSON key "id"
    int64_t schoolId = 0; // school of a teacher or principal; 0 when none
    int64_t userType = 0; // 1 parent, otherwise (2) teacher
    std::string account;
    std::string displayName;
    std::string cellphone;
    std::string picture;
    int64_t gender = 0;
    int64_t lumoCurrency = 0; // balance of the reward currency
    bool schoolMaster = false; // principal of schoolId

    static std::string getPrimaryKey() { return "userId"; }
    static const KeyTable& replacedKeyFromPropertyName()
    {
        static const KeyTable table { { "userId", "id" } };
        return table;
    }

    // The stored profile of that user. Its table is never created, so this
    // yields null and callers fall back.
    static std::shared_ptr<UserProfile> getUserProfileById(int64_t userId);
};
BOOST_DESCRIBE_STRUCT(UserProfile, (BaseModel),
                      (userId, schoolId, userType, account, displayName, cellphone, picture, gender, lumoCurrency, schoolMaster))

}
