// Where a button puts its image and title: side by side in the content
// rectangle its content insets leave, placed by its alignments, each moved
// by its own insets; and that the screen's picture draws them there.
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/drawing.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include "platform/media/image.h"

#include "white_screen_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

using ButtonAcross = UIControlContentHorizontalAlignment;
using ButtonDown = UIControlContentVerticalAlignment;

// "xyz" in 10 points is 15 x 12; the picture 20 x 20 unless a case says.
struct ButtonLayoutCase {
    // Doubles as the failure label, since PrintTo writes only this.
    const char* name;
    CGSize buttonSize;
    // nullopt leaves the button without a picture; the title is then placed alone and wantedImage
    // is not looked at.
    std::optional<CGSize> imageSize;
    // Insets are written top, left, bottom, right: { 10, 55, 10, 15 } on a 100 x 60 button leaves
    // 30 x 40 at (55, 10).
    UIEdgeInsets content;
    UIEdgeInsets image;
    UIEdgeInsets title;
    ButtonAcross across;
    ButtonDown down;
    // Both wanted rectangles are in the button's own coordinates, because the test starts from its
    // bounds and not from a frame in a parent.
    CGRect wantedImage;
    CGRect wantedTitle;
};

// GoogleTest finds this by argument lookup when it prints a parameter, so a failing case shows its
// name and not the bytes of the struct.
void PrintTo(const ButtonLayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class ButtonLayout : public ::testing::TestWithParam<ButtonLayoutCase> { };

}

// Sets the button up completely before asking for any rectangle, since text, font, image, insets
// and alignments all enter the answer. Image and title are each asked for separately but from the
// same content rectangle, so the two answers must agree on how the pair shares it.
TEST_P(ButtonLayout, PlacesImageAndTitleByInsetsAndAlignments)
{
    const ButtonLayoutCase& c = GetParam();
    auto button = std::make_shared<UIButton>(CGRect(0, 0, c.buttonSize.width, c.buttonSize.height));
    button->setTitle("xyz", UIControlStateNormal);
    button->setTitleFont(UIFont::systemFontOfSize(10));
    if (c.imageSize)
        button->setImage(UIImage::imageWithColor(UIColor::redColor(), *c.imageSize, 2), UIControlStateNormal);
    button->setContentEdgeInsets(c.content);
    button->setImageEdgeInsets(c.image);
    button->setTitleEdgeInsets(c.title);
    button->setContentHorizontalAlignment(c.across);
    button->setContentVerticalAlignment(c.down);
    // The content rectangle comes first because the other two calls take it as their input. It has
    // the content insets already taken off; the image and title insets are applied only in the
    // calls below.
    const CGRect content = button->contentRectForBounds(button->bounds());
    EXPECT_EQ(button->titleRectForContentRect(content), c.wantedTitle);
    if (c.imageSize) {
        EXPECT_EQ(button->imageRectForContentRect(content), c.wantedImage);
    }
}

// Centred without insets, the pair is 20 + 15 = 35 wide, so it starts at (100 - 35) / 2 = 32.5 and
// the title follows at 52.5. Right aligned, the title ends its right inset short of the edge: 100
// - 15 - 4 = 81, while the image, having no insets, stays at 100 - 35 = 65. The 40 x 40 picture in
// a content 30 high becomes 30 x 30, and the pair is then centred with that smaller width: (100 -
// 45) / 2 = 27.5.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonLayout,
    ::testing::Values(
        ButtonLayoutCase { "side by side, centred", { 100, 60 }, CGSize { 20, 20 }, {}, {}, {}, ButtonAcross::Center, ButtonDown::Center, { 32.5, 20, 20, 20 },
            { 52.5, 24, 15, 12 } },
        ButtonLayoutCase { "title alone, centred", { 100, 60 }, std::nullopt, {}, {}, {}, ButtonAcross::Center, ButtonDown::Center, {}, { 42.5, 24, 15, 12 } },
        // The archive's "管理": the content is 30 wide at x 55, so a title
        // beside a picture gets what is left of it.
        ButtonLayoutCase { "content insets: the pair in what they leave, the title cut", { 100, 60 }, CGSize { 20, 20 }, { 10, 55, 10, 15 }, {}, {},
            ButtonAcross::Center, ButtonDown::Center, { 55, 20, 20, 20 }, { 75, 24, 10, 12 } },
        ButtonLayoutCase { "content insets: a title alone", { 100, 60 }, std::nullopt, { 10, 55, 10, 15 }, {}, {}, ButtonAcross::Center, ButtonDown::Center, {},
            { 62.5, 24, 15, 12 } },
        // Centred, an element moves by half its insets' difference: the
        // image right and up by half the title, the title left and down by
        // half the image, so the image stands on the title.
        ButtonLayoutCase { "image above title", { 100, 60 }, CGSize { 20, 20 }, {}, { -12, 0, 0, -15 }, { 0, -20, -20, 0 }, ButtonAcross::Center,
            ButtonDown::Center, { 40, 14, 20, 20 }, { 42.5, 34, 15, 12 } },
        ButtonLayoutCase { "left aligned: each moved by its left inset", { 100, 60 }, CGSize { 20, 20 }, { 0, 5, 0, 0 }, { 0, 3, 0, 0 },
            { 0, 2, 0, 0 }, ButtonAcross::Left, ButtonDown::Center, { 8, 20, 20, 20 }, { 27, 24, 15, 12 } },
        ButtonLayoutCase { "right and bottom aligned: moved back by the right and bottom insets", { 100, 60 }, CGSize { 20, 20 }, {}, {},
            { 0, 0, 2, 4 }, ButtonAcross::Right, ButtonDown::Bottom, { 65, 40, 20, 20 }, { 81, 46, 15, 12 } },
        ButtonLayoutCase { "top aligned: moved down by the top inset", { 100, 60 }, CGSize { 20, 20 }, {}, { 5, 0, 0, 0 }, {}, ButtonAcross::Center,
            ButtonDown::Top, { 32.5, 5, 20, 20 }, { 52.5, 0, 15, 12 } },
        ButtonLayoutCase { "a picture higher than the content shrinks to it", { 100, 30 }, CGSize { 40, 40 }, {}, {}, {}, ButtonAcross::Center,
            ButtonDown::Center, { 27.5, 0, 30, 30 }, { 57.5, 9, 15, 12 } }));

