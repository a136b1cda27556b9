// The screen as a picture (`snap`): what the outline prints is drawn where
// the outline puts it, below the navigation bar, with the bars, alerts and
// the edit menu over it. Compared by structure (ink inside a rectangle,
// none where nothing is), not pixel by pixel.
#include "terminal/command_interpreter.h"
#include "terminal/screen_text.h"
#include "terminal/sprout_process.h"

#include "platform/foundation/run_loop.h"
#include "platform/media/image.h"
#include "platform/media/image_codec.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_placement.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sprout {
namespace {

using namespace platform;

// How many pixels inside the rectangle (in points) differ clearly from
// the colour of its top left corner's pixel: text, a picture, a box.
int inkIn(const Image& picture, const CGRect& rect, double scale)
{
    const int left = int(rect.origin.x * scale);
    const int top = int(rect.origin.y * scale);
    const int right = std::min(int(rect.maxX() * scale), picture.width());
    const int bottom = std::min(int(rect.maxY() * scale), picture.height());
    const int channels = picture.channels();
    auto at = [&](int x, int y) { return &picture.pixels()[size_t((y * picture.width() + x) * channels)]; };
    const auto* ground = at(std::max(left, 0), std::max(top, 0));
    int ink = 0;
    for (int y = std::max(top, 0); y < bottom; ++y)
        for (int x = std::max(left, 0); x < right; ++x) {
            const auto* pixel = at(x, y);
            int difference = 0;
            for (int c = 0; c < 3; ++c)
                difference += std::abs(int(pixel[c]) - int(ground[c]));
            ink += difference > 96 ? 1 : 0;
        }
    return ink;
}

class ScreenPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_shared<UIWindow>();
        tabs = std::make_shared<UITabBarController>();
        screen = std::make_shared<UIViewController>();
        screen->setTitle(std::string("班级圈"));
        stack = UINavigationController::make(screen);
        auto other = std::make_shared<UIViewController>();
        other->tabBarItem().title = "我";
        stack->tabBarItem().title = "班级圈";
        tabs->setViewControllers({ stack, other });
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        label = UIView::make<UILabel>(CGRect(20, 100, 200, 30));
        label->setText("明天记得带水杯");
        button = UIView::make<UIButton>(CGRect(20, 200, 120, 40));
        button->setTitle(std::string("发送"), UIControlStateNormal);
        button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
        screen->view()->addSubview(label);
        screen->view()->addSubview(button);
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        UIMenuController::sharedMenuController().setMenuVisible(false);
        while (AlertCenter::shared().answer(0l)) {
        }
        window->resignVisible();
        RunLoop::main().resetForTesting();
    }
    Image picture()
    {
        auto image = pictureOfScreen();
        EXPECT_TRUE(image && image->bitmap);
        return image && image->bitmap ? *image->bitmap : Image::filled(1, 1, PixelFormat::Rgb8, {});
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UITabBarController> tabs;
    std::shared_ptr<UINavigationController> stack;
    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<UILabel> label;
    std::shared_ptr<UIButton> button;
};

TEST_F(ScreenPictureTest, TextsAreDrawnWhereTheOutlineSaysBelowTheBars)
{
    const double scale = UIScreen::mainScreen().scale();
    const Image shot = picture();
    ASSERT_EQ(shot.width(), int(320 * scale));
    ASSERT_EQ(shot.height(), int(568 * scale));
    // The label lies 64 points lower than in the window: the status and
    // navigation bars lie over the screen's top.
    const CGRect labelRect = pictureRectOfView(*label);
    EXPECT_EQ(labelRect, CGRect(20, 164, 200, 30));
    EXPECT_GT(inkIn(shot, labelRect, scale), 50);
    EXPECT_GT(inkIn(shot, pictureRectOfView(*button), scale), 30) << "the button's title";
    // Nothing between them.
    EXPECT_EQ(inkIn(shot, { 20, 210, 280, 40 }, scale), 0);
    // The bars: the title in the middle of the navigation bar, the tabs'
    // names along the bottom.
    EXPECT_GT(inkIn(shot, { 110, 20, 100, 44 }, scale), 50);
    EXPECT_GT(inkIn(shot, { 0, 519, 160, 49 }, scale), 50);
    EXPECT_GT(inkIn(shot, { 160, 519, 160, 49 }, scale), 20);
}

