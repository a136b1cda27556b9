#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/school_records.h"

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

// Changes one class's name, grade and graduation state. Opened by the staff
// and class manager through "ModifyClassSegue" with the class and a block
// called after a saved change. Rows 1 and 2 push the grade and state
// pickers (scenes "ClassValueVC" and "ClassStatesID" of "Login"); a
// recruitment class keeps its grade and state. Main thread only.
class ModifyClassViewController : public BaseTableViewController {
public:
    static constexpr const char* kTitle = "修改班级信息";

    std::string className() const override { return "ModifyClassViewController"; }

    std::shared_ptr<ClassProfile> classProfile;
    std::function<void()> didModifyCompleteClassInfoBlock;
    // The key the save carries; the held account's when empty.
    std::string sessionKey;

    // "其他" for grades outside 1 to 4 and 7.
    static std::string typeStringWithType(int64_t type);
    // Nothing for a state outside 0 to 2.
    static std::optional<std::string> statusWithStatus(int64_t status);

    const std::shared_ptr<platform::UITextField>& classNameField() const { return m_className; }
    const std::shared_ptr<platform::UILabel>& classTypeLabel() const { return m_classType; }
    const std::shared_ptr<platform::UILabel>& classStatusLabel() const { return m_classStatus; }
    int64_t currentType() const { return m_currentType; }
    int64_t currentState() const { return m_currentState; }

    void save();
    void leave();
    // What the grade and state choosers hand back.
    void chooseType(int64_t type);
    void chooseState(int64_t state);

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 3; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 50; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    void openChooser(bool grade);

    std::shared_ptr<platform::UITextField> m_className;
    std::shared_ptr<platform::UILabel> m_classType;
    std::shared_ptr<platform::UILabel> m_classStatus;
    std::vector<std::shared_ptr<platform::UITableViewCell>> m_cells;
    std::string m_currentName;
    int64_t m_currentType { 0 };
    int64_t m_currentState { 0 };
};

}
