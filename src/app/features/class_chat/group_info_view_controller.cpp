/*
 * Lets a user see who is in a group chat, mute it and clear its history, and draws the title view
 * that shows the mute state. While loading, the screen creates the table and the switch, then
 * requests the members; the answer fills m_members, from which the title, the avatar grid and the
 * tap handling all work. The table and the switch must exist before that request, because the
 * answer uses them unchecked. A mute change is shown and passed to the opener at once, then taken
 * back if the service reports a failure.
 */
#include "app/features/class_chat/group_info_view_controller.h"

#include "app/common/app_image.h"

#include "kit/button_expand.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"
#include "kit/label_expand.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/user_profile.h"

#include "platform/ui/alert.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace sprout {

using namespace platform;

namespace {

constexpr const char* kGroupInfoAvatarPlaceholder = "parent_default_header";

// Only type 2 selects the teachers' keyword. Every other value, including the screen's default of
// 1, falls back to the class group.
std::string groupInfoMuteKeyword(int64_t type)
{
    return type == 2 ? "TEACHER_GROUP" : "CLASS_GROUP";
}

}

void pushClassMembersScreen(UIViewController& from)
{
    // The screen is looked up by its registered name. Without a navigation stack, or when the
    // lookup gives nothing, the call has no effect.
    auto members = ScreenRegistry::shared().instantiate("ClassMatesViewController");
    if (auto navigation = from.navigationController(); navigation && members)
        navigation->pushViewController(members, true);
}

// MARK: - ChatNavTitleView

std::shared_ptr<ChatNavTitleView> ChatNavTitleView::make()
{
    // The width starts at zero because it depends on the text; setTitle gives the view its real
    // frame.
    return UIView::make<ChatNavTitleView>(CGRect(0, 0, 0, kHeight));
}

const std::shared_ptr<UILabel>& ChatNavTitleView::titleLabel()
{
    if (!m_titleLabel)
        m_titleLabel = UIView::make<UILabel>();
    return m_titleLabel;
}

const std::shared_ptr<UIImageView>& ChatNavTitleView::notPushImageView()
{
    // Created on first use and then kept, so later titles only attach or detach the same icon
    // view.
    if (!m_notPushImageView) {
        m_notPushImageView = UIView::make<UIImageView>(appImageNamed(kNotPushImage));
        m_notPushImageView->setContentMode(UIViewContentMode::ScaleAspectFit);
    }
    return m_notPushImageView;
}

void ChatNavTitleView::setTitle(std::string title)
{
    m_title = std::move(title);
    // Both subviews come off first. The icon is added back only while muted, so without this an
    // unmuted title would keep the old icon.
    titleLabel()->removeFromSuperview();
    notPushImageView()->removeFromSuperview();
    // The 20 passed here matches the font size set below, so change the two together. The extra 5
    // leaves the label slightly wider than the measured text.
    m_titleWidth = MyHelper::textFrameWithString(m_title, static_cast<float>(kMaxTitleWidth), 20).width + 5;
    titleLabel()->setText(m_title);
    titleLabel()->setFont(UIFont::fontWithName("Helvetica-Bold", 20));
    titleLabel()->setTextColor(kAccentColor);
    titleLabel()->setTextAlignment(NSTextAlignment::Center);
    titleLabel()->setFrame(CGRect(0, 0, m_titleWidth, kHeight));
    addSubview(titleLabel());
    // The mute flag takes effect only here. With a measured width of 120, m_titleWidth is 125: a
    // muted title makes the view 145 wide with the icon at x 125, an unmuted one leaves it at 125.
    // The icon's y of 12 centres its 20 points in the height of 44.
    if (m_notPush) {
        setFrame(CGRect(0, 0, m_titleWidth + 20, kHeight));
        notPushImageView()->setFrame(CGRect(m_titleWidth, 12, 20, 20));
        addSubview(notPushImageView());
    } else {
        setFrame(CGRect(0, 0, m_titleWidth, kHeight));
    }
}

