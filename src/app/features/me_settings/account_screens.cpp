/*
 * Builds the account pages: a profile page and the pages that change the name, the phone number
 * and the password. Each page makes its rows in viewDidLoad and stores them in m_rows, from which
 * StaticRowsScreen answers the table. Edits go to CloudManager, and callbacks that need a page or
 * view hold it weakly, as it may be gone by the time of the answer. The profile page is also a
 * CloudManagerDelegate and redraws from the signed-in profile on didUpdateAccountInfo, which the
 * name page sends after writing a new name. The phone page reports back through
 * changePhoneSuccessHandler instead.
 */
#include "app/features/me_settings/account_screens.h"

#include "app/features/me_settings/me_settings_support.h"

#include "app/common/app_image.h"
#include "app/common/media/drix_photo.h"
#include "app/common/media/drix_photo_browser.h"

#include "kit/hud_helper.h"
#include "kit/image_expand.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"
#include "service/cloud_manager_register.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/user_profile.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/utf8.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"

#include <chrono>
#include <cstdio>

namespace sprout {

using namespace platform;

namespace {

constexpr const char* kProfilePlaceholder = "parent_default_header";

void trackAccount(const char* event)
{
    MyHelper::addZadTrackCustomEvent(event, std::nullopt);
}

// Returns the account's own profile object, not a copy, so a write through it is seen wherever
// that object is read. Null when there is no current account or the account has no profile, so
// callers have to test for it.
std::shared_ptr<UserProfile> signedInProfile()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return account ? account->userProfile : nullptr;
}

// Points at one base of the screen while sharing the screen's own ownership count (the aliasing
// constructor of shared_ptr), so a weak_ptr made from the result expires with the screen and not
// sooner. The screen must already be held by a shared_ptr, or shared_from_this throws: call it
// from viewDidLoad, not from a constructor.
template<typename Facet, typename Screen>
std::shared_ptr<Facet> facetOf(Screen& screen)
{
    return std::shared_ptr<Facet>(screen.shared_from_this(), static_cast<Facet*>(&screen));
}


}

// --- StaticRowsScreen -------------------------------------------------------------

StaticRowsScreen::StaticRowsScreen()
    : BaseTableViewController(UITableViewStyle::Grouped)
{
}

// One section for each inner vector of m_rows, so the table stays empty until a subclass has
// filled it.
int64_t StaticRowsScreen::numberOfSectionsInTableView(UITableView&)
{
    return static_cast<int64_t>(m_rows.size());
}

// A section outside m_rows has no rows. With the profile page's layout, section 0 gives 3, section
// 1 gives 1 and section 2 gives 0.
int64_t StaticRowsScreen::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    return section >= 0 && static_cast<size_t>(section) < m_rows.size() ? static_cast<int64_t>(m_rows[static_cast<size_t>(section)].size()) : 0;
}

// Hands out the very cells kept in m_rows, without reuse, so a text field keeps its text while its
// row is scrolled away. An index outside m_rows gives null.
std::shared_ptr<UITableViewCell> StaticRowsScreen::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= m_rows.size())
        return nullptr;
    const auto& rows = m_rows[static_cast<size_t>(indexPath.section)];
    return indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < rows.size() ? rows[static_cast<size_t>(indexPath.row)] : nullptr;
}

// The title takes x 15 to 95, and the field runs from there to 15 points before the right edge: on
// a screen 375 wide it is 375 - 110 = 265 wide and ends at 360. The field's frame is overwritten
// here, so a caller that wants another one must set it afterwards.
std::shared_ptr<UITableViewCell> StaticRowsScreen::fieldRow(const std::string& title, const std::shared_ptr<UITextField>& field)
{
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, std::string());
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    auto label = UIView::make<UILabel>(CGRect(15, 0, 80, 44));
    label->setText(title);
    cell->contentView()->addSubview(label);
    field->setFrame(CGRect(95, 0, UIScreen::mainScreen().bounds().width() - 110, 44));
    cell->contentView()->addSubview(field);
    return cell;
}

// The frame is provisional, as fieldRow replaces it. The identifier is set for accessibility only;
// the pages tell their fields apart by pointer.
std::shared_ptr<UITextField> StaticRowsScreen::makeField(const std::string& identifier, const std::string& placeholder, bool secure)
{
    auto field = UIView::make<UITextField>(CGRect(0, 0, 200, 44));
    field->setAccessibilityIdentifier(identifier);
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    return field;
}