// A full-screen viewer's black see-through bar lies over its screen, which
// runs under the bars: its toolbar at the window's bottom is in the picture.
TEST_F(ScreenPictureTest, AScreenUnderABlackSeeThroughBarRunsUnderIt)
{
    auto viewer = std::make_shared<UIViewController>();
    viewer->setTitle(std::string("3 / 18"));
    viewer->view()->setBackgroundColor(UIColor::blackColor());
    auto bottom = UIView::make<UIButton>(CGRect(0, 524, 320, 44));
    bottom->setTitle(std::string("工具栏按钮"), UIControlStateNormal);
    bottom->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    viewer->view()->addSubview(bottom);
    viewer->setHidesBottomBarWhenPushed(true);
    // The bar is made see-through before the screen comes on, as the viewer
    // does as it is about to appear, so the screen is laid out under it.
    auto& bar = stack->navigationBar();
    bar.barStyle = 2;
    bar.translucent = true;
    bar.backgroundImage = nullptr;
    stack->pushViewController(viewer, false);
    window->layoutIfNeeded();

    const double scale = UIScreen::mainScreen().scale();
    const Image shot = picture();
    EXPECT_EQ(pictureRectOfView(*bottom), CGRect(0, 524, 320, 44));
    EXPECT_GT(inkIn(shot, { 100, 524, 120, 44 }, scale), 30) << "the bottom button's title, at the window's bottom";
    EXPECT_GT(inkIn(shot, { 110, 20, 100, 44 }, scale), 50) << "the white title on the black bar";

    bar.barStyle = 0;
    EXPECT_EQ(pictureRectOfView(*bottom), CGRect(0, 588, 320, 44)) << "a plain bar keeps the screen below it";
}

TEST_F(ScreenPictureTest, AScreenWithoutANavigationBarFillsTheScreenUnderTheStatusBar)
{
    // Full-screen pages with a button 10 points above their foot, as the
    // window's root and as a stack's top with the bar hidden.
    auto pages = std::make_shared<UIViewController>();
    pages->view()->setBackgroundColor(UIColor::rgb(64, 177, 253));
    auto enter = UIView::make<UIButton>(CGRect(104, 518, 112, 40));
    enter->setBackgroundColor(UIColor::rgb(34, 34, 34));
    enter->setTitle(std::string("进入"), UIControlStateNormal);
    pages->view()->addSubview(enter);
    const double scale = UIScreen::mainScreen().scale();
    auto check = [&](const char* what) {
        window->layoutIfNeeded();
        EXPECT_EQ(pictureRectOfView(*enter), CGRect(104, 518, 112, 40)) << what;
        EXPECT_EQ(whereOutOfSight(*enter), std::nullopt) << what;
        const Image shot = picture();
        auto pixel = [&](double x, double y) { return shot.pixel(int(x * scale), int(y * scale)); };
        EXPECT_EQ(pixel(160, 563), (PixelColor { 64, 177, 253, 255 })) << what << ": the page's colour below the button";
        EXPECT_EQ(pixel(110, 550), (PixelColor { 34, 34, 34, 255 })) << what << ": the button's lower part";
        EXPECT_EQ(pixel(80, 2), (PixelColor { 64, 177, 253, 255 })) << what << ": the page runs under the status bar";
        EXPECT_GT(inkIn(shot, { 0, 0, 320, 20 }, scale), 30) << what << ": the status bar's texts";
    };
    window->setRootViewController(pages);
    check("the window's root");

    auto bare = UINavigationController::make(pages);
    bare->setNavigationBarHidden(true, false);
    window->setRootViewController(bare);
    check("a stack without its bar");
}

