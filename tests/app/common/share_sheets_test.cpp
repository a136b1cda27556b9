/*
 * Drives the sliding share sheets through a window and a virtual clock: the action sheet with its
 * rows, footer and buttons, the icon grid, and the bottom panel that holds such a grid. A test
 * builds a view, shows it, reads its geometry or taps it, then advances the clock and drains the
 * run loop so that the closing animation can end and the view detaches. The expected positions
 * assume a screen of 320 x 568 points. The fixture switches process-wide state before each test
 * and puts it back afterwards.
 */
#include "app/common/share/action_sheet_view.h"
#include "app/common/share/share_footer_view.h"
#include "app/common/share/shared_bottom_view.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;

class ShareSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dispatch mode and clock are set before anything is shown, so that the animations a test
        // starts wait for its own advance calls and not for real time.
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        window->setFrame(platform::UIScreen::mainScreen().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The application, the main run loop and the dispatch mode are shared by the whole
        // process. Without this, work queued by one test could run in the next, and later suites
        // would stay in deterministic mode.
        platform::UIApplication::sharedApplication().reset();
        platform::RunLoop::main().resetForTesting();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
    }

    std::shared_ptr<ActionSheetView> sheetWithRows(int64_t rows)
    {
        // The row count is captured by value because the sheet calls this block long after the
        // helper has returned. Cell texts carry the zero-based row, so "行1" is the second row.
        return ActionSheetView::create([rows](int64_t) { return rows; }, [](UITableView&, const NSIndexPath& path) {
            auto cell = std::make_shared<UITableViewCell>();
            cell->textLabel()->setText("行" + std::to_string(path.row));
            return cell;
        });
    }

    std::shared_ptr<ShareFooterView> footer(std::vector<std::string> titles, std::vector<std::string> icons, int64_t perLine,
                                            std::vector<int64_t>* taps)
    {
        // The block keeps the raw pointer, so the vector must outlive the footer. A null pointer
        // means that taps are accepted but not recorded.
        return ShareFooterView::create({ 0, 0, 320, 90 }, titles, icons, perLine, [taps](int64_t index) {
            if (taps)
                taps->push_back(index);
        });
    }

    std::shared_ptr<platform::VirtualClock> clock;
    // Created with the fixture, before SetUp runs, and so new for each test.
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
};

TEST_F(ShareSheetTest, BodyHeightFromRowsFooterAndCancel)
{
    auto plain = sheetWithRows(1);
    plain->showInView(window);
    // One row at the default 44 points plus a fixed 44 + 10 gives 98.
    EXPECT_DOUBLE_EQ(plain->contentHeight(), 98);
    // The body sits flush with the bottom edge: 568 - 98 puts its top at 470. The final frame can
    // be read right after showing, without advancing the clock.
    EXPECT_DOUBLE_EQ(plain->contentView()->frame().origin.y, 568 - 98);
    EXPECT_DOUBLE_EQ(plain->alpha(), 1);
    EXPECT_EQ(plain->cancelButton()->currentTitle(), "关闭");

    auto withFooter = sheetWithRows(1);
    withFooter->addFooter([&] { return footer({ "微信推荐" }, { "share_platform_wechat" }, 5, nullptr); });
    withFooter->showInView(window);
    // The same 98 as the plain sheet plus the footer's own height of 90.
    EXPECT_DOUBLE_EQ(withFooter->contentHeight(), 188);

    // Different heights per row: the last one answered, times the rows.
    auto uneven = sheetWithRows(3);
    // Row 2 is asked last and answers 60, so the body is 3 * 60 + 54 = 234. Adding up the single
    // rows would give 30 + 30 + 60 + 54 = 174.
    uneven->setHeight([](UITableView&, const NSIndexPath& path) { return path.row == 2 ? 60.0 : 30.0; });
    uneven->showInView(window);
    EXPECT_DOUBLE_EQ(uneven->contentHeight(), 3 * 60 + 44 + 10);
}

