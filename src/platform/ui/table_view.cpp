/*
 * Shows a long list of sections and rows while holding cells just for the rows that meet the
 * visible bounds. Counts and heights from the data source and delegate are stored per section as
 * running sums; those give the content size, the rectangle of a row and the rows between two
 * heights. Scrolling and layout lead to tile, which returns cells that left to a pool and asks for
 * the ones that came in. Inserts, deletes and reloads gather in m_pending and are applied
 * together, after the data source already holds the new data. Stored section tops leave out the
 * table header view, so code that turns them into content positions adds sectionsTop().
 */
#include "platform/ui/table_view.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"

#include "platform/foundation/log.h"

#include <algorithm>

namespace sprout::platform {

namespace {

// At or below this a header or footer height means "none" (zero itself would
// ask for the default in the grouped style on the platform).
constexpr double kTableNoHeight = 0.01;
constexpr double kTablePlainSectionHeight = 22;
constexpr double kTableGroupedSectionHeight = 18;

}

// The end is not included: begin 2 and end 5 give rows 2, 3 and 4. When end is not above begin the
// list is empty, and the max keeps a negative difference from becoming a huge reserve.
std::vector<NSIndexPath> indexPathsForRows(int64_t section, int64_t begin, int64_t end)
{
    std::vector<NSIndexPath> rows;
    rows.reserve(static_cast<size_t>(std::max<int64_t>(0, end - begin)));
    for (int64_t row = begin; row < end; ++row)
        rows.push_back({ section, row });
    return rows;
}

double UITableViewDelegate::tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath&)
{
    return tableView.rowHeight();
}

UITableViewHeaderFooterView::UITableViewHeaderFooterView(std::string title)
    : m_textLabel(std::make_shared<UILabel>())
{
    m_textLabel->setText(std::move(title));
    m_textLabel->setFont(UIFont::systemFontOfSize(14));
    m_textLabel->setTextColor(UIColor::grayColor());
    addSubview(m_textLabel);
}

// Leaves 15 points on both sides, so a view 320 wide gives a label 290 wide; below 30 the width
// stops at 0.
void UITableViewHeaderFooterView::layoutSubviews()
{
    m_textLabel->setFrame({ 15, 0, std::max(0.0, frame().width() - 30), frame().height() });
}

UITableView::UITableView(const CGRect& frame, UITableViewStyle style)
    : UIScrollView(frame)
    , m_style(style)
    , m_sectionHeaderHeight(style == UITableViewStyle::Plain ? kTablePlainSectionHeight : kTableGroupedSectionHeight)
    , m_sectionFooterHeight(style == UITableViewStyle::Plain ? kTablePlainSectionHeight : kTableGroupedSectionHeight)
{
    // A vertical list bounces vertically even when short.
    setAlwaysBounceVertical(true);
}

UITableView::~UITableView() = default;

// The same delegate is held twice, once by the scroll view for scrolling and once here under its
// table type, so row questions need no cast. The copy to the base must come before the move.
void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate)
{
    UIScrollView::setDelegate(delegate);
    m_tableDelegate = std::move(delegate);
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> view)
{
    replaceSlotView(m_tableHeaderView, std::move(view), false);
    refreshEdgeViews();
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> view)
{
    replaceSlotView(m_tableFooterView, std::move(view), false);
    refreshEdgeViews();
}

// Nothing is measured before the first load, and that load does both steps itself. Afterwards a
// new header height moves the rows through sectionsTop(), so no row has to be measured again.
void UITableView::refreshEdgeViews()
{
    if (!m_loaded)
        return;
    updateContentSize();
    tile();
}

void UITableView::registerClass(CellFactory factory, const std::string& reuseIdentifier)
{
    m_factories[reuseIdentifier] = std::move(factory);
}

// Takes the cell pooled last, or else builds one with the registered factory. prepareForReuse runs
// just for pooled cells. With an empty pool and no factory the answer is null, and the caller has
// to make its own cell.
std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto pool = m_reusePool.find(identifier);
    if (pool != m_reusePool.end() && !pool->second.empty()) {
        auto cell = std::move(pool->second.back());
        pool->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = m_factories.find(identifier);
    if (factory == m_factories.end() || !factory->second)
        return nullptr;
    return factory->second(identifier);
}

// Unlike the form without an index path, this one insists on a registration: without it the answer
// is null even if the pool holds a cell under that identifier.
std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier, const NSIndexPath&)
{
    if (!m_factories.contains(identifier)) {
        NSLog("UITableView: no cell class registered for \"%s\"", identifier.c_str());
        return nullptr;
    }
    return dequeueReusableCellWithIdentifier(identifier);
}

// An unknown section counts as having no rows, so callers can test a row against this result
// without checking the section's upper bound first.
int64_t UITableView::numberOfRowsInSection(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_sections[static_cast<size_t>(section)].rowCount();
}

// Any negative height counts as automatic, and the starting value stands when there is no
// delegate. An automatic edge gets the standard height if it has a title or a view, or if the
// table is grouped; in a plain table with neither it takes no room. So a plain table with a title
// and an answer of -1 uses m_sectionHeaderHeight, 22 as the constructor sets it, while an explicit
// 0.01 becomes 0.
double UITableView::sectionEdgeHeight(int64_t section, bool header, UITableViewDataSource* dataSource, UITableViewDelegate* delegate)
{
    double height = UITableViewAutomaticDimension;
    if (delegate)
        height = header ? delegate->tableViewHeightForHeaderInSection(*this, section) : delegate->tableViewHeightForFooterInSection(*this, section);
    if (height < 0) {
        // The title is asked for first, and the delegate's view only when there is no title, which
        // avoids building a view just to learn that one exists.
        bool hasTitle = dataSource
            && (header ? dataSource->tableViewTitleForHeaderInSection(*this, section) : dataSource->tableViewTitleForFooterInSection(*this, section));
        bool hasView = !hasTitle && delegate
            && (header ? delegate->tableViewViewForHeaderInSection(*this, section) : delegate->tableViewViewForFooterInSection(*this, section));
        double standard = header ? m_sectionHeaderHeight : m_sectionFooterHeight;
        height = hasTitle || hasView || m_style == UITableViewStyle::Grouped ? standard : 0;
    }
    return height <= kTableNoHeight ? 0 : height;
}

