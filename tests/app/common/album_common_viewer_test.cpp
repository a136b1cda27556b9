// A photo-picking screen shows what was picked in the paged viewer: two
// photos picked in the picker open in the viewer with their selection
// flags, paging shows each photo's own flag, and a flag changed in the
// viewer reaches the screen's selected lists.

#include "app/common/media/zovi_photo.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/media/zovi_zooming_scroll_view.h"
#include "app/common/photo_picker/album_common_photo_browser.h"
#include "app/common/photo_picker/album_common_view_controller.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/media/assets_library.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/driver.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/scroll_view_pan.h"
#include "platform/ui/window.h"

#include "support/photo_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;
namespace fs = std::filesystem;

namespace {

// A screen on the photo-picking base that shows what it picked, as the
// publishers do: one photo per asset, every flag on.
class ViewerPickingScreen : public AlbumCommonViewController {
public:
    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets) override
    {
        for (const auto& asset : assets) {
            photos.push_back(ZoviPhoto::photoWithURL(asset->properties().assetURL));
            thumbs.push_back(ZoviPhoto::photoWithURL(asset->properties().assetURL));
            m_selections.push_back(true);
        }
        AlbumCommonViewController::kebz_imagePickerControllerDidSelectAssets(picker, assets);
    }
    const std::vector<bool>& selections() const { return m_selections; }
};

class AlbumCommonViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDispatchMode(DispatchMode::Deterministic);
        clock = VirtualClock::install();
        Settings::shared().set("resourcesDirectory", (fs::path(__FILE__).parent_path() / "../../../resources").string());
        // The real viewer, whatever an earlier test put in its place, and
        // the two photos alone in the library.
        AlbumCommonViewController::setPhotoBrowserOpener(openAlbumCommonPhotoBrowser);
        const auto photos = ALAssetsLibrary::photosDirectory();
        std::error_code ec;
        fs::remove_all(photos, ec);
        ASSERT_TRUE(fixtures::writeAgedPhoto(photos / "a.png", 60, 40, 300));
        ASSERT_TRUE(fixtures::writeAgedPhoto(photos / "b.png", 80, 40, 200));
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        settle();
        window->setRootViewController(nullptr);
        settle();
        AlertCenter::shared().clearHistory();
        UIApplication::sharedApplication().reset();
        setDispatchMode(DispatchMode::Threaded);
        RunLoop::main().setClock(nullptr);
    }

    void settle()
    {
        ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(20)));
        clock->advance(std::chrono::seconds(1));
        ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(20)));
    }

    std::shared_ptr<ZoviPhotoBrowser> viewerOnTop()
    {
        return std::dynamic_pointer_cast<ZoviPhotoBrowser>(navigation->topViewController());
    }

    // The selection button of the page in view.
    static std::shared_ptr<UIButton> shownSelectionButton(const ZoviPhotoBrowser& viewer)
    {
        auto page = viewer.pageDisplayedAtIndex(viewer.currentIndex());
        return page ? page->selectedButton() : nullptr;
    }

    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<ViewerPickingScreen> screen = std::make_shared<ViewerPickingScreen>();
    std::shared_ptr<UINavigationController> navigation;
};

// A finger on the page in view moves by dx, as a person pages.
void viewerPage(const ZoviPhotoBrowser& viewer, double dx)
{
    auto page = viewer.pageDisplayedAtIndex(viewer.currentIndex());
    ASSERT_TRUE(page);
    ASSERT_TRUE(dragScrollViews(page, dx, 0, DragRelease::Rest));
}

}

