/*
 * Runs one zoomable photo page from opening to closing, with its loading ring and failure label,
 * and draws a separate pie progress view. A photo set on a page either grows out of its thumbnail
 * and then loads, or loads at once, and adjustFrame() lays out the picture on view. A single tap
 * leads after a delay to hide(), which flies the picture back and calls the delegate inside the
 * animation and again at its end. The thumbnail is blanked during both flights and refilled from
 * the placeholder kept in the photo.
 */
#include "app/common/media/drix_photo.h"

#include "app/common/media/zovi_photo.h"

#include "platform/foundation/timer.h"
#include "platform/media/image_loader.h"
#include "platform/ui/animation.h"
#include "platform/ui/drawing.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sprout {

using namespace platform;

namespace {

CGRect drixRectInWindow(const std::shared_ptr<UIImageView>& view)
{
    // Without a thumbnail the picture grows from, or shrinks to, an empty rectangle at the origin.
    if (!view)
        return CGRectZero;
    return view->frameInWindow();
}

bool drixEndsWithGif(const std::string& url)
{
    // Compares the last three letters as they stand: "a.gif" matches, "a.GIF" and "a.gif?w=1" do
    // not.
    return url.size() >= 3 && url.compare(url.size() - 3, 3, "gif") == 0;
}

}

// Photo

void DrixPhoto::setSrcImageView(std::shared_ptr<UIImageView> view)
{
    // Has to run while the thumbnail still shows its picture, because showImage() and hide() blank
    // it and later refill it from what is stored here.
    m_srcImageView = std::move(view);
    m_placeholder = m_srcImageView ? m_srcImageView->image() : nullptr;
    m_capture = nullptr;
    if (m_srcImageView && m_srcImageView->clipsToBounds()) {
        // The snapshot: the thumbnail's bounds at the screen's scale, showing
        // what the thumbnail shows now.
        auto capture = std::make_shared<UIImage>();
        capture->name = "capture";
        capture->size = m_srcImageView->bounds().size;
        capture->scale = UIScreen::mainScreen().scale();
        if (m_placeholder) {
            capture->name += ":" + m_placeholder->name;
            capture->bitmap = m_placeholder->bitmap;
        }
        m_capture = capture;
    }
}

// Loading view

DrixPhotoLoadingView::DrixPhotoLoadingView()
{
    UIView::setFrame(UIScreen::mainScreen().bounds());
}

void DrixPhotoLoadingView::setFrame(const CGRect&)
{
    // Qualified, since a plain setFrame() here would call itself without end.
    UIView::setFrame(UIScreen::mainScreen().bounds());
}

void DrixPhotoLoadingView::setProgress(float progress)
{
    m_progress = progress;
    // Before showLoading() has made the ring, the value is stored but not drawn. A finished ring
    // is kept, so showLoading() can add it again.
    if (m_progressView) {
        m_progressView->setProgress(progress);
        if (progress >= 1)
            m_progressView->removeFromSuperview();
    }
}

void DrixPhotoLoadingView::showLoading()
{
    if (m_failureLabel)
        m_failureLabel->removeFromSuperview();
    if (!m_progressView) {
        m_progressView = std::make_shared<CircularProgressView>(CGRect(0, 0, kRingSide, kRingSide));
        m_progressView->setUserInteractionEnabled(false);
        m_progressView->setCenter(center());
    }
    // The platform counts as a current system: thin, square ends.
    m_progressView->setThicknessRatio(0.1);
    m_progressView->setRoundedCorners(false);
    m_progressView->setProgress(kStartProgress);
    addSubview(m_progressView);
}

void DrixPhotoLoadingView::showFailure()
{
    if (m_progressView)
        m_progressView->removeFromSuperview();
    if (!m_failureLabel) {
        m_failureLabel = std::make_shared<UILabel>();
        m_failureLabel->setFrame({ 0, 0, frame().width(), 44 });
        m_failureLabel->setCenter(center());
        m_failureLabel->setTextAlignment(NSTextAlignment::Center);
        m_failureLabel->setFont(UIFont::boldSystemFontOfSize(20));
        m_failureLabel->setTextColor(UIColor::whiteColor());
        m_failureLabel->setBackgroundColor(UIColor::clearColor());
        m_failureLabel->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin
            | UIViewAutoresizingFlexibleTopMargin);
    }
    addSubview(m_failureLabel);
}

// Pie progress

DrixPhotoProgressView::DrixPhotoProgressView()
{
    setBackgroundColor(UIColor::clearColor());
}

