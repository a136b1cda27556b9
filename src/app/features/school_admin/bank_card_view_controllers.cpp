/*
 * Shows the bank card bound to an account, binds a new one through a form, and unbinds it. The
 * list screen keeps a single UserInfo, and whether that holds a card decides the row, the right
 * bar button and what a tap does. With no card, a tap opens the form by segue; after a successful
 * bind the form calls the block the list gave it, the list updates itself and tells its own owner,
 * and the form pops. Bank names come from a property list read once, and the card number is
 * regrouped at every edit.
 */
#include "app/features/school_admin/bank_card_view_controllers.h"

#include "app/features/school_admin/settlement_cell.h"

#include "app/common/location/area_model.h"
#include "app/common/location/plist_node.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/user_profile.h"

#include "platform/foundation/log.h"
#include "platform/foundation/utf8.h"
#include "platform/ui/alert.h"
#include "platform/ui/color.h"
#include "platform/ui/drawing.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace sprout {

namespace {

const UIColor kBankCodeColor = UIColor::rgb(249, 101, 86);
// 30 digits make seven full groups, each followed by a space, and two digits more: 7 * 5 + 2 = 37.
// A 31st digit gives 38 and is refused.
constexpr size_t kBankCardLongest = 37; // 30 digits in groups of four

void bankAlert(const std::string& message)
{
    UIAlertView::make(std::nullopt, message, std::string("确定"))->show();
}

// A plain range test does not depend on the locale and accepts any char value, including the bytes
// of non-ASCII text that are negative where char is signed.
bool bankIsDigit(char c) { return c >= '0' && c <= '9'; }

}

// MARK: - Bank list

std::vector<std::string> readBankList(const std::filesystem::path& path)
{
    // Binary mode, because a property list may be in its binary form and no byte may be
    // translated.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        platform::logLine("bank list: cannot read " + path.string());
        return {};
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Starts null, so data that cannot be parsed leaves root empty and ends in the check below.
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    PlistNodePtr root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY) {
        platform::logLine("bank list: " + path.string() + " is not a list of banks");
        return {};
    }
    std::vector<std::string> banks;
    for (uint32_t i = 0; i < plist_array_get_size(root.get()); ++i) {
        std::string name;
        // An entry that is not text, or is empty, is skipped and the rest of the list still
        // counts. The item belongs to the array and must not be freed here.
        if (plistNodeText(plist_array_get_item(root.get(), i), name) && !name.empty())
            banks.push_back(std::move(name));
    }
    return banks;
}

const std::vector<std::string>& bankList()
{
    // Read on the first call and then kept for the life of the process, an empty result included.
    static const std::vector<std::string> banks = readBankList(appResourcePath("bankList.plist"));
    return banks;
}

// MARK: - Card number

std::optional<std::string> bankCardNumberAfterEdit(const std::string& text, NSRange range, const std::string& replacement)
{
    // Works out what the field should show after an edit: the replacement is spliced in, old
    // spaces are dropped and the digits are grouped by four again. Inserting "67" at the end of
    // "1234 5" gives "1234 567". A result of nullopt means the edit is refused, while an empty
    // string means the field is now empty.
    std::string cleaned;
    for (char c : replacement) {
        // Spaces are let through so that a number pasted with its groups is accepted; any other
        // character that is not a digit refuses the whole edit.
        if (c == ' ' || c == '\b')
            continue;
        if (!bankIsDigit(c))
            return std::nullopt;
        cleaned += c;
    }
    // The field holds digits and spaces only, so its UTF-16 units are bytes.
    if (range.location > text.size() || range.length > text.size() - range.location)
        return std::nullopt;
    // The range is known to lie inside the text by now, so neither substr can throw.
    std::string joined = text.substr(0, range.location) + cleaned + text.substr(range.end());
    std::erase(joined, ' ');
    std::erase(joined, '\b');
    std::string grouped;
    // Every full group gets a space after it, the last one too: "12345678" becomes "1234 5678 ",
    // and the trim below removes the end.
    for (size_t at = 0; at < joined.size(); at += 4) {
        const std::string group = joined.substr(at, 4);
        grouped += group;
        if (group.size() == 4)
            grouped += ' ';
    }
    const auto first = std::find_if(grouped.begin(), grouped.end(), bankIsDigit);
    // base() of the reverse iterator points just past the last digit. With no digit at all, first
    // is the end and last the beginning, so the comparison below fails and the result is empty.
    const auto last = std::find_if(grouped.rbegin(), grouped.rend(), bankIsDigit).base();
    std::string trimmed = first < last ? std::string(first, last) : std::string();
    if (trimmed.size() > kBankCardLongest)
        return std::nullopt;
    return trimmed;
}

