/*
 * Shows one child's past weekly summaries as a list that grows page by page. asyncLoadData sends
 * the last held record's weekTime as the cursor, pageArrived appends what comes back and settles
 * the footer, and the table methods turn m_weekSummaryArrays into cells. A cell adds up its week's
 * stars with weekSummaryStarTotal and places its labels by the measured width of their text. A
 * tapped row opens that week on its own screen, which gets its input through setValue. The child
 * id has to be set before the view loads, because viewDidLoad starts the first request.
 */
#include "app/features/members_attendance/week_summary_history_view_controller.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/storyboard.h"

#include <charconv>

namespace sprout {

// Walks the text from semicolon to semicolon. For "5;4;x;3;" it adds 5, 4, 0 and 3 and returns 12;
// the empty part after the last semicolon adds 0. A missing part counts as nothing here, while
// weekSummaryStars gives it the default rating.
int64_t weekSummaryStarTotal(std::string_view weekDetail)
{
    int64_t total = 0;
    size_t start = 0;
    for (size_t index = 0; index < kWeekSummaryAspects && start <= weekDetail.size(); ++index) {
        const size_t end = weekDetail.find(';', start);
        const auto part = weekDetail.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        int64_t value = 0;
        // from_chars leaves value at 0 when the part is empty, does not start with a number or
        // overflows. It stops at the first character that does not fit, so "4.5" adds 4.
        std::from_chars(part.data(), part.data() + part.size(), value);
        total += value;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return total;
}

// MARK: - WeekSummaryResultCell

std::shared_ptr<WeekSummaryResultCell> WeekSummaryResultCell::cellWithTableView(UITableView& tableView)
{
    if (auto reused = std::dynamic_pointer_cast<WeekSummaryResultCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    return std::make_shared<WeekSummaryResultCell>(UITableViewCellStyle::Default, std::string(kReuseIdentifier));
}

WeekSummaryResultCell::WeekSummaryResultCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    initCellUI();
}

void WeekSummaryResultCell::initCellUI()
{
    const UIColor text { 0, 0, 0, 0.8 };
    auto label = [](double size, UIColor color) {
        auto made = UIView::make<UILabel>();
        made->setFont(UIFont::systemFontOfSize(size));
        made->setTextColor(color);
        return made;
    };
    m_indexMonthLabel = label(13, text);
    m_timeLabel = label(11, text);
    m_starGlyph = label(18, kAccentColor);
    m_starGlyph->setText("★");
    m_starLable = label(13, text);
    m_commentLable = label(13, UIColor { 0, 0, 0, 0.5 });
    m_commentLable->setNumberOfLines(1);
    for (const auto& view : { m_indexMonthLabel, m_timeLabel, m_starGlyph, m_starLable, m_commentLable })
        contentView()->addSubview(view);
}

// The month index and the date span run from the left edge, while the star and its total are
// placed from the right edge inwards. With a width of 320, a glyph 18 wide and a total 14 wide,
// the glyph starts at 294 and the total at 280.
void WeekSummaryResultCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    auto natural = [](const UILabel& label, double size) {
        return MyHelper::textFrameWithString(label.text(), 300, static_cast<int64_t>(size)).width;
    };
    const double indexWidth = natural(*m_indexMonthLabel, 13);
    m_indexMonthLabel->setFrame(CGRect(8, 6, indexWidth, 25));
    m_timeLabel->setFrame(CGRect(8 + indexWidth, 6, natural(*m_timeLabel, 11), 25));
    const double glyphWidth = natural(*m_starGlyph, 18);
    m_starGlyph->setFrame(CGRect(width - 8 - glyphWidth, 8, glyphWidth, 22));
    const double starWidth = natural(*m_starLable, 13);
    m_starLable->setFrame(CGRect(width - 8 - glyphWidth - starWidth, 6, starWidth, 25));
    // The lower bound of 0 matters while the content view is narrower than the two margins of 10.
    m_commentLable->setFrame(CGRect(10, 31, std::max(0.0, width - 20), 20));
}

void WeekSummaryResultCell::setWeekSummary(std::shared_ptr<WeekSummary> summary)
{
    if (!summary)
        return;
    m_weekSummary = std::move(summary);
    const double weekTime = static_cast<double>(m_weekSummary->weekTime);
    m_indexMonthLabel->setText(DateHelper::getIndexWeekOfMonth(weekTime));
    m_timeLabel->setText(" " + DateHelper::getWeekOfDate(weekTime));
    m_starLable->setText(std::to_string(weekSummaryStarTotal(m_weekSummary->weekDetail)));
    m_commentLable->setText(m_weekSummary->teacherSaid);
    // The frames depend on the texts just set, so a reused cell needs a new layout even when its
    // size stays the same.
    setNeedsLayout();
}

// MARK: - WeekSummaryParentsViewController

void WeekSummaryParentsViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kPageName);
    m_firstIn = true;
    view()->setBackgroundColor(UIColor::whiteColor());
    tableView()->setTableFooterView(UIView::make<UIView>());
    setTitle(std::string(kTitle));
    asyncLoadData();
}

