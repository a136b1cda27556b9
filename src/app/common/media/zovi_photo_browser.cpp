/*
 * Shows a list of photos as full-screen pages in a horizontal paging scroll view, building only
 * the pages on screen and recycling those that leave it. Photos come on demand from a delegate or
 * a fixed array into slots; each scroll step tiles pages, works out the current index, unloads
 * distant pictures and preloads the neighbours. Finished loads return as notifications and are
 * matched to a visible page by photo identity. reloadData must size the slots before pages are
 * tiled, and a layout flag keeps offsets set by the code itself from being read as user scrolling.
 */
#include "app/common/media/zovi_photo_browser.h"

#include "app/common/media/zovi_caption_view.h"
#include "app/common/media/zovi_grid_view_controller.h"
#include "app/common/media/zovi_zooming_scroll_view.h"
#include "app/common/app_image.h"

#include "platform/foundation/notification_center.h"
#include "platform/media/image_loader.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cmath>

namespace sprout {

using namespace platform;

// The viewer's root view: its layout pass lays out the visible pages first,
// as the viewer's will-layout step.
class ZoviPhotoBrowserView : public UIView {
public:
    explicit ZoviPhotoBrowserView(std::weak_ptr<ZoviPhotoBrowser> browser)
        : m_browser(std::move(browser))
    {
    }
    // loadView installs this view before viewDidLoad creates the scroll view, so a layout pass
    // that comes early finds no scroll view and does nothing.
    void layoutSubviews() override
    {
        if (auto browser = m_browser.lock(); browser && browser->m_pagingScrollView)
            browser->layoutVisiblePages();
    }
    std::string className() const override { return "ZoviPhotoBrowserView"; }

private:
    // Weak because the browser owns this view as its root; a strong pointer back would keep both
    // alive forever.
    std::weak_ptr<ZoviPhotoBrowser> m_browser;
};

namespace {

// Rounds down rather than toward zero, so a position left of the first page gives a negative index
// (-0.1 becomes -1), which the callers then clamp to 0.
std::int64_t zoviBrowserFloorIndex(double value)
{
    // In single precision, as the page arithmetic has always been done.
    return static_cast<std::int64_t>(std::floor(static_cast<float>(value)));
}

}

ZoviPhotoBrowser::ZoviPhotoBrowser()
{
    setHidesBottomBarWhenPushed(true);
    // The pages are laid out under the see-through bars by the viewer itself.
    setAutomaticallyAdjustsScrollViewInsets(false);
}

ZoviPhotoBrowser::~ZoviPhotoBrowser()
{
    // The scroll view may still be held elsewhere for a moment; without its delegate it can no
    // longer call into an object being destroyed.
    if (m_pagingScrollView)
        m_pagingScrollView->setDelegate(std::weak_ptr<UIScrollViewDelegate> {});
    // The observer was registered under this same raw pointer in create, so the pointer is the key
    // that removes it.
    NotificationCenter::defaultCenter().removeObserver(this);
    cancelPreviousPerformRequests(this);
    if (m_controlVisibilityTimer)
        m_controlVisibilityTimer->invalidate();
    // Passing false unloads the current picture as well, since no page will show it again.
    releaseAllUnderlyingPhotos(false);
    // The loader is shared by the application, so this also empties the memory cache for its other
    // users.
    ImageLoader::shared().clearMemory();
}

// The way to get a working browser: the constructor cannot obtain a shared pointer to its own
// object, so m_weakSelf and the load observer are set here. An object made directly would have
// neither page callbacks nor load results.
std::shared_ptr<ZoviPhotoBrowser> ZoviPhotoBrowser::create(const std::shared_ptr<ZoviPhotoBrowserDelegate>& delegate)
{
    auto browser = std::make_shared<ZoviPhotoBrowser>();
    browser->m_delegate = delegate;
    browser->m_weakSelf = browser;
    std::weak_ptr<ZoviPhotoBrowser> weak = browser;
    // The closure holds the browser weakly, otherwise the notification centre would keep it alive
    // and the destructor that removes the observer would never run.
    NotificationCenter::defaultCenter().addObserver(browser.get(), kZoviPhotoLoadingDidEndNotification, [weak](const Notification& note) {
        auto strong = weak.lock();
        // The cast succeeds only for an object stored as exactly ZoviPhotoPtr. A poster that
        // stored a pointer to a derived photo type would be ignored here, which is why ZoviPhoto
        // converts itself before posting.
        const auto* photo = std::any_cast<ZoviPhotoPtr>(&note.object);
        if (strong && photo)
            strong->handleLoadingDidEnd(*photo);
    });
    return browser;
}

// Without a delegate, the count and the photos are taken from the fixed array. The grid stays off
// for such a browser unless a delegate is set before the view loads, because thumbnails come only
// from a delegate.
std::shared_ptr<ZoviPhotoBrowser> ZoviPhotoBrowser::createWithPhotos(std::vector<ZoviPhotoPtr> photos)
{
    auto browser = create(nullptr);
    browser->m_fixedPhotosArray = std::move(photos);
    return browser;
}

void ZoviPhotoBrowser::loadView()
{
    auto view = std::make_shared<ZoviPhotoBrowserView>(m_weakSelf);
    view->setFrame(UIScreen::mainScreen().bounds());
    setView(view);
}

void ZoviPhotoBrowser::viewDidLoad()
{
    // Starting on the grid implies having one, but the grid then survives only if the delegate
    // provides thumbnails; when it does not, the start-on-grid wish is dropped too and the viewer
    // opens on a page.
    if (m_startOnGrid)
        m_enableGrid = true;
    if (m_enableGrid) {
        auto delegate = m_delegate.lock();
        m_enableGrid = delegate && delegate->providesThumbPhotos();
    }
    if (!m_enableGrid)
        m_startOnGrid = false;

    auto root = view();
    root->setBackgroundColor(UIColor::blackColor());
    root->setClipsToBounds(true);

    m_pagingScrollView = std::make_shared<UIScrollView>(frameForPagingScrollView());
    m_pagingScrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_pagingScrollView->setPagingEnabled(true);
    m_pagingScrollView->setShowsHorizontalScrollIndicator(false);
    m_pagingScrollView->setShowsVerticalScrollIndicator(false);
    m_pagingScrollView->setBackgroundColor(UIColor::blackColor());
    m_pagingScrollView->setAccessibilityIdentifier("pagingScrollView");
    m_pagingScrollView->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(m_weakSelf.lock()));
    m_pagingScrollView->setContentSize(contentSizeForPagingScrollView());
    root->addSubview(m_pagingScrollView);

