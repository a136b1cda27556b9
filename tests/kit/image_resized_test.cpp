/*
 * Checks that UIImageResized loads a picture by name and sets its stretch caps as fractions of its
 * size. The fixture directs the resource folder to one of its own, where the tests write small PNG
 * files before asking for them by name.
 */
#include "kit/image_resized.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/media/image_codec.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sprout {
namespace {

class ResizedImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = platform::dataHome() / "resources";
        std::filesystem::create_directories(m_folder);
        // Has to be set before a test asks for a picture, as this is the folder addPicture writes
        // to.
        platform::Settings::shared().set("resourcesDirectory", m_folder.string());
    }

    void addPicture(const std::string& file, int width, int height)
    {
        const auto png = platform::encodePng(Image::filled(width, height, PixelFormat::Rgba8, { 1, 2, 3, 4 })).value();
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the test loads it.
        std::ofstream(m_folder / file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    }

    std::filesystem::path m_folder;
};

TEST_F(ResizedImage, CapsAreFractionsOfTheSizeInPointsCutToWholePoints)
{
    addPicture("SenderAppNodeBkg_New@2x.png", 50, 60);
    addPicture("plain.png", 25, 30);
    struct Case {
        const char* name;
        double left;
        double top;
        int leftCap;
        int topCap;
    };
    // Both pictures measure 25 x 30 points, as the @2x file has 50 x 60 pixels at scale 2. Caps
    // are cut, not rounded: 0.5 * 25 = 12.5 gives 12, 0.25 * 30 = 7.5 gives 7 and 0.99 * 25 =
    // 24.75 gives 24.
    const Case cases[] = {
        { "SenderAppNodeBkg_New", 0.6, 0.6, 15, 18 },
        { "SenderAppNodeBkg_New", 0.5, 0.25, 12, 7 },
        { "plain", 0.6, 0.6, 15, 18 },
        { "plain", 0.99, 0.0, 24, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.left) + " " + std::to_string(c.top));
        const auto image = UIImageResized::resizedImageWithName(c.name, c.left, c.top);
        ASSERT_TRUE(image && image->bitmap);
        EXPECT_EQ(image->bitmap->leftCapWidth(), c.leftCap);
        EXPECT_EQ(image->bitmap->topCapHeight(), c.topCap);
    }
    // Without fractions the caps match those for 0.6 and 0.6.
    const auto bubble = UIImageResized::resizedImageWithName("SenderAppNodeBkg_New");
    ASSERT_TRUE(bubble && bubble->bitmap);
    EXPECT_EQ(bubble->bitmap->leftCapWidth(), 15);
    EXPECT_EQ(bubble->bitmap->topCapHeight(), 18);
    EXPECT_EQ(bubble->scale, 2);
    EXPECT_EQ(bubble->size, (platform::CGSize { 25, 30 }));
}

TEST_F(ResizedImage, AMissingPictureStaysTheNamedStandIn)
{
    // No file was written under this name. The caller still gets an image, but must check its
    // bitmap before using it.
    const auto missing = UIImageResized::resizedImageWithName("ReceiverAppNodeBkg_New");
    ASSERT_TRUE(missing) << "the bubble still shows by name";
    EXPECT_EQ(missing->name, "ReceiverAppNodeBkg_New");
    EXPECT_FALSE(missing->bitmap) << "nothing to stretch";
}

}
}
