/*
 * Lays a month out as a Sunday-first grid, marks each day from its check-in record and lets the
 * user step between months. The shown month lives in m_date: loadData passes it with the records
 * to calendarGridForMonth on a background queue, swaps the finished grid into m_grid on the main
 * queue and then calls refreshData. The collection view callbacks take the day numbers from m_date
 * and the marks from m_grid. A month button starts a grid without records and then tells the
 * owner, who hands in that month's records through reLoadDataWithTeacherCheck.
 */
#include "app/features/members_attendance/calendar_view.h"

#include "app/common/app_image.h"

#include "kit/colors.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

#include <ctime>

namespace sprout {

namespace {

CalendarModel calendarCell(int64_t type)
{
    CalendarModel cell;
    cell.type = type;
    return cell;
}

// Grey draws the hairlines and the text colour the plain day numbers and the counts. Green is the
// dot of a day on time, amber the circle of a late day and red that of an absent one.
const UIColor kGrey = UIColor::rgb(193, 193, 193);
const UIColor kText = UIColor::rgb(111, 111, 111);
const UIColor kGreen = UIColor::rgb(94, 194, 56);
const UIColor kAmber = UIColor::rgb(247, 199, 23);
const UIColor kRed = UIColor::rgb(236, 71, 47);

// Uses localtime_r, which fills the caller's own struct, because the month helpers run both on the
// background queue during a build and on the main thread in the cell callbacks.
std::tm localFields(Date date)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local {};
    localtime_r(&seconds, &local);
    return local;
}

}

// Moves the date to the 1st and lets mktime work out the weekday, which it writes back into
// tm_wday. Any day of May 2024 gives 3, as 1 May was a Wednesday.
int64_t CalendarDateHelper::firstWeekdayInThisMonth(Date date)
{
    std::tm first = localFields(date);
    first.tm_mday = 1;
    // Noon keeps the result on the intended day when a clock change falls near midnight, and -1
    // makes mktime find out for itself whether summer time applies on the 1st; the flag copied
    // from the given date may not hold there.
    first.tm_hour = 12;
    first.tm_isdst = -1;
    std::mktime(&first);
    return first.tm_wday;
}

// Asks mktime for day 0 of the next month, which it normalises to the last day of this one: a date
// in February 2024 gives 29. December works too, as month 12 rolls over to January of the next
// year and day 0 of that is 31 December.
int64_t CalendarDateHelper::totaldaysInMonth(Date date)
{
    std::tm last = localFields(date);
    last.tm_mon += 1;
    last.tm_mday = 0;
    last.tm_hour = 12;
    last.tm_isdst = -1;
    std::mktime(&last);
    return last.tm_mday;
}

// Depends on its arguments alone, so it can run off the main thread. A 30-day month that starts on
// a Wednesday gets 3 leading blanks, 30 days and 2 trailing blanks, 35 cells in all.
CalendarGrid calendarGridForMonth(Date date, const std::vector<std::shared_ptr<GenTeacherCheck>>& records)
{
    CalendarGrid grid;
    const int64_t f = CalendarDateHelper::firstWeekdayInThisMonth(date);
    const int64_t n = CalendarDateHelper::totaldaysInMonth(date);
    grid.cells.assign(static_cast<size_t>(f), calendarCell(0));
    for (int64_t d = 1; d <= n; ++d) {
        CalendarModel cell = calendarCell(4);
        for (const auto& record : records) {
            // Only the day of the month is compared, so the records must all belong to the month
            // of the date: one from the 5th of another month would mark the 5th here. Null records
            // are skipped.
            if (!record || DateHelper::currentDay(static_cast<double>(record->checkDate)) != d)
                continue;
            if (record->checkType == "CHECKED") {
                cell.type = 1;
                ++grid.attendanceDayCount;
            } else if (record->checkType == "NOTCOMMIT") {
                cell.type = 2;
                ++grid.notCommitDayCount;
            } else if (record->checkType == "LATE") {
                cell.type = 3;
                ++grid.lateDayCount;
            }
            // The first matching record settles the day even when its type is not recognised; the
            // cell then stays 4 and no count grows. Each day therefore adds at most one to the
            // counts, however many records it has.
            break;
        }
        grid.cells.push_back(cell);
    }
    // Fills the last week. A 28-day February that starts on a Sunday needs no filler and stays at
    // 28 cells.
    while (grid.cells.size() % 7 != 0)
        grid.cells.push_back(calendarCell(4));
    return grid;
}

