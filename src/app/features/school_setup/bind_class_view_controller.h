#pragma once

#include "app/common/base_view_controller.h"

#include "service/cloud_manager_delegate.h"
#include "core/model/school_records.h"

#include "platform/ui/table_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The classes of one kindergarten; a tap asks to join the chosen class for
// the child. The outcome arrives as the service's didJoinClass, after which
// the screen leaves (to the dashboard when the stack began at sign-in).
// Opened by class name ("BindClassViewController", arguments "fullName",
// "childId", "schoolId"). Main thread only.
class BindClassViewController : public BaseTableViewController, public CloudManagerDelegate {
public:
    static constexpr const char* kReuseIdentifier = "ClassCell";

    ~BindClassViewController() override;
    std::string className() const override { return "BindClassViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t childId() const { return m_childId; }
    int64_t schoolId() const { return m_schoolId; }
    const std::string& fullName() const { return m_fullName; }
    const std::vector<std::shared_ptr<ClassProfile>>& dataSource() const { return m_dataSource; }

    void didJoinClass(bool success) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    int64_t m_childId { 0 };
    int64_t m_schoolId { 0 };
    std::string m_fullName;
    std::vector<std::shared_ptr<ClassProfile>> m_dataSource;
    bool m_registered { false };
    // Set while this screen's own join request is out: the service tells
    // every screen of every join, and only ours moves this one.
    bool m_joinSent { false };
};

}
