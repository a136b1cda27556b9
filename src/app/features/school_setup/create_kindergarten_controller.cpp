/*
 * Runs two form screens, one that opens a kindergarten and one that creates its classes, plus the
 * area wheels the first one uses. Each form builds its rows once in viewDidLoad, checks its fields
 * in nextStep and lets m_sending hold it to one submission at a time. The opening request answers
 * with a session key, which the first screen stores before it performs the segue, because
 * prepareForSegue hands the key on with the principal's name and phone. The class screen sends its
 * counts under that key and passes the same three values further.
 */
#include "app/features/school_setup/create_kindergarten_controller.h"

#include "app/common/location/city_code_model.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"
#include "service/public_util.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/format.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/utf8.h"
#include "platform/ui/alert.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"

namespace sprout {

namespace {

// The label prints two digits of the remaining count, so a value above 99 would show wrongly: 120
// would appear as 20.
constexpr int kCountdownSeconds = 90;
const UIColor kCodeButtonColor = UIColor::rgb(249, 101, 86);

void showNote(const char* text)
{
    HudHelper::showMessage(text, nullptr);
}

void showAlert(const std::string& message)
{
    UIAlertView::make(std::nullopt, message, std::string("确定"))->show();
}

// Builds one row from a title and a field. The label runs from 15 to 105 points, exactly where the
// fields of both screens begin, so the two edges have to move together.
std::shared_ptr<UITableViewCell> fieldRow(const std::string& title, const std::shared_ptr<UIView>& field)
{
    // The screens keep these cells in m_cells and return the same objects each time, so typed text
    // stays with its row when the table scrolls.
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    auto label = UIView::make<UILabel>(CGRect(15, 15, 90, 20));
    label->setText(title);
    label->setFont(UIFont::systemFontOfSize(15));
    cell->contentView()->addSubview(label);
    cell->contentView()->addSubview(field);
    return cell;
}

}

// Compares with '0' and '9' directly, so full-width digits and other multi-byte characters fail.
// That the empty text passes matters to the text field delegates, where a deletion arrives as an
// empty replacement.
bool isAsciiDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// MARK: - AreaPickerView

std::shared_ptr<AreaPickerView> AreaPickerView::create(const CGRect& frame, AreaList dataSource, Completion completion)
{
    // The picker takes shared pointers to the view as data source and delegate, and none exists
    // until make_shared returns. The wiring is therefore done here; a view built through the
    // constructor alone has neither buttons nor a source for its wheels.
    auto view = std::make_shared<AreaPickerView>(frame, std::move(dataSource), std::move(completion));
    view->m_pickerView->setDataSource(std::static_pointer_cast<platform::UIPickerViewDataSource>(view));
    view->m_pickerView->setDelegate(std::static_pointer_cast<platform::UIPickerViewDelegate>(view));
    std::weak_ptr<AreaPickerView> weak = view;
    const double width = frame.width();
    // Both tuples must deduce to the same type for the list to compile, hence 10.0 beside the
    // double width - 50. At a width of 375 the second button spans 325 to 365, ten points from its
    // edge like the first.
    for (auto [tag, title, left] : { std::tuple { kCancelTag, "取消", 10.0 }, std::tuple { kEnsureTag, "确定", width - 50 } }) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRect(left, 5, 40, 20));
        button->setTitle(std::string(title), UIControlStateNormal);
        button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
        button->setTag(tag);
        // The button is a subview of the view, so a strong pointer in its action would form a
        // cycle and keep the view alive.
        button->addTarget([weak](UIControl& sender) {
            if (auto strong = weak.lock())
                strong->buttonAction(sender);
        },
            UIControlEventTouchUpInside);
        view->addSubview(button);
    }
    return view;
}

AreaPickerView::AreaPickerView(const CGRect& frame, AreaList dataSource, Completion completion)
    : UIView(frame)
    , m_wheels(std::move(dataSource))
    , m_completionBlock(std::move(completion))
{
    setBackgroundColor(UIColor::white(0.945));
    // The top 25 points belong to the buttons, which end at 5 + 20. A frame 216 high leaves 191
    // for the wheels, and one lower than 25 gives them height 0 instead of a negative one.
    m_pickerView = UIView::make<UIPickerView>(CGRect(0, 25, frame.width(), std::max(0.0, frame.height() - 25)));
    addSubview(m_pickerView);
}

