/*
 * Drives PopoverListView, a titled list shown in the middle of a window, through showing, tapping
 * and closing. The fixture installs a virtual clock and deterministic dispatch, so animations wait
 * until a test advances the clock and queued work waits until the test runs it. make() hooks a
 * popover to one rows object that serves as both data source and delegate. The class switcher
 * tests call signInWithClasses() first, because the scan for unread items reads menu rows from the
 * store. After show() the tests check the layout, and where they follow a dismissal they advance
 * the clock until the view has left the window.
 */
#include "app/common/popover/popover_list_view.h"

#include "service/cloud_manager.h"
#include "service/cloud_manager_class_group.h"

#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/store/db_manager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

constexpr int64_t kPopoverMe = 600;
constexpr int64_t kPopoverFirstClass = 40;

// Rows of texts; a tapped row is noted and closes the popover.
struct PopoverRows : PopoverListDatasource, PopoverListDelegate {
    std::vector<std::string> texts;
    std::vector<int64_t> tapped;
    int64_t popoverListViewNumberOfRowsInSection(PopoverListView&, int64_t) override { return int64_t(texts.size()); }
    std::shared_ptr<UITableViewCell> popoverListViewCellForRowAtIndexPath(PopoverListView& popover, const NSIndexPath& indexPath) override
    {
        // A reused cell still carries the text of its former row, so the text is set after this
        // lookup whether the cell is new or not. The identifier has to match the one a new cell is
        // made with.
        auto cell = popover.dequeueReusablePopoverCellWithIdentifier("row");
        if (!cell)
            cell = UIView::make<UITableViewCell>(UITableViewCellStyle::Default, "row");
        cell->textLabel()->setText(texts.at(size_t(indexPath.row)));
        return cell;
    }
    void popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const NSIndexPath& indexPath) override
    {
        // Noted before the dismissal, since closing makes the popover let go of its data source.
        tapped.push_back(indexPath.row);
        popover.dismiss();
    }
};

struct PopoverListFixture : ::testing::Test {
    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    std::shared_ptr<PopoverRows> rows = std::make_shared<PopoverRows>();
    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();

    void SetUp() override
    {
        // Dispatch mode and clock are process-wide, so they are set before a popover exists and
        // undone in TearDown().
        setDispatchMode(DispatchMode::Deterministic);
        clock = VirtualClock::install();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Pending work runs out while the virtual clock and the deterministic mode are still in
        // force; the account, the application state and the clock are taken away only afterwards.
        ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(10)));
        manager.setCurrentAccount(nullptr);
        UIApplication::sharedApplication().reset();
        setDispatchMode(DispatchMode::Threaded);
        RunLoop::main().setClock(nullptr);
    }
    // Moves virtual time, so no test sleeps. By 0.35 the fade-in is complete, and the tests use
    // 0.36 to land past the end of a dismissal.
    void advance(double seconds) { clock->advance(secondsToDuration(seconds)); }

    // Buttons and the clean block are left to the caller; the tests set them before show().
    std::shared_ptr<PopoverListView> make(const CGRect& frame, const std::string& title)
    {
        auto popover = PopoverListView::initWithFrame(frame);
        popover->titleName()->setText(title);
        popover->setDatasource(rows);
        popover->setDelegate(rows);
        return popover;
    }

    // Signs in with `classes` classes; the classes listed in `unread` get a
    // menu row with an unread item.
    void signInWithClasses(int count, const std::vector<int> & unread)
    {
        // Built afresh on each call, so a test that loops over cases replaces the previous sign-in
        // instead of adding classes to it.
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = "POPOVER-SESSION";
        account->loginInfo->userId = kPopoverMe;
        account->loginInfo->isLogined = 1;
        db.saveAccountInfo(*account);
        rows->texts.clear();
        for (int i = 0; i < count; ++i) {
            auto cls = std::make_shared<SimpleClassModel>();
            // Ids run on from the first class, so index 2 becomes class 42. The names go into the
            // rows in the same order, which makes row i of the popover stand for class i.
            cls->classId = kPopoverFirstClass + i;
            cls->className = "班级" + std::to_string(i);
            account->classes.push_back(cls);
            rows->texts.push_back(cls->className);
        }
        manager.setCurrentAccount(account);
        (void)db.cleanTableData<ClassGroupMenu>();
        // The menu table has just been emptied, so rows of an earlier case cannot count as unread.
        // Classes without unread items get a row too, with a count of 0, so the scan has to look
        // at the count and not just at whether a row exists.
        for (int i = 0; i < count; ++i) {
            auto row = manager._loadClassGroupMenu(1, kPopoverFirstClass + i);
            // ASSERT returns from the enclosing function, which is why this helper has to return
            // void.
            ASSERT_TRUE(row);
            row->notificationCount = std::find(unread.begin(), unread.end(), i) != unread.end() ? 2 : 0;
            EXPECT_TRUE(db.saveData(*row));
        }
    }
};

}