// MARK: - GroupMemberListViewController

GroupMemberListViewController::~GroupMemberListViewController()
{
    // Passes the raw pointer, since self() can't be used during destruction: shared_from_this no
    // longer has a live owner by then.
    CloudManager::sharedInstance().removeDelegate(this);
}

std::shared_ptr<GroupMemberListViewController> GroupMemberListViewController::self()
{
    // Works only while a shared_ptr owns the screen, so it must not be called from a constructor.
    return std::static_pointer_cast<GroupMemberListViewController>(shared_from_this());
}

const std::shared_ptr<ChatNavTitleView>& GroupMemberListViewController::titleView()
{
    if (!m_titleView)
        m_titleView = ChatNavTitleView::make();
    return m_titleView;
}

std::string GroupMemberListViewController::titleText() const
{
    // Counts the stored members, after null entries were dropped; twelve of them give "聊天信息(12人)".
    return "聊天信息(" + std::to_string(m_members.size()) + "人)";
}

void GroupMemberListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("群成员列表");
    auto root = view();
    // The grouped table's background.
    root->setBackgroundColor(kGroupedTableBackgroundColor);
    m_tableView = std::make_shared<UITableView>(
        CGRect(0, 0, root->bounds().width(), root->bounds().height() - 64), UITableViewStyle::Grouped);
    m_tableView->registerClass<UITableViewCell>(kCellIdentifier);
    // The table gets weak references because the screen owns the table; strong ones would form a
    // cycle.
    m_tableView->setDataSource(std::weak_ptr<UITableViewDataSource>(self()));
    m_tableView->setDelegate(std::weak_ptr<UITableViewDelegate>(self()));
    root->addSubview(m_tableView);

    m_muteSwitch = UIView::make<UISwitch>(CGRect(0, 0, 100, 30));
    m_muteSwitch->setAccessibilityIdentifier("muteSwitch");
    m_muteSwitch->addTarget(targetAction(self(), &GroupMemberListViewController::switchAction), UIControlEventValueChanged);

    auto& manager = CloudManager::sharedInstance();
    // Removing before adding keeps the screen from being registered twice if this setup runs
    // again.
    manager.removeDelegate(this);
    manager.addDelegate(std::static_pointer_cast<CloudManagerDelegate>(self()));
    addClassMembersButton();

    auto hud = HudHelper::showMessag("", root);
    // The pending request holds the screen weakly, so it doesn't keep a closed screen alive. The
    // progress view is held strongly and is hidden even when the screen is gone.
    std::weak_ptr<GroupMemberListViewController> weak = self();
    auto completion = [weak, hud](std::shared_ptr<ChatMemberResponse> response, CMErrorPtr) {
        if (hud)
            hud->hide(true);
        if (auto screen = weak.lock())
            screen->membersArrived(response);
    };
    // The teachers' group needs no id, while any other type asks for the members of the current
    // class.
    if (m_type == 2)
        manager.asyncGetTeacherGroupMembersList(completion);
    else
        manager.asyncGetClassGroupMembersListByClassId(manager.getCurrentClassId(), completion);
}

void GroupMemberListViewController::membersArrived(const std::shared_ptr<ChatMemberResponse>& response)
{
    // Without a response, the list, title and table stay as they were.
    if (!response)
        return;
    // Null entries are skipped, so the grid and the tap handler can dereference each member
    // without a check.
    m_members.clear();
    for (const auto& member : response->members)
        if (member)
            m_members.push_back(member);
    m_userConfig = response->config;
    // A missing config counts as not muted. The comparison is exact and uses the same spelling
    // that switchAction sends.
    const bool muted = m_userConfig && m_userConfig->value == "TRUE";
    m_muteSwitch->setOn(muted);
    if (muted)
        titleView()->setNotPush(true);
    titleView()->setTitle(titleText());
    navigationItem().titleView = titleView();
    buildMemberHeader();
    m_tableView->reloadData();
}

