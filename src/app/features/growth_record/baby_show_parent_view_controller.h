/*
 * Keeps a list of children and answers the table's questions about it: how many rows, which cell,
 * how high, and what a tap does. The controller serves as data source and delegate at once. The
 * list has one home, m_children, and children() exposes it without copying.
 */
#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/class_child_model.h"

#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The growth-record tab until the show feed takes its place: the account's
// children, each opening its timeline. Main thread.
class BabyShowParentViewController : public BaseTableViewController {
public:
    static constexpr double kRowHeight = 60;

    std::string className() const override { return "BabyShowParentViewController"; }
    // The reference points into this controller, so it must not outlive it, and iterators taken
    // from it end when the list is changed.
    const std::vector<std::shared_ptr<ClassChildModel>>& children() const { return m_children; }

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return kRowHeight; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void reloadChildren();

    std::vector<std::shared_ptr<ClassChildModel>> m_children;
};

}
