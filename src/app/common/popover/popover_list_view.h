#pragma once

#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/index_path.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class PopoverListView;

// Rows of a popover list. Both methods are required.
class PopoverListDatasource {
public:
    virtual ~PopoverListDatasource() = default;
    virtual int64_t popoverListViewNumberOfRowsInSection(PopoverListView& popover, int64_t section) = 0;
    // Normally a cell from popover.dequeueReusablePopoverCellWithIdentifier,
    // made when that gives none.
    virtual std::shared_ptr<platform::UITableViewCell> popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
        const platform::NSIndexPath& indexPath)
        = 0;
};

// Row taps of a popover list; the handler normally calls popover.dismiss().
class PopoverListDelegate {
public:
    virtual ~PopoverListDelegate() = default;
    virtual void popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const platform::NSIndexPath& indexPath) = 0;
    virtual void popoverListViewDidDeselectRowAtIndexPath(PopoverListView&, const platform::NSIndexPath&) { }
};

// A rounded panel in the middle of the key window: a title in the accent
// colour over a table of the caller's rows, and optionally a done and a
// cancel button with a block each. Without buttons a dimmed full-screen
// layer lies behind it and closes it on a tap. Main thread only.
//
// Use (a chooser of children, classes, …):
//   auto popover = PopoverListView::initWithFrame({ 0, 0, width, height });
//   popover->titleName()->setText("选择孩子");
//   popover->setDatasource(self);   // held until the popover is dismissed
//   popover->setDelegate(self);     // held weakly
//   popover->setTag(1);             // to tell two popovers of a screen apart
//   popover->show();
// and in popoverListViewDidSelectRowAtIndexPath: act on the row, then
// popover.dismiss().
//
// The class switcher adds setCleanButtonOfBlock(markAllRead) right before
// show(): the rows must then be the current account's classes. The popover
// looks for unread class-group menu items of those classes on a background
// queue and, when there are any, adds the "全部标为已读" button; the size
// changes a moment after show(), around the same centre.
class PopoverListView : public platform::UIView,
                        public platform::UITableViewDataSource,
                        public platform::UITableViewDelegate {
public:
    using ButtonBlock = std::function<void()>;

    static constexpr double kTitleHeight = 40;
    static constexpr double kRowHeight = 48;
    static constexpr double kButtonHeight = 40;
    static constexpr double kCleanButtonHeight = 45;
    static constexpr const char* kCleanButtonTitle = "全部标为已读";

    static std::shared_ptr<PopoverListView> initWithFrame(const platform::CGRect& frame);
    explicit PopoverListView(const platform::CGRect& frame);

    const std::shared_ptr<platform::UITableView>& mainPopoverListView() const { return m_table; }
    const std::shared_ptr<platform::UILabel>& titleName() const { return m_titleName; }
    // Null until set up.
    const std::shared_ptr<platform::UIButton>& doneButton() const { return m_doneButton; }
    const std::shared_ptr<platform::UIButton>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<platform::UIButton>& cleanButton() const { return m_cleanButton; }
    // The dimmed layer of a popover without buttons, made by show().
    const std::shared_ptr<platform::UIControl>& controlForDismiss() const { return m_controlForDismiss; }

    std::shared_ptr<PopoverListDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PopoverListDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<PopoverListDatasource>& datasource() const { return m_datasource; }
    void setDatasource(std::shared_ptr<PopoverListDatasource> datasource) { m_datasource = std::move(datasource); }

    // Adds the dimmed layer (without buttons) and the popover to the key
    // window, centred, and fades it in over 0.35 s.
    void show();
    // Fades out over 0.35 s, then leaves the window and lets go of the data
    // source.
    void dismiss();

    std::shared_ptr<platform::UITableViewCell> dequeueReusablePopoverCellWithIdentifier(const std::string& identifier);
    std::shared_ptr<platform::UITableViewCell> popoverCellForRowAtIndexPath(const platform::NSIndexPath& indexPath) const;
    std::optional<platform::NSIndexPath> indexPathForSelectedRow() const;

    // Each call sets the title and the block; a press runs the block, then
    // closes the popover. With both buttons done is on the left half.
    void setDoneButtonWithTitle(const std::string& title, ButtonBlock block);
    void setCancelButtonTitle(const std::string& title, ButtonBlock block);
    // See the class comment; call show() right after it.
    void setCleanButtonOfBlock(ButtonBlock block);

    // 9 x 40-point glass images, stretchable between 4-point side caps and
    // 20-point top and bottom caps.
    static platform::UIImagePtr normalButtonBackgroundImage();
    static platform::UIImagePtr cancelButtonBackgroundImage();
    // Components are RGBA in 0..1, four per location.
    static platform::UIImagePtr glassButtonBackgroundImageWithGradientLocations(const std::vector<double>& locations,
        const std::vector<double>& components, size_t locationCount);

    // Table source and delegate.
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return kRowHeight; }
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 0.01; }
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override { return 0.01; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath) override;

    std::string className() const override { return "PopoverListView"; }

private:
    void initTheInterface();
    void refreshTheUserInterface();
    std::shared_ptr<platform::UIButton> makeGlassButton(platform::UIImagePtr background);
    void buttonWasPressed(const platform::UIButton& button);
    void applyUnreadScan(bool hasUnread, size_t classCount);
    void cleanBtnAction();
    void resizeKeepingCentre(double height);
    void setTableHeight(double height);

    std::shared_ptr<platform::UITableView> m_table;
    std::shared_ptr<platform::UILabel> m_titleName;
    std::shared_ptr<platform::UIButton> m_doneButton;
    std::shared_ptr<platform::UIButton> m_cancelButton;
    std::shared_ptr<platform::UIButton> m_cleanButton;
    std::shared_ptr<platform::UIControl> m_controlForDismiss;
    std::weak_ptr<PopoverListDelegate> m_delegate;
    std::shared_ptr<PopoverListDatasource> m_datasource;
    ButtonBlock m_doneBlock;
    ButtonBlock m_cancelBlock;
    ButtonBlock m_cleanBtnActionHandler;
    bool m_laidOut { false };
};

}
