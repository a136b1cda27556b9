/*
 * Builds a settings screen in code, with a switch and a bound class, edits one recruitment record
 * through it and posts a copy of that record on save; a small colour parser sits alongside. make()
 * builds the views and starts the load, whose answer becomes the shared record that the switch
 * handler and the class popover then edit in place. The controls are held weakly because the view
 * tree owns them, so each handler checks them before use. Saving needs both a class name on screen
 * and a loaded record, and leaves the screen only when the service returns a record.
 */
#include "app/features/school_admin/recruit_class_view_controller.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"

#include "platform/ui/alert.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/control.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view_cell.h"

#include <algorithm>
#include <cctype>

namespace sprout {

namespace {

const UIColor kRecruitLine = UIColor::white(0.788);

// Knows upper-case digits only, so colorWithHexString upper-cases its text first. Any other
// character gives -1, which the caller must test before doing arithmetic with it.
int recruitHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::shared_ptr<UIView> recruitLine(double x, double y, double width)
{
    auto line = UIView::make<UIView>(CGRect(x, y, width, 0.5));
    line->setBackgroundColor(kRecruitLine);
    return line;
}

std::shared_ptr<UILabel> recruitLabel(const CGRect& frame, const std::string& text, double size, const UIColor& color)
{
    auto label = UIView::make<UILabel>(frame);
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(color);
    return label;
}

}

// MARK: - Colours

UIColor UIColorColorWithCommon::colorWithHexString(std::string_view text)
{
    // Text that is empty or all blanks finds no first character, so cleaned stays empty and the
    // length test below turns it into the transparent colour.
    std::string cleaned;
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    if (first != std::string_view::npos)
        cleaned = std::string(text.substr(first, last - first + 1));
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes. Upper-casing here also lets a "0x" prefix match the
    // "0X" test below.
    std::transform(cleaned.begin(), cleaned.end(), cleaned.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (cleaned.size() < 6)
        return UIColor::clearColor();
    if (cleaned.starts_with("0X"))
        cleaned.erase(0, 2);
    if (cleaned.starts_with("#"))
        cleaned.erase(0, 1);
    // The length is tested again because a prefix may have used up part of it: "0X1234" has six
    // characters and passes the first test, but only four digits remain.
    if (cleaned.size() != 6)
        return UIColor::clearColor();
    // Each pair of digits makes one component, high digit first: "#FF8000" gives 15 * 16 + 15 =
    // 255, then 8 * 16 + 0 = 128, then 0. One bad digit rejects the whole text.
    int components[3] {};
    for (int i = 0; i < 3; ++i) {
        const int high = recruitHexDigit(cleaned[static_cast<size_t>(2 * i)]);
        const int low = recruitHexDigit(cleaned[static_cast<size_t>(2 * i + 1)]);
        if (high < 0 || low < 0)
            return UIColor::clearColor();
        components[i] = high * 16 + low;
    }
    return UIColor::rgb(components[0], components[1], components[2]);
}

UIColor UIColorColorWithCommon::colorWithIntRed(double red, double green, double blue, double alpha)
{
    // The divisor is a double and nothing is clamped, so 255 gives 1.0 and a component above 255
    // gives a value above 1.
    return UIColor { red / 255.0, green / 255.0, blue / 255.0, alpha };
}

// MARK: - ManagerRecruitClassStateController

std::shared_ptr<ManagerRecruitClassStateController> ManagerRecruitClassStateController::make()
{
    // createUi() calls shared_from_this(), which works only once a shared_ptr owns the object.
    // That is why the building happens here and not in a constructor.
    auto screen = std::make_shared<ManagerRecruitClassStateController>();
    screen->createUi();
    return screen;
}

void ManagerRecruitClassStateController::createUi()
{
    const double width = UIScreen::mainScreen().bounds().width();
    view()->setBackgroundColor(UIColor::white(0.945));
    createRightNavigationBtn();
    loadBindingRecruitClass();

    auto panel = UIView::make<UIView>(CGRect(0, 0, width, 70));
    panel->setBackgroundColor(UIColor::white(0.945));
    auto intro = recruitLabel(CGRect(15, 12, width - 31, 46),
        "启用招生班后家长即可不通过审核直接加入本园的招生班，招生班绑定的班级所发的班级公告、班级相册会自动同步发送到招生班中。", 13,
        UIColor { 0, 0, 0, 0.5 });
    intro->setNumberOfLines(0);
    panel->addSubview(intro);
    view()->addSubview(panel);

    auto self = std::static_pointer_cast<ManagerRecruitClassStateController>(shared_from_this());
    auto switchRow = UIView::make<UIView>(CGRect(0, 70, width, 60));
    switchRow->setBackgroundColor(UIColor::whiteColor());
    switchRow->addSubview(recruitLabel(CGRect(15, 20, 100, 20), "是否启用", 15, UIColor { 0, 0, 0, 0.8 }));
    auto toggle = UIView::make<UISwitch>();
    toggle->setFrame(CGRect(width - 15 - 51, 15, 51, 31));
    toggle->setOn(false);
    toggle->setAccessibilityIdentifier("recruiteSwitch");
    toggle->addTarget(platform::targetAction(self, &ManagerRecruitClassStateController::switchStateChanged), UIControlEventValueChanged);
    switchRow->addSubview(toggle);
    switchRow->addSubview(recruitLine(0, 0, width));
    switchRow->addSubview(recruitLine(10, 59.5, width - 10));
    view()->addSubview(switchRow);
    // The row, and through it the view tree, owns the switch; the member only observes it.
    // recruiteSwitch() therefore returns null once the views are gone, and callers have to allow
    // for that.
    m_recruiteSwitch = toggle;

    auto bindRow = UIView::make<UIView>(CGRect(0, 130, width, 50));
    bindRow->setBackgroundColor(UIColor::whiteColor());
    bindRow->addSubview(recruitLabel(CGRect(15, 15, 60, 20), "当前绑定", 15, UIColor { 0, 0, 0, 0.8 }));
    auto bound = recruitLabel(CGRect(95, 16, 120, 18), kUnbound, 14, kAccentColor);
    bindRow->addSubview(bound);
    auto change = UIButton::buttonWithType(UIButtonType::Custom);
    change->setFrame(CGRect(235, 10, 70, 30));
    change->setTitle(std::string("(点击更改)"), UIControlStateNormal);
    change->setTitleFont(UIFont::systemFontOfSize(12));
    change->setTitleColor(UIColor { 0, 0, 0, 0.5 }, UIControlStateNormal);
    bindRow->addSubview(change);
    // One transparent button over the row takes every tap in it.
    auto cover = UIButton::buttonWithType(UIButtonType::Custom);
    cover->setFrame(CGRect(15, 0, width - 15, 50));
    cover->setAccessibilityIdentifier("selectRecruitClass");
    cover->addTarget(platform::targetAction(self, &ManagerRecruitClassStateController::selectRecruitClass), UIControlEventTouchUpInside);
    // Added after the labels and the "(点击更改)" button, so it lies above them. That button has no
    // action of its own and only shows its text.
    bindRow->addSubview(cover);
    bindRow->addSubview(recruitLine(0, 49.5, width));
    view()->addSubview(bindRow);
    m_bingClassView = bindRow;
    m_classCheckLable = bound;
    // Until the record says otherwise the binding row shows; the load decides.
    refreshPopData();
}

void ManagerRecruitClassStateController::createRightNavigationBtn()
{
    auto self = std::static_pointer_cast<ManagerRecruitClassStateController>(shared_from_this());
    navigationItem().setRightBarButtonItem(
        UIBarButtonItem::withTitle("保存", platform::targetAction(self, &ManagerRecruitClassStateController::saveRecruitClassSettingClick)));
}

void ManagerRecruitClassStateController::refreshPopData()
{
    // Copies the list of class pointers once, while the screen is built, and the popover's rows
    // index into this copy. A change to the account's list afterwards does not shift the rows.
    // Without an account the list is empty.
    auto account = CloudManager::sharedInstance().currentAccount();
    m_currentClassItems = account ? account->classes : std::vector<std::shared_ptr<SimpleClassModel>> {};
}

void ManagerRecruitClassStateController::loadBindingRecruitClass()
{
    auto hud = HudHelper::showMessag("正在加载...", view());
    // The weak pointer keeps a pending request from holding the screen alive. The HUD is captured
    // strongly, so it is hidden even when the screen has gone. A failed load arrives as a null
    // record and still goes through showRecord().
    std::weak_ptr<ManagerRecruitClassStateController> weak = std::static_pointer_cast<ManagerRecruitClassStateController>(shared_from_this());
    CloudManager::sharedInstance().asyncRequestGetRecruitClassInfo([weak, hud](std::shared_ptr<RecruitClass> record, CMErrorPtr) {
        if (auto screen = weak.lock())
            screen->showRecord(record);
        if (hud)
            hud->hide(true, 1);
    });
}

// Keeps the record by pointer, so later switch turns and class picks change this same object. An
// id above 0 counts as open: the switch goes on and the binding row shows. An id of 0 or less, or
// no record, turns the switch off and hides the row. An empty class name shows kBindPrompt, the
// text that the save handler takes as "nothing bound".
void ManagerRecruitClassStateController::showRecord(const std::shared_ptr<RecruitClass>& record)
{
    auto toggle = recruiteSwitch();
    auto row = bingClassView();
    auto bound = classCheckLable();
    m_saveRecruitClass = record;
    const bool open = record && record->recruitClassId > 0;
    if (bound)
        bound->setText(record && !record->joinClassName.empty() ? record->joinClassName : std::string(kBindPrompt));
    if (toggle)
        toggle->setOn(open);
    if (row)
        row->setHidden(!open);
}

void ManagerRecruitClassStateController::switchStateChanged()
{
    auto toggle = recruiteSwitch();
    if (!toggle)
        return;
    if (auto row = bingClassView())
        row->setHidden(!toggle->isOn());
    // Only turning off touches the record. Turning on leaves the id as it is, and recordToSave()
    // raises it when the record is sent.
    if (!toggle->isOn() && m_saveRecruitClass)
        m_saveRecruitClass->recruitClassId = kCloseRecruitment;
}

void ManagerRecruitClassStateController::selectRecruitClass()
{
    const auto bounds = UIScreen::mainScreen().bounds();
    m_listView = PopoverListView::initWithFrame(CGRect(0, 0, bounds.width() - 80, bounds.height() - 120));
    m_listView->titleName()->setText("选择班级");
    auto self = std::static_pointer_cast<ManagerRecruitClassStateController>(shared_from_this());
    m_listView->setDatasource(self);
    m_listView->setDelegate(self);
    m_listView->setTag(1);
    const auto count = m_currentClassItems.size();
    // Two to five classes shrink the popover to 60 points a row, so three classes make it 180
    // high. Other counts keep the full height of the screen less 120.
    if (count >= 2 && count <= 5)
        m_listView->setFrame(CGRect(0, 0, bounds.width() - 80, 60.0 * static_cast<double>(count)));
    m_listView->show();
}

int64_t ManagerRecruitClassStateController::popoverListViewNumberOfRowsInSection(PopoverListView&, int64_t)
{
    return static_cast<int64_t>(m_currentClassItems.size());
}

std::shared_ptr<UITableViewCell> ManagerRecruitClassStateController::popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
                                                                                                         const NSIndexPath& indexPath)
{
    // The class switcher's row is a plain row here: only its text label is set.
    auto cell = popover.dequeueReusablePopoverCellWithIdentifier("identifier");
    if (!cell)
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "identifier");
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_currentClassItems.size()))
        cell->textLabel()->setText(m_currentClassItems[static_cast<size_t>(indexPath.row)]->className);
    return cell;
}

