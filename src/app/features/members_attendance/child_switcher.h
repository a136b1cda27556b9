#pragma once

#include "core/model/class_child_model.h"

#include "platform/ui/control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The child switch in the navigation title of the contact book and the
// attendance: the title button (150 x 40), which with two or more children
// shows the current child's name with the drop-down mark and opens a list
// of the children (150 wide, min(44 x count, 240) high) just under the
// title, on a clear layer that closes it on a tap outside. With one child
// the title is its name alone and a tap does nothing; with none it is
// empty. A choice sets the title and tells the owner. Main thread only.
class ChildSwitcher : public platform::UITableViewDataSource,
                      public platform::UITableViewDelegate,
                      public std::enable_shared_from_this<ChildSwitcher> {
public:
    static constexpr double kPopoverWidth = 150;
    static constexpr double kMaxListHeight = 240;
    static constexpr const char* kCellIdentifier = "cellIdentifier";

    // The row height is the owner's: the two screens differ.
    static std::shared_ptr<ChildSwitcher> make(double rowHeight);

    // Fills the title for the children; the first one is current.
    void configTitleView(std::vector<std::shared_ptr<ClassChildModel>> children,
        const std::shared_ptr<ClassChildModel>& current);
    // Opens the list under the title, inside the host view.
    void titleShowPopover(const std::shared_ptr<platform::UIView>& host);
    void dismiss();
    bool isShown() const { return m_layer != nullptr; }

    // Told the chosen child, after the title shows its name.
    std::function<void(const std::shared_ptr<ClassChildModel>&)> onChildChosen;

    const std::shared_ptr<platform::UIButton>& titleBtn() const { return m_titleBtn; }
    const std::shared_ptr<platform::UITableView>& titleTableView() const { return m_titleTableView; }
    const std::vector<std::shared_ptr<ClassChildModel>>& children() const { return m_children; }

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return m_rowHeight; }
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 0; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    explicit ChildSwitcher(double rowHeight);

private:
    void bounceTargetView();

    double m_rowHeight;
    std::vector<std::shared_ptr<ClassChildModel>> m_children;
    std::shared_ptr<platform::UIButton> m_titleBtn;
    std::shared_ptr<platform::UITableView> m_titleTableView;
    std::shared_ptr<platform::UIControl> m_layer;
};

}
