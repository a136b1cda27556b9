#include "core/model/chat_records.h"

#include "core/store/db_manager.h"

namespace sprout {

const KeyTable& ChatMsg::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "msgId", "id" } };
    return table;
}

bool ChatMsg::setAudioPlayed(int64_t msgId)
{
    return DBManager::sharedInstance().updateTableData<ChatMsg>({ "audioIsRead = ?", { kAudioPlayed } }, { " msgId = ?", { msgId } });
}

std::vector<std::shared_ptr<ClassGroupMenu>> ClassGroupMenu::loadClassGroupMenuWithClassId(int64_t classId)
{
    // The private chats, the teachers' group chat and a school-wide recipe
    // row are stored once under class 0 and belong to every class's menu.
    return DBManager::sharedInstance().loadTableData<ClassGroupMenu>(
        { " where classId = ? or (menuId in (8,11,5) and classId = 0) order by time desc, menuId asc", { classId } });
}

int64_t ClassGroupMenu::getNotificationCountWithClassId(int64_t classId)
{
    int64_t count = 0;
    for (const auto& row : loadClassGroupMenuWithClassId(classId))
        count += row->notificationCount;
    return count;
}

}
