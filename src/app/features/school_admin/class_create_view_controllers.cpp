/*
 * Bulk class creation and two small pickers. The creation screen builds two count rows, filters
 * each edit through its text field delegate, turns the filled fields into a JSON order list and
 * sends that with the account's session key; on success it shows a message for a second and
 * navigates back. The pickers list fixed choices, hand the chosen code to a callback and then pop
 * themselves. Screens must be owned by a shared_ptr before their views load, because the creation
 * screen calls shared_from_this, and its delayed callbacks hold it weakly so that it may close
 * meanwhile.
 */
#include "app/features/school_admin/class_create_view_controllers.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/timer.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

using nlohmann::json;

namespace {

// True for empty text as well, which lets deletions through the edit rule. Comparing with '0' and
// '9' refuses full-width digits, whose UTF-8 bytes fall outside that range.
bool classCreateDigitsOnly(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A dequeued cell still carries its previous row's content, so text and font are set on every
// call, even when the text is empty.
std::shared_ptr<UITableViewCell> classCreatePlainRow(UITableView& table, const std::string& text, double fontSize)
{
    auto cell = table.dequeueReusableCellWithIdentifier("cell");
    if (!cell)
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "cell");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->textLabel()->setText(text);
    cell->textLabel()->setFont(UIFont::systemFontOfSize(fontSize));
    return cell;
}

}

// MARK: - CreateNewClassViewController

void CreateNewClassViewController::setValue(const std::string& key, const json& value)
{
    // A value that is not boolean leaves the flag as it was; the key goes on to the base class in
    // either case.
    if (key == "isFromeUpgradeGraduateController" && value.is_boolean())
        isFromeUpgradeGraduateController = value.get<bool>();
    BaseTableViewController::setValue(key, value);
}

// Builds one row and appends its cell to m_cells, so the order of calls is the order of rows. The
// cells are kept rather than reused, so typed text stays with its row.
std::shared_ptr<UITextField> CreateNewClassViewController::makeCountField(const std::string& identifier, const std::string& title)
{
    const double width = UIScreen::mainScreen().bounds().width();
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    auto label = UIView::make<UILabel>(CGRect(15, 15, 120, 20));
    label->setText(title);
    label->setFont(UIFont::systemFontOfSize(15));
    cell->contentView()->addSubview(label);
    // The field starts at 140 and ends 15 short of the right edge: on a screen 320 wide it is 165
    // wide and ends at 305.
    auto field = UIView::make<UITextField>(CGRect(140, 5, width - 155, 40));
    field->setAccessibilityIdentifier(identifier);
    field->setPlaceholder(std::string("请输入班级数量"));
    field->setKeyboardType(UIKeyboardType::NumberPad);
    auto self = std::static_pointer_cast<CreateNewClassViewController>(shared_from_this());
    field->setDelegate(std::static_pointer_cast<platform::UITextFieldDelegate>(self));
    // The screen owns the field and the field keeps this handler, so a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<CreateNewClassViewController> weak = self;
    field->addTarget([weak](UIControl& sender) {
        auto screen = weak.lock();
        if (auto changed = dynamic_cast<UITextField*>(&sender); screen && changed)
            screen->textFieldValueChanged(*changed);
    },
        UIControlEventEditingChanged);
    cell->contentView()->addSubview(field);
    m_cells.push_back(cell);
    return field;
}

void CreateNewClassViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string("创建新的班级"));
    auto self = std::static_pointer_cast<CreateNewClassViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("完成", platform::targetAction(self, &CreateNewClassViewController::sureBarBtn)));
    auto cancel = UIButton::buttonWithType(UIButtonType::Custom);
    cancel->setFrame(CGRect(0, 0, 40, 30));
    cancel->setTitle(std::string("取消"), UIControlStateNormal);
    cancel->setTitleColor(kAccentColor, UIControlStateNormal);
    cancel->addTarget(platform::targetAction(self, &CreateNewClassViewController::leftBarBtnAction), UIControlEventTouchUpInside);
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withCustomView(cancel));

    m_smallCount = makeCountField("smallCount", "托班数量");
    m_youngCount = makeCountField("youngCount", "小班数量");
    tableView()->setTableFooterView(UIView::make<UIView>());
}

std::shared_ptr<UITableViewCell> CreateNewClassViewController::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // The row count is fixed at 2 while m_cells fills only in viewDidLoad, so a request before
    // that gets a blank cell instead of reading past the end.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_cells.size()))
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    return m_cells[static_cast<size_t>(indexPath.row)];
}

bool CreateNewClassViewController::textFieldShouldChangeCharactersInRange(UITextField& field, NSRange, const std::string& replacement)
{
    if (!classCreateDigitsOnly(replacement)) {
        HudHelper::showMessage(kNotDigit, nullptr);
        return false;
    }
    // Anything but a deletion needs an empty field, so a digit must be deleted before another is
    // entered. The length of the replacement is not checked here: a pasted "123" passes into an
    // empty field and textFieldValueChanged cuts it to "12".
    if (!replacement.empty() && !field.text().empty()) {
        HudHelper::showMessage(kOneDigit, nullptr);
        return false;
    }
    return true;
}

void CreateNewClassViewController::textFieldValueChanged(UITextField& field)
{
    // A pasted number keeps its first two digits.
    if (field.text().size() > 2)
        field.setText(field.text().substr(0, 2));
}