// MARK: - addBtn and AddBankCell

std::shared_ptr<addBtn> addBtn::make()
{
    return UIView::make<addBtn>();
}

void addBtn::drawRect(const CGRect&)
{
    CGContext* context = platform::UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const auto bounds = this->bounds();
    // The rectangle lies 5 inside the view on each side; the lower bound of 0 keeps a very small
    // view from giving a negative size.
    const CGRect frame(5, 5, std::max(0.0, bounds.width() - 10), std::max(0.0, bounds.height() - 10));
    context->setStrokeColor(UIColor::grayColor());
    context->setLineWidth(0.5);
    // Dashes of 7 with gaps of 7, from phase 0, round the rectangle.
    const platform::CGPoint corners[] { { frame.minX(), frame.minY() }, { frame.maxX(), frame.minY() }, { frame.maxX(), frame.maxY() },
        { frame.minX(), frame.maxY() }, { frame.minX(), frame.minY() } };
    // Carried on from side to side, so the dashes run round the corners without starting afresh.
    double phase = 0;
    for (size_t side = 0; side + 1 < std::size(corners); ++side) {
        const auto from = corners[side];
        const auto to = corners[side + 1];
        // Each side is horizontal or vertical, so one of the two differences is 0 and the sum is
        // the length. A side of length 0 gets direction 0 instead of a division by zero.
        const double length = std::abs(to.x - from.x) + std::abs(to.y - from.y);
        const double dx = length > 0 ? (to.x - from.x) / length : 0;
        const double dy = length > 0 ? (to.y - from.y) / length : 0;
        for (double at = 0; at < length;) {
            const double inPattern = std::fmod(phase, 14.0);
            // Steps to the end of the current dash or gap, or to the corner if that is nearer. A
            // first side of 20 gives a dash of 7, a gap of 7 and a dash of 6; the next side then
            // begins with the remaining 1 of that dash.
            const double step = std::min(length - at, (inPattern < 7 ? 7 : 14) - inPattern);
            if (inPattern < 7) {
                context->moveToPoint(from.x + dx * at, from.y + dy * at);
                context->addLineToPoint(from.x + dx * (at + step), from.y + dy * (at + step));
            }
            at += step;
            phase += step;
        }
    }
    // The loops only collect segments in the path; this one call draws them all.
    context->strokePath();
}

AddBankCell::AddBankCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    createUI();
}

void AddBankCell::createUI()
{
    m_button = addBtn::make();
    m_button->setTitle(std::string("点击绑定银行卡"), UIControlStateNormal);
    m_button->setTitleColor(UIColor::grayColor(), UIControlStateNormal);
    m_button->setTitleFont(UIFont::systemFontOfSize(15));
    // The button is there for its looks: with interaction off, the tap goes to the row, whose
    // selection opens the form.
    m_button->setUserInteractionEnabled(false);
    contentView()->addSubview(m_button);
}

void AddBankCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    // Measured after the base has laid out the cell, since that is what sizes the content view.
    const auto bounds = contentView()->bounds();
    m_button->setFrame(CGRect(2, 2, std::max(0.0, bounds.width() - 4), std::max(0.0, bounds.height() - 4)));
}

// MARK: - MyBankCardController

void MyBankCardController::setUserInfo(const std::shared_ptr<UserInfo>& info)
{
    // Null means no card. Nothing is redrawn here; a caller with the screen showing must call
    // showCardState and reload the table afterwards.
    if (!info) {
        m_userInfo = nullptr;
        return;
    }
    // The whole number is not needed here: the row shows its last four.
    auto kept = std::make_shared<UserInfo>(*info);
    // The changes are made to the copy, so the caller's record keeps its full number and code.
    kept->bankCard = bankCardTail(info->bankCard);
    kept->verificationCode.clear();
    m_userInfo = std::move(kept);
}

void MyBankCardController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string("我的银行卡"));
    // The lookup by index path in the row method needs a class registered under this identifier.
    tableView()->registerClass<AddBankCell>(AddBankCell::kReuseIdentifier);
    tableView()->setTableFooterView(UIView::make<UIView>());
    auto self = std::static_pointer_cast<MyBankCardController>(shared_from_this());
    // Made once and kept, so showCardState can put it in the bar and take it out again; it has to
    // exist before the first call to that method.
    m_moreItem = UIBarButtonItem::withTitle("解绑", platform::targetAction(self, &MyBankCardController::deleteCard));
    showCardState();
}

