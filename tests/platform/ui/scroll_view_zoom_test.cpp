// Zooming a scroll view: a person's pinch against the code's own zoom, and
// a zoomed view that is given a new size between zooms.
#include "platform/ui/scroll_view.h"

#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/window.h"

#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

class ZoomRecordingDelegate : public UIScrollViewDelegate {
public:
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView&) override { return zoomed; }
    void scrollViewWillBeginZooming(UIScrollView&, const std::shared_ptr<UIView>&) override { events.push_back("willBegin"); }
    // std::to_string prints a double with six decimals, so a scale of 2 is logged as "didZoom
    // 2.000000"; the expected texts depend on that form.
    void scrollViewDidZoom(UIScrollView& scroll) override { events.push_back("didZoom " + std::to_string(scroll.zoomScale())); }
    std::vector<std::string> events;
    std::shared_ptr<UIView> zoomed;
};

class ScrollViewZoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_shared<UIWindow>();
        scroll = UIView::make<UIScrollView>(CGRect(0, 0, 320, 400));
        delegate->zoomed = UIView::make(CGRect(0, 0, 200, 100));
        scroll->addSubview(delegate->zoomed);
        scroll->setDelegate(delegate);
        window->addSubview(scroll);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The application and the main run loop are shared by the whole process, so both are reset
        // here to keep one test's window and pending work out of the next.
        UIApplication::sharedApplication().reset();
        RunLoop::main().resetForTesting();
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<ZoomRecordingDelegate> delegate = std::make_shared<ZoomRecordingDelegate>();
};

}

TEST_F(ScrollViewZoomTest, APinchTellsTheDelegateItBeginsButCodeZoomingDoesNot)
{
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(3);
    scroll->setZoomScale(2);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "didZoom 2.000000" }));

    delegate->events.clear();
    // A pinch multiplies the scale already reached: 2 × 1.25 = 2.5, which makes the 200 by 100
    // view 500 by 250.
    ASSERT_TRUE(pinch(scroll, 1.25));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "willBegin", "didZoom 2.500000" }));
    EXPECT_EQ(delegate->zoomed->frame().size, (CGSize { 500, 250 }));

    // Within the limits, and refused where there is no room to zoom.
    ASSERT_TRUE(pinch(scroll, 4));
    // 2.5 × 4 would be 10, so the scale stops at the maximum of 3.
    EXPECT_EQ(scroll->zoomScale(), 3);
    // The minimum is still 1, so both limits now meet and leave no range to pinch in.
    scroll->setMaximumZoomScale(1);
    scroll->setZoomScale(1);
    EXPECT_FALSE(scroll->pinchZoom(2));
}

TEST_F(ScrollViewZoomTest, AViewResizedAtScaleOneZoomsFromItsNewSize)
{
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(2);
    scroll->setZoomScale(2);
    // Back at scale 1 the view's frame is its unscaled size, so the frame set next counts as the
    // new base.
    scroll->setZoomScale(1);
    // A new picture at its own size.
    delegate->zoomed->setFrame({ 0, 0, 60, 40 });
    scroll->setZoomScale(0.5);
    // Half of 60 by 40. Had the old base of 200 by 100 been kept, this would be 100 by 50.
    EXPECT_EQ(delegate->zoomed->frame().size, (CGSize { 30, 20 }));
    EXPECT_EQ(scroll->contentSize(), (CGSize { 30, 20 }));
}
