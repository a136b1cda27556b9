#pragma once

#include "app/features/signin/family_join.h"
#include "app/features/signin/signin_support.h"

#include "app/common/base_view_controller.h"

#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/text_field.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sprout {

// Activates an invited family member's account from a temporary user id: a
// picture, a name and a password of at least 6 characters, sent as a
// family-join request; after success the account and password wait for the
// sign-in screen, the session is closed and the screen is dismissed. The
// opener sets tempUserId and account and presents it inside a navigation
// controller. Main thread only.
class CompleteInfoViewController : public BaseViewController,
                                   public platform::UITextFieldDelegate,
                                   public platform::UIImagePickerControllerDelegate {
public:
    std::string className() const override { return "CompleteInfoViewController"; }
    // "tempUserId" (number) and "account" (text) are taken as the properties.
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t tempUserId() const { return m_tempUserId; }
    void setTempUserId(int64_t id) { m_tempUserId = id; }
    const std::string& account() const { return m_account; }
    void setAccount(std::string account) { m_account = std::move(account); }

    const std::shared_ptr<platform::UIButton>& headerBtn() const { return m_headerBtn; }
    // The cropped picture the crop screen hands back: shown and sent.
    void cropDidFinish(platform::UIImagePtr image);

    // Actions.
    void choosePicture();
    void activate();

    // UITextFieldDelegate.
    void textFieldDidBeginEditing(platform::UITextField& field) override;
    void textFieldDidEndEditing(platform::UITextField& field) override;
    bool shouldChangeText(platform::UITextField& field, std::string_view newText) override;
    bool textFieldShouldReturn(platform::UITextField& field) override;

    // UIImagePickerControllerDelegate: the full picture goes on to the crop
    // screen, square.
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
        const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;

protected:
    void viewDidLoad() override;

private:
    void presentPicker(platform::UIImagePickerControllerSourceType source);

    int64_t m_tempUserId { 0 };
    std::string m_account;
    std::shared_ptr<platform::UIButton> m_headerBtn;
    std::shared_ptr<platform::UITextField> m_nameTF;
    std::shared_ptr<platform::UITextField> m_pwdTF;
    std::shared_ptr<FamilyJoin> m_join;
    KeyboardLift m_keyboardLift;
};

}
