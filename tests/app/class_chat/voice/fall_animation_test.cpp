// The falling pictures and the class-group drop-down menu.
#include "app/features/class_chat/views/menu_view.h"
#include "app/features/class_chat/voice/fall_animation.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/random.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

// Steps a virtual clock through the falling pictures and checks where they are after each stretch
// of time, then opens a popup menu and picks a row from it. The fixture puts deterministic
// dispatch, a hand-driven clock and a fixed number source in place before an animation starts, and
// takes them away afterwards. Expected values follow from counting 300 ms ticks since the
// animation began. The menu test needs none of this and stays outside the fixture.
class FallAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        // The counter belongs to the class, not to one animation, so it would carry over from an
        // earlier test and the first tick would not give 568.
        FallAnimation::resetSharedCounterForTesting();
        // Draws that reach past the limits show the modulo at work.
        uint32_t draw = 1000;
        // The lambda keeps its own copy of draw, so each test gets the same numbers from the
        // start: 1777, 2554, 3331 and so on.
        platform::setRandomSourceForTesting([draw]() mutable { return draw += 777; });
    }
    void TearDown() override
    {
        platform::setRandomSourceForTesting(nullptr);
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        // The main run loop outlives the test and must not be left on this test's clock.
        platform::RunLoop::main().setClock(nullptr);
    }

    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIView> host = std::make_shared<platform::UIView>(platform::CGRect(0, 0, 320, 568));
};

TEST_F(FallAnimationTest, PicturesFallInTurnAndClimbBackIntoThePool)
{
    auto animation = std::make_shared<FallAnimation>();
    animation->beginAnimationOnView(host);
    ASSERT_EQ(animation->imagesArray().size(), 10u);
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    for (const auto& picture : animation->imagesArray()) {
        EXPECT_EQ(picture->superview(), host);
        EXPECT_EQ(picture->frame().origin.y, -50);
        EXPECT_GE(picture->frame().origin.x, 0);
        EXPECT_LE(picture->frame().origin.x, width - 1);
        EXPECT_GE(picture->frame().size.width, 20);
        EXPECT_LE(picture->frame().size.width, 59);
        EXPECT_EQ(picture->frame().size.width, picture->frame().size.height);
        ASSERT_NE(picture->image(), nullptr);
        EXPECT_EQ(picture->image()->name, "teachers_day");
    }

    // Both pointers are taken now because a falling picture leaves imagesArray: after one tick,
    // index 0 is a different picture.
    auto first = animation->imagesArray()[0];
    auto second = animation->imagesArray()[1];
    clock->advance(std::chrono::milliseconds(300));
    // Each tick adds the screen height, 568, to the shared counter, and the picture that falls
    // takes the new total as its tag. Tag / 568 is therefore the number of its tick.
    EXPECT_EQ(first->tag(), 568);
    // The frame holds the end point as soon as the fall starts, although the fall lasts 6 s: begun
    // at 0.3 s, it ends at 6.3 s.
    EXPECT_EQ(first->frame().origin.y, 568) << "falls to the bottom of the screen";
    EXPECT_EQ(animation->imagesArray().size(), 9u);
    clock->advance(std::chrono::milliseconds(300));
    EXPECT_EQ(FallAnimation::sharedCounter(), 1136);

    // Ten ticks empty the pool; later ticks still count.
    clock->advance(std::chrono::milliseconds(300 * 8));
    EXPECT_TRUE(animation->imagesArray().empty());
    clock->advance(std::chrono::milliseconds(300 * 5));
    EXPECT_EQ(FallAnimation::sharedCounter(), 568 * 15);
    EXPECT_TRUE(animation->imagesArray().empty()) << "no fall has ended yet";
    // The first fall ends at 6.3 s: the picture climbs back, and the tick
    // of that moment lets it fall again.
    clock->advance(std::chrono::milliseconds(1950));
    // The clock goes from 4.5 s to 6.45 s and passes the ticks at 4.8, 5.1, 5.4, 5.7, 6.0 and 6.3
    // s, so 15 becomes 21.
    EXPECT_EQ(FallAnimation::sharedCounter(), 568 * 21);
    EXPECT_EQ(first->tag(), 568 * 21);
    // Still empty, because the tick at 6.3 s took the picture that had just come back. This
    // depends on the end of the fall being handled before the tick of the same moment.
    EXPECT_EQ(animation->imagesArray().size(), 0u);
    clock->advance(std::chrono::milliseconds(300));
    // The second picture fell at 0.6 s, was back at 6.6 s and went out again with tick 22.
    EXPECT_EQ(second->tag(), 568 * 22) << "a picture falls about every 0.6 s in the steady state";

    animation->stopAnimation();
}

