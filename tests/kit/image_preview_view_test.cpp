/*
 * Checks how the preview view fits a picture to the screen, limits and centres its zoom, closes on
 * a tap and loads from an address. The expected numbers follow from a screen of 320 x 568 points.
 * Zoom scales are relative to the picture's own size, so the fitted scale differs from picture to
 * picture. Downloads go through the shared ImageLoader, whose fetch one test replaces, and that
 * loader is reset around each test.
 */
#include "kit/image_preview_view.h"

#include "platform/foundation/run_loop.h"
#include "platform/media/image.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace sprout;
using namespace sprout::platform;

namespace {

UIImagePtr previewPicture(int width, int height)
{
    return UIImage::imageWithImage(Image::filled(width, height, PixelFormat::Rgb8, { 10, 20, 30, 255 }));
}

// Counts the calls instead of noting a flag, so a tap that closes twice is caught too.
struct PreviewDismissRecorder : LuMoImagePreviewViewDelegate {
    void didDismissImagePreviewView() override { ++dismissals; }
    int dismissals { 0 };
};

struct ImagePreviewViewTest : ::testing::Test {
    // A picture an earlier test loaded would come from the cache.
    void SetUp() override { ImageLoader::shared().resetForTesting(); }
    void TearDown() override { ImageLoader::shared().resetForTesting(); }

    std::shared_ptr<LuMoImagePreviewView> preview = LuMoImagePreviewView::create(UIScreen::mainScreen().bounds());
    UIScrollView& area() { return *preview->imageScrollView(); }
    CGRect picture() { return preview->previewImageView()->frame(); }
};

}

TEST_F(ImagePreviewViewTest, ATallPictureFillsTheWidthAtTheTopWithZoomFromFittedToTwice)
{
    // The width decides the fit: 320 / 640 is a scale of 0.5, which makes the height 640. That is
    // more than the screen's 568, so the scroll area grows with the picture.
    preview->initImageWithImageData(previewPicture(640, 1280));
    EXPECT_EQ(preview->previewWidth(), 320);
    EXPECT_EQ(preview->previewHeight(), 640);
    EXPECT_EQ(area().frame(), CGRect(0, 0, 320, 640));
    EXPECT_EQ(area().minimumZoomScale(), 0.5);
    // Across these tests the maximum equals the larger of 2 and twice the fitted scale: 2 for a
    // fitted scale of 0.5 or 1, and 6.4 for one of 3.2.
    EXPECT_EQ(area().maximumZoomScale(), 2);
    EXPECT_EQ(area().zoomScale(), 0.5);
    EXPECT_EQ(picture(), CGRect(0, 0, 320, 640));

    // 5 is cut to 2, and the frame is then twice the picture's own 640 x 1280, not twice the
    // fitted size.
    area().setZoomScale(5);
    EXPECT_EQ(area().zoomScale(), 2) << "no further than the maximum";
    EXPECT_EQ(picture(), CGRect(0, 0, 1280, 2560)) << "larger than the area: at its origin";
    area().setZoomScale(0.1);
    EXPECT_EQ(area().zoomScale(), 0.5);
}

TEST_F(ImagePreviewViewTest, ASmallPictureMayZoomToTwiceItsFittedScale)
{
    preview->initImageWithImageData(previewPicture(100, 50));
    ASSERT_EQ(area().frame(), CGRect(0, 0, 320, 160));
    EXPECT_EQ(area().zoomScale(), 3.2);
    EXPECT_EQ(area().maximumZoomScale(), 6.4);
    EXPECT_EQ(picture(), CGRect(0, 0, 320, 160));
    // 10 is cut to 6.4, which makes 100 x 50 into 640 x 320.
    area().setZoomScale(10);
    EXPECT_EQ(picture(), CGRect(0, 0, 640, 320));
}