// --- MyProfileViewController ------------------------------------------------------

MyProfileViewController::~MyProfileViewController()
{
    // Removal goes by raw pointer because shared_from_this no longer works in a destructor, so the
    // facet used for adding can't be made again here.
    CloudManager::sharedInstance().removeDelegate(this);
}

void MyProfileViewController::viewDidLoad()
{
    StaticRowsScreen::viewDidLoad();
    setTitle("个人资料");
    auto avatar = makeSettingRow("头像");
    m_picture = UIView::make<UIImageView>(CGRect(UIScreen::mainScreen().bounds().width() - 90, 7, 50, 50));
    m_picture->setAccessibilityIdentifier("picture");
    // Half of the 50 point side, which turns the square into a circle; masksToBounds is needed to
    // clip the image to it.
    m_picture->layer().cornerRadius = 25;
    m_picture->layer().masksToBounds = true;
    // A tap on the picture shows it full size.
    std::weak_ptr<MyProfileViewController> weak = std::static_pointer_cast<MyProfileViewController>(shared_from_this());
    m_picture->setUserInteractionEnabled(true);
    m_picture->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->showBigHeader();
    }));
    avatar->contentView()->addSubview(m_picture);
    auto name = makeSettingRow("名字", " ");
    m_displayName = name->detailTextLabel();
    auto phone = makeSettingRow("手机号", " ");
    m_cellphone = phone->detailTextLabel();
    m_rows = { { avatar, name, phone }, { makeSettingRow("修改密码") } };
    // Has to come after the rows are made: it writes to m_picture and to both labels, which are
    // null before that.
    updateAccountInfo();
    auto& manager = CloudManager::sharedInstance();
    // Removing first leaves this screen registered once even if viewDidLoad should run again.
    manager.removeDelegate(this);
    manager.addDelegate(facetOf<CloudManagerDelegate>(*this));
}

// Without a profile the page keeps what it last showed. The address is stored as well as loaded,
// since showBigHeader opens the same one.
void MyProfileViewController::updateAccountInfo()
{
    auto profile = signedInProfile();
    if (!profile)
        return;
    m_displayName->setText(profile->displayName);
    m_cellphone->setText(profile->cellphone);
    m_pictureUrl = MyHelper::createImageUrl(profile->picture, 3);
    UIImageViewExpandWebCache::setImageWithURLStr(m_picture, m_pictureUrl.value_or(""), appImageNamed(kProfilePlaceholder));
}

// The labels and the picture exist only once the view is loaded, so an earlier update must not
// reach them; viewDidLoad reads the profile itself.
void MyProfileViewController::didUpdateAccountInfo()
{
    if (isViewLoaded())
        updateAccountInfo();
}

// The section and row numbers repeat the layout given to m_rows in viewDidLoad, so a row added or
// moved there needs its number changed here too.
void MyProfileViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 0 && indexPath.row == 0)
        chooseAvatar();
    else if (indexPath.section == 0 && indexPath.row == 1)
        performSegueWithIdentifier("DisplayNameSegue");
    else if (indexPath.section == 0 && indexPath.row == 2)
        openPhoneChange();
    else if (indexPath.section == 1 && indexPath.row == 0)
        performSegueWithIdentifier("ModifyPasswordSegue");
}

void MyProfileViewController::chooseAvatar()
{
    trackAccount("mine_grouplist_userinfo_update_logo");
    // The picker is made on first use and kept for later ones. As the screen owns it, the callback
    // holds the screen weakly; a strong pointer would make the two keep each other alive.
    if (!m_avatarPicker) {
        m_avatarPicker = std::make_shared<AvatarPicker>(weak_from_this());
        std::weak_ptr<MyProfileViewController> weak = std::static_pointer_cast<MyProfileViewController>(shared_from_this());
        m_avatarPicker->onCropped = [weak](const UIImagePtr& cropped) {
            if (auto screen = weak.lock())
                screen->cropDidFinish(cropped);
        };
    }
    auto tabs = tabBarController();
    m_avatarPicker->choose("Replace Avatar", tabs ? tabs->view() : view());
}

