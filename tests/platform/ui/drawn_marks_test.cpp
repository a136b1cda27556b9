// What the picture draws besides plain text, checked by its pixels: an
// attributed label's runs in their own colours (a link blue, underlined
// where it asks to be), a secure field's one dot a character until the
// field is full, and a corner radius wherever a view sets it, also while
// it draws and on a view a navigation bar carries, and a table cell's
// standard accessory in the room at its right.
#include "platform/ui/application.h"
#include "platform/ui/attributed_label.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/drawing.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_bar_layout.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/window.h"

#include "platform/media/image.h"

#include "drawn_texts_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace sprout::platform;

namespace {

// Made for pure blue on white. A letter's soft edge mixes in white, which raises red and green, so
// a pixel counts when it is a little over half covered; white and black both fail.
bool markIsBlue(PixelColor p)
{
    return p.blue > 150 && p.red < 120 && p.green < 120;
}

// Accepts black ink on white once a pixel is over half covered. Pure blue fails on its third part,
// so link letters are not taken for plain ones.
bool markIsDark(PixelColor p)
{
    return p.red < 120 && p.green < 120 && p.blue < 120;
}

// White has enough red too, so it is the low green and blue that tell a red pixel from the
// background or from a white digit.
bool markIsRed(PixelColor p)
{
    return p.red > 200 && p.green < 80 && p.blue < 80;
}

// The disclosure chevron's light grey, a little bluish.
bool markIsChevronGrey(PixelColor p)
{
    return p.red >= 185 && p.red <= 212 && p.blue >= p.red && p.blue - p.red <= 10 && p.green >= p.red - 2 && p.green <= p.red + 2;
}

// The default tint's blue (0, 122, 255).
bool markIsTint(PixelColor p)
{
    return p.blue > 200 && p.red < 80 && p.green > 90 && p.green < 150;
}

// Puts a white view over the whole screen, so whatever colour a test counts comes from the view it
// adds. Tests that loop over cases take their view out again at the end of each pass; otherwise
// the next picture would hold both.
struct DrawnMarks : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIView> root = std::make_shared<UIView>(UIScreen::mainScreen().bounds());

    void SetUp() override
    {
        root->setBackgroundColor(UIColor::whiteColor());
        window->addSubview(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Keyboard and application outlive a test, and the secure field test leaves a field being
        // edited.
        UIKeyboard::reset();
        UIApplication::sharedApplication().reset();
    }

    // The part of the label's text over the UTF-16 range, in the window.
    static CGRect rangeBox(const AttributedLabel& label, NSRange range)
    {
        // Lays the text out again with the label's own width and font, so the glyph boxes fall
        // where the label draws them. The text must not be empty, as the last line is read next.
        const TextLayout layout = label.attributedText().layout(label.bounds().width(), label.font());
        CGRect box;
        bool first = true;
        const double height = layout.lines.back().top + layout.lines.back().height;
        // The text block is centred down the label: with 40 points of lines in a label of 60, it
        // starts 10 below the label's top.
        const double top = label.frame().minY() + (label.bounds().height() - height) / 2;
        // Glyphs are chosen by UTF-16 place, the range's end not included. A range that wraps gets
        // one box around both pieces, which then also takes in its neighbours on those lines.
        for (const auto& glyph : layout.glyphs)
            if (glyph.location >= range.location && glyph.location < range.end()) {
                // Adding the label's frame gives window coordinates because the tests put the
                // label straight into root, which starts at the window's corner.
                const CGRect at { label.frame().minX() + glyph.box.minX(), top + glyph.box.minY(), glyph.box.width(), glyph.box.height() };
                if (!first) {
                    // Grows the box to cover both. The first glyph has to replace the box instead,
                    // since joining it with the empty one at 0, 0 would stretch the result to the
                    // window's corner.
                    const double left = std::min(box.minX(), at.minX());
                    const double up = std::min(box.minY(), at.minY());
                    box = { left, up, std::max(box.maxX(), at.maxX()) - left, std::max(box.maxY(), at.maxY()) - up };
                } else {
                    box = at;
                }
                first = false;
            }
        return box;
    }
};

// Rounds itself to half its height whenever it draws, as a pill badge does.
struct RoundingBadge : UILabel {
    using UILabel::UILabel;
    void drawRect(const CGRect&) override
    {
        // Set nowhere else, so a picture that read the radius before running drawRect() would show
        // square corners. A badge 17 high gets 8.5.
        layer().cornerRadius = bounds().height() / 2;
        layer().masksToBounds = true;
    }
};

}

