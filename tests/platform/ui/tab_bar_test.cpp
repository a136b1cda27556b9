// How the tab bar shows its items' pictures: an unselected tab its image,
// a template in the bar's grey; the selected tab its selected picture,
// untinted when made to be drawn as it is; and what the outline says of
// both, so a walk can check a tab's two pictures without selecting it.
#include "platform/ui/dump.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"

#include "platform/media/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

constexpr PixelColor kRed { 255, 0, 0, 255 };
constexpr PixelColor kBlue { 0, 0, 255, 255 };
// The grey an unselected tab's name and template picture are drawn in.
constexpr PixelColor kUnselectedGrey { 142, 142, 147, 255 };
constexpr PixelColor kTint { 250, 115, 101, 255 };

// A 20-point picture: a square of the colour in its middle half, clear
// around it, so a template drawn as a filled box is told from its shape.
UIImagePtr squarePicture(const std::string& name, PixelColor colour, UIImageRenderingMode mode)
{
    Image pixels = Image::filled(40, 40, PixelFormat::Rgba8, { 0, 0, 0, 0 });
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            pixels.setPixel(x, y, colour);
    auto picture = std::make_shared<UIImage>(*UIImage::imageWithImage(pixels.withScale(2, ImageOrientation::Up)));
    picture->name = name;
    picture->renderingMode = mode;
    return picture;
}

::testing::AssertionResult near(PixelColor seen, PixelColor wanted)
{
    if (std::abs(seen.red - wanted.red) + std::abs(seen.green - wanted.green) + std::abs(seen.blue - wanted.blue) <= 12)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn " << int(seen.red) << "," << int(seen.green) << "," << int(seen.blue)
                                         << ", wanted " << int(wanted.red) << "," << int(wanted.green) << "," << int(wanted.blue);
}

struct TabBarPictures : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UITabBarController> tabs = std::make_shared<UITabBarController>();
    std::shared_ptr<UIViewController> first = std::make_shared<UIViewController>();
    std::shared_ptr<UIViewController> second = std::make_shared<UIViewController>();
    std::optional<UIColor> savedTint = UITabBarController::appearanceTintColor();

    void SetUp() override
    {
        UITabBarController::setAppearanceTintColor(UIColor::rgb(kTint.red, kTint.green, kTint.blue, 1));
        first->tabBarItem().title = "成长记";
        second->tabBarItem().title = "探索";
        tabs->setViewControllers({ first, second });
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }
    void TearDown() override { UITabBarController::setAppearanceTintColor(savedTint); }

    // The pixel at the middle of tab i's picture, and one in its clear
    // margin, in the screen's picture.
    std::pair<PixelColor, PixelColor> pictureOfTab(size_t i) const
    {
        auto shot = pictureOfScreen();
        const double scale = UIScreen::mainScreen().scale();
        const CGRect screen = UIScreen::mainScreen().bounds();
        const double share = screen.width() / double(tabs->viewControllers().size());
        const double middleX = share * double(i) + share / 2;
        const double middleY = screen.height() - UITabBarController::kBarHeight + 3 + 14;
        auto at = [&](double x, double y) { return shot->bitmap->pixel(int(x * scale), int(y * scale)); };
        return { at(middleX, middleY), at(middleX - 12, middleY - 12) };
    }
};

}

TEST_F(TabBarPictures, EachTabDrawsThePictureOfItsStateInItsInk)
{
    const auto bar = pictureOfTab(0).second;
    struct Case {
        const char* what;
        UIImageRenderingMode imageMode;
        bool hasSelectedImage;
        PixelColor selectedMiddle;
        PixelColor unselectedMiddle;
    };
    const Case cases[] = {
        // As the dashboards set them: a template image, an original
        // selected picture.
        { "template image, original selected", UIImageRenderingMode::Automatic, true, kBlue, kUnselectedGrey },
        { "image said to be a template", UIImageRenderingMode::AlwaysTemplate, true, kBlue, kUnselectedGrey },
        // Without a selected picture, the image stands for it in the tint.
        { "template image alone", UIImageRenderingMode::Automatic, false, kTint, kUnselectedGrey },
        // A picture made to be drawn as it is keeps its colours either way.
        { "original image alone", UIImageRenderingMode::AlwaysOriginal, false, kRed, kRed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& tab : { first, second }) {
            tab->tabBarItem().image = squarePicture("tab_image", kRed, c.imageMode);
            tab->tabBarItem().selectedImage = c.hasSelectedImage
                ? squarePicture("tab_image_selected", kBlue, UIImageRenderingMode::AlwaysOriginal)
                : nullptr;
        }
        for (size_t selected : { 0u, 1u }) {
            tabs->setSelectedIndex(selected);
            const auto [selectedMiddle, selectedMargin] = pictureOfTab(selected);
            const auto [unselectedMiddle, unselectedMargin] = pictureOfTab(1 - selected);
            EXPECT_TRUE(near(selectedMiddle, c.selectedMiddle)) << "selected tab " << selected;
            EXPECT_TRUE(near(unselectedMiddle, c.unselectedMiddle)) << "selected tab " << selected;
            // Only the picture's shape is inked, not its box.
            EXPECT_TRUE(near(selectedMargin, bar));
            EXPECT_TRUE(near(unselectedMargin, bar));
        }
    }
}

TEST_F(TabBarPictures, TheOutlineNamesEachTabsPicturesAndHowTheyAreDrawn)
{
    first->tabBarItem().image = squarePicture("growth", kRed, UIImageRenderingMode::Automatic);
    first->tabBarItem().selectedImage = squarePicture("growth_selected", kBlue, UIImageRenderingMode::AlwaysOriginal);
    // A picture the resources lack is a stand-in known by its name.
    second->tabBarItem().image = UIImage::imageNamed("no_such_tab_picture");
    auto third = std::make_shared<UIViewController>();
    third->tabBarItem().title = "我";
    tabs->setViewControllers({ first, second, third });

    const std::string chain = dumpControllerChain();
    EXPECT_NE(chain.find("tabs: *[成长记] [探索] [我]"), std::string::npos) << chain;
    EXPECT_NE(chain.find("tab 1 成长记: image=growth (grey) selected-image=growth_selected (as is)\n"), std::string::npos) << chain;
    EXPECT_NE(chain.find("tab 2 探索: image=no_such_tab_picture (missing)\n"), std::string::npos) << chain;
    // A tab without pictures has no line of its own.
    EXPECT_EQ(chain.find("tab 3"), std::string::npos) << chain;
}
