/*
 * Signs a person in and picks the screen that follows. Credentials come from the two text fields
 * or, when the screen appears, from the application delegate; both paths make an asynchronous
 * CloudManager call whose result arrives in didLoginWithLoginResponse. That method acts only while
 * m_bTryToLoginFromHere is set, stores the session key and passes a good result to
 * routeAfterSignIn, which pushes a screen or runs a segue. The delegate registration made in
 * viewDidLoad is undone in the destructor.
 */
#include "app/features/signin/login_view_controller.h"

#include "app/features/signin/signin_support.h"

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"
#include "service/public_util.h"

#include "core/model/json_mapper.h"
#include "core/model/login_response.h"

#include "kit/hud_helper.h"
#include "kit/view_controller_custom.h"

#include "platform/foundation/user_defaults.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

namespace sprout {

namespace {

// Icons of the two fields: index 0 while not edited, 1 while edited.
constexpr const char* kLoginAccountIcons[2] = { "用户未选中时", "用户选中时" };
constexpr const char* kLoginPasswordIcons[2] = { "密码未选中时", "密码选中时" };

const UIColor kLoginFieldBorder = UIColor::rgb(221, 221, 221);
const UIColor kLoginFieldBorderEditing = UIColor::rgb(105, 105, 105);


}

// viewDidLoad sets the flag when it registers, so a screen destroyed before its view loaded has no
// registration to remove.
LoginViewController::~LoginViewController()
{
    if (m_registeredAsDelegate)
        CloudManager::sharedInstance().removeDelegate(this);
}

// A value that is not Boolean leaves m_isSetRootVC as it was, and the base class receives the key
// in both cases. The key has to arrive before viewDidLoad, which decides by it whether to show the
// sign-in hint.
void LoginViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "isSetRootVC" && value.is_boolean())
        m_isSetRootVC = value.get<bool>();
    UIViewController::setValue(key, value);
}

void LoginViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());

    m_serverAddress = std::make_shared<UITextField>(CGRect(30, 100, 260, 40));
    m_serverAddress->setHidden(true);
    m_accountTF = makeSigninField(CGRect(30, 160, 260, 40), "accountTF", "请输入手机号", kLoginFieldBorder);
    m_pwdTF = makeSigninField(CGRect(30, 210, 260, 40), "pwdTF", "请输入密码", kLoginFieldBorder);
    m_pwdTF->setSecureTextEntry(true);
    m_loginBtn = makeSigninButton(CGRect(30, 270, 260, 40), "登录");
    m_loginBtn->layer().cornerRadius = 2;
    m_loginBtn->setClipsToBounds(true);
    m_loginBtn->setBackgroundColor(signinAccentColor());
    m_loginBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_registerBtn = makeSigninButton(CGRect(30, 320, 120, 30), "注册");
    m_registerBtn->setTintColor(signinAccentColor());
    m_registerBtn->setTitleColor(signinAccentColor(), UIControlStateNormal);
    m_findPwdBtn = makeSigninButton(CGRect(170, 320, 120, 30), "忘记密码?");

    m_accountV = makeFieldIcon(26, kLoginAccountIcons[0]);
    m_pwdV = makeFieldIcon(26, kLoginPasswordIcons[0]);
    m_accountTF->setLeftView(m_accountV);
    m_accountTF->setLeftViewMode(UITextFieldViewMode::Always);
    m_pwdTF->setLeftView(m_pwdV);
    m_pwdTF->setLeftViewMode(UITextFieldViewMode::Always);

    auto fieldDelegate = screenAs<UITextFieldDelegate>(*this);
    m_accountTF->setDelegate(fieldDelegate);
    m_pwdTF->setDelegate(fieldDelegate);
    for (const auto& subview : { std::static_pointer_cast<UIView>(m_serverAddress), std::static_pointer_cast<UIView>(m_accountTF),
             std::static_pointer_cast<UIView>(m_pwdTF), std::static_pointer_cast<UIView>(m_loginBtn),
             std::static_pointer_cast<UIView>(m_registerBtn), std::static_pointer_cast<UIView>(m_findPwdBtn) })
        root->addSubview(subview);

    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    m_loginBtn->addTarget(targetAction(self, &LoginViewController::doLogin), UIControlEventTouchUpInside);
    m_registerBtn->addTarget(targetAction(self, &LoginViewController::doRegister), UIControlEventTouchUpInside);
    m_findPwdBtn->addTarget(targetAction(self, &LoginViewController::doFindPassword), UIControlEventTouchUpInside);

    // Cleared before registering, so that the result of a sign-in started elsewhere is ignored
    // until this screen starts its own.
    m_bTryToLoginFromHere = false;
    CloudManager::sharedInstance().addDelegate(screenAs<CloudManagerDelegate>(*this));
    m_registeredAsDelegate = true;

    // Prefills the account that routeAfterSignIn last stored; with no stored value the field is
    // left alone.
    if (auto latest = UserDefaults::standard().stringForKey(kLatestUserKey))
        m_accountTF->setText(*latest);

    UIViewControllerCustom::addGestureForKeyboardDismiss(*this);
    navigationItem().setLeftBarButtonItem(
        UIBarButtonItem::withTitle("取消", targetAction(self, &LoginViewController::dismissBarItemAction)));
    // A principal without an account opens a kindergarten here; the wizard
    // belongs to the school set-up area and is reached by its segue.
    std::weak_ptr<LoginViewController> weakSelf = self;
    // The button holds the screen weakly because the screen owns its navigation item; a strong
    // capture would form a cycle that keeps the destructor, and with it removeDelegate, from
    // running.
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("开通幼儿园", [weakSelf](platform::UIControl&) {
        if (auto screen = weakSelf.lock())
            screen->performSegueWithIdentifier("CreateKindergartenSegue");
    }));

    if (!m_isSetRootVC)
        HudHelper::showMessage("您还没有登录,请登录后继续操作", nullptr);
}

void LoginViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    setTitle("露莫");
}

// Runs on each appearance, not just the first, which is how the account and password left by the
// registration screen are picked up after it pops. A complete pair wins over a session key: with
// all three set, the pair is used and the key is dropped. An account without a password and
// without a key starts nothing.
void LoginViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    auto delegate = sharedAppDelegate();
    if (!delegate)
        return;
    // Whatever was handed over is used at most once and never kept: every
    // field is cleared on every path.
    auto account = std::exchange(delegate->account, std::nullopt);
    auto password = std::exchange(delegate->password, std::nullopt);
    auto sessionKey = std::exchange(delegate->sessionKey, std::nullopt);
    if (account && password) {
        m_accountTF->setText(*account);
        m_pwdTF->setText(*password);
        doLogin();
    } else if (sessionKey) {
        // A new principal's key: no fields to lock, the result routes as
        // any sign-in started here.
        m_bTryToLoginFromHere = true;
        CloudManager::sharedInstance().asyncUserLoginWithSessionKey(*sessionKey);
    }
}

// Starts a sign-in with the text now in the fields, so viewDidAppear has to fill them before
// calling it. The button stays locked until didLoginWithLoginResponse unlocks it.
void LoginViewController::doLogin()
{
    if (m_accountTF->text().empty() || m_pwdTF->text().empty()) {
        showFormAlert("请输入账号密码", std::string("提示"));
        return;
    }
    std::string deviceSn = PublicUtil::getDeviceSNFromKeyChain();
    CloudManager::sharedInstance().asyncUserLoginWithAccountName(m_accountTF->text(), m_pwdTF->text(), deviceSn, 1);
    m_bTryToLoginFromHere = true;
    setControlsLocked(true);
}

void LoginViewController::setControlsLocked(bool locked)
{
    m_loginBtn->setEnabled(!locked);
    m_loginBtn->setAlpha(locked ? 0.5 : 1.0);
    // The normal-state image is cleared when locking and not put back.
    if (locked)
        m_loginBtn->setImage(nullptr, UIControlStateNormal);
}

void LoginViewController::didLoginWithLoginResponse(const std::shared_ptr<LoginResponse>& response, const CMErrorPtr& error)
{
    if (!m_bTryToLoginFromHere)
        return;
    // Stored before routing, because routeAfterSignIn and prepareForSegue both read it. A response
    // without a userLoginResult empties the key instead of leaving that of an earlier sign-in.
    m_sessionKey = response && response->userLoginResult ? std::optional(response->userLoginResult->sessionKey) : std::nullopt;
    if (response && !error)
        routeAfterSignIn(*response);
    // Reached on success and failure alike, so a failed attempt can be repeated. After a
    // session-key sign-in the button was never locked, and enabling it again does no harm.
    setControlsLocked(false);
    m_bTryToLoginFromHere = false;
}