    buildControls();
    reloadData();

    if (m_enableSwipeToDismiss) {
        std::weak_ptr<ZoviPhotoBrowser> weak = m_weakSelf;
        auto swipe = std::make_shared<UISwipeGestureRecognizer>([weak](UIGestureRecognizer&) {
            if (auto strong = weak.lock())
                strong->doneButtonPressed();
        });
        swipe->direction = UISwipeGestureRecognizerDirectionUp | UISwipeGestureRecognizerDirectionDown;
        root->addGestureRecognizer(swipe);
    }
}

void ZoviPhotoBrowser::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    m_viewIsActive = true;
}

// Data

std::uint64_t ZoviPhotoBrowser::numberOfPhotos()
{
    // The count is asked for once and then kept, so the delegate is not called on each scroll
    // step. reloadData puts kUnknownCount back to force a fresh question.
    if (m_photoCount != kUnknownCount)
        return m_photoCount;
    if (auto delegate = m_delegate.lock())
        m_photoCount = delegate->numberOfPhotosInPhotoBrowser(*this);
    else if (!m_fixedPhotosArray.empty())
        m_photoCount = m_fixedPhotosArray.size();
    // Covers both no source at all and a delegate that answers with the marker itself; either way
    // the list counts as empty and the zero is kept.
    if (m_photoCount == kUnknownCount)
        m_photoCount = 0;
    return m_photoCount;
}

