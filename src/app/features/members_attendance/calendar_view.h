#pragma once

#include "core/helpers/date_helper.h"

#include "restapi/gen/models_users.h"

#include "platform/ui/collection_view.h"
#include "platform/ui/collection_view_layout.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Date arithmetic of the month calendar, in the local calendar.
struct CalendarDateHelper {
    static int64_t day(Date date) { return DateHelper::day(date); }
    static int64_t month(Date date) { return DateHelper::month(date); }
    static int64_t year(Date date) { return DateHelper::year(date); }
    // Blank cells before the 1st in a Sunday-first week: 0 for a Sunday, 6
    // for a Saturday.
    static int64_t firstWeekdayInThisMonth(Date date);
    static int64_t totaldaysInMonth(Date date);
    static int64_t totaldaysInThisMonth(Date date) { return totaldaysInMonth(date); }
    static Date lastMonth(Date date) { return DateHelper::lastMonth(date); }
    static Date nextMonth(Date date) { return DateHelper::nextMonth(date); }
};

// One cell of the grid: 0 a leading blank, 1 on time, 2 absent, 3 late, 4 a
// day without a recognised record or a trailing blank.
struct CalendarModel {
    int64_t type { 0 };
    std::string content;
    std::string absentReason;
    bool isToday { false };
};

// A month's grid and counts from the check-ins given.
struct CalendarGrid {
    std::vector<CalendarModel> cells;
    int64_t attendanceDayCount { 0 };
    int64_t notCommitDayCount { 0 };
    int64_t lateDayCount { 0 };
    int64_t monthDayCount() const { return attendanceDayCount + notCommitDayCount + lateDayCount; }
};

// The grid of the month of the date: leading blanks, one cell per day (the
// first record whose day of the month matches decides it), trailing blanks
// to a multiple of seven.
CalendarGrid calendarGridForMonth(Date date, const std::vector<std::shared_ptr<GenTeacherCheck>>& records);

// The text under the legend.
std::string calendarCountsText(const CalendarGrid& grid);

class CalendarCell : public platform::UICollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CalendarCell";
    std::string className() const override { return "CalendarCell"; }
    // Null is a leading blank.
    void configCellWithModel(const CalendarModel* model);
    const std::shared_ptr<platform::UILabel>& dateLabel();
    const std::shared_ptr<platform::UILabel>& tipLabel();

private:
    std::shared_ptr<platform::UILabel> m_dateLabel;
    std::shared_ptr<platform::UILabel> m_tipLabel;
};

// One month of a teacher's check-ins as a calendar, with a legend and the
// month's counts; it cannot move past the current month. Its owner gives
// each month's records. The grid is built into a new list on a background
// queue and swapped in on the main queue, builds applied in the order they
// were started. No screen places it yet. Main thread only.
class CalendarView : public platform::UIView,
                     public platform::UICollectionViewDataSource,
                     public platform::UICollectionViewDelegate {
public:
    static std::shared_ptr<CalendarView> calendarWithFrame(const platform::CGRect& frame);
    static std::shared_ptr<CalendarView> showInView(const std::shared_ptr<platform::UIView>& view, const platform::CGRect& frame);
    using platform::UIView::UIView;
    std::string className() const override { return "CalendarView"; }

    Date date() const { return m_date; }
    Date today() const { return m_today; }
    const CalendarGrid& grid() const { return m_grid; }
    // Told the new month after each month button.
    std::function<void(Date)> changeMonthHandler;

    void reLoadDataWithTeacherCheck(const std::vector<std::shared_ptr<GenTeacherCheck>>& records);
    void btnAction(int64_t tag);

    const std::shared_ptr<platform::UILabel>& monthTitleLabel() const { return m_monthTitleLabel; }
    const std::shared_ptr<platform::UIButton>& nextBtn() const { return m_nextBtn; }
    const std::shared_ptr<platform::UIButton>& previousBtn() const { return m_previousBtn; }
    const std::shared_ptr<platform::UICollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<platform::UILabel>& countsLabel() const { return m_countsLabel; }

    int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(platform::UICollectionView&,
        const platform::NSIndexPath&) override;
    bool collectionViewShouldSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;

private:
    void configUI();
    void loadData(std::vector<std::shared_ptr<GenTeacherCheck>> records);
    void refreshData();

    Date m_date {};
    Date m_today {};
    CalendarGrid m_grid;
    uint64_t m_buildSerial { 0 };
    std::shared_ptr<platform::UILabel> m_monthTitleLabel;
    std::shared_ptr<platform::UIButton> m_nextBtn;
    std::shared_ptr<platform::UIButton> m_previousBtn;
    std::shared_ptr<platform::UICollectionView> m_collectionView;
    std::shared_ptr<platform::UILabel> m_countsLabel;
};

}
