/*
 * Checks helpers that make or dress up labels, lines, buttons, search bars and navigation items,
 * comparing the results with exact colours, sizes and states. Some helpers return a new view,
 * others work on the view or screen passed in first. Where a helper takes an action, the test taps
 * the control and counts the calls, so the wiring is covered as well as the looks. Each test
 * builds its own views and shares no fixture.
 */
#include "kit/button_expand.h"
#include "kit/label_expand.h"
#include "kit/search_bar_expand.h"
#include "kit/view_controller_custom.h"
#include "kit/view_custom.h"

#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

TEST(LabelExpand, SizeZeroAndNoColourKeepTheLabelsDefaults)
{
    // An untouched label supplies the expected font and colour, so the defaults are not repeated
    // here as fixed values.
    const UILabel plain;
    auto keeps = UILabelExpand::labelWithText("文字", CGRect(1, 2, 30, 40), NSTextAlignment::Center);
    EXPECT_EQ(keeps->font(), plain.font());
    EXPECT_EQ(keeps->textColor(), plain.textColor());
    EXPECT_EQ(keeps->frame(), CGRect(1, 2, 30, 40));
    EXPECT_EQ(keeps->textAlignment(), NSTextAlignment::Center);

    auto sized = UILabelExpand::labelWithText("文字", 13, UIColor::redColor(), CGRect(), NSTextAlignment::Right);
    EXPECT_EQ(sized->font(), UIFont::systemFontOfSize(13));
    EXPECT_EQ(sized->textColor(), UIColor::redColor());

    // Radius 8 is half of the 16-point side, which turns the square into a circle; masking clips
    // the content to it.
    auto round = UILabelExpand::roundCornerLabelWithText("3", 12, 8, CGRect(0, 0, 16, 16), NSTextAlignment::Center);
    EXPECT_EQ(round->layer().cornerRadius, 8);
    EXPECT_TRUE(round->layer().masksToBounds);
}

TEST(LabelExpand, LinesAreFramelessForTheCallerToPlace)
{
    auto line = UILabelExpand::labelOfCellLine();
    EXPECT_EQ(line->frame(), CGRect());
    EXPECT_EQ(line->backgroundColor(), UIColor::rgb(233, 233, 233));

    auto dashed = UILabelExpand::labelOfVirtualLineWithSize({ 200, 1 });
    EXPECT_EQ(dashed->frame(), CGRect());
    ASSERT_EQ(dashed->layer().sublayers.size(), 1u);
    // The label itself has no frame, so the requested size is held by this shape layer: 200 by 1,
    // with a path along its top edge. The dash pattern draws 3 points and skips 1.
    auto shape = std::dynamic_pointer_cast<CAShapeLayer>(dashed->layer().sublayers[0]);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->frame, CGRect(0, 0, 200, 1));
    EXPECT_EQ(shape->strokeColor, UIColor::rgb(223, 223, 223));
    EXPECT_EQ(shape->fillColor, UIColor::clearColor());
    EXPECT_EQ(shape->lineDashPattern, (std::vector<double> { 3, 1 }));
    EXPECT_EQ(shape->path, (std::vector<CGPoint> { { 0, 0 }, { 200, 0 } }));
}

TEST(ViewCustom, LineIsAddedToTheReceiver)
{
    auto panel = UIView::make(CGRect(0, 0, 270, 100));
    auto line = UIViewCustom::drawLineWithRect(*panel, CGRect(0, 56, 270, 0.5), UIColor::white(180.0 / 255),
        UIViewAutoresizingFlexibleWidth);
    EXPECT_EQ(line->superview(), panel);
    EXPECT_EQ(line->frame(), CGRect(0, 56, 270, 0.5));
    // The panel grows by 30 points, and the flexible width hands all of them to the line: 270
    // becomes 300.
    panel->setFrame(CGRect(0, 0, 300, 100));
    EXPECT_EQ(line->frame().width(), 300) << "the mask is applied";
}

TEST(ButtonExpand, BackgroundColourPerStateIsAOnePixelImage)
{
    auto button = UIButtonExpand::buttonWithTitle("提交", UIColor::whiteColor(), CGRect(0, 0, 100, 40));
    // Each colour is stored as the background image of one state, so the button switches by
    // itself: once disabled, its state picks the grey one. One pixel is enough for a flat colour,
    // as the image is stretched over the button.
    UIButtonSelectedColor::setBackgroundColor(*button, UIColor::rgb(249, 101, 86), UIControlStateNormal);
    UIButtonExpand::setBackgroundImageWithColor(*button, UIColor::grayColor(), UIControlStateDisabled);
    auto normal = button->backgroundImageForState(UIControlStateNormal);
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->size, (CGSize { 1, 1 }));
    EXPECT_EQ(normal->scale, 1);
    EXPECT_EQ(normal->fillColor, UIColor::rgb(249, 101, 86));
    button->setEnabled(false);
    EXPECT_EQ(button->backgroundImageForState(button->state())->fillColor, UIColor::grayColor());
    EXPECT_EQ(button->currentTitle(), "提交");
}