// Fills the slot on first use and returns the same object afterwards, which the identity
// comparison in pageDisplayingPhoto relies on. A null answer is not remembered, so the source is
// asked again next time.
ZoviPhotoPtr ZoviPhotoBrowser::photoAtIndex(std::uint64_t index)
{
    if (index >= m_photos.size())
        return nullptr;
    if (m_photos[index])
        return m_photos[index];
    ZoviPhotoPtr photo;
    if (auto delegate = m_delegate.lock())
        photo = delegate->photoBrowserPhotoAtIndex(*this, index);
    else if (index < m_fixedPhotosArray.size())
        photo = m_fixedPhotosArray[index];
    // The delegate may have been asked to shrink its list meanwhile.
    if (photo && index < m_photos.size())
        m_photos[index] = photo;
    return photo;
}

// Works as photoAtIndex does but has no fixed array to fall back on; without a delegate that
// provides thumbnails an empty slot gives null.
ZoviPhotoPtr ZoviPhotoBrowser::thumbPhotoAtIndex(std::uint64_t index)
{
    if (index >= m_thumbPhotos.size())
        return nullptr;
    if (m_thumbPhotos[index])
        return m_thumbPhotos[index];
    auto delegate = m_delegate.lock();
    if (!delegate || !delegate->providesThumbPhotos())
        return nullptr;
    ZoviPhotoPtr photo = delegate->photoBrowserThumbPhotoAtIndex(*this, index);
    if (photo && index < m_thumbPhotos.size())
        m_thumbPhotos[index] = photo;
    return photo;
}

std::shared_ptr<ZoviCaptionView> ZoviPhotoBrowser::captionViewForPhotoAtIndex(std::uint64_t index)
{
    std::shared_ptr<ZoviCaptionView> caption;
    auto delegate = m_delegate.lock();
    // The answer has two levels: nullopt means the delegate has no opinion and the default caption
    // is built from the photo's text, while a null view inside the optional means this photo gets
    // no caption at all.
    auto given = delegate ? delegate->photoBrowserCaptionViewForPhotoAtIndex(*this, index) : std::nullopt;
    if (given) {
        caption = *given;
    } else if (auto photo = photoAtIndex(index); photo && photo->caption()) {
        caption = std::make_shared<ZoviCaptionView>(photo);
    }
    if (caption)
        caption->setAlpha(areControlsHidden() ? 0 : 1);
    return caption;
}

// A null result for a real photo means that a load has been requested; the picture is delivered
// later through handleLoadingDidEnd. Asking again during the load does no harm, as ZoviPhoto
// ignores a second start.
UIImagePtr ZoviPhotoBrowser::imageForPhoto(const ZoviPhotoPtr& photo)
{
    if (!photo)
        return nullptr;
    if (auto image = photo->underlyingImage())
        return image;
    photo->loadUnderlyingImageAndNotify();
    return nullptr;
}

bool ZoviPhotoBrowser::photoIsSelectedAtIndex(std::uint64_t index)
{
    if (!m_displaySelectionButtons)
        return false;
    auto delegate = m_delegate.lock();
    return delegate && delegate->photoBrowserIsPhotoSelectedAtIndex(*this, index);
}

void ZoviPhotoBrowser::setPhotoSelected(bool selected, std::uint64_t index)
{
    if (!m_displaySelectionButtons)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->photoBrowserPhotoAtIndexSelectedChanged(*this, index, selected);
}

// Only looks at the slot and, unlike photoAtIndex, never asks the delegate to fill it.
bool ZoviPhotoBrowser::hasPhotoInSlot(std::uint64_t index) const
{
    return index < m_photos.size() && m_photos[index] != nullptr;
}

// With 5 photos an index of 9 becomes 4. The empty list is handled first because count - 1 would
// wrap to the largest unsigned value; the 0 returned then names no real photo.
std::uint64_t ZoviPhotoBrowser::clampIndex(std::uint64_t index)
{
    const std::uint64_t count = numberOfPhotos();
    if (count == 0)
        return 0;
    return std::min(index, count - 1);
}

