#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/class_moment/class_moment_list.h"
#include "app/features/notices_albums/moment_list_paging.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

struct ClassMomentProfile;

// The class notices of the current class (or of `classId`), or the school
// notices (`momentType` 4), as cards, newest first with older pages appended.
// The first load shows a loading HUD; a first page with rows installs the
// pull-down and the load-more footer; an empty first page shows "还没有新的公告呢".
// A failed first load says so and installs the pull-down, so the list can
// be asked for again. A tap opens the notice's detail; the class list's
// "园区公告" button opens the school's notices. Main thread only.
class ClassNoticeViewController : public BaseTableViewController, public ClassMomentList {
public:
    static constexpr const char* kEmptyText = "还没有新的公告呢";
    static constexpr const char* kFailedText = "数据加载失败！";
    static constexpr int64_t kClassNoticeMenuId = 2;

    std::string className() const override { return "ClassNoticeViewController"; }

    // Inputs an opener sets before the screen loads (also by key:
    // "momentType", "classId", "hidenPubBtnAction").
    int64_t momentType() const { return m_momentType; }
    void setMomentType(int64_t type) { m_momentType = type; }
    int64_t classId() const { return m_classId; }
    void setClassId(int64_t classId) { m_classId = classId; }
    bool hidenPubBtnAction() const { return m_hidenPubBtnAction; }
    void setHidenPubBtnAction(bool hide) { m_hidenPubBtnAction = hide; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::vector<std::shared_ptr<ClassMomentProfile>>& dataSource() const { return m_dataSource; }
    bool firstIn() const { return m_paging.firstIn(); }
    bool isHeaderRefresh() const { return m_paging.isHeaderRefresh(); }
    // The cursor the next load asks from: 0 for a pull-down, else the
    // smallest update time held (0 without rows).
    int64_t nextCursor() const;

    void loadData();
    void headerRefresh();
    // The school's notices, from the class list's "园区公告" button.
    void openSchoolNotices();
    // "Publish": teachers on a class list, the principal on the school's,
    // unless the opener hid it; the list reloads after a publication.
    bool mayPublish() const;
    void openPublisher();
    // Applies a reply: rows, an empty page (an empty list), or a failure
    // (nullopt).
    void requestSuccessOperateWithArr(const std::optional<std::vector<std::shared_ptr<ClassMomentProfile>>>& rows);

    // ClassMomentList: kinds 2 (class notice) and 3 (school notice).
    bool listsDeleteKind(int64_t kind) const override;
    void deleteSuccessReloadData() override;
    void editSuccessReloadData() override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell& cell, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::weak_ptr<ClassNoticeViewController> weakSelf();

    int64_t m_momentType { 0 };
    int64_t m_classId { 0 };
    bool m_hidenPubBtnAction { false };
    MomentListPaging m_paging;
    std::shared_ptr<ClassMomentProfile> m_deleMomentProfile;
    std::vector<std::shared_ptr<ClassMomentProfile>> m_dataSource;
};

}
