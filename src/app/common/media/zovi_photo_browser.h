#pragma once

#include "app/common/media/zovi_photo.h"

#include "platform/foundation/timer.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/icon_button_panel.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view_controller.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sprout {

class ZoviPhotoBrowser;
class ZoviCaptionView;
class ZoviGridViewController;
class ZoviZoomingScrollView;

// A screen that takes a picture handed over to it (the growth-record
// publisher); a screen opened by name that does not implement it gets the
// picture's size under the key "image".
class ZoviImageReceiver {
public:
    virtual ~ZoviImageReceiver() = default;
    virtual void setImage(const platform::UIImagePtr& image) = 0;
};

// What a screen that opens the paged viewer supplies: the count and the
// photos (required), and optionally thumbnails for the grid, captions,
// titles and the answers to the viewer's buttons. Every method receives the
// viewer first. Optional methods have bodies that mean "not implemented";
// the two whose mere presence changes the viewer say so with a flag.
// Called on the main thread, except the share codes 0, 1 and 4 (below).
class ZoviPhotoBrowserDelegate {
public:
    virtual ~ZoviPhotoBrowserDelegate() = default;

    virtual std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) = 0;
    // Null leaves the slot empty; the viewer asks again when it needs it.
    virtual ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) = 0;

    // Thumbnails for the grid; the grid exists only when this says true.
    virtual bool providesThumbPhotos() const { return false; }
    virtual ZoviPhotoPtr photoBrowserThumbPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t /*index*/) { return nullptr; }
    // Nothing means "not implemented": the photo's own caption is used.
    virtual std::optional<std::shared_ptr<ZoviCaptionView>> photoBrowserCaptionViewForPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t)
    {
        return std::nullopt;
    }
    // Nothing means "not implemented": the title is "i / n".
    virtual std::optional<std::string> photoBrowserTitleForPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t) { return std::nullopt; }
    virtual void photoBrowserDidDisplayPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t) { }
    // True when the delegate took the press; the action panel then stays shut.
    virtual bool photoBrowserActionButtonPressedForPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t) { return false; }
    // Share and delete codes of the operations panel. Codes 0, 1 and 4 are
    // sent on a global queue behind the loading HUD; 2, 3 and 6 on the main
    // thread. Sent only when handlesShareActions() says true.
    virtual bool handlesShareActions() const { return false; }
    virtual void photoBrowserActionButtonPressedForShareAtIndex(ZoviPhotoBrowser&, std::uint64_t, std::int64_t /*shareType*/) { }
    // The "成长记" entry; presentGrowthRecordPublisher does what the
    // application's screens do with it.
    virtual void photoBrowserActionButtonPressedForSaveToRecordAtIndex(ZoviPhotoBrowser&, std::uint64_t) { }
    // Asked only with selection buttons on.
    virtual bool photoBrowserIsPhotoSelectedAtIndex(ZoviPhotoBrowser&, std::uint64_t) { return false; }
    virtual void photoBrowserPhotoAtIndexSelectedChanged(ZoviPhotoBrowser&, std::uint64_t, bool /*selected*/) { }
    // Done on a viewer at the root of its own stack. True when the delegate
    // dismissed it; false lets the viewer dismiss itself.
    virtual bool photoBrowserDidFinishModalPresentation(ZoviPhotoBrowser&) { return false; }
};

// The full-screen paged photo viewer. A screen creates it with its
// delegate, sets options, calls setCurrentPhotoIndex with the tapped photo
// and pushes it on its navigation stack:
//
//     auto browser = ZoviPhotoBrowser::create(self);      // self: a delegate
//     browser->setZoomPhotosToFill(false);
//     browser->setCurrentPhotoIndex(tapped);
//     navigationController()->pushViewController(browser, true);
//
// It keeps at most the current picture and its two neighbours loaded, lays
// out only the pages in view and keeps two spare pages. A viewer is shown
// once: make a new one for every showing. Main thread only.
class ZoviPhotoBrowser : public platform::UIViewController, public platform::UIScrollViewDelegate {
public:
    static constexpr std::uint64_t kUnknownCount = std::numeric_limits<std::uint64_t>::max();
    static constexpr double kPadding = 10;
    static constexpr double kControlsSlide = 20;
    static constexpr double kControlsAnimation = 0.35;
    static constexpr double kGridAnimation = 0.3;
    static constexpr std::size_t kMaxRecycledPages = 2;
    // The panel codes (share targets, save to the album, delete).
    static constexpr std::int64_t kShareWeChat = 0;
    static constexpr std::int64_t kShareWeChatMoments = 1;
    static constexpr std::int64_t kShareQQFriend = 2;
    static constexpr std::int64_t kShareQZone = 3;
    static constexpr std::int64_t kShareWeibo = 4;
    static constexpr std::int64_t kSaveToAlbum = 5;
    static constexpr std::int64_t kDelete = 6;
    // The growth-record publisher's screen, opened by class name.
    static constexpr const char* kGrowthRecordPublisher = "PublishViewController";