UITableView::Section UITableView::measureSection(int64_t s, UITableViewDataSource& dataSource, UITableViewDelegate* delegate)
{
    Section section;
    section.headerHeight = sectionEdgeHeight(s, true, &dataSource, delegate);
    section.footerHeight = sectionEdgeHeight(s, false, &dataSource, delegate);
    int64_t rows = std::max<int64_t>(0, dataSource.tableViewNumberOfRowsInSection(*this, s));
    section.rows = rows;
    // With an estimate no row height is asked here; measureRowsAbove extends rowTops as rows come
    // near the visible part. This keeps loading a long list cheap.
    if (m_estimatedRowHeight > 0) {
        // Asked when they come into view.
        section.estimate = m_estimatedRowHeight;
        return section;
    }
    // Room to grow: the next page appended after a reload does not move
    // every running sum to a new block.
    section.rowTops.reserve(static_cast<size_t>(rows + rows / 8) + 1);
    // One entry more than there are rows: row r runs from rowTops[r] to rowTops[r + 1]. Heights of
    // 44, 60 and 44 give 0, 44, 104, 148, and the last entry is the height of all rows.
    section.rowTops.resize(static_cast<size_t>(rows) + 1);
    double y = 0;
    for (int64_t r = 0; r < rows; ++r) {
        y += measureRow({ s, r }, delegate);
        section.rowTops[static_cast<size_t>(r) + 1] = y;
    }
    return section;
}

// A negative height becomes 0. The running sums therefore never decrease, which the binary search
// in rowBelow depends on, and -1 stays free as a marker in remeasureRows.
double UITableView::measureRow(const NSIndexPath& indexPath, UITableViewDelegate* delegate)
{
    double height = delegate ? delegate->tableViewHeightForRowAtIndexPath(*this, indexPath) : m_rowHeight;
    return std::max(0.0, height);
}

// Without a data source the result is empty. A missing delegate is allowed: measureRow then uses
// the table's own row height.
std::vector<UITableView::Section> UITableView::measureSections()
{
    auto dataSource = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    std::vector<Section> sections;
    if (!dataSource)
        return sections;
    int64_t count = std::max<int64_t>(0, dataSource->numberOfSectionsInTableView(*this));
    sections.reserve(static_cast<size_t>(count));
    for (int64_t s = 0; s < count; ++s)
        sections.push_back(measureSection(s, *dataSource, delegate.get()));
    placeSections(sections, 0);
    return sections;
}

// Sets the tops from one section on, trusting that the sections before it are already placed. With
// heights 100, 50 and 70 and from 1, the second section goes to 100 and the third to 150. A from
// equal to the number of sections changes nothing.
void UITableView::placeSections(std::vector<Section>& sections, size_t from)
{
    double top = from == 0 || from > sections.size() ? 0 : sections[from - 1].top + sections[from - 1].height();
    for (size_t s = from; s < sections.size(); ++s) {
        sections[s].top = top;
        top += sections[s].height();
    }
}

// Brings one surviving section's running sums up to date while asking as few heights as possible.
// Deleted and reloaded rows are numbered as before the update, inserted rows as after it. Say tops
// 0, 44, 104, 154 lose row 1 and gain a new row 2 of height 30: the sums up to 44 stay, the old
// row 2 keeps its 50, and only the new row is asked, giving 0, 44, 94, 124.
void UITableView::remeasureRows(Section& section, int64_t oldSection, int64_t newSection, int64_t newCount,
    const IndexPathUpdate& update, UITableViewDelegate* delegate)
{
    // Cuts one section's rows out of an ordered set: from its row 0 up to row 0 of the next
    // section. This relies on index paths being sorted by section and then by row.
    const auto rowsOf = [](const std::set<NSIndexPath>& rows, int64_t s) {
        return std::pair { rows.lower_bound({ s, 0 }), rows.lower_bound({ s + 1, 0 }) };
    };
    auto [deleted, deletedEnd] = rowsOf(update.deletedRows, oldSection);
    auto [reloaded, reloadedEnd] = rowsOf(update.reloadedRows, oldSection);
    auto [inserted, insertedEnd] = rowsOf(update.insertedRows, newSection);
    // Both old counts are taken before section.rows is overwritten, because the rest of the method
    // compares old with new.
    const int64_t oldCount = section.rowCount();
    const int64_t oldMeasured = section.measuredRows();
    section.rows = newCount;
    // Rows before the first change keep their place and their sums.
    int64_t first = std::min(oldCount, newCount);
    if (deleted != deletedEnd)
        first = std::min(first, deleted->row);
    if (reloaded != reloadedEnd)
        first = std::min(first, reloaded->row);
    if (inserted != insertedEnd)
        first = std::min(first, inserted->row);
    first = std::max<int64_t>(0, first);
    // Changes past the measured rows touch no sum (a row not measured yet
    // is asked when it comes into view).
    if (first >= oldMeasured && (section.estimate > 0 || (first == oldCount && first == newCount)))
        return;
    // The heights of the old rows from there on, a reloaded one marked to be
    // asked again (negative), a deleted one left out.
    std::vector<double> rest;
    rest.reserve(static_cast<size_t>(oldMeasured - first));
    for (int64_t r = first; r < oldMeasured; ++r) {
        while (deleted != deletedEnd && deleted->row < r)
            ++deleted;
        if (deleted != deletedEnd && deleted->row == r)
            continue;
        while (reloaded != reloadedEnd && reloaded->row < r)
            ++reloaded;
        const bool again = reloaded != reloadedEnd && reloaded->row == r;
        rest.push_back(again ? -1 : section.rowTops[static_cast<size_t>(r) + 1] - section.rowTops[static_cast<size_t>(r)]);
    }
    // Keeps the tops up to and including that of the first changed row, so adding heights can go
    // on from there.
    section.rowTops.resize(static_cast<size_t>(first) + 1);
    double y = section.rowTops.back();
    auto old = rest.begin();
    // Old heights are used up in order, since surviving rows never change their order among
    // themselves. An inserted row is asked afresh and takes nothing from the old heights.
    for (int64_t row = first; row < newCount; ++row) {
        while (inserted != insertedEnd && inserted->row < row)
            ++inserted;
        double height;
        const bool isInserted = inserted != insertedEnd && inserted->row == row;
        // With estimated heights the measured rows end where the first old
        // row that was not measured lands.
        if (!isInserted && old == rest.end() && oldMeasured < oldCount)
            break;
        if (isInserted || old == rest.end()) {
            height = measureRow({ newSection, row }, delegate);
        } else {
            height = *old++;
            if (height < 0)
                height = measureRow({ newSection, row }, delegate);
        }
        y += height;
        section.rowTops.push_back(y);
    }
}

