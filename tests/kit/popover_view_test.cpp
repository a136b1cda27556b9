/*
 * Follows a PopoverView from its measured frame, through showing and picking, to the drawn arrow.
 * initWithPoint fixes the frame; the current title, sender, callback and border colour are set
 * before show puts the menu and its tap-catching handerView on the window. Opening and closing run
 * on a virtual clock, so tests advance it past the animation before they check the end state. A
 * menu can close by a tapped row, a tap outside or dismiss, and must then be released.
 */
#include "kit/popover_view.h"

#include "platform/foundation/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/drawing.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

struct ArrowPopoverFixture : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = VirtualClock::install();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    void SetUp() override
    {
        window->makeKeyAndVisible();
        UIImage::registerNamedImage("navigationbar_arrow_down", { 20, 20 });
        UIImage::registerNamedImage("icon_all", { 20, 20 });
        UIImage::registerNamedImage("icon_teacher", { 20, 20 });
    }
    void TearDown() override { UIImage::unregisterNamedImages(); }
    void advance(double seconds) { clock->advance(secondsToDuration(seconds)); }
    // The arguments 16 and 300 have to agree with the menu's own measuring, since widths are
    // compared exactly. No titles gives 0.
    static double widest(const std::vector<std::string>& titles)
    {
        double w = 0;
        for (const auto& t : titles)
            w = std::max(w, measureText(t, 16, 300).width);
        return w;
    }
};

}

TEST_F(ArrowPopoverFixture, WidthFromMeasuredTitlesIsClampedBetweenFiveAnd315)
{
    const std::vector<std::string> titles { "全部", "只看老师的" };
    struct Case {
        const char* name;
        CGPoint point;
        std::vector<std::string> images;
        double extra;
        bool icons;
    };
    // Icons are shown only with one for every title. One image for two titles counts as none, so
    // the width gets 50 instead of 85.
    const Case cases[] = {
        { "icons for every title", { 160, 64 }, { "a", "b" }, 85, true },
        { "fewer icons than titles", { 160, 64 }, { "a" }, 50, false },
        { "no icons", { 160, 64 }, {}, 50, false },
    };
    for (const auto& c : cases) {
        auto menu = PopoverView::initWithPoint(c.point, titles, c.images);
        EXPECT_DOUBLE_EQ(menu->frame().width(), widest(titles) + c.extra) << c.name;
        EXPECT_EQ(menu->showsImages(), c.icons) << c.name;
        EXPECT_DOUBLE_EQ(menu->frame().origin.x, 160 - menu->frame().width() / 2) << c.name;
        EXPECT_DOUBLE_EQ(menu->frame().origin.y, 64) << c.name;
    }

    // The menu is at least 50 wide, so centred on 20 it would start at -5 or less; it is moved to
    // 5. Around 310 it would end at 335 or more and is moved back to 315.
    auto left = PopoverView::initWithPoint({ 20, 64 }, titles, {});
    EXPECT_DOUBLE_EQ(left->frame().origin.x, 5);
    auto right = PopoverView::initWithPoint({ 310, 64 }, titles, {});
    EXPECT_DOUBLE_EQ(right->frame().origin.x + right->frame().width(), 315);

    auto three = PopoverView::initWithPoint({ 160, 64 }, { "a", "b", "c" }, {});
    EXPECT_DOUBLE_EQ(three->frame().height(), 144);
    // The table leaves 12 points on top and 2 on the other sides: 12 + 130 + 2 = 144.
    EXPECT_EQ(three->tableView()->frame(), CGRect(2, 12, three->frame().width() - 4, 130));
    auto none = PopoverView::initWithPoint({ 160, 64 }, {}, {});
    EXPECT_DOUBLE_EQ(none->frame().width(), 50);
}

TEST_F(ArrowPopoverFixture, OnlyTheTitlesAreTrimmedWhenFindingTheSelectedRow)
{
    struct Case {
        const char* name;
        std::vector<std::string> titles;
        std::string current;
        int64_t row;
    };
    // Row 0 is also the answer when nothing matches, so a blank in the current title looks the
    // same as picking the first row. In the last case both "b" and " b" match once trimmed, and
    // the earlier row wins.
    const Case cases[] = {
        { "trailing blank on the title", { "全部", "老师 " }, "老师", 1 },
        { "leading blank on the current title", { "全部", "老师" }, " 老师", 0 },
        { "no match", { "全部", "老师" }, "家长", 0 },
        { "first of two matches", { "a", "b", " b" }, "b", 1 },
    };
    for (const auto& c : cases) {
        auto menu = PopoverView::initWithPoint({ 160, 64 }, c.titles, {});
        menu->setCurrentTitle(c.current);
        EXPECT_EQ(menu->selectedRowForCurrentTitle(), c.row) << c.name;
    }
}