void WeekSummaryParentsViewController::asyncLoadData()
{
    // A second request sent while one is out would carry the same cursor and append the same page
    // twice.
    if (m_loading)
        return;
    m_loading = true;
    // The first page is asked for with cursor 0. Reading back() without a null check relies on
    // pageArrived storing no null records.
    const int64_t cursor = m_weekSummaryArrays.empty() ? 0 : m_weekSummaryArrays.back()->weekTime;
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<WeekSummaryParentsViewController> weak
        = std::static_pointer_cast<WeekSummaryParentsViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncRequestGetSummaryListWithChildId(cursor, m_childId,
        [weak, hud](OptionalRecordList<WeekSummary> page, CMErrorPtr) {
            // The callback holds the hud itself and hides it before looking up the screen, so it
            // goes away even if the screen is already gone.
            if (hud)
                hud->hide(true);
            if (auto screen = weak.lock()) {
                // Cleared for a failed reply as well, or no later pull could send a request.
                screen->m_loading = false;
                screen->pageArrived(page);
            }
        });
}

// Tells three replies apart: no page is a failure, an empty page is the end of the history, and a
// filled page adds rows. The footer is created only when the first reply brings a page that is not
// empty.
void WeekSummaryParentsViewController::pageArrived(const OptionalRecordList<WeekSummary>& page)
{
    auto table = tableView();
    auto footer = table->refreshFooter();
    if (!page) {
        if (m_firstIn) {
            m_firstIn = false;
            table->setTableHeaderView(MyHelper::showNoDataWithString(kEmptyText));
        } else if (footer) {
            // A failed later page keeps the rows; the footer can be pulled again.
            footer->endRefreshing();
        }
        return;
    }
    for (const auto& summary : *page)
        if (summary)
            m_weekSummaryArrays.push_back(summary);
    if (m_firstIn) {
        m_firstIn = false;
        if (page->empty()) {
            table->setTableHeaderView(MyHelper::showNoDataWithString(kEmptyText));
            table->setShowsVerticalScrollIndicator(false);
            return;
        }
        std::weak_ptr<WeekSummaryParentsViewController> weak
            = std::static_pointer_cast<WeekSummaryParentsViewController>(shared_from_this());
        // The block captures the screen weakly because the screen's own table keeps the footer; a
        // strong capture would form a cycle.
        table->setRefreshFooter(platform::RefreshFooter::footerWithRefreshingBlock([weak] {
            if (auto screen = weak.lock())
                screen->asyncLoadData();
        }));
        footer = table->refreshFooter();
    }
    if (footer) {
        // The first filled page also passes here with its new footer, which is then simply put at
        // rest.
        if (page->empty())
            footer->endRefreshingWithNoMoreData();
        else
            footer->endRefreshing();
    }
    table->reloadData();
}

int64_t WeekSummaryParentsViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_weekSummaryArrays.size());
}

std::shared_ptr<UITableViewCell> WeekSummaryParentsViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    auto cell = WeekSummaryResultCell::cellWithTableView(table);
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_weekSummaryArrays.size()))
        cell->setWeekSummary(m_weekSummaryArrays[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void WeekSummaryParentsViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_weekSummaryArrays.size()))
        return;
    const auto& summary = m_weekSummaryArrays[static_cast<size_t>(indexPath.row)];
    auto week = platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("WeekSummaryLiveStatus");
    if (!week || !navigationController())
        return;
    // The values go in before the push because the opened screen reads them in its viewDidLoad.
    // weekTime is in milliseconds and weekTimeLong in seconds, so 1700000000000 is passed as
    // 1700000000.
    week->setValue("childId", summary->childId);
    week->setValue("weekTimeLong", summary->weekTime / 1000);
    week->setValue("currentClassId", summary->classId);
    // Without the history button the opened week does not lead to another copy of this list.
    week->setValue("isShowHistoryBtn", false);
    navigationController()->pushViewController(week, true);
}

}
