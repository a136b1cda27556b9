#include "core/store/table_list.h"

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
#include "core/model/user_tables.h"

namespace sprout {

// The lists are never destroyed: background work may still open a file while
// the process exits.

const std::vector<const ModelDescription*>& systemTables()
{
    static const auto& tables = *new std::vector<const ModelDescription*> {
        &describeModel<LoginResultInfo>(),
        &describeModel<SystemInfo>(),
        &describeModel<VersionInfo>(),
    };
    return tables;
}

const std::vector<const ModelDescription*>& userTables()
{
    static const auto& tables = *new std::vector<const ModelDescription*> {
        &describeModel<ClassGroupMenu>(),
        &describeModel<ChatMsg>(),
        &describeModel<PeerChatMenu>(),
        &describeModel<VipPermission>(),
        &describeModel<SchoolActivity>(),
        &describeModel<UserDataSum>(),
        &describeModel<CachedListDataModel>(),
        &describeModel<LaunchAdResponse>(),
        &describeModel<Informations>(),
        &describeModel<ChildShow>(),
        &describeModel<MuteNotification>(),
        &describeModel<UserMessage>(),
        &describeModel<DiscoverCache>(),
        &describeModel<ChatContactsUserModel>(),
        &describeModel<ShareContactsModel>(),
        &describeModel<SimpleUserModel>(),
        &describeModel<ChildRecordPicture>(),
        &describeModel<ChildRecord>(),
        &describeModel<ChildRecordSummary>(),
        &describeModel<ChildProfile>(),
    };
    return tables;
}

const std::vector<std::string>& userIndexes()
{
    // Opening a conversation reads its newest messages by addressee (a class,
    // or the other user of a private conversation) and, for a private one,
    // also by sender; a chat fetch asks for the newest update. Without these
    // each scans every stored message; so would the inbox's reads.
    static const auto& indexes = *new std::vector<std::string> {
        "create index if not exists ChatMsg_conversation on ChatMsg (receiverType, receiverId, sendTime)",
        "create index if not exists ChatMsg_sender on ChatMsg (receiverType, senderId, sendTime)",
        "create index if not exists ChatMsg_update on ChatMsg (updateTime)",
        // The inbox reads one category's unread messages, its newest page and
        // the pages below an id, and clears the unread marks of a category.
        "create index if not exists UserMessage_category on UserMessage (category, userMessageId)",
        "create index if not exists UserMessage_unread on UserMessage (category, unread, userMessageId)",
    };
    return indexes;
}

}