TEST(ButtonExpand, FactoriesSendTheirActionOnTap)
{
    int taps = 0;
    auto button = UIButtonExpand::roundCornerbuttonWithFrame(CGRect(0, 0, 40, 40), 20, [&](UIControl&) { ++taps; });
    EXPECT_EQ(button->buttonType(), UIButtonType::Custom);
    EXPECT_EQ(button->layer().cornerRadius, 20);
    EXPECT_TRUE(button->tap());
    EXPECT_EQ(taps, 1);
}

TEST(ButtonCustom, BackItemsAreASpaceAndTheBackButton)
{
    int back = 0;
    auto items = UIButtonCustom::getCustomLeftBarItemsWithSEL([&](UIControl&) { ++back; });
    ASSERT_EQ(items.size(), 2u);
    // The first item is a space of negative width, which pulls the button after it 6.5 points
    // towards the screen edge.
    EXPECT_EQ(items[0]->width(), -6.5);
    auto button = std::dynamic_pointer_cast<UIButton>(items[1]->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "返回");
    EXPECT_EQ(button->titleColorForState(UIControlStateNormal), UIColor::rgb(248, 102, 66));
    EXPECT_EQ(button->titleColorForState(UIControlStateHighlighted), UIColor::rgb(248, 102, 66, 0.5));
    EXPECT_EQ(button->titleFont(), UIFont::systemFontOfSize(17));
    EXPECT_EQ(button->frame().size, measureText("返回", 17)) << "sized to fit its title";
    EXPECT_TRUE(items[1]->tap());
    EXPECT_EQ(back, 1);
}

TEST(SearchBarExpand, ABarThatMayNotBeEditedTakesNoFocus)
{
    for (bool canEdit : { true, false }) {
        auto bar = UISearchBarExpand::searchBarOfGeneralNavWithPlaceholder("搜索绘本", {}, canEdit);
        EXPECT_EQ(bar->frame(), CGRect(0, 0, 320, 64));
        EXPECT_EQ(bar->searchBarStyle(), UISearchBarStyle::Minimal);
        EXPECT_EQ(bar->placeholder(), "搜索绘本");
        auto field = bar->searchField();
        EXPECT_EQ(field->backgroundColor(), UIColor::rgb(226, 226, 226));
        EXPECT_EQ(field->layer().borderColor, UIColor::rgb(220, 220, 220));
        EXPECT_EQ(field->layer().cornerRadius, 5);
        // A locked bar refuses the tap and its field stays unfocused. It also gets a placeholder
        // colour of its own, which an editable bar leaves unset.
        EXPECT_EQ(field->tap(), canEdit);
        EXPECT_EQ(field->isFirstResponder(), canEdit);
        if (canEdit)
            EXPECT_FALSE(field->placeholderColor());
        else
            EXPECT_EQ(field->placeholderColor(), UIColor::rgb(55, 55, 55));
        // The first pass leaves its field focused; giving that up keeps it from affecting the next
        // bar.
        field->resignFirstResponder();
    }
}

TEST(ViewControllerCustom, ItemsGoBackAndHandTheButtonToTheScreen)
{
    auto window = std::make_shared<UIWindow>();
    auto home = std::make_shared<UIViewController>();
    auto detail = std::make_shared<UIViewController>();
    auto nav = UINavigationController::make(home);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Pushed without animation, detail is on top at once and the back item has a screen to return
    // to.
    nav->pushViewController(detail, false);

    UIViewControllerCustom::createBackItem(*detail);
    // Left and right lists both hold a negative space first and the button second, so index 1 is
    // the one to tap.
    const auto& left = detail->navigationItem().leftBarButtonItems;
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->width(), -17);
    EXPECT_EQ(left[1]->customView()->frame(), CGRect(0, 0, 42, 40));

    int saves = 0;
    auto save = UIViewControllerCustom::createRightItemWithTitle(*detail, "保存", [&](UIControl&) { ++saves; });
    const auto& right = detail->navigationItem().rightBarButtonItems;
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0]->width(), -12);
    EXPECT_EQ(save->titleColorForState(UIControlStateNormal), UIColor::rgb(249, 101, 86));
    EXPECT_TRUE(right[1]->tap());
    // Disabling the button also blocks its bar item, so a screen can keep the returned pointer to
    // switch the action on and off. The count stays at 1.
    save->setEnabled(false);
    EXPECT_FALSE(right[1]->tap()) << "the returned button is the one in the bar";
    EXPECT_EQ(saves, 1);

    // No action was passed for the back item: it takes detail off the navigation stack by itself,
    // which brings home to the top.
    EXPECT_TRUE(left[1]->tap());
    EXPECT_EQ(nav->topViewController(), home);
}

TEST(ViewControllerCustom, TapOnTheScreenRemovesTheKeyboard)
{
    auto screen = std::make_shared<UIViewController>();
    auto field = UIView::make<UITextField>(CGRect(10, 10, 200, 30));
    screen->view()->addSubview(field);
    UIViewControllerCustom::addGestureForKeyboardDismiss(*screen);
    ASSERT_TRUE(field->typeText("abc"));
    // The field ends at y 40, so this point lies well below it and the tap falls on the screen's
    // own view.
    EXPECT_TRUE(screen->view()->tapAt({ 100, 300 }));
    EXPECT_FALSE(field->isFirstResponder());
}
