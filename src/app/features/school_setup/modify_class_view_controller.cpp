/*
 * Edits a class through working copies of its name, grade and state, which viewDidLoad takes from
 * classProfile. Typing updates the name, and the pickers pushed by openChooser report back through
 * chooseType and chooseState, which change the copy and its label together. save sends the copies,
 * not the label texts, and leaves the screen only on success; leave asks first and drops them.
 * classProfile itself is not written here, so the opener learns of a change through its block.
 */
#include "app/features/school_setup/modify_class_view_controller.h"

#include "app/features/school_setup/add_teacher_model.h"

#include "app/common/class_setup/class_picker_hand_back.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "platform/foundation/log.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"

namespace sprout {

using namespace platform;

std::string ModifyClassViewController::typeStringWithType(int64_t type)
{
    // The namespace qualifier is needed: a plain call would find this member first and recurse
    // without end.
    return sprout::typeStringWithType(type);
}

std::optional<std::string> ModifyClassViewController::statusWithStatus(int64_t status)
{
    // States 0 and 1 share one text, so the label cannot tell them apart, though m_currentState
    // keeps the exact number. A state such as 3 gives nullopt, which the callers turn into an
    // empty label.
    if (status == 0 || status == 1)
        return std::string("未毕业");
    if (status == 2)
        return std::string("毕业");
    return std::nullopt;
}

void ModifyClassViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    setPageName(kTitle);
    auto self = std::static_pointer_cast<ModifyClassViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("确定", targetAction(self, &ModifyClassViewController::save)));
    auto cancel = UIButton::buttonWithType(UIButtonType::Custom);
    cancel->setFrame(CGRect(0, 0, 40, 30));
    cancel->setTitle(std::string("取消"), UIControlStateNormal);
    cancel->setTitleColor(kAccentColor, UIControlStateNormal);
    cancel->addTarget(targetAction(self, &ModifyClassViewController::leave), UIControlEventTouchUpInside);
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withCustomView(cancel));

    const double width = UIScreen::mainScreen().bounds().width();
    // The caption spans x 15 to 95 and the value starts at 100. Values are width - 115 wide, which
    // leaves 15 points at the right edge: on a 320 point screen they run from 100 to 305.
    auto row = [width](const std::string& title) {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
        auto label = UIView::make<UILabel>(CGRect(15, 15, 80, 20));
        label->setText(title);
        cell->contentView()->addSubview(label);
        (void)width;
        return cell;
    };
    m_className = UIView::make<UITextField>(CGRect(100, 10, width - 115, 30));
    m_className->setAccessibilityIdentifier("className");
    m_className->setPlaceholder(std::string("请输入班级名称"));
    m_classType = UIView::make<UILabel>(CGRect(100, 15, width - 115, 20));
    m_classStatus = UIView::make<UILabel>(CGRect(100, 15, width - 115, 20));
    // The order is the row number used elsewhere: 0 is the name, 1 the grade and 2 the state. The
    // header reports a fixed three rows, so adding a cell here means changing that count and the
    // row tests in the selection handler too.
    m_cells = { row("班级名称"), row("班级年级"), row("毕业状态") };
    m_cells[0]->contentView()->addSubview(m_className);
    m_cells[1]->contentView()->addSubview(m_classType);
    m_cells[2]->contentView()->addSubview(m_classStatus);
    tableView()->setTableFooterView(UIView::make<UIView>());

    // Without a class the copies keep their defaults, an empty name and 0 for both numbers; the
    // screen still opens, but save does nothing.
    if (classProfile) {
        m_currentName = classProfile->className;
        m_currentType = classProfile->type;
        m_currentState = classProfile->status;
    }
    m_className->setText(m_currentName);
    m_classType->setText(typeStringWithType(m_currentType));
    m_classStatus->setText(statusWithStatus(m_currentState).value_or(""));
    std::weak_ptr<ModifyClassViewController> weak = self;
    // Keeps m_currentName in step with each edit, because save reads the copy and not the field.
    // The weak pointer avoids a cycle, since the screen owns the field that would hold this
    // closure.
    m_className->addTarget([weak](UIControl& sender) {
        auto screen = weak.lock();
        if (auto field = dynamic_cast<UITextField*>(&sender); screen && field)
            screen->m_currentName = field->text();
    },
        UIControlEventEditingChanged);
    m_className->becomeFirstResponder();
}

