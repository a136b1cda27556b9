#pragma once

#include "app/common/base_view_controller.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

struct SchoolArchivesModel;

// What the two archive screens share: the list of posts, fetched again from
// the first page each time the screen comes into view, with a load-more
// footer, and a tapped post opened read-only.
class SchoolArchiveListScreen : public BaseTableViewController {
public:
    int64_t schoolId() const { return m_schoolId; }
    void setSchoolId(int64_t schoolId) { m_schoolId = schoolId; }
    void setValue(const std::string& key, const nlohmann::json& value) override;
    const std::vector<std::shared_ptr<SchoolArchivesModel>>& dataSource() const { return m_dataSource; }

    // The page after the last post held (the load-more footer).
    void refreshData();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell& cell, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    explicit SchoolArchiveListScreen(bool addMode)
        : m_addMode(addMode)
    {
    }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    using PageCompletion = std::function<void(std::optional<std::vector<std::shared_ptr<SchoolArchivesModel>>>)>;
    virtual void requestPage(int64_t cursor, PageCompletion completion) = 0;
    // Whether the footer ends after any later page (the manager) or only
    // after an empty one (the add screen).
    virtual bool endsAfterOnePage() const = 0;
    virtual void configureCell(platform::UITableViewCell&, const std::shared_ptr<SchoolArchivesModel>&) { }
    void removePost(const std::shared_ptr<SchoolArchivesModel>& post);

    int64_t m_schoolId { 0 };
    std::vector<std::shared_ptr<SchoolArchivesModel>> m_dataSource;

private:
    void loadFirstPage();

    bool m_addMode;
    uint64_t m_generation { 0 };
};

// The posts now in the school's archive; a swipe withdraws one ("取消档案"),
// the add item opens the class posts to choose from. Opened by the
// kindergarten page's "管理" with `schoolId`. Main thread only.
class ManagerSchoolArchivesViewController : public SchoolArchiveListScreen {
public:
    ManagerSchoolArchivesViewController()
        : SchoolArchiveListScreen(false)
    {
    }
    std::string className() const override { return "ManagerSchoolArchivesViewController"; }

    void openAddScreen();
    void withdraw(const std::shared_ptr<SchoolArchivesModel>& post);

    bool tableViewCanEditRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return true; }
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override
    {
        return "取消档案";
    }
    void tableViewCommitEditingStyle(platform::UITableView&, platform::UITableViewCellEditingStyle, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    void requestPage(int64_t cursor, PageCompletion completion) override;
    bool endsAfterOnePage() const override { return true; }
};

// The class posts of the principal's school, each with "设为园区档案".
// Opened from the manager's add item. Main thread only.
class AddSchoolArchivesViewController : public SchoolArchiveListScreen {
public:
    AddSchoolArchivesViewController()
        : SchoolArchiveListScreen(true)
    {
    }
    std::string className() const override { return "AddSchoolArchivesViewController"; }

    void addPost(const std::shared_ptr<SchoolArchivesModel>& post);

protected:
    void viewDidLoad() override;
    void requestPage(int64_t cursor, PageCompletion completion) override;
    bool endsAfterOnePage() const override { return false; }
    void configureCell(platform::UITableViewCell& cell, const std::shared_ptr<SchoolArchivesModel>& post) override;
};

// Opens an archive post read-only on the screen's stack: an album in the
// album detail, a notice in the notice detail; another kind opens nothing.
void openArchivePost(platform::UIViewController& screen, const SchoolArchivesModel& post);

}