void ZoviPhotoBrowser::reloadData()
{
    navigationItem().setRightBarButtonItem(nullptr);
    m_photoCount = kUnknownCount;
    const std::uint64_t count = numberOfPhotos();
    // Runs while m_photos still holds the old list, since the assignments below drop those
    // pointers. The current picture stays loaded, so if the source hands back the same photo
    // object it can be shown without another load.
    releaseAllUnderlyingPhotos(true);
    m_photos.assign(count, nullptr);
    m_thumbPhotos.assign(count, nullptr);
    // The new list may be shorter than the old one, so the index is brought back into range before
    // the layout uses it.
    m_currentPageIndex = clampIndex(m_currentPageIndex);
    if (isViewLoaded()) {
        // Iterates over a copy, because each removal changes the scroll view's own list. Captions
        // and selection buttons go with the pages, as all are direct subviews.
        for (auto subview : std::vector(m_pagingScrollView->subviews()))
            subview->removeFromSuperview();
        performLayout();
        view()->setNeedsLayout();
    }
}

// May be called before the view loads: the index is only stored then, and performLayout later
// scrolls to it. Clamping needs the count, so the source may be asked for it this early.
void ZoviPhotoBrowser::setCurrentPhotoIndex(std::uint64_t index)
{
    m_currentPageIndex = clampIndex(index);
    if (isViewLoaded()) {
        jumpToPageAtIndex(m_currentPageIndex, false);
        // Until the view has appeared scrollViewDidScroll returns at once, so the jump alone would
        // leave the target page unbuilt.
        if (!m_viewIsActive)
            tilePages();
    }
}

void ZoviPhotoBrowser::showPreviousPhotoAnimated(bool animated)
{
    // The index is unsigned, so stepping back from 0 would wrap; on the first page only the hide
    // timing is restarted.
    if (m_currentPageIndex > 0)
        jumpToPageAtIndex(m_currentPageIndex - 1, animated);
    else
        hideControlsAfterDelay();
}

void ZoviPhotoBrowser::showNextPhotoAnimated(bool animated)
{
    // No check is needed at the last page: jumpToPageAtIndex refuses an index equal to the count.
    jumpToPageAtIndex(m_currentPageIndex + 1, animated);
}

void ZoviPhotoBrowser::jumpToPageAtIndex(std::uint64_t index, bool animated)
{
    if (index < numberOfPhotos() && m_pagingScrollView) {
        const CGRect page = frameForPageAtIndex(index);
        // The page frame starts one padding inside its slot, and subtracting it gives the slot's
        // start. With a padding of 10 and a scroll view 395 wide, page 2 starts at 810 - 10 = 800,
        // so the offset is 790. The current index is not set here; it follows from the scrolling.
        m_pagingScrollView->setContentOffset({ page.minX() - kPadding * m_gutterNumber, 0 }, animated);
        updateNavigation();
    }
    hideControlsAfterDelay();
}

void ZoviPhotoBrowser::reloadGirdData()
{
    if (m_gridController)
        m_gridController->refreshData();
}

// Paging

void ZoviPhotoBrowser::performLayout()
{
    // While this is set scrollViewDidScroll ignores the offset change below, which would otherwise
    // tile pages and move the current index halfway through the rebuild.
    m_performingLayout = true;
    m_visiblePages.clear();
    m_recycledPages.clear();
    setUpNavigationAndToolbar();
    updateNavigation();
    // Must come before tilePages, which decides from the scroll position which pages to build.
    m_pagingScrollView->setContentOffset(contentOffsetForPageAtIndex(m_currentPageIndex));
    tilePages();
    m_performingLayout = false;
}

