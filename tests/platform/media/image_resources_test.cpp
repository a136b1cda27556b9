/*
 * Checks how a picture name becomes a file in the bundle folder and which scale the loaded picture
 * carries. The fixture points the resourceDirectory setting at its folder before a name is looked
 * up, and addPicture writes real PNG files there with telling widths.
 */
#include "platform/media/image_resources.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/media/image_codec.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sprout::platform {
namespace {

class NamedImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = dataHome() / "bundle";
        std::filesystem::create_directories(m_folder);
        Settings::shared().set("resourceDirectory", m_folder.string());
    }

    // A picture whose width tells which file it came from.
    void addPicture(const std::string& file, int width)
    {
        const auto png = encodePng(Image::filled(width, 2, PixelFormat::Rgb8, { 9, 9, 9, 255 })).value();
        std::ofstream(m_folder / file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    }

    std::filesystem::path m_folder;
};

TEST_F(NamedImages, ScreenScaleFirstThenOthersThenTheNameAsGiven)
{
    addPicture("both@2x.png", 20);
    addPicture("both.png", 10);
    addPicture("triple@3x.png", 30);
    addPicture("single.png", 10);
    addPicture("parent_default_header@2x.png", 40);
    struct Case {
        const char* name;
        int width;
        double scale;
    };
    const Case cases[] = {
        { "both", 20, 2 },
        { "triple", 30, 3 },
        { "single", 10, 1 },
        { "single.png", 10, 1 },
        { "both.png", 10, 1 },
        { "parent_default_header@2x", 40, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImagePtr image = imageNamed(c.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->scale(), c.scale);
    }
    EXPECT_EQ(imageNamed("both"), imageNamed("both"));
}

TEST_F(NamedImages, MissingBrokenOrOutsideNamesGiveNull)
{
    // The file exists under a name that would be found, so the null comes from decoding.
    std::ofstream(m_folder / "broken.png") << "not a picture";
    // This lands beside the folder, so the file is really there and the null shows the name was
    // refused.
    addPicture("../outside.png", 10);
    for (const char* name : { "absent", "broken", "../outside", "", "/etc/passwd" })
        EXPECT_FALSE(imageNamed(name)) << name;
}

}
}
