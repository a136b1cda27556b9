// A navigation bar lays its items out from each end and its title between
// them: centred on the bar while the room allows, else as near the centre
// as the room does, and a title longer than its room cut with "…" there.
// The picture draws the bar from that layout, and the `inside` check
// judges the title by its room, so a title drawn over an item is found.
#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/drawing.h"
#include "platform/ui/dump.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_bar_layout.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_placement.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include "drawn_texts_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

const std::string kBarLongName = "Wilhelmina Wolfgang-Westwood Worthington-Whitmore";

struct NavigationBarLayout : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIViewController> below = std::make_shared<UIViewController>();
    std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
    std::shared_ptr<UINavigationController> stack = UINavigationController::make(below);
    double width = UIScreen::mainScreen().bounds().width();

    void SetUp() override
    {
        below->setTitle("聊天");
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
    }
    void TearDown() override { UIApplication::sharedApplication().reset(); }

    // The texts the picture draws for the bar's title.
    static std::vector<DrawnText> titleTexts() { return textsDrawnFor("the title's room"); }
};

}

TEST_F(NavigationBarLayout, ATitleLiesBetweenTheItemsCutWithAnEllipsisWhereItDoesNotFit)
{
    struct Case {
        const char* what;
        std::string title;
        bool back;                         // pushed over another screen
        std::optional<std::string> right;  // a titled right item
        bool cut;
    };
    const Case cases[] = {
        // The parent's private chat with a teacher of a long Latin name.
        { "long name, back and 清空", kBarLongName, true, "清空", true },
        { "long name, root screen without items", kBarLongName, false, std::nullopt, true },
        { "long Chinese title beside an item", "幼儿园家长委员会第三次全体会议纪要与下学期活动安排", true, "完成", true },
        { "short title beside both items", "班级群", true, "清空", false },
        { "short title alone", "我", false, std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen->navigationItem() = {};
        screen->setTitle(c.title);
        if (c.right)
            screen->navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle(*c.right, {}));
        stack->setViewControllers(c.back ? std::vector { below, screen } : std::vector { screen }, false);

        const UINavigationBarLayout layout = navigationBarLayout(*stack, width);
        ASSERT_TRUE(layout.title);
        const CGRect room = layout.titleRoom;
        EXPECT_GE(layout.titleFrame.minX(), room.minX());
        EXPECT_LE(layout.titleFrame.maxX(), room.maxX() + 1e-9);
        EXPECT_EQ(layout.title->ends_with("…"), c.cut) << *layout.title;
        if (c.back) {
            EXPECT_GE(room.minX(), layout.backFrame.maxX());
        }
        for (const auto& placed : layout.rightItems)
            EXPECT_LE(room.maxX(), placed.frame.minX());
        if (!c.cut) {
            // Centred on the bar, not on the room between unequal items.
            EXPECT_DOUBLE_EQ(layout.titleFrame.minX() + layout.titleFrame.width() / 2, width / 2);
        }

        // The picture draws the title as laid out, and no text past its view.
        const auto drawn = titleTexts();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn.front().text, *layout.title);
        EXPECT_EQ(drawn.front().whole, layout.titleFrame);
        EXPECT_TRUE(strayTextsOnScreen().empty());
    }
}

TEST_F(NavigationBarLayout, AnItemsWidthIsWhatItShows)
{
    auto custom = std::make_shared<UIView>(CGRect(0, 0, 30, 44));
    const struct {
        const char* what;
        UIBarButtonItemPtr item;
        double width;
    } cases[] = {
        { "title", UIBarButtonItem::withTitle("清空", {}), measureText("清空", UINavigationBarLayout::kItemFontSize).width },
        { "custom view", UIBarButtonItem::withCustomView(custom), 30 },
        { "fixed space", UIBarButtonItem::fixedSpace(12), 12 },
        { "flexible space", UIBarButtonItem::flexibleSpace(), 0 },
        { "picture the resources lack, by its readable name", UIBarButtonItem::withImage(UIImage::imageNamed("no_such_bar_picture"), {}),
            measureText(readablePictureName("no_such_bar_picture"), UINavigationBarLayout::kItemFontSize).width },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(UINavigationBarLayout::itemWidth(*c.item), c.width) << c.what;
}

TEST_F(NavigationBarLayout, AWideTitleViewIsNarrowedToItsRoomAndKeepsItsFrame)
{
    auto titleView = std::make_shared<UIView>(CGRect(0, 0, width, 30));
    auto name = std::make_shared<UILabel>(CGRect(0, 0, width, 30));
    name->setText(kBarLongName);
    name->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    titleView->addSubview(name);
    screen->navigationItem().titleView = titleView;
    screen->navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("清空", {}));
    stack->setViewControllers({ below, screen }, false);

    const UINavigationBarLayout layout = navigationBarLayout(*stack, width);
    EXPECT_FALSE(layout.title);
    EXPECT_EQ(layout.titleFrame.width(), layout.titleRoom.width());
    EXPECT_EQ(layout.titleFrame.minX(), layout.titleRoom.minX());
    EXPECT_TRUE(strayTextsOnScreen().empty());
    EXPECT_EQ(titleView->frame(), CGRect(0, 0, width, 30)) << "the picture gives the screen's frame back";
}
