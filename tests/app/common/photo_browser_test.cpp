// The paged photo viewer as a screen pushes it: paging and page reuse, what
// stays loaded, titles, the controls' timer, the action panel and the save
// to the album, and the grid.
#include "photo_viewer_test_support.h"

#include "app/common/media/zovi_grid_view_controller.h"
#include "app/common/media/zovi_zooming_scroll_view.h"

#include "platform/foundation/permissions.h"
#include "platform/media/assets_library.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/user_interface_idiom.h"

#include <nlohmann/json.hpp>
#include <filesystem>
#include <set>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Adds to the shared viewer fixture a way to push a browser, to jump to a page and to read back
// which photos hold a picture at that moment.
class PhotoBrowserTest : public PhotoViewerTest {
protected:
    // The options run after zoom-to-fill is turned off, so a test can turn it on again, and before
    // the start index is set and the browser is pushed. settle() comes last, so a caller reads the
    // browser when its first pages and pictures are in place.
    std::shared_ptr<ZoviPhotoBrowser> open(const std::shared_ptr<RecordingBrowserDelegate>& delegate, std::uint64_t index = 0,
        const std::function<void(ZoviPhotoBrowser&)>& options = {})
    {
        auto browser = ZoviPhotoBrowser::create(delegate);
        browser->setZoomPhotosToFill(false);
        if (options)
            options(*browser);
        browser->setCurrentPhotoIndex(index);
        navigation = pushOnStack(browser);
        settle();
        return browser;
    }

    // Moves to the page as a finished scroll would leave it.
    void scrollTo(ZoviPhotoBrowser& browser, std::uint64_t index)
    {
        auto paging = browser.pagingScrollView();
        // The offset is a whole number of scroll view widths, not screen widths, because gutters
        // make the scroll view wider than the screen. With a 340-point width, index 2 means an
        // offset of 680.
        paging->setContentOffset({ paging->bounds().width() * static_cast<double>(index), 0 });
        settle();
    }

    // A photo counts as loaded while underlyingImage() gives something, so the result shows
    // preloaded neighbours as well as pictures that the browser has let go.
    static std::set<std::uint64_t> loadedIndexes(const RecordingBrowserDelegate& delegate)
    {
        std::set<std::uint64_t> loaded;
        for (std::uint64_t i = 0; i < delegate.photos.size(); ++i)
            if (delegate.photos[i]->underlyingImage())
                loaded.insert(i);
        return loaded;
    }

    // The stack of the latest open(). A second open() replaces it, so checks on the earlier
    // navigation bar have to come before that.
    std::shared_ptr<UINavigationController> navigation;
};

}

// Walks forward through the list and checks at each stop that the previous, current and next
// photos are loaded and no others. At page 10 these are 9, 10 and 11; at page 49 there is no next
// one, which leaves 48 and 49.
TEST_F(PhotoBrowserTest, PagingThroughFiftyPhotosReusesPagesAndKeepsOnlyNeighboursLoaded)
{
    auto delegate = webPhotoDelegate(50);
    auto browser = open(delegate);
    EXPECT_EQ(loadedIndexes(*delegate), (std::set<std::uint64_t> { 0, 1 }));

    // The pointers serve as identities only. The set grows when a page object turns up that was
    // not seen before, so its final size tells how many pages the whole walk needed.
    std::set<ZoviZoomingScrollView*> pagesEverMade;
    for (std::uint64_t index = 1; index < 50; ++index) {
        scrollTo(*browser, index);
        EXPECT_EQ(browser->currentIndex(), index);
        EXPECT_LE(browser->recycledPageCount(), ZoviPhotoBrowser::kMaxRecycledPages);
        for (const auto& page : browser->visiblePages()) {
            pagesEverMade.insert(page.get());
            EXPECT_EQ(page->index(), index) << "only the page in view exists";
        }
        // The loop starts at 1, so index - 1 cannot wrap below zero in the unsigned type.
        std::set<std::uint64_t> expected { index - 1, index };
        if (index + 1 < 50)
            expected.insert(index + 1);
        EXPECT_EQ(loadedIndexes(*delegate), expected) << "at page " << index;
        // Both halves together mean index - 1 <= slot <= index + 1, written with additions so that
        // no unsigned value is taken below zero. At page 10, slot 8 gives 9 >= 10 and must be
        // empty, while slots 9 to 11 must be filled.
        for (std::uint64_t slot = 0; slot < 50; ++slot)
            EXPECT_EQ(browser->hasPhotoInSlot(slot), slot + 1 >= index && slot <= index + 1) << slot << " at page " << index;
    }
    EXPECT_LE(pagesEverMade.size(), 3u) << "pages are reused, not made anew";
    // One display event per change of page.
    EXPECT_EQ(delegate->displayed.size(), 50u);
    // The page shown on opening and the 49 scrolls after it make the 50 events, so the last event
    // has to name index 49.
    EXPECT_EQ(delegate->displayed.back(), 49u);
}

