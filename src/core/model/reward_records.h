#pragma once

// Rewards for recommending kindergartens, with the bank card they are paid
// to, and the school's recruitment class.

#include "core/model/base_model.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sprout {

// The user's reward account and bank card.
struct UserInfo {
    int64_t userId = 0;
    int64_t bonus = 0;
    std::string recommendCode;
    std::string reallyName; // the card holder
    std::string bankCard;   // digits only
    std::string bankName;
    std::string verificationCode; // confirms a binding
};
BOOST_DESCRIBE_STRUCT(UserInfo, (), (userId, bonus, recommendCode, reallyName, bankCard, bankName, verificationCode))

// The current reward campaign.
struct BonusActivity {
    std::string activityContent;
    std::string activityTitle;
};
BOOST_DESCRIBE_STRUCT(BonusActivity, (), (activityContent, activityTitle))

// The user's reward summary.
struct UserBonusProfile {
    std::shared_ptr<UserInfo> userInfo;
    int64_t stockBonus = 0;
    int64_t recommendCount = 0;
    int64_t successRecommendCount = 0;
    std::string recommendContent;
    std::string recommendTitle;
    std::string recommendUrl;
    std::string recommendMsg;
    std::shared_ptr<BonusActivity> bonusActivity; // null when the reply has none
};
BOOST_DESCRIBE_STRUCT(UserBonusProfile, (),
                      (userInfo, stockBonus, recommendCount, successRecommendCount, recommendContent, recommendTitle, recommendUrl,
                       recommendMsg, bonusActivity))

// The settlement state in which an entry can be tapped.
inline constexpr const char* kBonusCanApply = "CAN_APPLY";

// One recommended school and its reward.
struct UserBonus : BaseModel {
    int64_t bonusId = 0; // JSON key "id"; the settlement request and the list cursor
    int64_t createTime = 0;
    int64_t userId = 0;
    int64_t schoolId = 0;
    std::string schoolName;
    std::string status; // "CHECK", "CHECK_SUCCESS", "NO_APPLY", "CAN_APPLY", ...
    int64_t schoolChildNum = 0;
    int64_t registerChildNum = 0;
    int64_t bonus = 0; // in the system's coins
    std::string remark;

    static const KeyTable& replacedKeyFromPropertyName();

    // The text the screens show for the state; empty for an unknown state.
    std::string statusText() const;
};
BOOST_DESCRIBE_STRUCT(UserBonus, (BaseModel),
                      (bonusId, createTime, userId, schoolId, schoolName, status, schoolChildNum, registerChildNum, bonus, remark))

// Values of RecruitClass::recruitClassId in a save.
inline constexpr int64_t kCloseRecruitment = -1;
inline constexpr int64_t kOpenRecruitment = 0;

// The school's recruitment class.
struct RecruitClass {
    int64_t recruitClassId = 0; // above 0 while recruitment is open
    int64_t joinClassId = 0;
    std::string joinClassName;

    bool isRecruiting() const { return recruitClassId > 0; }
};
BOOST_DESCRIBE_STRUCT(RecruitClass, (), (recruitClassId, joinClassId, joinClassName))

}