// Shows the scaled picture at once, without waiting for the server, and uploads that same scaled
// picture, not the crop it came from. A null image changes nothing, and a failed encoding ends
// before the upload.
void MyProfileViewController::cropDidFinish(const UIImagePtr& image)
{
    if (!image)
        return;
    auto scaled = UIImageExpand::scaleImage(image, kAvatarLimit);
    m_picture->setImage(scaled);
    auto data = UIImageExpand::imageToData(scaled);
    if (!data)
        return;
    // The string is built from the whole byte range, so zero bytes inside the image data don't cut
    // it short.
    CloudManager::sharedInstance().asyncPostUserPicture(std::string(data->begin(), data->end()));
}

// Does nothing until updateAccountInfo has stored an address. The browser gets a single photo, so
// 0 is the only index that fits.
void MyProfileViewController::showBigHeader()
{
    if (!m_picture || !m_pictureUrl)
        return;
    auto photo = std::make_shared<DrixPhoto>();
    photo->url = *m_pictureUrl;
    photo->setSrcImageView(m_picture);
    auto browser = DrixPhotoBrowser::create();
    browser->setCurrentPhotoIndex(0);
    browser->setPhotos({ photo });
    browser->show();
}

void MyProfileViewController::openPhoneChange()
{
    auto scene = viewControllerWithStoryboardName(kSettingStoryboard, "ChangePhoneVCID");
    auto change = std::dynamic_pointer_cast<ChangePhoneController>(scene);
    if (!change)
        return;
    // Must be set before the page is pushed, because its viewDidLoad copies the number into the
    // first row just once.
    change->setPhoneNum(m_cellphone->text());
    // The handler needs only this label, so it holds that weakly and not the screen. The event is
    // tracked even when the label is gone.
    std::weak_ptr<UILabel> label = m_cellphone;
    change->changePhoneSuccessHandler = [label](const std::string& phone) {
        if (auto shown = label.lock())
            shown->setText(phone);
        trackAccount("mine_grouplist_userinfo_update_phone");
    };
    pushHidingBottomBar(*this, change);
}

// --- MyDisplayNameViewController --------------------------------------------------

void MyDisplayNameViewController::viewDidLoad()
{
    StaticRowsScreen::viewDidLoad();
    setTitle("名字");
    m_displayTF = makeField("displayTF", "请输入名字", false);
    m_displayTF->setDelegate(facetOf<UITextFieldDelegate>(*this));
    auto profile = signedInProfile();
    // The name as it stood on opening. finishClick compares with it to see whether anything
    // changed, and puts it back if the server refuses the new one.
    m_userDisplayName = profile ? profile->displayName : std::string();
    m_displayTF->setText(m_userDisplayName);
    m_rows = { { fieldRow("名字", m_displayTF) } };
    auto self = std::static_pointer_cast<MyDisplayNameViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("完成", targetAction(self, &MyDisplayNameViewController::finishClick)));
}

void MyDisplayNameViewController::viewDidAppear(bool animated)
{
    StaticRowsScreen::viewDidAppear(animated);
    m_displayTF->becomeFirstResponder();
}

// The Return key takes the same path as the "完成" button, including the pop.
bool MyDisplayNameViewController::textFieldShouldReturn(UITextField&)
{
    finishClick();
    return true;
}

void MyDisplayNameViewController::finishClick()
{
    m_displayTF->resignFirstResponder();
    // The name as it is kept: spaces at its ends are not part of it, and a
    // name with nothing to see is no name, left as an empty one is.
    const std::string name = platform::trimmedWhiteSpace(m_displayTF->text());
    auto navigation = navigationController();
    // With "Sun" on opening, " Sun " is trimmed to "Sun" and the page closes without a request, as
    // it does for a field of spaces. "Moon" goes on to be saved.
    if (name == m_userDisplayName || platform::isBlankText(name)) {
        if (navigation)
            navigation->popViewControllerAnimated(true);
        return;
    }
    // The name in memory changes at once, as the Me tab shows it; a refused
    // change puts the old one back and says so.
    auto profile = signedInProfile();
    if (profile)
        profile->displayName = name;
    trackAccount("mine_grouplist_userinfo_update_username");
    std::weak_ptr<UserProfile> weakProfile = profile;
    // This page is popped without waiting for the answer, so a failure message needs a view that
    // stays: the navigation controller's, if there is one. It is held weakly because that may go
    // too.
    std::weak_ptr<UIView> host = navigation ? navigation->view() : view();
    CloudManager::sharedInstance().asyncPostUserDisplayName(name, [weakProfile, name, old = m_userDisplayName, host](bool success, CMErrorPtr) {
        if (success)
            return;
        auto profile = weakProfile.lock();
        // Undoes only its own change. If "Sun" becomes "Moon" and then "Star" before the first
        // answer, a refusal of "Moon" finds "Star" in the profile and leaves it alone.
        if (profile && profile->displayName == name)
            profile->displayName = old;
        CloudManager::sharedInstance().getDelegate().invoke(&CloudManagerDelegate::didUpdateAccountInfo);
        if (auto view = host.lock())
            HudHelper::showMessage(kFailedText, view);
    });
    // Sent after the profile has been written, since a delegate such as the profile page reads the
    // name again from there.
    CloudManager::sharedInstance().getDelegate().invoke(&CloudManagerDelegate::didUpdateAccountInfo);
    if (navigation)
        navigation->popViewControllerAnimated(true);
}

