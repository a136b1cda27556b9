#pragma once

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// A small white menu with a curved arrow pointing at a point of the key
// window: one 44-point row per title, each with an icon when there are as
// many image names as titles. It lies on a clear full-screen button, so a
// tap outside the menu closes it. Main thread only.
//
// Use: make it with initWithPoint, set selectRowAtIndex, sender and
// currentTitle as needed, then show(). A tap on a row reports its index and
// closes the menu; closing with the animation puts the image
// "navigationbar_arrow_down" on the sender button.
class PopoverView : public platform::UIView,
                    public platform::UITableViewDataSource,
                    public platform::UITableViewDelegate {
public:
    using SelectRowBlock = std::function<void(int64_t index)>;

    static constexpr double kRowHeight = 44;
    // The menu stays between these x positions of the screen.
    static constexpr double kLeftLimit = 5;
    static constexpr double kRightLimit = 315;

    static std::shared_ptr<PopoverView> initWithPoint(const platform::CGPoint& point, std::vector<std::string> titles,
        std::vector<std::string> images);
    PopoverView() = default;

    const std::shared_ptr<platform::UITableView>& tableView();
    const std::vector<std::string>& titleArray() const { return m_titleArray; }
    const std::vector<std::string>& imageArray() const { return m_imageArray; }
    platform::CGPoint showPoint() const { return m_showPoint; }
    // The full-screen button the menu lies on while shown; null once closed.
    std::shared_ptr<platform::UIButton> handerView() const { return m_handerView.lock(); }
    platform::UIColor borderColor() const { return m_borderColor; }
    void setBorderColor(const platform::UIColor& color) { m_borderColor = color; }
    std::shared_ptr<platform::UIButton> sender() const { return m_sender.lock(); }
    void setSender(const std::shared_ptr<platform::UIButton>& sender) { m_sender = sender; }
    const std::string& currentTitle() const { return m_currentTitle; }
    void setCurrentTitle(std::string title) { m_currentTitle = std::move(title); }
    // The point the menu grows out of, as fractions of its size.
    platform::CGPoint anchorPoint() const { return m_anchorPoint; }
    // The row shown selected: the first title equal to currentTitle once the
    // title is trimmed of white space; row 0 when none is.
    int64_t selectedRowForCurrentTitle() const;
    // Whether the rows carry icons.
    bool showsImages() const { return !m_titleArray.empty() && m_imageArray.size() == m_titleArray.size(); }

    SelectRowBlock selectRowAtIndex;

    void show();
    void dismiss() { dismiss(true); }
    // Animated: shrinks and fades over 0.3 s, then leaves the window and
    // resets the sender's image. Not animated: leaves at once, the sender
    // untouched.
    void dismiss(bool animated);

    // Table source and delegate.
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return kRowHeight; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath) override;

    void drawRect(const platform::CGRect& rect) override;
    std::string className() const override { return "PopoverView"; }

private:
    platform::CGRect getViewFrame() const;
    platform::CGPoint tipInMenu() const;

    std::shared_ptr<platform::UITableView> m_tableView;
    std::vector<std::string> m_titleArray;
    std::vector<std::string> m_imageArray;
    platform::CGPoint m_showPoint;
    platform::CGPoint m_anchorPoint { 0.5, 0.5 };
    // The window holds the button and the button the menu: held weakly here,
    // or each menu shown would keep itself for ever.
    std::weak_ptr<platform::UIButton> m_handerView;
    platform::UIColor m_borderColor { platform::UIColor::whiteColor() };
    std::weak_ptr<platform::UIButton> m_sender;
    std::string m_currentTitle;
    int64_t m_selectedRow { 0 };
};

}
