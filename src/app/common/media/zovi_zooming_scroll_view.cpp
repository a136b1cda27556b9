/*
 * Runs one page of a photo viewer as a scroll view that zooms a single picture and acts as its own
 * scroll and tap delegate. Setting a photo either shows its picture, sized and scaled to the page,
 * or shows a progress ring that notifications then advance. Layout keeps the picture centred
 * whenever it is smaller than the page. Taps reach the page from two views, the picture and the
 * background behind it, and both routes end in the same single and double tap handlers. The
 * browser is held weakly and locked at each use, so a page can outlive it.
 */
#include "app/common/media/zovi_zooming_scroll_view.h"

#include "app/common/media/zovi_caption_view.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/app_image.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/timer.h"
#include "platform/ui/user_interface_idiom.h"

#include <algorithm>
#include <cmath>

namespace sprout {

using namespace platform;

namespace {

// Seconds a single tap waits before it toggles the controls. The first tap of a double tap is
// reported as a single one, so the wait gives the second tap time to cancel it; a second tap after
// 0.2 s finds the toggle already done.
constexpr double kZoomingPageToggleDelay = 0.2;

}

ZoviTapDetectingImageView::ZoviTapDetectingImageView()
{
    setUserInteractionEnabled(true);
}

// Counts above three reach no delegate, yet the tap is still reported as handled. The same holds
// when the delegate has gone.
bool ZoviTapDetectingImageView::handleTap()
{
    // A tap is handled once its touches have ended; its count says single,
    // double or triple (a driver's plain tap is a single one).
    UITouch touch { weak_from_this(), currentTouchLocation(*this), currentTapCount() };
    if (auto delegate = tapDelegate.lock()) {
        switch (touch.tapCount) {
        case 1: delegate->imageViewSingleTapDetected(*this, touch); break;
        case 2: delegate->imageViewDoubleTapDetected(*this, touch); break;
        case 3: delegate->imageViewTripleTapDetected(*this, touch); break;
        default: break;
        }
    }
    return true;
}

ZoviTapDetectingView::ZoviTapDetectingView()
{
    setUserInteractionEnabled(true);
}

// Same dispatch as the image view's, but to the background delegate. The zooming page overrides
// just the single and double callbacks, so a triple tap on it falls to the empty default.
bool ZoviTapDetectingView::handleTap()
{
    UITouch touch { weak_from_this(), currentTouchLocation(*this), currentTapCount() };
    if (auto delegate = tapDelegate.lock()) {
        switch (touch.tapCount) {
        case 1: delegate->viewSingleTapDetected(*this, touch); break;
        case 2: delegate->viewDoubleTapDetected(*this, touch); break;
        case 3: delegate->viewTripleTapDetected(*this, touch); break;
        default: break;
        }
    }
    return true;
}

ZoviZoomingScrollView::ZoviZoomingScrollView(std::weak_ptr<ZoviPhotoBrowser> browser)
    : m_photoBrowser(std::move(browser))
    , m_tapView(std::make_shared<ZoviTapDetectingView>())
    , m_photoImageView(std::make_shared<ZoviTapDetectingImageView>())
    , m_loadingIndicator(std::make_shared<CircularProgressView>(CGRect(140, 30, 40, 40)))
{
    m_tapView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_tapView->setBackgroundColor(UIColor::blackColor());
    // Order of adding sets the stacking: the tap view lies at the back, so it gets the touches
    // that miss the picture, and the ring is added last to stay visible over both.
    addSubview(m_tapView);

    m_photoImageView->setContentMode(UIViewContentMode::Center);
    m_photoImageView->setBackgroundColor(UIColor::blackColor());
    addSubview(m_photoImageView);

    // The platform counts as a current system, so the ring is thin with
    // square ends.
    m_loadingIndicator->setUserInteractionEnabled(false);
    m_loadingIndicator->setThicknessRatio(0.1);
    m_loadingIndicator->setRoundedCorners(false);
    m_loadingIndicator->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin
        | UIViewAutoresizingFlexibleBottomMargin | UIViewAutoresizingFlexibleRightMargin);
    addSubview(m_loadingIndicator);