int64_t AreaPickerView::pickerViewNumberOfRowsInComponent(UIPickerView&, int64_t component)
{
    return m_wheels.numberOfRowsInComponent(component);
}

std::shared_ptr<UIView> AreaPickerView::pickerViewViewForRow(UIPickerView& picker, int64_t row, int64_t component, const std::shared_ptr<UIView>&)
{
    return tappableWheelRow(picker, m_wheels.titleForRow(row, component).value_or(""), row, component, 32);
}

void AreaPickerView::pickerViewDidSelectRow(UIPickerView& picker, int64_t row, int64_t component)
{
    // The wheels' state must change before the reloads, which ask it for the new rows. A new
    // province puts city and district back to row 0, a new city only the district, and a new
    // district moves no other wheel.
    m_wheels.didSelectRow(row, component);
    if (component == 0) {
        picker.reloadComponent(1);
        picker.reloadComponent(2);
        picker.selectRow(0, 1, false);
        picker.selectRow(0, 2, false);
    } else if (component == 1) {
        picker.reloadComponent(2);
        picker.selectRow(0, 2, false);
    }
}

// Turns a tap into one call of the completion: cancelled without values, or a name and code
// together. Any tag other than kCancelTag counts as confirming.
void AreaPickerView::buttonAction(UIControl& sender)
{
    if (!m_completionBlock)
        return;
    if (sender.tag() == kCancelTag) {
        m_completionBlock(true, std::nullopt, std::nullopt);
        return;
    }
    // A wheel with no selection can report -1; max turns that into row 0 before the lookup.
    auto choice = m_wheels.choiceAt(std::max<int64_t>(0, m_pickerView->selectedRowInComponent(0)),
        std::max<int64_t>(0, m_pickerView->selectedRowInComponent(1)), std::max<int64_t>(0, m_pickerView->selectedRowInComponent(2)));
    // Wheels without a city choose nothing: the area stays as it was.
    if (!choice) {
        m_completionBlock(true, std::nullopt, std::nullopt);
        return;
    }
    m_completionBlock(false, choice->name, choice->code);
}

// MARK: - CreateKindergartenController

CreateKindergartenController::~CreateKindergartenController()
{
    // The countdown ends with its screen.
    if (m_countdown)
        m_countdown->invalidate();
}

// Creates a field and appends its row to m_cells, so the order of calls is the order of rows on
// the screen. A tag above 0 makes the field accept digits only. The controller must already be
// owned by a shared_ptr, since shared_from_this is used.
std::shared_ptr<UITextField> CreateKindergartenController::makeField(const std::string& identifier, const std::string& title,
    const std::string& placeholder, int64_t tag)
{
    const double width = UIScreen::mainScreen().bounds().width();
    auto field = UIView::make<UITextField>(CGRect(105, 10, width - 115, 30));
    field->setAccessibilityIdentifier(identifier);
    field->setPlaceholder(placeholder);
    field->setTag(tag);
    auto self = std::static_pointer_cast<CreateKindergartenController>(shared_from_this());
    field->setDelegate(std::static_pointer_cast<platform::UITextFieldDelegate>(self));
    std::weak_ptr<CreateKindergartenController> weak = self;
    field->addTarget([weak](UIControl& sender) {
        auto screen = weak.lock();
        if (auto changed = dynamic_cast<UITextField*>(&sender); screen && changed)
            screen->textFieldDidChange(*changed);
    },
        UIControlEventEditingChanged);
    m_cells.push_back(fieldRow(title, field));
    return field;
}