std::pair<std::uint64_t, std::uint64_t> ZoviPhotoBrowser::visibleIndexRange() const
{
    const CGRect visible = m_pagingScrollView->bounds();
    const double width = visible.width();
    const auto count = static_cast<std::int64_t>(m_photos.size());
    // First above last stands for no pages; tilePages then recycles everything and builds nothing.
    if (width <= 0 || count == 0)
        return { 1, 0 };
    // Leaves out the gaps, so a page whose gap alone is on screen is not built. With a width of
    // 395 and a gutter of 20, offset 790 gives 810/395 and 1164/395, so pages 2 to 2; dragged to
    // 900 it gives 920/395 and 1274/395, so pages 2 to 3.
    const double gutter = 2 * kPadding * m_gutterNumber;
    std::int64_t first = zoviBrowserFloorIndex((visible.minX() + gutter) / width);
    std::int64_t last = zoviBrowserFloorIndex((visible.maxX() - gutter - 1) / width);
    first = std::clamp<std::int64_t>(first, 0, count - 1);
    last = std::clamp<std::int64_t>(last, 0, count - 1);
    return { static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(last) };
}

void ZoviPhotoBrowser::tilePages()
{
    if (!m_pagingScrollView)
        return;
    const auto [first, last] = visibleIndexRange();
    // Iterates over a copy because recyclePage erases from m_visiblePages. Recycling comes before
    // building so that a page just scrolled off can serve the one coming in.
    for (auto page : std::vector(m_visiblePages)) {
        const std::uint64_t index = page->index();
        if (first > last || index < first || index > last)
            recyclePage(page);
    }
    while (m_recycledPages.size() > kMaxRecycledPages)
        m_recycledPages.pop_back();

    // The test on first and last is needed for the empty range, as index alone is compared with
    // last.
    for (std::uint64_t index = first; first <= last && index <= last; ++index) {
        if (isDisplayingPageForIndex(index))
            continue;
        std::shared_ptr<ZoviZoomingScrollView> page;
        if (!m_recycledPages.empty()) {
            page = m_recycledPages.back();
            m_recycledPages.pop_back();
        } else {
            page = ZoviZoomingScrollView::create(m_weakSelf.lock());
        }
        m_visiblePages.push_back(page);
        configurePage(*page, index);
        m_pagingScrollView->addSubview(page);

        // The caption is a sibling of the page in the scroll view, not its child, so recyclePage
        // and layoutVisiblePages have to remove and position it separately. The same goes for the
        // selection button.
        if (auto caption = captionViewForPhotoAtIndex(index)) {
            caption->setFrame(frameForCaptionView(*caption, index));
            m_pagingScrollView->addSubview(caption);
            page->setCaptionView(caption);
        }
        if (m_displaySelectionButtons) {
            auto button = UIButton::buttonWithType(UIButtonType::Custom);
            button->setImage(appImageNamed("ZoviPhotoBrowser.bundle/images/ImageSelectedOff.png"), UIControlStateNormal);
            button->setImage(appImageNamed("ZoviPhotoBrowser.bundle/images/ImageSelectedOn.png"), UIControlStateSelected);
            button->setAccessibilityIdentifier("selectedButton");
            // Gives the button its size, which frameForSelectedButton reads from the current
            // frame.
            button->sizeToFit();
            // The browser owns the button through the scroll view, so a strong capture would form
            // a cycle.
            std::weak_ptr<ZoviPhotoBrowser> weak = m_weakSelf;
            button->addTarget([weak](UIControl& sender) {
                if (auto strong = weak.lock())
                    strong->selectedButtonTapped(sender);
            }, UIControlEventTouchUpInside);
            button->setFrame(frameForSelectedButton(*button, index));
            m_pagingScrollView->addSubview(button);
            page->setSelectedButton(button);
            button->setSelected(photoIsSelectedAtIndex(index));
        }
    }
}

// The argument must be a separate pointer, not a reference to an element of m_visiblePages: the
// erase would shift or destroy that element before it is pushed to the recycled list. tilePages
// satisfies this by iterating over a copy.
void ZoviPhotoBrowser::recyclePage(const std::shared_ptr<ZoviZoomingScrollView>& page)
{
    if (auto caption = page->captionView())
        caption->removeFromSuperview();
    if (auto button = page->selectedButton())
        button->removeFromSuperview();
    page->prepareForReuse();
    page->removeFromSuperview();
    m_visiblePages.erase(std::remove(m_visiblePages.begin(), m_visiblePages.end(), page), m_visiblePages.end());
    m_recycledPages.push_back(page);
}

