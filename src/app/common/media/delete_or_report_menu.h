#pragma once

// The small delete-or-report menus of comment, show and topic rows: a more
// button that reports where it was touched (LumoTouchView), a black menu
// shown beside a point over the whole window that closes on any touch
// outside it (LumoPopoverView with LumoMenuCell rows), and a one-button
// delete or report variant (LumoOpenMenu). Main thread.

#include "platform/ui/control.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class LumoTouchView : public platform::UIButton {
public:
    explicit LumoTouchView(const platform::CGRect& frame = {});
    std::string className() const override { return "LumoTouchView"; }

    // Called with the button's own top-left corner in window coordinates,
    // 10 points lower: where its menu belongs.
    std::function<void(double x, double y)> clickDeleteOrReportViewBlock;

    void layoutSubviews() override;
    void touchesEnded(const std::vector<platform::UITouch>& touches) override;
    void logTouchInfo(const platform::UITouch& touch);

private:
    std::shared_ptr<platform::UIImageView> m_moreIcon;
};

class LumoMenuCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "menuCell";

    LumoMenuCell();
    std::string className() const override { return "LumoMenuCell"; }
    static std::shared_ptr<LumoMenuCell> cellWithTableView(platform::UITableView& tableView);

    void setImageAndTitle(platform::UIImagePtr image, const std::string& title);
    const std::shared_ptr<platform::UILabel>& titleLable() const { return m_titleLable; }
    const std::shared_ptr<platform::UIImageView>& iconView() const { return m_iconView; }

private:
    std::shared_ptr<platform::UIImageView> m_iconView;
    std::shared_ptr<platform::UILabel> m_titleLable;
};

class LumoPopoverView : public platform::UIView,
                        public platform::UITableViewDataSource,
                        public platform::UITableViewDelegate {
public:
    static constexpr double kWidth = 75;
    static constexpr double kHeight = 35;

    // Images must name at least as many pictures as there are titles; a
    // missing one shows no icon.
    static std::shared_ptr<LumoPopoverView> initWithPoint(platform::CGPoint point, std::vector<std::string> titles,
        std::vector<std::string> images);
    LumoPopoverView();
    std::string className() const override { return "LumoPopoverView"; }

    std::function<void(std::int64_t row)> selectRowAtIndex;

    platform::CGRect getViewFrame() const;
    void show();
    void dismiss() { dismiss(true); }
    void dismiss(bool animated);

    const platform::CGPoint& showPoint() const { return m_showPoint; }
    const std::vector<std::string>& titleArray() const { return m_titleArray; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    // The full-screen catcher the menu lies on while shown; null once closed.
    std::shared_ptr<platform::UIButton> handerView() const { return m_handerView.lock(); }

    std::int64_t tableViewNumberOfRowsInSection(platform::UITableView&, std::int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
        const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return kHeight; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;

private:
    platform::CGPoint m_showPoint {};
    std::vector<std::string> m_titleArray;
    std::vector<std::string> m_imageArray;
    std::shared_ptr<platform::UITableView> m_tableView;
    // The window holds the catcher and the catcher the menu: held weakly
    // here, or each menu shown would keep itself for ever.
    std::weak_ptr<platform::UIButton> m_handerView;
};

class LumoOpenMenu : public platform::UIView {
public:
    explicit LumoOpenMenu(const platform::CGRect& frame = {});
    std::string className() const override { return "LumoOpenMenu"; }

    // YES for delete.
    std::function<void(bool isDelete)> lumoMenuSelectedItem;

    void updateMenuButton(bool isDelete);
    void buttonClick();

    const std::shared_ptr<platform::UIButton>& button() const { return m_button; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }

private:
    std::shared_ptr<platform::UIButton> m_button;
    std::shared_ptr<platform::UIImageView> m_imageView;
    std::shared_ptr<platform::UILabel> m_titleLabel;
};

}