TEST_F(DrawnMarks, AnAttributedLabelDrawsEachRunInItsColourAndUnderlinesWhereAsked)
{
    const std::string text = "请拨打13912345678或访问www.example.com了解";
    for (bool underline : { false, true }) {
        SCOPED_TRACE(underline ? "underlined links" : "links without underline");
        auto label = std::make_shared<AttributedLabel>(CGRect(20, 100, 180, 60));
        label->setNumberOfLines(0);
        label->setFont(UIFont::systemFontOfSize(16));
        label->setLinkAttributes({ .foregroundColor = UIColor { 0, 0, 1, 1 }, .underline = underline });
        label->setEnabledTextCheckingTypes(NSTextCheckingTypeLink | NSTextCheckingTypePhoneNumber);
        root->addSubview(label);
        label->setText(text);
        // One link is the phone number, the other the web address. The loop below would pass
        // without checking anything if none were found.
        ASSERT_EQ(label->links().size(), 2u);

        auto picture = pictureOfScreen();
        ASSERT_TRUE(picture && picture->bitmap);
        for (const auto& link : label->links()) {
            SCOPED_TRACE(link.text);
            const CGRect box = rangeBox(*label, link.range);
            EXPECT_GT(countMarkPixels(*picture->bitmap, box, markIsBlue), 20);
            EXPECT_EQ(countMarkPixels(*picture->bitmap, box, markIsDark), 0) << "no letter of a link in black";
            // An underline is a blue line across the link's foot, below the
            // letters' strokes.
            const CGRect foot { box.minX(), box.minY() + 16 * 1.05, box.width(), 1.5 };
            // The strip starts 16.8 points below the box's top and is 1.5 high. A line right
            // across it gives more blue pixels than the box is wide in points; without one, a few
            // descending strokes may still touch it, so up to half the width is allowed.
            const int underlined = countMarkPixels(*picture->bitmap, foot, markIsBlue);
            if (underline) {
                EXPECT_GT(underlined, int(box.width()));
            } else {
                EXPECT_LT(underlined, int(box.width() / 2));
            }
        }
        // The words around the links keep the label's own colour.
        const CGRect words = rangeBox(*label, { 0, 3 });
        // The range covers the three characters before the phone number, which starts at place 3.
        EXPECT_GT(countMarkPixels(*picture->bitmap, words, markIsDark), 20);
        EXPECT_EQ(countMarkPixels(*picture->bitmap, words, markIsBlue), 0);
        label->removeFromSuperview();
    }
}

TEST_F(DrawnMarks, AnAttributedLabelThatDoesNotFitEndsItsLastLineWithAnEllipsisInsideItsFrame)
{
    // One row of 150 points, far too narrow for the text set below, so the address has to be cut.
    auto label = std::make_shared<AttributedLabel>(CGRect(20, 100, 150, 20));
    label->setLinkAttributes({ .foregroundColor = UIColor { 0, 0, 1, 1 } });
    label->setEnabledTextCheckingTypes(NSTextCheckingTypeLink);
    root->addSubview(label);
    label->setText("Visit www.example.com/a/very/long/path/that/runs/on today");
    const auto drawn = textsDrawnFor("AttributedLabel");
    ASSERT_FALSE(drawn.empty());
    // The ellipsis is drawn as a piece of its own, after the part of the text that was kept.
    EXPECT_EQ(drawn.back().text, "…");
    for (const auto& text : drawn)
        EXPECT_LE(text.whole.maxX(), label->frame().maxX() + 1) << text.text;
}

TEST_F(DrawnMarks, AnAttributedLineEndingInAHangingSpaceIsDrawnWholeAndAlignedByItsInk)
{
    // At 15 points six Chinese characters take 90 of the 92 points; the
    // space after them hangs past the edge, and the text fits its two lines.
    for (auto alignment : { NSTextAlignment::Left, NSTextAlignment::Right }) {
        auto label = std::make_shared<AttributedLabel>(CGRect(20, 100, 92, 40));
        label->setFont(UIFont::systemFontOfSize(15));
        label->setNumberOfLines(0);
        label->setTextAlignment(alignment);
        root->addSubview(label);
        label->setText("一二三四五六 七八");
        const auto drawn = textsDrawnFor("AttributedLabel");
        // Both entries are read below, so the count must stop the test when it is wrong. A third
        // piece would mean an ellipsis or the space was drawn.
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].text, "一二三四五六") << "the hanging space draws nothing, and nothing is cut";
        EXPECT_EQ(drawn[1].text, "七八");
        if (alignment == NSTextAlignment::Right) {
            // If the space counted towards the line's width, the ink would stop short of x 112 by
            // that much.
            EXPECT_DOUBLE_EQ(drawn[0].whole.maxX(), label->frame().maxX()) << "the ink ends at the right edge";
        }
        label->removeFromSuperview();
    }
}