// With setPaddingMultiples(true) the pages lie edge to edge: page 2 starts at 2 * 320 = 640 and
// the scroll view at 0. With false each page has 10 points on either side, so the step is 340 and
// page 2 starts at 2 * 340 + 10 = 690. The scroll view then starts at -10, which puts the
// 320-point page exactly over the screen.
TEST_F(PhotoBrowserTest, PagesSitOnTheGutterGrid)
{
    struct Case {
        bool noPadding;
        double pageX;
        double pageWidth;
        double scrollX;
    };
    // Pages of index 2 on a 320-point screen.
    for (const Case& c : { Case { true, 640, 320, 0 }, Case { false, 2 * 340 + 10, 320, -10 } }) {
        auto browser = open(webPhotoDelegate(5), 2, [&](ZoviPhotoBrowser& b) { b.setPaddingMultiples(c.noPadding); });
        auto page = browser->pageDisplayedAtIndex(2);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->frame().minX(), c.pageX);
        EXPECT_EQ(page->frame().width(), c.pageWidth);
        EXPECT_EQ(browser->pagingScrollView()->frame().minX(), c.scrollX);
        // Takes this case's browser off the window before the next case pushes its own.
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(PhotoBrowserTest, TitlesReadIndexOverCount)
{
    struct Case {
        int photos;
        std::uint64_t start;
        std::optional<std::string> title;
    };
    // A title needs at least two photos. The start index counts from zero and the title from one,
    // so index 2 of 10 reads "3 / 10". A start beyond the end is brought back to the last photo:
    // 99 becomes 9 and reads "10 / 10".
    const Case cases[] = {
        { 0, 0, std::nullopt },
        { 1, 0, std::nullopt },
        { 2, 0, "1 / 2" },
        { 10, 2, "3 / 10" },
        { 10, 99, "10 / 10" },
    };
    for (const auto& c : cases) {
        auto browser = open(webPhotoDelegate(c.photos), c.start);
        EXPECT_EQ(browser->title(), c.title) << c.photos << " photos from " << c.start;
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(PhotoBrowserTest, ControlsHideAfterFiveSecondsUnlessTheListIsEmpty)
{
    auto browser = open(webPhotoDelegate(3));
    EXPECT_FALSE(browser->areControlsHidden());
    // The two steps lie on either side of the five-second limit: 4.9 s must leave the controls
    // alone, and 5.1 s in all must hide them. The navigation bar is hidden through its alpha,
    // which is why the test reads that value.
    advance(4.9);
    EXPECT_FALSE(browser->areControlsHidden());
    advance(0.2);
    EXPECT_TRUE(browser->areControlsHidden());
    EXPECT_EQ(navigation->navigationBar().alpha, 0);
    EXPECT_TRUE(browser->prefersStatusBarHidden());

    // Bringing the controls back starts a full new wait, so another 5.1 s hides them again.
    browser->toggleControls();
    EXPECT_FALSE(browser->areControlsHidden());
    EXPECT_EQ(navigation->navigationBar().alpha, 1);
    advance(5.1);
    EXPECT_TRUE(browser->areControlsHidden());

    // Leaving by the back button brings the bar back for the screen below.
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(navigation->navigationBar().alpha, 1);

    // This open() also replaces the stack in navigation, so the check on the first stack's bar had
    // to come earlier. Ten seconds are twice the delay, and an empty list still keeps its
    // controls.
    auto empty = open(webPhotoDelegate(0));
    advance(10);
    EXPECT_FALSE(empty->areControlsHidden());
}

// The waits in this test add up to 0.85 s, far below the five-second timer, so the hiding at the
// end comes from the tap and not from the timer.
TEST_F(PhotoBrowserTest, ASingleTapTogglesLaterAndADoubleTapCancelsTheToggle)
{
    auto browser = open(webPhotoDelegate(2, 100, 100));
    auto page = browser->pageDisplayedAtIndex(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->photoImageView()->image());
    const CGPoint centre = page->frameInWindow().center();

    ASSERT_TRUE(touchAt(centre, 1));
    EXPECT_FALSE(browser->areControlsHidden()) << "the toggle waits 0.2 s";
    // After 0.1 s the first tap's toggle is still pending when the second tap arrives. The 0.5 s
    // that follow would be long enough for the toggle to show if it had survived.
    advance(0.1);
    ASSERT_TRUE(touchAt(centre, 2));
    advance(0.5);
    EXPECT_FALSE(browser->areControlsHidden()) << "the double tap dropped the toggle";
    EXPECT_GT(page->zoomScale(), page->minimumZoomScale()) << "and zoomed in";

    ASSERT_TRUE(touchAt(centre, 1));
    // No second tap follows this time, so 0.25 s takes the clock past the 0.2 s wait and the
    // toggle runs.
    advance(0.25);
    EXPECT_TRUE(browser->areControlsHidden());
}

TEST_F(PhotoBrowserTest, ReloadKeepsTheIndexWithinAShrunkList)
{
    auto delegate = webPhotoDelegate(10);
    auto browser = open(delegate, 8);
    EXPECT_EQ(browser->currentIndex(), 8u);
    // Index 8 no longer exists in a list of four, so reloadData() has to fall back to the last
    // photo, index 3, and the title to "4 / 4". Until the reload the browser still stands on the
    // old index.
    delegate->photos.resize(4);
    browser->reloadData();
    settle();
    EXPECT_EQ(browser->currentIndex(), 3u);
    EXPECT_EQ(browser->title(), std::optional<std::string>("4 / 4"));
    EXPECT_EQ(browser->pageDisplayedAtIndex(3)->photo(), delegate->photos[3]);
    // Re-laying out the same page sends no second display event.
    window->layoutIfNeeded();
    const auto events = delegate->displayed.size();
    EXPECT_EQ(delegate->displayed.back(), 3u);
    // Forces one more layout pass over an unchanged page. The event count was taken just before,
    // so an event sent by layout alone would show as a difference.
    browser->view()->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(delegate->displayed.size(), events);

    // An empty list has no last photo to fall back to. The index must become 0 instead of wrapping
    // to a huge unsigned number, and no page may stay on view.
    delegate->photos.clear();
    browser->reloadData();
    settle();
    EXPECT_EQ(browser->currentIndex(), 0u);
    EXPECT_TRUE(browser->visiblePages().empty());
}

// Opened on index 2, the browser also holds 1 and 3 ready for the next swipe. The warning drops
// those two and keeps the picture on screen, which is checked without a settle() in between.
TEST_F(PhotoBrowserTest, MemoryWarningKeepsOnlyTheCurrentPicture)
{
    auto delegate = webPhotoDelegate(5);
    auto browser = open(delegate, 2);
    EXPECT_EQ(loadedIndexes(*delegate), (std::set<std::uint64_t> { 1, 2, 3 }));
    browser->didReceiveMemoryWarning();
    EXPECT_EQ(loadedIndexes(*delegate), (std::set<std::uint64_t> { 2 }));
}

TEST_F(PhotoBrowserTest, ThePushedViewerCarriesItsActionButtonInTheNavigationBar)
{
    // With the grid off and no arrows asked for, the action button would be the toolbar's sole
    // real item. It moves to the navigation bar instead, and the toolbar is left out of the view
    // tree.
    auto browser = open(webPhotoDelegate(2), 0, [](ZoviPhotoBrowser& b) { b.setEnableGrid(false); });
    EXPECT_EQ(browser->navigationItem().rightBarButtonItem(), browser->actionButton());
    EXPECT_EQ(browser->toolbar()->superview(), nullptr) << "a toolbar of spaces only is not shown";
    EXPECT_TRUE(browser->actionButton()->isEnabled());
    // Reloading must not add the action button a second time, hence the count of one afterwards.
    browser->reloadData();
    settle();
    EXPECT_EQ(browser->navigationItem().rightBarButtonItems.size(), 1u);
    EXPECT_EQ(browser->navigationItem().rightBarButtonItem(), browser->actionButton());

    // With the grid the toolbar shows it at the left, the action at the right.
    auto delegate = webPhotoDelegate(2);
    delegate->thumbsOn = true;
    // Here the delegate offers thumbnails and the grid is not switched off, so the grid button
    // joins the action button and the toolbar is shown.
    auto withGrid = open(delegate);
    ASSERT_TRUE(withGrid->toolbar()->superview());
    const auto& items = withGrid->toolbar()->items();
    EXPECT_EQ(items.front(), withGrid->gridButton());
    EXPECT_EQ(items.back(), withGrid->actionButton());
}

// The arrows, the grid button, the action item and the selection buttons
// are sized from their pictures: each has room to be seen and tapped, and
// the action item is the system's, whose glyph the bar draws.
TEST_F(PhotoBrowserTest, EveryControlHasRoomToBeSeenAndTapped)
{
    auto delegate = webPhotoDelegate(3);
    delegate->thumbsOn = true;
    // The start on the middle one of three photos leaves a neighbour on both sides, so both arrows
    // have somewhere to go.
    auto browser = open(delegate, 1, [](ZoviPhotoBrowser& b) {
        b.setDisplayNavArrows(true);
        b.setDisplaySelectionButtons(true);
    });
    ASSERT_TRUE(browser->toolbar()->superview());
    // Collects the descriptions in bar order, so a missing, added or moved button fails the
    // comparison below by name.
    std::vector<std::string> shown;
    for (const auto& item : browser->toolbar()->items()) {
        // Spaces are there to spread the items and have no picture, so the size rule does not
        // apply to them.
        if (item->isSpace())
            continue;
        const CGRect frame = browser->toolbar()->frameForItem(item);
        shown.push_back(item->describe());
        EXPECT_GE(frame.width(), 20) << item->describe();
        EXPECT_GE(frame.height(), 20) << item->describe();
    }
    EXPECT_EQ(shown, (std::vector<std::string> { "[ZoviPhotoBrowser.bundle/images/UIBarButtonItemGrid.png 22x22]",
                         "[ZoviPhotoBrowser.bundle/images/UIBarButtonItemArrowOutlineLeft.png 22x22]",
                         "[ZoviPhotoBrowser.bundle/images/UIBarButtonItemArrowOutlineRight.png 22x22]", "[UIBarButtonSystemItemAction]" }));
    EXPECT_EQ(browser->actionButton()->systemItem(), UIBarButtonSystemItem::Action);
    // The cast has to succeed for each subview, which also shows that spaces add no view of their
    // own to the bar.
    for (const auto& view : browser->toolbar()->subviews()) {
        auto button = std::dynamic_pointer_cast<UIButton>(view);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->currentImage());
        EXPECT_TRUE(button->currentImage()->bitmap) << button->currentImage()->describe() << ": the bar shows a picture, not a name";
    }
    auto selection = browser->pageDisplayedAtIndex(1)->selectedButton();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->frame().size, (CGSize { 30, 30 }));
}

TEST_F(PhotoBrowserTest, TheSavePanelSavesToTheAlbumAndReportsTheOutcome)
{
    struct Case {
        bool saveRecord;
        std::vector<std::string> entries;
        int perLine;
    };
    // The save-record flag adds the second entry, and the number of buttons per line follows the
    // number of entries: one alone, or two side by side.
    for (const auto& c : { Case { false, { "手机相册" }, 1 }, Case { true, { "手机相册", "成长记" }, 2 } }) {
        auto browser = open(webPhotoDelegate(1), 0, [&](ZoviPhotoBrowser& b) { b.setDisplaySaveRecordButton(c.saveRecord); });
        browser->actionButtonPressed();
        auto panel = browser->shareActivity();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->title(), "保存到");
        EXPECT_EQ(panel->numberOfButtonsPerLine(), c.perLine);
        std::vector<std::string> entries;
        for (const auto& button : panel->buttons())
            entries.push_back(button->currentTitle().value_or(""));
        EXPECT_EQ(entries, c.entries);
        // A second press while the panel exists must give back the same object rather than stack
        // another panel on top of it.
        browser->actionButtonPressed();
        EXPECT_EQ(browser->shareActivity(), panel) << "the same panel again";
        window->setRootViewController(nullptr);
        settle();
    }

    // The album may already hold pictures, so the count is taken first and the save is judged by
    // the difference of one.
    const auto before = ALAssetsLibrary().groups(ALAssetsGroupSavedPhotos, nullptr)->front()->numberOfAssets();
    auto browser = open(webPhotoDelegate(1));
    browser->actionButtonPressed();
    // The tap closes the panel and puts up the saving text at once, while the result arrives
    // during settle(). The HUD is therefore read twice, before and after that call.
    ASSERT_TRUE(browser->shareActivity()->buttons().front()->tap());
    EXPECT_FALSE(browser->shareActivity()->isShowing());
    EXPECT_EQ(browser->progressHUD()->labelText(), "正在保存…");
    settle();
    EXPECT_EQ(browser->progressHUD()->labelText(), "保存成功");
    EXPECT_EQ(browser->progressHUD()->mode(), ProgressHUDMode::CustomView);
    EXPECT_EQ(browser->progressHUD()->scheduledHideDelay(), 1.5);
    EXPECT_EQ(ALAssetsLibrary().groups(ALAssetsGroupSavedPhotos, nullptr)->front()->numberOfAssets(), before + 1);
    advance(5.1);
    EXPECT_TRUE(browser->areControlsHidden()) << "the timer runs again after the save";

    // sharedSelected() starts the save directly, without the panel. The refused permission must
    // end in the failure text. The status is shared by the whole process, so it is set back as the
    // last step.
    Permissions::shared().setAuthorizationStatus(PermissionKind::PhotoLibrary, AuthorizationStatus::Denied);
    browser->sharedSelected(ZoviPhotoBrowser::kSaveToAlbum);
    settle();
    EXPECT_EQ(browser->progressHUD()->labelText(), "保存失败");
    Permissions::shared().setAuthorizationStatus(PermissionKind::PhotoLibrary, AuthorizationStatus::Authorized);
}