// The size is the 15 x 12 title plus the content insets: 15 + 55 + 15 = 85 across and 12 + 10 + 10
// = 32 down. The empty size passed in does not limit the result.
TEST(ButtonSize, FitsItsContentAndItsContentInsets)
{
    auto button = std::make_shared<UIButton>();
    button->setTitle("xyz", UIControlStateNormal);
    button->setTitleFont(UIFont::systemFontOfSize(10));
    button->setContentEdgeInsets({ 10, 55, 10, 15 });
    EXPECT_EQ(button->sizeThatFits({}), (CGSize { 85, 32 }));
}

namespace {

// Adds buttons to the fixture's ground view, so that a picture of the screen shows them.
class ButtonPicture : public WhiteScreenTest {
protected:
    // The frame is in the ground's coordinates. The button is returned after it has been added, so
    // a test can still give it an image or insets, as long as it does so before taking the
    // picture.
    std::shared_ptr<UIButton> addButton(const CGRect& frame, const std::string& title)
    {
        auto button = std::make_shared<UIButton>(frame);
        button->setTitle(title, UIControlStateNormal);
        button->setTitleFont(UIFont::systemFontOfSize(10));
        button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
        ground->addSubview(button);
        return button;
    }
};

}

// Checks the drawn result, not the computed rectangles: the texts with their places on the screen,
// and the colour of single pixels. The insets are those of the "image above title" case, so its
// numbers moved by the frame's origin (100, 200) are expected here.
TEST_F(ButtonPicture, DrawsItsImageAndTitleWhereItsInsetsPutThem)
{
    auto button = addButton(CGRect(100, 200, 100, 60), "xyz");
    button->setImage(UIImage::imageWithColor(UIColor::redColor(), { 20, 20 }, 2), UIControlStateNormal);
    button->setImageEdgeInsets({ -12, 0, 0, -15 });
    button->setTitleEdgeInsets({ 0, -20, -20, 0 });
    // Too narrow for its title: drawn cut, inside its frame.
    addButton(CGRect(10, 10, 30, 20), "xyzxyzxyz");

    const ScreenPictureTexts shot = pictureOfScreenWithTexts();
    // Stops the test here when there is no bitmap, as the pixel lookups below dereference it.
    ASSERT_TRUE(shot.picture && shot.picture->bitmap);
    // The buttons' texts, past the status bar's.
    std::vector<DrawnText> drawn;
    std::vector<std::string> texts;
    // The prefix also matches the shortened title, whose beginning is kept when it is cut.
    for (const auto& text : shot.texts)
        if (text.text.starts_with("xyz")) {
            drawn.push_back(text);
            texts.push_back(text.text);
        }
    // Has to be an ASSERT: drawn[0] and drawn[1] below rely on exactly two entries, in the order
    // in which the buttons were added.
    ASSERT_EQ(texts, (std::vector<std::string> { "xyz", "xyzx…" }));
    EXPECT_EQ(drawn[0].rect, (CGRect { 142.5, 234, 15, 12 })) << "below the picture, centred";
    // The second button's frame starts at 10 and is 30 wide, so its right edge is at 40.
    EXPECT_LE(drawn[1].rect.maxX(), 40);

    const double scale = UIScreen::mainScreen().scale();
    // Takes a place in points and looks up the bitmap in pixels, so both coordinates are
    // multiplied by the screen's scale and then truncated.
    auto pixel = [&](double x, double y) { return shot.picture->bitmap->pixel(int(x * scale), int(y * scale)); };
    // The image covers x 140 to 160 and y 214 to 234, so this is its centre. Green tells red from
    // the white ground, because red is 255 in both.
    const PixelColor inPicture = pixel(150, 224);
    EXPECT_EQ(inPicture.red, 255);
    EXPECT_EQ(inPicture.green, 0);
    // Without the image insets the picture would cover x 132.5 to 152.5 and this point would be
    // red. With them it starts at 140, so 137 still shows the ground.
    const PixelColor leftOfPicture = pixel(137, 224);
    EXPECT_EQ(leftOfPicture.green, 255) << "the picture stands centred above the title, not beside it";
}
