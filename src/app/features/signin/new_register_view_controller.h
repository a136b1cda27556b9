#pragma once

#include "app/features/signin/signin_support.h"

#include "platform/ui/text_field.h"

#include <array>
#include <memory>
#include <string>

namespace sprout {

// Creates a parent account from a name, a mobile number confirmed by an SMS
// code and a password of at least 6 characters; on success hands the account
// and password to the sign-in screen and returns to it, which signs in at
// once. Main thread only.
//
// The form is a sign-in form's static table: one row per field under a 1 pt
// section header, the submit button and the two links under the rows.
class NewRegisterViewController : public SigninFormViewController, public platform::UITextFieldDelegate {
public:
    std::string className() const override { return "NewRegisterViewController"; }

    const std::shared_ptr<platform::UIButton>& codeButton() const { return m_codeButton; }

    // Actions.
    void finishedRegister();
    void getAuthBtnAction();
    void theSoftWareProtocol();
    void haveAccountBtnAction();

    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 1; }

    // UITextFieldDelegate.
    void textFieldDidBeginEditing(platform::UITextField& field) override;
    void textFieldDidEndEditing(platform::UITextField& field) override;

protected:
    void viewDidLoad() override;

private:
    void showIcon(platform::UITextField& field, bool editing);

    std::shared_ptr<platform::UITextField> m_nemeTF;
    std::shared_ptr<platform::UITextField> m_phoneNumTF;
    std::shared_ptr<platform::UITextField> m_authNumTF;
    std::shared_ptr<platform::UITextField> m_pwdTF;
    std::shared_ptr<platform::UIButton> m_finishReg;
    std::shared_ptr<platform::UIButton> m_codeButton;
    std::array<std::shared_ptr<platform::UIImageView>, 4> m_icons;
};

}
