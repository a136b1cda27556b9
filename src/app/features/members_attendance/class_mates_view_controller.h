#pragma once

#include "app/features/members_attendance/class_mate_cells.h"

#include "app/common/base_view_controller.h"
#include "app/common/popover/popover_list_view.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/classmate_records.h"
#include "core/model/member_records.h"
#include "core/model/school_records.h"

#include "platform/ui/image.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The people a teacher already knows in the class, for the contacts screen
// to mark: each invitee (name and phone), then for each child its mother
// and its father when both name and phone are there.
std::vector<SimpleUserModel> classMatesKnownPeople(const std::vector<ClassMateSource>& sections);

// The invitation link: the web host's base address and the reply's
// inviteUrl, which must be a path beginning with a single "/"; nullopt
// (and a log line) otherwise.
std::optional<std::string> classInviteLink(const std::shared_ptr<SharedInviteModel>& invite);

// The teachers' view of the current class: invited parents not yet signed
// in, children whose families asked to join, and the children of the class,
// with the invitation by form, from the phone's contacts or by the class's
// shared link, and a call to an invited parent. A tap on a row opens its
// menu: an invitation can be sent again or withdrawn, a join request
// approved or rejected, a child's record opened or the child moved to
// another class. Registered as the screen "ClassMatesViewController". Main
// thread only.
class ClassMatesViewController : public BaseTableViewController,
                                 public CloudManagerDelegate,
                                 public ClassMatesCellDelegate,
                                 public BaseClassMateCellOwner,
                                 public PopoverListDatasource,
                                 public PopoverListDelegate {
public:
    static constexpr const char* kPageName = "班级成员(老师版)";
    static constexpr const char* kFooterText = "如果需要邀请班级成员,您可以点击下面的按钮将安装通知发送给家长";
    static constexpr const char* kInviteButtonTitle = "邀请家长加入";
    static constexpr const char* kContactsButtonTitle = "从通讯录邀请";
    static constexpr const char* kSheetTitle = "提示:您可以通过这里邀请家长哦!!";
    static constexpr double kHeaderHeight = 30;

    ~ClassMatesViewController() override;
    std::string className() const override { return "ClassMatesViewController"; }

    const std::vector<ClassMateSource>& dataSource() const { return m_dataSource; }
    const std::shared_ptr<ClassMembersResponse>& classMembersResponse() const { return m_classMembersResponse; }
    // The class popover of the last move, null before one.
    const std::shared_ptr<PopoverListView>& listView() const { return m_listView; }
    static const char* headerTextOfSection(int64_t sectionType);
    static double rowHeightOfSection(int64_t sectionType);

    void loadClassMemberData();
    void showInviteSheet();
    void openInviteForm();
    void openContacts();
    void showShareSheet();
    void sharedSelected(int64_t shareType);
    void jumpInviteWebVC();
    void callPhoneNum(const std::string& number);
    // Rebuilds the sections after a join answer without a reload: the child
    // leaves the join requests and, when approved, heads the children.
    void refreshDataSourceWithChildId(int64_t childId, int64_t status);
    void showRowMenu(const platform::NSIndexPath& indexPath);
    void resendInvite(int64_t inviteId);
    void cancelAction(int64_t inviteId);
    void changeClass(int64_t row);

    // ClassMatesCellDelegate
    void didTapHeader(int64_t childId) override;
    void makePhoneCall(const std::string& number) override { callPhoneNum(number); }
    void didAgreeOrReject(int64_t flag, int64_t childId) override;

    // CloudManagerDelegate
    void didSyncData() override { loadClassMemberData(); }

    // PopoverList
    int64_t popoverListViewNumberOfRowsInSection(PopoverListView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> popoverListViewCellForRowAtIndexPath(PopoverListView&,
        const platform::NSIndexPath&) override;
    void popoverListViewDidSelectRowAtIndexPath(PopoverListView&, const platform::NSIndexPath&) override;

    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return kHeaderHeight; }
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<ClassMatesViewController> self();
    void membersArrived(const std::shared_ptr<ClassMembersResponse>& response);
    void setTableFooterView();
    void updateTitle();
    const ClassMateSource* sectionAt(int64_t section) const;
    std::shared_ptr<TeacherInviteModel> inviteeAt(const platform::NSIndexPath& indexPath) const;
    std::shared_ptr<ClassChildMember> childAt(const platform::NSIndexPath& indexPath) const;
    void classesArrived(const std::vector<std::shared_ptr<ClassProfile>>& classes);

    std::vector<ClassMateSource> m_dataSource;
    std::shared_ptr<ClassMembersResponse> m_classMembersResponse;
    std::vector<std::shared_ptr<ClassProfile>> m_classArray;
    std::shared_ptr<PopoverListView> m_listView;
    std::shared_ptr<ClassChildMember> m_childToMove;
    std::string m_phone;
};

void registerClassMatesScreens();

}