json CreateNewClassViewController::classOrders() const
{
    // Starting from an array keeps the result an empty list, not null, when neither field is
    // filled.
    json orders = json::array();
    for (const auto& [field, type] : { std::pair { m_smallCount, "SMALL" }, std::pair { m_youngCount, "YOUNGER" } }) {
        if (!field || field->text().empty())
            continue;
        // stoll throws on text without leading digits, so this relies on the digits-only edit
        // rule. With "3" in the first field and nothing in the second, the result is one entry,
        // "SMALL" with number 3.
        orders.push_back({ { "classType", type }, { "number", std::stoll(field->text()) } });
    }
    return orders;
}

void CreateNewClassViewController::sureBarBtn()
{
    if (m_smallCount->text().empty() && m_youngCount->text().empty()) {
        HudHelper::showMessage(kNothing, nullptr);
        return;
    }
    // One request at a time: a second tap while it runs would create the
    // classes twice.
    if (m_sending)
        return;
    m_sending = true;
    auto account = CloudManager::sharedInstance().currentAccount();
    // Stays unset when there is no account or login info; the request is sent all the same.
    OptionalSessionKey key;
    if (account && account->loginInfo)
        key = account->loginInfo->sessionKey;
    std::weak_ptr<CreateNewClassViewController> weak = std::static_pointer_cast<CreateNewClassViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncCreateClassWithClassNumber(classOrders(), key, [weak](bool created, CMErrorPtr error) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (!created || error) {
            // The counts stay as typed for another try.
            screen->m_sending = false;
            return;
        }
        auto hud = HudHelper::showMessag("已经创建成功", screen->view());
        // m_sending stays set during this second, so another tap cannot send the order again while
        // the message shows. The hud is captured strongly so it can be hidden even if the screen
        // has gone by then.
        platform::Timer::singleShot(platform::secondsToDuration(1), [weak, hud] {
            if (hud)
                hud->hide(true);
            if (auto shown = weak.lock()) {
                shown->m_sending = false;
                shown->goBack();
            }
        });
    });
}

void CreateNewClassViewController::leftBarBtnAction()
{
    std::weak_ptr<CreateNewClassViewController> weak = std::static_pointer_cast<CreateNewClassViewController>(shared_from_this());
    CustomAlertView::make(std::nullopt, std::string("退出此次创建班级操作?"), std::string("取消"), std::string("确定"), [weak](bool, long index) {
        // Only index 1 leaves the screen; any other answer keeps it open with its counts.
        if (index != 1)
            return;
        if (auto screen = weak.lock())
            screen->goBack();
    })->show();
}

void CreateNewClassViewController::goBack()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // When the flag is set the screen returns to whatever lies directly beneath it, without
    // looking for the manager.
    if (isFromeUpgradeGraduateController) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    // Back to the staff and class manager, looked for from the bottom of the
    // stack; without one the screen stays.
    for (const auto& screen : navigation->viewControllers())
        if (screen && screen->className() == kManagerClass) {
            navigation->popToViewController(screen, true);
            return;
        }
}

// MARK: - ClassValueViewController

const std::vector<std::pair<std::string, int64_t>>& ClassValueViewController::grades()
{
    // The codes are not row + 1 throughout: the fifth row, "其他", carries 6, so a selection has to
    // read its code from this table.
    static const std::vector<std::pair<std::string, int64_t>> rows { { "托班", 1 }, { "小班", 2 }, { "中班", 3 }, { "大班", 4 }, { "其他", 6 } };
    return rows;
}

void ClassValueViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string("班级年级"));
    // Cleared first so that loading the view again does not double the rows. The texts keep the
    // order of grades(), which lets a row index serve both lists.
    m_dataSource.clear();
    for (const auto& [text, type] : grades())
        m_dataSource.push_back(text);
    tableView()->setTableFooterView(UIView::make<UIView>());
}

int64_t ClassValueViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<UITableViewCell> ClassValueViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    const bool known = indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size());
    return classCreatePlainRow(table, known ? m_dataSource[static_cast<size_t>(indexPath.row)] : std::string(), 14);
}

void ClassValueViewController::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(grades().size()))
        return;
    // The callback runs before the pop, while this screen is still on the navigation stack;
    // without a callback the screen just closes.
    if (ClassValueBlook)
        ClassValueBlook(grades()[static_cast<size_t>(indexPath.row)].second);
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// MARK: - ClassStateViewController

void ClassStateViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string("毕业状态"));
    tableView()->setTableFooterView(UIView::make<UIView>());
    // The order matters, because the reported state is derived from the position in this list.
    m_classStateArray = { "未毕业", "毕业" };
}

int64_t ClassStateViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_classStateArray.size());
}

std::shared_ptr<UITableViewCell> ClassStateViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    const bool known = indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_classStateArray.size());
    return classCreatePlainRow(table, known ? m_classStateArray[static_cast<size_t>(indexPath.row)] : std::string(), 17);
}

void ClassStateViewController::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_classStateArray.size()))
        return;
    // Row 0, "未毕业", reports 1 and row 1, "毕业", reports 2.
    if (ClassStateBlook)
        ClassStateBlook(indexPath.row + 1);
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

}