// Finds the row at a height counted from the top of the section's rows. With tops 0, 44, 104, 148
// a y of 50 gives row 1, and 44 gives row 1 too, because a top edge belongs to its row. A negative
// y gives row 0. Past the measured rows it divides by the estimate: three rows ending at 148 and
// an estimate of 50 put y 260 at row 5, capped at the row count. The result can equal the row
// count, so callers must check it.
int64_t UITableView::Section::rowBelow(double y) const
{
    if (y < rowTops.back()) {
        auto above = std::upper_bound(rowTops.begin(), rowTops.end(), y);
        return std::max<int64_t>(0, (above - rowTops.begin()) - 1);
    }
    const int64_t measured = measuredRows();
    if (measured >= rows || estimate <= 0)
        return measured;
    auto past = static_cast<int64_t>((y - rowTops.back()) / estimate);
    return std::min(rows, measured + std::max<int64_t>(0, past));
}

// Measures estimated rows from the top down until they reach y, and tells whether it asked for any
// height. The order matters because a row's top is the sum of the heights above it. After true the
// content size is out of date, and the caller has to call updateContentSize.
bool UITableView::measureRowsAbove(double y)
{
    auto delegate = m_tableDelegate.lock();
    const double base = sectionsTop();
    bool asked = false;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        Section& section = m_sections[s];
        const double rowsTop = base + section.top + section.headerHeight;
        // Sections are stored in order from the top, so once one has its rows starting at or below
        // y, the later ones need nothing either.
        if (rowsTop >= y)
            break;
        bool grew = false;
        while (section.measuredRows() < section.rows && rowsTop + section.rowTops.back() < y) {
            const int64_t row = section.measuredRows();
            section.rowTops.push_back(section.rowTops.back() + measureRow({ static_cast<int64_t>(s), row }, delegate.get()));
            grew = true;
        }
        if (grew) {
            asked = true;
            // Real heights replaced estimates, so the sections below have moved. They must be
            // placed before the loop goes on, as the next turn reads section.top.
            placeSections(m_sections, s + 1);
        }
    }
    return asked;
}

double UITableView::sectionsTop() const
{
    return m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
}

// Stacks header view, sections and footer view. A header of 50, sections of 300 and a footer of 40
// put the footer at 350 and make the content 390 high. Both edge views keep their own height and
// take the table's width.
void UITableView::updateContentSize()
{
    double height = sectionsTop();
    if (!m_sections.empty())
        height += m_sections.back().top + m_sections.back().height();
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame({ 0, 0, frame().width(), m_tableHeaderView->frame().height() });
    if (m_tableFooterView) {
        m_tableFooterView->setFrame({ 0, height, frame().width(), m_tableFooterView->frame().height() });
        height += m_tableFooterView->frame().height();
    }
    setContentSize({ frame().width(), height });
}

// Starts again from the data source: cells go back to the pool, the selection is forgotten and
// everything is measured anew. The strong reference keeps the table alive if a delegate or data
// source lets go of it during a callback.
void UITableView::reloadData()
{
    std::shared_ptr<UIView> keep = shared_from_this();
    // Must come before the cells are removed, since the swiped cell is found through the visible
    // cells.
    hideSwipedRow();
    removeAllVisible();
    m_selected.clear();
    m_sections = measureSections();
    // Set before tile, which does nothing on a table that is not loaded. The content size comes
    // next because the greatest offset depends on it.
    m_loaded = true;
    updateContentSize();
    // Content that shrank leaves the offset past its end: bring it back.
    CGPoint offset = contentOffset();
    CGPoint high = maximumContentOffset();
    if (offset.y > high.y && !isDragging())
        setContentOffset({ offset.x, high.y });
    tile();
}

void UITableView::removeAllVisible()
{
    // The map is emptied before the loop because enqueue calls the delegate, which then finds no
    // visible cell instead of one that is half removed.
    auto cells = std::exchange(m_visibleCells, {});
    for (const auto& [indexPath, cell] : cells)
        enqueue(indexPath, cell);
    for (auto& [section, view] : m_visibleHeaders)
        view->removeFromSuperview();
    for (auto& [section, view] : m_visibleFooters)
        view->removeFromSuperview();
    m_visibleHeaders.clear();
    m_visibleFooters.clear();
}

// Takes a cell off the table and pools it under its identifier; a cell without an identifier is
// not pooled. The delegate is told while the cell still has its index path and selected state.
// Only the cell is deselected: m_selected is untouched, so the row looks selected again when it
// scrolls back.
void UITableView::enqueue(const NSIndexPath& indexPath, const std::shared_ptr<UITableViewCell>& cell)
{
    cell->removeFromSuperview();
    cell->hideDeleteConfirmation();
    if (auto delegate = m_tableDelegate.lock())
        delegate->tableViewDidEndDisplayingCell(*this, *cell, indexPath);
    cell->m_indexPath.reset();
    cell->setSelected(false);
    if (!cell->reuseIdentifier().empty())
        m_reusePool[cell->reuseIdentifier()].push_back(cell);
}