TEST_F(ImagePreviewViewTest, ThePictureIsCentredWhileSmallerThanTheAreaAndAtItsOriginBeyond)
{
    // The placeholder (320 x 320) in the full-screen area.
    EXPECT_EQ(area().frame(), CGRect(0, 0, 320, 568));
    // The spare height is split evenly: (568 - 320) / 2 = 124.
    EXPECT_EQ(picture(), CGRect(0, 124, 320, 320));
    EXPECT_EQ(area().zoomScale(), 1);
    EXPECT_EQ(area().maximumZoomScale(), 2);

    area().setZoomScale(2);
    EXPECT_EQ(picture(), CGRect(0, 0, 640, 640));
    // At 1.5 the picture is 480 x 480. Each direction is treated by itself: 480 exceeds the width
    // of 320, so x is 0, while the height leaves (568 - 480) / 2 = 44 above.
    area().setZoomScale(1.5);
    EXPECT_EQ(picture(), CGRect(0, 44, 480, 480)) << "wider than the area, not taller";
    area().setZoomScale(1);
    EXPECT_EQ(picture(), CGRect(0, 124, 320, 320));
}

TEST_F(ImagePreviewViewTest, ANewPictureStartsFromItsOwnSize)
{
    preview->initImageWithImageData(previewPicture(640, 1280));
    area().setZoomScale(2);
    preview->initImageWithImageData(previewPicture(160, 80));
    // This 2 is the new picture's fitted scale, 320 / 160, and gives a frame of 320 x 160.
    EXPECT_EQ(area().zoomScale(), 2);
    EXPECT_EQ(picture(), CGRect(0, 0, 320, 160));
}

TEST_F(ImagePreviewViewTest, APinchZoomsAndASingleTapAsksTheDelegateToClose)
{
    preview->initImageWithImageData(previewPicture(640, 1280));
    // A pinch multiplies the current zoom: 0.5 times 2 is 1.
    ASSERT_TRUE(pinch(preview->imageScrollView(), 2));
    EXPECT_EQ(area().zoomScale(), 1);

    // Fires each tap recognizer on the scroll area. The count of 1 below therefore also means that
    // only one of them closes the preview.
    auto tapOn = [this] {
        for (const auto& recognizer : area().gestureRecognizers())
            if (auto tap = std::dynamic_pointer_cast<UITapGestureRecognizer>(recognizer))
                tap->fire();
    };
    tapOn();  // no delegate: nothing happens
    auto recorder = std::make_shared<PreviewDismissRecorder>();
    preview->setDelegate(recorder);
    tapOn();
    EXPECT_EQ(recorder->dismissals, 1);
}

TEST_F(ImagePreviewViewTest, AnAddressIsDownloadedOnceAndAFailureKeepsThePlaceholder)
{
    int fetches = 0;
    // Returning no value stands for a failed download. The counter shows which requests got past
    // the cache.
    ImageLoader::shared().setFetch([&fetches](const std::string& url) -> std::optional<ImageBytes> {
        ++fetches;
        if (url != "http://img/tall.png")
            return std::nullopt;
        return encodePng(Image::filled(160, 320, PixelFormat::Rgb8, { 1, 2, 3, 255 })).value();
    });
    auto shown = [this] { return preview->previewImageView()->image(); };
    auto placeholder = shown();

    preview->initWithImageURL("http://img/missing.png");
    RunLoop::main().runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(shown(), placeholder) << "no picture arrived: the placeholder stays";

    preview->initWithImageURL("http://img/tall.png");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return shown() != placeholder; }, std::chrono::seconds(10)));
    // A downloaded picture is fitted inside the area on both sides. Here the height decides: 568 /
    // 320 = 1.775, so the width is 160 * 1.775 = 284 and the margin (320 - 284) / 2 = 18.
    EXPECT_EQ(picture(), CGRect(18, 0, 284, 568)) << "fitted into the screen-sized area, centred";
    preview->initWithImageURL("http://img/tall.png");
    RunLoop::main().runFor(std::chrono::milliseconds(50));
    // One fetch for the missing picture and one for the tall one; the repeated request adds none.
    EXPECT_EQ(fetches, 2) << "the second time comes from the cache";
    // The fetch set above refers to a local counter, so it has to be replaced before this test
    // returns.
    ImageLoader::shared().setFetch(&ImageLoader::fetchWithCurl);
}
