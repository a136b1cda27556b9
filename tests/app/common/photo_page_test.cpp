// One page of the paged viewer: how a picture is fitted, filled and zoomed,
// the ring while it loads, and the error picture when it fails.
#include "photo_viewer_test_support.h"

#include "app/common/media/zovi_zooming_scroll_view.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/user_interface_idiom.h"

using namespace sprout;
using namespace sprout::platform;

namespace {

// pageFor() keeps the browser and its delegate in the members so that both outlive the call while
// a test works on the page. The next pageFor() replaces them.
class PhotoPageTest : public PhotoViewerTest {
protected:
    // A viewer on one picture of that size, and its page.
    std::shared_ptr<ZoviZoomingScrollView> pageFor(int width, int height, bool fill)
    {
        auto delegate = std::make_shared<RecordingBrowserDelegate>();
        delegate->photos.push_back(ZoviPhoto::photoWithImage(viewerPicture(width, height)));
        m_delegate = delegate;
        m_browser = ZoviPhotoBrowser::create(delegate);
        m_browser->setZoomPhotosToFill(fill);
        pushOnStack(m_browser);
        settle();
        // Runs any layout still due, so that zoom scales and frames are final when the caller
        // reads them.
        window->layoutIfNeeded();
        return m_browser->pageDisplayedAtIndex(0);
    }

    std::shared_ptr<RecordingBrowserDelegate> m_delegate;
    std::shared_ptr<ZoviPhotoBrowser> m_browser;
};

}

TEST_F(PhotoPageTest, PicturesAreFittedFilledOrLeftAtTheirSize)
{
    struct Case {
        const char* what;
        int width;
        int height;
        bool fill;
        double minimum;
        double zoom;
        bool scrolls;
    };
    // The page is 320 by 568. A 640 by 960 picture fits at min(320 / 640, 568 / 960) = 0.5. For
    // 600 by 1000 the aspects 0.6 and 0.563 lie close together, so it opens at the larger ratio
    // 0.568, while its minimum stays at 0.533. The 100 by 100 picture would need 3.2 to fit and is
    // held at 1.
    const Case cases[] = {
        { "smaller than the page: never enlarged", 100, 100, true, 1, 1, true },
        { "tall picture, fill off: fitted", 640, 960, false, 0.5, 0.5, true },
        { "aspect within 0.17 of the page's: filled", 600, 1000, true, 320.0 / 600, 568.0 / 1000, false },
        { "aspect far from the page's: fitted", 1000, 500, true, 0.32, 0.32, true },
    };
    for (const auto& c : cases) {
        auto page = pageFor(c.width, c.height, c.fill);
        ASSERT_TRUE(page) << c.what;
        EXPECT_DOUBLE_EQ(page->minimumZoomScale(), c.minimum) << c.what;
        EXPECT_DOUBLE_EQ(page->zoomScale(), c.zoom) << c.what;
        EXPECT_EQ(page->maximumZoomScale(), 3) << c.what;
        EXPECT_EQ(page->isScrollEnabled(), c.scrolls) << c.what;
        const CGRect image = page->photoImageView()->frame();
        // Centring applies to pictures narrower than the page: 100 points wide gives floor(220 /
        // 2) = 110.
        if (image.width() < 320) {
            EXPECT_EQ(image.minX(), std::floor((320 - image.width()) / 2)) << c.what;
        }
        // At 0.568 the picture is 600 * 0.568 = 340.8 points wide, 20.8 more than the page, so the
        // offset must be 10.4. Scrolling starts switched off in this case alone.
        if (!c.scrolls) {
            // Filled: the middle of the picture in the middle of the page.
            EXPECT_NEAR(page->contentOffset().x, (c.width * c.zoom - 320) / 2, 1e-9) << c.what;
            ASSERT_TRUE(pinch(page, 1.2)) << c.what;
            EXPECT_TRUE(page->isScrollEnabled()) << "the first pinch turns scrolling on";
        }
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(PhotoPageTest, APadZoomsFurther)
{
    // The idiom is set before the page is built and put back at the end because it is global. A
    // pad allows a zoom of 4 where the phone stops at 3.
    setCurrentUserInterfaceIdiom(UIUserInterfaceIdiom::Pad);
    auto page = pageFor(1000, 1000, false);
    EXPECT_EQ(page->maximumZoomScale(), 4);
    setCurrentUserInterfaceIdiom(UIUserInterfaceIdiom::Phone);
}

TEST_F(PhotoPageTest, DoubleTapsZoomInAroundThePointAndBackOut)
{
    auto page = pageFor(640, 960, false);
    const double minimum = page->zoomScale();
    // On the black area beside the picture (it is 480 high on a 568 page).
    const CGPoint beside { 160, page->frameInWindow().minY() + 10 };
    // The fitted picture leaves (568 - 480) / 2 = 44 points free above it, so a touch 10 points
    // down misses the picture and must still zoom.
    ASSERT_TRUE(touchAt(beside, 2));
    // The target lies halfway between the maximum and the minimum: (3 + 0.5) / 2 = 1.75.
    EXPECT_DOUBLE_EQ(page->zoomScale(), (3 + minimum) / 2);
    ASSERT_TRUE(touchAt(page->frameInWindow().center(), 2));
    EXPECT_DOUBLE_EQ(page->zoomScale(), minimum);
}

TEST_F(PhotoPageTest, TheRingFollowsOnlyItsOwnPhotoAndFailureShowsTheErrorPicture)
{
    auto page = pageFor(100, 100, false);
    auto loading = ZoviPhoto::photoWithURL("http://pictures.test/missing/slow.png");
    // pageFor() leaves a finished picture on the page. The reset clears it, so the next photo
    // starts with a visible ring at 0.
    page->prepareForReuse();
    page->setPhoto(loading);
    ASSERT_FALSE(page->loadingIndicator()->isHidden());
    EXPECT_EQ(page->loadingIndicator()->progress(), 0);

    struct Case {
        ZoviPhotoPtr photo;
        float progress;
        double shown;
    };
    // The foreign photo comes first, while the ring still stands at 0, so taking its 0.5 by
    // mistake would show. The page's own values are held between 0 and 1: 1.7 shows as 1 and -0.3
    // as 0.
    const Case cases[] = {
        { ZoviPhoto::photoWithURL("http://pictures.test/other.png"), 0.5f, 0 },
        { loading, 0.25f, 0.25 },
        { loading, 1.7f, 1 },
        { loading, -0.3f, 0 },
    };
    for (const auto& c : cases) {
        NotificationCenter::defaultCenter().postNotificationName(kZoviPhotoProgressNotification, ZoviPhotoProgress { c.progress, c.photo });
        EXPECT_EQ(page->loadingIndicator()->progress(), c.shown) << c.progress;
    }

    page->displayImageFailure();
    EXPECT_TRUE(page->loadingIndicator()->isHidden());
    ASSERT_TRUE(page->loadingError());
    EXPECT_EQ(page->loadingError()->image()->name, ZoviZoomingScrollView::kErrorImageName);

    // Clearing the photo cancels its load; a page with no photo ignores
    // displayImage.
    page->setPhoto(nullptr);
    EXPECT_FALSE(std::static_pointer_cast<ZoviPhoto>(loading)->isLoading());
    page->displayImage();
    EXPECT_FALSE(page->photoImageView()->image());
}