void CreateKindergartenController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string("开通幼儿园"));
    setPageName("开通幼儿园");
    auto self = std::static_pointer_cast<CreateKindergartenController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("取消", targetAction(self, &CreateKindergartenController::cancelAction)));
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("下一步", targetAction(self, &CreateKindergartenController::nextStep)));

    // These calls fix rows 0 to 5. The verification code is row 4, and the code button is added to
    // m_cells[4] further down, so a row inserted before it means changing that index too.
    m_kindergartenTF = makeField("kindergartenTF", "幼儿园名称", "请输入幼儿园全称", 0);
    m_areaTF = makeField("areaTF", "所在地区", "请选择地区", 0);
    m_captainNameTF = makeField("captainNameTF", "园长姓名", "请输入园长姓名", 0);
    m_phoneTF = makeField("phoneTF", "手机号", "请输入园长手机号", 1);
    m_phoneTF->setKeyboardType(UIKeyboardType::NumberPad);
    m_verifiyCodeTF = makeField("verifiyCodeTF", "验证码", "请输入验证码", 2);
    m_verifiyCodeTF->setKeyboardType(UIKeyboardType::NumberPad);
    m_recomendCodeTF = makeField("recomendCodeTF", "推荐码", "选填", 0);

    const double width = UIScreen::mainScreen().bounds().width();
    // Shortens the field to make room for the button in the same row: at a width of 375 the field
    // runs from 105 to 265 and the button from 270 to 365.
    m_verifiyCodeTF->setFrame(CGRect(105, 10, width - 115 - 100, 30));
    m_codeButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_codeButton->setFrame(CGRect(width - 105, 10, 95, 30));
    m_codeButton->setTitle(std::string("获取验证码"), UIControlStateNormal);
    m_codeButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_codeButton->setBackgroundColor(kCodeButtonColor);
    m_codeButton->addTarget(targetAction(self, &CreateKindergartenController::getVerifiyCode), UIControlEventTouchUpInside);
    m_cells[4]->contentView()->addSubview(m_codeButton);

    std::weak_ptr<CreateKindergartenController> weak = self;
    // The callback closes the wheels on cancel and on confirm alike. Name and code are written
    // together, because the user sees the name while schoolRegister sends the code.
    m_areaPicker = AreaPickerView::create(CGRect(0, 0, width, 216), loadAreaList(),
        [weak](bool cancelled, std::optional<std::string> name, std::optional<std::string> code) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->m_areaTF->resignFirstResponder();
            if (cancelled || !name || !code)
                return;
            screen->m_areaTF->setText(*name);
            screen->m_code = *code;
        });
    m_areaTF->setInputView(m_areaPicker);

    // The area starts from the stored location; a stored place without a
    // code counts as no area, since the opening request needs the code.
    auto stored = platform::UserDefaults::standard().objectForKey(kLocation_CityCode) ? CityCodeModel::unarchiveFromUserDefaults()
                                                                                      : std::nullopt;
    // A stored code without a name still lands in m_code while the field shows kNoPlace, so
    // nextStep has to test both the text and the code.
    m_code = stored ? stored->cityCode : "";
    m_areaTF->setText(stored && !stored->cityName.empty() && !m_code.empty() ? stored->cityName : std::string(kNoPlace));
    tableView()->setTableFooterView(UIView::make<UIView>(CGRect(0, 0, width, 260)));
}

int64_t CreateKindergartenController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_cells.size());
}

std::shared_ptr<UITableViewCell> CreateKindergartenController::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_cells.size()))
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    return m_cells[static_cast<size_t>(indexPath.row)];
}

// Checks the number, then starts the countdown without waiting for the answer, so the button
// cannot be tapped again while the request runs. A failed request shows no alert here and does not
// stop the countdown.
void CreateKindergartenController::getVerifiyCode()
{
    const std::string phone = m_phoneTF->text();
    if (!MyHelper::validateMobile(phone)) {
        showAlert("请输入正确的手机号");
        return;
    }
    startCountdown();
    // The callback uses no member of the screen, so it needs no weak pointer, and the alert can
    // still appear after the screen has closed.
    CloudManager::sharedInstance().asyncRequestVerificationCodeWithPhoneNumber(phone, 3, [](bool sent, CMErrorPtr) {
        if (sent)
            showAlert("验证码已发送到您的手机");
    });
    m_verifiyCodeTF->becomeFirstResponder();
}