void GroupMemberListViewController::buildMemberHeader()
{
    const double screenWidth = UIScreen::mainScreen().bounds().width();
    // Cells are laid out from a quarter of the screen width. At 320 points u is 80, so avatars are
    // 55 wide, columns are 75 apart and rows 85 apart.
    const double u = screenWidth / 4;
    const auto count = static_cast<int64_t>(m_members.size());
    // The division is done in double so that a part-filled row counts: five members give 1.25,
    // rounded up to 2 rows and a header 85 * 2 + 25 = 195 high. An empty list gives no rows and a
    // height of 25.
    const double rows = std::ceil(static_cast<double>(count) / 4);
    auto header = UIView::make<UIView>(CGRect(0, 0, screenWidth, (u + 5) * rows + 25));
    header->setBackgroundColor(UIColor::whiteColor());
    auto target = targetAction(self(), &GroupMemberListViewController::userHeaderClick);
    for (int64_t i = 0; i < count; ++i) {
        const auto& member = m_members[static_cast<size_t>(i)];
        const double column = static_cast<double>(i % 4);
        const double row = static_cast<double>(i / 4);
        // Member 5 at 320 points is in column 1, row 1: its avatar starts at x 95, y 100 and ends
        // at y 155. Its name label starts at y 160, 5 points below.
        const CGRect avatarFrame((u - 5) * column + 20, (u + 5) * row + 15, u - 25, u - 25);
        auto avatar = UIButtonExpand::roundCornerbuttonWithFrame(avatarFrame, 8, target);
        // The tag is the index into m_members, which userHeaderClick reads back. The header must
        // therefore be rebuilt whenever the list changes.
        avatar->setTag(i);
        avatar->setAccessibilityIdentifier("member" + std::to_string(member->userId));
        // The picture sits inside the button, loaded through the image cache.
        auto picture = UIView::make<UIImageView>(CGRect(0, 0, avatarFrame.width(), avatarFrame.height()));
        // Keeps the picture from taking taps meant for the button beneath it.
        picture->setUserInteractionEnabled(false);
        UIImageViewExpandWebCache::setImageWithURLStr(picture, MyHelper::createImageUrl(member->userPicture, 3).value_or(""),
            appImageNamed(kGroupInfoAvatarPlaceholder));
        avatar->addSubview(picture);
        header->addSubview(avatar);
        header->addSubview(UILabelExpand::labelWithText(member->userName, 13,
            CGRect((u - 5) * column + 15, (u - 25) + 20 + row * (u + 5), u - 15, 20), NSTextAlignment::Center));
    }
    m_tableView->setTableHeaderView(header);
}

std::shared_ptr<UITableViewCell> GroupMemberListViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath);
    // Both rows share one reuse identifier, so each branch sets the title, accessory and selection
    // style in full. Otherwise a reused cell could keep the other row's switch or style.
    if (indexPath.section == 0) {
        cell->textLabel()->setText(kMuteTitle);
        cell->setAccessoryView(m_muteSwitch);
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    } else {
        cell->textLabel()->setText(kClearTitle);
        cell->setAccessoryView(nullptr);
        cell->setSelectionStyle(UITableViewCellSelectionStyle::Default);
    }
    return cell;
}

void GroupMemberListViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    if (indexPath.section != 1)
        return;
    table.deselectRowAtIndexPath(indexPath, true);
    // The cancel button comes first, so the added "是" has index 1, the only index the block below
    // acts on.
    auto alert = UIAlertView::make(std::nullopt, std::string("确定清除吗？"), std::string("否"));
    alert->addButtonWithTitle("是");
    std::weak_ptr<GroupMemberListViewController> weak = self();
    alert->setDidDismissBlock([weak](UIAlertView&, long index) {
        // The alert may outlive the screen, hence the weak reference. The deletion itself is the
        // opener's job: the screen only passes on its type, and does nothing if no block was set.
        auto screen = weak.lock();
        if (!screen || index != 1 || !screen->deleteChatHistory)
            return;
        MyHelper::addZadTrackCustomEvent("classgroup_classgroup_cleanchatmsg", std::nullopt);
        screen->deleteChatHistory(screen->m_type);
    });
    alert->show();
}