bool ZoviPhotoBrowser::isDisplayingPageForIndex(std::uint64_t index) const
{
    return pageDisplayedAtIndex(index) != nullptr;
}

std::shared_ptr<ZoviZoomingScrollView> ZoviPhotoBrowser::pageDisplayedAtIndex(std::uint64_t index) const
{
    for (const auto& page : m_visiblePages)
        if (page->index() == index)
            return page;
    return nullptr;
}

std::shared_ptr<ZoviZoomingScrollView> ZoviPhotoBrowser::pageDisplayingPhoto(const ZoviPhotoPtr& photo) const
{
    // Without this check null would match a page that has no photo.
    if (!photo)
        return nullptr;
    for (const auto& page : m_visiblePages)
        if (page->photo() == photo)
            return page;
    return nullptr;
}

std::vector<std::shared_ptr<ZoviZoomingScrollView>> ZoviPhotoBrowser::visiblePages() const
{
    return m_visiblePages;
}

void ZoviPhotoBrowser::configurePage(ZoviZoomingScrollView& page, std::uint64_t index)
{
    page.setFrame(frameForPageAtIndex(index));
    page.setIndex(index);
    page.setPhoto(photoAtIndex(index));
}

void ZoviPhotoBrowser::scrollViewDidScroll(UIScrollView&)
{
    // Offsets change for other reasons than a user's scroll: before the view appears, during
    // layout and during rotation. Reading an index from them would lose the page the user was on.
    if (!m_viewIsActive || m_performingLayout || m_rotating)
        return;
    // Tiling comes first because didStartViewingPageAtIndex preloads neighbours only if the
    // current photo already has a visible page.
    tilePages();
    const CGRect visible = m_pagingScrollView->bounds();
    const auto count = static_cast<std::int64_t>(numberOfPhotos());
    // The page under the middle of the view is current. At a width of 395, offset 590 gives
    // 787.5/395 and so page 1, while offset 600 gives 797.5/395 and so page 2.
    std::int64_t index = visible.width() > 0 ? zoviBrowserFloorIndex((visible.minX() + visible.width() / 2) / visible.width()) : 0;
    index = count > 0 ? std::clamp<std::int64_t>(index, 0, count - 1) : 0;
    const std::uint64_t previous = m_currentPageIndex;
    m_currentPageIndex = static_cast<std::uint64_t>(index);
    if (m_currentPageIndex != previous)
        didStartViewingPageAtIndex(m_currentPageIndex);
}

void ZoviPhotoBrowser::scrollViewWillBeginDragging(UIScrollView&)
{
    setControlsHidden(true, true, false);
}

void ZoviPhotoBrowser::scrollViewDidEndDecelerating(UIScrollView&)
{
    updateNavigation();
}

void ZoviPhotoBrowser::didStartViewingPageAtIndex(std::uint64_t index)
{
    if (numberOfPhotos() == 0) {
        setControlsHidden(false, true, true);
        return;
    }
    // Only the current picture and its neighbours stay loaded; the others
    // are unloaded and their photos let go.
    for (std::uint64_t slot = 0; slot < m_photos.size(); ++slot) {
        // Written as slot + 1 >= index because index - 1 would wrap at 0. For index 5, slots 4, 5
        // and 6 are kept.
        if (!m_photos[slot] || (slot + 1 >= index && slot <= index + 1))
            continue;
        m_photos[slot]->unloadUnderlyingImage();
        // Emptying the slot makes photoAtIndex ask the source again when the user returns.
        m_photos[slot] = nullptr;
    }
    // If the current picture is still loading, the neighbours wait: handleLoadingDidEnd starts
    // them once it has arrived, so the visible picture goes first.
    if (auto photo = photoAtIndex(index); photo && photo->underlyingImage())
        loadAdjacentPhotosIfNecessary(photo);
    // Each layout pass also comes through here, so the delegate is told only when the index
    // differs from the last one reported.
    if (index != m_previousPageIndex) {
        if (auto delegate = m_delegate.lock())
            delegate->photoBrowserDidDisplayPhotoAtIndex(*this, index);
        m_previousPageIndex = index;
    }
    updateNavigation();
}