// Disables the button and counts down on it. The first tick runs at once and shows 90, the one
// after 89 seconds shows 01, and the one after 90 seconds stops the timer and restores the button.
void CreateKindergartenController::startCountdown()
{
    // Stops a countdown that is still running, or two timers would write to the same button.
    if (m_countdown)
        m_countdown->invalidate();
    auto remaining = std::make_shared<int>(kCountdownSeconds);
    std::weak_ptr<UIButton> weakButton = m_codeButton;
    // The tick must stop the timer that runs it, yet the timer is made from the tick. This shared
    // holder is filled once the timer exists, and being weak inside, it keeps the closure from
    // owning its own timer.
    auto timer = std::make_shared<std::weak_ptr<Timer>>();
    auto tick = [remaining, weakButton, timer] {
        auto button = weakButton.lock();
        if (*remaining > 0) {
            if (button) {
                button->setBackgroundColor(UIColor::grayColor());
                button->setTitle(stringWithFormat("%.2d秒后重发", *remaining % 100), UIControlStateNormal);
                button->setUserInteractionEnabled(false);
            }
            --*remaining;
            return;
        }
        if (auto running = timer->lock())
            running->invalidate();
        if (button) {
            button->setTitle(std::string("获取验证码"), UIControlStateNormal);
            button->setBackgroundColor(kCodeButtonColor);
            button->setUserInteractionEnabled(true);
        }
    };
    // Runs while the holder is still empty, which works because a count of 90 takes the first
    // branch and returns before the holder is read.
    tick();
    m_countdown = Timer::repeating(platform::secondsToDuration(1), tick);
    *timer = m_countdown;
}

void CreateKindergartenController::selectArea()
{
    // Focus is what opens the wheels, since they are the field's input view.
    m_areaTF->becomeFirstResponder();
}

nlohmann::ordered_json CreateKindergartenController::schoolRegister() const
{
    nlohmann::ordered_json body;
    // Nothing is validated here; nextStep tests the required fields before it asks for the body.
    // The city entry carries the code of the area, not the name shown in the field.
    body["fullName"] = m_kindergartenTF->text();
    body["city"] = m_code;
    body["contact"] = m_captainNameTF->text();
    body["cellphone"] = m_phoneTF->text();
    body["deviceToken"] = platform::UserDefaults::standard().stringForKey("device_token").value_or("");
    body["verificationCode"] = m_verifiyCodeTF->text();
    body["platform"] = "ios";
    body["deviceSn"] = PublicUtil::getDeviceSNFromKeyChain();
    body["address"] = "";
    body["moreinfo"] = PublicUtil::getDeviceMoreInfo();
    // An empty referral code leaves the key out of the body altogether, unlike the device token,
    // which is sent as empty text when none is stored.
    if (!m_recomendCodeTF->text().empty())
        body["referralCode"] = m_recomendCodeTF->text();
    return body;
}

void CreateKindergartenController::nextStep()
{
    view()->endEditing(true);
    // kNoPlace is real text in the field, not a placeholder, so a test for empty text alone would
    // accept it as an area.
    const bool areaMissing = m_areaTF->text().empty() || m_areaTF->text() == kNoPlace || m_code.empty();
    if (platform::isBlankText(m_kindergartenTF->text()) || areaMissing || platform::isBlankText(m_captainNameTF->text()) || m_phoneTF->text().empty()
        || m_verifiyCodeTF->text().empty()) {
        showNote(kMissing);
        return;
    }
    // Drops a second tap while a request runs. The callback clears the flag on success and on
    // failure, so the form can be sent again.
    if (m_sending)
        return;
    m_sending = true;
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<CreateKindergartenController> weak = std::static_pointer_cast<CreateKindergartenController>(shared_from_this());
    // The HUD is captured strongly and hidden before the screen is looked up, so it goes away even
    // if the screen has closed meanwhile.
    CloudManager::sharedInstance().asyncCreateKindergartenWithSchoolRegister(nlohmann::json(schoolRegister()),
        [weak, hud](std::optional<std::string> sessionKey, CMErrorPtr error) {
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->m_sending = false;
            // An answer without a key counts as a failure, because the class screen sends nothing
            // without one. The user stays on this form with the fields as they were.
            if (error || !sessionKey || sessionKey->empty())
                return;
            // Has to come before the segue, as prepareForSegue copies this member to the next
            // screen.
            screen->m_sessionKey = *sessionKey;
            screen->performSegueWithIdentifier("createClassSegue");
        });
}

