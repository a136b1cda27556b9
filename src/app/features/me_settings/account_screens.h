/*
 * Declares the account screens reached from the settings area: profile, display name, phone number
 * and password, each a form whose cells are stored in StaticRowsScreen. A derived screen supplies
 * its own cells through m_rows, and the base answers the table's questions about sections and
 * rows. The forms that take typed text are also text field delegates, while the profile screen
 * listens to CloudManager and receives its new picture from an AvatarPicker. The phone screen
 * reports its result to its owner through a handler.
 */
#pragma once

#include "app/features/me_settings/avatar_picker.h"

#include "app/common/base_view_controller.h"

#include "service/cloud_manager_delegate.h"

#include "platform/foundation/timer.h"
#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The rows of a static form screen, by section.
class StaticRowsScreen : public BaseTableViewController {
public:
    StaticRowsScreen();
    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    // UIKit reads a height of 0 in a grouped table as a request for the default height, so the
    // footer below uses 0.01 to be practically invisible. Together the two leave a gap of about 12
    // points between sections.
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 12; }
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override { return 0.01; }

protected:
    // A row holding a text field named by its identifier.
    std::shared_ptr<platform::UITableViewCell> fieldRow(const std::string& title, const std::shared_ptr<platform::UITextField>& field);
    // Static, so it has no screen to attach: the caller sets the field's delegate afterwards, as
    // ChildInfoViewController does for its three fields.
    static std::shared_ptr<platform::UITextField> makeField(const std::string& identifier, const std::string& placeholder, bool secure);

    // The outer index is the section and the inner one the row. Subclasses that handle taps
    // compare literal indexes, as ChildInfoViewController does, so moving a cell here means
    // changing its tap handler too.
    std::vector<std::vector<std::shared_ptr<platform::UITableViewCell>>> m_rows;
};

// The signed-in user's profile (scene "MyProfile"): avatar, display name and
// phone; the avatar is replaced from the camera or the photo library through
// the crop screen; the phone row opens the phone change.
class MyProfileViewController : public StaticRowsScreen, public CloudManagerDelegate {
public:
    static constexpr int32_t kAvatarLimit = 640;

    ~MyProfileViewController() override;
    std::string className() const override { return "MyProfileViewController"; }

    const std::shared_ptr<platform::UILabel>& displayName() const { return m_displayName; }
    const std::shared_ptr<platform::UILabel>& cellphone() const { return m_cellphone; }
    const std::shared_ptr<platform::UIImageView>& picture() const { return m_picture; }
    const std::optional<std::string>& pictureUrl() const { return m_pictureUrl; }

    void showBigHeader();
    // The cropped picture: scaled to the avatar limit, shown and sent.
    void cropDidFinish(const platform::UIImagePtr& image);

    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void didUpdateAccountInfo() override;

protected:
    void viewDidLoad() override;

private:
    void updateAccountInfo();
    void chooseAvatar();
    void openPhoneChange();

    // Owned here because the picker's sheet and crop blocks refer to it only weakly. If the last
    // owner let go while the sheet was open, the user's choice would do nothing.
    std::shared_ptr<AvatarPicker> m_avatarPicker;
    std::shared_ptr<platform::UILabel> m_displayName;
    std::shared_ptr<platform::UILabel> m_cellphone;
    std::shared_ptr<platform::UIImageView> m_picture;
    std::optional<std::string> m_pictureUrl;
};

// Edits the display name; nothing is sent when it is unchanged or empty.
class MyDisplayNameViewController : public StaticRowsScreen, public platform::UITextFieldDelegate {
public:
    // Reads "Changing the name failed, please try again later".
    static constexpr const char* kFailedText = "名字修改失败，请稍后再试";
    std::string className() const override { return "MyDisplayNameViewController"; }

    const std::shared_ptr<platform::UITextField>& displayTF() const { return m_displayTF; }
    void finishClick();
    bool textFieldShouldReturn(platform::UITextField&) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<platform::UITextField> m_displayTF;
    std::string m_userDisplayName;
};

// Moves the account to a new phone number with the login password and an
// SMS code (scene "ChangePhoneVCID"); the code button counts down 90 s.
class ChangePhoneController : public StaticRowsScreen, public platform::UITextFieldDelegate {
public:
    static constexpr int kCountdownSeconds = 90;
    // Reads "Get verification code".
    static constexpr const char* kCodeTitle = "获取验证码";

    ~ChangePhoneController() override;
    std::string className() const override { return "ChangePhoneController"; }
    // Input arrives as JSON under a key. ChildInfoViewController overrides the same hook and
    // passes keys it does not know to the base, so values meant for the base still arrive.
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::string& phoneNum() const { return m_phoneNum; }
    // Stores the number and nothing else: the oldPhone label is not touched, so a call made after
    // the label was filled leaves its text as it was.
    void setPhoneNum(std::string phone) { m_phoneNum = std::move(phone); }
    // Empty until an owner assigns it, and calling an empty std::function throws, so it has to be
    // tested first. An owner that also keeps this screen alive should capture itself weakly, or
    // the two hold each other.
    std::function<void(const std::string& phone)> changePhoneSuccessHandler;

    const std::shared_ptr<platform::UIButton>& getVCBtn() const { return m_getVCBtn; }
    const std::shared_ptr<platform::UILabel>& oldPhone() const { return m_oldPhone; }
    void getVerificationCodeBtnAction();
    void submitAction();
    void hidenKeyBoard();
    bool textFieldShouldReturn(platform::UITextField&) override;

protected:
    void viewDidLoad() override;

private:
    void startCountdown();

    std::string m_phoneNum;
    std::shared_ptr<platform::UILabel> m_oldPhone;
    std::shared_ptr<platform::UITextField> m_phoneTF;
    std::shared_ptr<platform::UITextField> m_verificationCodeTF;
    std::shared_ptr<platform::UITextField> m_passwordTF;
    std::shared_ptr<platform::UIButton> m_getVCBtn;
    // Null until a countdown has been created.
    std::shared_ptr<platform::Timer> m_countdown;
};

// Changes the password with the current one and the new one twice (6 to
// 15 characters).
class ModifyPasswordTableViewController : public StaticRowsScreen, public platform::UITextFieldDelegate {
public:
    static constexpr size_t kMaxLength = 15;
    static constexpr size_t kMinLength = 6;
    static constexpr int64_t kWrongPasswordStatus = 2013;
    std::string className() const override { return "ModifyPasswordTableViewController"; }

    void didFinishInput();
    void textFieldDidChange(platform::UIControl& sender);
    bool textFieldShouldReturn(platform::UITextField& field) override;
    const std::shared_ptr<platform::CustomAlertView>& alert() const { return m_alert; }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<platform::UITextField> m_oldPasswordTF;
    std::shared_ptr<platform::UITextField> m_passwordTF;
    std::shared_ptr<platform::UITextField> m_confirmPasswordTF;
    std::shared_ptr<platform::CustomAlertView> m_alert;
    bool m_focused { false };
};

}