// Shows the picked class at once, but writes it to the record only if one has loaded. A pick made
// before that changes the label alone, and a save is then refused with kNotLoaded.
void ManagerRecruitClassStateController::popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_currentClassItems.size()))
        return;
    const auto& picked = m_currentClassItems[static_cast<size_t>(indexPath.row)];
    if (auto bound = classCheckLable())
        bound->setText(picked->className);
    if (m_saveRecruitClass) {
        m_saveRecruitClass->joinClassId = picked->classId;
        m_saveRecruitClass->joinClassName = picked->className;
        auto toggle = recruiteSwitch();
        // Sets the id to one of the two constants according to the switch, in place of the id the
        // record had.
        m_saveRecruitClass->recruitClassId = toggle && toggle->isOn() ? kOpenRecruitment : kCloseRecruitment;
    }
    popover.dismiss();
}

// Works on a copy, so the adjusted id never reaches m_saveRecruitClass and a failed save leaves
// the screen's record as it was.
std::shared_ptr<RecruitClass> ManagerRecruitClassStateController::recordToSave() const
{
    if (!m_saveRecruitClass)
        return nullptr;
    // What goes out is what the screen shows: an open switch opens (or keeps
    // open) the class, a closed one closes it, whatever turns led there.
    auto record = std::make_shared<RecruitClass>(*m_saveRecruitClass);
    auto toggle = recruiteSwitch();
    if (toggle && toggle->isOn())
        record->recruitClassId = std::max(record->recruitClassId, kOpenRecruitment);
    else
        record->recruitClassId = kCloseRecruitment;
    return record;
}

