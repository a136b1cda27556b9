#pragma once

// The synchronisation traffic: the sync check's body and reply, the
// application configuration, school activities (a table of the user
// database), the pop-up promotion and the push client's events.

#include "core/model/base_model.h"
#include "core/model/cached_list_data_model.h"
#include "core/model/user_tables.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The body of the sync check: the stored sync time of each list.
struct CheckDataModel {
    int64_t userAttention = 0;
    int64_t appPermission = 0;
    int64_t schoolActivity = 0;
    int64_t userMessage = 0;
    int64_t chatMessage = 0;
    // One entry per class of the account; unset (left out of the body) when
    // the account has no class.
    std::optional<std::vector<std::shared_ptr<CachedListDataModel>>> classesData;
};
BOOST_DESCRIBE_STRUCT(CheckDataModel, (), (userAttention, appPermission, schoolActivity, userMessage, chatMessage, classesData))

// The reply of the sync check: which lists changed.
struct CheckSyncData {
    bool userAttention = false;
    bool appPermission = false;
    bool schoolActivity = false;
    bool userMessage = false;
    bool chatMessage = false;
    nlohmann::json childrenData;         // not read
    std::vector<int64_t> classesData;    // classes whose data changed
};
BOOST_DESCRIBE_STRUCT(CheckSyncData, (), (userAttention, appPermission, schoolActivity, userMessage, chatMessage, childrenData, classesData))

// An activity of a kindergarten, shown as a banner under the class-group
// menu (activities with an empty picture are not shown).
struct SchoolActivity : BaseModel {
    std::string location; // web address opened by a tap
    std::string picture;
    std::string title;
    int64_t schoolId = 0;

    // The stored activities of the current class's school, in table order;
    // empty when there are none.
    static std::vector<std::shared_ptr<SchoolActivity>> getCurrentSchoolActivity();
};
BOOST_DESCRIBE_STRUCT(SchoolActivity, (BaseModel), (location, picture, title, schoolId))

// The reply of the application-configuration request.
struct AppConfig : BaseModel {
    std::vector<std::shared_ptr<VipPermission>> appPermissions;
    nlohmann::json discovers; // not read
    std::vector<std::shared_ptr<SchoolActivity>> schoolActivities;
    std::shared_ptr<UserDataSum> userDataSum;
    int64_t userFeedbackReplyCount = 0;
    int64_t userFeedbackReplyUpdateTime = 0;
    int64_t permissionTime = 0;
    int64_t schoolActivityTime = 0;
    int64_t attentionSyncTime = 0;
};
BOOST_DESCRIBE_STRUCT(AppConfig, (BaseModel),
                      (appPermissions, discovers, schoolActivities, userDataSum, userFeedbackReplyCount, userFeedbackReplyUpdateTime,
                       permissionTime, schoolActivityTime, attentionSyncTime))

// The pop-up promotion offered after start. `type` "WEB": `data` is a web
// address; "POST": `data` is a topic post's id.
struct AppPush : BaseModel {
    int64_t activityId = 0;
    std::string type;
    std::string data;
    std::string picture;
};
BOOST_DESCRIBE_STRUCT(AppPush, (BaseModel), (activityId, type, data, picture))

// One event of a pass-through message of the push client ("SYNC_CHAT_MSG",
// "SYNC_DATA", "CLASS_MOMENT_UPDATE", ...); one without a type is ignored.
struct Event {
    std::string type;
    int64_t timestamp = 0;
    std::string content;    // a keyword or a JSON text
    std::string additional; // a JSON text
};
BOOST_DESCRIBE_STRUCT(Event, (), (type, timestamp, content, additional))

// A batch of events for a web-socket channel.
struct WebSocketNotification {
    int64_t count = 0;
    std::vector<std::shared_ptr<Event>> events;
};
BOOST_DESCRIBE_STRUCT(WebSocketNotification, (), (count, events))

}
