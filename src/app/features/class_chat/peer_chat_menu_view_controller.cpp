/*
 * Shows the private conversations held on the device and lets the user open or delete them. The
 * table callbacks all index into m_dataSource, which is refilled on loading and on each update
 * notice, so every refill must be followed by a table reload. A tap stores the chosen conversation
 * before starting the segue, whose preparation hands its id to the chat screen. Deletion changes
 * the store first, then the list, then the table.
 */
#include "app/features/class_chat/peer_chat_menu_view_controller.h"

#include "app/features/class_chat/cells/class_group_menu_cell.h"
#include "app/features/class_chat/chat_msg_model.h"

#include "service/cloud_manager.h"

#include "kit/hud_helper.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/member_records.h"
#include "core/store/db_manager.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"

namespace sprout {

namespace {

// Names the menu row whose unread count and last message are reset when this screen disappears.
constexpr int64_t kPeerChatMenuId = 8;
constexpr const char* kPeerChatNotDeleted = "删除失败，请重试";

}

PeerChatMenuViewController::~PeerChatMenuViewController()
{
    // Uses the raw pointer because shared_from_this has no live owner during destruction.
    CloudManager::sharedInstance().removeDelegate(this);
}

std::shared_ptr<PeerChatMenuViewController> PeerChatMenuViewController::self()
{
    return std::static_pointer_cast<PeerChatMenuViewController>(shared_from_this());
}

void PeerChatMenuViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    auto table = tableView();
    table->setBackgroundColor(platform::UIColor::whiteColor());
    // The cell class must be registered before the first reload, as cells are dequeued by this
    // identifier.
    table->registerClass<PeerChatMenuCell>(PeerChatMenuCell::kReuseIdentifier);

    refreshPeerChatMenu();
    table->reloadData();
    auto& manager = CloudManager::sharedInstance();
    // Removed first so that repeated setup can't leave the screen registered twice.
    manager.removeDelegate(this);
    manager.addDelegate(std::static_pointer_cast<CloudManagerDelegate>(self()));
    // The screen owns the button through its navigation item; the weak capture avoids a cycle.
    std::weak_ptr<PeerChatMenuViewController> weak = self();
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("通讯录", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->contact();
    }));
    // An empty title when the string table lacks the word, not the key itself.
    navigationItem().backBarButtonItem = platform::UIBarButtonItem::withTitleAndStyle(
        platform::findLocalizedString("Back").value_or(""), platform::UIBarButtonItemStyle::Bordered);
}

void PeerChatMenuViewController::viewWillDisappear(bool animated)
{
    BaseTableViewController::viewWillDisappear(animated);
    // Sorting by msgId downwards makes the first record the newest message across all private
    // chats, not just one. This also runs when a chat is pushed on top, not only on going back.
    auto newest = DBManager::sharedInstance().loadTableFirstData<ChatMsg>(
        { " where receiverType = ? order by msgId desc", { static_cast<int64_t>(ChatReceiverType::Private) } });
    CloudManager::sharedInstance().resetClassGroupMenuTipCountLastMsg(kPeerChatMenuId, newest);
}

void PeerChatMenuViewController::refreshPeerChatMenu()
{
    // Replaces the whole list without touching the table; the caller has to reload it.
    m_dataSource = CloudManager::sharedInstance().loadPeerChatMenu();
}

void PeerChatMenuViewController::contact()
{
    MyHelper::addZadTrackCustomEvent("classgroup_pirvatechat_message", std::nullopt);
    if (auto navigation = navigationController())
        navigation->pushViewController(ScreenRegistry::shared().instantiate("PeerChatContactViewController"), true);
}

int64_t PeerChatMenuViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<UITableViewCell> PeerChatMenuViewController::tableViewCellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<PeerChatMenuCell>(tableView.dequeueReusableCellWithIdentifier(PeerChatMenuCell::kReuseIdentifier, indexPath));
    // A row outside the list gets its cell back unconfigured rather than reading past the end.
    if (cell && indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size())) {
        const auto& row = *m_dataSource[static_cast<size_t>(indexPath.row)];
        // The chat id is the other user's id, so it also finds their name and picture. The local
        // pointer keeps that record alive until configureCell returns.
        auto peer = SimpleUserModel::getSimpleUserModel(row.chatId);
        cell->configureCell(row, peer.get());
    }
    return cell;
}

double PeerChatMenuViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return kRowHeight;
}

void PeerChatMenuViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    // The segue carries no row, so the choice is kept here for prepareForSegue. Holding the record
    // itself keeps it valid even if a refresh replaces the list meanwhile.
    m_peerModel = m_dataSource[static_cast<size_t>(indexPath.row)];
    performSegueWithIdentifier("PeerChatSegue");
}

void PeerChatMenuViewController::prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>&)
{
    if (segue.identifier() != "PeerChatSegue" || !segue.destinationViewController() || !m_peerModel)
        return;
    // The destination is known only as a general view controller, so its inputs are set by key
    // name. Type and id together identify the chat.
    segue.destinationViewController()->setValue("receiverType", static_cast<int64_t>(ChatReceiverType::Private));
    segue.destinationViewController()->setValue("receiverId", m_peerModel->chatId);
}

void PeerChatMenuViewController::tableViewCommitEditingStyle(UITableView& tableView, platform::UITableViewCellEditingStyle style,
    const NSIndexPath& indexPath)
{
    if (style != platform::UITableViewCellEditingStyle::Delete || indexPath.row < 0
        || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    // Copied now because the row's entry is erased further down.
    const int64_t chatId = m_dataSource[static_cast<size_t>(indexPath.row)]->chatId;
    // The id is matched on both sides to cover sent and received messages. For chat 42, private
    // messages to 42 and from 42 go, while group messages written by 42 stay. The parentheses
    // matter: "and" binds tighter than "or", so without them the type would not limit the sender
    // match.
    auto& db = DBManager::sharedInstance();
    // The messages go first: a conversation whose messages the store kept
    // stays listed, with a note, rather than coming back unlisted.
    const bool deleted = db.cleanTableData<ChatMsg>({ " where receiverType = ? and (receiverId = ? or senderId = ?)",
                             { static_cast<int64_t>(ChatReceiverType::Private), chatId, chatId } })
        && db.cleanTableDataPrimaryKey<PeerChatMenu>(chatId);
    // On failure the list and the table are both left untouched, so they still agree.
    if (!deleted) {
        HudHelper::showMessage(kPeerChatNotDeleted, view());
        return;
    }
    // The entry must go before the table row does: the table asks for the row count again during
    // the deletion and expects one fewer.
    m_dataSource.erase(m_dataSource.begin() + indexPath.row);
    tableView.deleteRowsAtIndexPaths({ indexPath }, platform::UITableViewRowAnimation::Fade);
}

void PeerChatMenuViewController::didUpdatePeerChatMenu()
{
    refreshPeerChatMenu();
    // The list is refilled either way, but the table is touched only once the view exists.
    if (isViewLoaded())
        tableView()->reloadData();
}

}
