// The delete-or-report menus beside a touched point.

#include "app/common/media/delete_or_report_menu.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;

TEST(DeleteOrReportMenu, ShowsBesideThePointAndReportsTheRow)
{
    platform::UIApplication::sharedApplication().reset();
    auto clock = platform::VirtualClock::install();
    auto window = std::make_shared<platform::UIWindow>();
    window->makeKeyAndVisible();

    // The more button at (300, 100) in the window: the menu belongs 10 lower.
    auto more = std::make_shared<LumoTouchView>(platform::CGRect(300, 100, 40, 20));
    window->addSubview(more);
    std::vector<platform::CGPoint> points;
    more->logTouchInfo(platform::UITouch { more, { 12, 7 } });  // no block: nothing
    more->clickDeleteOrReportViewBlock = [&](double x, double y) { points.push_back({ x, y }); };
    // The point comes from the view's origin, 10 below it, and not from the touch: (12, 7) inside
    // the view would otherwise give 312 and 107.
    more->logTouchInfo(platform::UITouch { more, { 12, 7 } });
    EXPECT_EQ(points, (std::vector<platform::CGPoint> { { 300, 110 } }));

    auto menu = LumoPopoverView::initWithPoint({ 300, 110 }, { "删除", "举报" }, { "icon_delete_action", "icon_report_action" });
    // Before show the 75 x 35 menu is centred on the point: 300 - 37.5 = 262.5 and 110 - 17.5 =
    // 92.5. Once it has opened, its right edge is at the point, 300 - 75 = 225, at the same
    // height.
    EXPECT_EQ(menu->frame(), platform::CGRect(262.5, 92.5, 75, 35));
    std::vector<std::int64_t> chosen;
    menu->selectRowAtIndex = [&](std::int64_t row) { chosen.push_back(row); };
    menu->show();
    platform::RunLoop::main().runFor(300ms);
    EXPECT_EQ(menu->frame(), platform::CGRect(225, 92.5, 75, 35));
    EXPECT_EQ(menu->tableViewNumberOfRowsInSection(*menu->tableView(), 0), 2);
    // Kept in a variable of its own, as handerView gives null once a menu has closed and the
    // catcher's removal is still to be checked.
    auto catcher = menu->handerView();
    ASSERT_EQ(catcher->superview(), window);
    menu->tableViewDidSelectRowAtIndexPath(*menu->tableView(), platform::NSIndexPath::indexPathForRow(0, 0));
    platform::RunLoop::main().runFor(400ms);
    EXPECT_EQ(chosen, std::vector<std::int64_t> { 0 });
    EXPECT_EQ(catcher->superview(), nullptr);

    // A touch outside closes it without a choice.
    auto other = LumoPopoverView::initWithPoint({ 100, 100 }, { "举报" }, { "icon_report_action" });
    // Both menus write to the same list, so a size of 1 further down means this one added nothing
    // to the first one's choice.
    other->selectRowAtIndex = [&](std::int64_t row) { chosen.push_back(row); };
    other->show();
    other->handerView()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    platform::RunLoop::main().runFor(400ms);
    EXPECT_EQ(other->handerView(), nullptr);
    EXPECT_EQ(chosen.size(), 1u);

    // Once closed nothing holds a menu: each one shown would otherwise stay.
    std::weak_ptr<LumoPopoverView> released = other;
    other.reset();
    EXPECT_TRUE(released.expired());
    // The test's own hold on the catcher goes first, so that only an owner outside the test could
    // still keep the menu alive.
    catcher.reset();
    std::weak_ptr<LumoPopoverView> first = menu;
    menu.reset();
    EXPECT_TRUE(first.expired());

    LumoOpenMenu open;
    std::vector<bool> picks;
    open.buttonClick();  // no block: nothing
    // The flag last given to updateMenuButton sets both the label and the value the block gets:
    // true for 删除, false for 举报.
    open.lumoMenuSelectedItem = [&](bool isDelete) { picks.push_back(isDelete); };
    open.updateMenuButton(true);
    EXPECT_EQ(open.titleLabel()->text(), "删除");
    open.buttonClick();
    open.updateMenuButton(false);
    EXPECT_EQ(open.titleLabel()->text(), "举报");
    open.buttonClick();
    EXPECT_EQ(picks, (std::vector<bool> { true, false }));
    platform::UIApplication::sharedApplication().reset();
    // The main run loop is shared by the process, and the virtual clock was meant for this test
    // alone.
    platform::RunLoop::main().setClock(nullptr);
}

}
}
