#pragma once

#include "app/features/signin/signin_support.h"

#include "platform/ui/text_field.h"

#include <memory>
#include <string>

namespace sprout {

// Sets a new password for the account of a mobile number, proven by an SMS
// code; presented from the sign-in screen and dismissed after success, when
// the person signs in again. Main thread only.
//
// The form is a sign-in form's static table: the phone, the code with its
// button beside it, and the new password, each a row; the submit button
// under the rows.
class FindPassWordViewController : public SigninFormViewController, public platform::UITextFieldDelegate {
public:
    std::string className() const override { return "FindPassWordViewController"; }

    const std::shared_ptr<platform::UIButton>& codeButton() const { return m_codeButton; }

    // Actions.
    void vertifyCode();
    void find();
    void back();

    // UITextFieldDelegate.
    bool shouldChangeText(platform::UITextField& field, std::string_view newText) override;
    bool textFieldShouldReturn(platform::UITextField& field) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<platform::UITextField> m_phoneTF;
    std::shared_ptr<platform::UITextField> m_vertifyTF;
    std::shared_ptr<platform::UITextField> m_pwdTF;
    std::shared_ptr<platform::UIButton> m_codeButton;
    bool m_phoneFocused { false };
};

}
