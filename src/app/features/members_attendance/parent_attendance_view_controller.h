#pragma once

#include "app/features/members_attendance/child_switcher.h"

#include "app/common/base_view_controller.h"

#include "service/cloud_manager_delegate.h"

#include "core/helpers/date_helper.h"
#include "core/model/child_records.h"
#include "core/model/class_child_model.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// Whether an attendance record's type reads as true: after leading blanks,
// an optional sign and leading zeros, it begins with Y or T (either case)
// or a digit 1 to 9.
bool attendanceTypeIsTrue(std::string_view type);

// One absence as a row shows it.
struct AttendanceInfoModel {
    std::string checkTime; // "M月d日 : " this year, "yyyy年M月d日 : " otherwise
    std::string content;   // the reason, "未填写" when none was given
};

// The absences of a reply, in reply order.
std::vector<std::shared_ptr<AttendanceInfoModel>> attendanceAbsences(const std::vector<std::shared_ptr<ChildCheck>>& records);

// The month's verdict: "本月没有考勤记录", "本月全勤" or "共缺勤%lu次".
std::string attendanceVerdict(bool isChecked, size_t absences);

// The request window of a month: its first day 00:00 to its last day 00:00,
// local time, in milliseconds.
std::pair<int64_t, int64_t> attendanceMonthWindow(Date date);

// An absence row: the date, then the reason wrapping beside it.
class HistoryAttendanceTableViewCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ParentAttendanceCell";

    HistoryAttendanceTableViewCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "HistoryAttendanceTableViewCell"; }

    // Null leaves the row as it is.
    void configureModel(const std::shared_ptr<void>& model) override;
    // The reason's height beside the date + 20, at least 45; 20 for null.
    static double heightForCellWithModel(const std::shared_ptr<AttendanceInfoModel>& model);

    const std::shared_ptr<platform::UILabel>& dateLabel() const { return m_dateLabel; }
    const std::shared_ptr<platform::UILabel>& reasonLabel() const { return m_reasonLabel; }

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UILabel> m_dateLabel;
    std::shared_ptr<platform::UILabel> m_reasonLabel;
};

// A child's round picture over its name; a tap anywhere tells the owner.
class CustomHeaderView : public platform::UIView {
public:
    using platform::UIView::UIView;
    static std::shared_ptr<CustomHeaderView> create(const platform::CGRect& frame);
    std::string className() const override { return "CustomHeaderView"; }

    const std::shared_ptr<platform::UIImageView>& headerView() const { return m_headerView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    int64_t childId { 0 };
    std::function<void(int64_t childId)> onTap;

private:
    void createUI();

    std::shared_ptr<platform::UIImageView> m_headerView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
};

// A parent's view of one child's absences in one month: the month bar, the
// child with the month's verdict, and one row per absence. The class-group
// menu opens it with "currentClassId". Only the attendance event answering
// its own latest request is taken; a failed request shows no verdict.
// Registered as the screen "ParentAttendanceTableViewController". Main
// thread only.
class ParentAttendanceTableViewController : public BaseTableViewController, public CloudManagerDelegate {
public:
    static constexpr double kSectionHeight = 60;
    static constexpr int64_t kPreviousTag = 345;
    static constexpr int64_t kNextTag = 670;

    ~ParentAttendanceTableViewController() override;
    std::string className() const override { return "ParentAttendanceTableViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t currentClassId() const { return m_currentClassId; }
    Date currentDate() const { return m_currentDate; }
    const std::shared_ptr<ClassChildModel>& currentChildProfile() const { return m_currentChildProfile; }
    const std::vector<std::shared_ptr<AttendanceInfoModel>>& dataSource() const { return m_dataSource; }
    // Empty while loading and after a failed load.
    std::optional<std::string> verdict() const;
    const std::shared_ptr<platform::UILabel>& datelabel() const { return m_datelabel; }
    const std::shared_ptr<ChildSwitcher>& childSwitcher() const { return m_childSwitcher; }

    void loadDataWithCurrentChild();
    // 1 the month before, 2 the month after.
    void refreshList(int64_t type);

    void didGetAttendanceState(const OptionalRecordList<ChildCheck>& states) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return kSectionHeight; }
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<ParentAttendanceTableViewController> self();
    std::shared_ptr<platform::UIView> createHistoryHeaderView();

    int64_t m_currentClassId { 0 };
    std::vector<std::shared_ptr<ClassChildModel>> m_currentChilds;
    std::shared_ptr<ClassChildModel> m_currentChildProfile;
    Date m_currentDate {};
    std::vector<std::shared_ptr<AttendanceInfoModel>> m_dataSource;
    bool m_isChecked { false };
    // Whether the rows and verdict answer the latest request.
    bool m_answered { false };
    // The event carries no request of its own: the screen takes events
    // only while it has requests out, applies only the one that ends the
    // last of them, and drops records of another child or month.
    int m_outstanding { 0 };
    std::pair<int64_t, int64_t> m_window { 0, 0 };
    std::shared_ptr<platform::ProgressHUD> m_hud;
    std::shared_ptr<platform::UILabel> m_datelabel;
    std::shared_ptr<ChildSwitcher> m_childSwitcher;
};

void registerParentAttendanceScreen();

}