void MyBankCardController::showCardState()
{
    navigationItem().setRightBarButtonItem(hasCard() ? m_moreItem : nullptr);
}

std::shared_ptr<UITableViewCell> MyBankCardController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    if (!hasCard())
        return table.dequeueReusableCellWithIdentifier(AddBankCell::kReuseIdentifier, indexPath);
    // Nothing is registered under "ID", so this lookup may return null, and the cell is then made
    // by hand in the subtitle style that provides the second line.
    auto cell = table.dequeueReusableCellWithIdentifier("ID");
    if (!cell)
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "ID");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->textLabel()->setText(m_userInfo->bankName);
    cell->detailTextLabel()->setText(m_userInfo->reallyName + " 尾号" + bankCardTail(m_userInfo->bankCard));
    return cell;
}

void MyBankCardController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // A bound card's row is for reading only; unbinding goes through the bar button.
    if (hasCard())
        return;
    performSegueWithIdentifier(kSegue);
    table.deselectRowAtIndexPath(indexPath, true);
}

void MyBankCardController::prepareForSegue(UIStoryboardSegue& segue, const std::shared_ptr<void>& sender)
{
    BaseTableViewController::prepareForSegue(segue, sender);
    auto form = std::dynamic_pointer_cast<AddBankCardController>(segue.destinationViewController());
    // Other segues may pass through this method, so both the identifier and the type of the
    // destination must match before the block is set.
    if (segue.identifier() != kSegue || !form)
        return;
    std::weak_ptr<MyBankCardController> weak = std::static_pointer_cast<MyBankCardController>(shared_from_this());
    form->didAddBankCardBlock = [weak](const std::shared_ptr<UserInfo>& info) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // The record goes in first, because the bar button and the reloaded row both depend on it.
        screen->setUserInfo(info);
        screen->showCardState();
        screen->tableView()->reloadData();
        // The owner receives the kept record with the shortened number, not the one the form
        // delivered.
        if (screen->addBankCardBlock)
            screen->addBankCardBlock(screen->m_userInfo);
    };
}

void MyBankCardController::deleteCard()
{
    std::weak_ptr<MyBankCardController> weak = std::static_pointer_cast<MyBankCardController>(shared_from_this());
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::string("解绑银行卡"), {}, std::string("取消"),
        [weak](UIActionSheet&, long index) {
            auto screen = weak.lock();
            // Index 0 is the unbind button; any other choice leaves the card alone.
            if (!screen || index != 0)
                return;
            auto hud = HudHelper::showMessag("", screen->view());
            // The block holds the indicator itself, so it is hidden even if the screen has closed
            // before the answer.
            CloudManager::sharedInstance().asyncDeleteBankCardWithCompletion([weak, hud](bool removed, CMErrorPtr) {
                if (hud)
                    hud->hide(true);
                auto shown = weak.lock();
                // An unbind that did not succeed changes nothing on the screen.
                if (!shown || !removed)
                    return;
                // Cleared before the bar button and the table are refreshed, as both look at
                // whether there is a card.
                shown->m_userInfo = nullptr;
                shown->showCardState();
                if (shown->deleteBankCardBlock)
                    shown->deleteBankCardBlock();
                shown->tableView()->reloadData();
            });
        });
    sheet->showInView(view());
}

// MARK: - AddBankCardController

std::shared_ptr<UITextField> AddBankCardController::makeField(const std::string& identifier, const std::string& title,
                                                              const std::string& placeholder)
{
    // Builds one row and appends its cell to m_cells, so the order of the calls in viewDidLoad is
    // the order on the screen. The cells are kept and not reused, so typed text survives
    // scrolling. On a screen 375 wide the field runs from 95 to 365, leaving 10 at the right.
    const double width = UIScreen::mainScreen().bounds().width();
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    auto label = UIView::make<UILabel>(CGRect(15, 15, 80, 20));
    label->setText(title);
    label->setFont(UIFont::systemFontOfSize(15));
    cell->contentView()->addSubview(label);
    auto field = UIView::make<UITextField>(CGRect(95, 5, width - 105, 40));
    field->setAccessibilityIdentifier(identifier);
    field->setPlaceholder(placeholder);
    field->setFont(UIFont::systemFontOfSize(15));
    cell->contentView()->addSubview(field);
    m_cells.push_back(cell);
    return field;
}

