#pragma once

#include "platform/ui/index_path.h"
#include "platform/ui/index_path_update.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view_cell.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sprout::platform {

class UITableView;

// The index paths of rows [begin, end) of a section: what a screen that
// appends a page hands to insertRowsAtIndexPaths.
std::vector<NSIndexPath> indexPathsForRows(int64_t section, int64_t begin, int64_t end);

// A height the table works out itself (headers and footers: shown only when
// there is a title or view for them in the plain style).
inline constexpr double UITableViewAutomaticDimension = -1;

enum class UITableViewStyle { Plain, Grouped };
enum class UITableViewScrollPosition { None, Top, Middle, Bottom };
enum class UITableViewRowAnimation { None, Fade, Right, Left, Top, Bottom, Middle, Automatic };
enum class UITableViewCellSeparatorStyle { None, SingleLine };
// The hairline between rows of a table that names no separator colour.
inline constexpr UIColor kDefaultSeparatorColor = UIColor::rgb(200, 199, 204);

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int64_t numberOfSectionsInTableView(UITableView&) { return 1; }
    virtual int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t /*section*/) { return 0; }
    // Null is a fault of the data source: the row then shows an empty cell.
    virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&) { return nullptr; }
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, int64_t) { return std::nullopt; }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(UITableView&, int64_t) { return std::nullopt; }
    // Rows can be swiped to delete only when this says so.
    virtual bool tableViewCanEditRowAtIndexPath(UITableView&, const NSIndexPath&) { return false; }
    virtual void tableViewCommitEditingStyle(UITableView&, UITableViewCellEditingStyle, const NSIndexPath&) { }
    virtual std::vector<std::string> sectionIndexTitlesForTableView(UITableView&) { return {}; }
    virtual int64_t tableViewSectionForSectionIndexTitle(UITableView&, const std::string& /*title*/, int64_t index) { return index; }
};

class UITableViewDelegate : public UIScrollViewDelegate {
public:
    // Asked once per row when the data is loaded, and for the rows an update
    // inserts or reloads; the table's rowHeight by default.
    virtual double tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath&);
    virtual double tableViewHeightForHeaderInSection(UITableView&, int64_t) { return UITableViewAutomaticDimension; }
    virtual double tableViewHeightForFooterInSection(UITableView&, int64_t) { return UITableViewAutomaticDimension; }
    virtual std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView&, int64_t) { return nullptr; }
    virtual std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView&, int64_t) { return nullptr; }
    virtual void tableViewWillDisplayCell(UITableView&, UITableViewCell&, const NSIndexPath&) { }
    virtual void tableViewDidEndDisplayingCell(UITableView&, UITableViewCell&, const NSIndexPath&) { }
    virtual bool tableViewShouldHighlightRowAtIndexPath(UITableView&, const NSIndexPath&) { return true; }
    // The row to select instead, or none to refuse the selection.
    virtual std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) { return indexPath; }
    virtual void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath&) { }
    virtual std::optional<NSIndexPath> tableViewWillDeselectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) { return indexPath; }
    virtual void tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath&) { }
    virtual UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&)
    {
        return UITableViewCellEditingStyle::Delete;
    }
    virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&, const NSIndexPath&) { return "Delete"; }
    virtual void tableViewWillBeginEditingRowAtIndexPath(UITableView&, const NSIndexPath&) { }
    virtual void tableViewDidEndEditingRowAtIndexPath(UITableView&, const std::optional<NSIndexPath>&) { }
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView&, const NSIndexPath&) { }
};

// A header or footer view of a section made from its title.
class UITableViewHeaderFooterView : public UIView {
public:
    explicit UITableViewHeaderFooterView(std::string title);
    const std::shared_ptr<UILabel>& textLabel() const { return m_textLabel; }
    void layoutSubviews() override;
    std::string className() const override { return "UITableViewHeaderFooterView"; }

private:
    std::shared_ptr<UILabel> m_textLabel;
};