// Only a teacher manages the class's members, and only a class group has
// them; the class menu's own row lists them read-only for every role.
void GroupMemberListViewController::addClassMembersButton()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    // The null checks come before userType is read, so a missing account or profile simply means
    // no button.
    if (m_type != 1 || !account || !account->userProfile || account->userProfile->userType != 2)
        return;
    // The screen owns the bar item through its navigation item, so a strong capture would keep the
    // screen alive forever.
    std::weak_ptr<GroupMemberListViewController> weak = self();
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("班级成员", [weak](UIControl&) {
        if (auto screen = weak.lock())
            pushClassMembersScreen(*screen);
    }));
}

void GroupMemberListViewController::showMuted(bool muted)
{
    // The text hasn't changed, but setTitle is what reads the flag and rebuilds the view, so it
    // has to run again.
    titleView()->setNotPush(muted);
    titleView()->setTitle(titleText());
    // The bar lays out the resized view only when it is set again.
    navigationItem().titleView = nullptr;
    navigationItem().titleView = titleView();
}

void GroupMemberListViewController::switchAction(UIControl&)
{
    // The switch has already flipped when this runs, so the former state is the opposite of what
    // it shows. Turning it on stores false and sends "TRUE".
    const bool muted = m_muteSwitch->isOn();
    m_mutedBeforeChange = !muted;
    // No completion is passed; a failure comes back through failSetMuteNotification, so the former
    // state must be stored before sending.
    CloudManager::sharedInstance().asyncModifyMuteNotificationsSetting(
        { { "keyword", groupInfoMuteKeyword(m_type) }, { "value", muted ? "TRUE" : "FALSE" } });
    showMuted(muted);
    if (switchMuteValue) {
        MyHelper::addZadTrackCustomEvent("classgroup_classgroup_closemessagenotice", std::nullopt);
        switchMuteValue(muted);
    }
}

void GroupMemberListViewController::failSetMuteNotification()
{
    // Nothing is restored before the view has loaded or when the switch already shows the former
    // state. After one rollback, a second failure report therefore ends here.
    if (!m_muteSwitch || m_muteSwitch->isOn() == m_mutedBeforeChange)
        return;
    m_muteSwitch->setOn(m_mutedBeforeChange);
    showMuted(m_mutedBeforeChange);
    // The opener was already told the new state by switchAction and needs this second call to
    // return to the old one.
    if (switchMuteValue)
        switchMuteValue(m_mutedBeforeChange);
    HudHelper::showMessage(kMuteFailedText, view());
}

void GroupMemberListViewController::userHeaderClick(UIControl& sender)
{
    const int64_t index = sender.tag();
    // The tag is checked against the current list before it is used as an index.
    if (index < 0 || index >= static_cast<int64_t>(m_members.size()))
        return;
    const auto& member = m_members[static_cast<size_t>(index)];
    MyHelper::addZadTrackCustomEvent("classgroup_classgroup_member_userlogo", std::nullopt);
    auto card = ScreenRegistry::shared().instantiate("ProfileCardHomeViewController",
        { { "userId", member->userId }, { "userType", member->userType }, { "picture", member->userPicture },
            { "displayName", member->userName } });
    if (auto navigation = navigationController(); navigation && card)
        navigation->pushViewController(card, true);
}

void registerGroupMemberListScreen()
{
    ScreenRegistry::shared().registerScreen("GroupMemberListViewController", [](const nlohmann::json& arguments) {
        auto screen = std::make_shared<GroupMemberListViewController>();
        // A missing or non-integer type leaves the default of 1. The type is set before the view
        // loads, since loading uses it to choose the member request.
        if (auto type = arguments.find("type"); type != arguments.end() && type->is_number_integer())
            screen->setType(type->get<int64_t>());
        return std::static_pointer_cast<UIViewController>(screen);
    }, { "type" });
}

}