// The first number is the sum of the other three, so days without a recognised record are not in
// it: 18 on time, 1 late and 2 absent read 21, 18, 1, 2.
std::string calendarCountsText(const CalendarGrid& grid)
{
    return "本月应出勤天数: " + std::to_string(grid.monthDayCount()) + "天, 正常出勤: " + std::to_string(grid.attendanceDayCount)
        + "天, 迟到: " + std::to_string(grid.lateDayCount) + "天, 缺勤: " + std::to_string(grid.notCommitDayCount)
        + "天 (如您查看本月考勤,数据截至到今天)";
}

// MARK: - CalendarCell

const std::shared_ptr<UILabel>& CalendarCell::dateLabel()
{
    // Built on first use from the bounds the cell has at that moment, together with the hairlines,
    // and kept when the cell is reused. The 30 x 30 label with radius 15 makes a circle of the
    // background that configCellWithModel gives it.
    if (!m_dateLabel) {
        const auto bounds = this->bounds();
        m_dateLabel = UIView::make<UILabel>(CGRect(bounds.width() / 2 - 15, bounds.height() / 2 - 2 - 15, 30, 30));
        m_dateLabel->layer().cornerRadius = 15;
        m_dateLabel->setClipsToBounds(true);
        m_dateLabel->setFont(UIFont::systemFontOfSize(17));
        m_dateLabel->setTextAlignment(NSTextAlignment::Center);
        contentView()->addSubview(m_dateLabel);
        // Only the bottom and right edges get a line, so neighbouring cells do not draw a double
        // one between them.
        for (const CGRect& line : { CGRect(0, bounds.height() - 0.5, bounds.width(), 0.5), CGRect(bounds.width() - 0.5, 0, 0.5, bounds.height()) }) {
            auto hairline = UIView::make<UIView>(line);
            hairline->setBackgroundColor(kGrey);
            contentView()->addSubview(hairline);
        }
    }
    return m_dateLabel;
}

const std::shared_ptr<UILabel>& CalendarCell::tipLabel()
{
    if (!m_tipLabel) {
        // Going through dateLabel() makes sure the number exists before the dot is placed by its
        // frame. In a 50 x 50 cell the number lies at (10, 8) and the 6-point dot at (22, 35),
        // centred under it and overlapping it by 3.
        const auto date = dateLabel()->frame();
        m_tipLabel = UIView::make<UILabel>(CGRect(date.minX() + 12, date.maxY() - 3, 6, 6));
        m_tipLabel->layer().cornerRadius = 3;
        m_tipLabel->setClipsToBounds(true);
        m_tipLabel->setBackgroundColor(kGreen);
        contentView()->addSubview(m_tipLabel);
    }
    return m_tipLabel;
}

// Puts the cell back to its plain look first, as a reused cell still carries the marks of its
// previous day. Type 1 then shows the dot, 2 and 3 fill the circle with white text on it, and 0, 4
// and null stay plain.
void CalendarCell::configCellWithModel(const CalendarModel* model)
{
    tipLabel()->setHidden(true);
    dateLabel()->setBackgroundColor(UIColor::clearColor());
    dateLabel()->setTextColor(kText);
    const int64_t type = model ? model->type : 0;
    if (type == 1) {
        tipLabel()->setHidden(false);
    } else if (type == 2 || type == 3) {
        dateLabel()->setBackgroundColor(type == 2 ? kRed : kAmber);
        dateLabel()->setTextColor(UIColor::whiteColor());
    }
}

// MARK: - CalendarView

std::shared_ptr<CalendarView> CalendarView::calendarWithFrame(const CGRect& frame)
{
    // The set-up follows construction because configUI needs shared_from_this, which works only
    // once a shared pointer owns the view. The date has to be set before loadData, which copies it
    // for the build.
    auto calendar = UIView::make<CalendarView>(frame);
    calendar->setBackgroundColor(UIColor::whiteColor());
    calendar->m_today = DateHelper::currentTime();
    calendar->m_date = calendar->m_today;
    calendar->configUI();
    calendar->loadData({});
    return calendar;
}

// Without a parent view the calendar is still made and returned, and the caller can place it.
std::shared_ptr<CalendarView> CalendarView::showInView(const std::shared_ptr<UIView>& view, const CGRect& frame)
{
    auto calendar = calendarWithFrame(frame);
    if (view)
        view->addSubview(calendar);
    return calendar;
}

