/*
 * Checks a cache of image sizes keyed by an id together with a class name, and the height it works
 * out for a given display width. Sizes are saved first and then looked up, on a local manager so
 * that nothing stored elsewhere in the process interferes.
 */
#include "core/helpers/web_image_size_manager.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

TEST(WebImageSizeManager, StoresOnceAndKeysByClassAndId)
{
    EXPECT_EQ(&WebImageSizeManager::sharedManager(), &WebImageSizeManager::sharedManager());
    // The shared one keeps what every earlier test stored for the process.
    WebImageSizeManager sizes;

    EXPECT_FALSE(sizes.isSavedImageSizeWithId(7, "A"));
    EXPECT_EQ(sizes.imageSizeWithId(7, "A"), (ImageSize { 0, 0 }));
    EXPECT_EQ(sizes.imageHeightWithId(7, "A"), 0);

    EXPECT_TRUE(sizes.saveImageSize({ 200, 100 }, 7, "A"));
    // The first size saved for a key wins: a later save returns false and leaves 200 by 100 in
    // place.
    EXPECT_FALSE(sizes.saveImageSize({ 999, 999 }, 7, "A"));
    EXPECT_EQ(sizes.imageSizeWithId(7, "A"), (ImageSize { 200, 100 }));
    EXPECT_EQ(sizes.imageHeightWithId(7, "A"), 100);
    EXPECT_TRUE(sizes.isSavedImageSizeWithId(7, "A"));

    EXPECT_FALSE(sizes.isSavedImageSizeWithId(7, "B"));
    EXPECT_FALSE(sizes.isSavedImageSizeWithId(8, "A"));
    EXPECT_TRUE(sizes.saveImageSize({ 50, 60 }, 7, "B"));
    EXPECT_EQ(sizes.imageSizeWithId(7, "B"), (ImageSize { 50, 60 }));
    EXPECT_EQ(sizes.imageSizeWithId(7, "A"), (ImageSize { 200, 100 }));
}

TEST(WebImageSizeManager, FittedHeightNeverDividesByZero)
{
    WebImageSizeManager sizes;
    ASSERT_TRUE(sizes.saveImageSize({ 600, 300 }, 1, "Reply"));
    ASSERT_TRUE(sizes.saveImageSize({ 200, 100 }, 2, "Reply"));
    ASSERT_TRUE(sizes.saveImageSize({ 0, 100 }, 3, "Reply"));
    ASSERT_TRUE(sizes.saveImageSize({ -5, 100 }, 4, "Reply"));

    // Scaled to the width in proportion: 300 * 290 / 600 = 145. The next image is only 200 wide,
    // under 290, so it keeps its height of 100. A width of zero or less, or an unsaved id, gives
    // no height at all.
    EXPECT_EQ(sizes.fittedImageHeightWithId(1, "Reply", 290), 145);
    EXPECT_EQ(sizes.fittedImageHeightWithId(2, "Reply", 290), 100); // never enlarged
    EXPECT_EQ(sizes.fittedImageHeightWithId(3, "Reply", 290), std::nullopt);
    EXPECT_EQ(sizes.fittedImageHeightWithId(4, "Reply", 290), std::nullopt);
    EXPECT_EQ(sizes.fittedImageHeightWithId(5, "Reply", 290), std::nullopt);
}

}
}