void AddBankCardController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string("绑定银行卡"));
    auto self = std::static_pointer_cast<AddBankCardController>(shared_from_this());
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("完成", platform::targetAction(self, &AddBankCardController::complete)));

    m_nameTF = makeField("nameTF", "持卡人", "请输入持卡人姓名");
    m_addressTF = makeField("addressTF", "开户银行", "请选择开户银行");
    m_cardTF = makeField("cardTF", "银行卡号", "请输入银行卡号");
    m_cardTF->setKeyboardType(UIKeyboardType::NumberPad);
    // Only the card field has its edits checked and regrouped, so it alone gets this delegate.
    m_cardTF->setDelegate(std::static_pointer_cast<platform::UITextFieldDelegate>(self));
    m_phoneTF = makeField("phoneTF", "手机号", "请输入手机号");
    m_phoneTF->setKeyboardType(UIKeyboardType::NumberPad);
    m_verifiCodeTF = makeField("verifiCodeTF", "验证码", "请输入验证码");
    m_verifiCodeTF->setKeyboardType(UIKeyboardType::NumberPad);

    auto account = CloudManager::sharedInstance().currentAccount();
    // Starts with the account's own phone number, or empty when there is no account or profile;
    // the user can still change it.
    m_phoneTF->setText(account && account->userProfile ? account->userProfile->cellphone : std::string());

    auto holder = UIView::make<UIView>(CGRect(0, 0, 100, 40));
    m_codeButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_codeButton->setFrame(CGRect(5, 5, 90, 30));
    m_codeButton->setTitle(std::string(kCodeTitle), UIControlStateNormal);
    m_codeButton->setTitleFont(UIFont::systemFontOfSize(12));
    m_codeButton->setTitleColor(UIColor::grayColor(), UIControlStateHighlighted);
    m_codeButton->setBackgroundColor(kBankCodeColor);
    m_codeButton->layer().cornerRadius = 5;
    m_codeButton->setClipsToBounds(true);
    m_codeButton->addTarget(platform::targetAction(self, &AddBankCardController::verifiy), UIControlEventTouchUpInside);
    holder->addSubview(m_codeButton);
    m_verifiCodeTF->setRightView(holder);
    m_verifiCodeTF->setRightViewMode(UITextFieldViewMode::Always);
    // The right view is laid inside the field's row so that it can be tapped.
    m_verifiCodeTF->setFrame(CGRect(95, 5, UIScreen::mainScreen().bounds().width() - 105 - 100, 40));
    // On a screen 375 wide the field is 170 wide and ends at 265, exactly where the holder begins;
    // the holder then reaches 365, like the other fields.
    holder->setFrame(CGRect(UIScreen::mainScreen().bounds().width() - 110, 5, 100, 40));
    // back() is the code row only because that field was made last. A row added after it would
    // receive the button instead.
    m_cells.back()->contentView()->addSubview(holder);

    const auto& banks = bankList();
    // Without bank names there is no picker, and the field stays an ordinary one in which the bank
    // is typed.
    if (!banks.empty()) {
        // The form keeps the picker and the picker keeps this block, so a strong pointer would
        // hold all three in memory.
        std::weak_ptr<AddBankCardController> weak = self;
        m_bankPicker = CustomPickerView::initWithFrame(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), 216), CustomPickerView::kListType,
            banks, [weak](bool cancelled, const std::optional<std::string>& bank) {
                auto screen = weak.lock();
                if (!screen)
                    return;
                // Choosing and cancelling both close the picker; only a real choice replaces the
                // text.
                screen->m_addressTF->endEditing(true);
                screen->m_addressTF->resignFirstResponder();
                if (!cancelled && bank)
                    screen->m_addressTF->setText(*bank);
            });
        m_addressTF->setInputView(m_bankPicker);
    }
    tableView()->setTableFooterView(UIView::make<UIView>(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), 260)));
}

int64_t AddBankCardController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_cells.size());
}

std::shared_ptr<UITableViewCell> AddBankCardController::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // A row outside the form gets a blank cell instead of an access beyond the vector.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_cells.size()))
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    return m_cells[static_cast<size_t>(indexPath.row)];
}

bool AddBankCardController::textFieldShouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement)
{
    if (&field != m_cardTF.get())
        return true;
    // A refused edit leaves the text as it was.
    if (auto grouped = bankCardNumberAfterEdit(field.text(), range, replacement))
        field.setText(*grouped);
    // The field never applies the edit itself: the grouped text replaces it.
    return false;
}

void AddBankCardController::selectAddress()
{
    m_addressTF->becomeFirstResponder();
}