DrixPhotoProgressView::DrixPhotoProgressView(const CGRect& frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::clearColor());
}

void DrixPhotoProgressView::setProgress(float progress)
{
    m_progress = progress;
    setNeedsDisplay();
}

void DrixPhotoProgressView::drawRect(const CGRect&)
{
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const CGRect box = bounds();
    const double radius = std::min(box.width(), box.height()) / 2;
    const CGPoint centre { box.width() / 2, box.height() / 2 };
    // Progress 0 gives -90 degrees, the top; 0.5 gives 89.95, almost straight down; 1 gives 269.9.
    // Stopping 0.1 short of a full turn keeps the arc's end off its start, where the sector could
    // vanish.
    const double degrees = static_cast<double>(m_progress) * 359.9 - 90;
    const double angle = degrees * std::numbers::pi / 180;
    const double top = -std::numbers::pi / 2;

    context->setFillColor(trackTintColor());
    context->fillEllipseInRect({ centre.x - radius, centre.y - radius, 2 * radius, 2 * radius });

    context->setFillColor(progressTintColor());
    context->moveToPoint(centre.x, centre.y);
    context->addArc(centre.x, centre.y, radius, top, angle, 0);
    context->closePath();
    context->fillPath();

    // The dots are as wide as the ring and round off the ends of the arc. In a 40 by 40 box the
    // radius is 20 and a dot 6 wide; at progress 0.5 the moving dot is centred at about (20, 37)
    // and touches the bottom edge.
    const double dot = 0.3 * radius;
    context->fillEllipseInRect({ centre.x - dot / 2, 0, dot, dot });
    context->fillEllipseInRect({ radius * (0.85 * std::cos(angle) + 1) - dot / 2, radius * (0.85 * std::sin(angle) + 1) - dot / 2, dot, dot });

    // Clear mode erases instead of painting, so it has to come last. With a radius of 20 it cuts
    // out a disc of radius 14 and leaves a ring 6 wide.
    context->setBlendMode(CGBlendMode::Clear);
    const double inner = 0.7 * radius;
    context->fillEllipseInRect({ centre.x - inner, centre.y - inner, 2 * inner, 2 * inner });
}

// Page

DrixPhotoView::DrixPhotoView()
    : m_imageView(std::make_shared<UIImageView>())
    , m_photoLoadingView(std::make_shared<DrixPhotoLoadingView>())
{
    setClipsToBounds(true);
    addSubview(m_imageView);
    setBackgroundColor(UIColor::clearColor());
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setDecelerationRate(UIScrollViewDecelerationRateFast);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

std::shared_ptr<DrixPhotoView> DrixPhotoView::create()
{
    // The delegate and the tap handlers need a shared_ptr to the page, which does not exist yet
    // inside the constructor. The handlers hold it weakly, as a strong capture in the page's own
    // recognizers would be a cycle.
    auto page = std::make_shared<DrixPhotoView>();
    page->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(page));
    std::weak_ptr<DrixPhotoView> weak = page;
    auto single = std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto strong = weak.lock())
            strong->handleSingleTap();
    });
    single->setDelaysTouchesBegan(true);
    single->numberOfTapsRequired = 1;
    auto twice = std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer& recognizer) {
        if (auto strong = weak.lock())
            strong->handleDoubleTap(recognizer.locationInView(strong.get()));
    });
    twice->numberOfTapsRequired = 2;
    page->addGestureRecognizer(single);
    page->addGestureRecognizer(twice);
    return page;
}

DrixPhotoView::~DrixPhotoView()
{
    cancelPreviousPerformRequests(this);
}

void DrixPhotoView::loadAddress(const std::string& url, std::function<void(const UIImagePtr&)> completion)
{
    // Lets a reused page tell its loads apart: if load 3 is still running when load 4 starts, the
    // answer to 3 finds m_load at 4 and is dropped.
    const std::uint64_t load = ++m_load;
    std::weak_ptr<DrixPhotoView> weak = std::static_pointer_cast<DrixPhotoView>(shared_from_this());
    ImageLoader::shared().loadImage(url, ImageLoaderOptions::RetryFailed | ImageLoaderOptions::LowPriority,
        [weak, load, completion = std::move(completion)](const ImagePtr& picture) {
            auto page = weak.lock();
            // A page that has gone, or has started another load, ignores it.
            if (!page || page->m_load != load)
                return;
            completion(zoviImageSharing(picture));
        });
}

void DrixPhotoView::setPhoto(DrixPhotoPtr photo)
{
    m_photo = std::move(photo);
    showImage();
}