TEST_F(PhotoBrowserTest, OperationCodesGoToTheDelegateOnTheirQueues)
{
    auto delegate = webPhotoDelegate(3);
    delegate->shareOn = true;
    // With the share button on, the panel changes its title and offers seven operations instead of
    // the one or two places to save to.
    auto browser = open(delegate, 1, [](ZoviPhotoBrowser& b) { b.setDisplayShareButton(true); });
    browser->actionButtonPressed();
    auto panel = browser->shareActivity();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->title(), "操作");
    EXPECT_EQ(panel->buttons().size(), 7u);

    browser->sharedSelected(ZoviPhotoBrowser::kDelete);
    // Each pair holds the photo index and the operation code: the browser stands on photo 1, and
    // kDelete arrives as 6. There is no settle() before this line, so the delegate must have been
    // told inside the call.
    EXPECT_EQ(delegate->shares, (std::vector<std::pair<std::uint64_t, std::int64_t>> { { 1, 6 } })) << "at once";
    // Sharing takes the slower way: the loading HUD goes up first, the delegate hears of code 0
    // during settle(), and the HUD is gone afterwards.
    browser->sharedSelected(ZoviPhotoBrowser::kShareWeChat);
    EXPECT_EQ(browser->progressHUD()->labelText(), "正在加载…");
    EXPECT_TRUE(browser->progressHUD()->isShowing());
    settle();
    EXPECT_EQ(delegate->shares.back(), (std::pair<std::uint64_t, std::int64_t> { 1, 0 }));
    EXPECT_FALSE(browser->progressHUD()->isShowing());

    // Without a receiver nothing happens, not even the HUD.
    delegate->shareOn = false;
    // Empties the record of shown HUDs left by the earlier share, so the last check speaks for the
    // Weibo request alone.
    ProgressHUD::clearShownHUDs();
    browser->sharedSelected(ZoviPhotoBrowser::kShareWeibo);
    settle();
    EXPECT_EQ(delegate->shares.size(), 2u);
    EXPECT_TRUE(ProgressHUD::shownHUDs().empty());
}