TEST_F(ScreenPictureTest, AnAlertAndTheEditMenuLieOverTheScreen)
{
    const double scale = UIScreen::mainScreen().scale();
    UIMenuController& menu = UIMenuController::sharedMenuController();
    menu.setMenuItems({ { "撤回", [] { } } });
    menu.setTargetRect(label->bounds(), label);
    menu.setMenuVisible(true);
    ASSERT_TRUE(menu.menuView());
    const CGRect menuRect = pictureRectOfView(*menu.menuView());
    EXPECT_LT(menuRect.maxY(), pictureRectOfView(*label).minY() + 1) << "above the pressed text";
    Image shot = picture();
    EXPECT_GT(inkIn(shot, menuRect, scale), 100);

    auto alert = UIAlertView::make(std::string("确定清除吗？"), std::nullopt, std::string("否"));
    alert->addButtonWithTitle("是");
    alert->show();
    shot = picture();
    // A box in the middle of a dimmed screen, with its title and buttons.
    EXPECT_GT(inkIn(shot, { 60, 240, 200, 30 }, scale), 50);
    const auto* corner = &shot.pixels()[0];
    EXPECT_LT(int(corner[0]) + int(corner[1]) + int(corner[2]), 3 * 200) << "dimmed";
}

// A layer over the whole window dims the screen or takes its place: a
// popover's dimming control at half strength, a share panel's see-through
// black and a guide's clear view leave the screen seen, drawn darker with
// its bars, and printed in the outline; a solid view, or a clear one a
// solid subview fills, hides it. A finger reaches none of the screen's
// controls under any of them: the overlay takes the touch.
TEST_F(ScreenPictureTest, AnOverlayOverTheWindowDimsTheScreenUnlessItIsSolid)
{
    const double scale = UIScreen::mainScreen().scale();
    const Image before = picture();
    auto brightness = [scale](const Image& shot, CGPoint point) {
        const auto* pixel = &shot.pixels()[size_t((int(point.y * scale) * shot.width() + int(point.x * scale)) * shot.channels())];
        return int(pixel[0]) + int(pixel[1]) + int(pixel[2]);
    };
    CommandInterpreter interpreter;
    EXPECT_EQ(interpreter.execute("beneath").message, "no overlay lies over the screen");
    const CGPoint ground { 300, 300 };
    const CGPoint navigationBar { 10, 40 };
    struct Case {
        const char* name;
        std::function<std::shared_ptr<UIView>()> make;
        bool screenSeen;
    };
    const std::vector<Case> cases {
        { "a popover's dimming control at alpha 0.5", [] {
              auto dim = UIView::make<UIControl>(CGRect(0, 0, 320, 568));
              dim->setBackgroundColor(UIColor { 0.16, 0.17, 0.21, 1 });
              dim->setAlpha(0.5);
              return std::static_pointer_cast<UIView>(dim);
          }, true },
        { "a share panel's see-through black", [] {
              auto panel = UIView::make<UIView>(CGRect(0, 0, 320, 568));
              panel->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.3));
              panel->addSubview(UIView::make<UIView>(CGRect(0, 400, 320, 168)));
              panel->subviews().back()->setBackgroundColor(UIColor::whiteColor());
              return panel;
          }, true },
        { "a clear view holding a dim strip", [] {
              auto clear = UIView::make<UIView>(CGRect(0, 0, 320, 568));
              clear->addSubview(UIView::make<UIView>(CGRect(0, 0, 320, 284)));
              clear->subviews().back()->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
              return clear;
          }, true },
        { "a solid white view", [] {
              auto solid = UIView::make<UIView>(CGRect(0, 0, 320, 568));
              solid->setBackgroundColor(UIColor::whiteColor());
              return solid;
          }, false },
        { "a clear view a solid subview fills", [] {
              auto clear = UIView::make<UIView>(CGRect(0, 0, 320, 568));
              clear->addSubview(UIView::make<UIView>(CGRect(-10, -10, 340, 600)));
              clear->subviews().back()->setBackgroundColor(UIColor::whiteColor());
              return clear;
          }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto overlay = c.make();
        window->addSubview(overlay);
        const Image shot = picture();
        const bool labelDrawn = inkIn(shot, pictureRectOfView(*label), scale) > 50;
        EXPECT_EQ(labelDrawn, c.screenSeen) << "the screen's text under the overlay";
        const auto layers = visibleLayers(window);
        EXPECT_EQ(std::find(layers.begin(), layers.end(), tabs->view()) != layers.end(), c.screenSeen) << "the screen in the outline";
        EXPECT_EQ(renderScreen(screenTargets()).find("明天记得带水杯") != std::string::npos, c.screenSeen);
        // The walk's check says so, naming what hides the screen.
        const CommandOutcome beneath = interpreter.execute("beneath");
        EXPECT_EQ(beneath.done, c.screenSeen) << beneath.message;
        if (!c.screenSeen) {
            EXPECT_EQ(beneath.message, "the screen under UIView is not drawn: UIView hides it");
        }
        if (c.screenSeen && std::string(c.name).starts_with("a popover")) {
            EXPECT_LT(brightness(shot, ground), brightness(before, ground) - 100) << "the screen dimmed";
            EXPECT_LT(brightness(shot, navigationBar), brightness(before, navigationBar) - 100) << "the navigation bar dimmed too";
        }
        EXPECT_TRUE(findUncoveredViews(window, [this](const UIView& v) { return &v == button.get(); }).empty())
            << "no finger reaches the screen's button";
        EXPECT_FALSE(tapText("发送"));
        overlay->removeFromSuperview();
    }
}