// Picks one of four destinations: the invitation mark is tested first, then the login type, then
// whether children exist. For example, a marked account whose loginType is PARENT_INVITED still
// gets the child form, while an unmarked account with another type and an empty children list gets
// CreateBaby.
void LoginViewController::routeAfterSignIn(const LoginResponse& response)
{
    // Ends editing first, so that textFieldDidEndEditing resets the icon and lowers the lifted
    // view before another screen covers this one.
    view()->endEditing(true);
    auto& defaults = UserDefaults::standard();
    const std::string signedInAccount = response.userLoginResult && !response.userLoginResult->account.empty()
        ? response.userLoginResult->account
        : m_accountTF->text();
    auto navigation = navigationController();
    auto storyboard = UIStoryboard::storyboardWithName(storyboardName().empty() ? "Login" : storyboardName());

    if (isMarkedInvitedParent(signedInAccount)) {
        auto childForm = storyboard.instantiateViewControllerWithIdentifier("CreatebabyDetail");
        childForm->setValue("isFromTeacherInviteVC", true);
        childForm->setValue("sessionKey", m_sessionKey.value_or(""));
        if (navigation)
            navigation->pushViewController(childForm, true);
        // Cleared once the form is chosen, so that the mark steers a single sign-in. This branch
        // leaves kLatestUserKey and kFromLoginKey untouched.
        clearInvitedParentMark();
    } else {
        // Both invited types open the same profile screen, and isParentInvitedparent is set just
        // for PARENT_INVITED. The response travels as key/value data because setValue takes JSON.
        if (response.loginType == "PARENT_INVITED" || response.loginType == "TEACHER_INVITED") {
            auto profile = storyboard.instantiateViewControllerWithIdentifier("TeacherInvitedID");
            profile->setValue("account", m_accountTF->text());
            if (response.loginType == "PARENT_INVITED")
                profile->setValue("isParentInvitedparent", true);
            profile->setValue("loginResp", keyValues(response));
            if (navigation)
                navigation->pushViewController(profile, true);
        } else {
            defaults.setString(kLatestUserKey, response.userLoginResult ? response.userLoginResult->account : "");
            bool hasChildren = response.userLoginResult && !response.userLoginResult->children.empty();
            if (hasChildren)
                performSegueWithIdentifier("LoginSegue", shared_from_this());
            else
                performSegueWithIdentifier("CreateBaby");
        }
        defaults.setBool(kFromLoginKey, true);
    }
    // The password is wiped on each route, so whoever comes back to this screen has to type it
    // again; the account text remains.
    m_pwdTF->setText("");
}

// Without a stored session key the creation entry receives a JSON null, not an empty string.
void LoginViewController::prepareForSegue(UIStoryboardSegue& segue, const std::shared_ptr<void>& sender)
{
    BaseViewController::prepareForSegue(segue, sender);
    if (segue.identifier() == "CreateBaby" && segue.destinationViewController())
        segue.destinationViewController()->setValue("sessionkey", m_sessionKey ? nlohmann::json(*m_sessionKey) : nlohmann::json());
}

void LoginViewController::doRegister()
{
    // The registration screen leads back here under its own name.
    navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle("注册", platform::UIBarButtonItemStyle::Plain);
    performSegueWithIdentifier("NewRegisterVC");
}

void LoginViewController::doFindPassword()
{
    performSegueWithIdentifier("FindPasswordSID");
}

// A root screen has nothing beneath it to return to, so it is replaced by the visitor dashboard;
// without a delegate or a window nothing happens. A presented screen is dismissed instead.
void LoginViewController::dismissBarItemAction()
{
    if (m_isSetRootVC) {
        auto delegate = sharedAppDelegate();
        auto window = delegate ? delegate->window() : nullptr;
        if (window)
            window->setRootViewController(
                UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("VisitorDashBoardController"));
        return;
    }
    dismissPresentedScreen(*this, false);
}

// Whatever is not the account field is treated as the password field, so a third field sharing
// this delegate would need its own case.
void LoginViewController::setFieldEditing(UITextField& field, bool editing)
{
    const bool isAccount = &field == m_accountTF.get();
    auto& icon = isAccount ? m_accountV : m_pwdV;
    const auto& names = isAccount ? kLoginAccountIcons : kLoginPasswordIcons;
    icon->setImage(UIImage::imageNamed(names[editing ? 1 : 0]));
    field.layer().borderColor = editing ? kLoginFieldBorderEditing : kLoginFieldBorder;
}

void LoginViewController::textFieldDidBeginEditing(UITextField& field)
{
    setFieldEditing(field, true);
    m_keyboardLift.lift(*view(), field);
}

void LoginViewController::textFieldDidEndEditing(UITextField& field)
{
    setFieldEditing(field, false);
    m_keyboardLift.lower(*view());
}

// Return in the account field moves on to the password; in the password field it submits, with the
// same check for empty fields as the button.
bool LoginViewController::textFieldShouldReturn(UITextField& field)
{
    if (&field == m_accountTF.get())
        m_pwdTF->tap();
    else
        doLogin();
    return true;
}

}