TEST_F(PhotoBrowserTest, TheGrowthRecordEntryHandsThePictureToThePublisher)
{
    auto delegate = webPhotoDelegate(2, 300, 200);
    auto browser = open(delegate, 1, [](ZoviPhotoBrowser& b) { b.setDisplaySaveRecordButton(true); });
    browser->actionButtonPressed();
    // The entry at position 1 is the growth record, behind the phone album at 0. Tapping it only
    // reports the photo index to the delegate; the publisher is opened by a separate call below.
    ASSERT_TRUE(browser->shareActivity()->buttons().at(1)->tap());
    EXPECT_EQ(delegate->savedToRecord, std::vector<std::uint64_t> { 1 });

    ASSERT_TRUE(browser->presentGrowthRecordPublisher(1));
    // The publisher comes wrapped in a navigation controller of its own, so it is reached through
    // that controller's top screen.
    auto presented = std::dynamic_pointer_cast<UINavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    auto publisher = presented->topViewController();
    EXPECT_EQ(publisher->storyboardIdentifier(), ZoviPhotoBrowser::kGrowthRecordPublisher);
    // The picture is handed over under the key "image" and reads back as its size, 300 by 200, the
    // same as the photo made above.
    EXPECT_EQ(publisher->valueForKey("image"), (nlohmann::json { { "width", 300 }, { "height", 200 } }));
    EXPECT_FALSE(browser->presentGrowthRecordPublisher(7)) << "no picture, nothing opened";
}