std::shared_ptr<UITableViewCell> ModifyClassViewController::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // The row count is 3 even before viewDidLoad has filled m_cells, so a request that comes early
    // gets a blank cell instead of reading past the end.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_cells.size()))
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    return m_cells[static_cast<size_t>(indexPath.row)];
}

void ModifyClassViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // The test uses the type the class was opened with, not m_currentType, so a grade just picked
    // does not lock the rows.
    if (classProfile && classProfile->type == kRecruitClassType) {
        HudHelper::showError("招生班不能类型和状态哦!", nullptr, 1.0);
        return;
    }
    // Row 0 needs no action here, as its text field is edited in place.
    if (indexPath.row == 1 || indexPath.row == 2)
        openChooser(indexPath.row == 1);
}

void ModifyClassViewController::openChooser(bool grade)
{
    // The pickers belong to the school's own pages; they are made by scene
    // name and take the block through the shared hand-back interfaces.
    auto picker = UIStoryboard::storyboardWithName(kClassPickerStoryboard)
                      .instantiateViewControllerWithIdentifier(grade ? kClassValueScene : kClassStateScene);
    std::weak_ptr<ModifyClassViewController> weak = std::static_pointer_cast<ModifyClassViewController>(shared_from_this());
    bool handsBack = false;
    // The picker must offer the interface that matches the request. One that implements both is
    // wired only for the value asked for: with grade false the first test fails and the state
    // block is set. A null picker fails both casts and ends in the log line below.
    if (auto value = std::dynamic_pointer_cast<ClassValueHandBack>(picker); value && grade) {
        value->setClassValueBlook([weak](int64_t type) {
            if (auto screen = weak.lock())
                screen->chooseType(type);
        });
        handsBack = true;
    } else if (auto state = std::dynamic_pointer_cast<ClassStateHandBack>(picker); state && !grade) {
        state->setClassStateBlook([weak](int64_t chosen) {
            if (auto screen = weak.lock())
                screen->chooseState(chosen);
        });
        handsBack = true;
    }
    // A picker that could not tell its choice would only look like one.
    if (!handsBack) {
        NSLog("ModifyClassViewController: no %s picker registered", grade ? "grade" : "state");
        return;
    }
    if (auto navigation = navigationController())
        navigation->pushViewController(picker, true);
}

void ModifyClassViewController::chooseType(int64_t type)
{
    // The copy is what save sends and the label is what the user sees, so both change here. The
    // label exists only after viewDidLoad.
    m_currentType = type;
    m_classType->setText(typeStringWithType(type));
}

void ModifyClassViewController::chooseState(int64_t state)
{
    m_currentState = state;
    m_classStatus->setText(statusWithStatus(state).value_or(""));
}

void ModifyClassViewController::save()
{
    if (!classProfile)
        return;
    std::weak_ptr<ModifyClassViewController> weak = std::static_pointer_cast<ModifyClassViewController>(shared_from_this());
    const OptionalSessionKey key = sessionKey.empty() ? std::nullopt : OptionalSessionKey(sessionKey);
    // All three values go out together, including those the user left alone. On failure the screen
    // stays open with the edits in place, so the user can save again.
    CloudManager::sharedInstance().asyncModifyClassName(m_currentName, m_currentType, m_currentState, classProfile->classId, key,
        [weak](bool success, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen || !success)
                return;
            // The opener is told before the pop, and only if the screen is still alive when the
            // reply comes.
            if (screen->didModifyCompleteClassInfoBlock)
                screen->didModifyCompleteClassInfoBlock();
            if (auto navigation = screen->navigationController())
                navigation->popViewControllerAnimated(true);
        });
}

void ModifyClassViewController::leave()
{
    // Ends editing first, so the keyboard is not left up behind the question.
    m_className->resignFirstResponder();
    std::weak_ptr<ModifyClassViewController> weak = std::static_pointer_cast<ModifyClassViewController>(shared_from_this());
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, "退出此次升班操作?", UIAlertViewStyle::Default, "取消", { "确定" },
        [weak](UIAlertView&, long index) {
            auto screen = weak.lock();
            // Button 0 is cancel and 1 is the confirm button, so only index 1 leaves. Nothing has
            // been sent by then, and the working copies go with the screen.
            if (!screen || index != 1)
                return;
            if (auto navigation = screen->navigationController())
                navigation->popViewControllerAnimated(true);
        });
}

}