void AddBankCardController::verifiy()
{
    const std::string phone = m_phoneTF->text();
    if (!MyHelper::validateMobile(phone)) {
        bankAlert("请输入正确的手机号");
        return;
    }
    // Started before the request is answered, so the button is already blocked while the code is
    // on its way and a second tap cannot ask again.
    startCountdown();
    // The block captures nothing of the form, so the answer can arrive after it has closed.
    CloudManager::sharedInstance().asyncRequestVerificationCodeWithPhoneNumber(phone, kBindCodeType, [](bool sent, CMErrorPtr) {
        if (sent)
            bankAlert("验证码已发送到您的手机");
    });
    m_verifiCodeTF->becomeFirstResponder();
}

void AddBankCardController::startCountdown()
{
    // A countdown still running would go on changing the same button with its own count.
    if (m_countdown)
        m_countdown->invalidate();
    // The countdown holds the button weakly: a form that has closed leaves
    // it nothing to change.
    auto remaining = std::make_shared<int>(kCountdownSeconds);
    std::weak_ptr<UIButton> weakButton = m_codeButton;
    // The tick must be able to stop its timer, yet the timer is made from the tick, so this slot
    // is shared first and filled at the end. It is weak because the timer holds the tick, and a
    // strong pointer back would keep both alive.
    auto timer = std::make_shared<std::weak_ptr<Timer>>();
    auto tick = [remaining, weakButton, timer] {
        auto button = weakButton.lock();
        // The count has run out: the timer stops, and the button gets its first title and colour
        // back and can be tapped again.
        if (*remaining <= 0) {
            if (auto running = timer->lock())
                running->invalidate();
            if (button) {
                button->setTitle(std::string(kCodeTitle), UIControlStateNormal);
                button->setBackgroundColor(kBankCodeColor);
                button->setUserInteractionEnabled(true);
            }
            return;
        }
        if (button) {
            char title[32];
            // At least two digits are written, so 9 shows as 09; the remainder keeps the number to
            // two at most.
            std::snprintf(title, sizeof title, "%.2d秒后重发", *remaining % 100);
            button->setBackgroundColor(UIColor::grayColor());
            button->setTitle(std::string(title), UIControlStateNormal);
            button->setUserInteractionEnabled(false);
        }
        --*remaining;
    };
    // The first tick runs at once, so the button changes without a second's delay. A count of 3
    // would show 03 now, 02 and 01 at the next two firings, and restore the button at the third.
    tick();
    m_countdown = Timer::repeating(platform::secondsToDuration(1), tick);
    *timer = m_countdown;
}

void AddBankCardController::complete()
{
    view()->endEditing(true);
    // A holder or a bank with nothing to see is as missing as an empty one.
    if (platform::isBlankText(m_nameTF->text()) || platform::isBlankText(m_addressTF->text()) || m_cardTF->text().empty()
        || m_verifiCodeTF->text().empty()) {
        HudHelper::showMessage(kMissing, view());
        return;
    }
    // One bind at a time: a second tap while the first is unanswered does nothing. The flag is set
    // only after the fields have passed, so a missing entry does not block the button.
    if (m_binding)
        return;
    m_binding = true;
    auto navigation = navigationController();
    // Shown over the navigation controller's view when there is one, otherwise over the form's
    // own.
    auto hud = HudHelper::showMessag("正在绑定...", navigation ? navigation->view() : view());
    UserInfo card;
    card.reallyName = m_nameTF->text();
    card.bankName = m_addressTF->text();
    card.bankCard = m_cardTF->text();
    // The spaces are only for display; "1234 5678" is sent as "12345678".
    std::erase(card.bankCard, ' ');
    card.verificationCode = m_verifiCodeTF->text();
    std::weak_ptr<AddBankCardController> weak = std::static_pointer_cast<AddBankCardController>(shared_from_this());
    CloudManager::sharedInstance().asyncBindBankCardWithUserInfo(std::move(card), [weak, hud](std::shared_ptr<UserInfo> bound, CMErrorPtr) {
        // The indicator is held by the block and hidden first, whether the bind succeeded or the
        // form has closed meanwhile.
        if (hud)
            hud->hide(true);
        auto screen = weak.lock();
        if (!screen)
            return;
        // Released before the result is examined, so a refused bind can be tried again.
        screen->m_binding = false;
        // A refused bind keeps everything typed for another try.
        if (!bound)
            return;
        // Once bound, the full number no longer stays in the field.
        screen->m_cardTF->setText("");
        // Called before the pop, so the list behind already has the new card when it comes into
        // view.
        if (screen->didAddBankCardBlock)
            screen->didAddBankCardBlock(bound);
        if (auto stack = screen->navigationController())
            stack->popViewControllerAnimated(true);
    });
}

}