namespace {

class OneWheel : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    int64_t pickerViewNumberOfRowsInComponent(UIPickerView&, int64_t) override { return 5; }
    std::optional<std::string> pickerViewTitleForRow(UIPickerView&, int64_t row, int64_t) override { return "第" + std::to_string(row) + "节"; }
};

}

TEST_F(ScreenPictureTest, EveryControlTheOutlineShowsIsDrawn)
{
    const double scale = UIScreen::mainScreen().scale();
    auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string> { "我的借阅", "他人借阅", "绘本目录" });
    segments->setSelectedSegmentIndex(0);
    auto on = std::make_shared<UISwitch>();
    on->setOn(true);
    auto off = std::make_shared<UISwitch>();
    auto slider = std::make_shared<UISlider>();
    slider->setValue(0.5);
    auto progress = std::make_shared<UIProgressView>();
    progress->setProgress(0.6);
    auto dots = std::make_shared<UIPageControl>();
    dots->setNumberOfPages(5);
    dots->setCurrentPage(2);
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    spinner->startAnimating();
    auto date = std::make_shared<UIDatePicker>();
    date->setDatePickerMode(UIDatePickerMode::Date);
    auto wheel = std::make_shared<OneWheel>();
    auto picker = std::make_shared<UIPickerView>();
    picker->setDataSource(wheel);
    picker->setDelegate(wheel);
    struct Case {
        const char* kind;
        std::shared_ptr<UIView> view;
        CGRect frame;
        CGRect looked; // where the control leaves its ink, in its own points
        int ink;
    };
    // The wheel's rows are labels of their own: its band's hairline is the
    // picker's drawing, at the band's edge beside the rows' texts.
    const Case cases[] = {
        { "segmented control", segments, { 20, 250, 280, 30 }, { 4, 4, 272, 22 }, 200 },
        { "switch on", on, { 20, 250, 51, 31 }, { 0, 0, 51, 31 }, 200 },
        { "switch off", off, { 20, 250, 51, 31 }, { 0, 0, 51, 31 }, 20 },
        { "slider", slider, { 20, 250, 200, 31 }, { 0, 0, 200, 31 }, 200 },
        { "progress bar", progress, { 20, 250, 200, 2 }, { 0, 0, 200, 2 }, 200 },
        { "page control", dots, { 20, 250, 280, 20 }, { 0, 0, 280, 20 }, 50 },
        { "activity indicator", spinner, { 20, 250, 40, 40 }, { 0, 0, 40, 40 }, 20 },
        { "date picker", date, { 0, 200, 320, 216 }, { 0, 90, 320, 36 }, 200 },
        { "picker band", picker, { 0, 200, 320, 216 }, { 0, 91, 20, 3 }, 20 },
    };
    for (const auto& c : cases) {
        c.view->setFrame(c.frame);
        screen->view()->addSubview(c.view);
        window->layoutIfNeeded();
        CGRect at = pictureRectOfView(*c.view);
        const Image shot = picture();
        EXPECT_GT(inkIn(shot, { at.origin.x + c.looked.origin.x, at.origin.y + c.looked.origin.y, c.looked.width(), c.looked.height() }, scale), c.ink)
            << c.kind;
        c.view->removeFromSuperview();
    }
}