void DrixPhotoView::showImage()
{
    if (!m_photo)
        return;
    // The full picture is requested while the thumbnail grows, except for a gif, which waits for
    // photoStartLoad() after the growth. If it arrives in time, photoStartLoad() finds it in the
    // photo; if not, that method begins a new load that supersedes this one.
    if (m_photo->firstShow) {
        m_imageView->setImage(m_photo->placeholder());
        if (auto thumbnail = m_photo->srcImageView())
            thumbnail->setImage(nullptr);
        if (!drixEndsWithGif(m_photo->url)) {
            std::weak_ptr<DrixPhoto> weakPhoto = m_photo;
            std::weak_ptr<DrixPhotoView> weak = std::static_pointer_cast<DrixPhotoView>(shared_from_this());
            loadAddress(m_photo->url, [weak, weakPhoto](const UIImagePtr& image) {
                auto page = weak.lock();
                auto photo = weakPhoto.lock();
                if (!page || !photo)
                    return;
                if (image)
                    page->m_imageView->setImage(image);
                photo->image = image;
                page->adjustFrame();
            });
        }
    } else {
        photoStartLoad();
    }
    adjustFrame();
}

void DrixPhotoView::photoStartLoad()
{
    if (!m_photo)
        return;
    if (m_photo->image) {
        setScrollEnabled(true);
        m_imageView->setImage(m_photo->image);
        if (auto delegate = m_photoViewDelegate.lock())
            delegate->photoViewImageFinishLoad(*this);
        return;
    }
    // Scrolling stays off until a picture arrives, and after a failed load too.
    setScrollEnabled(false);
    m_photoLoadingView->showLoading();
    addSubview(m_photoLoadingView);
    // The cached picture at once when there is one, else the thumbnail.
    auto thumbnail = m_photo->srcImageView();
    UIImagePtr placeholder = thumbnail ? thumbnail->image() : nullptr;
    if (auto cached = ImageLoader::shared().cachedImage(m_photo->url))
        placeholder = zoviImageSharing(cached);
    m_imageView->setImage(placeholder);
    std::weak_ptr<DrixPhotoView> weak = std::static_pointer_cast<DrixPhotoView>(shared_from_this());
    loadAddress(m_photo->url, [weak](const UIImagePtr& image) {
        if (auto page = weak.lock())
            page->photoDidFinishLoadWithImage(image);
    });
}

void DrixPhotoView::photoDidFinishLoadWithImage(const UIImagePtr& image)
{
    if (image) {
        setScrollEnabled(true);
        m_imageView->setImage(image);
        if (m_photo)
            m_photo->image = image;
        m_photoLoadingView->removeFromSuperview();
        if (auto delegate = m_photoViewDelegate.lock())
            delegate->photoViewImageFinishLoad(*this);
    } else {
        addSubview(m_photoLoadingView);
        m_photoLoadingView->showFailure();
    }
    // The full picture may have other proportions than the placeholder, so the layout is redone.
    adjustFrame();
}

void DrixPhotoView::adjustFrame()
{
    const UIImagePtr& image = m_imageView->image();
    if (!image || !m_photo || image->size.width <= 0 || image->size.height <= 0)
        return;
    const double W = bounds().width();
    const double H = bounds().height();
    const double w = image->size.width;
    const double h = image->size.height;
    // On a 320 by 480 page a 640 by 320 picture gives min(0.5, 1.5) = 0.5, which becomes the
    // minimum scale. One that needs no shrinking, such as 200 by 200 with min(1.6, 2.4), takes 0.8
    // instead.
    const double fit = std::min(W / w, H / h);
    const double minScale = fit < 1 ? fit : kFittingMinimumZoomScale;
    setMaximumZoomScale(kMaximumZoomScale);
    setMinimumZoomScale(minScale);
    setZoomScale(minScale);

    // The picture takes the page's width and its height follows: 640 by 320 becomes 320 by 160 at
    // y = 160. When it is no wider than tall and lower than the page, y is scaled too: 200 by 200
    // becomes 320 by 320 at y = 80 * 0.8 = 64.
    const double fitted = W * h / w;
    setContentSize({ 0, fitted });
    double y = std::floor(static_cast<float>((H - fitted) * 0.5));
    if (w <= h && h < H)
        y *= minScale;
    const CGRect target { 0, y, W, fitted };

    if (m_photo->firstShow) {
        // Cleared before the animation starts, so a picture arriving during the growth is laid out
        // directly and does not start a second one.
        m_photo->firstShow = false;
        // Window coordinates serve as page coordinates here, which holds while the page fills the
        // window from its top-left corner, unscrolled.
        m_imageView->setFrame(drixRectInWindow(m_photo->srcImageView()));
        std::weak_ptr<DrixPhotoView> weak = std::static_pointer_cast<DrixPhotoView>(shared_from_this());
        UIViewAnimation::animateWithDuration(kGrowDuration, 0, 0, [this, target] { m_imageView->setFrame(target); },
            [weak](bool) {
                auto page = weak.lock();
                if (!page || !page->m_photo)
                    return;
                // Has to come before photoStartLoad(), which takes its placeholder from the
                // thumbnail's current image.
                if (auto thumbnail = page->m_photo->srcImageView())
                    thumbnail->setImage(page->m_photo->placeholder());
                page->photoStartLoad();
            });
    } else {
        m_imageView->setFrame(target);
    }
}

