// The class-group menu: its rows per class, tip counts, previews of chat
// messages and the class-group tab badge.
#include "service/cloud_manager_class_group.h"
#include "service/cloud_manager.h"
#include "service/request_helpers.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/informations.h"
#include "core/model/member_records.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace sprout {

namespace {

struct MenuEntry {
    int64_t menuId;
    const char* title; // null: the row gets neither title nor content
};

constexpr std::array kMenuTable {
    MenuEntry { 1, "班级群" },
    MenuEntry { 2, "班级公告" },
    MenuEntry { 3, "周联系册" },
    MenuEntry { 4, "宝贝课程表" },
    MenuEntry { 5, "营养食谱" },
    MenuEntry { 6, "班级相册" },
    MenuEntry { 8, "私聊空间" },
    MenuEntry { 9, "班级成员" },
    MenuEntry { 10, "考勤记录" },
    MenuEntry { 11, nullptr },
    MenuEntry { 12, "绘本阅读" },
};

// Creation order of a class's rows; each goes to the front of the list.
constexpr std::array<int64_t, 10> kCreationOrder { 8, 6, 5, 4, 3, 9, 2, 1, 10, 12 };

constexpr int64_t kPrivateChatMenu = static_cast<int64_t>(ClassGroupMenuId::PrivateChat);
constexpr int64_t kTeacherChatMenu = static_cast<int64_t>(ClassGroupMenuId::TeacherChat);
constexpr int64_t kClassChatMenu = static_cast<int64_t>(ClassGroupMenuId::ClassChat);

const MenuEntry* menuEntry(int64_t menuId)
{
    auto it = std::find_if(kMenuTable.begin(), kMenuTable.end(), [menuId](const MenuEntry& e) { return e.menuId == menuId; });
    return it == kMenuTable.end() ? nullptr : &*it;
}

int64_t capped(int64_t count)
{
    return std::min(count, kMaxTipCount);
}

Condition classMenusWithSharedRows(int64_t classId)
{
    return { " where classId = ? or (menuId in (?,?,?) and classId = 0) order by time desc, menuId asc",
             { classId, kPrivateChatMenu, kTeacherChatMenu, static_cast<int64_t>(ClassGroupMenuId::Recipe) } };
}

void saveItemText(std::string_view name, std::string_view value)
{
    db().saveInformationItem(name, value);
}

// A conversation's entry shows its last message; without one its preview is
// emptied and its time kept.
template <class Row>
void showLastMessage(Row& row, const ChatMsg* message, std::string preview)
{
    row.content = std::move(preview);
    if (message)
        row.time = message->sendTime;
}

}

CloudManager& CloudManagerClassGroup::self()
{
    return static_cast<CloudManager&>(*this);
}

int64_t CloudManagerClassGroup::signedInUserId()
{
    auto account = self().currentAccount();
    if (!account)
        return 0;
    if (account->userProfile)
        return account->userProfile->userId;
    return account->loginInfo ? account->loginInfo->userId : 0;
}

std::shared_ptr<ClassGroupMenu> CloudManagerClassGroup::generateMenu(int64_t menuId)
{
    auto menu = std::make_shared<ClassGroupMenu>();
    menu->menuId = menuId;
    const MenuEntry* entry = menuEntry(menuId);
    if (entry && entry->title) {
        menu->title = entry->title;
        menu->content = "";
    }
    return menu;
}

std::shared_ptr<ClassGroupMenu> CloudManagerClassGroup::_loadClassGroupMenu(int64_t menuId, int64_t forClass)
{
    auto lock = self().lockFacade();
    const Condition condition { " where menuId = ? and classId = ?", { menuId, forClass } };
    auto rows = db().loadTableData<ClassGroupMenu>(condition);
    if (!rows.empty()) {
        for (size_t i = 1; i < rows.size(); ++i)
            (void)db().cleanTableDataPrimaryKey<ClassGroupMenu>(rows[i]->rowid);
        return rows.front();
    }
    auto menu = generateMenu(menuId);
    menu->classId = forClass;
    (void)db().saveData(*menu);
    // Read back so the row id is known and later saves replace this row.
    auto stored = db().loadTableFirstData<ClassGroupMenu>(condition);
    return stored ? stored : menu;
}

OptionalRecordList<ClassGroupMenu> CloudManagerClassGroup::createClassGroupMenu(int64_t classId)
{
    if (classId == 0)
        return std::nullopt;
    RecordList<ClassGroupMenu> list;
    for (int64_t menuId : kCreationOrder) {
        int64_t owner = menuId == kPrivateChatMenu ? 0 : classId;
        list.insert(list.begin(), _loadClassGroupMenu(menuId, owner));
    }
    _updateClassGroupTabBadge();
    return list;
}

