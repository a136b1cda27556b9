#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/popover/popover_list_view.h"

#include "core/model/class_child_model.h"
#include "core/model/topic_records.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// A parent's answer to a kindergarten's invitation, opened from the message
// inbox: the message, the child (of those in no class) the answer is for,
// and "同意" / "拒绝". Without any child it offers the child form and loads
// again when it comes back on screen. Main thread only.
class SchoolInviteController : public BaseTableViewController,
                                public PopoverListDatasource,
                                public PopoverListDelegate {
public:
    SchoolInviteController();

    std::string className() const override { return "SchoolInviteController"; }

    // Set by the opener before the screen is shown.
    std::shared_ptr<UserMessage> userMsg;
    // Runs after a successful rejection (the inbox reloads its list).
    std::function<void()> respondHandler;

    const std::vector<std::shared_ptr<ClassChildModel>>& currentChildren() const { return m_currentChildren; }
    const std::shared_ptr<ClassChildModel>& currentChildModel() const { return m_currentChildModel; }
    // Makes the child at that index of currentChildren the one answered
    // for, as a choice in the child list does; an index out of range is
    // ignored.
    void selectChild(size_t index);

    // The height of the child list for that many children: 48 pt a row
    // and 40 for the title with two or three, else 300.
    static double childListHeight(size_t count);

    // Loads the account's children and builds the screen's shape: the
    // no-child alert, the all-in-class tip or the invitation.
    void loadChildren();

    // Actions.
    void chooseChild();
    void answer(platform::UIControl& sender);

    // The child list.
    int64_t popoverListViewNumberOfRowsInSection(PopoverListView& popover, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
        const platform::NSIndexPath& indexPath) override;
    void popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const platform::NSIndexPath& indexPath) override;

    static constexpr int64_t kAcceptTag = 10;
    static constexpr int64_t kRejectTag = 11;

protected:
    void viewDidLoad() override;

private:
    void showHeader(std::shared_ptr<platform::UIView> header);
    void buildInvitationHeader();
    void showAllInClassTip();
    void askToCreateChild();
    void setButtonsEnabled(bool enabled);
    void finishAnswer(bool accepted);

    std::vector<std::shared_ptr<ClassChildModel>> m_currentChildren;
    std::shared_ptr<ClassChildModel> m_currentChildModel;
    std::shared_ptr<platform::UIView> m_header;
    std::shared_ptr<platform::UILabel> m_childNameL;
    std::shared_ptr<platform::UIButton> m_acceptBtn;
    std::shared_ptr<platform::UIButton> m_rejectBtn;
    std::shared_ptr<platform::ProgressHUD> m_loadingView;
};

}
