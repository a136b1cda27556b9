#pragma once

#include "app/common/popover/popover_list_view.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/school_records.h"
#include "core/model/simple_class_model.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view_controller.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// The class switch's unread badges (the button and the popover rows) show
// min(count, 99) and hide at 0.
std::string classSwitchBadgeText(int64_t count);

// The list button of the class-group menu's bar, with a red unread badge of
// the other classes.
class SwitchClassButton : public platform::UIButton {
public:
    static constexpr const char* kImage = "icon_list";
    static constexpr double kBadgeSize = 17;

    static std::shared_ptr<SwitchClassButton> make(const platform::CGRect& frame);
    explicit SwitchClassButton(const platform::CGRect& frame);

    int64_t msgCount() const { return m_msgCount; }
    // Shows min(count, 99) at (width - 8, 5); hidden at 0.
    void setMsgCount(int64_t count);
    const std::shared_ptr<platform::UILabel>& msgCountLabel() const { return m_msgCountLabel; }

    std::string className() const override { return "SwitchClassButton"; }

private:
    std::shared_ptr<platform::UILabel> m_msgCountLabel;
    int64_t m_msgCount { 0 };
};

// A row of a class chooser: the class name (in the accent colour for the
// current class) and its unread badge. Shared by the choosers of classes.
class SwitchClassCellTableViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "identifier";

    static std::shared_ptr<SwitchClassCellTableViewCell> make(std::string reuseIdentifier = kReuseIdentifier);
    explicit SwitchClassCellTableViewCell(std::string reuseIdentifier);

    const std::shared_ptr<platform::UILabel>& classNameLabel() const { return m_classNameLabel; }
    const std::shared_ptr<platform::UILabel>& badgeLabel() const { return m_badgeLabel; }

    // Fills the row from a class; a null class shows an empty name and the
    // counts of class id 0.
    void configUI(const std::shared_ptr<SimpleClassModel>& cls);
    void configUI(const std::shared_ptr<ClassProfile>& cls);
    void configUI(std::string_view className, int64_t classId);

    std::string className() const override { return "SwitchClassCellTableViewCell"; }

private:
    std::shared_ptr<platform::UILabel> m_classNameLabel;
    std::shared_ptr<platform::UILabel> m_badgeLabel;
};

// Class switching for the class-group menu: the bar's list button (shown
// with two or more classes), its badge, and the popover of the account's
// classes with per-class counts and "全部标为已读". The menu owns it and
// calls createNavItem() when it loads; the switcher listens to the facade
// itself, rebuilding the button after each class change and taking the
// other classes' badge count. Main thread only.
class ClassSwitcher : public PopoverListDatasource,
                      public PopoverListDelegate,
                      public CloudManagerDelegate,
                      public std::enable_shared_from_this<ClassSwitcher> {
public:
    static constexpr const char* kPopoverTitle = "切换班级";

    // reloadMenu re-reads the menu's rows (after mark-all-read);
    // refreshTitle redraws the menu's title (after each rebuild).
    static std::shared_ptr<ClassSwitcher> make(std::weak_ptr<platform::UIViewController> menu,
        std::function<void()> reloadMenu, std::function<void()> refreshTitle);

    ~ClassSwitcher() override;
    ClassSwitcher(const ClassSwitcher&) = delete;
    ClassSwitcher& operator=(const ClassSwitcher&) = delete;

    const std::vector<std::shared_ptr<SimpleClassModel>>& classArray() const { return m_classArray; }
    // Null with fewer than two classes.
    const std::shared_ptr<SwitchClassButton>& switchButton() const { return m_switchButton; }
    // The popover on screen, if any.
    std::shared_ptr<PopoverListView> popover() const { return m_popover.lock(); }

    // Rebuilds the bar's right item from the account's classes (read on the
    // global queue).
    void createNavItem();
    // Opens the popover of classes.
    void changeClass();
    void didUpdateClassGroupMenuNotiCountExceptCurrentClass(int64_t count) override;
    void didCurrentClassChanged() override { createNavItem(); }

    int64_t popoverListViewNumberOfRowsInSection(PopoverListView& popover, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
        const platform::NSIndexPath& indexPath) override;
    void popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const platform::NSIndexPath& indexPath) override;

private:
    ClassSwitcher(std::weak_ptr<platform::UIViewController> menu, std::function<void()> reloadMenu,
        std::function<void()> refreshTitle);
    static std::vector<std::shared_ptr<SimpleClassModel>> readClasses();
    void installButton();

    std::weak_ptr<platform::UIViewController> m_menu;
    std::function<void()> m_reloadMenu;
    std::function<void()> m_refreshTitle;
    std::vector<std::shared_ptr<SimpleClassModel>> m_classArray;
    std::shared_ptr<SwitchClassButton> m_switchButton;
    std::weak_ptr<PopoverListView> m_popover;
};

}
