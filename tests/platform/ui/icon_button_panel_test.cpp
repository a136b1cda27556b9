/*
 * Exercises a sheet of buttons that slides no further than its host's bottom edge: it is shown
 * over a host view, lays its buttons out in rows under a title, and goes away once a button or the
 * backdrop is tapped. Frames are read after layoutIfNeeded, since layout places the sheet and its
 * cells. Handlers append to a list, which tells a choice from a mere close.
 */
#include "platform/ui/icon_button_panel.h"

#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sprout::platform;

TEST(IconButtonPanel, LaysButtonsInRowsRunsTheHandlerThenHides)
{
    auto host = UIView::make(CGRect(0, 0, 320, 568));
    auto panel = std::make_shared<IconButtonPanel>("操作", host);
    panel->setNumberOfButtonsPerLine(4);
    std::vector<std::string> ran;
    // The text pointer is captured by value because it changes with each turn; the list is
    // captured by reference so that the handlers fill the one checked below.
    for (const char* text : { "a", "b", "c", "d", "e" })
        panel->addButton(text, nullptr, [&ran, text] { ran.push_back(text); });
    panel->show();
    panel->show();
    ASSERT_EQ(panel->superview(), host);
    EXPECT_EQ(std::count(host->subviews().begin(), host->subviews().end(), panel), 1) << "shown once";
    panel->layoutIfNeeded();
    const double rows = 2;
    // Five buttons at four a line need two rows. The sheet is as tall as the title plus those rows
    // and ends at the host's bottom, 568.
    EXPECT_EQ(panel->sheetFrame(), (CGRect { 0, 568 - IconButtonPanel::kTitleHeight - rows * IconButtonPanel::kButtonHeight, 320,
        IconButtonPanel::kTitleHeight + rows * IconButtonPanel::kButtonHeight }));
    // Index 4 is the first button of the second row: x is 0, y is one button height below the
    // title, and the width is 320 / 4 = 80.
    EXPECT_EQ(panel->buttons()[4]->frame(), (CGRect { 0, IconButtonPanel::kTitleHeight + IconButtonPanel::kButtonHeight, 80, 80 }));

    ASSERT_TRUE(panel->buttons()[2]->tap());
    EXPECT_EQ(ran, std::vector<std::string> { "c" });
    EXPECT_FALSE(panel->isShowing());
    EXPECT_EQ(panel->superview(), nullptr);

    // A finger on the title or beside the buttons neither chooses nor
    // closes; one on the dimmed backdrop closes it without choosing.
    panel->show();
    panel->layoutIfNeeded();
    const CGRect sheet = panel->sheetFrame();
    // The second point is in the last row, where the only button ends at x = 80, so x = 200 falls
    // on bare sheet.
    for (const CGPoint point : { CGPoint { 160, sheet.minY() + 20 }, CGPoint { 200, sheet.maxY() - 1 } }) {
        auto hit = host->hitTest(point);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit->tap());
        EXPECT_TRUE(panel->isShowing()) << point.x << "," << point.y;
    }
    EXPECT_EQ(ran.size(), 1u);
    ASSERT_TRUE(host->hitTest({ 160, sheet.minY() - 10 })->tap());
    EXPECT_FALSE(panel->isShowing());
    EXPECT_EQ(ran.size(), 1u);
}

TEST(IconButtonPanel, EachButtonShowsItsPictureAboveItsDarkTextInTheMiddleOfItsCell)
{
    auto host = UIView::make(CGRect(0, 0, 320, 568));
    auto panel = std::make_shared<IconButtonPanel>("保存到", host);
    panel->setNumberOfButtonsPerLine(2);
    panel->addButton("手机相册", UIImage::imageWithColor(UIColor::redColor(), { 50, 50 }, 2), [] { });
    panel->addButton("成长记", UIImage::imageWithColor(UIColor::redColor(), { 50, 50 }, 2), [] { });
    panel->show();
    panel->layoutIfNeeded();
    for (const auto& button : panel->buttons()) {
        SCOPED_TRACE(button->currentTitle().value_or(""));
        const CGRect cell = button->bounds();
        const CGRect content = button->contentRectForBounds(cell);
        const CGRect image = button->imageRectForContentRect(content);
        const CGRect title = button->titleRectForContentRect(content);
        // The size is in points: at scale 2 the picture has 100 pixels a side but must still take
        // up 50.
        EXPECT_EQ(image.size, (CGSize { 50, 50 }));
        EXPECT_DOUBLE_EQ(image.center().x, cell.center().x);
        EXPECT_DOUBLE_EQ(title.center().x, cell.center().x);
        EXPECT_LT(image.maxY(), title.minY()) << "the picture above the text";
        EXPECT_GE(image.minY(), 0);
        EXPECT_LE(title.maxY(), cell.height());
        // Dark on the white sheet, not the white of a plain button.
        const UIColor ink = button->drawnTitleColor();
        // The three components add up to 0 for black and 3 for white, so 1.5 is the midpoint.
        EXPECT_LT(ink.red + ink.green + ink.blue, 1.5);
    }
}