TEST_F(PhotoBrowserTest, SelectionButtonsAskAndTellTheDelegate)
{
    auto delegate = webPhotoDelegate(3);
    // Marks photo 1 before the browser opens, so the button's first state must come from asking
    // the delegate.
    delegate->selected[1] = true;
    auto browser = open(delegate, 1, [](ZoviPhotoBrowser& b) { b.setDisplaySelectionButtons(true); });
    auto button = browser->pageDisplayedAtIndex(1)->selectedButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isSelected());
    // The frame is in the scroll view's coordinates. Page 1 spans 320 to 640 and the button ends
    // 20 points before its right edge, so a 30-point button starts at 590.
    EXPECT_EQ(button->frame().minX(), 320 + 320 - 20 - button->frame().width());
    ASSERT_TRUE(button->tap());
    EXPECT_FALSE(button->isSelected());
    // The delegate receives the new state, false, and not the state before the tap.
    EXPECT_EQ(delegate->selections, (std::vector<std::pair<std::uint64_t, bool>> { { 1, false } }));
}

TEST_F(PhotoBrowserTest, GridThumbnailsFollowTheDeviceAndOrientation)
{
    struct Case {
        UIUserInterfaceIdiom idiom;
        double screenHeight;
        UIInterfaceOrientation orientation;
        double width;
        double columns;
        double side;
        double margin;
        double gutter;
    };
    // The side is floor((width - (columns - 1) * gutter - 2 * margin) / columns). For the
    // 320-point phone this is (320 - 2 * 1 - 0) / 3 = 106; for the 480-point landscape one it is
    // (480 - 3 * 2 - 2 * 1) / 4 = 118. The two landscape phones differ in screen height, and with
    // it in columns and margin.
    const Case cases[] = {
        { UIUserInterfaceIdiom::Phone, 568, UIInterfaceOrientationPortrait, 320, 3, 106, 0, 1 },
        { UIUserInterfaceIdiom::Phone, 480, UIInterfaceOrientationLandscapeLeft, 480, 4, std::floor((480 - 6 - 2.0) / 4), 1, 2 },
        { UIUserInterfaceIdiom::Phone, 568, UIInterfaceOrientationLandscapeRight, 568, 5, std::floor((568 - 8.0) / 5), 0, 2 },
        { UIUserInterfaceIdiom::Pad, 1024, UIInterfaceOrientationPortrait, 768, 6, std::floor((768 - 10 - 2.0) / 6), 1, 2 },
        { UIUserInterfaceIdiom::Pad, 1024, UIInterfaceOrientationLandscapeLeft, 1024, 8, std::floor((1024 - 14 - 2.0) / 8), 1, 2 },
    };
    for (const auto& c : cases) {
        setCurrentUserInterfaceIdiom(c.idiom);
        // The screen keeps its portrait width of 320 or 768 in the landscape cases too. The turn
        // is told through the status bar orientation, and the turned width through the grid view's
        // own frame.
        UIScreen::mainScreen().setBounds({ 0, 0, c.idiom == UIUserInterfaceIdiom::Pad ? 768.0 : 320.0, c.screenHeight });
        UIApplication::sharedApplication().setStatusBarOrientation(c.orientation);
        auto grid = ZoviGridViewController::create();
        grid->view()->setFrame({ 0, 0, c.width, 300 });
        UICollectionViewFlowLayout layout;
        EXPECT_EQ(grid->columns(), c.columns) << c.width;
        EXPECT_EQ(grid->collectionViewLayoutSizeForItemAtIndexPath(*grid->collectionView(), layout, {}), (CGSize { c.side, c.side })) << c.width;
        EXPECT_EQ(grid->margin(), c.margin) << c.width;
        EXPECT_EQ(grid->gutter(), c.gutter) << c.width;
    }
    // Idiom, screen and orientation are global, so they go back to the upright phone for the tests
    // that follow.
    setCurrentUserInterfaceIdiom(UIUserInterfaceIdiom::Phone);
    UIScreen::mainScreen().reset();
    UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationPortrait);
}