// Lists the rows that meet a span of content heights, from top to bottom. With rows 44 high
// starting at 0, the span 44 to 100 gives rows 1 and 2; row 0 only touches the edge and is left
// out. Rows of no height are left out too, so tile makes no cells for them.
std::vector<NSIndexPath> UITableView::rowsBetween(double top, double bottom) const
{
    std::vector<NSIndexPath> rows;
    double base = sectionsTop();
    // The first section that ends below the top.
    auto first = std::upper_bound(m_sections.begin(), m_sections.end(), top - base,
        [](double y, const Section& section) { return y < section.top + section.height(); });
    for (auto it = first; it != m_sections.end(); ++it) {
        double rowsTop = base + it->top + it->headerHeight;
        if (rowsTop >= bottom)
            break;
        auto section = static_cast<int64_t>(it - m_sections.begin());
        for (int64_t row = it->rowBelow(top - rowsTop); row < it->rowCount(); ++row) {
            double rowTop = rowsTop + it->rowTop(row);
            double rowBottom = rowsTop + it->rowTop(row + 1);
            if (rowTop >= bottom)
                break;
            if (rowBottom > top && rowBottom > rowTop)
                rows.push_back({ section, row });
        }
    }
    return rows;
}

// A missing data source or a null answer is logged and replaced by a blank cell, so tile can rely
// on having a cell for each row.
std::shared_ptr<UITableViewCell> UITableView::makeCell(const NSIndexPath& indexPath)
{
    auto dataSource = m_dataSource.lock();
    auto cell = dataSource ? dataSource->tableViewCellForRowAtIndexPath(*this, indexPath) : nullptr;
    if (!cell) {
        NSLog("UITableView: the data source gave no cell for row %s", indexPath.describe().c_str());
        cell = std::make_shared<UITableViewCell>();
    }
    return cell;
}

// Brings the cells in line with the visible bounds. Cells that left are pooled before new rows are
// asked for, so the same scroll step can use them again. Rows that stay in view keep their cells.
void UITableView::tile()
{
    // Inside beginUpdates/endUpdates the data source already holds the new
    // rows while the geometry is the old one: a cell made now would show the
    // wrong row. endUpdates tiles.
    if (!m_loaded || m_tiling || m_updateDepth > 0)
        return;
    // A data source that scrolls or reloads from inside cellForRow must not
    // re-enter the tiling under way.
    m_tiling = true;
    std::shared_ptr<UIView> keep = shared_from_this();
    CGRect visible = bounds();
    placeBackgroundView();
    // Done before the rows are chosen: turning estimates into real heights can move rows into or
    // out of the visible part.
    if (measureRowsAbove(visible.maxY()))
        updateContentSize();
    auto rows = rowsBetween(visible.minY(), visible.maxY());
    std::set<NSIndexPath> wanted(rows.begin(), rows.end());
    // Taken out first, told after: the delegate hears of each while the
    // visible set is already consistent.
    std::vector<std::pair<NSIndexPath, std::shared_ptr<UITableViewCell>>> leaving;
    std::erase_if(m_visibleCells, [&](const auto& entry) {
        if (wanted.contains(entry.first))
            return false;
        leaving.push_back(entry);
        return true;
    });
    for (const auto& [indexPath, cell] : leaving) {
        if (m_swipedRow == indexPath)
            m_swipedRow.reset();
        enqueue(indexPath, cell);
    }
    auto delegate = m_tableDelegate.lock();
    for (const auto& indexPath : rows) {
        CGRect rect = rectForRowAtIndexPath(indexPath);
        auto found = m_visibleCells.find(indexPath);
        if (found != m_visibleCells.end()) {
            // A row that stayed may have moved or changed size, after an update above it for
            // instance. An equal frame is not set again.
            if (found->second->frame() != rect)
                found->second->setFrame(rect);
            continue;
        }
        auto cell = makeCell(indexPath);
        cell->m_indexPath = indexPath;
        cell->setFrame(rect);
        // A pooled cell was deselected on its way in, so the look is restored from m_selected,
        // which covers rows off screen as well.
        cell->setSelected(m_selected.contains(indexPath));
        // The cell joins m_visibleCells only further down, so during this call
        // cellForRowAtIndexPath does not find it yet.
        if (delegate)
            delegate->tableViewWillDisplayCell(*this, *cell, indexPath);
        // Cells go in at the bottom, just above the background view if there is one. Headers and
        // footers are added on top, so rows scroll beneath a pinned header.
        insertSubview(cell, backgroundView() ? 1 : 0);
        cell->layoutIfNeeded();
        m_visibleCells[indexPath] = cell;
    }
    tileSupplementaryViews(visible.minY(), visible.maxY());
    m_tiling = false;
}

