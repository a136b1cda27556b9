// The descriptions of the stored record classes, built here once instead of
// in every unit that saves or loads one. A record class the store is asked
// about needs its line here; without it the build stops at the link with an
// undefined describeModel<Class>().

#include "core/model/model_description_impl.h"

#include "core/model/cached_list_data_model.h"
#include "core/model/chat_records.h"
#include "core/model/child_records.h"
#include "core/model/class_child_model.h"
#include "core/model/discover_records.h"
#include "core/model/informations.h"
#include "core/model/login_result_info.h"
#include "core/model/member_records.h"
#include "core/model/sync_records.h"
#include "core/model/system_info.h"
#include "core/model/topic_records.h"
#include "core/model/user_profile.h"
#include "core/model/user_tables.h"

namespace sprout {

// The system database's tables.
template const ModelDescription& describeModel<LoginResultInfo>();
template const ModelDescription& describeModel<LoginInfo>();
template const ModelDescription& describeModel<SystemInfo>();
template const ModelDescription& describeModel<VersionInfo>();

// The user database's tables.
template const ModelDescription& describeModel<ClassGroupMenu>();
template const ModelDescription& describeModel<ChatMsg>();
template const ModelDescription& describeModel<PeerChatMenu>();
template const ModelDescription& describeModel<VipPermission>();
template const ModelDescription& describeModel<SchoolActivity>();
template const ModelDescription& describeModel<UserDataSum>();
template const ModelDescription& describeModel<CachedListDataModel>();
template const ModelDescription& describeModel<LaunchAdResponse>();
template const ModelDescription& describeModel<Informations>();
template const ModelDescription& describeModel<ChildShow>();
template const ModelDescription& describeModel<MuteNotification>();
template const ModelDescription& describeModel<UserMessage>();
template const ModelDescription& describeModel<DiscoverCache>();
template const ModelDescription& describeModel<ChatContactsUserModel>();
template const ModelDescription& describeModel<ShareContactsModel>();
template const ModelDescription& describeModel<SimpleUserModel>();
template const ModelDescription& describeModel<ChildRecordPicture>();
template const ModelDescription& describeModel<ChildRecord>();
template const ModelDescription& describeModel<ChildRecordSummary>();
template const ModelDescription& describeModel<ChildProfile>();
template const ModelDescription& describeModel<UserProfile>();

}
