/*
 * Builds the sheet, sizes it from the caller's blocks and runs its opening and closing animations.
 * Loading the table makes it ask for row count and heights; those answers are stored and give the
 * body height that layoutSubviews uses. One flag, m_shown, decides whether the body stands at the
 * bottom edge or far below it, so both animations just change the flag and lay out again. Every
 * way of closing meets in cancelAction, which runs once.
 */
#include "app/common/share/action_sheet_view.h"

#include "kit/colors.h"

#include "platform/ui/animation.h"
#include "platform/ui/control.h"
#include "platform/ui/table_view_cell.h"

namespace sprout {

namespace {

// The system's grouped-table background.
const UIColor kSheetGroupedBackground = kGroupedTableBackgroundColor;
// Added to the view's height for the hidden position: in a view 800 high the hidden body starts at
// 1800, well out of sight.
constexpr double kSheetHiddenDrop = 1000;

}

std::shared_ptr<ActionSheetView> ActionSheetView::create(RowsBlock rows, CellsBlock cells)
{
    auto sheet = std::make_shared<ActionSheetView>();
    sheet->m_rows = std::move(rows);
    sheet->m_cells = std::move(cells);
    sheet->m_footerHeight = 0;
    // Has to follow make_shared: initialize calls shared_from_this, which does not work inside a
    // constructor.
    sheet->initialize();
    return sheet;
}

std::shared_ptr<ActionSheetView> ActionSheetView::self()
{
    return std::static_pointer_cast<ActionSheetView>(shared_from_this());
}

void ActionSheetView::initialize()
{
    setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.3));
    m_contentView = std::make_shared<platform::UIView>();
    addSubview(m_contentView);
    // The sheet owns both buttons and they own this handler, so a strong capture would be a cycle
    // that keeps the sheet alive.
    std::weak_ptr<ActionSheetView> weak = self();
    auto close = [weak](platform::UIControl&) {
        if (auto sheet = weak.lock())
            sheet->cancelAction();
    };
    m_closeButton = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_closeButton->setAccessibilityIdentifier("actionSheetClose");
    m_closeButton->addTarget(close, platform::UIControlEventTouchUpInside);
    addSubview(m_closeButton);

    m_tableView = std::make_shared<UITableView>();
    m_tableView->setDataSource(std::weak_ptr<platform::UITableViewDataSource>(self()));
    m_tableView->setDelegate(std::weak_ptr<platform::UITableViewDelegate>(self()));
    // The table's frame is made as tall as its rows and footer, so there is nothing to scroll.
    m_tableView->setScrollEnabled(false);
    m_tableView->setBackgroundColor(UIColor::clearColor());
    m_contentView->addSubview(m_tableView);

    m_cancelBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_cancelBtn->setTitle("关闭", platform::UIControlStateNormal);
    m_cancelBtn->setTitleColor(kAccentColor, platform::UIControlStateNormal);
    m_cancelBtn->setBackgroundColor(kSheetGroupedBackground);
    m_cancelBtn->addTarget(close, platform::UIControlEventTouchUpInside);
    m_contentView->addSubview(m_cancelBtn);
}

void ActionSheetView::addFooter(const FooterBlock& footer)
{
    if (!footer)
        return;
    auto view = footer();
    m_tableView->setTableFooterView(view);
    // The height is read once, here, so the footer view needs its final frame when the block
    // returns it. A null view removes the footer and counts as 0.
    m_footerHeight = view ? view->frame().size.height : 0;
    setNeedsLayout();
}

void ActionSheetView::setCancelButtonTitle(const std::string& title)
{
    m_cancelBtn->setTitle(title, platform::UIControlStateNormal);
}

double ActionSheetView::contentHeight() const
{
    // Uses one height for all rows. Three rows of 44 with a footer of 100 give 132 + 100 + 44 + 10
    // = 286.
    return static_cast<double>(m_rowCount) * m_cellHeight + m_footerHeight + kCancelHeight + kTopGap;
}