// Every size follows from the width. With 350 a cell is 50: the weekday row runs from 50.5 to
// 90.5, the grid starts at 91, and the counts start at 432, 41 below six full rows.
void CalendarView::configUI()
{
    const double W = frame().width();
    m_monthTitleLabel = UIView::make<UILabel>(CGRect(W / 2 - 50, 10, 100, 30));
    m_monthTitleLabel->setFont(UIFont::systemFontOfSize(16));
    m_monthTitleLabel->setTextAlignment(NSTextAlignment::Center);
    addSubview(m_monthTitleLabel);
    std::weak_ptr<CalendarView> weak = std::static_pointer_cast<CalendarView>(shared_from_this());
    auto button = [&weak](CGRect frame, const char* image, int64_t tag) {
        auto made = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        made->setFrame(frame);
        made->setImage(appImageNamed(image), UIControlStateNormal);
        made->setTag(tag);
        // The calendar owns the button, so the action holds the calendar weakly; a strong pointer
        // would keep both alive for good. The tag tells btnAction the direction, 1 for next and 2
        // for previous.
        made->addTarget([weak](UIControl& sender) {
            if (auto calendar = weak.lock())
                calendar->btnAction(sender.tag());
        }, UIControlEventTouchUpInside);
        return made;
    };
    m_nextBtn = button(CGRect(W / 2 + 55, 10, 50, 30), "jiao_right", 1);
    m_previousBtn = button(CGRect(W / 2 - 105, 10, 50, 30), "jiao_left", 2);
    addSubview(m_nextBtn);
    addSubview(m_previousBtn);
    auto hairline = UIView::make<UIView>(CGRect(0, 50, W, 0.5));
    hairline->setBackgroundColor(kGrey);
    addSubview(hairline);
    const char* weekdays[] = { "周日", "周一", "周二", "周三", "周四", "周五", "周六" };
    const double cell = W / 7;
    for (int i = 0; i < 7; ++i) {
        auto label = UIView::make<UILabel>(CGRect(i * cell, 50.5, cell, cell - 10));
        label->setBackgroundColor(UIColor::whiteColor());
        label->setTextAlignment(NSTextAlignment::Center);
        label->setTextColor(kAccentColor);
        label->setText(weekdays[i]);
        addSubview(label);
    }
    auto second = UIView::make<UIView>(CGRect(0, 50.5 + cell - 10, W, 0.5));
    second->setBackgroundColor(kGrey);
    addSubview(second);
    auto layout = std::make_shared<platform::UICollectionViewFlowLayout>();
    layout->setItemSize({ cell, cell });
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    // The height leaves room for six rows, the most a month can take: 6 blanks and 31 days make 37
    // cells, filled up to 42.
    m_collectionView = std::make_shared<platform::UICollectionView>(CGRect(0, cell + 41, W, W + 60), layout);
    m_collectionView->setBackgroundColor(UIColor::whiteColor());
    m_collectionView->setScrollEnabled(false);
    m_collectionView->registerClass<CalendarCell>(CalendarCell::kReuseIdentifier);
    m_collectionView->setDataSource(std::weak_ptr<platform::UICollectionViewDataSource>(
        std::static_pointer_cast<platform::UICollectionViewDataSource>(std::static_pointer_cast<CalendarView>(shared_from_this()))));
    m_collectionView->setDelegate(std::weak_ptr<platform::UICollectionViewDelegate>(
        std::static_pointer_cast<platform::UICollectionViewDelegate>(std::static_pointer_cast<CalendarView>(shared_from_this()))));
    addSubview(m_collectionView);
    // Added after the grid, whose frame reaches further down, so that the text lies on top of it.
    m_countsLabel = UIView::make<UILabel>(CGRect(20, cell + 41 + 6 * cell + 41, W - 40, 60));
    m_countsLabel->setNumberOfLines(0);
    m_countsLabel->setFont(UIFont::systemFontOfSize(14));
    m_countsLabel->setTextColor(kText);
    addSubview(m_countsLabel);
}

// The records replace the earlier ones rather than adding to them, and they must be those of the
// month date() gives.
void CalendarView::reLoadDataWithTeacherCheck(const std::vector<std::shared_ptr<GenTeacherCheck>>& records)
{
    loadData(records);
}