// --- ChangePhoneController --------------------------------------------------------

ChangePhoneController::~ChangePhoneController()
{
    if (m_countdown)
        m_countdown->invalidate();
}

// A phoneNum that is not a string goes to the base class like any other key. The value matters
// only before viewDidLoad, which reads m_phoneNum once.
void ChangePhoneController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "phoneNum" && value.is_string())
        m_phoneNum = value.get<std::string>();
    else
        StaticRowsScreen::setValue(key, value);
}

void ChangePhoneController::viewDidLoad()
{
    StaticRowsScreen::viewDidLoad();
    setPageName("修改手机号页");
    setTitle("更换手机号");
    auto self = std::static_pointer_cast<ChangePhoneController>(shared_from_this());
    auto current = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, std::string());
    current->setSelectionStyle(UITableViewCellSelectionStyle::None);
    m_oldPhone = current->textLabel();
    m_oldPhone->setText("当前手机号码: " + m_phoneNum);

    auto fieldDelegate = facetOf<UITextFieldDelegate>(*this);
    m_phoneTF = makeField("phoneTF", "请输入新手机号", false);
    m_verificationCodeTF = makeField("verificationCodeTF", "请输入验证码", false);
    m_passwordTF = makeField("passwordTF", "请输入登录密码", true);
    for (const auto& field : { m_phoneTF, m_verificationCodeTF, m_passwordTF })
        field->setDelegate(fieldDelegate);
    auto codeRow = fieldRow("验证码", m_verificationCodeTF);
    // Has to follow fieldRow, which sets the wide frame. This one ends at 95 + 120 = 215 and makes
    // room for the button, which on a screen 375 wide runs from 265 to 360.
    m_verificationCodeTF->setFrame(CGRect(95, 0, 120, 44));
    m_getVCBtn = UIView::make<UIButton>(CGRect(UIScreen::mainScreen().bounds().width() - 110, 7, 95, 30));
    m_getVCBtn->setAccessibilityIdentifier("getVCBtn");
    m_getVCBtn->setTitle(kCodeTitle, UIControlStateNormal);
    m_getVCBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_getVCBtn->setBackgroundColor(UIColor::rgb(249, 101, 86));
    m_getVCBtn->addTarget(targetAction(self, &ChangePhoneController::getVerificationCodeBtnAction), UIControlEventTouchUpInside);
    codeRow->contentView()->addSubview(m_getVCBtn);
    m_rows = { { current }, { fieldRow("新手机号", m_phoneTF), codeRow, fieldRow("登录密码", m_passwordTF) } };
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("完成", targetAction(self, &ChangePhoneController::submitAction)));
}

// Return only closes the keyboard here; unlike on the name and password pages, it submits nothing.
bool ChangePhoneController::textFieldShouldReturn(UITextField& field)
{
    field.resignFirstResponder();
    return true;
}

void ChangePhoneController::hidenKeyBoard()
{
    for (const auto& field : { m_phoneTF, m_verificationCodeTF, m_passwordTF })
        field->resignFirstResponder();
}

// The countdown starts before the request is sent, and its first tick turns off touches at once,
// so a second tap can't ask for another code while it runs. The callback captures no screen, so
// the success alert appears even after the page has been left.
void ChangePhoneController::getVerificationCodeBtnAction()
{
    hidenKeyBoard();
    if (!MyHelper::validateMobile(m_phoneTF->text())) {
        showSettingAlert("请输入正确的手机号");
        return;
    }
    startCountdown();
    CloudManager::sharedInstance().asyncRequestVerificationCodeWithPhoneNumber(m_phoneTF->text(),
        static_cast<int32_t>(VerificationCodeKind::ChangeAccount), [](bool success, const CMErrorPtr&) {
            if (success)
                showSettingAlert("验证码已发送到您的手机");
        });
}