TEST_F(PopoverListFixture, WithoutButtonsADimmedLayerClosesItOnATap)
{
    rows->texts = { "小明", "小红" };
    auto popover = make(CGRect(0, 0, 192, 300), "选择孩子");
    popover->show();
    // Asserted because the next lines dereference it: with no button on the popover, show() has to
    // supply this layer as the way to close it.
    ASSERT_TRUE(popover->controlForDismiss());
    EXPECT_EQ(popover->controlForDismiss()->superview(), window);
    EXPECT_EQ(popover->superview(), window);
    // The frame was given at the origin, so show() must have moved it to the middle of the 320 by
    // 568 window: 320 / 2 = 160 and 568 / 2 = 284. The table gets what the 40-point title leaves
    // of 300, which is 260.
    EXPECT_EQ(popover->center(), CGPoint(160, 284));
    EXPECT_EQ(popover->mainPopoverListView()->frame(), CGRect(0, 40, 192, 260));
    EXPECT_EQ(popover->titleName()->textColor(), UIColor::rgb(248, 102, 66));
    advance(0.35);
    EXPECT_DOUBLE_EQ(popover->alpha(), 1);

    EXPECT_TRUE(popover->controlForDismiss()->tap());
    EXPECT_EQ(popover->superview(), window) << "it leaves once the animation has finished";
    advance(0.36);
    EXPECT_FALSE(popover->superview());
    EXPECT_FALSE(popover->controlForDismiss()->superview());
    EXPECT_FALSE(popover->datasource()) << "the data source is let go";
}

TEST_F(PopoverListFixture, RowTapsReachTheDelegate)
{
    rows->texts = { "小明", "小红" };
    auto popover = make(CGRect(0, 0, 200, 300), "投稿到");
    popover->show();
    // Layout is forced so that the rows have their cells before one is looked up by its text.
    window->layoutIfNeeded();
    EXPECT_TRUE(tapRowWithText("小红"));
    EXPECT_EQ(rows->tapped, std::vector<int64_t> { 1 });
    advance(0.36);
    EXPECT_FALSE(popover->superview());
}

TEST_F(PopoverListFixture, ButtonsShareTheBottomRowAndCloseAfterTheirBlock)
{
    struct Case {
        const char* name;
        bool done;
        bool cancel;
        CGRect doneFrame;
        CGRect cancelFrame;
    };
    // The button row is 40 high and starts at 300 - 40 = 260. One button spans the full 200
    // points; two take 100 each, with done on the left. An empty frame stands for a button the
    // case does not have and is not compared.
    const Case cases[] = {
        { "done only", true, false, { 0, 260, 200, 40 }, {} },
        { "both", true, true, { 0, 260, 100, 40 }, { 100, 260, 100, 40 } },
        { "cancel only", false, true, {}, { 0, 260, 200, 40 } },
    };
    for (const auto& c : cases) {
        // The blocks hold this by reference, so it has to outlive the tap; inside the loop it also
        // starts empty for each case.
        std::vector<std::string> pressed;
        auto popover = make(CGRect(0, 0, 200, 300), "选择班级");
        if (c.done)
            popover->setDoneButtonWithTitle("确定", [&] { pressed.push_back("done"); });
        if (c.cancel)
            popover->setCancelButtonTitle("取消", [&] { pressed.push_back("cancel"); });
        popover->show();
        EXPECT_FALSE(popover->controlForDismiss()) << c.name;
        EXPECT_DOUBLE_EQ(popover->mainPopoverListView()->frame().height(), 220) << c.name;
        if (c.done) {
            EXPECT_EQ(popover->doneButton()->frame(), c.doneFrame) << c.name;
            ASSERT_TRUE(popover->doneButton()->backgroundImageForState(UIControlStateNormal)) << c.name;
        }
        if (c.cancel) {
            EXPECT_EQ(popover->cancelButton()->frame(), c.cancelFrame) << c.name;
        }
        // With both buttons present the cancel button is pressed, so the done block is exercised
        // by the first case.
        auto button = c.cancel ? popover->cancelButton() : popover->doneButton();
        EXPECT_TRUE(button->tap()) << c.name;
        EXPECT_EQ(pressed, std::vector<std::string> { c.cancel ? "cancel" : "done" }) << c.name;
        advance(0.36);
        EXPECT_FALSE(popover->superview()) << c.name;
    }
}

