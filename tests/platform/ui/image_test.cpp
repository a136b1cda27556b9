#include "platform/ui/image.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/media/image_codec.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace sprout::platform;

namespace {

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}

TEST(UIImageResources, NamedImagesAreDecodedFromTheResourceFolder)
{
    auto folder = dataHome() / "resources";
    std::filesystem::create_directories(folder);
    Settings::shared().set("resourcesDirectory", folder.string());
    auto png = encodePng(Image::filled(40, 20, PixelFormat::Rgb8, { 10, 20, 30, 255 }));
    ASSERT_TRUE(png);
    writeFile(folder / "plain.png", png.value());
    writeFile(folder / "retina@2x.png", png.value());
    writeFile(folder / "broken.png", { 0x89, 'P', 'N', 'G', 0, 1 });

    auto plain = UIImage::imageNamed("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "plain");
    EXPECT_EQ(plain->size, (CGSize { 40, 20 }));
    ASSERT_TRUE(plain->bitmap);
    EXPECT_EQ(plain->bitmap->pixel(0, 0), (PixelColor { 10, 20, 30, 255 }));

    auto retina = UIImage::imageNamed("retina");
    ASSERT_TRUE(retina);
    EXPECT_EQ(retina->scale, 2);
    EXPECT_EQ(retina->size, (CGSize { 20, 10 })) << "points are pixels over the scale";

    EXPECT_FALSE(UIImage::imageNamed("broken.png")) << "a file that cannot be decoded is no image";
    EXPECT_FALSE(UIImage::imageNamed("missing"));

    UIImage::registerNamedImage("plain", { 5, 5 });
    EXPECT_EQ(UIImage::imageNamed("plain")->size, (CGSize { 5, 5 })) << "a registered image comes first";
}

TEST(UIImageResources, ColourImagesHaveRealPixels)
{
    auto image = UIImage::imageWithColor(UIColor::rgb(249, 101, 86), { 1, 1 }, 1);
    ASSERT_TRUE(image->bitmap);
    EXPECT_EQ(image->bitmap->width(), 1);
    EXPECT_EQ(image->bitmap->pixel(0, 0), (PixelColor { 249, 101, 86, 255 }));
    auto retina = UIImage::imageWithColor(UIColor::whiteColor(), { 2, 3 }, 2);
    EXPECT_EQ(retina->bitmap->width(), 4);
    EXPECT_EQ(retina->bitmap->height(), 6);
}
