#pragma once

#include "app/features/signin/family_join.h"

#include "app/common/base_view_controller.h"

#include "core/model/login_response.h"

#include "platform/ui/image.h"
#include "platform/ui/text_field.h"

#include <memory>
#include <string>

namespace sprout {

// The first screen of an invited account after its first sign-in: the
// invited parent chooses a picture, a name and a password of their own.
// Teacher-invited, the profile completes the invitation and the next sign-in
// opens the child form; parent-invited, it is a family-join request after
// which the session is closed. Either way the screen hands the account and
// the new password to the sign-in screen and returns to it. It offers no
// way back. Main thread only.
class TeacherInvitedViewController : public BaseTableViewController {
public:
    std::string className() const override { return "TeacherInvitedViewController"; }
    // "account" (text), "isParentInvitedparent" (Boolean) and "loginResp"
    // (the sign-in reply as JSON) are taken as the properties.
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::string& account() const { return m_account; }
    void setAccount(std::string account) { m_account = std::move(account); }
    const std::shared_ptr<LoginResponse>& loginResp() const { return m_loginResp; }
    void setLoginResp(std::shared_ptr<LoginResponse> response) { m_loginResp = std::move(response); }
    bool isParentInvitedparent() const { return m_isParentInvitedparent; }
    void setIsParentInvitedparent(bool value) { m_isParentInvitedparent = value; }

    const platform::UIImagePtr& headerImage() const { return m_headerImage; }
    // The edited picture the image picker hands back: shown and sent.
    void imagePickerDidFinishPicking(platform::UIImagePtr image);

    // Actions.
    void choosePicture();
    void nextStep();

protected:
    void viewDidLoad() override;

private:
    void completeTeacherInvitation(const std::string& name, const std::string& password);
    // Where the one-line notes go: the tab bar controller's view, which at
    // sign-in is no other than the key window.
    std::shared_ptr<platform::UIView> noteView() const;

    std::string m_account;
    std::shared_ptr<LoginResponse> m_loginResp;
    bool m_isParentInvitedparent { false };
    std::shared_ptr<platform::UIImageView> m_headerImg;
    std::shared_ptr<platform::UITextField> m_nameTF;
    std::shared_ptr<platform::UITextField> m_passTF;
    platform::UIImagePtr m_headerImage;
    std::shared_ptr<FamilyJoin> m_join;
};

}