void ActionSheetView::layoutSubviews()
{
    // While shown, the sheet takes the size of the view it covers, so a new layout follows a
    // resize; without that view it uses its own bounds.
    auto refer = m_referView.lock();
    const auto size = refer ? refer->bounds().size : bounds().size;
    if (refer)
        setFrame({ 0, 0, size.width, size.height });
    const double height = contentHeight();
    const double top = m_shown ? size.height - height : size.height + kSheetHiddenDrop;
    m_contentView->setFrame({ 0, top, size.width, height });
    // Covers just the dimmed area above the body. The limits matter at both ends: a hidden top of
    // 1800 in a view of 800 gives 800, and a body taller than the view, with a negative top, gives
    // 0.
    m_closeButton->setFrame({ 0, 0, size.width, std::max(0.0, std::min(top, size.height)) });
    m_tableView->setFrame({ 0, kTopGap, size.width, height - kTopGap - kCancelHeight });
    m_cancelBtn->setFrame({ 0, height - kCancelHeight, size.width, kCancelHeight });
}

void ActionSheetView::showInView(const std::shared_ptr<platform::UIView>& view)
{
    if (!view)
        return;
    m_referView = view;
    setAlpha(0);
    view->addSubview(self());
    // The rows answer their count and heights when the table loads.
    m_tableView->reloadData();
    // The first layout puts the body at its hidden place without animation; the second, inside the
    // animation, moves it up. Without the first there would be no defined start to slide from. The
    // table is reloaded before both because the body height depends on its answers.
    m_shown = false;
    layoutSubviews();
    m_shown = true;
    auto sheet = self();
    platform::UIViewAnimation::animateWithDuration(kShowSeconds, 0, 0, [sheet] {
        sheet->setAlpha(1);
        sheet->layoutSubviews();
    });
}

void ActionSheetView::dismiss()
{
    cancelAction();
}

void ActionSheetView::cancelAction()
{
    // A second tap during the slide down is ignored, so the dismiss block is not run twice.
    if (m_closing)
        return;
    m_closing = true;
    if (m_dismissBlock)
        m_dismissBlock();
    auto sheet = self();
    std::weak_ptr<ActionSheetView> closing = sheet;
    // The sheet keeps its animations: a completion holding the sheet would
    // keep it for ever if the animation never ends.
    platform::UIViewAnimation::animateWithDuration(kDismissSeconds, 0, 0, [sheet] {
        sheet->m_shown = false;
        sheet->setAlpha(0);
        sheet->layoutSubviews();
    }, [closing](bool) {
        if (auto gone = closing.lock()) {
            gone->removeFromSuperview();
            // Released only after the slide, since layoutSubviews still needs this view's size to
            // place the body while closing.
            gone->m_referView.reset();
        }
    });
}

int64_t ActionSheetView::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    // A negative count from the block is taken as 0. The result is kept for contentHeight.
    m_rowCount = m_rows ? std::max<int64_t>(0, m_rows(section)) : 0;
    return m_rowCount;
}

std::shared_ptr<UITableViewCell> ActionSheetView::tableViewCellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath)
{
    auto cell = m_cells ? m_cells(tableView, indexPath) : nullptr;
    // The table needs a cell for each row, so a missing block or a null answer yields a blank one.
    return cell ? cell : std::make_shared<UITableViewCell>();
}

double ActionSheetView::tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath)
{
    // The last height asked for is the one contentHeight multiplies by the row count, so rows are
    // expected to be equally tall.
    m_cellHeight = m_height ? m_height(tableView, indexPath) : kDefaultRowHeight;
    return m_cellHeight;
}

void ActionSheetView::tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath&)
{
    cell.setBackgroundColor(UIColor::whiteColor().colorWithAlphaComponent(0.95));
}

void ActionSheetView::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath)
{
    if (m_selectionHandler)
        m_selectionHandler(indexPath);
    tableView.deselectRowAtIndexPath(indexPath, true);
}

}