// A scrolling list of rows in sections. Heights are asked for once per row
// when data is loaded and kept as running sums, so finding the rows in view
// costs a binary search whatever the row count. An update asks only the
// rows and sections it inserts or reloads (an empty beginUpdates/endUpdates
// asks every row again), and redoes the sums from its first changed row on. Only the rows in view have
// cells; a cell scrolled out is handed to the reuse pool of its identifier.
// The data loads on the first layout pass or reloadData().
class UITableView : public UIScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<UITableViewCell>(const std::string& reuseIdentifier)>;

    explicit UITableView(const CGRect& frame = {}, UITableViewStyle style = UITableViewStyle::Plain);
    ~UITableView() override;

    UITableViewStyle style() const { return m_style; }
    std::shared_ptr<UITableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    std::shared_ptr<UITableViewDelegate> tableDelegate() const { return m_tableDelegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<UITableViewDelegate> delegate);

    // Look and default sizes.
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height) { m_rowHeight = height; }
    // Above zero, a row's height is asked only when the row first comes into
    // view (or is scrolled to): until then it counts this much, so loading a
    // long list asks nothing of its rows. Zero (the default) asks every row
    // when the data loads. Set it before the data loads.
    double estimatedRowHeight() const { return m_estimatedRowHeight; }
    void setEstimatedRowHeight(double height) { m_estimatedRowHeight = std::max(0.0, height); }
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height) { m_sectionHeaderHeight = height; }
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height) { m_sectionFooterHeight = height; }
    UITableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style) { m_separatorStyle = style; }
    std::optional<UIColor> separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(std::optional<UIColor> color) { m_separatorColor = color; }
    UIEdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const UIEdgeInsets& inset) { m_separatorInset = inset; }
    // Above the first section and below the last; their heights are their
    // frames' heights when set.
    const std::shared_ptr<UIView>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<UIView> view);

    // Cells.
    void registerClass(CellFactory factory, const std::string& reuseIdentifier);
    template<typename Cell>
    void registerClass(const std::string& reuseIdentifier)
    {
        registerClass([](const std::string& identifier) { return std::make_shared<Cell>(UITableViewCellStyle::Default, identifier); },
            reuseIdentifier);
    }
    // A cell from the reuse pool, else a new one of the registered class,
    // else null.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The same, but the identifier must be registered: null only otherwise.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier, const NSIndexPath&);

    // Data.
    void reloadData();
    bool hasLoadedData() const { return m_loaded; }
    int64_t numberOfSections() const { return static_cast<int64_t>(m_sections.size()); }
    int64_t numberOfRowsInSection(int64_t section) const;
    // Updates: each names rows or sections of the data before (deletes and
    // reloads) or after (inserts) the change; between beginUpdates() and
    // endUpdates() they apply together. When the data source's counts do not
    // match the change, the fault is logged and the table reloads.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void insertSections(const std::set<int64_t>& sections, UITableViewRowAnimation animation);
    void deleteSections(const std::set<int64_t>& sections, UITableViewRowAnimation animation);
    void reloadSections(const std::set<int64_t>& sections, UITableViewRowAnimation animation);

    // Geometry, in content coordinates.
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath) const;
    CGRect rectForSection(int64_t section) const;
    CGRect rectForHeaderInSection(int64_t section) const;
    CGRect rectForFooterInSection(int64_t section) const;
    std::optional<NSIndexPath> indexPathForRowAtPoint(const CGPoint& point) const;

    // Where the header shows with the content scrolled to the visible top:
    // in the plain style it floats at the top while its section is in view.
    CGRect headerFrameInView(int64_t section, double visibleTop) const;

    // What is on screen.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath) const;
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell& cell) const;
    std::vector<NSIndexPath> indexPathsForVisibleRows() const;
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells() const;
    std::shared_ptr<UIView> headerViewForSection(int64_t section) const;
    void scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated);

    // Selection. The select and deselect calls do not tell the delegate,
    // as on the platform; a tap does.
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    std::optional<NSIndexPath> indexPathForSelectedRow() const;
    std::vector<NSIndexPath> indexPathsForSelectedRows() const { return { m_selected.begin(), m_selected.end() }; }
    void selectRowAtIndexPath(const NSIndexPath& indexPath, bool animated, UITableViewScrollPosition position);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);

    // Editing.
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated);
    // A finger's swipe to the left on the row: shows its delete button (the
    // delegate's confirmation title) when the data source lets the row be
    // edited; false otherwise. The row must be on screen.
    bool swipeToDeleteRowAtIndexPath(const NSIndexPath& indexPath);
    // The row whose delete button shows, if any.
    std::optional<NSIndexPath> swipedRow() const { return m_swipedRow; }

    // The section index at the right edge: its titles and a tap on one,
    // which scrolls that section to the top.
    std::vector<std::string> sectionIndexTitles() const;
    bool tapSectionIndex(int64_t index);
    // Where the index shows its titles, in order, in the table's own
    // coordinates: a column along the right edge of what is seen, the
    // titles one under the other, centred down it (closer together when
    // they would not fit). Empty without titles.
    std::vector<CGRect> sectionIndexTitleRects() const;
    static constexpr double kSectionIndexWidth = 15;
    static constexpr double kSectionIndexFontSize = 11;

    // A tap that reached a cell of this table: selects or deselects its row
    // by the rules (allowsSelection, should-highlight, will-select,
    // multiple selection toggles). True when the tap was taken.
    bool cellTapped(const std::shared_ptr<UITableViewCell>& cell);

    void layoutSubviews() override;
    std::string className() const override { return "UITableView"; }
    std::string describe() const override;