void CreateKindergartenController::cancelAction()
{
    dismissViewControllerAnimated(true);
}

bool CreateKindergartenController::textFieldShouldChangeCharactersInRange(UITextField& field, NSRange, const std::string& replacement)
{
    // Judges the whole replacement at once: pasting "12 34" into the phone field is refused
    // entirely because of the space, while a deletion passes.
    if (field.tag() > 0 && !isAsciiDigits(replacement)) {
        showNote("请输入0~9之间的数字");
        return false;
    }
    return true;
}

void CreateKindergartenController::textFieldDidChange(UITextField& field)
{
    // Runs after an edit has been applied and limits the referral code to kReferralLength, which
    // is 6. The text is set again only if the cut changed it; other fields are left alone.
    if (&field == m_recomendCodeTF.get()) {
        std::string cut = platform::prefixWithinCharacters(field.text(), kReferralLength);
        if (cut != field.text())
            field.setText(cut);
    }
}

void CreateKindergartenController::prepareForSegue(UIStoryboardSegue& segue, const std::shared_ptr<void>& sender)
{
    BaseTableViewController::prepareForSegue(segue, sender);
    if (segue.identifier() != "createClassSegue" || !segue.destinationViewController())
        return;
    auto destination = segue.destinationViewController();
    // The class screen matches these keys by name in its setValue, so a key renamed here must be
    // renamed there as well.
    destination->setValue("sessionKey", m_sessionKey);
    destination->setValue("captainName", m_captainNameTF->text());
    destination->setValue("captainPhone", m_phoneTF->text());
}

// MARK: - CreateClassViewController

void CreateClassViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A value that is not a string becomes empty text. For the session key this means that
    // nextStep will send nothing.
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    // The session key stays in this class; the other keys, including the two captain values, also
    // go on to the base class.
    if (key == "sessionKey") {
        m_sessionKey = text;
        return;
    }
    if (key == "captainName")
        m_captainName = text;
    else if (key == "captainPhone")
        m_captainPhone = text;
    UIViewController::setValue(key, value);
}

void CreateClassViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string("创建班级"));
    setPageName("创建班级");
    auto self = std::static_pointer_cast<CreateClassViewController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("取消", targetAction(self, &CreateClassViewController::cancel)));
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("下一步", targetAction(self, &CreateClassViewController::nextStep)));
    const double width = UIScreen::mainScreen().bounds().width();
    // The position in this list ties the screen together: the same index selects the table row,
    // the field behind the header's getters and the class type in classNumbers. Reorder all of
    // them or none.
    const std::pair<const char*, const char*> rows[] { { "delayClassTF", "托班" }, { "smallClassTF", "小班" }, { "midClassTF", "中班" },
        { "bigClassTF", "大班" } };
    std::weak_ptr<CreateClassViewController> weak = self;
    for (size_t i = 0; i < 4; ++i) {
        auto field = UIView::make<UITextField>(CGRect(105, 10, width - 115, 30));
        field->setAccessibilityIdentifier(rows[i].first);
        field->setPlaceholder(std::string("班级数量"));
        field->setKeyboardType(UIKeyboardType::NumberPad);
        field->setDelegate(std::static_pointer_cast<platform::UITextFieldDelegate>(self));
        field->addTarget([](UIControl& sender) {
            // More than two characters are cut to the first two.
            if (auto changed = dynamic_cast<UITextField*>(&sender); changed && changed->text().size() > 2)
                changed->setText(changed->text().substr(0, 2));
        },
            UIControlEventEditingChanged);
        // m_fields starts with four null slots, so it is filled by index, while m_cells starts
        // empty and grows.
        m_fields[i] = field;
        m_cells.push_back(fieldRow(std::string(rows[i].second) + "数量", field));
    }
    tableView()->setTableFooterView(UIView::make<UIView>());
}