void ManagerRecruitClassStateController::saveRecruitClassSettingClick()
{
    auto bound = classCheckLable();
    const std::string shown = bound ? bound->text() : std::string();
    // Applies with the switch off too. Until the load answers, the label reads kUnbound, which
    // passes this test; the missing record then stops the save below.
    if (shown.empty() || shown == kBindPrompt) {
        CustomAlertView::make(std::string("提示"), std::string("请选择要绑定的班级"), std::nullopt, platform::localizedString("Ok"))->show();
        return;
    }
    auto record = recordToSave();
    if (!record) {
        CustomAlertView::make(std::string("提示"), std::string(kNotLoaded), std::nullopt, platform::localizedString("Ok"))->show();
        return;
    }
    auto tabs = tabBarController();
    // Placed over the tab bar controller's view when there is one, so the success text stays
    // visible after this screen is popped.
    auto hud = HudHelper::showMessag("正在设置...", tabs ? tabs->view() : view());
    std::weak_ptr<ManagerRecruitClassStateController> weak = std::static_pointer_cast<ManagerRecruitClassStateController>(shared_from_this());
    CloudManager::sharedInstance().asyncRequestPostEditRecruitClassInfo(*record, [weak, hud](std::shared_ptr<RecruitClass> saved, CMErrorPtr) {
        // Only a returned record counts as success. Otherwise the screen stays open with its
        // edits, and the user can save again.
        if (saved) {
            if (hud)
                hud->setLabelText("设置成功");
            if (auto screen = weak.lock())
                if (auto navigation = screen->navigationController())
                    navigation->popViewControllerAnimated(true);
        }
        if (hud)
            hud->hide(true, 1);
    });
}

}
