/*
 * Declares the Me tab for signed-in users and its plain counterpart for guests. The signed-in
 * screen is its own table handler, cloud delegate and popover source, so all of these callbacks
 * work on the same members: the chosen school and child, the header, the bell and the popover. The
 * public actions can be called directly as well as through taps, while the building steps and the
 * navigation bar's state stay private.
 */
#pragma once

#include "app/features/me_settings/mine_table_head_info_view.h"

#include "app/common/base_view_controller.h"
#include "app/common/popover/popover_list_view.h"
#include "app/common/profile/shake_button.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/class_child_model.h"
#include "core/model/user_profile.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The Me tab's root (the initial scene of "Setting"): the stretchy header
// with the avatar, name and counters; rows by user type (my school, my
// topics, my favourites, recommendation rewards, help and feedback); the
// message bell at the left of the bar and the settings button at the right.
// Main thread only.
class MoreViewController : public BaseTableViewController,
                           public CloudManagerDelegate,
                           public PopoverListDatasource,
                           public PopoverListDelegate {
public:
    // The values serve as table section numbers and as indexes into the row titles, so they run
    // from 0 without gaps. SectionCount stays last, as it is both the number of sections and the
    // bound for index checks.
    enum Section : int64_t { MySchool = 0, MyTopics, MyFavourites, Recommend, Help, SectionCount };
    static constexpr const char* kKindergartenSegue = "KindergartenDetailVCSegue";
    static constexpr const char* kRecommendSeenKey = "USERECOMMENDSCHOOL";
    static constexpr const char* kNoChildMessage = "您当前还没有创建孩子,是否创建孩子!";
    // A path only; the configured web host is put in front of it when the level page is opened.
    static constexpr const char* kLevelPagePath = "/xieyi/level.html";

    MoreViewController();
    ~MoreViewController() override;
    std::string className() const override { return "MoreViewController"; }

    int64_t schoolId() const { return m_schoolId; }
    int64_t childId() const { return m_childId; }
    bool isInClass() const { return m_isInClass; }
    bool canUpdateHeaderTab() const { return m_canUpdateHeaderTab; }
    const std::shared_ptr<MineTableHeadInfoView>& meHeaderInfoView() const { return m_meHeaderInfoView; }
    const std::shared_ptr<ShakeButton>& bellButton() const { return m_bellButton; }
    const std::shared_ptr<platform::UILabel>& hasNewFuncLabel() const { return m_hasNewFuncLabel; }
    const std::shared_ptr<PopoverListView>& listView() const { return m_listView; }

    // Takes text rather than a number, since the count is stored and delivered as text; "0" clears
    // the bell.
    void resetShakeBtnCount(const std::string& count);
    void leftBarBtnAction();
    void rightBarBtnAction();
    void refreshedUserDataSum();
    void selectChild();
    void haveNotChild();
    // Ignores a null child; otherwise the child's class membership decides which screen opens.
    void openChildSchool(const std::shared_ptr<ClassChildModel>& child);

    // UITableView
    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return SectionCount; }
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override { return 0.01; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;

    // CloudManagerDelegate
    void didUpdateUserData() override;
    void didUpdateAccountInfo() override;
    void updateMessageTip(const std::string& tip) override;

    // PopoverList
    int64_t popoverListViewNumberOfRowsInSection(PopoverListView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> popoverListViewCellForRowAtIndexPath(PopoverListView&, const platform::NSIndexPath&) override;
    void popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const platform::NSIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<MoreViewController> self();
    int64_t userType() const;
    void addHeaderView();
    void configBarButtomItem();
    void resetNavIsTranslucent(bool translucent);
    void headerTabTapped(int64_t tag);
    void openMySchool();
    void openKindergartenDetail();

    // Zero when no school was found. Set just before the kindergarten page is opened, which
    // receives it together with the two fields below.
    int64_t m_schoolId { 0 };
    int64_t m_childId { 0 };
    bool m_isInClass { false };
    // Raised by a tap on a header counter and lowered by viewWillDisappear, which then redraws the
    // counts.
    bool m_canUpdateHeaderTab { false };
    // Taken once at load and used for the table's layout; actions on the rows ask for the live
    // account instead.
    std::shared_ptr<UserProfile> m_currentUser;
    // The popover's rows, filled by openMySchool with null entries removed. It has to be filled
    // before selectChild, which sizes the popover by it.
    std::vector<std::shared_ptr<ClassChildModel>> m_children;
    // Keeps the popover alive from selectChild until a child is picked.
    std::shared_ptr<PopoverListView> m_listView;
    // One label for the whole table, moved into the Recommend cell whenever that cell is made.
    std::shared_ptr<platform::UILabel> m_hasNewFuncLabel;
    std::shared_ptr<MineTableHeadInfoView> m_meHeaderInfoView;
    std::shared_ptr<ShakeButton> m_bellButton;
    // The bar's shadow from before this screen changed it, for putting back on leaving.
    platform::UIImagePtr m_navShadowImage;
};

// The guest's Me tab ("VisitorRootNAVSBID" of "Setting"): a guest has no
// account, so nothing of one (counters, favourites, messages) is asked for
// or shown; tapping the tab asks the guest to sign in instead.
class VisitorMeViewController : public BaseViewController {
public:
    std::string className() const override { return "VisitorMeViewController"; }

protected:
    void viewDidLoad() override;
};

}
