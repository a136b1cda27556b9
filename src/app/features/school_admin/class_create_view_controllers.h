#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/class_setup/class_picker_hand_back.h"

#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Creates classes of two grades in bulk: how many 托班 ("SMALL") and how
// many 小班 ("YOUNGER") to open, one digit each as typed. It has no opener
// of its own: it is made by the name "CreateNewClassViewController"
// (argument "isFromeUpgradeGraduateController") and pushed over the staff
// and class manager, to which it goes back when done or left. Main thread
// only.
class CreateNewClassViewController : public BaseTableViewController, public platform::UITextFieldDelegate {
public:
    static constexpr const char* kNotDigit = "请输入0~9之间的数字";
    static constexpr const char* kOneDigit = "请输入有效的班级数量，9以内的数字";
    static constexpr const char* kNothing = "请至少创建一个班级";
    static constexpr const char* kManagerClass = "AddTeacherViewController";

    std::string className() const override { return "CreateNewClassViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    bool isFromeUpgradeGraduateController { false };

    const std::shared_ptr<platform::UITextField>& smallCount() const { return m_smallCount; }
    const std::shared_ptr<platform::UITextField>& youngCount() const { return m_youngCount; }

    // One {"classType", "number"} per filled field: "SMALL" first.
    nlohmann::json classOrders() const;
    void sureBarBtn();
    void leftBarBtnAction();
    void textFieldValueChanged(platform::UITextField& field);

    bool textFieldShouldChangeCharactersInRange(platform::UITextField&, platform::NSRange, const std::string& replacement) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 2; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 50; }
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 20; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::UITextField> makeCountField(const std::string& identifier, const std::string& title);
    void goBack();

    std::vector<std::shared_ptr<platform::UITableViewCell>> m_cells;
    std::shared_ptr<platform::UITextField> m_smallCount;
    std::shared_ptr<platform::UITextField> m_youngCount;
    bool m_sending { false };
};

// The grade picker of the class editor: "托班", "小班", "中班", "大班" and
// "其他", reporting the class type 1, 2, 3, 4 or 6. Scene "ClassValueVC" of
// "Login". Main thread only.
class ClassValueViewController : public BaseTableViewController, public ClassValueHandBack {
public:
    static constexpr const char* kSceneIdentifier = kClassValueScene;
    static const std::vector<std::pair<std::string, int64_t>>& grades();

    std::string className() const override { return "ClassValueViewController"; }
    void setClassValueBlook(std::function<void(int64_t)> block) override { ClassValueBlook = std::move(block); }
    std::function<void(int64_t)> ClassValueBlook;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 50; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::vector<std::string> m_dataSource;
};

// The graduation-state picker of the class editor: "未毕业" (1) and "毕业"
// (2). Scene "ClassStatesID" of "Login". Main thread only.
class ClassStateViewController : public BaseTableViewController, public ClassStateHandBack {
public:
    static constexpr const char* kSceneIdentifier = kClassStateScene;

    std::string className() const override { return "ClassStateViewController"; }
    void setClassStateBlook(std::function<void(int64_t)> block) override { ClassStateBlook = std::move(block); }
    std::function<void(int64_t)> ClassStateBlook;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::vector<std::string> m_classStateArray;
};

}