TEST_F(AlbumCommonViewerTest, TwoPickedPhotosPageInTheViewerWithTheirSelectionFlags)
{
    navigation = UINavigationController::make(screen);
    window->setRootViewController(navigation);
    settle();
    screen->chooseFromPhotos();
    settle();
    ASSERT_TRUE(tapRowWithText("Camera Roll"));
    settle();
    ASSERT_TRUE(tapItemWithText("a.png"));
    ASSERT_TRUE(tapItemWithText("b.png"));
    ASSERT_TRUE(tapNavigationItem(false, "Done"));
    settle();
    ASSERT_EQ(screen->photos.size(), 2u);
    ASSERT_FALSE(navigation->presentedViewController()) << "the picker is gone";

    ASSERT_TRUE(screen->openPhotoBrowser(0, true));
    settle();
    auto viewer = viewerOnTop();
    ASSERT_TRUE(viewer) << "the paged viewer is pushed on the screen's stack";
    EXPECT_EQ(viewer->title(), "1 / 2");
    EXPECT_EQ(viewer->photoAtIndex(0), screen->photos[0]);
    ASSERT_TRUE(viewer->pageDisplayedAtIndex(0));
    EXPECT_TRUE(viewer->pageDisplayedAtIndex(0)->photoImageView()->image()) << "the library picture loaded";
    ASSERT_TRUE(shownSelectionButton(*viewer));
    EXPECT_TRUE(shownSelectionButton(*viewer)->isSelected());

    // A finger pages to the second photo.
    viewerPage(*viewer, -200);
    settle();
    ASSERT_EQ(viewer->currentIndex(), 1u);
    EXPECT_EQ(viewer->title(), "2 / 2");
    auto button = shownSelectionButton(*viewer);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isSelected());

    // Off, then on again: the screen's flag follows, and the photo is in
    // the selected lists once, at the end.
    ASSERT_TRUE(button->tap());
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(screen->selections(), (std::vector<bool> { true, false }));
    ASSERT_TRUE(button->tap());
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(screen->selections(), (std::vector<bool> { true, true }));
    ASSERT_TRUE(screen->selectedPhotos());
    EXPECT_EQ(*screen->selectedPhotos(), (std::vector<ZoviPhotoPtr> { screen->photos[1] }));
    EXPECT_EQ(*screen->selectedThumbs(), (std::vector<ZoviPhotoPtr> { screen->thumbs[1] }));

    // Turned off on the second page, the flag shows when paging back to it.
    ASSERT_TRUE(button->tap());
    viewerPage(*viewer, 200);
    settle();
    ASSERT_EQ(viewer->currentIndex(), 0u);
    EXPECT_TRUE(shownSelectionButton(*viewer)->isSelected());
    viewerPage(*viewer, -200);
    settle();
    ASSERT_EQ(viewer->currentIndex(), 1u);
    EXPECT_FALSE(shownSelectionButton(*viewer)->isSelected());
    EXPECT_TRUE(screen->selectedPhotos()->empty());
}

TEST_F(AlbumCommonViewerTest, AScreenWithoutAStackPresentsTheViewerAndAGoneScreenLeavesItEmpty)
{
    window->setRootViewController(screen);
    screen->photos = { ZoviPhoto::photoWithImage(nullptr) };
    settle();
    ASSERT_TRUE(screen->openPhotoBrowser(0, false));
    settle();
    auto stack = std::dynamic_pointer_cast<UINavigationController>(screen->presentedViewController());
    ASSERT_TRUE(stack);
    auto viewer = std::dynamic_pointer_cast<ZoviPhotoBrowser>(stack->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->numberOfPhotos(), 1u);
    EXPECT_FALSE(shownSelectionButton(*viewer)) << "opened without selection buttons";

    // The viewer holds its source weakly and the source holds the screen
    // weakly: once the screen is gone the viewer is told of no photos.
    auto source = screen->photoBrowserSource();
    EXPECT_EQ(source->numberOfPhotosInPhotoBrowser(*viewer), 1u);
    window->setRootViewController(nullptr);
    stack.reset();
    screen.reset();
    settle();
    EXPECT_EQ(source->numberOfPhotosInPhotoBrowser(*viewer), 0u);
    EXPECT_FALSE(source->photoBrowserPhotoAtIndex(*viewer, 0));
    source->photoBrowserPhotoAtIndexSelectedChanged(*viewer, 0, true);
}
