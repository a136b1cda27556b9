#pragma once

// Small per-user tables filled by the sign-in and the sync.

#include "core/model/base_model.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// The user's social counters (one row).
struct UserDataSum : BaseModel {
    int64_t attentionMoment = 0;  // new posts of followed users
    int64_t myFansAddCount = 0;   // new followers
    int64_t myAttentionCount = 0; // users followed
    int64_t myFansCount = 0;      // followers
    int64_t levelCount = 0;       // level
    int64_t levelAddCount = 0;    // level gained

    // Loads the row, sets its updateTime, empties the table and saves the row
    // again; nothing when there is no row.
    static void resetUpdateTime(int64_t updateTime);
};
BOOST_DESCRIBE_STRUCT(UserDataSum, (BaseModel), (attentionMoment, myFansAddCount, myAttentionCount, myFansCount, levelCount, levelAddCount))

// A per-school feature switch and reward task (one row per feature).
struct VipPermission : BaseModel {
    std::string desc;
    std::string keyword; // the feature's key, such as "CLASS_GROUP"
    int64_t open = 0;    // 1 when open for the school
    int64_t free = 0;    // non-zero when free of charge
    std::string keyName; // the task's key in a currency push
    std::string range;
    int64_t indexNum = 0; // position in the task menu
    int64_t currency = 0; // reward for the task
    bool todayDone = false;
    int64_t schoolId = 0;

    // True when a row of that keyword exists and its open is 1.
    static bool isVipOpen(std::string_view keyword);
};
BOOST_DESCRIBE_STRUCT(VipPermission, (BaseModel), (desc, keyword, open, free, keyName, range, indexNum, currency, todayDone, schoolId))

// A chat notification setting.
struct MuteNotification : BaseModel {
    std::string value;   // "TRUE" when the conversation's notifications are off
    std::string keyword; // contains "CLASS_GROUP" or "TEACHER_GROUP" for the groups
};
BOOST_DESCRIBE_STRUCT(MuteNotification, (BaseModel), (value, keyword))

// The launch advert (at most one row).
struct LaunchAdResponse : BaseModel {
    int64_t launchADId = 0; // JSON key "id"
    bool opened = false;    // the advert is switched on
    std::string picture;    // image address
    std::string url;        // the page the advert opens

    static const KeyTable& replacedKeyFromPropertyName()
    {
        static const KeyTable table { { "launchADId", "id" } };
        return table;
    }

    static std::shared_ptr<LaunchAdResponse> getLaunchADResponse();
    static bool launchADImageIsOpened();
    // The bytes of the image file "startPage" in the caches folder, or
    // nullopt when there is none.
    static std::optional<std::vector<uint8_t>> loadLaunchADImage();
};
BOOST_DESCRIBE_STRUCT(LaunchAdResponse, (BaseModel), (launchADId, opened, picture, url))

}