std::shared_ptr<UIView> DrixPhotoView::viewForZoomingInScrollView(UIScrollView&)
{
    return m_imageView;
}

void DrixPhotoView::scrollViewDidZoom(UIScrollView&)
{
    const CGSize box = bounds().size;
    const CGSize content = contentSize();
    // Half the spare room on each side centres a small picture. In a 320 by 480 box, content of
    // 256 by 128 gives dx 32 and dy 176, so the centre lands on (160, 240); larger content is not
    // shifted.
    const double dx = box.width > content.width ? (box.width - content.width) * 0.5 : 0;
    const double dy = box.height > content.height ? (box.height - content.height) * 0.5 : 0;
    m_imageView->setCenter({ content.width * 0.5 + dx, content.height * 0.5 + dy });
}

void DrixPhotoView::handleSingleTap()
{
    // The close waits so that a second tap can call it off: handleDoubleTap() sets m_doubleTap,
    // and hide() then returns at once.
    m_doubleTap = false;
    std::weak_ptr<DrixPhotoView> weak = std::static_pointer_cast<DrixPhotoView>(shared_from_this());
    performAfterDelay(this, secondsToDuration(kCloseDelay), [weak] {
        if (auto page = weak.lock())
            page->hide();
    });
}

void DrixPhotoView::handleDoubleTap(const CGPoint& point)
{
    m_doubleTap = true;
    // A one-point rectangle asks for more than the maximum scale allows, so from a lesser scale
    // the page zooms to the maximum, and the next double tap brings it back.
    if (zoomScale() == maximumZoomScale())
        setZoomScale(minimumZoomScale(), true);
    else
        zoomToRect({ point.x, point.y, 1, 1 }, true);
}

void DrixPhotoView::hide()
{
    if (m_doubleTap || !m_photo)
        return;
    m_photoLoadingView->removeFromSuperview();
    // The flight's target is in window coordinates, so the page has to be unscrolled for the two
    // to match.
    setContentOffset({ 0, 0 });
    auto thumbnail = m_photo->srcImageView();
    if (thumbnail)
        thumbnail->setImage(nullptr);
    std::weak_ptr<DrixPhotoView> weak = std::static_pointer_cast<DrixPhotoView>(shared_from_this());
    if (thumbnail && thumbnail->clipsToBounds()) {
        // The snapshot goes in 0.15 s into the 0.25 s flight, so the picture lands looking like
        // the clipped thumbnail.
        performAfterDelay(this, secondsToDuration(kSnapshotDelay), [weak] {
            if (auto page = weak.lock())
                page->reset();
        });
    }
    // The animation holds the page until it ends.
    auto self = std::static_pointer_cast<DrixPhotoView>(shared_from_this());
    UIViewAnimation::animateWithDuration(kFlyBackDuration, 0, 0,
        [self, thumbnail] {
            // Called inside the animation block so that view changes the delegate makes, such as
            // clearing the background, run along with the flight.
            if (auto delegate = self->m_photoViewDelegate.lock())
                delegate->photoViewSingleTap(*self);
            self->m_imageView->setFrame(drixRectInWindow(thumbnail));
        },
        [self](bool) {
            // The thumbnail gets its picture back before the delegate hears of the end and takes
            // the viewer apart.
            if (self->m_photo) {
                if (auto src = self->m_photo->srcImageView())
                    src->setImage(self->m_photo->placeholder());
            }
            if (auto delegate = self->m_photoViewDelegate.lock())
                delegate->photoViewDidEndZoom(*self);
        });
}

void DrixPhotoView::reset()
{
    if (!m_photo)
        return;
    m_imageView->setImage(m_photo->capture());
    m_imageView->setContentMode(UIViewContentMode::ScaleToFill);
}

}