TEST_F(ScreenPictureTest, ANamedPictureWithoutAFileShowsAsABoxWithItsName)
{
    const double scale = UIScreen::mainScreen().scale();
    auto emoji = UIView::make<UIButton>(CGRect(20, 250, 35, 35));
    emoji->setImage(UIImage::imageNamed("topic_emoticonbutton_background"), UIControlStateNormal);
    auto arrow = UIView::make<UIImageView>(CGRect(290, 250, 8, 15));
    arrow->setImage(UIImage::imageNamed("箭头"));
    auto banner = UIView::make<UIImageView>(CGRect(20, 300, 200, 40));
    banner->setImage(UIImage::imageNamed("mine_banner"));
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>> { emoji, arrow, banner })
        screen->view()->addSubview(view);
    const Image shot = picture();
    struct Case {
        const char* kind;
        std::shared_ptr<UIView> view;
        CGRect inside; // in its own points, from inside its top left corner
        int ink;
    };
    const Case cases[] = {
        { "a button's picture: the box", emoji, { 1, 1, 35, 35 }, 60 },
        { "a small picture: the box alone", arrow, { 1, 1, 8, 15 }, 20 },
        { "a wide picture: its name in the box", banner, { 4, 4, 192, 32 }, 30 },
    };
    for (const auto& c : cases) {
        const CGRect at = pictureRectOfView(*c.view);
        EXPECT_GT(inkIn(shot, { at.origin.x + c.inside.origin.x, at.origin.y + c.inside.origin.y, c.inside.width(), c.inside.height() }, scale),
            c.ink)
            << c.kind;
    }
    const CGRect beside = pictureRectOfView(*emoji);
    EXPECT_EQ(inkIn(shot, { beside.maxX() + 5, beside.origin.y, 220, 40 }, scale), 0) << "nothing beside them";
}

// The bars' pictures are drawn by the platform, not by any view of the
// screen, so the walk's picture check reads them from the bars: an item's
// picture, a custom item's and the title view's, and each tab's as drawn
// (the selected tab's selected picture, the others' own).
TEST_F(ScreenPictureTest, TheBarsPicturesNobodyDrewAreNamed)
{
    auto& item = screen->navigationItem();
    item.setLeftBarButtonItem(UIBarButtonItem::withImage(UIImage::imageNamed("missing_left_item"), {}));
    auto badge = UIView::make<UIImageView>(CGRect(0, 0, 20, 20));
    badge->setImage(UIImage::imageNamed("missing_custom_item"));
    item.rightBarButtonItems = { UIBarButtonItem::withCustomView(badge), UIBarButtonItem::withTitle("发送", {}) };
    auto titleView = UIView::make<UIImageView>(CGRect(0, 0, 100, 30));
    titleView->setImage(UIImage::imageNamed("missing_title_view"));
    item.titleView = titleView;
    stack->tabBarItem().image = UIImage::imageNamed("missing_unselected_tab");
    stack->tabBarItem().selectedImage = UIImage::imageNamed("missing_selected_tab");
    tabs->viewControllers()[1]->tabBarItem().image = UIImage::imageNamed("missing_other_tab");
    tabs->viewControllers()[1]->tabBarItem().selectedImage = UIImage::imageNamed("missing_but_not_selected");

    EXPECT_EQ(missingBarPictureNames(), (std::vector<std::string> { "missing_left_item", "missing_custom_item", "missing_title_view",
                                            "missing_selected_tab", "missing_other_tab" }));
    stack->setNavigationBarHidden(true);
    tabs->setSelectedIndex(1);
    EXPECT_EQ(missingBarPictureNames(), (std::vector<std::string> { "missing_unselected_tab", "missing_but_not_selected" }))
        << "a hidden bar shows none; the tabs follow the selection";
}

