/*
 * Checks when a marked view is laid out. A mark on a view inside a window queues a task on the
 * main run loop, and running that loop until idle carries out the pass. The fixture supplies a
 * window and a view that counts its own passes, so a test marks, drains the loop and compares the
 * count. The run loop is shared by the whole process, so its queue is reset before and after each
 * test.
 */
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

// Counts its layout passes; optionally marks itself again from inside one.
struct CountingView : UIView {
    using UIView::UIView;
    int passes = 0;
    bool marksItselfAgain = false;
    void layoutSubviews() override
    {
        ++passes;
        if (marksItselfAgain)
            setNeedsLayout();
    }
};

// A window holding one counting view, everything laid out and no pass
// pending.
struct LayoutPassTest : ::testing::Test {
    std::shared_ptr<UIWindow> window = UIView::make<UIWindow>(CGRect(0, 0, 320, 568));
    std::shared_ptr<CountingView> view = UIView::make<CountingView>(CGRect(0, 0, 100, 100));

    void SetUp() override
    {
        // Members are built before this runs, so the reset also drops tasks queued while the
        // window and view were constructed.
        RunLoop::main().resetForTesting();
        window->addSubview(view);
        RunLoop::main().runUntilIdle();
        // The drain above may already have laid the view out, so counting starts here.
        view->passes = 0;
    }
    void TearDown() override { RunLoop::main().resetForTesting(); }
};

}

TEST_F(LayoutPassTest, MarksInOneTurnGiveOnePassAtTheEndOfTheTurn)
{
    view->setNeedsLayout();
    view->setNeedsLayout();
    view->setFrame(CGRect(0, 0, 120, 80));
    EXPECT_EQ(view->passes, 0) << "nothing is laid out while the turn runs";
    EXPECT_EQ(RunLoop::main().pendingTaskCount(), 1u) << "one pass for the window";

    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->passes, 1);
    EXPECT_FALSE(view->needsLayout());

    view->setNeedsLayout();
    // This does the pass directly and leaves the queued task in place, which is why the count
    // stays at 2 after the drain below.
    view->layoutIfNeeded();
    EXPECT_EQ(view->passes, 2) << "layoutIfNeeded still lays out at once";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->passes, 2) << "the scheduled pass finds nothing left to do";
}

TEST_F(LayoutPassTest, ViewsOutsideAWindowScheduleNothing)
{
    auto loose = UIView::make<CountingView>(CGRect(0, 0, 10, 10));
    auto child = UIView::make(CGRect(0, 0, 5, 5));
    loose->addSubview(child);
    child->setNeedsLayout();
    loose->setNeedsLayout();
    EXPECT_EQ(RunLoop::main().pendingTaskCount(), 0u);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(loose->passes, 0);
    EXPECT_TRUE(loose->needsLayout());
}

TEST_F(LayoutPassTest, ViewRemovedBeforeThePassIsNotLaidOut)
{
    auto leaving = UIView::make<CountingView>(CGRect(0, 0, 10, 10));
    window->addSubview(leaving);
    leaving->setNeedsLayout();
    leaving->removeFromSuperview();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(leaving->passes, 0);
}

TEST_F(LayoutPassTest, ViewThatMarksItselfOnEveryPassGetsOneMoreAndALogLine)
{
    std::mutex mutex;
    std::vector<std::string> lines;
    setLogObserver([&](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    view->marksItselfAgain = true;
    view->setNeedsLayout();
    RunLoop::main().runUntilIdle();
    // The observer holds references to the local mutex and vector, so it must be detached before
    // they go out of scope.
    setLogObserver(nullptr);

    EXPECT_EQ(view->passes, 2) << "the pass it asked for and one more";
    EXPECT_TRUE(view->needsLayout()) << "left marked for the next pass";
    std::lock_guard lock(mutex);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("is marked again by every pass"), std::string::npos) << lines[0];

    // A new mark in a later turn starts over.
    view->marksItselfAgain = false;
    // The view is still marked from the capped turn, yet this call must queue a pass again, taking
    // the count from 2 to 3.
    view->setNeedsLayout();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->passes, 3);
}

TEST_F(LayoutPassTest, PassDroppedWithTheQueueIsScheduledAgain)
{
    view->setNeedsLayout();
    // Drops the queued pass but leaves the view marked. The next mark must therefore queue a new
    // task, even though the view already needs layout.
    RunLoop::main().resetForTesting();
    view->setNeedsLayout();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->passes, 1);
}
