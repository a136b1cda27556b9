// The overlay viewer: it grows out of the tapped thumbnail over the key
// window, pages and prefetches, and on a single tap flies back and goes.
#include "photo_viewer_test_support.h"

#include "app/common/media/drix_photo_browser.h"

#include "platform/ui/animation.h"
#include "platform/ui/gesture_recognizer.h"

using namespace sprout;
using namespace sprout::platform;

namespace {

// Puts one 80 by 80 thumbnail with its own picture into a root screen. The tests open the viewer
// from there and then look at both members to see what it did to them.
class OverlayPhotoBrowserTest : public PhotoViewerTest {
protected:
    void SetUp() override
    {
        PhotoViewerTest::SetUp();
        root = std::make_shared<UIViewController>();
        window->setRootViewController(root);
        thumbnail = std::make_shared<UIImageView>(CGRect(40, 100, 80, 80));
        thumbnail->setImage(viewerPicture(80, 80));
        root->view()->addSubview(thumbnail);
        window->layoutIfNeeded();
    }

    // Only the photo at start gets the thumbnail as its source: photos(3, 1) gives it to list[1]
    // and leaves the others without one. A start outside the list gives it to none.
    std::vector<DrixPhotoPtr> photos(int count, int start = 0)
    {
        // Addresses new to the loader's caches in every call.
        static int made = 0;
        std::vector<DrixPhotoPtr> list;
        // i starts again at 0 in each call while made runs on, so photos(3) and then photos(1) in
        // a fresh process name their pictures o0 to o2 and o3.
        for (int i = 0; i < count; ++i, ++made) {
            auto photo = std::make_shared<DrixPhoto>();
            photo->url = viewerPictureURL(640, 960, "o" + std::to_string(made));
            if (i == start)
                photo->setSrcImageView(thumbnail);
            list.push_back(photo);
        }
        return list;
    }

    std::shared_ptr<DrixPhotoBrowser> open(std::vector<DrixPhotoPtr> list, std::uint64_t start = 0,
        const std::function<void(DrixPhotoBrowser&)>& options = {})
    {
        auto browser = DrixPhotoBrowser::create();
        browser->setCurrentPhotoIndex(start);
        browser->setPhotos(std::move(list));
        // The options run before show(), so that the toolbar and the delegate are in place when
        // the viewer appears. An empty function is passed over, because calling one throws.
        if (options)
            options(*browser);
        browser->show();
        return browser;
    }

    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UIImageView> thumbnail;
};

// Takes over what the save button does by answering true to handlesPublishImage(), and keeps the
// pictures in a list so that a second delivery would show up in its size.
class PublishingDelegate : public DrixPhotoBrowserDelegate {
public:
    bool handlesPublishImage() const override { return true; }
    void publishImageToChildRecord(const UIImagePtr& image) override { published.push_back(image); }
    std::vector<UIImagePtr> published;
};

}

