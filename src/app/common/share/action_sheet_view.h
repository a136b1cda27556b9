#pragma once

#include "platform/ui/forward.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// A sheet that slides up from the bottom of a view over a dimmed
// background: the caller's rows (from blocks), an optional footer (often a
// ShareFooterView) and a cancel button ("关闭" unless set). The cancel
// button, a tap on the dimmed area and dismiss() close it: the dismiss block
// runs first, then the body slides down over 0.3 s and the sheet is removed.
// Selecting a row does not close it; the caller's handler does that when it
// wants. Made for one showing. Main thread only.
class ActionSheetView : public platform::UIView, public platform::UITableViewDataSource, public platform::UITableViewDelegate {
public:
    using RowsBlock = std::function<int64_t(int64_t section)>;
    using CellsBlock = std::function<std::shared_ptr<platform::UITableViewCell>(platform::UITableView&, const platform::NSIndexPath&)>;
    using HeightBlock = std::function<double(platform::UITableView&, const platform::NSIndexPath&)>;
    using SelectionHandler = std::function<void(const platform::NSIndexPath&)>;
    using FooterBlock = std::function<std::shared_ptr<platform::UIView>()>;
    using DismissBlock = std::function<void()>;

    static constexpr double kCancelHeight = 44;
    static constexpr double kTopGap = 10;
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kShowSeconds = 0.35;
    static constexpr double kDismissSeconds = 0.3;

    static std::shared_ptr<ActionSheetView> create(RowsBlock rows, CellsBlock cells);
    ActionSheetView() = default;

    void setHeight(HeightBlock height) { m_height = std::move(height); }
    void addSelectionHandler(SelectionHandler handler) { m_selectionHandler = std::move(handler); }
    // Calls the block at once; its view becomes the footer below the rows.
    void addFooter(const FooterBlock& footer);
    void addDismissBlock(DismissBlock block) { m_dismissBlock = std::move(block); }
    void setCancelButtonTitle(const std::string& title);
    void showInView(const std::shared_ptr<platform::UIView>& view);
    void dismiss();
    void cancelAction();

    // The body's height: rows x last row height + footer + 44 + 10.
    double contentHeight() const;
    bool isShown() const { return m_shown; }
    const std::shared_ptr<platform::UIView>& contentView() const { return m_contentView; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::UIButton>& cancelButton() const { return m_cancelBtn; }
    const std::shared_ptr<platform::UIButton>& closeButton() const { return m_closeButton; }

    void layoutSubviews() override;
    std::string className() const override { return "ActionSheetView"; }

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell& cell, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

private:
    void initialize();
    std::shared_ptr<ActionSheetView> self();

    RowsBlock m_rows;
    CellsBlock m_cells;
    HeightBlock m_height;
    SelectionHandler m_selectionHandler;
    DismissBlock m_dismissBlock;
    int64_t m_rowCount { 0 };
    double m_cellHeight { kDefaultRowHeight };
    double m_footerHeight { 0 };
    // The view holds the sheet while it is shown: held weakly here, or a
    // sheet left open would keep its screen for ever.
    std::weak_ptr<platform::UIView> m_referView;
    std::shared_ptr<platform::UIView> m_contentView;
    std::shared_ptr<platform::UIButton> m_closeButton;
    std::shared_ptr<platform::UIButton> m_cancelBtn;
    std::shared_ptr<platform::UITableView> m_tableView;
    bool m_shown { false };
    bool m_closing { false };
};

}