RecordList<ClassGroupMenu> CloudManagerClassGroup::loadClassGroupMenu(int64_t classId)
{
    auto rows = db().loadTableData<ClassGroupMenu>(classMenusWithSharedRows(classId));
    RecordList<ClassGroupMenu> kept;
    for (const auto& row : rows) {
        if (row->menuId == kPrivateChatMenu || MyHelper::isClassGroupMenuOpen(row->menuId))
            kept.push_back(row);
    }
    if (!rows.empty())
        _updateClassGroupTabBadge();
    return kept;
}

void CloudManagerClassGroup::asyncLoadCurrentClassGroupMenu(std::function<void(RecordList<ClassGroupMenu>)> completion)
{
    m_menuQueue.async([completion = std::move(completion)]() mutable {
        auto& manager = CloudManager::sharedInstance();
        auto rows = manager.loadClassGroupMenu(manager.getCurrentClassId());
        platform::dispatchAsyncMain([completion = std::move(completion), rows = std::move(rows)]() mutable {
            if (completion)
                completion(std::move(rows));
        });
    });
}

int64_t CloudManagerClassGroup::loadClassGroupMenuNotiCount(int64_t classId, bool exceptCommonMenu)
{
    auto rows = exceptCommonMenu
        ? db().loadTableData<ClassGroupMenu>({ " where classId = ? order by time desc, menuId asc", { classId } })
        : db().loadTableData<ClassGroupMenu>(classMenusWithSharedRows(classId));
    int64_t sum = 0;
    for (const auto& row : rows) {
        if (MyHelper::isClassGroupMenuOpen(row->menuId))
            sum += row->notificationCount;
    }
    return sum;
}

void CloudManagerClassGroup::loadClassGroupTabBadge()
{
    _updateClassGroupTabBadge();
}

void CloudManagerClassGroup::_updateClassGroupTabBadge()
{
    m_menuQueue.async([] {
        CloudManager& manager = CloudManager::sharedInstance();
        auto account = manager.currentAccount();
        int64_t currentClassId = manager.getCurrentClassId();
        int64_t total = 0;
        int64_t otherClasses = 0;
        if (account) {
            for (const auto& cls : account->classes) {
                if (!cls)
                    continue;
                bool isCurrent = cls->classId == currentClassId;
                int64_t sum = manager.loadClassGroupMenuNotiCount(cls->classId, !isCurrent);
                if (!isCurrent)
                    otherClasses += sum;
                total += sum;
            }
        }
        std::string badgeText = std::to_string(capped(total));
        saveItemText(KEY_TAB_CLASS_GROUP_BADGE, badgeText);
        saveItemText(KEY_TAB_CLASS_GROUP_EXCEPT_CURRENT_BADGE, std::to_string(capped(otherClasses)));
        manager.getDelegate().invoke(&CloudManagerDelegate::didTabBadgeTextUpdate, badgeText, std::string("TAB_CLASS_GROUP"));
        manager.getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenuNotiCountExceptCurrentClass,
                                     capped(otherClasses));
    });
}

void CloudManagerClassGroup::cleanClassGroupMenu()
{
    saveItemText(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, "0");
    auto account = self().currentAccount();
    if (!account)
        return;
    for (const auto& cls : account->classes) {
        if (!cls)
            continue;
        for (const auto& row : ClassGroupMenu::loadClassGroupMenuWithClassId(cls->classId)) {
            row->notificationCount = 0;
            (void)db().saveData(*row);
        }
    }
}

void CloudManagerClassGroup::resetClassGroupMenuTipCount(int64_t menuId)
{
    resetClassGroupMenuTipCountClearContent(menuId, false);
}

void CloudManagerClassGroup::resetClassGroupMenuTipCountClearContent(int64_t menuId, bool clearContent)
{
    auto lock = self().lockFacade();
    bool shared = menuId == kPrivateChatMenu || menuId == kTeacherChatMenu;
    auto menu = _loadClassGroupMenu(menuId, shared ? 0 : self().getCurrentClassId());
    menu->notificationCount = 0;
    if (clearContent)
        menu->content = "";
    (void)db().saveData(*menu);
    self().getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenu);
}

void CloudManagerClassGroup::resetClassGroupMenuTipCountLastMsg(int64_t menuId, const std::shared_ptr<ChatMsg>& lastMsg)
{
    auto lock = self().lockFacade();
    std::shared_ptr<ClassGroupMenu> menu;
    if (menuId == kPrivateChatMenu) {
        menu = _loadClassGroupMenu(menuId, 0);
        int64_t unread = 0;
        for (const auto& peer : loadPeerChatMenu())
            unread += peer->notificationCount;
        // Private chats that are still unread keep the entry red.
        menu->notificationCount = capped(unread);
    } else if (menuId == kTeacherChatMenu) {
        menu = _loadClassGroupMenu(menuId, 0);
        menu->notificationCount = 0;
    } else {
        menu = _loadClassGroupMenu(menuId, self().getCurrentClassId());
        menu->notificationCount = 0;
    }
    if (menuId == kClassChatMenu || menuId == kPrivateChatMenu || menuId == kTeacherChatMenu)
        showLastMessage(*menu, lastMsg.get(), lastMsg ? _getMenuContent(*lastMsg) : std::string());
    (void)db().saveData(*menu);
    self().getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenu);
}