TEST_F(DrawnMarks, ASecureFieldDrawsOneDotACharacterUntilItIsFull)
{
    auto field = std::make_shared<UITextField>(CGRect(10, 100, 300, 40));
    field->setSecureTextEntry(true);
    field->setFont(UIFont::systemFontOfSize(17));
    field->setTextColor(UIColor::blackColor());
    root->addSubview(field);
    // One point high, across the middle of the field, which runs from y 100 to 140.
    const CGRect row { 10, 119.5, 300, 1 };
    // Separate stretches of ink along the field's middle: one a dot.
    auto dotsAndExtent = [&]() {
        auto picture = pictureOfScreen();
        const Image& pixels = *picture->bitmap;
        // Pixels to a point: the bitmap may be finer than the screen's points, so positions are
        // scaled on the way in and divided by this on the way out.
        const double scale = double(pixels.width()) / UIScreen::mainScreen().bounds().width();
        const int y = int(row.minY() * scale);
        int dots = 0;
        double first = -1, last = -1;
        bool inDot = false;
        for (int x = int(row.minX() * scale); x < int(row.maxX() * scale); ++x) {
            const bool ink = markIsDark(pixels.pixel(x, y));
            // A dot is counted where ink starts after a gap, so a dot several pixels wide counts
            // once, and dots that touched would count as one.
            if (ink && !inDot) {
                ++dots;
                if (first < 0)
                    first = x / scale;
            }
            // The right edge of the latest inked pixel, hence x + 1; after the loop it is where
            // the last dot ends.
            if (ink)
                last = (x + 1) / scale;
            inDot = ink;
        }
        return std::tuple { dots, first, last };
    };
    // The text has 6 points of margin at each side and a dot advances 17 * 0.6 = 10.2, so 288 /
    // 10.2 = 28.2 gives 28 dots. The cases with 36 and 60 letters both stop there.
    const int full = int(std::floor((300 - 12) / (17 * 0.6)));
    struct Case {
        size_t letters;
        bool editing;
        int dots;
    };
    const Case cases[] = { { 1, false, 1 }, { 15, false, 15 }, { 15, true, 15 }, { 36, false, full }, { 60, true, full } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.letters) + (c.editing ? " letters while edited" : " letters at rest"));
        // One field serves all cases, so each sets its text and editing state anew, whatever the
        // case before it left.
        field->setText(std::string(c.letters, 'a'));
        if (c.editing)
            field->becomeFirstResponder();
        else
            field->resignFirstResponder();
        const auto [dots, first, last] = dotsAndExtent();
        EXPECT_EQ(dots, c.dots);
        // The field spans x 10 to 310. Ink keeps the 6-point margin at both ends, with one point
        // of tolerance for soft edges.
        EXPECT_GE(first, 10 + 6 - 1);
        EXPECT_LE(last, 310 - 6 + 1);
        if (c.dots == full) {
            EXPECT_GT(last - first, 300 - 12 - 17) << "a full field's dots reach across it";
        }
    }
}

