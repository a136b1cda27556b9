#include "core/store/table_list.h"

#include "core/model/cached_list_data_model.h"
#include "core/model/informations.h"
#include "core/model/login_result_info.h"
#include "core/model/system_info.h"
#include "core/model/user_tables.h"

namespace sprout {

const std::vector<const ModelDescription*>& systemTables()
{
    static const std::vector<const ModelDescription*> tables {
        &describeModel<LoginResultInfo>(),
        &describeModel<SystemInfo>(),
        &describeModel<VersionInfo>(),
    };
    return tables;
}

// The user list keeps its order as record classes are added: ClassGroupMenu,
// ChatMsg, PeerChatMenu, VipPermission, SchoolActivity, UserDataSum,
// CachedListDataModel, LaunchAdResponse, Informations, ChildShow,
// MuteNotification, UserMessage, DiscoverCache, ChatContactsUserModel,
// ShareContactsModel, SimpleUserModel.
const std::vector<const ModelDescription*>& userTables()
{
    static const std::vector<const ModelDescription*> tables {
        &describeModel<VipPermission>(),
        &describeModel<UserDataSum>(),
        &describeModel<CachedListDataModel>(),
        &describeModel<LaunchAdResponse>(),
        &describeModel<Informations>(),
        &describeModel<MuteNotification>(),
    };
    return tables;
}

}