// Runs one tick at once and then one each second. With a count of 3 the button would read 03 now,
// 02 after one second and 01 after two, and after three seconds get its title and touches back. An
// earlier timer is stopped first, as two would both write to the button.
void ChangePhoneController::startCountdown()
{
    if (m_countdown)
        m_countdown->invalidate();
    // The timer holds the button weakly and ends with the screen (its
    // destructor invalidates it).
    std::weak_ptr<UIButton> weakButton = m_getVCBtn;
    // Shared because tick is copied into the timer's closure: the direct first call and the later
    // timer calls must count down the same number.
    auto remaining = std::make_shared<int>(kCountdownSeconds);
    auto tick = [weakButton, remaining](Timer* timer) {
        auto button = weakButton.lock();
        if (!button) {
            // The direct first call passes null, as no timer exists yet.
            if (timer)
                timer->invalidate();
            return;
        }
        if (*remaining > 0) {
            char text[32];
            // Pads to two digits, so 5 gives "05", and the remainder keeps the number below 100.
            // Two digits, 12 bytes of UTF-8 text and the ending zero fit well within the 32 bytes.
            std::snprintf(text, sizeof text, "%.2d秒后重发", *remaining % 100);
            button->setTitle(std::string(text), UIControlStateNormal);
            button->setUserInteractionEnabled(false);
            --*remaining;
            return;
        }
        if (timer)
            timer->invalidate();
        button->setTitle(kCodeTitle, UIControlStateNormal);
        button->setUserInteractionEnabled(true);
    };
    tick(nullptr);
    // The closure needs its own timer to stop it, but that exists only once repeating has
    // returned, so it looks in this holder, which is filled right after. The pointer inside is
    // weak because the timer keeps the closure: a strong one would form a cycle.
    auto holder = std::make_shared<std::weak_ptr<Timer>>();
    m_countdown = Timer::repeating(std::chrono::seconds(1), [tick, holder] {
        auto timer = holder->lock();
        tick(timer.get());
    });
    *holder = m_countdown;
}

// Each check ends the method, so the request goes out only with all three fields filled, and one
// message shows at a time. An empty password is reported before an empty number or code.
void ChangePhoneController::submitAction()
{
    hidenKeyBoard();
    auto navigation = navigationController();
    if (m_passwordTF->text().empty()) {
        HudHelper::showMessage("请输入您的登陆密码", view());
        return;
    }
    if (m_phoneTF->text().empty() || m_verificationCodeTF->text().empty()) {
        HudHelper::showMessage("请填入手机号或验证码", view());
        return;
    }
    std::weak_ptr<ChangePhoneController> weak = std::static_pointer_cast<ChangePhoneController>(shared_from_this());
    // Copied, because the field can be edited before the answer comes; the handler must get the
    // number that was sent.
    const std::string phone = m_phoneTF->text();
    CloudManager::sharedInstance().asyncChangeAccountPhoneNumWithNewPhone(phone, m_passwordTF->text(), m_verificationCodeTF->text(),
        [weak, phone](bool success, const CMErrorPtr&) {
            auto screen = weak.lock();
            if (!success || !screen)
                return;
            if (screen->changePhoneSuccessHandler)
                screen->changePhoneSuccessHandler(phone);
            auto navigation = screen->navigationController();
            // The page's own view leaves with the pop that follows, so the message goes on the
            // navigation controller's view when there is one.
            HudHelper::showMessage("更换手机号成功", navigation ? navigation->view() : screen->view());
            if (navigation)
                navigation->popViewControllerAnimated(true);
        });
}

// --- ModifyPasswordTableViewController ---------------------------------------------