TEST_F(ScreenPictureTest, AClearInputViewLiesOnTheKeyboardsBackdropNotOnTheTabs)
{
    const double scale = UIScreen::mainScreen().scale();
    auto input = UIView::make<UITextView>(CGRect(20, 260, 280, 40));
    input->setInputView(std::make_shared<UIView>(CGRect(0, 0, 320, 216)));
    screen->view()->addSubview(input);
    ASSERT_TRUE(input->becomeFirstResponder());
    const Image shot = picture();
    // The tab bar's names lie under the keyboard: none shows through.
    EXPECT_EQ(inkIn(shot, { 0, 519, 320, 49 }, scale), 0);
    const auto* pixel = &shot.pixels()[size_t((int(540 * scale) * shot.width() + 10) * shot.channels())];
    EXPECT_EQ(int(pixel[0]), 209) << "the keyboard's grey";
    input->resignFirstResponder();
    UIKeyboard::reset();
}

// The keyboard lies over every view of the application: a view faded out
// to nothing (a player left in the window) draws nothing over it and takes
// no touch, and one shown over its place is covered by it.
TEST_F(ScreenPictureTest, TheKeyboardLiesOverEveryViewAndAFadedOneIsNeitherDrawnNorTouched)
{
    auto input = UIView::make<UITextField>(CGRect(20, 60, 280, 30));
    screen->view()->addSubview(input);
    ASSERT_TRUE(input->typeText("书名"));
    auto faded = UIView::make<UIView>(CGRect(0, 518, 320, 50));
    faded->setBackgroundColor(UIColor::rgb(120, 120, 120));
    faded->setAlpha(0);
    int fadedTaps = 0;
    faded->onTap = [&] { ++fadedTaps; };
    window->addSubview(faded);
    auto shown = UIView::make<UIView>(CGRect(0, 400, 320, 40));
    shown->setBackgroundColor(UIColor::rgb(255, 0, 0));
    window->addSubview(shown);
    EXPECT_EQ(keyboardNotDrawnWhole(), std::nullopt);
    const Image shot = picture();
    const double scale = UIScreen::mainScreen().scale();
    const auto* space = &shot.pixels()[size_t((int(540 * scale) * shot.width() + int(160 * scale)) * shot.channels())];
    EXPECT_EQ(int(space[0]), 255) << "the space bar is drawn, white, where the faded view lies";

    // A finger passes through it, and a faded layer over the whole window
    // hides nothing from it either.
    window->tapAt({ 160, 540 });
    EXPECT_EQ(fadedTaps, 0);
    faded->setFrame(window->bounds());
    auto reached = findUncoveredViews(window, [&](const UIView& v) { return &v == button.get(); });
    EXPECT_EQ(reached.size(), 1u);
    faded->removeFromSuperview();
    shown->removeFromSuperview();
    input->resignFirstResponder();
}

// The check a walk runs with an input focused fails where the keyboard is
// missing for it.
TEST_F(ScreenPictureTest, TheKeyboardCheckNamesAFocusedInputWithoutItsKeyboard)
{
    EXPECT_EQ(keyboardNotDrawnWhole(), std::nullopt) << "nothing to check without a focused input";
    auto input = UIView::make<UITextField>(CGRect(20, 60, 280, 30));
    screen->view()->addSubview(input);
    ASSERT_TRUE(input->typeText("书名"));
    EXPECT_EQ(keyboardNotDrawnWhole(), std::nullopt);
    UIKeyboard::reset();
    EXPECT_EQ(keyboardNotDrawnWhole().value_or(""), "no keyboard is up for the focused UITextField (20,60,280,30)");
    input->resignFirstResponder();
}