    setBackgroundColor(UIColor::blackColor());
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setDecelerationRate(UIScrollViewDecelerationRateFast);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

// Wiring that needs a shared pointer to the page is done here because none exists yet while the
// constructor runs. A page built without this call would have no delegates and receive no
// progress.
std::shared_ptr<ZoviZoomingScrollView> ZoviZoomingScrollView::create(const std::shared_ptr<ZoviPhotoBrowser>& browser)
{
    auto page = std::make_shared<ZoviZoomingScrollView>(browser);
    page->m_tapView->tapDelegate = page;
    page->m_photoImageView->tapDelegate = page;
    page->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(page));
    std::weak_ptr<ZoviZoomingScrollView> weak = page;
    // The handler holds the page weakly, so the registration doesn't keep it alive. The page's
    // address is the observer key that the destructor uses to unregister.
    NotificationCenter::defaultCenter().addObserver(page.get(), kZoviPhotoProgressNotification, [weak](const Notification& note) {
        auto strong = weak.lock();
        // The pointer form of any_cast gives null for a payload of another type, so such a
        // notification is ignored instead of throwing.
        const auto* progress = std::any_cast<ZoviPhotoProgress>(&note.object);
        if (strong && progress)
            strong->setProgressFromNotification(*progress);
    });
    return page;
}

ZoviZoomingScrollView::~ZoviZoomingScrollView()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

// A page already showing a picture must go through prepareForReuse before it gets another photo,
// because displayImage returns early while the image view holds an image.
void ZoviZoomingScrollView::setPhoto(ZoviPhotoPtr photo)
{
    if (!photo && m_photo)
        m_photo->cancelAnyLoading();
    m_photo = std::move(photo);
    auto browser = m_photoBrowser.lock();
    if (browser && browser->imageForPhoto(m_photo))
        displayImage();
    else
        showLoadingIndicator();
}

// Clearing the photo first cancels its load and brings back the ring; emptying the image view then
// lets displayImage work for the next photo. The index returns to kNoPage, so the page no longer
// claims a position.
void ZoviZoomingScrollView::prepareForReuse()
{
    hideImageFailure();
    setPhoto(nullptr);
    m_captionView.reset();
    m_selectedButton.reset();
    m_photoImageView->setImage(nullptr);
    m_index = kNoPage;
}

void ZoviZoomingScrollView::displayImage()
{
    if (!m_photo || m_photoImageView->image())
        return;
    // Undoes the zero zoom left by showLoadingIndicator. The frame set below is the picture's full
    // size, which holds only at scale 1.
    setMaximumZoomScale(1);
    setMinimumZoomScale(1);
    setZoomScale(1);
    setContentSize({ 0, 0 });
    auto browser = m_photoBrowser.lock();
    UIImagePtr image = browser ? browser->imageForPhoto(m_photo) : nullptr;
    if (image) {
        hideLoadingIndicator();
        m_photoImageView->setImage(image);
        m_photoImageView->setHidden(false);
        m_photoImageView->setFrame({ 0, 0, image->size.width, image->size.height });
        setContentSize(image->size);
        setMaxMinZoomScalesForCurrentBounds();
    } else {
        displayImageFailure();
    }
    setNeedsLayout();
}

void ZoviZoomingScrollView::displayImageFailure()
{
    hideLoadingIndicator();
    // Leaves the image view empty so that a later displayImage call isn't stopped by its early
    // return.
    m_photoImageView->setImage(nullptr);
    // The error view is built on the first failure and kept until hideImageFailure drops it, so
    // repeated failures don't stack several of them.
    if (!m_loadingError) {
        m_loadingError = std::make_shared<UIImageView>(appImageNamed(kErrorImageName));
        m_loadingError->setUserInteractionEnabled(false);
        m_loadingError->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin
            | UIViewAutoresizingFlexibleBottomMargin | UIViewAutoresizingFlexibleRightMargin);
        m_loadingError->sizeToFit();
        addSubview(m_loadingError);
    }
    centreInPage(*m_loadingError);
}

void ZoviZoomingScrollView::hideImageFailure()
{
    if (m_loadingError) {
        m_loadingError->removeFromSuperview();
        m_loadingError.reset();
    }
}

void ZoviZoomingScrollView::showLoadingIndicator()
{
    // A zero zoom keeps an empty page from scrolling or zooming while the
    // picture loads.
    setMinimumZoomScale(0);
    setMaximumZoomScale(0);
    setZoomScale(0);
    m_loadingIndicator->setProgress(0);
    m_loadingIndicator->setHidden(false);
    hideImageFailure();
}

void ZoviZoomingScrollView::hideLoadingIndicator()
{
    m_loadingIndicator->setHidden(true);
}