TEST_F(OverlayPhotoBrowserTest, OpensOutOfTheThumbnailAndClosesBackOntoIt)
{
    const UIImagePtr thumbPicture = thumbnail->image();
    auto list = photos(1);
    auto browser = open(list);
    EXPECT_TRUE(UIApplication::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(browser->view()->superview(), window);
    EXPECT_EQ(browser->parentViewController(), root);
    EXPECT_FALSE(browser->hasPageSets());
    // One page takes 340 points, the 320 of the window and 10 on both sides. A height of 0 leaves
    // nothing to scroll vertically.
    EXPECT_EQ(browser->photoScrollView()->contentSize(), (CGSize { 340, 0 }));

    // Growing: the picture starts on the thumbnail, which is emptied.
    auto page = browser->visiblePhotoViews().at(0);
    EXPECT_FALSE(thumbnail->image());
    EXPECT_FALSE(list[0]->firstShow);
    const auto& grown = UIViewAnimation::recordedAnimations();
    ASSERT_FALSE(grown.empty());
    EXPECT_EQ(grown.back().duration, DrixPhotoView::kGrowDuration);
    advance(0.31);
    EXPECT_EQ(thumbnail->image(), thumbPicture) << "the thumbnail is back once grown";
    settle();
    ASSERT_TRUE(list[0]->image);
    EXPECT_EQ(page->photoLoadingView()->superview(), nullptr);
    EXPECT_EQ(page->imageView()->frame().width(), 320);

    // A double tap within 0.2 s of a tap keeps the viewer open.
    const CGPoint centre = page->frameInWindow().center();
    ASSERT_TRUE(touchAt(centre, 1));
    advance(0.1);
    ASSERT_TRUE(touchAt(centre, 2));
    // 0.6 s after the first tap, a close that was not called off would be over: 0.2 s of waiting
    // and 0.25 s of flight make 0.45 s.
    advance(0.5);
    EXPECT_EQ(browser->view()->superview(), window);

    // The close: 0.2 s, then status bar back and background clear while the
    // picture flies for 0.25 s, then the viewer goes.
    ASSERT_TRUE(touchAt(centre, 1));
    // Counted from the tap, the checks fall at 0.15 s, before the wait ends, at 0.25 s, during the
    // flight, and at 0.55 s, after the 0.45 s the whole close takes.
    advance(0.15);
    EXPECT_TRUE(UIApplication::sharedApplication().isStatusBarHidden());
    advance(0.1);
    EXPECT_FALSE(UIApplication::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(browser->view()->backgroundColor(), UIColor::clearColor());
    // An animated frame reads as its end value as soon as the animation starts, so the picture is
    // already reported on the thumbnail while it is still flying.
    EXPECT_EQ(page->imageView()->frame(), thumbnail->frameInWindow());
    EXPECT_EQ(browser->view()->superview(), window);
    advance(0.3);
    EXPECT_EQ(browser->view()->superview(), nullptr);
    EXPECT_EQ(browser->parentViewController(), nullptr);
    EXPECT_EQ(thumbnail->image(), thumbPicture);
}

TEST_F(OverlayPhotoBrowserTest, AStatusBarHiddenBeforeStaysHidden)
{
    UIApplication::sharedApplication().setStatusBarHidden(true);
    auto browser = open(photos(1));
    advance(0.31);
    settle();
    ASSERT_TRUE(touchAt(browser->visiblePhotoViews().at(0)->frameInWindow().center(), 1));
    advance(1);
    EXPECT_TRUE(UIApplication::sharedApplication().isStatusBarHidden());
}

TEST_F(OverlayPhotoBrowserTest, AStartPageOtherThanTheFirstGrowsOnlyThatPhotoAndPrefetchesItsNeighbours)
{
    auto list = photos(3, 1);
    auto browser = open(list, 1);
    EXPECT_TRUE(browser->hasPageSets());
    ASSERT_EQ(browser->visiblePhotoViews().size(), 1u);
    auto page = browser->visiblePhotoViews().front();
    // The tag is 1000 plus the page index, and the page begins 10 points into its 340-point slot:
    // 340 * 1 + 10 = 350.
    EXPECT_EQ(page->tag(), 1001);
    EXPECT_EQ(page->frame().minX(), 340 + 10);
    EXPECT_FALSE(list[0]->firstShow);
    EXPECT_FALSE(list[2]->firstShow);
    settle();
    // Neither neighbour has been in view, so these single fetches come from the prefetch alone.
    EXPECT_EQ(fetchesOf(list[0]->url), 1);
    EXPECT_EQ(fetchesOf(list[2]->url), 1);

    // Paging on: at most two spare pages, and no page beyond the one in view.
    for (std::uint64_t index : { 2, 1, 0, 2 }) {
        // Offsets of 680, 340, 0 and 680 put one page exactly in view; the last step jumps over
        // page 1 without stopping there. The index follows the offset at once, with no settling in
        // between.
        browser->photoScrollView()->setContentOffset({ 340.0 * static_cast<double>(index), 0 });
        EXPECT_EQ(browser->currentPhotoIndex(), index);
        EXPECT_EQ(browser->visiblePhotoViews().size(), 1u);
        EXPECT_LE(browser->reusablePhotoViewCount(), DrixPhotoBrowser::kMaxReusablePages);
    }
}

TEST_F(OverlayPhotoBrowserTest, TheToolbarCountsPagesAndSavesOnlyLoadedPictures)
{
    auto browser = open(photos(3), 0, [](DrixPhotoBrowser& b) {
        b.setDisplayToolbar(true);
        b.setDisplaySaveButton(true);
    });
    auto toolbar = browser->toolbar();
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->frame(), (CGRect { 0, 568 - 44, 320, 44 }));
    EXPECT_EQ(toolbar->indexLabel()->text(), "1 / 3");
    ASSERT_TRUE(toolbar->saveImageButton());
    EXPECT_EQ(toolbar->saveImageButton()->frame(), (CGRect { 20, 0, 44, 44 }));
    EXPECT_FALSE(toolbar->saveImageButton()->isEnabled()) << "not loaded yet";
    advance(0.31);
    settle();
    EXPECT_TRUE(toolbar->saveImageButton()->isEnabled());

    // Without a delegate the button does nothing.
    ASSERT_TRUE(toolbar->saveImageButton()->tap());
    EXPECT_EQ(browser->view()->superview(), window);

    // The photo library's answer.
    ProgressHUD::clearShownHUDs();
    // The outcome is handed to the toolbar directly, so both answers can be tried without writing
    // to a photo library. A failure leaves the button on for another try.
    toolbar->imageDidFinishSavingWithError(NSError { "ALAssetsLibraryErrorDomain", -3301, "write failed" });
    ASSERT_FALSE(ProgressHUD::shownHUDs().empty());
    EXPECT_EQ(ProgressHUD::shownHUDs().back()->labelText(), "保存失败");
    EXPECT_EQ(ProgressHUD::shownHUDs().back()->scheduledHideDelay(), 0.7);
    EXPECT_TRUE(toolbar->saveImageButton()->isEnabled());
    toolbar->imageDidFinishSavingWithError(std::nullopt);
    EXPECT_EQ(ProgressHUD::shownHUDs().back()->labelText(), "成功保存到相册");
    EXPECT_TRUE(browser->photos()[0]->save);
    EXPECT_FALSE(toolbar->saveImageButton()->isEnabled());

    // One photo: a toolbar without the count.
    auto single = open(photos(1), 0, [](DrixPhotoBrowser& b) { b.setDisplayToolbar(true); });
    ASSERT_TRUE(single->toolbar());
    EXPECT_FALSE(single->toolbar()->indexLabel());
}

TEST_F(OverlayPhotoBrowserTest, APublishingDelegateGetsThePictureAndTheViewerClosesAtOnce)
{
    auto delegate = std::make_shared<PublishingDelegate>();
    auto browser = open(photos(2), 0, [&](DrixPhotoBrowser& b) {
        b.setDisplayToolbar(true);
        b.setDisplaySaveButton(true);
        b.setDelegate(delegate);
    });
    advance(0.31);
    settle();
    ASSERT_TRUE(browser->toolbar()->saveImageButton()->tap());
    ASSERT_EQ(delegate->published.size(), 1u);
    EXPECT_EQ(delegate->published[0], browser->photos()[0]->image);
    // No time passes between the tap and these checks, so this close has neither the 0.2 s wait
    // nor the flight that follows a tap on the picture.
    EXPECT_EQ(browser->view()->superview(), nullptr);
    EXPECT_FALSE(UIApplication::sharedApplication().isStatusBarHidden());
}