// A field as the navigation bar's title and an alert's field have the
// keyboard drawn as one in the screen does. The alert moves up into the
// room above it, and its field shows the end of a long text while it is
// edited and cuts it with "…" at rest, inside the alert.
TEST_F(ScreenPictureTest, AnInputOnTheBarOrInAnAlertHasTheKeyboardDrawnAndTheAlertAboveIt)
{
    auto search = UIView::make<UITextField>(CGRect(0, 0, 240, 28));
    search->setPlaceholder(std::string("搜索"));
    screen->navigationItem().titleView = search;
    ASSERT_TRUE(search->typeText("绘本"));
    EXPECT_EQ(keyboardNotDrawnWhole(), std::nullopt);
    search->resignFirstResponder();
    screen->navigationItem().titleView = nullptr;

    auto alert = UIAlertView::make(std::string("登录"), std::nullopt, std::string("取消"));
    alert->addButtonWithTitle("确定");
    alert->setAlertViewStyle(UIAlertViewStyle::LoginAndPasswordInput);
    alert->show();
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI";
    ASSERT_TRUE(typeIntoAlert("1", name));
    EXPECT_EQ(keyboardNotDrawnWhole(), std::nullopt);
    const auto field = alert->textFieldAtIndex(0);
    EXPECT_LE(field->frame().maxY(), UIKeyboard::frame().minY()) << "above the keyboard";
    auto drawnOf = [&] {
        for (const auto& text : pictureOfScreenWithTexts().texts)
            if (field->frame().contains(text.rect.center()) && text.owner == "UITextField")
                return text;
        return DrawnText {};
    };
    const DrawnText editing = drawnOf();
    EXPECT_TRUE(editing.text.ends_with("GHI")) << "the end, where the caret is: " << editing.text;
    EXPECT_LE(editing.rect.maxX(), field->frame().maxX());
    ASSERT_TRUE(typeIntoAlert("2", "secret"));
    const DrawnText resting = drawnOf();
    EXPECT_TRUE(resting.text.starts_with("abc") && resting.text.ends_with("…")) << resting.text;
    EXPECT_TRUE(strayTextsOnScreen().empty());
    ASSERT_TRUE(AlertCenter::shared().answer("取消"));
}