// Derives the zoom limits from the page and picture sizes, then applies the starting zoom. Needs
// the image view's frame to have been set from the picture, as displayImage does.
void ZoviZoomingScrollView::setMaxMinZoomScalesForCurrentBounds()
{
    // The frame grows and shrinks with the zoom, so the scale goes back to 1 before the frame is
    // read as the picture's own size.
    setMaximumZoomScale(1);
    setMinimumZoomScale(1);
    setZoomScale(1);
    const UIImagePtr& image = m_photoImageView->image();
    if (!image)
        return;
    CGRect frame = m_photoImageView->frame();
    // layoutSubviews may have moved the frame to centre it; the scales and offset below assume it
    // starts at the origin.
    frame.origin = { 0, 0 };
    m_photoImageView->setFrame(frame);

    const CGSize page = bounds().size;
    const CGSize picture = m_photoImageView->frame().size;
    if (picture.width <= 0 || picture.height <= 0)
        return;
    const double xScale = page.width / picture.width;
    const double yScale = page.height / picture.height;
    // A picture smaller than the page is never enlarged.
    const double minScale = xScale >= 1 && yScale >= 1 ? 1 : std::min(xScale, yScale);
    const double maxScale = currentUserInterfaceIdiom() == UIUserInterfaceIdiom::Pad ? 4 : 3;
    setMaximumZoomScale(maxScale);
    setMinimumZoomScale(minScale);
    setZoomScale(initialZoomScaleWithMinScale());
    // Differs from the minimum when the picture was zoomed to fill. A 600 by 800 picture on a 320
    // by 480 page starts at 0.6 and is 360 wide, so the offset is 20 across and 0 down.
    // scrollViewWillBeginZooming turns scrolling back on.
    if (zoomScale() != minScale) {
        // Filled: the middle of the picture in view, no scrolling until the
        // first pinch.
        setContentOffset({ (picture.width * zoomScale() - page.width) / 2, (picture.height * zoomScale() - page.height) / 2 });
        setScrollEnabled(false);
    }
    setNeedsLayout();
}

// Gives the minimum zoom unless the browser asks for filling and the shapes nearly match. Depends
// on the zoom limits already being set, since it reads both.
double ZoviZoomingScrollView::initialZoomScaleWithMinScale() const
{
    double zoom = minimumZoomScale();
    auto browser = m_photoBrowser.lock();
    const UIImagePtr& image = m_photoImageView->image();
    if (!browser || !browser->zoomPhotosToFill() || !image)
        return zoom;
    const CGSize page = bounds().size;
    const CGSize picture = image->size;
    if (page.height <= 0 || picture.width <= 0 || picture.height <= 0)
        return zoom;
    // A 320 by 480 page has ratio 0.667 and a 600 by 800 picture 0.75; the gap of 0.083 is within
    // tolerance. The larger of 0.533 and 0.6 covers the page, cropping a little at the sides, and
    // is then held within the zoom limits.
    if (std::abs(page.width / page.height - picture.width / picture.height) < kFillAspectTolerance) {
        zoom = std::max(page.width / picture.width, page.height / picture.height);
        zoom = std::min(std::max(zoom, minimumZoomScale()), maximumZoomScale());
    }
    return zoom;
}

// Rounds down to whole coordinates and keeps the view's size. A 40 by 40 ring on a 320 by 480 page
// lands at 140, 220.
void ZoviZoomingScrollView::centreInPage(UIView& view) const
{
    const CGRect page = bounds();
    const CGRect frame = view.frame();
    view.setFrame({ std::floor((page.width() - frame.width()) / 2), std::floor((page.height() - frame.height()) / 2),
        frame.width(), frame.height() });
}

void ZoviZoomingScrollView::layoutSubviews()
{
    // A scroll view's bounds move with its content offset, so this keeps the background under the
    // visible area as the content scrolls.
    m_tapView->setFrame(bounds());
    if (!m_loadingIndicator->isHidden())
        centreInPage(*m_loadingIndicator);
    if (m_loadingError)
        centreInPage(*m_loadingError);
    UIScrollView::layoutSubviews();

    const CGSize page = bounds().size;
    CGRect frame = m_photoImageView->frame();
    // Centres each axis on its own: a picture 200 wide on a 320 page starts at 60, while one wider
    // than the page starts at 0 so that scrolling can reach its edge. The frame is written back
    // only if it changed.
    frame.origin.x = frame.width() < page.width ? std::floor((page.width - frame.width()) / 2) : 0;
    frame.origin.y = frame.height() < page.height ? std::floor((page.height - frame.height()) / 2) : 0;
    if (frame != m_photoImageView->frame())
        m_photoImageView->setFrame(frame);
}