TEST_F(ShareSheetTest, EveryWayOfClosingRunsTheDismissBlockOnce)
{
    // 0 taps the cancel button, 1 taps the close button, 2 calls dismiss directly.
    for (int way = 0; way < 3; ++way) {
        auto sheet = sheetWithRows(2);
        int dismissed = 0;
        sheet->addDismissBlock([&] { ++dismissed; });
        sheet->showInView(window);
        clock->advance(400ms);
        switch (way) {
        case 0:
            ASSERT_TRUE(sheet->cancelButton()->tap());
            break;
        case 1:
            ASSERT_TRUE(sheet->closeButton()->tap());
            break;
        default:
            sheet->dismiss();
            break;
        }
        // A second dismiss while the first is still animating must not run the block again, which
        // is what the count of one below checks.
        sheet->dismiss();
        EXPECT_EQ(dismissed, 1) << way;
        // The dismiss block has already run at this point, yet the sheet stays on its parent until
        // the animation ends. Code in the block can't rely on the sheet being gone.
        EXPECT_TRUE(sheet->superview()) << "removed when the animation ends";
        clock->advance(300ms);
        // Advancing the clock makes the end of the animation due; draining the run loop lets the
        // resulting work run before the parent is checked.
        platform::runUntilQuiet(1s);
        EXPECT_FALSE(sheet->superview()) << way;
        EXPECT_EQ(dismissed, 1);
    }
}

TEST_F(ShareSheetTest, SelectingARowLeavesTheSheetOpen)
{
    auto sheet = sheetWithRows(2);
    std::vector<int64_t> selected;
    sheet->addSelectionHandler([&](const NSIndexPath& path) { selected.push_back(path.row); });
    sheet->setCancelButtonTitle("取消");
    sheet->showInView(window);
    // Layout is forced first so that the rows are in place when one is looked up by its text.
    window->layoutIfNeeded();
    ASSERT_TRUE(platform::tapRowWithText("行1"));
    EXPECT_EQ(selected, (std::vector<int64_t> { 1 }));
    // Unlike the cancel and close buttons, a row only reports its index. A caller that wants the
    // sheet closed after a choice has to dismiss it.
    EXPECT_TRUE(sheet->superview());
    EXPECT_EQ(sheet->cancelButton()->currentTitle(), "取消");
}

TEST_F(ShareSheetTest, FooterGridRowsAndTaps)
{
    std::vector<int64_t> taps;
    // Five titles and four icon names give four icons.
    auto short_ = footer({ "a", "b", "c", "d", "e" }, { "1", "2", "3", "4" }, 5, &taps);
    EXPECT_EQ(short_->icons().size(), 4u);

    auto grid = ShareFooterView::create({ 0, 0, 320, 180 }, { "班级圈", "微信好友", "微信朋友圈", "QQ好友", "QQ空间", "新浪微博" },
                                        { "i0", "i1", "i2", "i3", "i4", "i5" }, 4, [&](int64_t index) { taps.push_back(index); });
    const auto& icons = grid->icons();
    ASSERT_EQ(icons.size(), 6u);
    // Four icons per line make each column 320 / 4 = 80 points wide, so index 3 starts at 240.
    // Index 4 wraps to x 0 on the second line, 90 points down, and index 5 follows at 80.
    EXPECT_DOUBLE_EQ(icons[3]->frame().origin.x, 240);
    EXPECT_DOUBLE_EQ(icons[4]->frame().origin.x, 0);
    EXPECT_DOUBLE_EQ(icons[4]->frame().origin.y, 90);
    EXPECT_DOUBLE_EQ(icons[5]->frame().origin.x, 80);
    // The grid does not scroll sideways: the content is the first row's width.
    EXPECT_DOUBLE_EQ(grid->scrollView()->contentSize().width, 320);
    // A 90-high icon shows a 45 x 45 picture.
    icons[0]->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(icons[0]->imageView()->frame().size.width, 45);
    EXPECT_DOUBLE_EQ(icons[0]->imageView()->frame().size.height, 45);
    EXPECT_EQ(icons[0]->imageView()->image()->name, "i0");

    // Taps report the index in the whole grid, not in the line: the second icon of the second line
    // is 5.
    ASSERT_TRUE(icons[5]->button()->tap());
    ASSERT_TRUE(icons[1]->button()->tap());
    EXPECT_EQ(taps, (std::vector<int64_t> { 5, 1 }));

    // An icon without a click block still accepts the tap.
    auto silent = ShareIconView::create("x", "y", nullptr, { 0, 0, 90, 90 });
    EXPECT_TRUE(silent->button()->tap());
}