void CalendarView::loadData(std::vector<std::shared_ptr<GenTeacherCheck>> records)
{
    // The grid is built into a new list off the main thread; a build swaps
    // its list in only when no later build has started, so the records
    // given after a month change are never overwritten by that change's
    // record-less build.
    const uint64_t serial = ++m_buildSerial;
    // The date and the list go into the block by value, so the background queue touches no member
    // of the view. The records themselves are shared by pointer and must not change while a build
    // runs.
    const Date date = m_date;
    std::weak_ptr<CalendarView> weak = std::static_pointer_cast<CalendarView>(shared_from_this());
    platform::dispatchAsyncGlobal([weak, serial, date, records = std::move(records)] {
        auto grid = calendarGridForMonth(date, records);
        platform::dispatchAsyncMain([weak, serial, grid = std::move(grid)] {
            auto calendar = weak.lock();
            // The serial is raised and compared on the main thread only, so it needs no lock. A
            // view that has gone by now drops its grid.
            if (!calendar || serial != calendar->m_buildSerial)
                return;
            calendar->m_grid = grid;
            calendar->refreshData();
        });
    });
}

void CalendarView::refreshData()
{
    m_collectionView->reloadData();
    const int64_t month = CalendarDateHelper::month(m_date);
    m_monthTitleLabel->setText(std::to_string(CalendarDateHelper::year(m_date)) + "年 " + (month < 10 ? "0" : "") + std::to_string(month) + "月");
    // The next button is off as soon as the shown date reaches the start of the current month: on
    // 10 May any date in May turns it off, one in April leaves it on.
    const bool future = m_date >= DateHelper::beginOfMonth(DateHelper::currentTime());
    m_nextBtn->setEnabled(!future);
    m_nextBtn->setAlpha(future ? 0.6 : 1.0);
    m_countsLabel->setText(calendarCountsText(m_grid));
}

void CalendarView::btnAction(int64_t tag)
{
    if (tag == 1) {
        // A direct call does not pass through the button's own disabled state, so the limit is
        // checked here as well.
        if (!m_nextBtn->isEnabled())
            return;
        m_date = CalendarDateHelper::nextMonth(m_date);
    } else if (tag == 2) {
        m_date = CalendarDateHelper::lastMonth(m_date);
    } else {
        return;
    }
    // This must come before the handler. If the owner hands in records from inside the handler,
    // their build gets the later serial and wins; the other way round this empty build would
    // replace them.
    loadData({});
    if (changeMonthHandler)
        changeMonthHandler(m_date);
}

int64_t CalendarView::collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t)
{
    // Until the first grid arrives, six full rows stand in, so the days already show their
    // numbers.
    return m_grid.cells.empty() ? 42 : static_cast<int64_t>(m_grid.cells.size());
}

std::shared_ptr<platform::UICollectionViewCell> CalendarView::collectionViewCellForItemAtIndexPath(platform::UICollectionView& view,
    const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<CalendarCell>(view.dequeueReusableCellWithReuseIdentifier(CalendarCell::kReuseIdentifier, indexPath));
    if (!cell)
        return nullptr;
    const int64_t f = CalendarDateHelper::firstWeekdayInThisMonth(m_date);
    const int64_t n = CalendarDateHelper::totaldaysInMonth(m_date);
    const int64_t i = indexPath.item();
    // With 3 leading blanks item 3 is day 1, and in a 30-day month item 32 is day 30. Items
    // outside that range get an empty text, which also clears the number of a reused cell.
    cell->dateLabel()->setText(i >= f && i < f + n ? std::to_string(i - f + 1) : std::string());
    const auto index = static_cast<size_t>(i);
    // An item beyond the grid, as before the first build, is passed as null and drawn plain.
    cell->configCellWithModel(index < m_grid.cells.size() ? &m_grid.cells[index] : nullptr);
    return cell;
}

// Blanks can't be selected: with 3 leading ones, item 2 gives day 0. In the month of m_today the
// days up to today can be, in earlier months every day, and in later ones none.
bool CalendarView::collectionViewShouldSelectItemAtIndexPath(platform::UICollectionView&, const NSIndexPath& indexPath)
{
    const int64_t f = CalendarDateHelper::firstWeekdayInThisMonth(m_date);
    const int64_t n = CalendarDateHelper::totaldaysInMonth(m_date);
    const int64_t day = indexPath.item() - f + 1;
    if (day < 1 || day > n)
        return false;
    const auto thisMonth = DateHelper::beginOfMonth(m_today);
    const auto shown = DateHelper::beginOfMonth(m_date);
    if (shown == thisMonth)
        return day <= CalendarDateHelper::day(m_today);
    return shown < thisMonth;
}

}