TEST_F(PopoverListFixture, GlassImagesAreStretchableGradients)
{
    auto normal = PopoverListView::normalButtonBackgroundImage();
    ASSERT_TRUE(normal && normal->bitmap);
    // The caps split the image at its middle, 9 / 2 = 4 across and 40 / 2 = 20 down, so stretching
    // leaves the rounded corners in shape.
    EXPECT_EQ(normal->size, CGSize(9, 40));
    EXPECT_EQ(normal->bitmap->leftCapWidth(), 4);
    EXPECT_EQ(normal->bitmap->topCapHeight(), 20);
    int mid = normal->bitmap->width() / 2;
    // Size and caps are in points while pixel() counts bitmap pixels, so row 40 lies near the
    // middle of the picture and not at its lower edge.
    EXPECT_EQ(normal->bitmap->pixel(mid, 4), (PixelColor { 172, 179, 194 })) << "a little below the top stop";
    EXPECT_EQ(normal->bitmap->pixel(mid, 40), (PixelColor { 87, 100, 130 })) << "the glass edge just below the middle";
    EXPECT_EQ(normal->bitmap->pixel(0, 0).alpha, 0) << "the corner lies outside the rounded rectangle";
    auto cancel = PopoverListView::cancelButtonBackgroundImage();
    EXPECT_NE(cancel->bitmap->pixel(mid, 40), normal->bitmap->pixel(mid, 40));
}

TEST_F(PopoverListFixture, ClassSwitcherScansTheStoreForUnreadItemsAndSizesItself)
{
    struct Case {
        const char* name;
        int classes;
        // Indexes into the classes, not ids. Where one is listed it is the last class, so a scan
        // that gave up after the first rows would miss it.
        std::vector<int> unread;
        double height;
        double tableHeight;
        bool button;
        bool bounces;
    };
    // A 568-point screen: the switcher may be at most 368 high.
    const Case cases[] = {
        { "three classes, one unread", 3, { 2 }, 229, 144, true, false },
        { "ten classes, one unread", 10, { 9 }, 368, 283, true, true },
        { "ten classes, none unread", 10, {}, 368, 328, false, true },
        { "three classes, none unread", 3, {}, 184, 144, false, false },
    };
    // Three rows take 144, or 48 each; with 40 for the title and 45 for the button that makes 229,
    // and 184 without the button. Ten rows would need 480, so the height stops at 368 and the
    // table gets 368 - 40 - 45 = 283, or 328 without the button. The list bounces just where its
    // rows do not fit.
    for (const auto& c : cases) {
        signInWithClasses(c.classes, c.unread);
        auto popover = make(CGRect(0, 0, 192, 368), "切换班级");
        int marked = 0;
        popover->setCleanButtonOfBlock([&] { ++marked; });
        popover->show();
        EXPECT_FALSE(popover->cleanButton()) << c.name << ": the scan has not come back yet";
        ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(10)));
        EXPECT_DOUBLE_EQ(popover->frame().height(), c.height) << c.name;
        EXPECT_EQ(popover->center(), CGPoint(160, 284)) << c.name;
        EXPECT_DOUBLE_EQ(popover->mainPopoverListView()->frame().height(), c.tableHeight) << c.name;
        EXPECT_EQ(popover->mainPopoverListView()->bounces(), c.bounces) << c.name;
        EXPECT_EQ(bool(popover->cleanButton()), c.button) << c.name;
        if (c.button) {
            // The button starts 15 points in and ends at the popover's right edge, 15 + 177 = 192,
            // directly below the table.
            EXPECT_EQ(popover->cleanButton()->frame(), CGRect(15, 40 + c.tableHeight, 177, 45)) << c.name;
            EXPECT_EQ(popover->cleanButton()->currentTitle(), "全部标为已读") << c.name;
            EXPECT_TRUE(popover->cleanButton()->tap()) << c.name;
            EXPECT_EQ(marked, 1) << c.name << ": runs at once, without waiting for the animation";
            EXPECT_EQ(popover->superview(), window) << c.name;
            advance(0.36);
            EXPECT_FALSE(popover->superview()) << c.name;
        } else {
            popover->dismiss();
            advance(0.36);
        }
    }
}

TEST_F(PopoverListFixture, TheUnreadScanRunsOnAWorkerThreadAndComesBackToTheMainThread)
{
    signInWithClasses(3, { 0 });
    // Switched over after the sign-in, so the store is already filled when the scan starts on its
    // worker thread.
    setDispatchMode(DispatchMode::Threaded);
    auto popover = make(CGRect(0, 0, 192, 368), "切换班级");
    int marked = 0;
    popover->setCleanButtonOfBlock([&] { ++marked; });
    popover->show();
    // The button appears once the scan's result has reached the main thread, so the main loop is
    // run until then, for at most ten seconds.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return popover->cleanButton() != nullptr; }, std::chrono::seconds(10)));
    EXPECT_DOUBLE_EQ(popover->frame().height(), 229);
    EXPECT_TRUE(popover->cleanButton()->tap());
    EXPECT_EQ(marked, 1);
}
