#pragma once

#include "app/features/school_setup/area_wheels.h"

#include "app/common/base_view_controller.h"

#include "platform/foundation/timer.h"
#include "platform/ui/control.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The province, city and district wheels that replace the keyboard of the
// new kindergarten's area field.
class AreaPickerView : public platform::UIView,
                       public platform::UIPickerViewDataSource,
                       public platform::UIPickerViewDelegate {
public:
    using Completion = std::function<void(bool cancelled, std::optional<std::string> name, std::optional<std::string> code)>;
    static constexpr int64_t kEnsureTag = 100;
    static constexpr int64_t kCancelTag = 101;

    static std::shared_ptr<AreaPickerView> create(const platform::CGRect& frame, AreaList dataSource, Completion completion);
    AreaPickerView(const platform::CGRect& frame, AreaList dataSource, Completion completion);

    const std::shared_ptr<platform::UIPickerView>& pickerView() const { return m_pickerView; }
    const AreaWheels& wheels() const { return m_wheels; }
    void buttonAction(platform::UIControl& sender);

    int64_t numberOfComponentsInPickerView(platform::UIPickerView&) override { return 3; }
    int64_t pickerViewNumberOfRowsInComponent(platform::UIPickerView&, int64_t component) override;
    std::shared_ptr<platform::UIView> pickerViewViewForRow(platform::UIPickerView&, int64_t row, int64_t component,
        const std::shared_ptr<platform::UIView>&) override;
    void pickerViewDidSelectRow(platform::UIPickerView&, int64_t row, int64_t component) override;
    std::string className() const override { return "AreaPickerView"; }

private:
    AreaWheels m_wheels;
    Completion m_completionBlock;
    std::shared_ptr<platform::UIPickerView> m_pickerView;
};

// The first step of opening a kindergarten without an account: its name,
// area, the principal's name and mobile number with a verification code,
// and an optional referral code. The request opens the kindergarten and
// answers with the new principal's session key, which the next steps use.
// Scene "CreateKindergartenVC" of "Login", presented in a navigation scene
// of its own ("CreateKindergarten"). Main thread only.
class CreateKindergartenController : public BaseTableViewController, public platform::UITextFieldDelegate {
public:
    static constexpr const char* kNoPlace = "请选择地区";
    static constexpr const char* kMissing = "您还有未输入的内容喔~";
    static constexpr size_t kReferralLength = 6;

    ~CreateKindergartenController() override;
    std::string className() const override { return "CreateKindergartenController"; }

    const std::shared_ptr<platform::UITextField>& kindergartenTF() const { return m_kindergartenTF; }
    const std::shared_ptr<platform::UITextField>& areaTF() const { return m_areaTF; }
    const std::shared_ptr<platform::UITextField>& captainNameTF() const { return m_captainNameTF; }
    const std::shared_ptr<platform::UITextField>& phoneTF() const { return m_phoneTF; }
    const std::shared_ptr<platform::UITextField>& verifiyCodeTF() const { return m_verifiyCodeTF; }
    const std::shared_ptr<platform::UITextField>& recomendCodeTF() const { return m_recomendCodeTF; }
    const std::shared_ptr<platform::UIButton>& codeButton() const { return m_codeButton; }
    const std::string& code() const { return m_code; }
    std::shared_ptr<AreaPickerView> areaPicker() const { return m_areaPicker; }

    void getVerifiyCode();
    void selectArea();
    void nextStep();
    void cancelAction();
    // The opening request's body as the fields stand.
    nlohmann::ordered_json schoolRegister() const;

    bool textFieldShouldChangeCharactersInRange(platform::UITextField&, platform::NSRange, const std::string& replacement) override;
    void textFieldDidChange(platform::UITextField& field);

    void prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 50; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::UITextField> makeField(const std::string& identifier, const std::string& title, const std::string& placeholder,
        int64_t tag);
    void startCountdown();

    std::vector<std::shared_ptr<platform::UITableViewCell>> m_cells;
    std::shared_ptr<platform::UITextField> m_kindergartenTF;
    std::shared_ptr<platform::UITextField> m_areaTF;
    std::shared_ptr<platform::UITextField> m_captainNameTF;
    std::shared_ptr<platform::UITextField> m_phoneTF;
    std::shared_ptr<platform::UITextField> m_verifiyCodeTF;
    std::shared_ptr<platform::UITextField> m_recomendCodeTF;
    std::shared_ptr<platform::UIButton> m_codeButton;
    std::shared_ptr<AreaPickerView> m_areaPicker;
    std::shared_ptr<platform::Timer> m_countdown;
    std::string m_code;
    std::string m_sessionKey;
    bool m_sending { false };
};

// The second step: how many classes of each grade to create, with the new
// principal's key. Scene "CreateClassVC" of "Login", reached by
// "createClassSegue"; hands the key on to the staff and class manager by
// "addTeacherSegue". Main thread only.
class CreateClassViewController : public BaseTableViewController, public platform::UITextFieldDelegate {
public:
    std::string className() const override { return "CreateClassViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::shared_ptr<platform::UITextField>& delayClassTF() const { return m_fields[0]; }
    const std::shared_ptr<platform::UITextField>& smallClassTF() const { return m_fields[1]; }
    const std::shared_ptr<platform::UITextField>& midClassTF() const { return m_fields[2]; }
    const std::shared_ptr<platform::UITextField>& bigClassTF() const { return m_fields[3]; }

    // One {"classType", "number"} per filled field, in field order.
    nlohmann::json classNumbers() const;
    void nextStep();
    void cancel();

    bool textFieldShouldChangeCharactersInRange(platform::UITextField&, platform::NSRange, const std::string& replacement) override;

    void prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 4; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 50; }

protected:
    void viewDidLoad() override;

private:
    std::vector<std::shared_ptr<platform::UITableViewCell>> m_cells;
    std::vector<std::shared_ptr<platform::UITextField>> m_fields { 4 };
    std::string m_sessionKey;
    std::string m_captainName;
    std::string m_captainPhone;
    bool m_sending { false };
};

// Whether every character of the text is an ASCII digit (the empty text is).
bool isAsciiDigits(std::string_view text);

}
