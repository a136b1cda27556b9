// What the terminal lists as tappable for views that handle their own
// taps: a label's tappable segments, a star rating, a first-use guide.
#include "terminal/command_interpreter.h"
#include "terminal/screen_text.h"

#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/holed_overlay_view.h"
#include "platform/ui/rich_text_label.h"
#include "platform/ui/star_rating_control.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

using namespace platform;

// Builds a fresh listing on each call, one described line per target in list order, so the results
// before, during and after the guide can be compared.
std::vector<std::string> screenTextTargetLines()
{
    std::vector<std::string> lines;
    for (const auto& target : screenTargets())
        lines.push_back(describeTarget(target));
    return lines;
}

}

TEST(ScreenTextTest, RichTextStarsAndTheGuideOverlayAreListedAndTakeTaps)
{
    auto window = std::make_shared<UIWindow>();
    auto root = std::make_shared<UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    int senderTaps = 0;
    auto reply = UIView::make<RichTextLabel>(CGRect(10, 80, 300, 40));
    // Only this run is given a tap handler. The label's listed line still joins the text of both
    // runs, while tap= names just this one. The handler holds a reference to a local counter, so
    // it must not run after the test returns.
    reply->appendText("李雷", {}, RichTextTap { [&senderTaps] { ++senderTaps; } });
    reply->appendText(" 回复 ");
    // No run here has a handler, so the label is expected to be left out and the stars get number
    // 2, not 3.
    auto plain = UIView::make<RichTextLabel>(CGRect(10, 130, 300, 40));
    plain->appendText("没有可点的");
    auto stars = UIView::make<StarRatingControl>(CGPoint { 80, 200 });
    stars->setRating(3);
    for (const auto& view : std::vector<std::shared_ptr<UIView>> { reply, plain, stars })
        root->view()->addSubview(view);

    EXPECT_EQ(screenTextTargetLines(), (std::vector<std::string> { "[1] RichTextLabel \"李雷 回复 \"", "[2] StarRatingControl \"★★★☆☆\"" }));
    std::string screen = renderScreen(screenTargets());
    EXPECT_NE(screen.find("tap=\"李雷\""), std::string::npos) << screen;
    EXPECT_NE(screen.find("★★★☆☆ rating=3/5"), std::string::npos) << screen;

    // The guide covers everything: it is the one thing to tap, and a tap
    // takes it away.
    auto guide = HoledOverlayView::showInKeyWindow();
    // Stops here on null, since the guide is dereferenced below.
    ASSERT_TRUE(guide);
    EXPECT_EQ(screenTextTargetLines(), (std::vector<std::string> { "[1] HoledOverlayView" }));
    CommandInterpreter interpreter;
    // Number 1 belonged to the reply label until the guide appeared. The sender count staying at 0
    // shows that the tap did not reach the label underneath.
    EXPECT_TRUE(interpreter.execute("tap 1").done);
    EXPECT_TRUE(guide->isDismissed());
    EXPECT_EQ(screenTextTargetLines().size(), 2u);
    EXPECT_EQ(senderTaps, 0);

    // The main run loop outlives this test, so it is reset to keep later tests independent.
    window->resignVisible();
    RunLoop::main().resetForTesting();
}

}
