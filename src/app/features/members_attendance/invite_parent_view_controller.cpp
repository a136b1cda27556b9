/*
 * Collects a parent's name and phone number in two fixed table rows and sends them as an
 * invitation for m_classId. That id has to be set before the send. viewDidLoad builds the rows and
 * the bar button, whose tap runs finished(). It checks the texts, locks the button through
 * setSending and leaves the rest to the reply, which unlocks it and, on success, runs
 * didUpdateInviteParentBlock and pops the screen.
 */
#include "app/features/members_attendance/invite_parent_view_controller.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/model/classmate_records.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"

#include <nlohmann/json.hpp>

namespace sprout {

// Takes classId only as a JSON integer; a string such as "12" leaves m_classId unchanged. The base
// class still receives each key, this one included.
void InviteParentViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "classId" && value.is_number_integer())
        m_classId = value.get<int64_t>();
    UIViewController::setValue(key, value);
}

void InviteParentViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kTitle);
    setTitle(std::string(kTitle));
    const double width = UIScreen::mainScreen().bounds().width();
    // Hands the new field back through the reference, so m_nameTF and m_phoneTF stay null until
    // this has run. At a screen width of 320 the field is 215 wide and ends at 305, 15 short of
    // the edge.
    auto makeRow = [width](const char* caption, const char* placeholder, UIKeyboardType keyboard,
                       std::shared_ptr<UITextField>& field) {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, std::string());
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        auto label = UIView::make<UILabel>(CGRect(15, 0, 70, 50));
        label->setFont(UIFont::systemFontOfSize(15));
        label->setText(caption);
        field = UIView::make<UITextField>(CGRect(90, 5, width - 105, 40));
        field->setPlaceholder(std::string(placeholder));
        field->setKeyboardType(keyboard);
        field->setAccessibilityIdentifier(caption);
        cell->contentView()->addSubview(label);
        cell->contentView()->addSubview(field);
        return cell;
    };
    m_nameCell = makeRow("家长姓名", "请输入家长的名字", UIKeyboardType::Default, m_nameTF);
    m_phoneCell = makeRow("手机号", "请输入家长的手机号", UIKeyboardType::PhonePad, m_phoneTF);
    tableView()->setTableFooterView(UIView::make<UIView>());
    // Weak, because the screen owns the bar item and with it this handler; a strong pointer would
    // form a cycle.
    std::weak_ptr<InviteParentViewController> weak = std::static_pointer_cast<InviteParentViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("完成", [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->finished();
    }));
}

// Both cells are members and are not recycled, so typed text survives a table reload.
std::shared_ptr<UITableViewCell> InviteParentViewController::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    return indexPath.row == 0 ? m_nameCell : m_phoneCell;
}

void InviteParentViewController::setSending(bool sending)
{
    m_sending = sending;
    if (auto item = navigationItem().rightBarButtonItem())
        item->setEnabled(!sending);
}

void InviteParentViewController::finished()
{
    if (m_sending)
        return;
    if (!m_nameTF || !m_phoneTF)
        return;
    if (platform::isBlankText(m_nameTF->text()) || m_phoneTF->text().empty()) {
        CustomAlertView::make(std::nullopt, std::string(kEmptyMessage), std::nullopt, std::string("确定"))->show();
        return;
    }
    TeacherInvitePO invite;
    invite.inviteeUserName = m_nameTF->text();
    invite.inviteePhone = m_phoneTF->text();
    // Set before the request, so that even an immediate reply leaves the flag cleared.
    setSending(true);
    std::weak_ptr<InviteParentViewController> weak = std::static_pointer_cast<InviteParentViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncInviteSingleParentWithTeacherInvitePO(invite, m_classId, [weak](bool success, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Unlocks before looking at the result, so the teacher can try again after a failure.
        screen->setSending(false);
        if (!success)
            return;
        auto tabs = screen->tabBarController();
        // Shown on the tab bar's view, since this screen's own view is about to be popped.
        HudHelper::showSuccess(kSuccessText, tabs ? tabs->view() : nullptr, 1);
        if (screen->didUpdateInviteParentBlock)
            screen->didUpdateInviteParentBlock();
        if (auto navigation = screen->navigationController())
            navigation->popViewControllerAnimated(true);
    });
}

}
