#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct SchoolArchivesModel;
struct SchoolDescriptionModel;
struct SchoolMessage;

// The header of the kindergarten page: three tiles side by side (tags 101
// to 103, labels 201 to 203), one per description page, each showing the
// page's cover and title. Lays itself out at the width it is given and sets
// its own height.
class KindergartenHeaderView : public platform::UIView {
public:
    static constexpr int64_t kFirstTileTag = 101;
    static constexpr int64_t kFirstLabelTag = 201;
    static constexpr size_t kTileCount = 3;

    static std::shared_ptr<KindergartenHeaderView> initWithFrame(const platform::CGRect& frame,
        std::function<void(int64_t tag)> tapGestuerComption);
    // Shows the descriptions at positions 1 to 3; a position the list does
    // not reach keeps its placeholder and default name.
    void configImgWithArray(const std::vector<std::shared_ptr<SchoolDescriptionModel>>& descriptions);
    void tapAction(int64_t tag);

    std::shared_ptr<platform::UIImageView> tile(size_t position) const;
    std::shared_ptr<platform::UILabel> label(size_t position) const;
    std::string className() const override { return "KindergartenHeaderView"; }

    std::function<void(int64_t tag)> tapBlook;

    KindergartenHeaderView() = default;

private:
    void buildTiles();

    std::vector<std::shared_ptr<platform::UIImageView>> m_tiles;
    std::vector<std::shared_ptr<platform::UILabel>> m_labels;
};

// A school's page: its three description pages in the header and, below,
// the school archive of class albums and notices, paged. What else it
// offers depends on the viewer: the principal of this school manages the
// archive and creates unwritten description pages; a parent who opened it
// for a child of this school may take the child out; a parent placing a
// child without a class gets a bar to apply for a class or join the
// recruitment class. Everyone can share the page and read the material; the
// principal's menu also opens the staff and class manager.
//
// Opened as the scene "KindergartenDetailVCID" of "Setting", the segue
// "KindergartenDetailVCSegue" or by class name ("KindergartenDetailViewController"),
// with "schoolId" and, for a parent, "tempChildId" and "isInClass". Main
// thread only.
class KindergartenDetailViewController : public BaseTableViewController {
public:
    static constexpr const char* kShareDescription = "本园使用露莫记录园区档案、管理园所，赶快下载露莫加入我们吧";
    static constexpr double kJoinBarHeight = 49;
    // The principal's menu item that opens the staff and class manager.
    static constexpr const char* kStaffManagerItem = "老师和班级管理";
    static constexpr const char* kStaffManagerClass = "AddTeacherViewController";

    std::string className() const override { return "KindergartenDetailViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t schoolId() const { return m_schoolId; }
    void setSchoolId(int64_t schoolId) { m_schoolId = schoolId; }
    int64_t tempChildId() const { return m_tempChildId; }
    void setTempChildId(int64_t childId) { m_tempChildId = childId; }
    bool isInClass() const { return m_isInClass; }
    void setIsInClass(bool inClass) { m_isInClass = inClass; }
    // Called after the child has left the school, just before the page
    // closes.
    std::function<void()> quitClassRefreshVCBlock;

    const std::shared_ptr<SchoolMessage>& schoolMessageModel() const { return m_schoolMessageModel; }
    const std::vector<std::shared_ptr<SchoolArchivesModel>>& dataSource() const { return m_dataSource; }
    bool isManger() const { return m_isManger; }
    bool isShowQuitClass() const { return m_isShowQuitClass; }
    bool isShowJoinSchool() const { return m_isShowJoinSchool; }
    const std::shared_ptr<KindergartenHeaderView>& headerView() const { return m_headerView; }
    // The join bar; null until the profile has arrived for a child to place.
    const std::shared_ptr<platform::UIView>& toolView() const { return m_toolView; }

    // Fetches the profile and the first archive page again.
    void refreshData();
    // The archive page after the last post held (the load-more footer).
    void loadData();
    // What the archive requests hand over: the first page replaces the
    // posts, a later one is appended; either reloads the table.
    void showFirstArchivePage(const std::vector<std::shared_ptr<SchoolArchivesModel>>& posts);
    void appendArchivePage(const std::vector<std::shared_ptr<SchoolArchivesModel>>& posts);
    void rightList();
    void share();
    void content();
    void leaveClass();
    // The staff and class manager in management mode (the principal only).
    void openStaffManager();
    void bundleClass();
    void findStudentClass();
    void jumpHeaderDetailVCWithSchoolDescModel(int64_t tag);

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell& cell, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::weak_ptr<KindergartenDetailViewController> weakSelf();
    void workOutViewerFlags();
    void refreshHeaderView();
    void configToolBar();
    void showToolBar(bool shown);
    void openManager();
    bool childIsInClass();
    void openShare(const std::string& sharedKey);

    int64_t m_schoolId { 0 };
    int64_t m_tempChildId { 0 };
    bool m_isInClass { false };
    std::shared_ptr<SchoolMessage> m_schoolMessageModel;
    std::vector<std::shared_ptr<SchoolArchivesModel>> m_dataSource;
    bool m_isManger { false };
    bool m_isShowQuitClass { false };
    bool m_isShowJoinSchool { false };
    int64_t m_identifier { 0 };
    // Each first-page request bumps it; a later page asked before the
    // latest refresh is dropped when it answers.
    uint64_t m_listGeneration { 0 };
    bool m_shareInFlight { false };
    std::shared_ptr<KindergartenHeaderView> m_headerView;
    std::shared_ptr<platform::UIView> m_toolView;
    bool m_onScreen { false };
};

// Finds the first kindergarten page in the screen's navigation stack, from
// the bottom, and has it fetch its profile and archive again. False when
// the stack holds none.
bool refreshKindergartenPageBelow(const platform::UIViewController& screen);

}
