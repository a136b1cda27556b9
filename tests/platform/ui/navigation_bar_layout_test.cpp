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

namespace {

// The system blue the bar's items and back button are drawn in.
bool inkIsTint(PixelColor p)
{
    return p.blue > 150 && p.red < 120;
}

// The left edge of a mark's ink in the rows of the box between two
// fractions of its height, in points; the box's right edge for none.
double leftmostInk(const Image& picture, const CGRect& box, double from, double to)
{
    const double scale = double(picture.width()) / UIScreen::mainScreen().bounds().width();
    const CGRect rows { box.minX(), box.minY() + box.height() * from, box.width(), box.height() * (to - from) };
    for (double x = rows.minX(); x < rows.maxX(); x += 1 / scale)
        if (countMarkPixels(picture, { x, rows.minY(), 1 / scale, rows.height() }, inkIsTint) > 0)
            return x;
    return box.maxX();
}

}

// A back button titled with the screen below's name (a class renamed in
// Arabic with Chinese and digits in it, a long Chinese name, a teacher's
// long mixed name) keeps the bar's order: the chevron first at the leading
// edge, pointing back, its title after it in its own direction; and it
// gives up its title, cut with "…" or down to "返回", so the screen's
// title beside it is drawn whole.
TEST_F(NavigationBarLayout, ABackButtonKeepsTheBarsOrderAndLeavesTheTitleWhole)
{
    const std::string arabicClass = "صف الزهور 2026 小一班 (أ) 🌻";
    const std::string longClass = "阳光向日葵快乐成长小一班 2026 🌻";
    const std::string longTeacher = "Wang Li 王丽老师 Teacher of Sunflower 🌻";
    enum class Shown { Whole, Cut, Short };
    struct Case {
        const char* what;
        std::string back;
        std::string title;
        bool titleView;     // the title in a view of its own (the class chat's)
        bool pictureItem;   // a 22-point picture item at the right
        Shown shown;
    };
    const Case cases[] = {
        { "class chat of a class named in Arabic", arabicClass, "班级群", true, true, Shown::Cut },
        { "class chat of a long Chinese class name", longClass, "班级群", true, true, Shown::Cut },
        { "photo viewer over a teacher's long name", longTeacher, "1 / 2", false, true, Shown::Cut },
        { "a short back title stays whole", "小一班", "班级群", true, true, Shown::Whole },
        { "a long title leaves the back button its short title", longClass, "幼儿园家长委员会第三次全体会议纪要与活动安排", false, false,
            Shown::Short },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        below->navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle(c.back, UIBarButtonItemStyle::Bordered);
        screen->navigationItem() = {};
        screen->setTitle(c.title);
        if (c.titleView) {
            auto label = std::make_shared<UILabel>();
            label->setText(c.title);
            label->setFont(UIFont::boldSystemFontOfSize(20));
            label->sizeToFit();
            screen->navigationItem().titleView = label;
        }
        if (c.pictureItem)
            screen->navigationItem().setRightBarButtonItem(UIBarButtonItem::withCustomView(std::make_shared<UIView>(CGRect(0, 0, 22, 22))));
        stack->setViewControllers({ below, screen }, false);

        const UINavigationBarLayout layout = navigationBarLayout(*stack, width);
        ASSERT_TRUE(layout.backTitle);
        switch (c.shown) {
        case Shown::Whole: EXPECT_EQ(*layout.backTitle, c.back); break;
        case Shown::Cut:
            EXPECT_TRUE(layout.backTitle->ends_with("…")) << *layout.backTitle;
            EXPECT_TRUE(c.back.starts_with(layout.backTitle->substr(0, layout.backTitle->size() - std::string("…").size())));
            break;
        case Shown::Short: EXPECT_EQ(*layout.backTitle, UINavigationBarLayout::kShortBackTitle); break;
        }
        // The title keeps its whole width beside the back button.
        const double titleWidth = c.titleView ? screen->navigationItem().titleView->bounds().width()
                                              : measureText(c.title, UIFont::boldSystemFontOfSize(UINavigationBarLayout::kTitleFontSize)).width;
        if (c.shown != Shown::Short) {
            EXPECT_DOUBLE_EQ(layout.titleFrame.width(), titleWidth);
        }
        if (c.shown != Shown::Short && !c.titleView) {
            EXPECT_EQ(layout.title, c.title);
        }
        EXPECT_GE(layout.titleFrame.minX(), layout.backFrame.maxX() + UINavigationBarLayout::kItemGap - 1e-9);
        EXPECT_EQ(layout.backChevronFrame.minX(), UINavigationBarLayout::kItemGap);
        EXPECT_LE(layout.backChevronFrame.maxX(), layout.backTitleFrame.minX());

        auto picture = pictureOfScreen();
        ASSERT_TRUE(picture && picture->bitmap);
        const Image& pixels = *picture->bitmap;
        const CGRect bar { 0, UIApplication::kStatusBarHeight, width, UINavigationController::kBarHeight };
        // The bar's first ink from its leading edge is the chevron's, and
        // the chevron points back: its middle reaches further left than its
        // ends.
        const CGRect chevron = layout.backChevronFrame;
        EXPECT_EQ(countMarkPixels(pixels, { 0, bar.minY(), chevron.minX(), bar.height() }, inkIsTint), 0);
        EXPECT_GT(countMarkPixels(pixels, chevron, inkIsTint), 0);
        EXPECT_LT(leftmostInk(pixels, chevron, 0.45, 0.55), leftmostInk(pixels, chevron, 0.2, 0.35)) << "the chevron points back";
        // The back button's ink stays in its frame, and the title draws
        // up to its own last glyph.
        EXPECT_EQ(countMarkPixels(pixels, { layout.backFrame.maxX() + 1, bar.minY(), layout.titleFrame.minX() - layout.backFrame.maxX() - 1,
                                      bar.height() }, inkIsTint), 0);
        const CGRect lastGlyph { layout.titleFrame.maxX() - 8, layout.titleFrame.minY(), 8, layout.titleFrame.height() };
        EXPECT_GT(countMarkPixels(pixels, lastGlyph, [](PixelColor p) { return p.red + p.green + p.blue < 300; }), 0) << "the title's end is drawn";
        EXPECT_TRUE(strayTextsOnScreen().empty());
    }
}