TEST(ScreenPictureCommandTest, SnapWritesAPngOfTheScreenAndRefusesOtherNames)
{
    auto file = std::filesystem::temp_directory_path() / ("sprout-snap-" + std::to_string(::getpid()) + ".png");
    auto result = runSprout("--script -", "swipe left\nswipe left\ntap 进入\nsnap " + file.string() + "\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "the screen is in " + file.string())) << result.output;
    auto decoded = decodeImageFromFile(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value().width(), 640);
    EXPECT_EQ(decoded.value().height(), 1136);
    std::filesystem::remove(file);

    auto refused = runSprout("--script -", "snap screen.jpg\n");
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(contains(refused.output, "error: the picture is a PNG")) << refused.output;
}


constexpr const char* kGuestAtSignIn = "swipe left\n"
                                       "swipe left\n"
                                       "tap 进入\n"
                                       "tab 3\n";
constexpr const char* kFatherSignedIn = "type accountTF 13900000001\n"
                                        "type pwdTF sprout2026\n"
                                        "tap 登录\n"
                                        "wait 2\n"
                                        "alert 以后再说\n";
constexpr const char* kNewcomerAtChildForm = "tap 注册\n"
                                             "type nemeTF 新家长\n"
                                             "type phoneNumTF 13712345678\n"
                                             "tap 获取验证码\n"
                                             "alert 确定\n"
                                             "type authNumTF 246810\n"
                                             "type pwdTF secret123\n"
                                             "tap 完成注册\n"
                                             "wait 1.5\n"
                                             "tap 创建孩子\n";

// The quoted texts `readable` names as drawn in the colour behind them.
std::vector<std::string> unreadableIn(const std::string& output)
{
    std::vector<std::string> texts;
    const std::string head = "texts drawn in the colour behind them:";
    const auto at = output.find("error: " + head);
    if (at == std::string::npos)
        return texts;
    const std::string line = output.substr(at, output.find('\n', at) - at);
    for (size_t open = line.find(" \""); open != std::string::npos; open = line.find("; \"", open + 1)) {
        const size_t start = line.find('"', open) + 1;
        texts.push_back(line.substr(start, line.find("\" #", start) - start));
    }
    return texts;
}

// Every text and title of the main screens stands out from its ground, and
// the outline says in which colour a title, a segment or a bar's item is
// drawn, which lines a table draws and what clips.
TEST(ScreenPictureCommandTest, TheMainScreensTextsStandOutFromWhatLiesBehindThem)
{
    struct Case {
        const char* screen;
        std::string script;
        std::vector<std::string> outline;
    };
    const std::string guest = kGuestAtSignIn;
    const std::string father = guest + kFatherSignedIn;
    const Case cases[] = {
        { "sign-in", guest, { "\"忘记密码?\" title-color=#007AFF", "\"注册\" color=#F86642" } },
        { "registration", guest + "tap 注册\n",
            { "separator=#DDDDDD", "\"《用户协议》\" title-color=#007AFF", "\"已有账号,去登录\" title-color=#007AFF", "\"完成注册\" color=#FFFFFF" } },
        { "child form", guest + kNewcomerAtChildForm, { "\"女孩\"", "\"男孩\"" } },
        { "show tab", "swipe left\nswipe left\ntap 进入\nwait 1\n",
            { "segments: [*精选] [宝宝] [老师] [明星] [专题] title-colors=#F86642,#000000,#000000,#000000,#000000" } },
        { "me tab", father + "tab 4\nwait 1\n", { "clips" } },
        { "follows", father + "tab 4\nwait 1\ntap #bannerTab0\nwait 1\n", { "segments: [*我的关注] [我的粉丝] title-colors=#F86642,#000000" } },
        { "class chat", father + "tab 2\nwait 1\nrow 班级群\nwait 1\n", { "AutoLinkLabel" } },
        { "record publisher", father + "tap 14\nwait 1\ntap camera\n", { "left: [取消] right: [发布] item-colors=#F86642,#F86642" } },
    };
    for (const auto& c : cases) {
        auto result = runSprout("--script -", c.script + "screen\nreadable\n");
        const std::string screen = lastScreen(result.output);
        for (const auto& part : c.outline)
            EXPECT_TRUE(contains(screen, part)) << c.screen << ": " << part << "\n" << screen;
        EXPECT_EQ(result.exitCode, 0) << c.screen << "\n" << result.output.substr(result.output.rfind("> readable"));
        EXPECT_TRUE(contains(result.output, "every text stands out from what lies behind it")) << c.screen;
        for (const auto& text : unreadableIn(result.output))
            ADD_FAILURE() << c.screen << ": \"" << text << "\" drawn in the colour behind it";
    }
}

TEST(ScreenPictureCommandTest, TheBrowsersProgressLineLiesOnTheNavigationBarsBottomEdge)
{
    auto result = runSprout("--script -", "web /app/help/index.shtml\nwait 1\nscreen\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string screen = lastScreen(result.output);
    const auto bar = screen.find("on the bar:");
    ASSERT_NE(bar, std::string::npos) << screen;
    EXPECT_LT(bar, screen.find("views:")) << "with the navigation controller, not in the page\n" << screen;
    EXPECT_TRUE(contains(screen.substr(bar), "UIProgressView (0,42,320,2) id=webProgress")) << screen;
}
}
}
