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

#include <algorithm>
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

TEST_F(NavigationBarLayout, ATitleOfSeveralLinesShowsItsFirstOnTheBarsLine)
{
    // A teacher named on two lines titles her card and her private chat:
    // the bar shows her first line and "…" where a title of that alone
    // stands, on the bar's one line and not lifted as for two, in the
    // line's own direction; the outline says what it draws. So does the
    // back button of the screen above.
    auto bar = [&] {
        const UIImagePtr picture = pictureOfScreen();
        const Image& pixels = *picture->bitmap;
        const int top = int(UIApplication::kStatusBarHeight * double(pixels.width()) / width);
        const int bottom = int((UIApplication::kStatusBarHeight + UINavigationController::kBarHeight) * double(pixels.width()) / width);
        std::vector<PixelColor> band;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < pixels.width(); ++x)
                band.push_back(pixels.pixel(x, y));
        return band;
    };
    auto titled = [&](const std::string& title) {
        screen->setTitle(title);
        stack->setViewControllers({ below, screen }, false);
        return navigationBarLayout(*stack, width);
    };
    for (const std::string first : { "王丽老师", "Ms Wang", "موعدنا", "สมชาย", "🌻👍🏽" }) {
        const std::string shown = first + "…";
        const UINavigationBarLayout alone = titled(shown);
        const std::vector<PixelColor> expected = bar();
        for (const std::string lineBreak : { "\u2028", "\u2029", "\r", "\n", "\r\n" }) {
            const std::string title = first + lineBreak + "Sunflower 🌻";
            SCOPED_TRACE(title);
            const UINavigationBarLayout layout = titled(title);
            ASSERT_TRUE(layout.title);
            EXPECT_EQ(*layout.title, shown);
            EXPECT_EQ(layout.titleFrame, alone.titleFrame);
            EXPECT_EQ(layout.titleFrame.height(), lineHeightForFontSize(UINavigationBarLayout::kTitleFontSize));
            EXPECT_EQ(bar(), expected);
            EXPECT_NE(dumpScreen().find("title-drawn=\"" + shown + "\""), std::string::npos);

            auto above = std::make_shared<UIViewController>();
            above->setTitle("资料");
            stack->setViewControllers({ below, screen, above }, false);
            const UINavigationBarLayout back = navigationBarLayout(*stack, width);
            ASSERT_TRUE(back.backTitle);
            EXPECT_EQ(back.backTitle->find("Sunflower"), std::string::npos) << *back.backTitle;
            EXPECT_EQ(back.backTitleFrame.height(), lineHeightForFontSize(UINavigationBarLayout::kBackFontSize));
        }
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

namespace {

const PixelColor kMarkBlue { 0, 0, 255, 255 };

// Ink of a title on the bar: anything far from the bar's ground but the
// pure blue of the mark beside it.
struct TitleInk {
    PixelColor ground;
    bool operator()(PixelColor p) const
    {
        if (p.red == kMarkBlue.red && p.green == kMarkBlue.green && p.blue == kMarkBlue.blue)
            return false;
        return std::abs(int(p.red) - ground.red) + std::abs(int(p.green) - ground.green) + std::abs(int(p.blue) - ground.blue) > 90;
    }
};

// The first and last columns (in points) of ink within the box.
std::optional<std::pair<double, double>> inkColumns(const Image& picture, const CGRect& box, const TitleInk& ink)
{
    const double step = double(UIScreen::mainScreen().bounds().width()) / double(picture.width());
    std::optional<std::pair<double, double>> columns;
    for (double x = box.minX(); x < box.maxX(); x += step)
        if (countMarkPixels(picture, { x, box.minY(), step, box.height() }, ink) > 0)
            columns = columns ? std::pair { columns->first, x + step } : std::pair { x, x + step };
    return columns;
}

}

// A title view wider than the room the back button's short title and the
// right items leave (a class's name, a child's, beside a mark or after a
// spinner's room) is narrowed to the room, and its text is cut with "…"
// between whole glyphs at the text's own end (the right of a Latin or Thai
// name, the left of an Arabic one), inside the room, rather than by the
// room's edge through a glyph; a mark after the name moves up and is drawn
// whole.
TEST_F(NavigationBarLayout, ATitleViewTooWideForItsRoomCutsItsTextWithAnEllipsisInItsOwnDirection)
{
    enum class Kind { Label, NameAndMark, SpinnerRoomAndName };
    const struct {
        const char* what;
        std::string name;
        Kind kind;
        bool rightToLeft;
    } cases[] = {
        { "a long Latin name alone", "Wilhelmina Wolfgang-Westwood Worthington", Kind::Label, false },
        { "a long Thai name beside a mark", "โรงเรียนอนุบาลดอกทานตะวันห้องหนึ่ง", Kind::NameAndMark, false },
        { "a long Arabic name beside a mark", "صف الزهور الصغيرة للأطفال السعداء", Kind::NameAndMark, true },
        { "sunflowers after a spinner's room", "🌻🌻🌻🌻🌻🌻🌻🌻🌻🌻🌻🌻", Kind::SpinnerRoomAndName, false },
        { "a long Chinese class name beside a mark", "阳光向日葵快乐成长小一班 2026 🌻", Kind::NameAndMark, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto label = std::make_shared<UILabel>();
        label->setText(c.name);
        label->setFont(UIFont::boldSystemFontOfSize(20));
        label->setTextColor(UIColor::rgb(200, 30, 30));
        label->sizeToFit();
        std::shared_ptr<UIView> titleView = label;
        std::shared_ptr<UIView> mark;
        const double lead = c.kind == Kind::SpinnerRoomAndName ? 30 : 0;
        if (c.kind != Kind::Label) {
            titleView = std::make_shared<UIView>(CGRect(0, 0, lead + label->frame().width() + (c.kind == Kind::NameAndMark ? 20 : 0), 44));
            label->setFrame({ lead, 0, label->frame().width(), 44 });
            titleView->addSubview(label);
            if (c.kind == Kind::NameAndMark) {
                mark = std::make_shared<UIView>(CGRect(label->frame().maxX(), 12, 20, 20));
                mark->setBackgroundColor(UIColor::rgb(kMarkBlue.red, kMarkBlue.green, kMarkBlue.blue));
                titleView->addSubview(mark);
            }
        }
        const CGRect made = titleView->frame();
        const CGRect labelMade = label->frame();
        screen->navigationItem() = {};
        screen->navigationItem().titleView = titleView;
        screen->navigationItem().rightBarButtonItems = { UIBarButtonItem::withCustomView(std::make_shared<UIView>(CGRect(0, 0, 22, 22))),
            UIBarButtonItem::withTitle("班级成员", {}) };
        stack->setViewControllers({ below, screen }, false);

        const UINavigationBarLayout layout = navigationBarLayout(*stack, width);
        ASSERT_TRUE(layout.backTitle);
        EXPECT_EQ(*layout.backTitle, UINavigationBarLayout::kShortBackTitle);
        ASSERT_LT(layout.titleRoom.width(), made.width()) << "the case needs a title view wider than its room";
        EXPECT_DOUBLE_EQ(layout.titleFrame.width(), layout.titleRoom.width());

        const ScreenPictureTexts drawn = pictureOfScreenWithTexts();
        ASSERT_TRUE(drawn.picture && drawn.picture->bitmap);
        std::vector<DrawnText> names;
        // (A label running past the room has its text judged by the room.)
        for (const auto& text : drawn.texts)
            if (text.owner == "UILabel" || text.owner == "the title's room")
                names.push_back(text);
        ASSERT_EQ(names.size(), 1u);
        const DrawnText& name = names.front();
        ASSERT_TRUE(name.text.ends_with("…")) << name.text;
        EXPECT_TRUE(c.name.starts_with(name.text.substr(0, name.text.size() - std::string("…").size()))) << name.text;
        // Whole inside the room: nothing of it lies past the clip.
        EXPECT_GE(name.whole.minX(), layout.titleFrame.minX() - 0.5);
        EXPECT_LE(name.whole.maxX(), layout.titleFrame.maxX() + 0.5);
        EXPECT_EQ(name.rect, name.whole);
        EXPECT_TRUE(strayTextsOnScreen().empty());

        const Image& pixels = *drawn.picture->bitmap;
        const TitleInk ink { pixels.pixel(1, int((UIApplication::kStatusBarHeight + 3) * double(pixels.width()) / width)) };
        const CGRect body { layout.titleFrame.minX(), name.ink.minY(), layout.titleFrame.width(), name.ink.height() * 0.55 };
        const auto columns = inkColumns(pixels, { layout.titleFrame.minX(), name.ink.minY(), layout.titleFrame.width(), name.ink.height() }, ink);
        ASSERT_TRUE(columns);
        // The drawn end is the ellipsis, low on the line: the glyph bodies
        // above it stop short of it.
        const CGRect end = c.rightToLeft ? CGRect { columns->first, body.minY(), 3, body.height() }
                                         : CGRect { columns->second - 3, body.minY(), 3, body.height() };
        EXPECT_EQ(countMarkPixels(pixels, end, ink), 0) << "the text's end is a glyph cut by the room's edge, not \"…\"";
        if (mark) {
            const CGRect markDrawn { layout.titleFrame.minX() + mark->frame().minX() - (made.width() - layout.titleFrame.width()),
                layout.titleFrame.minY() + 12, 20, 20 };
            const double scale = double(pixels.width()) / width;
            EXPECT_EQ(countMarkPixels(pixels, markDrawn, [](PixelColor p) { return p.red == 0 && p.green == 0 && p.blue == 255; }),
                int(20 * scale) * int(20 * scale))
                << "the mark moves up beside the cut name";
        }
        // The screen's own frames come back.
        EXPECT_EQ(titleView->frame(), made);
        EXPECT_EQ(label->frame(), labelMade);
        // The outline says what the bar draws.
        EXPECT_NE(dumpScreen().find("title-drawn=\"" + name.text + "\""), std::string::npos);
    }
}

// Left items keep their widths as far as the bar allows; the title takes
// what is left, centred where it can be, cut with "…" where it does not
// fit, and always keeps the room for its first two characters and "…": a
// long titled left item gives that up, cut with "…" between whole glyphs,
// and never runs into the title.
TEST_F(NavigationBarLayout, LeftItemsKeepTheirWidthsAndGiveUpTheirTitlesOnlyForTheTitlesLeastRoom)
{
    const UIFont titleFont = UIFont::boldSystemFontOfSize(UINavigationBarLayout::kTitleFontSize);
    const std::string longTitle = "幼儿园家长委员会第三次全体会议纪要与下学期活动安排";
    const struct {
        const char* what;
        std::vector<std::string> left;
        std::string title;
        std::vector<std::string> right;
        std::vector<bool> leftCut;
        bool titleCut;
    } cases[] = {
        { "a cancel item on a modal with a long title", { "取消" }, longTitle, { "发布" }, { false }, true },
        { "a web page's back and close items beside its long title", { "返回", "关闭" }, kBarLongName, { "分享" }, { false, false }, true },
        { "a short item and a short title", { "取消" }, "发表回复", { "发送" }, { false }, false },
        { "a long Latin item beside a long title", { kBarLongName }, longTitle, { "完成" }, { true }, true },
        { "a long Thai item beside a long Thai title", { "ยกเลิกการแก้ไขทั้งหมดที่ทำไว้ก่อนหน้านี้" }, "บันทึกการเข้าเรียนของนักเรียนชั้นอนุบาล", { "ส่ง" },
            { true }, true },
        { "a long Arabic item beside a long Arabic title", { "إلغاء جميع التعديلات التي أجريتها على الصفحة" }, "سجل الحضور الأسبوعي لصف الزهور", { "إرسال" },
            { true }, true },
        { "the widest of two long items gives up its title", { "Cancel", "Wang Li 王丽老师 Teacher of Sunflower 🌻" }, longTitle, { "完成" },
            { false, true }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen->navigationItem() = {};
        screen->setTitle(c.title);
        for (const auto& text : c.left)
            screen->navigationItem().leftBarButtonItems.push_back(UIBarButtonItem::withTitle(text, {}));
        for (const auto& text : c.right)
            screen->navigationItem().rightBarButtonItems.push_back(UIBarButtonItem::withTitle(text, {}));
        stack->setViewControllers({ below, screen }, false);

        const UINavigationBarLayout layout = navigationBarLayout(*stack, width);
        EXPECT_FALSE(layout.backTitle) << "left items stand where the back button would";
        ASSERT_EQ(layout.leftItems.size(), c.left.size());
        ASSERT_TRUE(layout.title);
        for (size_t i = 0; i < c.left.size(); ++i) {
            const auto& placed = layout.leftItems[i];
            EXPECT_EQ(bool(placed.shownTitle), c.leftCut[i]) << c.left[i];
            if (placed.shownTitle) {
                ASSERT_TRUE(placed.shownTitle->ends_with("…")) << *placed.shownTitle;
                const std::string kept = placed.shownTitle->substr(0, placed.shownTitle->size() - std::string("…").size());
                EXPECT_FALSE(kept.empty());
                EXPECT_TRUE(c.left[i].starts_with(kept)) << *placed.shownTitle;
                EXPECT_DOUBLE_EQ(placed.frame.width(), measureText(*placed.shownTitle, UINavigationBarLayout::kItemFontSize).width);
            } else {
                EXPECT_DOUBLE_EQ(placed.frame.width(), measureText(c.left[i], UINavigationBarLayout::kItemFontSize).width);
            }
            if (i + 1 < c.left.size()) {
                EXPECT_LE(placed.frame.maxX() + UINavigationBarLayout::kItemGap, layout.leftItems[i + 1].frame.minX() + 1e-9);
            }
        }
        EXPECT_GE(layout.titleRoom.minX(), layout.leftItems.back().frame.maxX() + UINavigationBarLayout::kItemGap - 1e-9);
        EXPECT_GE(layout.titleFrame.minX(), layout.titleRoom.minX() - 1e-9);
        EXPECT_LE(layout.titleFrame.maxX(), layout.titleRoom.maxX() + 1e-9);
        EXPECT_EQ(layout.title->ends_with("…"), c.titleCut) << *layout.title;
        if (c.titleCut) {
            // At least two whole characters before "…".
            const std::string kept = layout.title->substr(0, layout.title->size() - std::string("…").size());
            EXPECT_TRUE(c.title.starts_with(kept));
            EXPECT_GE(textCharacters(kept, titleFont).size(), 2u) << *layout.title;
        } else {
            EXPECT_DOUBLE_EQ(layout.titleFrame.minX() + layout.titleFrame.width() / 2, width / 2);
        }

        // The picture draws each as laid out: the items' texts inside their
        // frames, the title's in its room, none over another.
        const ScreenPictureTexts drawn = pictureOfScreenWithTexts();
        std::vector<DrawnText> items;
        std::optional<DrawnText> title;
        for (const auto& text : drawn.texts) {
            if (text.owner == "the bar item")
                items.push_back(text);
            else if (text.owner == "the title's room")
                title = text;
        }
        ASSERT_EQ(items.size(), c.left.size() + c.right.size());
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text, *layout.title);
        for (size_t i = 0; i < c.left.size(); ++i) {
            EXPECT_EQ(items[i].text, layout.leftItems[i].shownTitle.value_or(c.left[i]));
            EXPECT_LE(items[i].ink.maxX(), title->ink.minX()) << "the item runs into the title";
        }
        for (const auto& text : drawn.texts)
            EXPECT_FALSE(text.drawnOver) << text.text << " drawn over another text";
        EXPECT_TRUE(strayTextsOnScreen().empty());
        // The outline says which items the bar cut, and to what.
        const std::string outline = dumpScreen();
        for (const auto& placed : layout.leftItems)
            if (placed.shownTitle) {
                EXPECT_NE(outline.find("left-drawn=\"" + *placed.shownTitle + "\""), std::string::npos);
            }
        EXPECT_EQ(outline.find("left-drawn=") == std::string::npos, std::none_of(c.leftCut.begin(), c.leftCut.end(), [](bool cut) { return cut; }));
    }
}