void ModifyPasswordTableViewController::viewDidLoad()
{
    StaticRowsScreen::viewDidLoad();
    setTitle("修改密码");
    auto self = std::static_pointer_cast<ModifyPasswordTableViewController>(shared_from_this());
    m_oldPasswordTF = makeField("oldPasswordTF", "请输入当前密码", true);
    m_passwordTF = makeField("passwordTF", "请输入新密码(6~15位)", true);
    m_confirmPasswordTF = makeField("confirmPasswordTF", "请再次输入新密码", true);
    auto fieldDelegate = facetOf<UITextFieldDelegate>(*this);
    for (const auto& field : { m_oldPasswordTF, m_passwordTF, m_confirmPasswordTF }) {
        field->setDelegate(fieldDelegate);
        // The delegate covers the Return key; this event is what enforces the length limit while
        // typing.
        field->addTarget(targetAction(self, &ModifyPasswordTableViewController::textFieldDidChange), UIControlEventEditingChanged);
    }
    m_rows = { { fieldRow("当前密码", m_oldPasswordTF) }, { fieldRow("新密码", m_passwordTF), fieldRow("确认密码", m_confirmPasswordTF) } };
    navigationItem().setRightBarButtonItem(
        UIBarButtonItem::withTitle("完成", targetAction(self, &ModifyPasswordTableViewController::didFinishInput)));
}

void ModifyPasswordTableViewController::viewDidAppear(bool animated)
{
    StaticRowsScreen::viewDidAppear(animated);
    // exchange returns the old value, so only the first appearance moves the focus. Coming back to
    // the page later leaves it where it was.
    if (!std::exchange(m_focused, true))
        m_oldPasswordTF->becomeFirstResponder();
}

// Cuts the text back to its first kMaxLength characters after an edit, pasted text included: with
// a limit of 15, a paste of 20 keeps the first 15. Both password limits count characters, not
// bytes. Because the upper one is held here, didFinishInput tests only the lower.
void ModifyPasswordTableViewController::textFieldDidChange(UIControl& sender)
{
    auto* field = dynamic_cast<UITextField*>(&sender);
    if (field && platform::characterCount(field->text()) > kMaxLength)
        field->setText(platform::prefixWithinCharacters(field->text(), kMaxLength));
}

// Return walks from the current password to the new one and on to the confirmation. From the last
// field it closes the keyboard and runs the same checks as the "完成" button.
bool ModifyPasswordTableViewController::textFieldShouldReturn(UITextField& field)
{
    if (&field == m_oldPasswordTF.get()) {
        m_passwordTF->becomeFirstResponder();
    } else if (&field == m_passwordTF.get()) {
        m_confirmPasswordTF->becomeFirstResponder();
    } else {
        for (const auto& each : { m_oldPasswordTF, m_passwordTF, m_confirmPasswordTF })
            each->resignFirstResponder();
        didFinishInput();
    }
    return true;
}

// The tests run in order and the first to fail gives the text; nothing is sent until all pass.
// With a minimum of 6, "abc" and "abd" report the mismatch, while "abc" twice reports the length.
// Testing one of the two for length is enough, since they are equal by then. The minimum is also
// written out in the texts, so change them together.
void ModifyPasswordTableViewController::didFinishInput()
{
    const std::string& current = m_oldPasswordTF->text();
    const std::string& password = m_passwordTF->text();
    const std::string& confirmation = m_confirmPasswordTF->text();
    const char* failure = nullptr;
    if (current.empty())
        failure = "请输入当前密码";
    else if (password.empty())
        failure = "请输入新密码";
    else if (confirmation.empty())
        failure = "请再次输入新密码";
    else if (password != confirmation)
        failure = "两次输入不一致，请重新输入";
    else if (platform::characterCount(password) < kMinLength)
        failure = "请输入6~15位密码";
    if (failure) {
        showSettingAlert(failure);
        return;
    }
    auto profile = signedInProfile();
    std::weak_ptr<ModifyPasswordTableViewController> weak = std::static_pointer_cast<ModifyPasswordTableViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncChangePasswordOldPasswordAccountCompletion(password, current, profile ? profile->account : std::string(),
        [weak](bool success, const CMErrorPtr& error) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Success counts only when no error comes with it; if both arrive, the page stays open
            // and the status test below decides.
            if (success && !error) {
                trackAccount("mine_grouplist_userinfo_update_password");
                if (auto navigation = screen->navigationController())
                    navigation->popViewControllerAnimated(true);
                return;
            }
            // The alert is kept in m_alert so that a second refusal, arriving while it is still
            // visible, doesn't stack another on top.
            if (error && error->serviceStatus == kWrongPasswordStatus && !(screen->m_alert && screen->m_alert->isVisible())) {
                screen->m_alert = CustomAlertView::make(std::nullopt, std::string("当前密码不正确，请重新输入"), std::string("确定"), std::nullopt);
                screen->m_alert->show();
            }
        });
}

}