// Keeps the header and footer views that are still in view, makes the missing ones and removes the
// rest. Views still in use move from the old maps to the new ones, so what remains in the old maps
// afterwards has left the screen.
void UITableView::tileSupplementaryViews(double top, double bottom)
{
    auto dataSource = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    std::map<int64_t, std::shared_ptr<UIView>> headers;
    std::map<int64_t, std::shared_ptr<UIView>> footers;
    double base = sectionsTop();
    auto first = std::upper_bound(m_sections.begin(), m_sections.end(), top - base,
        [](double y, const Section& section) { return y < section.top + section.height(); });
    auto realise = [&](std::map<int64_t, std::shared_ptr<UIView>>& old, std::map<int64_t, std::shared_ptr<UIView>>& now,
                       int64_t section, const CGRect& rect, bool header) {
        // An edge without height gets no view, and one that merely touches the visible part counts
        // as outside.
        if (rect.height() <= 0 || rect.maxY() <= top || rect.minY() >= bottom)
            return;
        std::shared_ptr<UIView> view;
        if (auto it = old.find(section); it != old.end()) {
            view = it->second;
            old.erase(it);
        } else {
            // The delegate's own view comes first; the title is asked for only if there is none.
            // With neither, the space stays empty and nothing is recorded, so the question is put
            // again at the next tiling.
            view = delegate ? (header ? delegate->tableViewViewForHeaderInSection(*this, section)
                                      : delegate->tableViewViewForFooterInSection(*this, section))
                            : nullptr;
            if (!view && dataSource) {
                auto title = header ? dataSource->tableViewTitleForHeaderInSection(*this, section)
                                    : dataSource->tableViewTitleForFooterInSection(*this, section);
                if (title)
                    view = std::make_shared<UITableViewHeaderFooterView>(*title);
            }
            if (!view)
                return;
            addSubview(view);
        }
        view->setFrame(rect);
        now[section] = view;
    };
    for (auto it = first; it != m_sections.end() && base + it->top < bottom; ++it) {
        auto section = static_cast<int64_t>(it - m_sections.begin());
        realise(m_visibleHeaders, headers, section, headerFrameInView(section, top), true);
        realise(m_visibleFooters, footers, section, rectForFooterInSection(section), false);
    }
    // Whatever realise did not take over is no longer visible. These views are not pooled; they
    // are made again when their section returns.
    for (auto& [section, view] : m_visibleHeaders)
        view->removeFromSuperview();
    for (auto& [section, view] : m_visibleFooters)
        view->removeFromSuperview();
    m_visibleHeaders = std::move(headers);
    m_visibleFooters = std::move(footers);
}

// The first layout is what loads a table nobody has reloaded yet. Later ones only take up a new
// size, without asking for counts again.
void UITableView::layoutSubviews()
{
    if (!m_loaded) {
        reloadData();
        return;
    }
    updateContentSize();
    tile();
}

void UITableView::contentOffsetDidChange()
{
    tile();
}

// Adds up the offsets from the outside in: a table header of 50, a section top of 100, a section
// header of 22 and a row top of 44 give a y of 216. An unknown row gives an empty rectangle, which
// scrollToRowAtIndexPath treats as having no row.
CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= numberOfSections())
        return {};
    const Section& section = m_sections[static_cast<size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= section.rowCount())
        return {};
    double y = sectionsTop() + section.top + section.headerHeight + section.rowTop(indexPath.row);
    return { 0, y, frame().width(), section.rowTop(indexPath.row + 1) - section.rowTop(indexPath.row) };
}

CGRect UITableView::rectForSection(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = m_sections[static_cast<size_t>(section)];
    return { 0, sectionsTop() + s.top, frame().width(), s.height() };
}

CGRect UITableView::rectForHeaderInSection(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = m_sections[static_cast<size_t>(section)];
    return { 0, sectionsTop() + s.top, frame().width(), s.headerHeight };
}

CGRect UITableView::rectForFooterInSection(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = m_sections[static_cast<size_t>(section)];
    // rowTop of the row count is the end of the last row, which is where the footer starts.
    return { 0, sectionsTop() + s.top + s.headerHeight + s.rowTop(s.rows), frame().width(), s.footerHeight };
}

CGRect UITableView::headerFrameInView(int64_t section, double visibleTop) const
{
    CGRect rect = rectForHeaderInSection(section);
    if (m_style != UITableViewStyle::Plain || rect.height() <= 0)
        return rect;
    // A plain table's header stays at the top while its section is in view,
    // pushed up by the end of the section.
    double pinned = std::min(visibleTop + contentInset().top, rectForSection(section).maxY() - rect.height());
    // Take a section from 100 to 400 with a header of 22 and no inset. A visible top of 50 leaves
    // the header at 100, 200 pins it at 200, and 390 gives 378, so that it ends together with its
    // section.
    rect.origin.y = std::max(rect.minY(), pinned);
    return rect;
}

// Looks for rows in a strip 0.001 points high. A point exactly on the border of two rows gives the
// lower one, since the upper row only touches the strip.
std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(const CGPoint& point) const
{
    auto rows = rowsBetween(point.y, point.y + 0.001);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// Finds just the cells now on the table; for a row scrolled out of view the answer is null even
// though the row exists.
std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) const
{
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

// Compares addresses among the visible cells, so a cell that is pooled or belongs to another table
// gives nothing.
std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell& cell) const
{
    for (const auto& [indexPath, visible] : m_visibleCells)
        if (visible.get() == &cell)
            return indexPath;
    return std::nullopt;
}

