#pragma once

#include "app/features/signin/signin_support.h"

#include "app/common/base_view_controller.h"

#include "service/cloud_manager_delegate.h"

#include "platform/ui/text_field.h"

#include <memory>
#include <optional>
#include <string>

namespace sprout {

// The sign-in screen, root of the "login" navigation scene of "Login". It
// signs in with what a person types or with what another screen handed over
// through the application delegate, and routes a sign-in it started itself:
// the child form for a freshly invited parent, the invited-profile screen for
// an invited account's first sign-in, else the dashboard or the child
// creation entry by whether the account has children. Main thread only.
class LoginViewController : public BaseViewController,
                            public CloudManagerDelegate,
                            public platform::UITextFieldDelegate {
public:
    LoginViewController() = default;
    ~LoginViewController() override;

    std::string className() const override { return "LoginViewController"; }
    // "isSetRootVC" (Boolean) is taken as the property; other keys as the
    // base keeps them.
    void setValue(const std::string& key, const nlohmann::json& value) override;

    // YES when the screen is the window's root, NO when presented over
    // another screen; set by the opener before the screen loads.
    bool isSetRootVC() const { return m_isSetRootVC; }
    void setIsSetRootVC(bool value) { m_isSetRootVC = value; }
    // The session key of the last sign-in result handled here.
    const std::optional<std::string>& sessionKey() const { return m_sessionKey; }
    // True while a sign-in started here runs.
    bool isSigningIn() const { return m_bTryToLoginFromHere; }

    const std::shared_ptr<platform::UITextField>& accountTF() const { return m_accountTF; }
    const std::shared_ptr<platform::UITextField>& pwdTF() const { return m_pwdTF; }
    const std::shared_ptr<platform::UIButton>& loginBtn() const { return m_loginBtn; }

    // Actions.
    void doLogin();
    void doRegister();
    void doFindPassword();
    void dismissBarItemAction();

    // CloudManagerDelegate.
    void didLoginWithLoginResponse(const std::shared_ptr<LoginResponse>& response, const CMErrorPtr& error) override;

    // UITextFieldDelegate.
    void textFieldDidBeginEditing(platform::UITextField& field) override;
    void textFieldDidEndEditing(platform::UITextField& field) override;
    bool textFieldShouldReturn(platform::UITextField& field) override;

    void prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void setControlsLocked(bool locked);
    void routeAfterSignIn(const LoginResponse& response);
    void setFieldEditing(platform::UITextField& field, bool editing);

    std::shared_ptr<platform::UITextField> m_accountTF;
    std::shared_ptr<platform::UITextField> m_pwdTF;
    std::shared_ptr<platform::UITextField> m_serverAddress;
    std::shared_ptr<platform::UIButton> m_loginBtn;
    std::shared_ptr<platform::UIButton> m_registerBtn;
    std::shared_ptr<platform::UIButton> m_findPwdBtn;
    std::shared_ptr<platform::UIImageView> m_accountV;
    std::shared_ptr<platform::UIImageView> m_pwdV;
    std::optional<std::string> m_sessionKey;
    KeyboardLift m_keyboardLift;
    bool m_isSetRootVC { false };
    bool m_bTryToLoginFromHere { false };
    bool m_registeredAsDelegate { false };
};

}
