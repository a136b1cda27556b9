/*
 * Defines a name-and-text record of the user database and the names its items go by. Code that
 * needs an item passes a name to the lookup and converts the text itself. Writers and readers
 * share these constants, so both reach the same row.
 */
#pragma once

#include "core/model/base_model.h"

#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// A named item of the user database: current ids, counters, timestamps and a
// few cached texts, always stored as text.
struct Informations : BaseModel {
    std::string itemName;
    // A number filled in through the JSON mapper arrives as its decimal text and a Boolean as "1"
    // or "0", so 12 becomes "12".
    std::string itemValue;

    // createModelFromDic compares this text with the field names, so it has to match itemName
    // exactly; that field is then read from the dictionary's "id" entry.
    static std::string getPrimaryKey() { return "itemName"; }

    // The item's text, or nullopt when there is none.
    static std::optional<std::string> getValueByName(std::string_view itemName);
};
BOOST_DESCRIBE_STRUCT(Informations, (BaseModel), (itemName, itemValue))

// Item names.
inline constexpr const char* KEY_CURRENT_CHILD_ID = "KEY_CURRENT_CHILD_ID";
inline constexpr const char* KEY_CURRENT_CLASS_ID = "KEY_CURRENT_CLASS_ID";
inline constexpr const char* KEY_DB_CREATE_TIMESTAMP = "KEY_DB_CREATE_TIMESTAMP";
inline constexpr const char* KEY_LAST_CHAT_MSG_TIMESTAMP = "KEY_LAST_CHAT_MSG_TIMESTAMP";
inline constexpr const char* KEY_TAB_CLASS_GROUP_BADGE = "KEY_TAB_CLASS_GROUP_BADGE";
inline constexpr const char* KEY_TAB_CLASS_GROUP_EXCEPT_CURRENT_BADGE = "KEY_TAB_CLASS_GROUP_EXCEPT_CURRENT_BADGE";
inline constexpr const char* KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT = "KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT";
inline constexpr const char* KEY_USERCONFIG_UPDATETIME = "KEY_USERCONFIG_UPDATETIME";
inline constexpr const char* KEY_TEACHERFIRSTPAGE_UPDATETIME = "KEY_TEACHERFIRSTPAGE_UPDATETIME";
// The text is the stored item name, so changing its spelling would leave a row saved under it
// unfound.
inline constexpr const char* KEY_TEACHERFIRSTPAHE_CACHE = "KEY_TEACHERFIRSTPAHE_CACHE";
inline constexpr const char* KEY_SCHOOLMASTERFIRSTPAGE_UPDATETIME = "KEY_SCHOOLMASTERFIRSTPAGE_UPDATETIME";
inline constexpr const char* KEY_SCHOOLMASTERFIRSTPAHE_CACHE = "KEY_SCHOOLMASTERFIRSTPAHE_CACHE";
inline constexpr const char* KEY_GETUI_USER_TAGS = "KEY_GETUI_USER_TAGS";
inline constexpr const char* Time_UserRelative = "Time_UserRelative";
inline constexpr const char* Time_ChatContactsUser = "Time_ChatContactsUser";
inline constexpr const char* Time_ShareContactsModel = "Time_ShareContactsModel";
inline constexpr const char* KEY_DB_USERMSG_UNREAD_COUNT = "KEY_DB_USERMSG_UNREAD_COUNT";
inline constexpr const char* KEY_TOPIC_STRING = "KEY_TOPIC_STRING";
inline constexpr const char* KEY_NOTIFICATION_ENABLE_TIP = "KEY_NOTIFICATION_ENABLE_TIP";
inline constexpr const char* KEY_LOCATION_ENABLE_TIP = "KEY_LOCATION_ENABLE_TIP";
inline constexpr const char* KEY_USER_HELP_LAST_TIMESTAMP = "KEY_USER_HELP_LAST_TIMESTAMP";

}