// The map is ordered by index path, so the rows come out from top to bottom.
std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const
{
    std::vector<NSIndexPath> rows;
    for (const auto& [indexPath, cell] : m_visibleCells)
        rows.push_back(indexPath);
    return rows;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() const
{
    std::vector<std::shared_ptr<UITableViewCell>> cells;
    for (const auto& [indexPath, cell] : m_visibleCells)
        cells.push_back(cell);
    return cells;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(int64_t section) const
{
    auto it = m_visibleHeaders.find(section);
    return it == m_visibleHeaders.end() ? nullptr : it->second;
}

// Moves the offset so that the row sits where asked. For a row from 400 to 444 in a view 300 high
// without insets, Top gives 400, Middle 272 and Bottom 144. None moves only as far as needed: from
// offset 0 it goes to 144, and a row already in full view causes no move.
void UITableView::scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated)
{
    if (!m_loaded)
        reloadData();
    // Rows with estimated heights are measured down to the row and a screen
    // below it, so it lands where asked.
    bool measured = false;
    // Repeated because measuring can shift the row itself, which moves the height to reach. The
    // loop ends when a pass has nothing left to ask.
    while (measureRowsAbove(rectForRowAtIndexPath(indexPath).maxY() + frame().height()))
        measured = true;
    if (measured)
        updateContentSize();
    // Read again after measuring, since the row may have moved. A row without height, or one that
    // does not exist, falls back to the header of its section, which lets callers scroll to an
    // empty section.
    CGRect rect = rectForRowAtIndexPath(indexPath);
    if (rect.height() <= 0 && indexPath.section >= 0 && indexPath.section < numberOfSections())
        rect = rectForHeaderInSection(indexPath.section);
    double height = frame().height();
    auto inset = contentInset();
    double y = contentOffset().y;
    switch (position) {
    case UITableViewScrollPosition::Top:
        y = rect.minY() - inset.top;
        break;
    case UITableViewScrollPosition::Middle:
        y = rect.minY() + rect.height() / 2 - height / 2;
        break;
    case UITableViewScrollPosition::Bottom:
        y = rect.maxY() - height + inset.bottom;
        break;
    case UITableViewScrollPosition::None:
        if (rect.minY() < y + inset.top)
            y = rect.minY() - inset.top;
        else if (rect.maxY() > y + height - inset.bottom)
            y = rect.maxY() - height + inset.bottom;
        break;
    }
    // Keeps the offset within its limits, so a row near the end asked for at Top may land lower
    // than the top edge.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({ contentOffset().x, y }, animated);
}

// With several rows selected this gives the topmost one, as the set is ordered by index path.
std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const
{
    if (m_selected.empty())
        return std::nullopt;
    return *m_selected.begin();
}

// Selection from code: the delegate hears nothing, unlike in cellTapped. A row off screen is still
// recorded in m_selected, and tile marks its cell when it appears. Unless several rows may be
// selected, the others are deselected first.
void UITableView::selectRowAtIndexPath(const NSIndexPath& indexPath, bool animated, UITableViewScrollPosition position)
{
    if (!m_allowsSelection || indexPath.section >= numberOfSections() || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return;
    if (!m_allowsMultipleSelection) {
        for (const auto& other : indexPathsForSelectedRows())
            if (other != indexPath)
                deselectRowAtIndexPath(other, animated);
    }
    m_selected.insert(indexPath);
    if (auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true, animated);
    if (position != UITableViewScrollPosition::None)
        scrollToRowAtIndexPath(indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated)
{
    m_selected.erase(indexPath);
    if (auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
}

// Deselection with the delegate involved. It may name another row or refuse with no row, in which
// case the selection stays; a row that is not selected is passed over without a message.
void UITableView::deselectByUser(const NSIndexPath& indexPath)
{
    auto delegate = m_tableDelegate.lock();
    auto target = delegate ? delegate->tableViewWillDeselectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target || !m_selected.contains(*target))
        return;
    deselectRowAtIndexPath(*target, false);
    if (delegate)
        delegate->tableViewDidDeselectRowAtIndexPath(*this, *target);
}

// Handles a tap by the user; false means only that the cell is not one of the visible ones, while
// true can also mean that nothing was selected. The delegate is asked about highlighting, then
// about selecting, and is told of the selection once the table's state is complete.
bool UITableView::cellTapped(const std::shared_ptr<UITableViewCell>& cell)
{
    auto indexPath = cell ? indexPathForCell(*cell) : std::nullopt;
    if (!indexPath)
        return false;
    std::shared_ptr<UIView> keep = shared_from_this();
    // A tap anywhere while a delete button shows only hides it.
    if (m_swipedRow) {
        hideSwipedRow();
        return true;
    }
    if (!m_allowsSelection || m_editing)
        return true;
    auto delegate = m_tableDelegate.lock();
    if (delegate && !delegate->tableViewShouldHighlightRowAtIndexPath(*this, *indexPath))
        return true;
    // Where several rows may be selected, a tap on a selected row turns it off and ends there.
    if (m_allowsMultipleSelection && m_selected.contains(*indexPath)) {
        deselectByUser(*indexPath);
        return true;
    }
    // The delegate may send the selection to another row, so its answer is checked against the
    // present counts before use.
    auto target = delegate ? delegate->tableViewWillSelectRowAtIndexPath(*this, *indexPath) : indexPath;
    if (!target || target->section >= numberOfSections() || target->row >= numberOfRowsInSection(target->section))
        return true;
    // The old selection goes only after the new one was accepted, so a refusal leaves it as it
    // was. A row tapped again is not deselected, but the delegate is told of its selection once
    // more.
    if (!m_allowsMultipleSelection) {
        for (const auto& other : indexPathsForSelectedRows())
            if (other != *target)
                deselectByUser(other);
    }
    m_selected.insert(*target);
    if (auto selected = cellForRowAtIndexPath(*target))
        selected->setSelected(true);
    if (delegate)
        delegate->tableViewDidSelectRowAtIndexPath(*this, *target);
    return true;
}

void UITableView::setEditing(bool editing, bool)
{
    hideSwipedRow();
    m_editing = editing;
}

// Shows the delete button on a visible row. It needs a data source that lets the row be edited
// and, if there is a delegate, the Delete style for it; otherwise the answer is false and nothing
// changes.
bool UITableView::swipeToDeleteRowAtIndexPath(const NSIndexPath& indexPath)
{
    auto cell = cellForRowAtIndexPath(indexPath);
    auto dataSource = m_dataSource.lock();
    if (!cell || !dataSource || !dataSource->tableViewCanEditRowAtIndexPath(*this, indexPath))
        return false;
    auto delegate = m_tableDelegate.lock();
    if (delegate && delegate->tableViewEditingStyleForRowAtIndexPath(*this, indexPath) != UITableViewCellEditingStyle::Delete)
        return false;
    // One row at most shows the button, so an earlier one is closed, and its end reported, before
    // the new row begins.
    hideSwipedRow();
    if (delegate)
        delegate->tableViewWillBeginEditingRowAtIndexPath(*this, indexPath);
    std::string title = delegate ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath) : "Delete";
    m_swipedRow = indexPath;
    // The table holds the cell and the cell is given this handler, so a strong reference in it
    // could keep the table alive in a circle.
    std::weak_ptr<UIView> weak = weak_from_this();
    cell->showDeleteConfirmation(title, [weak, indexPath] {
        auto self = std::static_pointer_cast<UITableView>(weak.lock());
        // Once the button was hidden or another row was swiped, a late press must not delete
        // anything.
        if (!self || self->m_swipedRow != indexPath)
            return;
        // The button is closed before the commit, while the index path still names this row; the
        // data source may delete the row in the next call.
        self->hideSwipedRow();
        if (auto source = self->m_dataSource.lock())
            source->tableViewCommitEditingStyle(*self, UITableViewCellEditingStyle::Delete, indexPath);
    });
    return true;
}

void UITableView::hideSwipedRow()
{
    if (!m_swipedRow)
        return;
    auto row = *m_swipedRow;
    // Cleared before the cell and the delegate are called, so a call back into this method returns
    // at once and the end is reported one time.
    m_swipedRow.reset();
    if (auto cell = cellForRowAtIndexPath(row))
        cell->hideDeleteConfirmation();
    if (auto delegate = m_tableDelegate.lock())
        delegate->tableViewDidEndEditingRowAtIndexPath(*this, row);
}

std::vector<std::string> UITableView::sectionIndexTitles() const
{
    // Asking the data source for its titles changes nothing of the table.
    auto dataSource = m_dataSource.lock();
    return dataSource ? dataSource->sectionIndexTitlesForTableView(const_cast<UITableView&>(*this)) : std::vector<std::string> {};
}

// Places the index titles as a column along the right edge, centred in the visible height. The
// rectangles are in content coordinates, so they move along with the scroll offset.
std::vector<CGRect> UITableView::sectionIndexTitleRects() const
{
    const size_t count = sectionIndexTitles().size();
    if (count == 0)
        return {};
    // What is seen: the bounds less the insets a bar or the keyboard takes.
    const CGRect seen = bounds();
    const double top = seen.minY() + contentInset().top;
    const double height = std::max(0.0, seen.height() - contentInset().top - contentInset().bottom);
    // Titles take their natural line height unless that would not fit, and then share the height
    // evenly: 40 titles in 480 points get at most 12 each. With a pitch of 16, 26 titles are 416
    // high and start 32 below the top.
    const double pitch = std::min(std::round(1.45 * kSectionIndexFontSize), height / double(count));
    double y = top + (height - pitch * double(count)) / 2;
    std::vector<CGRect> rects;
    for (size_t i = 0; i < count; ++i, y += pitch)
        rects.push_back({ seen.maxX() - kSectionIndexWidth, y, kSectionIndexWidth, pitch });
    return rects;
}

// Jumps without animation to the section the data source names for a title, placing it just below
// the top inset. An index without a title, or an answer that is no section of this table, gives
// false and leaves the offset alone.
bool UITableView::tapSectionIndex(int64_t index)
{
    auto titles = sectionIndexTitles();
    auto dataSource = m_dataSource.lock();
    if (!dataSource || index < 0 || index >= static_cast<int64_t>(titles.size()))
        return false;
    int64_t section = dataSource->tableViewSectionForSectionIndexTitle(*this, titles[static_cast<size_t>(index)], index);
    if (section < 0 || section >= numberOfSections())
        return false;
    CGRect rect = rectForSection(section);
    double y = std::clamp(rect.minY() - contentInset().top, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({ contentOffset().x, y });
    return true;
}

// Calls may be nested; the depth is counted and only the outermost endUpdates applies the changes.
void UITableView::beginUpdates()
{
    ++m_updateDepth;
}

void UITableView::endUpdates()
{
    // An end without a matching begin is ignored, which keeps the depth from falling below zero.
    if (m_updateDepth == 0)
        return;
    // m_pending is emptied before the work starts, so changes asked for by a callback during it
    // form a new update.
    if (--m_updateDepth == 0)
        applyUpdate(std::exchange(m_pending, {}));
}

// While a batch is open the changes stay in m_pending and are left for endUpdates.
void UITableView::applyUnlessBatching()
{
    // An update that names nothing changes nothing (only an empty batch asks
    // the heights again).
    if (m_updateDepth == 0 && !m_pending.empty())
        applyUpdate(std::exchange(m_pending, {}));
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation)
{
    // The member pointer picks the set that the paths join. Inserted paths use the numbering after
    // the update, whereas deleted and reloaded ones use the numbering before it.
    queueUpdate(&IndexPathUpdate::insertedRows, indexPaths);
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation)
{
    queueUpdate(&IndexPathUpdate::deletedRows, indexPaths);
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation)
{
    queueUpdate(&IndexPathUpdate::reloadedRows, indexPaths);
}

void UITableView::insertSections(const std::set<int64_t>& sections, UITableViewRowAnimation)
{
    queueUpdate(&IndexPathUpdate::insertedSections, sections);
}

void UITableView::deleteSections(const std::set<int64_t>& sections, UITableViewRowAnimation)
{
    queueUpdate(&IndexPathUpdate::deletedSections, sections);
}

void UITableView::reloadSections(const std::set<int64_t>& sections, UITableViewRowAnimation)
{
    // Sections to reload are named by their index before the update, as applyToSections looks them
    // up by the old number.
    queueUpdate(&IndexPathUpdate::reloadedSections, sections);
}

// Carries the table from the old data to the new while keeping cells, selection and known heights
// where it can. The data source must already hold the new data. If five rows lose two and gain
// one, it has to report four; on a mismatch the table reloads in full, which also drops the
// selection.
void UITableView::applyUpdate(const IndexPathUpdate& update)
{
    if (!m_loaded) {
        reloadData();
        return;
    }
    std::shared_ptr<UIView> keep = shared_from_this();
    auto dataSource = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    std::vector<int64_t> countsBefore;
    countsBefore.reserve(m_sections.size());
    // The old counts come from the stored sections, because the data source can only tell the new
    // ones by now.
    for (const auto& section : m_sections)
        countsBefore.push_back(section.rowCount());
    std::vector<int64_t> countsAfter;
    if (dataSource) {
        int64_t count = std::max<int64_t>(0, dataSource->numberOfSectionsInTableView(*this));
        countsAfter.reserve(static_cast<size_t>(count));
        for (int64_t s = 0; s < count; ++s)
            countsAfter.push_back(std::max<int64_t>(0, dataSource->tableViewNumberOfRowsInSection(*this, s)));
    }
    if (!dataSource || !update.matches(countsBefore, countsAfter)) {
        NSLog("UITableView: the row counts after an update do not match the rows inserted and deleted; reloading");
        reloadData();
        return;
    }
    // Done while the visible cells still carry their old index paths, by which the swiped cell is
    // found.
    hideSwipedRow();
    if (update.empty()) {
        // An empty batch is how a screen says heights changed: ask them all.
        m_sections = measureSections();
    } else {
        applyToSections(update, countsAfter, *dataSource, delegate.get());
    }
    // The cells are moved into a fresh map because old and new paths overlap: after row 1 is
    // deleted, row 2 becomes row 1. Changing the map in place could overwrite a cell not handled
    // yet. A cell whose row has no new place goes to the pool, and tile asks for what is missing.
    auto visible = std::exchange(m_visibleCells, {});
    for (const auto& [indexPath, cell] : visible) {
        auto moved = update.remap(indexPath);
        if (moved) {
            cell->m_indexPath = *moved;
            m_visibleCells[*moved] = cell;
        } else {
            enqueue(indexPath, cell);
        }
    }
    // The selection follows its rows to their new numbers, and rows without a new place drop out
    // of it.
    std::set<NSIndexPath> selected;
    for (const auto& indexPath : m_selected)
        if (auto moved = update.remap(indexPath))
            selected.insert(*moved);
    m_selected = std::move(selected);
    // Section numbers and titles may have changed, so headers and footers are removed here and
    // made again by tile.
    for (auto& [section, view] : m_visibleHeaders)
        view->removeFromSuperview();
    for (auto& [section, view] : m_visibleFooters)
        view->removeFromSuperview();
    m_visibleHeaders.clear();
    m_visibleFooters.clear();
    // Must come before the offset check, since the greatest offset follows from the content size.
    updateContentSize();
    CGPoint offset = contentOffset();
    CGPoint high = maximumContentOffset();
    if (offset.y > high.y && !isDragging())
        setContentOffset({ offset.x, high.y });
    tile();
}

void UITableView::applyToSections(const IndexPathUpdate& update, const std::vector<int64_t>& countsAfter,
    UITableViewDataSource& dataSource, UITableViewDelegate* delegate)
{
    // Only what the update names is asked again: inserted and reloaded
    // sections whole, inserted and reloaded rows, and the running sums from
    // the first changed row of a section on.
    const auto before = static_cast<int64_t>(m_sections.size());
    const auto after = static_cast<int64_t>(countsAfter.size());
    // For each new section, the old one it comes from, or -1 if it has to be measured whole. With
    // two old sections and one inserted at 0 this reads -1, 0, 1.
    std::vector<int64_t> sourceOf(static_cast<size_t>(after), -1);
    for (int64_t s = 0; s < before; ++s)
        if (auto moved = update.remapSection(s); moved && *moved < after && !update.reloadedSections.contains(s))
            sourceOf[static_cast<size_t>(*moved)] = s;
    // When just rows changed, the sections are edited where they are; otherwise a new list is
    // built and the kept ones are moved into it.
    const bool sameSections = update.deletedSections.empty() && update.insertedSections.empty() && update.reloadedSections.empty();
    std::vector<Section> sections;
    if (!sameSections)
        sections.reserve(static_cast<size_t>(after));
    // Starts past the end, meaning that no section needs a new top. Tops before the first changed
    // section stay valid.
    size_t firstMoved = static_cast<size_t>(after);
    for (int64_t s = 0; s < after; ++s) {
        const int64_t source = sourceOf[static_cast<size_t>(s)];
        const auto named = [&](const std::set<NSIndexPath>& rows, int64_t section) {
            return rows.lower_bound({ section, 0 }) != rows.lower_bound({ section + 1, 0 });
        };
        // Deletions and reloads are looked up under the old section number, insertions under the
        // new one.
        const bool rowsChanged = source >= 0
            && (named(update.deletedRows, source) || named(update.reloadedRows, source) || named(update.insertedRows, s));
        if (source != s || rowsChanged)
            firstMoved = std::min(firstMoved, static_cast<size_t>(s));
        if (source < 0) {
            Section fresh = measureSection(s, dataSource, delegate);
            if (sameSections)
                m_sections[static_cast<size_t>(s)] = std::move(fresh);
            else
                sections.push_back(std::move(fresh));
            continue;
        }
        Section& kept = m_sections[static_cast<size_t>(source)];
        if (rowsChanged) {
            // Its header and footer may speak of its rows.
            kept.headerHeight = sectionEdgeHeight(s, true, &dataSource, delegate);
            kept.footerHeight = sectionEdgeHeight(s, false, &dataSource, delegate);
            // Takes both section numbers: the old one to find deleted and reloaded rows, the new
            // one to find insertions and to ask the delegate for heights.
            remeasureRows(kept, source, s, countsAfter[static_cast<size_t>(s)], update, delegate);
        }
        if (!sameSections)
            sections.push_back(std::move(kept));
    }
    if (!sameSections)
        m_sections = std::move(sections);
    placeSections(m_sections, firstMoved);
}

// Two sections with seven rows in all in a grouped table add " sections=2 rows=7 grouped". The
// counts are the stored ones, so a table not loaded yet shows zeros.
std::string UITableView::describe() const
{
    std::string line = UIScrollView::describe();
    int64_t rows = 0;
    for (const auto& section : m_sections)
        rows += section.rowCount();
    line += " sections=" + std::to_string(m_sections.size()) + " rows=" + std::to_string(rows);
    if (m_style == UITableViewStyle::Grouped)
        line += " grouped";
    if (m_editing)
        line += " editing";
    return line;
}

}