    // Use the factories.
    ZoviPhotoBrowser();
    ~ZoviPhotoBrowser() override;
    static std::shared_ptr<ZoviPhotoBrowser> create(const std::shared_ptr<ZoviPhotoBrowserDelegate>& delegate);
    // A fixed list, used when there is no delegate.
    static std::shared_ptr<ZoviPhotoBrowser> createWithPhotos(std::vector<ZoviPhotoPtr> photos);

    std::shared_ptr<ZoviPhotoBrowserDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ZoviPhotoBrowserDelegate>& delegate) { m_delegate = delegate; }

    // Options (set before the viewer is shown).
    bool zoomPhotosToFill() const { return m_zoomPhotosToFill; }
    void setZoomPhotosToFill(bool value) { m_zoomPhotosToFill = value; }
    bool displayNavArrows() const { return m_displayNavArrows; }
    void setDisplayNavArrows(bool value) { m_displayNavArrows = value; }
    bool displayActionButton() const { return m_displayActionButton; }
    void setDisplayActionButton(bool value) { m_displayActionButton = value; }
    bool displayShareButton() const { return m_displayShareButton; }
    void setDisplayShareButton(bool value) { m_displayShareButton = value; }
    bool displaySaveRecordButton() const { return m_displaySaveRecordButton; }
    void setDisplaySaveRecordButton(bool value) { m_displaySaveRecordButton = value; }
    bool displaySelectionButtons() const { return m_displaySelectionButtons; }
    void setDisplaySelectionButtons(bool value) { m_displaySelectionButtons = value; }
    bool alwaysShowControls() const { return m_alwaysShowControls; }
    void setAlwaysShowControls(bool value) { m_alwaysShowControls = value; }
    bool enableGrid() const { return m_enableGrid; }
    void setEnableGrid(bool value) { m_enableGrid = value; }
    bool enableSwipeToDismiss() const { return m_enableSwipeToDismiss; }
    void setEnableSwipeToDismiss(bool value) { m_enableSwipeToDismiss = value; }
    bool startOnGrid() const { return m_startOnGrid; }
    void setStartOnGrid(bool value) { m_startOnGrid = value; }
    std::uint64_t delayToHideElements() const { return m_delayToHideElements; }
    void setDelayToHideElements(std::uint64_t seconds) { m_delayToHideElements = seconds; }
    // Yes: pages touch; no: 20 points between pictures while paging.
    void setPaddingMultiples(bool none) { m_gutterNumber = none ? 0 : 1; }

    // Data.
    void reloadData();
    std::uint64_t currentIndex() const { return m_currentPageIndex; }
    // Clamped to the photos; jumps there once the view is loaded.
    void setCurrentPhotoIndex(std::uint64_t index);
    void setInitialPageIndex(std::uint64_t index) { setCurrentPhotoIndex(index); }
    void showPreviousPhotoAnimated(bool animated);
    void showNextPhotoAnimated(bool animated);
    void reloadGirdData();

    // For the pages, the grid and the caption bars.
    std::uint64_t numberOfPhotos();
    ZoviPhotoPtr photoAtIndex(std::uint64_t index);
    ZoviPhotoPtr thumbPhotoAtIndex(std::uint64_t index);
    std::shared_ptr<ZoviCaptionView> captionViewForPhotoAtIndex(std::uint64_t index);
    // The photo's picture when loaded; otherwise starts its load and gives
    // null.
    platform::UIImagePtr imageForPhoto(const ZoviPhotoPtr& photo);
    bool photoIsSelectedAtIndex(std::uint64_t index);
    void setPhotoSelected(bool selected, std::uint64_t index);
    void jumpToPageAtIndex(std::uint64_t index, bool animated);

    // Controls: the navigation bar, the toolbar, captions and selection
    // buttons, hidden together after delayToHideElements seconds.
    void toggleControls();
    void hideControls();
    void hideControlsAfterDelay();
    void cancelControlHiding();
    bool areControlsHidden() const;
    void setControlsHidden(bool hidden, bool animated, bool permanent);
    void updateNavigation();
    void showGrid(bool animated);
    void showGridAnimated() { showGrid(true); }
    void hideGrid();
    void doneButtonPressed();
    void dismissSelf();
    void gotoPreviousPage() { showPreviousPhotoAnimated(false); }
    void gotoNextPage() { showNextPhotoAnimated(false); }
    bool prefersStatusBarHidden() const;
    unsigned supportedInterfaceOrientations() const;

    // Rotation, as the dashboard drives it.
    void willRotateToInterfaceOrientation();
    void willAnimateRotationToInterfaceOrientation();
    void didRotateFromInterfaceOrientation();
    // Drops every picture but the current one and the spare pages.
    void didReceiveMemoryWarning() override;

    // The action panel and the save to the album.
    void actionButtonPressed();
    void sharedSelected(std::int64_t code);
    void savePhoto();
    const std::shared_ptr<platform::IconButtonPanel>& shareActivity() const { return m_shareActivity; }
    std::shared_ptr<platform::ProgressHUD> progressHUD();
    // Presents the growth-record publisher (through the screen registry)
    // with the picture of the photo at the index, wrapped in the
    // application's navigation stack. False when that picture is not loaded.
    bool presentGrowthRecordPublisher(std::uint64_t index);

    // The audio-book player fades out when a viewer comes on screen; the
    // composition root installs how.
    static void setAudioBookDismissHook(std::function<void()> hook);

    // What tests and the terminal look at.
    const std::shared_ptr<platform::UIScrollView>& pagingScrollView() const { return m_pagingScrollView; }
    std::vector<std::shared_ptr<ZoviZoomingScrollView>> visiblePages() const;
    std::size_t recycledPageCount() const { return m_recycledPages.size(); }
    std::shared_ptr<ZoviZoomingScrollView> pageDisplayedAtIndex(std::uint64_t index) const;
    const std::shared_ptr<platform::UIToolbar>& toolbar() const { return m_toolbar; }
    const platform::UIBarButtonItemPtr& actionButton() const { return m_actionButton; }
    const platform::UIBarButtonItemPtr& gridButton() const { return m_gridButton; }
    const platform::UIBarButtonItemPtr& previousButton() const { return m_previousButton; }
    const platform::UIBarButtonItemPtr& nextButton() const { return m_nextButton; }
    const platform::UIBarButtonItemPtr& doneButton() const { return m_doneButton; }
    const std::shared_ptr<ZoviGridViewController>& gridController() const { return m_gridController; }
    bool hasPhotoInSlot(std::uint64_t index) const;
    bool isViewActive() const { return m_viewIsActive; }
    double navigationBarAlpha() const;

    // Scroll delegate of the paging scroll view.
    void scrollViewDidScroll(platform::UIScrollView&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;
    void scrollViewDidEndDecelerating(platform::UIScrollView&) override;

    std::string className() const override { return "ZoviPhotoBrowser"; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    friend class ZoviPhotoBrowserView;

    // Paging.
    void performLayout();
    void layoutVisiblePages();
    void tilePages();
    void recyclePage(const std::shared_ptr<ZoviZoomingScrollView>& page);
    bool isDisplayingPageForIndex(std::uint64_t index) const;
    std::shared_ptr<ZoviZoomingScrollView> pageDisplayingPhoto(const ZoviPhotoPtr& photo) const;
    void configurePage(ZoviZoomingScrollView& page, std::uint64_t index);
    void didStartViewingPageAtIndex(std::uint64_t index);
    void loadAdjacentPhotosIfNecessary(const ZoviPhotoPtr& photo);
    void handleLoadingDidEnd(const ZoviPhotoPtr& photo);
    void releaseAllUnderlyingPhotos(bool preserveCurrent);
    void selectedButtonTapped(platform::UIControl& sender);
    void updateVisiblePageStates();
    std::pair<std::uint64_t, std::uint64_t> visibleIndexRange() const;
    std::uint64_t clampIndex(std::uint64_t index);

    // Geometry.
    platform::CGRect frameForPagingScrollView() const;
    platform::CGRect frameForPageAtIndex(std::uint64_t index) const;
    platform::CGSize contentSizeForPagingScrollView();
    platform::CGPoint contentOffsetForPageAtIndex(std::uint64_t index) const;
    platform::CGRect frameForToolbar() const;
    platform::CGRect frameForCaptionView(const ZoviCaptionView& caption, std::uint64_t index) const;
    platform::CGRect frameForSelectedButton(const platform::UIButton& button, std::uint64_t index) const;

    // Bars.
    void buildControls();
    void setUpNavigationAndToolbar();
    bool isRootOfNavigationStack() const;
    // The screen under the viewer in its navigation stack, or null.
    std::shared_ptr<platform::UIViewController> controllerBelowInStack() const;
    // A pushed viewer leads back under the name of the screen below.
    void offerBackTitleOfScreenBelow();
    // Done and Cancel first show or hide the grid; true when they did.
    bool toggleGridForDone();
    void setNavBarAppearance(bool animated);
    void storePreviousNavBarAppearance();
    void restorePreviousNavBarAppearance(bool animated);
    bool presentingViewControllerPrefersStatusBarHidden() const;
    void setNavigationBarAlpha(double alpha);

    // Save.
    void actuallySavePhoto(const ZoviPhotoPtr& photo);
    void showProgressHUDWithMessage(const std::string& message);
    void hideProgressHUD(bool animated);
    void showProgressHUDCompleteMessage(const std::optional<std::string>& message);

    std::weak_ptr<ZoviPhotoBrowserDelegate> m_delegate;
    std::uint64_t m_photoCount { kUnknownCount };
    std::vector<ZoviPhotoPtr> m_photos;
    std::vector<ZoviPhotoPtr> m_thumbPhotos;
    std::vector<ZoviPhotoPtr> m_fixedPhotosArray;
    std::shared_ptr<platform::UIScrollView> m_pagingScrollView;
    std::vector<std::shared_ptr<ZoviZoomingScrollView>> m_visiblePages;
    std::vector<std::shared_ptr<ZoviZoomingScrollView>> m_recycledPages;
    std::uint64_t m_currentPageIndex { 0 };
    std::uint64_t m_previousPageIndex { std::numeric_limits<std::uint64_t>::max() };
    platform::CGRect m_previousLayoutBounds;
    std::uint64_t m_pageIndexBeforeRotation { 0 };
    std::shared_ptr<platform::UIToolbar> m_toolbar;
    std::shared_ptr<platform::Timer> m_controlVisibilityTimer;
    platform::UIBarButtonItemPtr m_previousButton;
    platform::UIBarButtonItemPtr m_nextButton;
    platform::UIBarButtonItemPtr m_actionButton;
    platform::UIBarButtonItemPtr m_doneButton;
    platform::UIBarButtonItemPtr m_gridButton;
    std::shared_ptr<platform::ProgressHUD> m_progressHUD;
    std::shared_ptr<ZoviGridViewController> m_gridController;
    platform::UIBarButtonItemPtr m_gridPreviousRightNavItem;
    // The look of the navigation bar before the viewer changed it.
    std::optional<platform::UINavigationBarLook> m_previousNavBarLook;
    bool m_previousNavBarHidden { false };
    platform::UIBarButtonItemPtr m_previousViewControllerBackButton;
    std::weak_ptr<platform::UIViewController> m_previousViewController;
    bool m_previousStatusBarHidden { false };
    bool m_statusBarShouldBeHidden { false };
    bool m_leaveStatusBarAlone { false };
    bool m_performingLayout { false };
    bool m_rotating { false };
    bool m_viewIsActive { false };
    bool m_didSavePreviousStateOfNavBar { false };
    bool m_skipNextPagingScrollViewPositioning { false };
    bool m_viewHasAppearedInitially { false };
    platform::CGPoint m_currentGridContentOffset { 0, std::numeric_limits<double>::max() };
    int m_gutterNumber { 0 };
    bool m_zoomPhotosToFill { true };
    bool m_displayNavArrows { false };
    bool m_displayActionButton { true };
    bool m_displayShareButton { false };
    bool m_displaySaveRecordButton { false };
    bool m_displaySelectionButtons { false };
    bool m_alwaysShowControls { false };
    bool m_enableGrid { true };
    bool m_enableSwipeToDismiss { true };
    bool m_startOnGrid { false };
    std::uint64_t m_delayToHideElements { 5 };
    std::shared_ptr<platform::IconButtonPanel> m_shareActivity;
    // The stack the viewer appeared in: a pop has already unlinked the
    // viewer when it hears that it will disappear.
    std::weak_ptr<platform::UINavigationController> m_navigation;
    std::weak_ptr<ZoviPhotoBrowser> m_weakSelf;
};

}
