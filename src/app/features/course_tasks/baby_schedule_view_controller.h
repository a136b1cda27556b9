#pragma once

#include "app/features/course_tasks/course_table_header_view.h"

#include "app/common/base_view_controller.h"
#include "app/common/class_moment/class_moment_list.h"
#include "app/common/media/zovi_photo_browser.h"

#include "core/helpers/date_helper.h"

#include "platform/ui/segmented_control.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct GenClassCourseDetailResponse;
struct GenClassMomentProfile;

// Whether the week of `weekTime` is the week of `now` (weeks from Monday
// 00:00 local time), and whether it is that week or a later one.
bool courseIsCurrentWeek(Date weekTime, Date now);
bool courseIsCurrentOrLaterWeek(Date weekTime, Date now);

// A class's week: the course table (picture or text) as the table header
// and the week's parent-child tasks below; "上周"/"本周" in the title switch
// weeks, a pull reloads. The class's teachers also get the edit menu ("编辑"
// on the right) and, on the current week, the add-task button. Only the
// reply to the latest request is shown; a failed week switch puts the
// segment and the week back. Registered by class name
// "BabyScheduleViewController"; the opener sets nothing. Main thread.
class BabyScheduleViewController : public BaseTableViewController, public ZoviPhotoBrowserDelegate, public ClassMomentList {
public:
    static constexpr const char* kPageName = "宝贝课程表";
    static constexpr const char* kFooterHint = "老师会不定时发一些小任务, 需要您和宝宝一起完成, 一定要记得查看哦~";
    static constexpr const char* kNoCourseTable = "您必须先编辑本周课程表才能发布亲子任务";
    static constexpr const char* kOnlyThisWeek = "只能编辑当前周课程表";

    std::string className() const override { return "BabyScheduleViewController"; }

    int64_t classId() const { return m_classId; }
    Date weekTime() const { return m_weekTime; }
    int64_t editType() const { return m_editType; }
    const std::shared_ptr<GenClassCourseDetailResponse>& classCourseDetail() const { return m_classCourseDetail; }
    const std::vector<std::shared_ptr<GenClassMomentProfile>>& weekTasks() const { return m_weekTasks; }
    const std::shared_ptr<BabyScheduleNewHeaderView>& scheduleHeaderView() const { return m_scheduleHeaderView; }
    const std::shared_ptr<platform::UISegmentedControl>& segmentedControl() const { return m_segment; }
    bool isTeacherOfClass() const { return m_isTeacher; }

    bool isShowAddWeekTask() const;
    bool isThisOrLastWeek() const;

    void loadData();
    void changeScheduleWeekData(int64_t selectedIndex);
    // The edit menu and its steps (the class's teachers only).
    void rightList();
    void rightBarEditAction();
    void selectModeIsSelectImgV(bool isSelectImgV);
    // The add-task action of the section header.
    void addTask();

    bool listsDeleteKind(int64_t kind) const override { return kind == kDeleteParentTask; }
    void deleteSuccessReloadData() override { loadData(); }

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return m_zoviPhoto ? 1 : 0; }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override { return index == 0 ? m_zoviPhoto : nullptr; }

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, int64_t) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<BabyScheduleViewController> self();
    void configNav();
    void configTableView();
    void configTableHeaderView();
    void configClassMomentProfile(const std::shared_ptr<GenClassCourseDetailResponse>& detail);
    void loadDataSuccessRefresh();
    void loadFailed();
    void refreshHeaderView();
    void openPicture();
    bool hasCourseTable() const;
    bool showsTasksSection() const;
    bool showsFooterHint() const;

    int64_t m_classId { 0 };
    Date m_weekTime {};
    int64_t m_editType { kCourseTableText };
    std::shared_ptr<GenClassCourseDetailResponse> m_classCourseDetail;
    std::vector<std::shared_ptr<GenClassMomentProfile>> m_weekTasks;
    std::shared_ptr<BabyScheduleNewHeaderView> m_scheduleHeaderView;
    std::shared_ptr<platform::UISegmentedControl> m_segment;
    ZoviPhotoPtr m_zoviPhoto;
    platform::UIImagePtr m_tempCourseImg;
    bool m_useCacheCourseImg { true };
    bool m_isTeacher { false };
    // Each load has a number; only the latest one's reply is applied.
    uint64_t m_loadSerial { 0 };
    // The week (and segment) whose data is shown, to go back to when a
    // switch fails; none before the first reply.
    std::optional<Date> m_shownWeekTime;
    int64_t m_shownSegment { 1 };
};

void registerBabyScheduleScreen();

}
