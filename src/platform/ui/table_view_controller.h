#pragma once

#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

#include <memory>

namespace sprout::platform {

// A screen whose view is one table, with the controller as the table's data
// source and delegate. Subclasses override the data-source and delegate
// methods they need. While an input in one of its rows has the keyboard,
// the table's foot gives way to the keyboard (a bottom inset for what the
// keyboard covers of it) and the row is scrolled into sight above it.
class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    explicit UITableViewController(UITableViewStyle style = UITableViewStyle::Plain);

    // The table, made with the view.
    std::shared_ptr<UITableView> tableView();
    // Deselects the selected rows each time the screen is about to appear.
    bool clearsSelectionOnViewWillAppear() const { return m_clearsSelection; }
    void setClearsSelectionOnViewWillAppear(bool clears) { m_clearsSelection = clears; }

    std::string className() const override { return "UITableViewController"; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    UITableViewStyle m_style;
    std::shared_ptr<UITableView> m_tableView;
    bool m_clearsSelection { true };
};

}