TEST_F(ArrowPopoverFixture, ShowsOnTheWindowWithTheSelectedRowAndReportsATappedRow)
{
    auto menu = PopoverView::initWithPoint({ 100, 64 }, { "全部", "老师" }, { "icon_all", "icon_teacher" });
    menu->setCurrentTitle("老师");
    auto sender = UIButton::buttonWithType(UIButtonType::Custom);
    menu->setSender(sender);
    std::vector<int64_t> picked;
    menu->selectRowAtIndex = [&](int64_t row) { picked.push_back(row); };
    menu->show();

    ASSERT_TRUE(menu->handerView());
    EXPECT_EQ(menu->handerView()->superview(), window);
    EXPECT_EQ(menu->handerView()->frame(), CGRect(0, 0, 320, 568));
    // The arrow's point as a fraction of the width, so the transform works around the arrow. A
    // frame from 20 to 220 would give (100 - 20) / 200 = 0.4.
    EXPECT_DOUBLE_EQ(menu->anchorPoint().x, (100 - menu->frame().origin.x) / menu->frame().width());
    EXPECT_DOUBLE_EQ(menu->anchorPoint().y, 0);
    window->layoutIfNeeded();
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(1, 0));
    auto cell = menu->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->textColor(), UIColor::whiteColor());
    ASSERT_TRUE(cell->imageView()->image());
    EXPECT_EQ(cell->imageView()->image()->name, "icon_teacher");
    advance(0.3);
    EXPECT_DOUBLE_EQ(menu->alpha(), 1);
    EXPECT_TRUE(menu->transform().isIdentity());

    // Kept aside because the menu lets go of its handerView when it closes.
    auto catcher = menu->handerView();
    EXPECT_TRUE(tapRowWithText("全部"));
    // The callback runs with the tap itself; only the removal waits for the closing animation.
    EXPECT_EQ(picked, std::vector<int64_t> { 0 });
    advance(0.31);
    EXPECT_FALSE(catcher->superview());
    ASSERT_TRUE(sender->imageForState(UIControlStateNormal));
    EXPECT_EQ(sender->imageForState(UIControlStateNormal)->name, "navigationbar_arrow_down");
}

TEST_F(ArrowPopoverFixture, ATapOutsideClosesAndResetsTheSenderButDismissWithoutAnimationDoesNot)
{
    auto outside = PopoverView::initWithPoint({ 100, 64 }, { "全部" }, {});
    auto sender = UIButton::buttonWithType(UIButtonType::Custom);
    outside->setSender(sender);
    outside->show();
    advance(0.3);
    EXPECT_TRUE(outside->handerView()->tap());
    advance(0.31);
    EXPECT_FALSE(outside->handerView());
    EXPECT_TRUE(sender->imageForState(UIControlStateNormal));

    auto quiet = PopoverView::initWithPoint({ 100, 64 }, { "全部" }, {});
    auto other = UIButton::buttonWithType(UIButtonType::Custom);
    quiet->setSender(other);
    quiet->show();
    quiet->dismiss(false);
    EXPECT_FALSE(quiet->handerView());
    // The view is gone without any clock time. The extra second gives a delayed change of the
    // sender's image a chance to show up.
    advance(1);
    EXPECT_FALSE(other->imageForState(UIControlStateNormal));
}

// The window holds a shown menu; once closed nothing does, however it was
// closed, so showing one menu after another does not pile them up.
TEST_F(ArrowPopoverFixture, AClosedMenuIsReleased)
{
    struct Case {
        const char* name;
        std::function<void(PopoverView&)> close;
    };
    const std::vector<Case> cases {
        { "row tapped", [](PopoverView& menu) { menu.tableViewDidSelectRowAtIndexPath(*menu.tableView(), NSIndexPath::indexPathForRow(0, 0)); } },
        { "tap outside", [](PopoverView& menu) { menu.handerView()->tap(); } },
        { "dismiss without animation", [](PopoverView& menu) { menu.dismiss(false); } },
    };
    for (const Case& c : cases) {
        // Watches without owning: the inner block drops the test's own pointer, so from there on
        // only the window keeps the menu alive.
        std::weak_ptr<PopoverView> released;
        {
            auto menu = PopoverView::initWithPoint({ 100, 64 }, { "全部", "老师" }, {});
            menu->selectRowAtIndex = [](int64_t) {};
            menu->show();
            advance(0.3);
            released = menu;
        }
        ASSERT_FALSE(released.expired()) << c.name << ": the window holds a menu while it is shown";
        // The pointer from lock() lives until the end of this statement, so the menu cannot be
        // destroyed in the middle of closing.
        c.close(*released.lock());
        advance(0.31);
        EXPECT_TRUE(released.expired()) << c.name;
        EXPECT_TRUE(window->subviews().empty()) << c.name;
    }
}

TEST_F(ArrowPopoverFixture, DrawsAnArrowTwentyWideAndTenHighAboveTheBody)
{
    auto menu = PopoverView::initWithPoint({ 100, 64 }, { "全部" }, {});
    menu->setBorderColor(UIColor::redColor());
    menu->show();
    window->layoutIfNeeded();
    auto drawing = menu->drawing();
    ASSERT_TRUE(drawing);
    double tipX = 100 - menu->frame().origin.x;
    std::vector<DrawOperation> curves;
    for (const auto& op : drawing->operations())
        if (op.name == "curveTo")
            curves.push_back(op);
    ASSERT_EQ(curves.size(), 2u);
    // The six numbers are two control points and the end point. The first curve rises to the tip
    // at height 0, the second falls to (tipX + 10, 10), which is half of the arrow's 20.
    EXPECT_EQ(curves[0].numbers, (std::vector<double> { tipX - 4, 10, tipX, 0, tipX, 0 }));
    EXPECT_EQ(curves[1].numbers, (std::vector<double> { tipX, 0, tipX + 4, 10, tipX + 10, 10 }));
}