TEST_F(ShareSheetTest, BottomPanelOperationsByOwnership)
{
    struct Case {
        bool mine;
        const char* left;
        const char* identifier;
    };
    // Ownership decides the left operation and the identifier it reports; the right one is "收藏" in
    // both cases.
    const Case cases[] = { { true, "删除", "delete_shareBottomView" }, { false, "举报", "report_shareBottomView" } };
    for (const auto& c : cases) {
        auto panel = SharedBottomView::initOfMine(c.mine);
        std::vector<std::string> reported;
        panel->operateViewClickBlock = [&](const std::string& identifier) { reported.push_back(identifier); };
        panel->show();
        EXPECT_EQ(panel->operateTitleArray(), (std::vector<std::string> { c.left, "收藏" }));
        // Tag 100 marks the left operation. The lookup yields a plain view, hence the cast before
        // its title and button can be used.
        auto left = std::dynamic_pointer_cast<ShareIconView>(panel->operateView()->viewWithTag(100));
        ASSERT_TRUE(left);
        EXPECT_EQ(left->title(), c.left);
        // 160 is the middle of the screen, so the left operation starts 90 points before it, at
        // 70.
        EXPECT_DOUBLE_EQ(left->frame().origin.x, 160 - 90);
        ASSERT_TRUE(left->button()->tap());
        // The block gets the identifier and not the displayed title.
        EXPECT_EQ(reported, (std::vector<std::string> { c.identifier }));
        // No dismiss call is made here: the tap itself starts the closing.
        clock->advance(300ms);
        platform::runUntilQuiet(1s);
        EXPECT_FALSE(panel->superview());
    }
    auto other = SharedBottomView::initWithBottomOperateArray({ "whatever" });
    // The passed array does not choose the operations. The result is the report and collect pair,
    // as for a panel that is not the user's own.
    EXPECT_EQ(other->operateViewArray(), (std::vector<std::string> { "report_shareBottomView", "collect_shareBottomView" }));
}

TEST_F(ShareSheetTest, BottomPanelRisesByItsHeightAndEntriesClose)
{
    auto panel = SharedBottomView::initOfMine(false);
    EXPECT_DOUBLE_EQ(panel->offsetY(), 366);
    // Before it is shown the content waits just below the screen, at y 568. Showing lifts it by
    // offsetY, to 568 - 366 = 202, and its height equals that offset.
    EXPECT_DOUBLE_EQ(panel->contentView()->frame().origin.y, 568);
    panel->show();
    EXPECT_DOUBLE_EQ(panel->contentView()->frame().origin.y, 568 - 366);
    EXPECT_DOUBLE_EQ(panel->contentView()->frame().size.height, 366);
    EXPECT_EQ(panel->iconView()->icons().size(), 6u);
    // No share block set: a tap still closes.
    ASSERT_TRUE(panel->iconView()->icons()[2]->button()->tap());
    clock->advance(300ms);
    platform::runUntilQuiet(1s);
    EXPECT_FALSE(panel->superview());

    auto shared = SharedBottomView::initOfMine(true);
    std::vector<int64_t> indexes;
    shared->shareBtnClickBlock = [&](int64_t index) { indexes.push_back(index); };
    shared->show();
    ASSERT_TRUE(shared->iconView()->icons()[0]->button()->tap());
    // The share block runs within the tap, before the clock moves, so it does not wait for the
    // closing animation.
    EXPECT_EQ(indexes, (std::vector<int64_t> { 0 }));
}

// Nothing keeps a sheet or a panel but the view it lies on: a sheet left open
// does not keep its screen, and a closing panel whose window let go of it
// does not keep itself through its animation.
TEST_F(ShareSheetTest, ASheetOrPanelLetGoOfIsReleased)
{
    std::weak_ptr<platform::UIView> host;
    std::weak_ptr<ActionSheetView> sheetGone;
    {
        // A plain view is the host because this scope holds its one strong reference. When the
        // scope ends, a reference cycle between sheet and host would keep both weak pointers
        // alive.
        auto view = std::make_shared<platform::UIView>(platform::CGRect(0, 0, 320, 568));
        auto sheet = sheetWithRows(2);
        sheet->showInView(view);
        clock->advance(400ms);
        ASSERT_EQ(sheet->superview(), view);
        host = view;
        sheetGone = sheet;
    }
    EXPECT_TRUE(host.expired());
    EXPECT_TRUE(sheetGone.expired());

    auto panel = SharedBottomView::initOfMine(true);
    panel->show();
    // The tap starts the closing and the clock is not advanced, so the animation is still pending
    // when the panel loses its parent and its last owner. A strong reference in that animation
    // would keep the panel alive.
    ASSERT_TRUE(panel->iconView()->icons()[0]->button()->tap());
    std::weak_ptr<SharedBottomView> closing = panel;
    panel->removeFromSuperview();
    panel.reset();
    EXPECT_TRUE(closing.expired());
}

}
}
