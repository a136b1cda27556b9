/*
 * Drives the crop screen and the navigation title view, and checks what they report, lay out and
 * draw. The crop tests share a fixture that pushes the screen over a plain opener and collects
 * each picture it hands back, so a test can look at both the results and the navigation stack.
 * Dispatch and time are under the test's control, so runUntilQuiet has to follow a push or a tap
 * before its outcome is checked. The title view tests need no window.
 */
#include "app/common/crop/crop_image_view_controller.h"
#include "app/common/crop/navigation_title_view.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/image.h"
#include "platform/ui/application.h"
#include "platform/ui/drawing.h"
#include "platform/ui/driver.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

// A 400 x 300 picture whose left half is red and right half blue.
UIImagePtr cropTestPicture()
{
    // The colours tell which part was cut out: column 199 is still red, column 200 is blue.
    Image picture = Image::filled(400, 300, PixelFormat::Rgb8, PixelColor::fromComponents(1, 0, 0));
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 400; ++x)
            picture.setPixel(x, y, PixelColor::fromComponents(0, 0, 1));
    return UIImage::imageWithImage(std::move(picture));
}

class CropScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDispatchMode(DispatchMode::Deterministic);
        clock = VirtualClock::install();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Taking the screens down comes first, and what that sets off is drained while dispatch is
        // still deterministic and the virtual clock still installed. Mode and clock belong to the
        // whole process, so they are put back for the tests that follow.
        window->setRootViewController(nullptr);
        ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(5)));
        UIApplication::sharedApplication().reset();
        setDispatchMode(DispatchMode::Threaded);
        RunLoop::main().setClock(nullptr);
    }
    // Pushes the crop screen over an opener, as the openers do.
    void push(float scale)
    {
        crop = std::make_shared<CropImageViewController>();
        crop->setImage(cropTestPicture());
        crop->setScale(scale);
        crop->finishShotImageBlock = [this](UIImagePtr image) {
            results.push_back(std::move(image));
        };
        // The plain controller below stands for the opener: once the crop screen closes, a stack
        // of one is left.
        navigation->setViewControllers({ std::make_shared<UIViewController>(), crop }, false);
        window->setRootViewController(navigation);
        ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(5)));
    }

    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UINavigationController> navigation = std::make_shared<UINavigationController>();
    std::shared_ptr<CropImageViewController> crop;
    std::vector<UIImagePtr> results;
};

}

