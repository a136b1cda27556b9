/*
 * Collects a name, phone number, code and password, checks them locally and asks CloudManager to
 * create the account. viewDidLoad builds the rows and the footer; the code button requests an SMS
 * code and finishedRegister submits the form. On success the account and password are left in the
 * application delegate and the screen pops, and the sign-in screen takes them up when it appears
 * again. The four fields share one index order with m_icons and kRegisterIcons, on which showIcon
 * relies.
 */
#include "app/features/signin/new_register_view_controller.h"

#include "app/features/signin/signin_support.h"

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"

#include "core/app_config.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"

namespace sprout {

namespace {

// Field icons by index (name, phone, code, password): not edited, edited.
constexpr const char* kRegisterIcons[4][2] = {
    { "注册用户未选中时", "注册用户选中时" },
    { "注册手机未选中时", "注册手机选中时" },
    { "注册验证码未选中时", "注册验证码选中时" },
    { "注册密码未选中时", "注册密码选中时" },
};

// The smallest accepted length as fieldTextLength measures it: 6 passes, 5 is refused.
constexpr size_t kRegisterMinPasswordLength = 6;

}

void NewRegisterViewController::viewDidLoad()
{
    SigninFormViewController::viewDidLoad();
    setTitle("注册");
    const double width = view()->bounds().width();

    m_nemeTF = makeSigninField(fieldFrame(), "nemeTF", "姓名");
    m_phoneNumTF = makeSigninField(fieldFrame(), "phoneNumTF", "手机号");
    m_authNumTF = makeSigninField(fieldFrame(), "authNumTF", "验证码");
    m_pwdTF = makeSigninField(fieldFrame(), "pwdTF", "密码(至少6位)");
    m_pwdTF->setSecureTextEntry(true);
    // This order must match the rows of kRegisterIcons and the array in showIcon, or a field would
    // show another's icon. It is also the order in which the rows are added to the form.
    const std::shared_ptr<UITextField> fields[4] = { m_nemeTF, m_phoneNumTF, m_authNumTF, m_pwdTF };
    auto fieldDelegate = screenAs<UITextFieldDelegate>(*this);
    for (size_t i = 0; i < 4; ++i) {
        m_icons[i] = makeFieldIcon(30, kRegisterIcons[i][0]);
        fields[i]->setLeftView(m_icons[i]);
        fields[i]->setLeftViewMode(UITextFieldViewMode::Always);
        fields[i]->setDelegate(fieldDelegate);
        addFieldRow(fields[i]);
    }

    auto self = std::static_pointer_cast<NewRegisterViewController>(shared_from_this());
    // The code button is the code field's own right view, always shown.
    m_codeButton = makeSigninButton(CGRect(0, 0, 80, 30), kCodeButtonTitle);
    m_codeButton->setTitleFont(UIFont::systemFontOfSize(15));
    m_codeButton->setTitleColor(signinAccentColor(), UIControlStateNormal);
    m_codeButton->addTarget(targetAction(self, &NewRegisterViewController::getAuthBtnAction), UIControlEventTouchUpInside);
    m_authNumTF->setRightView(m_codeButton);
    m_authNumTF->setRightViewMode(UITextFieldViewMode::Always);

    auto footer = makeFormFooter(130);
    // The footer is laid out from the view's width: at 320 the button is 290 wide, the left link
    // ends at 155 and the right one starts at 165. Below a width of 310 the two links would
    // overlap.
    m_finishReg = makeSigninButton(CGRect(15, 30, width - 30, 44), "完成注册");
    m_finishReg->layer().cornerRadius = 2;
    m_finishReg->setClipsToBounds(true);
    m_finishReg->setBackgroundColor(signinAccentColor());
    m_finishReg->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_finishReg->addTarget(targetAction(self, &NewRegisterViewController::finishedRegister), UIControlEventTouchUpInside);
    footer->addSubview(m_finishReg);
    auto terms = makeSigninButton(CGRect(15, 90, 140, 30), "《用户协议》");
    terms->addTarget(targetAction(self, &NewRegisterViewController::theSoftWareProtocol), UIControlEventTouchUpInside);
    footer->addSubview(terms);
    auto haveAccount = makeSigninButton(CGRect(width - 155, 90, 140, 30), "已有账号,去登录");
    haveAccount->addTarget(targetAction(self, &NewRegisterViewController::haveAccountBtnAction), UIControlEventTouchUpInside);
    footer->addSubview(haveAccount);
    tableView()->reloadData();
}

// The countdown starts at the tap, before the server answers; an invalid number starts neither
// countdown nor request. The callback captures nothing, so it does not depend on this screen still
// existing.
void NewRegisterViewController::getAuthBtnAction()
{
    if (!MyHelper::validateMobile(m_phoneNumTF->text())) {
        showFormAlert("请输入正确的手机号");
        return;
    }
    startCodeCountdown(m_codeButton);
    CloudManager::sharedInstance().asyncRequestVerificationCodeWithPhoneNumber(m_phoneNumTF->text(),
        static_cast<int32_t>(VerificationCodeKind::Register), [](bool success, const CMErrorPtr&) {
            if (success)
                showFormAlert("验证码已发送到您的手机");
        });
}

void NewRegisterViewController::finishedRegister()
{
    const std::string& name = m_nemeTF->text();
    const std::string& phone = m_phoneNumTF->text();
    const std::string& code = m_authNumTF->text();
    const std::string& password = m_pwdTF->text();
    // The checks run in the order of the fields and the first failure wins: with a blank name and
    // an empty code, just the name is reported.
    const char* failure = nullptr;
    // A name of spaces names nobody: it is refused as an empty one.
    if (platform::isBlankText(name))
        failure = "请输入您的名字";
    else if (!MyHelper::validateMobile(phone))
        failure = "请输入正确的手机号";
    else if (code.empty())
        failure = "请输入验证码";
    else if (password.empty())
        failure = "请设置您的密码";
    else if (fieldTextLength(password) < kRegisterMinPasswordLength)
        failure = "请输入大于6位密码";
    if (failure) {
        showFormAlert(failure);
        return;
    }
    // The screen may be gone when the answer comes. The lambda copies phone and password, although
    // the locals are references, so the hand-over works even then; popping needs the screen and is
    // skipped without it.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    CloudManager::sharedInstance().asyncRegisterWithAccount(phone, password, code, name,
        [weak, phone, password](bool success, const CMErrorPtr&) {
            if (!success)
                return;
            // Set before popping, because LoginViewController reads these values in viewDidAppear
            // once it is on top again.
            if (auto delegate = sharedAppDelegate()) {
                delegate->account = phone;
                delegate->password = password;
            }
            if (auto screen = weak.lock())
                if (auto navigation = screen->navigationController())
                    navigation->popViewControllerAnimated(true);
        });
}

// The web screen is looked up by class name; without a result or a navigation controller the tap
// does nothing.
void NewRegisterViewController::theSoftWareProtocol()
{
    std::string address = MyHelper::webBaseUrl() + "/xieyi/index.html";
    auto browser = ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", address } });
    if (auto navigation = navigationController(); navigation && browser)
        navigation->pushViewController(browser, true);
}

void NewRegisterViewController::haveAccountBtnAction()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// Finds the field by its address; a field outside the four changes no icon.
void NewRegisterViewController::showIcon(UITextField& field, bool editing)
{
    const UITextField* fields[4] = { m_nemeTF.get(), m_phoneNumTF.get(), m_authNumTF.get(), m_pwdTF.get() };
    for (size_t i = 0; i < 4; ++i)
        if (fields[i] == &field)
            m_icons[i]->setImage(UIImage::imageNamed(kRegisterIcons[i][editing ? 1 : 0]));
}

void NewRegisterViewController::textFieldDidBeginEditing(UITextField& field)
{
    showIcon(field, true);
}

void NewRegisterViewController::textFieldDidEndEditing(UITextField& field)
{
    showIcon(field, false);
}

}
