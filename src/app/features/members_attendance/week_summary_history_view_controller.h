#pragma once

#include "app/common/base_view_controller.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/week_summary_records.h"

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The total of a week's stars: the integer values of the parts 0 to 6 of
// weekDetail that exist (a part that is not a number adds 0).
int64_t weekSummaryStarTotal(std::string_view weekDetail);

// One week of the history: its place in its month, its Monday-to-Sunday
// span, the star total and the teacher's comment on one line.
class WeekSummaryResultCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "weekSummaryResultCell";

    static std::shared_ptr<WeekSummaryResultCell> cellWithTableView(platform::UITableView& tableView);
    WeekSummaryResultCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "WeekSummaryResultCell"; }

    const std::shared_ptr<WeekSummary>& weekSummary() const { return m_weekSummary; }
    // Null changes nothing.
    void setWeekSummary(std::shared_ptr<WeekSummary> summary);

    const std::shared_ptr<platform::UILabel>& indexMonthLabel() const { return m_indexMonthLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UILabel>& starLable() const { return m_starLable; }
    const std::shared_ptr<platform::UILabel>& commentLable() const { return m_commentLable; }

    void layoutSubviews() override;

private:
    void initCellUI();

    std::shared_ptr<WeekSummary> m_weekSummary;
    std::shared_ptr<platform::UILabel> m_indexMonthLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UILabel> m_starGlyph;
    std::shared_ptr<platform::UILabel> m_starLable;
    std::shared_ptr<platform::UILabel> m_commentLable;
};

// The history of one child's contact books, page by page (the cursor is
// the last week's time), newest first as the service gives them; a tap
// opens that week in the contact book. A failed later page ends the
// footer's loading and keeps the rows. Main thread only.
class WeekSummaryParentsViewController : public BaseTableViewController {
public:
    static constexpr const char* kTitle = "历史记录";
    static constexpr const char* kPageName = "周联系册历史记录";
    static constexpr const char* kEmptyText = "还没历史记录哦";
    static constexpr double kRowHeight = 60;

    std::string className() const override { return "WeekSummaryParentsViewController"; }

    int64_t childId() const { return m_childId; }
    void setChildId(int64_t childId) { m_childId = childId; }
    int64_t currentClassId() const { return m_currentClassId; }
    void setCurrentClassId(int64_t classId) { m_currentClassId = classId; }
    const std::vector<std::shared_ptr<WeekSummary>>& weekSummaryArrays() const { return m_weekSummaryArrays; }

    void asyncLoadData();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return kRowHeight; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    void pageArrived(const OptionalRecordList<WeekSummary>& page);

    int64_t m_childId { 0 };
    int64_t m_currentClassId { 0 };
    std::vector<std::shared_ptr<WeekSummary>> m_weekSummaryArrays;
    bool m_firstIn { true };
    bool m_loading { false };
};

}