std::shared_ptr<UITableViewCell> CreateClassViewController::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // The table reports 4 rows even before viewDidLoad has filled m_cells; a row asked for by then
    // gets an empty cell instead of a read past the end.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_cells.size()))
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    return m_cells[static_cast<size_t>(indexPath.row)];
}

bool CreateClassViewController::textFieldShouldChangeCharactersInRange(UITextField& field, NSRange, const std::string& replacement)
{
    if (!isAsciiDigits(replacement)) {
        showNote("请输入0~9之间的数字");
        return false;
    }
    // A field that already holds something accepts only deletions. With 3 in it, a typed 4 is
    // refused, and the 3 has to be deleted first.
    if (!replacement.empty() && !field.text().empty()) {
        showNote("请输入有效的班级数量，9以内的数字");
        return false;
    }
    return true;
}

// Skips unfilled fields, so the result can be an empty array, which nextStep takes as no class
// entered. With 3 in the second field and 2 in the third, it holds YOUNGER with 3 and then MIDDLE
// with 2.
nlohmann::json CreateClassViewController::classNumbers() const
{
    static const char* const kTypes[] { "SMALL", "YOUNGER", "MIDDLE", "BIG" };
    nlohmann::json numbers = nlohmann::json::array();
    for (size_t i = 0; i < 4; ++i) {
        const std::string text = m_fields[i] ? m_fields[i]->text() : std::string();
        // The digit test also protects std::stoi, which throws on text that does not start with a
        // number.
        if (text.empty() || !isAsciiDigits(text))
            continue;
        numbers.push_back(nlohmann::json { { "classType", kTypes[i] }, { "number", std::stoi(text) } });
    }
    return numbers;
}

void CreateClassViewController::nextStep()
{
    view()->endEditing(true);
    auto numbers = classNumbers();
    if (numbers.empty()) {
        showNote("请至少创建一个班级");
        return;
    }
    if (m_sending)
        return;
    m_sending = true;
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<CreateClassViewController> weak = std::static_pointer_cast<CreateClassViewController>(shared_from_this());
    // A wizard without a key would create the classes in whichever school
    // the held account has: it sends nothing instead.
    if (m_sessionKey.empty()) {
        // The HUD is showing and the flag is set by now, so both are undone before leaving; with
        // the flag left on, later taps would be dropped.
        hud->hide(true);
        m_sending = false;
        return;
    }
    // As in the first step, the HUD is hidden even if the screen is gone. Without success the
    // screen stays open with its numbers, and the cleared flag allows another try.
    CloudManager::sharedInstance().asyncCreateClassWithClassNumber(numbers, m_sessionKey, [weak, hud](bool success, CMErrorPtr) {
        if (hud)
            hud->hide(true);
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->m_sending = false;
        if (success)
            screen->performSegueWithIdentifier("addTeacherSegue");
    });
}

// Asks before closing, unlike the first step, which closes at once: the opening request has
// already been answered when this screen appears. Only the cancelled answer dismisses it, and the
// other choice leaves the form untouched.
void CreateClassViewController::cancel()
{
    std::weak_ptr<CreateClassViewController> weak = std::static_pointer_cast<CreateClassViewController>(shared_from_this());
    CustomAlertView::make("提示", "取消后您可以登录补充幼儿园信息", "取消开通", "继续开通", [weak](bool cancelled, long) {
        auto screen = weak.lock();
        if (screen && cancelled)
            screen->dismissViewControllerAnimated(true);
    })->show();
}

void CreateClassViewController::prepareForSegue(UIStoryboardSegue& segue, const std::shared_ptr<void>& sender)
{
    BaseTableViewController::prepareForSegue(segue, sender);
    if (segue.identifier() != "addTeacherSegue" || !segue.destinationViewController())
        return;
    auto destination = segue.destinationViewController();
    // The name and phone are the values received through setValue, carried along unchanged; this
    // screen has no fields for them.
    destination->setValue("sessionKey", m_sessionKey);
    destination->setValue("captainName", m_captainName);
    destination->setValue("captainPhone", m_captainPhone);
}

}
