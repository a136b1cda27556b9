/*
 * Builds a three-row form and resets a password with two server requests: vertifyCode() asks for a
 * code for the phone typed, and find() sends the new password together with that code and phone.
 * The return key walks from phone to code to password and then submits. The screen is its fields'
 * delegate, and the answer to find() reaches it through a weak pointer, so a late answer does not
 * depend on the form still being there.
 */
#include "app/features/signin/find_password_view_controller.h"

#include "app/features/signin/signin_support.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"

#include "kit/hud_helper.h"

#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"

#include <utility>

namespace sprout {

namespace {

constexpr size_t kRecoveryPhoneLimit = 11;
constexpr size_t kRecoveryPasswordLimit = 15;
constexpr size_t kRecoveryMinPasswordLength = 6;
constexpr double kCodeButtonWidth = 95;

// Used both for the button's first look and to restore it when the countdown ends, so the two stay
// the same.
const UIColor kRecoveryCodeButtonColor = UIColor::rgb(249, 101, 86);

}

void FindPassWordViewController::viewDidLoad()
{
    SigninFormViewController::viewDidLoad();
    setTitle("找回密码");
    const double width = view()->bounds().width();

    m_phoneTF = makeSigninField(fieldFrame(), "phoneTF", "请输入手机号");
    // The 105 passed here is the button's width of 95 plus a gap of 10, for the button that shares
    // this row.
    m_vertifyTF = makeSigninField(fieldFrame(kCodeButtonWidth + 10), "vertifyTF", "请输入验证码");
    m_pwdTF = makeSigninField(fieldFrame(), "pwdTF", "请输入新密码(6~15位)");
    m_pwdTF->setSecureTextEntry(true);
    auto fieldDelegate = screenAs<UITextFieldDelegate>(*this);
    for (const auto& field : { m_phoneTF, m_vertifyTF, m_pwdTF })
        field->setDelegate(fieldDelegate);
    addFieldRow(m_phoneTF);
    auto codeRow = addFieldRow(m_vertifyTF);
    addFieldRow(m_pwdTF);

    auto self = std::static_pointer_cast<FindPassWordViewController>(shared_from_this());
    // The code button shares the code field's row, at its right end.
    m_codeButton = makeSigninButton(CGRect(width - 15 - kCodeButtonWidth, 7, kCodeButtonWidth, 30), kCodeButtonTitle);
    m_codeButton->setBackgroundColor(kRecoveryCodeButtonColor);
    m_codeButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_codeButton->addTarget(targetAction(self, &FindPassWordViewController::vertifyCode), UIControlEventTouchUpInside);
    codeRow->contentView()->addSubview(m_codeButton);

    auto footer = makeFormFooter(104);
    auto submit = makeSigninButton(CGRect(15, 30, width - 30, 44), "提交");
    submit->setBackgroundColor(signinAccentColor());
    submit->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    submit->addTarget(targetAction(self, &FindPassWordViewController::find), UIControlEventTouchUpInside);
    footer->addSubview(submit);
    tableView()->reloadData();

    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("关闭", targetAction(self, &FindPassWordViewController::back)));
}

// The exchange sets the flag and returns its old value, so the focus is given on the first
// appearance only; a later return to this screen leaves the keyboard as it was.
void FindPassWordViewController::viewDidAppear(bool animated)
{
    SigninFormViewController::viewDidAppear(animated);
    // The phone field takes the keyboard once the form is on screen (a
    // field not yet in a window cannot take it).
    if (!std::exchange(m_phoneFocused, true))
        m_phoneTF->tap();
}

bool FindPassWordViewController::shouldChangeText(UITextField& field, std::string_view newText)
{
    // Typing goes on at the end of a field: a change that would carry the
    // text past the limit starts at or beyond it and is refused.
    size_t limit = &field == m_phoneTF.get() ? kRecoveryPhoneLimit
        : &field == m_pwdTF.get()            ? kRecoveryPasswordLimit
                                             : 0;
    // The code field has limit 0, which means no limit. The last test lets a text already over its
    // limit shrink: from 13 characters in the phone field a change to 12 is accepted and one to 14
    // refused, while from 11 a twelfth is refused.
    return limit == 0 || fieldTextLength(newText) <= limit || fieldTextLength(newText) <= fieldTextLength(field.text());
}

bool FindPassWordViewController::textFieldShouldReturn(UITextField& field)
{
    if (&field == m_phoneTF.get()) {
        m_vertifyTF->tap();
    } else if (&field == m_vertifyTF.get()) {
        m_pwdTF->tap();
    } else {
        // Editing ends here even if find() then stops at a failed check, so its alert appears with
        // the keyboard down.
        view()->endEditing(true);
        find();
    }
    return true;
}

void FindPassWordViewController::vertifyCode()
{
    if (!MyHelper::validateMobile(m_phoneTF->text())) {
        showFormAlert("请输入正确的手机号");
        return;
    }
    // The callback runs with the countdown's state: grey while it runs, the form's own colour
    // otherwise.
    startCodeCountdown(m_codeButton, [](UIButton& button, bool running) {
        button.setBackgroundColor(running ? UIColor::grayColor() : kRecoveryCodeButtonColor);
    });
    // The callback captures nothing of the screen, so the notice can still show after the form is
    // closed.
    CloudManager::sharedInstance().asyncRequestVerificationCodeWithPhoneNumber(m_phoneTF->text(),
        static_cast<int32_t>(VerificationCodeKind::ResetPassword), [](bool success, const CMErrorPtr&) {
            if (success)
                showFormAlert("验证码已发送到您的手机");
        });
    m_vertifyTF->tap();
}

void FindPassWordViewController::find()
{
    const std::string& phone = m_phoneTF->text();
    const std::string& code = m_vertifyTF->text();
    const std::string& password = m_pwdTF->text();
    // The checks follow the order of the rows and the first failure supplies the message. Empty
    // comes before short, so no password and one of 5 characters get different texts. The upper
    // bound of 15 is kept by shouldChangeText() during typing.
    const char* failure = nullptr;
    if (phone.empty())
        failure = "请输入您的手机号";
    else if (code.empty())
        failure = "请输入验证码";
    else if (password.empty())
        failure = "请输入您的新密码";
    else if (fieldTextLength(password) < kRecoveryMinPasswordLength)
        failure = "请输入6~15位密码";
    if (failure) {
        showFormAlert(failure);
        return;
    }
    view()->endEditing(true);
    auto navigation = navigationController();
    // The HUD goes on the navigation controller's view when there is one, and the callback holds
    // it strongly so that it can be hidden on success and failure alike.
    auto hud = HudHelper::showMessag("", navigation ? navigation->view() : view());
    std::weak_ptr<UIViewController> weak = weak_from_this();
    CloudManager::sharedInstance().asyncChangePasswordVerificationCodeCellphoneCompletion(password, code, phone,
        [weak, hud](bool success, const CMErrorPtr&) {
            hud->hide(true);
            if (!success)
                return;
            auto alert = UIAlertView::make(std::nullopt, std::string("修改密码成功，请返回重新登录"), std::string("确定"));
            // The form closes after the alert is dismissed, not when the answer arrives, so the
            // message is read first.
            alert->setDidDismissBlock([weak](UIAlertView&, long) {
                if (auto screen = weak.lock())
                    dismissPresentedScreen(*screen, true);
            });
            alert->show();
        });
}

void FindPassWordViewController::back()
{
    dismissPresentedScreen(*this, true);
}

}