TEST_F(DrawnMarks, ACornerRadiusIsDrawnWhereverItIsSetAlsoWhileTheViewDraws)
{
    // The window now gets a root view controller, whose view takes the place of the plain white
    // one.
    root->removeFromSuperview();
    auto screen = std::make_shared<UIViewController>();
    auto stack = UINavigationController::make(screen);
    window->setRootViewController(stack);
    // A bell on the bar with its badge, and the same badge in the screen.
    auto bell = std::make_shared<UIView>(CGRect(0, 0, 30, 44));
    auto barBadge = std::make_shared<RoundingBadge>(CGRect(13, 5, 17, 17));
    auto screenBadge = std::make_shared<RoundingBadge>(CGRect(100, 100, 17, 17));
    auto plainBadge = std::make_shared<UILabel>(CGRect(200, 100, 17, 17));
    // Radius alone, without masksToBounds: the background has to come out rounded all the same.
    plainBadge->layer().cornerRadius = 8.5;
    for (const auto& badge : { std::shared_ptr<UILabel>(barBadge), std::shared_ptr<UILabel>(screenBadge), plainBadge }) {
        badge->setBackgroundColor(UIColor::redColor());
        badge->setText("5");
        badge->setTextColor(UIColor::whiteColor());
        badge->setTextAlignment(NSTextAlignment::Center);
    }
    bell->addSubview(barBadge);
    screen->navigationItem().setLeftBarButtonItem(UIBarButtonItem::withCustomView(bell));
    screen->view()->addSubview(screenBadge);
    screen->view()->addSubview(plainBadge);

    auto picture = pictureOfScreen();
    ASSERT_TRUE(picture && picture->bitmap);
    const double barTop = UIApplication::kStatusBarHeight;
    // The bell's place is asked of the bar's own layout; the badge's offset of 13, 5 inside the
    // bell is added below.
    const CGRect barBell = navigationBarLayout(*stack, UIScreen::mainScreen().bounds().width()).leftItems.front().frame;
    // The screen's view starts beneath status bar and navigation bar, so this is added to the y of
    // the badges in it.
    const double screenTop = barTop + UINavigationController::kBarHeight;
    const struct {
        const char* what;
        CGRect box;
    } cases[] = {
        { "a badge on the bar, rounded as it draws", { barBell.minX() + 13, barBell.minY() + 5, 17, 17 } },
        { "a badge in the screen, rounded as it draws", { 100, screenTop + 100, 17, 17 } },
        { "a badge rounded by its owner", { 200, screenTop + 100, 17, 17 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CGRect box = c.box;
        // The innermost point of such a 2-point square is 6.5 across and 6.5 down from the badge's
        // centre, about 9.2 away, so the square lies wholly outside a radius of 8.5.
        for (const CGRect corner : { CGRect { box.minX(), box.minY(), 2, 2 }, CGRect { box.maxX() - 2, box.minY(), 2, 2 },
                 CGRect { box.minX(), box.maxY() - 2, 2, 2 }, CGRect { box.maxX() - 2, box.maxY() - 2, 2, 2 } })
            EXPECT_EQ(countMarkPixels(*picture->bitmap, corner, markIsRed), 0) << "corner at " << corner.minX() << "," << corner.minY();
        // Without this, a badge that was not drawn at all would pass the corner checks.
        EXPECT_GT(countMarkPixels(*picture->bitmap, { box.minX() + 1, box.minY() + 7, 3, 3 }, markIsRed), 0) << "its left edge is red";
    }
}

TEST_F(DrawnMarks, ACellDrawsItsStandardAccessoryInTheRoomAtItsRightAndLeavesItsTextUncovered)
{
    using Type = UITableViewCellAccessoryType;
    struct Case {
        const char* what;
        Type type;
        bool chevron;
        bool tick;
        bool detail;
        // Longer than the row, so it is cut where the content view ends.
        const char* text = "Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww";
    };
    const Case cases[] = {
        { "none", Type::None, false, false, false },
        { "disclosure indicator", Type::DisclosureIndicator, true, false, false },
        { "checkmark", Type::Checkmark, false, true, false },
        { "detail button", Type::DetailButton, false, false, true },
        { "detail disclosure", Type::DetailDisclosureButton, true, false, true },
        // Right-to-left text leaves the chevron at the right, clear of it.
        { "disclosure beside Arabic", Type::DisclosureIndicator, true, false, false,
            "مرحبا بكم في روضة الأطفال الخاصة بنا اليوم وغدا وبعد غد" },
    };
    const double width = root->bounds().width();
    // Where a phone puts each mark: its right edge 15 points in, centred
    // down the 44-point row that starts at y 100.
    const CGRect chevronBox { width - 23, 115.5, 8, 13 };
    // Ends at width - 15 and is centred at 116.5 + 5.5 = 122, the middle of the row.
    const CGRect tickBox { width - 29, 116.5, 14, 11 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default);
        cell->setFrame({ 0, 100, width, 44 });
        cell->textLabel()->setText(c.text);
        cell->setAccessoryType(c.type);
        root->addSubview(cell);
        cell->layoutIfNeeded();
        const UITableViewCell::AccessoryMarks marks = cell->accessoryMarks();
        // These stop the test on a mismatch, because the detail mark is dereferenced further down
        // on the strength of the case's flag.
        ASSERT_EQ(marks.chevron.has_value(), c.chevron);
        ASSERT_EQ(marks.checkmark.has_value(), c.tick);
        ASSERT_EQ(marks.detailButton.has_value(), c.detail);

        auto picture = pictureOfScreen();
        ASSERT_TRUE(picture && picture->bitmap);
        const Image& pixels = *picture->bitmap;
        // Compares two truths: more than ten grey pixels where a chevron is due, ten or fewer
        // where none is.
        EXPECT_EQ(countMarkPixels(pixels, chevronBox, markIsChevronGrey) > 10, c.chevron) << "the chevron";
        // The strip starts half a point right of the chevron, for its soft edge, and runs to the
        // row's end: width - 15 + 0.5 + 14.5 = width.
        EXPECT_EQ(countMarkPixels(pixels, { chevronBox.maxX() + 0.5, 100, 14.5, 44 }, markIsChevronGrey), 0) << "nothing in the margin";
        // A detail button has the same tint and can lie over the tick's box, so the tick is not
        // looked for in those cases.
        if (!c.detail) {
            EXPECT_EQ(countMarkPixels(pixels, tickBox, markIsTint) > 10, c.tick) << "the tick";
        } else {
            // The circle's rim in the tint, and the "i" down its middle
            // (the marks lie in the cell's bounds, the cell at y 100).
            CGRect circle = *marks.detailButton;
            circle.origin.y += 100;
            // Beside a chevron the circle may start 26 points further left, at 59 instead of 33
            // from the right edge.
            EXPECT_GE(circle.minX(), width - (c.chevron ? 59 : 33));
            EXPECT_GT(countMarkPixels(pixels, { circle.minX(), circle.minY(), 1, circle.height() }, markIsTint), 0) << "the rim";
            // Leaves out 4 points at the top and bottom, so the circle's own rim is not counted as
            // part of the letter.
            EXPECT_GT(countMarkPixels(pixels, { circle.center().x - 1, circle.minY() + 4, 2, circle.height() - 8 }, markIsTint), 8) << "the i";
        }
        // The text is cut before the marks and is drawn, dark, at its left.
        // The content view lies at the cell's top left, the cell at y 100.
        CGRect text = cell->textLabel()->frame();
        text.origin.y += 100;
        // Proves that text was drawn, so that the zero count under the marks means it was cut and
        // not missing.
        EXPECT_GT(countMarkPixels(pixels, text, markIsDark), 50);
        // Starts at the row's edge, so with no mark the text is merely held inside the row.
        double firstMark = width;
        for (const auto& mark : { marks.chevron, marks.checkmark, marks.detailButton })
            if (mark)
                firstMark = std::min(firstMark, mark->minX());
        EXPECT_LE(text.maxX(), firstMark);
        EXPECT_EQ(countMarkPixels(pixels, { text.maxX(), 100, width - text.maxX(), 44 }, markIsDark), 0) << "no letter under a mark";
        cell->removeFromSuperview();
    }
}

TEST_F(DrawnMarks, ACellsOwnAccessoryViewIsDrawnInsteadOfTheStandardOne)
{
    const double width = root->bounds().width();
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default);
    cell->setFrame({ 0, 100, width, 44 });
    // Set along with the view, so the missing chevron shows that the cell's own view wins over the
    // type.
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    auto own = std::make_shared<UIView>(CGRect(0, 0, 20, 20));
    own->setBackgroundColor(UIColor::redColor());
    cell->setAccessoryView(own);
    root->addSubview(cell);
    cell->layoutIfNeeded();
    EXPECT_FALSE(cell->accessoryMarks().chevron);
    auto picture = pictureOfScreen();
    ASSERT_TRUE(picture && picture->bitmap);
    EXPECT_EQ(countMarkPixels(*picture->bitmap, { 0, 100, width, 44 }, markIsChevronGrey), 0);
    // The view lands 15 points in from the right, at width - 20 - 15, and is centred at 100 + (44
    // - 20) / 2 = 112. Its 20 by 20 points hold at least 400 pixels at one pixel a point or finer,
    // so 300 leaves room for soft edges.
    EXPECT_GT(countMarkPixels(*picture->bitmap, { width - 35, 112, 20, 20 }, markIsRed), 300);
}