void CloudManagerClassGroup::increaseClassGroupMenuTipCount(int64_t menuId, int64_t classId, std::string_view content,
                                                            int64_t sendTime, int64_t notifCount)
{
    updateClassGroupMenuTipCount(menuId, classId, content, sendTime, notifCount, true);
}

void CloudManagerClassGroup::updateClassGroupMenuTipCount(int64_t menuId, int64_t classId, std::string_view content,
                                                          int64_t sendTime, int64_t notifCount, bool increase)
{
    auto lock = self().lockFacade();
    auto menu = _loadClassGroupMenu(menuId, classId);
    // Older news never raises a count in a database created after it.
    if (db().getLongInformationItem(KEY_DB_CREATE_TIMESTAMP) < sendTime)
        menu->notificationCount = increase ? menu->notificationCount + notifCount : notifCount;
    menu->content = std::string(content);
    menu->time = sendTime;
    menu->updateTime = sendTime;
    (void)db().saveData(*menu);
}

void CloudManagerClassGroup::resetClassGroupHeaderBookBadge()
{
    saveItemText(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, "0");
    self().getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupBookBadgeLabelClose);
}

void CloudManagerClassGroup::clearClassGroupBookMenuTipCount(int64_t menuId)
{
    auto lock = self().lockFacade();
    saveItemText(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, "0");
    for (const auto& row : db().loadTableData<ClassGroupMenu>({ " where menuId = ?", { menuId } })) {
        row->notificationCount = 0;
        (void)db().saveData(*row);
    }
    self().getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenu);
}

void CloudManagerClassGroup::resetClassGroupBookMenuTipCount(int64_t menuId, std::string_view andContent, int64_t newMessages)
{
    auto lock = self().lockFacade();
    auto rows = db().loadTableData<ClassGroupMenu>({ " where menuId = ?", { menuId } });
    auto current = _loadClassGroupMenu(menuId, self().getCurrentClassId());
    auto now = static_cast<int64_t>(DateHelper::now());
    for (const auto& row : rows) {
        if (row->rowid == current->rowid)
            row->notificationCount = capped(row->notificationCount + newMessages);
        row->content = std::string(andContent);
        row->time = now;
    }
    // One transaction: a read in between never finds one class's entry
    // raised and the others' previews still old.
    (void)db().saveData(rows);
    self().getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenu);
}

std::shared_ptr<PeerChatMenu> CloudManagerClassGroup::_loadPeerChatMenu(int64_t chatId)
{
    auto lock = self().lockFacade();
    if (auto row = db().loadTableFirstData<PeerChatMenu>({ " where chatId = ?", { chatId } }))
        return row;
    auto menu = std::make_shared<PeerChatMenu>();
    menu->chatId = chatId;
    (void)db().saveData(*menu);
    return menu;
}

RecordList<PeerChatMenu> CloudManagerClassGroup::loadPeerChatMenu()
{
    return db().loadTableData<PeerChatMenu>({ " order by time desc", {} });
}

void CloudManagerClassGroup::resetPeerChatMenuTipCount(int64_t chatId, const std::shared_ptr<ChatMsg>& lastMsg)
{
    auto menu = _loadPeerChatMenu(chatId);
    menu->notificationCount = 0;
    showLastMessage(*menu, lastMsg.get(), lastMsg ? _getMenuContent(*lastMsg) : std::string());
    (void)db().saveData(*menu);
    self().getDelegate().invoke(&CloudManagerDelegate::didUpdatePeerChatMenu);
}

std::string CloudManagerClassGroup::_getMenuContent(const ChatMsg& message)
{
    std::string name;
    if (message.senderId == signedInUserId() && message.senderId > 0) {
        name = "我";
    } else if (message.senderId > 0) {
        if (auto card = SimpleUserModel::getSimpleUserModel(message.senderId))
            name = card->userName;
    }
    // The chat shows a withdrawn message by who withdrew it; so does its menu.
    if (message.messageRevoked)
        return name == "我" ? "你撤回了一条消息" : name + "撤回了一条消息";
    std::string body;
    switch (static_cast<ChatContentType>(message.contentType)) {
    case ChatContentType::Picture: body = "[照片]"; break;
    case ChatContentType::Voice: body = "[语音]"; break;
    case ChatContentType::Video: body = "[视频]"; break;
    case ChatContentType::ShareCard: body = "[分享]"; break;
    default: body = message.content; break;
    }
    return name.empty() ? body : name + ": " + body;
}

}