void ZoviPhotoBrowser::loadAdjacentPhotosIfNecessary(const ZoviPhotoPtr& photo)
{
    auto page = pageDisplayingPhoto(photo);
    // A load may finish after the user has moved on; its neighbours are then no longer worth
    // fetching.
    if (!page || page->index() != m_currentPageIndex)
        return;
    const std::uint64_t index = page->index();
    if (index > 0) {
        if (auto before = photoAtIndex(index - 1); before && !before->underlyingImage())
            before->loadUnderlyingImageAndNotify();
    }
    if (index + 1 < numberOfPhotos()) {
        if (auto after = photoAtIndex(index + 1); after && !after->underlyingImage())
            after->loadUnderlyingImageAndNotify();
    }
}

void ZoviPhotoBrowser::handleLoadingDidEnd(const ZoviPhotoPtr& photo)
{
    auto page = pageDisplayingPhoto(photo);
    // Results for preloaded neighbours, thumbnails and other viewers' photos arrive here too. A
    // neighbour's picture simply stays in its photo until a page asks for it.
    if (!page)
        return;
    if (photo->underlyingImage()) {
        page->displayImage();
        loadAdjacentPhotosIfNecessary(photo);
    } else {
        page->displayImageFailure();
    }
    updateNavigation();
}

void ZoviPhotoBrowser::layoutVisiblePages()
{
    m_performingLayout = true;
    if (m_toolbar)
        m_toolbar->setFrame(frameForToolbar());
    const std::uint64_t indexPriorToLayout = m_currentPageIndex;
    // The skip flag holds for one pass only: it is cleared below whether or not it was set.
    if (!m_skipNextPagingScrollViewPositioning)
        m_pagingScrollView->setFrame(frameForPagingScrollView());
    m_skipNextPagingScrollViewPositioning = false;
    m_pagingScrollView->setContentSize(contentSizeForPagingScrollView());
    for (const auto& page : m_visiblePages) {
        const std::uint64_t index = page->index();
        // Page frames are computed from the scroll view's bounds, so they are set only after its
        // own frame.
        page->setFrame(frameForPageAtIndex(index));
        if (auto caption = page->captionView())
            caption->setFrame(frameForCaptionView(*caption, index));
        if (auto button = page->selectedButton())
            button->setFrame(frameForSelectedButton(*button, index));
    }
    // Zoom limits depend on the size, so passes with unchanged bounds leave them alone.
    if (view()->bounds() != m_previousLayoutBounds) {
        for (const auto& page : m_visiblePages)
            page->setMaxMinZoomScalesForCurrentBounds();
        m_previousLayoutBounds = view()->bounds();
    }
    // The same page lies at another offset once the width changes: page 2 is at 790 for a width of
    // 395 but at 1374 for 687.
    m_pagingScrollView->setContentOffset(contentOffsetForPageAtIndex(indexPriorToLayout));
    didStartViewingPageAtIndex(m_currentPageIndex);
    m_currentPageIndex = indexPriorToLayout;
    m_performingLayout = false;
}

// Drops pictures but leaves the photo objects in their slots, so they can load again. The flag
// protects only the current full picture; thumbnails are unloaded in either case.
void ZoviPhotoBrowser::releaseAllUnderlyingPhotos(bool preserveCurrent)
{
    for (std::uint64_t index = 0; index < m_photos.size(); ++index) {
        if (m_photos[index] && !(preserveCurrent && index == m_currentPageIndex))
            m_photos[index]->unloadUnderlyingImage();
    }
    for (const auto& thumb : m_thumbPhotos)
        if (thumb)
            thumb->unloadUnderlyingImage();
}

