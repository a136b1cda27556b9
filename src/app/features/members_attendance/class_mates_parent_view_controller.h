/*
 * Declares a table screen that is its own data source and also the delegate of its rows. It
 * overrides none of the ClassMatesCellDelegate methods, so what a row reports through them has no
 * effect here.
 */
#pragma once

#include "app/features/members_attendance/class_mate_cells.h"

#include "app/common/base_view_controller.h"

#include "core/model/member_records.h"

#include "platform/ui/table_view.h"

#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The parents' read-only list of the current class's children; a tap opens
// the child's information page. Registered as the screen
// "ClassMatesParentViewController". Main thread only.
class ClassMatesParentViewController : public BaseTableViewController, public ClassMatesCellDelegate {
public:
    static constexpr const char* kPageName = "班级成员(家长版)";
    static constexpr const char* kReuseIdentifier = "ClassMatesCell";
    static constexpr double kRowHeight = 65;

    std::string className() const override { return "ClassMatesParentViewController"; }

    const std::vector<std::shared_ptr<ClassChildMember>>& dataSource() const { return m_dataSource; }
    // Adds the reply's children to those already held; a caller that wants a fresh list must start
    // from an empty one.
    void loadClassMemberData();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return kRowHeight; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    // Holds no null entries, and its order is the row order.
    std::vector<std::shared_ptr<ClassChildMember>> m_dataSource;
};

void registerClassMatesParentScreen();

}