TEST_F(FallAnimationTest, StoppingTakesTheWaitingPicturesAwayAndLetsTheFallingOnesLand)
{
    auto animation = std::make_shared<FallAnimation>();
    animation->beginAnimationOnView(host);
    // Three ticks: three pictures are falling and seven still wait.
    clock->advance(std::chrono::milliseconds(900));
    EXPECT_EQ(animation->imagesArray().size(), 7u);
    animation->stopAnimation();
    EXPECT_TRUE(animation->imagesArray().empty());
    EXPECT_EQ(host->subviews().size(), 3u) << "the waiting ones left the view";
    const int64_t counter = FallAnimation::sharedCounter();
    // The last fall began at 0.9 s and needs 6 s, so 7 s outlasts it; a timer still running would
    // have ticked 23 times meanwhile.
    clock->advance(std::chrono::milliseconds(7000));
    EXPECT_EQ(FallAnimation::sharedCounter(), counter) << "no new falls";
    for (const auto& subview : host->subviews())
        EXPECT_EQ(subview->frame().origin.y, -50) << "landed back above the top edge";
}

TEST(MenuViewTest, ShowsTheTitlesInOrderAndReportsTheChoice)
{
    auto host = std::make_shared<platform::UIView>(platform::CGRect(0, 0, 320, 568));
    std::vector<std::pair<size_t, std::string>> chosen;
    auto menu = MenuView::showMenuInView(host, platform::CGRect(250, 20, 60, 44), { "扫一扫", "加好友", "发起群聊" },
        [&chosen](size_t index, const PopupMenuItem& item) { chosen.emplace_back(index, item.title); });
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->superview(), host);
    ASSERT_EQ(menu->items().size(), 3u);
    std::vector<std::string> titles;
    // The rows are the menu's direct subviews, in item order and with nothing else among them; the
    // tap on subviews()[1] below counts on that.
    for (const auto& subview : menu->subviews())
        titles.push_back(subview->displayedText());
    EXPECT_EQ(titles, (std::vector<std::string> { "扫一扫", "加好友", "发起群聊" }));
    EXPECT_EQ(menu->items()[0].font.pointSize, 16);
    EXPECT_NEAR(menu->tintColor().red, 0.267, 1e-9);
    EXPECT_NEAR(menu->tintColor().green, 0.303, 1e-9);
    EXPECT_NEAR(menu->tintColor().blue, 0.335, 1e-9);
    EXPECT_TRUE(menu->hasShadow());
    EXPECT_EQ(menu->backgroundColorEffect(), 1);
    // The anchor rectangle starts at y 20 and is 44 high, so its lower edge is at 64.
    EXPECT_GE(menu->frame().origin.y, 64) << "below the rectangle";

    ASSERT_TRUE(menu->subviews()[1]->tap());
    EXPECT_EQ(chosen, (std::vector<std::pair<size_t, std::string>> { { 1, "加好友" } }));
    EXPECT_EQ(menu->superview(), nullptr);
    EXPECT_TRUE(host->subviews().empty()) << "the backdrop left too";
}

}
}