// The notification is observed by every page, so each takes just the progress of its own photo.
// The value is clamped to the ring's range of 0 to 1.
void ZoviZoomingScrollView::setProgressFromNotification(const ZoviPhotoProgress& progress)
{
    if (!m_photo || progress.photo != m_photo)
        return;
    m_loadingIndicator->setProgress(std::clamp(static_cast<double>(progress.progress), 0.0, 1.0));
}

std::shared_ptr<UIView> ZoviZoomingScrollView::viewForZoomingInScrollView(UIScrollView&)
{
    return m_photoImageView;
}

void ZoviZoomingScrollView::scrollViewWillBeginDragging(UIScrollView&)
{
    if (auto browser = m_photoBrowser.lock())
        browser->cancelControlHiding();
}

void ZoviZoomingScrollView::scrollViewWillBeginZooming(UIScrollView&, const std::shared_ptr<UIView>&)
{
    setScrollEnabled(true);
    if (auto browser = m_photoBrowser.lock())
        browser->cancelControlHiding();
}

void ZoviZoomingScrollView::scrollViewDidEndDragging(UIScrollView&, bool)
{
    if (auto browser = m_photoBrowser.lock())
        browser->hideControlsAfterDelay();
}

// Lays out at once, so the picture is centred again at each zoom step instead of waiting for the
// next layout pass.
void ZoviZoomingScrollView::scrollViewDidZoom(UIScrollView&)
{
    setNeedsLayout();
    layoutIfNeeded();
}

CGPoint ZoviZoomingScrollView::backgroundTapPoint(const UITouch& touch) const
{
    const CGPoint location = touch.locationInView(m_tapView.get());
    // The zoom is 0 while the ring shows, so 1 stands in to avoid dividing by zero.
    const double zoom = zoomScale() > 0 ? zoomScale() : 1;
    return { location.x / zoom + contentOffset().x, location.y / zoom + contentOffset().y };
}

void ZoviZoomingScrollView::imageViewSingleTapDetected(UIImageView&, const UITouch& touch)
{
    handleSingleTap(touch.locationInView(m_photoImageView.get()));
}

void ZoviZoomingScrollView::imageViewDoubleTapDetected(UIImageView&, const UITouch& touch)
{
    handleDoubleTap(touch.locationInView(m_photoImageView.get()));
}

void ZoviZoomingScrollView::viewSingleTapDetected(UIView&, const UITouch& touch)
{
    handleSingleTap(backgroundTapPoint(touch));
}

void ZoviZoomingScrollView::viewDoubleTapDetected(UIView&, const UITouch& touch)
{
    handleDoubleTap(backgroundTapPoint(touch));
}

void ZoviZoomingScrollView::handleSingleTap(const CGPoint&)
{
    auto browser = m_photoBrowser.lock();
    if (!browser)
        return;
    std::weak_ptr<ZoviPhotoBrowser> weak = browser;
    // Scheduled under the browser's address, the same key handleDoubleTap cancels by; the two must
    // stay the same or a double tap would also toggle the controls.
    performAfterDelay(browser.get(), secondsToDuration(kZoomingPageToggleDelay), [weak] {
        if (auto strong = weak.lock())
            strong->toggleControls();
    });
}

void ZoviZoomingScrollView::handleDoubleTap(const CGPoint& point)
{
    auto browser = m_photoBrowser.lock();
    if (browser)
        cancelPreviousPerformRequests(browser.get());
    // Zooms out only from a scale the user has reached. Resting at the minimum or at the fill zoom
    // counts as not zoomed in, so a double tap there zooms in.
    if (zoomScale() != minimumZoomScale() && zoomScale() != initialZoomScaleWithMinScale()) {
        setZoomScale(minimumZoomScale(), true);
    } else {
        // Aims halfway between the limits: 0.5 and 3 give 1.75, so a 320 by 480 page shows an area
        // of about 183 by 274 of the picture, centred on the tapped point.
        const double newScale = (maximumZoomScale() + minimumZoomScale()) / 2;
        const double w = bounds().width() / newScale;
        const double h = bounds().height() / newScale;
        zoomToRect({ point.x - w / 2, point.y - h / 2, w, h }, true);
    }
    if (browser)
        browser->hideControlsAfterDelay();
}

}