TEST_F(PhotoBrowserTest, TheGridOpensOnTheCurrentPhotoAndATapReturnsToIt)
{
    auto delegate = webPhotoDelegate(40);
    // Each thumbnail gets an address of its own through the "t" number, so no two of the forty
    // share one.
    for (int i = 0; i < 40; ++i)
        delegate->thumbs.push_back(ZoviPhoto::photoWithURL(viewerPictureURL(100, 100, "t" + std::to_string(i))));
    delegate->thumbsOn = true;
    auto browser = open(delegate, 30);
    browser->showGrid(false);
    settle();
    auto grid = browser->gridController();
    ASSERT_TRUE(grid);
    EXPECT_EQ(browser->title(), std::optional<std::string>("40 photos"));
    EXPECT_TRUE(grid->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(30, 0))) << "the current photo is in view";
    advance(10);
    EXPECT_FALSE(browser->areControlsHidden()) << "controls stay while the grid shows";

    // Taps the neighbour of the photo the grid opened on. The browser must therefore move from 30
    // to 31, which a grid that merely closed would not do.
    auto cell = grid->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(31, 0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->tap());
    EXPECT_FALSE(browser->gridController());
    EXPECT_EQ(browser->currentIndex(), 31u);
    // The browser lets go of the grid controller at once, but the grid's view may stay until the
    // transition ends, so the view and the title are read half a second later. The local pointer
    // keeps the controller alive for that check.
    advance(0.5);
    EXPECT_EQ(grid->view()->superview(), nullptr);
    EXPECT_EQ(browser->title(), std::optional<std::string>("32 / 40"));
}
