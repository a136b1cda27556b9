#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/table_view_cell.h"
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
// The form is a static grouped table: one row per field under a 1 pt
// section header, the submit button and the two links under the rows.
class NewRegisterViewController : public BaseTableViewController, public platform::UITextFieldDelegate {
public:
    NewRegisterViewController();
    std::string className() const override { return "NewRegisterViewController"; }

    const std::shared_ptr<platform::UIButton>& codeButton() const { return m_codeButton; }

    // Actions.
    void finishedRegister();
    void getAuthBtnAction();
    void theSoftWareProtocol();
    void haveAccountBtnAction();

    // The static table.
    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 1; }
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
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
    std::array<std::shared_ptr<platform::UITableViewCell>, 4> m_rows;
};

}