void ZoviPhotoBrowser::didReceiveMemoryWarning()
{
    releaseAllUnderlyingPhotos(true);
    m_recycledPages.clear();
}

void ZoviPhotoBrowser::selectedButtonTapped(UIControl& sender)
{
    sender.setSelected(!sender.isSelected());
    for (const auto& page : m_visiblePages) {
        // Found by address, and the index is read from the page at the time of the tap, because
        // pages are reused for different photos.
        if (page->selectedButton().get() == &sender) {
            setPhotoSelected(sender.isSelected(), page->index());
            return;
        }
    }
}

void ZoviPhotoBrowser::updateVisiblePageStates()
{
    for (const auto& page : m_visiblePages)
        if (auto button = page->selectedButton())
            button->setSelected(photoIsSelectedAtIndex(page->index()));
}

// Geometry

CGRect ZoviPhotoBrowser::frameForPagingScrollView() const
{
    // The view is asked for only once loaded, since asking earlier could trigger loading; until
    // then the screen's size stands in.
    const CGRect bounds = isViewLoaded() ? const_cast<ZoviPhotoBrowser*>(this)->view()->bounds() : UIScreen::mainScreen().bounds();
    const double padding = kPadding * m_gutterNumber;
    // Wider than the screen by one padding on each side, so that paging by its full width leaves
    // gaps between pages. A 375-wide view with a padding of 10 gives x = -10 and a width of 395.
    return { std::round(bounds.minX() - padding), std::round(bounds.minY()), std::round(bounds.width() + 2 * padding),
        std::round(bounds.height()) };
}

CGRect ZoviPhotoBrowser::frameForPageAtIndex(std::uint64_t index) const
{
    const CGRect bounds = m_pagingScrollView->bounds();
    const double padding = kPadding * m_gutterNumber;
    // Takes the padding off again, so a page is as wide as the screen: at a scroll view width of
    // 395 and a padding of 10, page 1 starts at 405 and is 375 wide.
    return { std::round(bounds.width() * static_cast<double>(index) + padding), std::round(bounds.minY()),
        std::round(bounds.width() - 2 * padding), std::round(bounds.height()) };
}

CGSize ZoviPhotoBrowser::contentSizeForPagingScrollView()
{
    const CGRect bounds = m_pagingScrollView->bounds();
    return { bounds.width() * static_cast<double>(numberOfPhotos()), bounds.height() };
}

CGPoint ZoviPhotoBrowser::contentOffsetForPageAtIndex(std::uint64_t index) const
{
    return { m_pagingScrollView->bounds().width() * static_cast<double>(index), 0 };
}

CGRect ZoviPhotoBrowser::frameForCaptionView(const ZoviCaptionView& caption, std::uint64_t index) const
{
    const CGRect page = frameForPageAtIndex(index);
    const CGSize size = caption.sizeThatFits({ page.width(), 0 });
    // The toolbar takes up space only while it is in a view; one that was created but removed
    // counts as zero height.
    const bool toolbarShown = m_toolbar && m_toolbar->superview() != nullptr;
    const double toolbarHeight = toolbarShown ? m_toolbar->frame().height() : 0;
    // Rests on the bottom edge or on top of the toolbar: a page height of 667, a caption of 60 and
    // a toolbar of 44 put it at 563.
    return { std::round(page.minX()), std::round(page.height() - size.height - toolbarHeight), std::round(page.width()),
        std::round(size.height) };
}

CGRect ZoviPhotoBrowser::frameForSelectedButton(const UIButton& button, std::uint64_t index) const
{
    const CGRect page = frameForPageAtIndex(index);
    const double statusBar = 20;
    const double navigationBar = areControlsHidden() ? 0 : 20 + 44;
    const CGSize size = button.frame().size;
    // Kept 20 points from the page's right edge. The top is 84 with the controls shown and 20 with
    // them hidden, as evaluated when the page is tiled or laid out.
    return { std::round(page.minX() + page.width() - 20 - size.width), statusBar + navigationBar, size.width, size.height };
}

}
