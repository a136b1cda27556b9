#pragma once

#include "app/common/base_view_controller.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/class_child_model.h"
#include "core/model/sync_records.h"

#include "platform/ui/table_view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class ClassSwitcher;
class NavigationTitleView;

// The banner strip under the menu: a carousel of the current school's
// activities that have a picture, one tap target per picture.
class ClassGroupActivityFooterView : public platform::UIView {
public:
    static constexpr const char* kReuseIdentifier = "classGroupActivityFooterView";
    static constexpr double kHeight = 60;

    // Takes the current school's activities as stored; the carousel's taps
    // reach the footer weakly, so it is made here rather than constructed.
    static std::shared_ptr<ClassGroupActivityFooterView> make();
    ClassGroupActivityFooterView();

    const std::vector<std::shared_ptr<SchoolActivity>>& activityPictures() const { return m_activityPictures; }
    std::function<void(const std::shared_ptr<SchoolActivity>&)> schoolActivityClickBlock;

    // A tap on banner picture `index` (from 0); out of range does nothing.
    void tapPicture(size_t index);
    std::string className() const override { return "ClassGroupActivityFooterView"; }

private:
    std::vector<std::shared_ptr<SchoolActivity>> m_activityPictures;
};

// The class-group tab's root: the current class's menu (chat, notices, week
// summary, schedule, recipes, album, private chats, members, attendance, the
// teachers' group, picture books) with each entry's preview, time and unread
// count, newest first. Rows are read from the store on the global queue and
// published on the main queue on every appearance and on the service's menu
// events. A tap opens the entry's screen through the storyboard or screen
// registry. Main thread only.
class ClassGroupMenuViewController : public BaseTableViewController, public CloudManagerDelegate {
public:
    static constexpr const char* kStoryboard = "ClassGroup";

    ~ClassGroupMenuViewController() override;
    std::string className() const override { return "ClassGroupMenuViewController"; }

    const std::vector<std::shared_ptr<ClassGroupMenu>>& dataSource() const { return m_dataSource; }
    const std::shared_ptr<AccountInfo>& accountInfo() const { return m_accountInfo; }
    const std::vector<std::shared_ptr<ClassChildModel>>& childrenInCurrentClass() const { return m_childrenInCurrentClass; }
    bool haveSchoolActivity() const { return m_haveSchoolActivity; }
    // The navigation bar's title: the current class's name. Made on first
    // use and kept.
    const std::shared_ptr<NavigationTitleView>& titleView();

    void refreshClassGroupMenu();
    void refreshNavTitle();
    void refreshSchoolActivity();
    void performSummarySegue();
    void selectChild();

    // Table.
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    // Service events.
    void didCurrentClassChanged() override;
    void didUpdateClassGroupMenu() override;
    void didSyncVipPermission() override;
    void didSyncSchoolActivity() override;
    void didWebSocketStatusUpdate() override;

    void prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<ClassGroupMenuViewController> self();
    void openMenu(int64_t menuId);
    void pushHidingTabBar(const std::shared_ptr<platform::UIViewController>& screen);
    void openPictureBooks(const ClassChildModel& child);
    void openActivity(const std::shared_ptr<SchoolActivity>& activity);

    std::vector<std::shared_ptr<ClassGroupMenu>> m_dataSource;
    std::shared_ptr<AccountInfo> m_accountInfo;
    std::vector<std::shared_ptr<ClassChildModel>> m_childrenInCurrentClass;
    std::shared_ptr<ClassGroupActivityFooterView> m_footerView;
    std::shared_ptr<NavigationTitleView> m_titleView;
    bool m_haveSchoolActivity { false };
    // The bar's class switch (two or more classes); it listens to the
    // facade itself.
    std::shared_ptr<ClassSwitcher> m_classSwitcher;
};

}
