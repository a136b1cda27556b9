#pragma once

#include "core/model/base_model.h"

#include <string>

namespace sprout {

// The time up to which one list (of one owner) is synchronised with the
// server; one row per pair of type and dataId.
struct CachedListDataModel : BaseModel {
    int64_t dataId = 0;   // the list's owner (a class or child id), 0 for the account
    int64_t syncTime = 0; // milliseconds, as the server gave it
    std::string type;     // the list key, one of the Cached_Type_ names below
};
BOOST_DESCRIBE_STRUCT(CachedListDataModel, (BaseModel), (dataId, syncTime, type))

inline constexpr const char* Cached_Type_ChatMessage_SyncTime = "Cached_Type_ChatMessage_SyncTime";
inline constexpr const char* Cached_Type_ClassesData = "Cached_Type_ClassesData";
inline constexpr const char* Cached_Type_ChildRecordData = "Cached_Type_ChildRecordData";
inline constexpr const char* Cached_Type_ChildRecordSumData = "Cached_Type_ChildRecordSumData";
inline constexpr const char* Cached_Type_SyncData_SyncTime = "Cached_Type_SyncData_SyncTime";
inline constexpr const char* Cached_Type_PushActivity_SyncTime = "Cached_Type_PushActivity_SyncTime";
inline constexpr const char* Cached_Type_Appconfig_permissionTime = "Cached_Type_Appconfig_permissionTime";
inline constexpr const char* Cached_Type_Appconfig_AttentionTime = "Cached_Type_Appconfig_AttentionTime";
inline constexpr const char* Cached_Type_Appconfig_SchoolActivityTime = "Cached_Type_Appconfig_SchoolActivityTime";
inline constexpr const char* Cached_Type_UserMessage_ListNew_SyncTime = "Cached_Type_UserMessage_ListNew_SyncTime";

}