TEST_F(CropScreenTest, TheFrameHasTheRatioAndStaysInsideThePicture)
{
    struct Case {
        float scale;
        CGRect expected;
    };
    // The frame is the largest one of its ratio, centred. At 1 the height limits it: 300 x 300,
    // with (400 - 300) / 2 = 50 to its left. At 16:9 the width limits it: 400 x 225, with (300 -
    // 225) / 2 = 37.5 above.
    const Case cases[] = {
        { 1.0f, CGRect(50, 0, 300, 300) },
        { 16.0f / 9.0f, CGRect(0, 37.5, 400, 225) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        push(c.scale);
        auto frame = crop->cropScreen()->cropRect();
        EXPECT_NEAR(frame.origin.x, c.expected.origin.x, 0.01);
        EXPECT_NEAR(frame.origin.y, c.expected.origin.y, 0.01);
        EXPECT_NEAR(frame.size.width, c.expected.size.width, 0.01);
        EXPECT_NEAR(frame.size.height, c.expected.size.height, 0.01);
    }
    // Zoomed in and moved past the right edge, the frame stops at it.
    crop->cropScreen()->setZoomScale(2);
    crop->cropScreen()->moveBy(1000, 0);
    // The 16:9 screen of the last round is still in crop, so zoom 2 halves its width of 400 to 200
    // and the frame can go no further than x = 200.
    auto frame = crop->cropScreen()->cropRect();
    EXPECT_NEAR(frame.origin.x + frame.size.width, 400, 0.01);
    EXPECT_NEAR(frame.size.width, 200, 0.01);
}

TEST_F(CropScreenTest, ChoosingHandsTheCutPictureOnceAndCloses)
{
    push(1.0f);
    crop->cropScreen()->setZoomScale(3); // 100 x 100 around the centre
    crop->cropScreen()->moveBy(-1000, 0); // to the red left edge
    ASSERT_TRUE(tapText("选取"));
    ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(5)));
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0] && results[0]->bitmap);
    EXPECT_EQ(results[0]->bitmap->width(), 100);
    EXPECT_EQ(results[0]->bitmap->height(), 100);
    // Unmoved, the frame would span x 150 to 250 and its last column would be blue. At the left
    // edge it spans 0 to 100, so column 99 is red.
    EXPECT_EQ(results[0]->bitmap->pixel(99, 50), PixelColor::fromComponents(1, 0, 0));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // The fixture still holds the controller after it closed, and a second crop on it must not
    // call the block again.
    crop->cropScreen()->crop();
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(CropScreenTest, CancellingClosesWithoutAResult)
{
    push(1.0f);
    ASSERT_TRUE(tapText("取消"));
    ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(5)));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST(NavigationTitleView, SpinnerRoomOpensWithTheNextTitle)
{
    NavigationTitleView title;
    const double width = measureText("班级群", 20, 280).width;
    title.setTitle("班级群");
    EXPECT_DOUBLE_EQ(title.frame().size.width, width);
    // Starting the spinner leaves the width as it is. The 30 points for it are added on the next
    // setTitle, even one with the same text, and they stay after stopAnimating.
    title.startAnimating();
    EXPECT_DOUBLE_EQ(title.frame().size.width, width);
    title.setTitle("班级群");
    EXPECT_DOUBLE_EQ(title.frame().size.width, width + 30);
    EXPECT_DOUBLE_EQ(title.titleLabel()->frame().origin.x, 30);
    EXPECT_FALSE(title.spiner()->isHidden());
    title.stopAnimating();
    EXPECT_TRUE(title.spiner()->isHidden());
    EXPECT_DOUBLE_EQ(title.frame().size.width, width + 30);
    // A long title is cut to 154 points.
    title.setTitle("一个非常非常非常非常非常长的班级名字");
    EXPECT_DOUBLE_EQ(title.frame().size.width, 154);
    EXPECT_DOUBLE_EQ(title.frame().size.height, 44);
}

TEST(NavigationTitleView, ALatinTitleIsMeasuredAndDrawnInTheBoldFace)
{
    struct Case {
        const char* title;
        double width;
        const char* drawn;
    };
    const UIFont bold = UIFont::fontWithName("Helvetica-Bold", 20);
    const Case cases[] = {
        // About 144.5 points in the regular face, 155.6 in the bold: cut.
        { "Sunflower Class", 154, "Sunflower Cla…" },
        { "Sun Class", measureText("Sun Class", bold).width, "Sun Class" },
    };
    for (const auto& c : cases) {
        // Views live in shared ownership, as drawing one may pass it on.
        auto title = std::make_shared<NavigationTitleView>();
        title->setTitle(c.title);
        EXPECT_NEAR(title->frame().size.width, c.width, 1e-9) << c.title;
        CGContext context;
        renderViewInContext(*title, context);
        std::vector<std::string> drawn;
        for (const auto& operation : context.operations())
            if (operation.name == "text") {
                drawn.push_back(operation.text);
                EXPECT_EQ(operation.numbers[3], 1) << c.title << " is drawn bold";
            }
        EXPECT_EQ(drawn, std::vector<std::string> { c.drawn }) << c.title;
    }
    // Without this difference between the faces, the short title's width could not tell which one
    // was measured.
    EXPECT_GT(measureText("Sun Class", bold).width, measureText("Sun Class", 20).width);
}