protected:
    void contentOffsetDidChange() override;

private:
    struct Section {
        double top { 0 };
        double headerHeight { 0 };
        double footerHeight { 0 };
        // Running sums of the measured rows' heights, the rows from the
        // first on: row r spans [rowTop(r), rowTop(r + 1)). The rows after
        // them (with an estimated row height only) count `estimate` each.
        std::vector<double> rowTops { 0 };
        int64_t rows { 0 };
        double estimate { 0 };
        int64_t rowCount() const { return rows; }
        int64_t measuredRows() const { return static_cast<int64_t>(rowTops.size()) - 1; }
        double rowTop(int64_t row) const
        {
            const int64_t measured = measuredRows();
            return row <= measured ? rowTops[static_cast<size_t>(row)] : rowTops.back() + static_cast<double>(row - measured) * estimate;
        }
        // The first row whose bottom is below y (rows count from the
        // section's first row), or rowCount() when none is.
        int64_t rowBelow(double y) const;
        double height() const { return headerHeight + rowTop(rows) + footerHeight; }
    };
    double sectionEdgeHeight(int64_t section, bool header, UITableViewDataSource* dataSource, UITableViewDelegate* delegate);
    void refreshEdgeViews();
    std::vector<Section> measureSections();
    Section measureSection(int64_t section, UITableViewDataSource& dataSource, UITableViewDelegate* delegate);
    double measureRow(const NSIndexPath& indexPath, UITableViewDelegate* delegate);
    static void placeSections(std::vector<Section>& sections, size_t from);
    void applyToSections(const IndexPathUpdate& update, const std::vector<int64_t>& countsAfter, UITableViewDataSource& dataSource,
        UITableViewDelegate* delegate);
    void remeasureRows(Section& section, int64_t oldSection, int64_t newSection, int64_t newCount, const IndexPathUpdate& update,
        UITableViewDelegate* delegate);
    void updateContentSize();
    // Asks the heights of the rows not measured yet that begin above y (in
    // content coordinates); true when any was asked.
    bool measureRowsAbove(double y);
    double sectionsTop() const;
    void tile();
    void tileSupplementaryViews(double top, double bottom);
    std::vector<NSIndexPath> rowsBetween(double top, double bottom) const;
    std::shared_ptr<UITableViewCell> makeCell(const NSIndexPath& indexPath);
    void enqueue(const NSIndexPath& indexPath, const std::shared_ptr<UITableViewCell>& cell);
    void removeAllVisible();
    void applyUpdate(const IndexPathUpdate& update);
    template<typename T, typename Values>
    void queueUpdate(std::set<T> IndexPathUpdate::*field, const Values& values)
    {
        (m_pending.*field).insert(values.begin(), values.end());
        applyUnlessBatching();
    }
    void applyUnlessBatching();
    void deselectByUser(const NSIndexPath& indexPath);
    void hideSwipedRow();

    UITableViewStyle m_style;
    std::weak_ptr<UITableViewDataSource> m_dataSource;
    std::weak_ptr<UITableViewDelegate> m_tableDelegate;
    double m_rowHeight { 44 };
    double m_estimatedRowHeight { 0 };
    double m_sectionHeaderHeight;
    double m_sectionFooterHeight;
    UITableViewCellSeparatorStyle m_separatorStyle { UITableViewCellSeparatorStyle::SingleLine };
    std::optional<UIColor> m_separatorColor;
    UIEdgeInsets m_separatorInset { 0, 15, 0, 0 };
    std::shared_ptr<UIView> m_tableHeaderView;
    std::shared_ptr<UIView> m_tableFooterView;
    std::map<std::string, CellFactory> m_factories;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> m_reusePool;
    bool m_loaded { false };
    std::vector<Section> m_sections;
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> m_visibleCells;
    std::map<int64_t, std::shared_ptr<UIView>> m_visibleHeaders;
    std::map<int64_t, std::shared_ptr<UIView>> m_visibleFooters;
    std::set<NSIndexPath> m_selected;
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };
    bool m_editing { false };
    std::optional<NSIndexPath> m_swipedRow;
    int m_updateDepth { 0 };
    IndexPathUpdate m_pending;
    bool m_tiling { false };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UITableView;
using platform::UITableViewCellSeparatorStyle;
using platform::UITableViewDataSource;
using platform::UITableViewDelegate;
using platform::UITableViewRowAnimation;
using platform::UITableViewStyle;
}
