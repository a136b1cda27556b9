#include "app/features/class_chat/contacts_view_controller.h"

#include "app/common/app_image.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"

#include <nlohmann/json.hpp>

namespace sprout {

using namespace platform;

// MARK: - ContactCell

ContactCell::ContactCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : LMTableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<ContactCell> ContactCell::cellWithTableView(UITableView& tableView)
{
    if (auto reused = std::dynamic_pointer_cast<ContactCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    return LMTableViewCell::create<ContactCell>(UITableViewCellStyle::Default, std::string(kReuseIdentifier));
}

void ContactCell::initialize()
{
    m_pictureView = UIView::make<UIImageView>(CGRect(10, 5, 40, 40));
    m_pictureView->setImage(appImageNamed(kPlaceholder));
    m_nameLabel = UIView::make<UILabel>();
    m_nameLabel->setFont(UIFont::systemFontOfSize(14));
    m_despLabel = UIView::make<UILabel>();
    m_despLabel->setFont(UIFont::systemFontOfSize(11));
    contentView()->addSubview(m_pictureView);
    contentView()->addSubview(m_nameLabel);
    contentView()->addSubview(m_despLabel);
}

void ContactCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const double left = 10 + 40 + 10;
    const double width = contentView()->bounds().width() - left - 10;
    m_nameLabel->setFrame(CGRect(left, 5, width, 20));
    m_despLabel->setFrame(CGRect(left, 5 + 20 + 5, width, 10));
}

void ContactCell::setChatContactsUserModel(std::shared_ptr<ChatContactsUserModel> model)
{
    if (!model)
        return;
    m_model = std::move(model);
    UIImageViewExpandWebCache::setImageWithURLStr(m_pictureView, MyHelper::createImageUrl(m_model->userPicture, 3).value_or(""),
        appImageNamed(kPlaceholder));
    m_nameLabel->setText(m_model->userName);
    m_despLabel->setText(m_model->desp);
}

// MARK: - PeerChatContactViewController

void PeerChatContactViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kTitle);
    configtableView();
    setTitle(std::string(kTitle));
    // An empty title when the string table lacks the word, not the key itself.
    navigationItem().backBarButtonItem =
        UIBarButtonItem::withTitleAndStyle(findLocalizedString("Back").value_or(""), UIBarButtonItemStyle::Bordered);
    loadData();
}

void PeerChatContactViewController::configtableView()
{
    auto table = tableView();
    table->setBackgroundColor(UIColor::whiteColor());
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    // An empty footer: no separators after the last row.
    table->setTableFooterView(UIView::make<UIView>());
    table->setSeparatorInset({});
}

void PeerChatContactViewController::loadData()
{
    auto hud = HudHelper::showMessag("", nullptr);
    m_dataDict.clear();
    std::weak_ptr<PeerChatContactViewController> weak
        = std::static_pointer_cast<PeerChatContactViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncGetPeerContactsMembersListWithUpdateTime(
        [weak, hud](OptionalRecordList<ChatContactsUserModel> contacts, CMErrorPtr) {
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen || !contacts)
                return;
            screen->contactsArrived(*contacts);
        });
}

void PeerChatContactViewController::contactsArrived(const std::vector<std::shared_ptr<ChatContactsUserModel>>& contacts)
{
    std::vector<std::string> order;
    size_t count = 0;
    for (const auto& contact : contacts) {
        if (!contact)
            continue;
        const std::string group = contact->groupName.empty() ? kUngroupedName : contact->groupName;
        auto [entry, added] = m_dataDict.try_emplace(group);
        if (added)
            order.push_back(group);
        entry->second.push_back(contact);
        ++count;
    }
    m_sectionArray = std::move(order);
    setTitle("通讯录 (" + std::to_string(count) + "人)");
    tableView()->reloadData();
}

const std::vector<std::shared_ptr<ChatContactsUserModel>>* PeerChatContactViewController::membersOfSection(int64_t section) const
{
    if (section < 0 || section >= static_cast<int64_t>(m_sectionArray.size()))
        return nullptr;
    auto found = m_dataDict.find(m_sectionArray[static_cast<size_t>(section)]);
    return found == m_dataDict.end() ? nullptr : &found->second;
}

int64_t PeerChatContactViewController::numberOfSectionsInTableView(UITableView&)
{
    return static_cast<int64_t>(m_sectionArray.size());
}

int64_t PeerChatContactViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    const auto* members = membersOfSection(section);
    return members ? static_cast<int64_t>(members->size()) : 0;
}

std::shared_ptr<UITableViewCell> PeerChatContactViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    auto cell = ContactCell::cellWithTableView(table);
    const auto* members = membersOfSection(indexPath.section);
    if (members && indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(members->size()))
        cell->setChatContactsUserModel((*members)[static_cast<size_t>(indexPath.row)]);
    return cell;
}

std::shared_ptr<UIView> PeerChatContactViewController::tableViewViewForHeaderInSection(UITableView&, int64_t section)
{
    const double width = UIScreen::mainScreen().bounds().width();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(UIColor::white(0.969));
    auto label = UIView::make<UILabel>(CGRect(15, 5, width - 30, 20));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(UIColor { 0, 0, 0, 0.8 });
    const auto* members = membersOfSection(section);
    if (members)
        label->setText(m_sectionArray[static_cast<size_t>(section)] + " (" + std::to_string(members->size()) + "人)");
    header->addSubview(label);
    return header;
}

void PeerChatContactViewController::tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath&)
{
    cell.setSeparatorInset({});
}

void PeerChatContactViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const auto* members = membersOfSection(indexPath.section);
    if (!members || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(members->size()))
        return;
    const auto& member = (*members)[static_cast<size_t>(indexPath.row)];
    MyHelper::addZadTrackCustomEvent("classgroup_pirvatechat_userlogo", std::nullopt);
    auto card = ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", member->userId } });
    if (auto navigation = navigationController(); navigation && card) {
        card->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(card, true);
    }
}

void registerPeerChatContactScreen()
{
    ScreenRegistry::shared().registerScreen("PeerChatContactViewController",
        [](const nlohmann::json&) { return std::static_pointer_cast<UIViewController>(std::make_shared<PeerChatContactViewController>()); });
}

}
