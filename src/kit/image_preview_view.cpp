/*
 * Shows one picture in a scroll view that can be zoomed, over a blurred or dimmed backdrop. A
 * picture handed in or loaded from a URL goes through configPreviewImageViewWithImage to
 * resetLayoutByPreviewImageView, which sizes the scroll view from the stored preview width and
 * height and picks the zoom limits. Each zoom then comes back through the scroll view's delegate
 * calls and centres the picture again. Instances have to come from create(), which wires the
 * delegate and makes the image view.
 */
#include "kit/image_preview_view.h"

#include "platform/foundation/device.h"
#include "platform/media/image_loader.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sprout {

std::shared_ptr<LuMoImagePreviewView> LuMoImagePreviewView::create(const CGRect& frame)
{
    // Both steps need a finished shared object, as weak_from_this() is still empty inside the
    // constructor. The delegate goes first, so the zoom set by the first layout already has a view
    // to scale.
    auto view = std::make_shared<LuMoImagePreviewView>(frame);
    view->adoptDelegates();
    view->initPreivewImageView();
    return view;
}

LuMoImagePreviewView::LuMoImagePreviewView(const CGRect& frame)
    : UIView(frame)
{
    // atof stops at the second dot, so "8.0.2" reads as 8.0 and takes the dimmed background, while
    // "8.1" takes the effect view.
    if (std::atof(platform::Device::current().systemVersion().c_str()) > 8.0) {
        m_effectView = UIView::make(frame);
        m_effectView->setAccessibilityIdentifier("blur");
        addSubview(m_effectView);
    } else {
        setBackgroundColor(platform::UIColor::rgb(0, 0, 0, 0.5));
    }
    auto screen = platform::UIScreen::mainScreen().bounds();
    m_previewWidth = screen.width();
    m_previewHeight = screen.height();

    m_imageScrollView = std::make_shared<platform::UIScrollView>();
    m_imageScrollView->setTag(kImageScrollViewTag);
    m_imageScrollView->setBounces(true);
    m_imageScrollView->setShowsHorizontalScrollIndicator(false);
    m_imageScrollView->setShowsVerticalScrollIndicator(false);
    m_imageScrollView->setBackgroundColor(platform::UIColor::clearColor());
    if (m_effectView)
        m_effectView->addSubview(m_imageScrollView);
    else
        addSubview(m_imageScrollView);
}

void LuMoImagePreviewView::adoptDelegates()
{
    std::weak_ptr<UIView> weak = weak_from_this();
    // The recognizers belong to a scroll view this view owns, so their handlers hold it weakly; a
    // strong pointer would form a cycle and keep both alive.
    auto self = [weak] { return std::static_pointer_cast<LuMoImagePreviewView>(weak.lock()); };
    m_imageScrollView->setDelegate(std::static_pointer_cast<platform::UIScrollViewDelegate>(self()));
    m_imageScrollView->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([self](platform::UITapGestureRecognizer&) {
        if (auto view = self())
            view->handleSingleTap();
    }));
    // The headless scroll view has no fingers of its own for zooming: a
    // pinch scales from the zoom it started at.
    m_imageScrollView->addGestureRecognizer(std::make_shared<platform::UIPinchGestureRecognizer>([self](platform::UIGestureRecognizer& recognizer) {
        auto view = self();
        auto& pinch = static_cast<platform::UIPinchGestureRecognizer&>(recognizer);
        if (!view)
            return;
        if (pinch.state() == platform::UIGestureRecognizerState::Began)
            view->m_pinchStartScale = view->m_imageScrollView->zoomScale();
        // The pinch scale counts from the start of the gesture, so it multiplies the zoom stored
        // then: from 1.5, a scale of 2 gives 3. Multiplying the current zoom would compound at
        // every report.
        view->m_imageScrollView->setZoomScale(view->m_pinchStartScale * pinch.scale);
    }));
}

void LuMoImagePreviewView::initPreivewImageView()
{
    m_previewImageView = std::make_shared<platform::UIImageView>(CGRect(0, 0, 320, 320));
    m_previewImageView->setImage(platform::UIImage::imageNamed("childshow_placeholder"));
    m_imageScrollView->addSubview(m_previewImageView);
    resetLayoutByPreviewImageView();
}

// Only reports the tap; taking the view off the screen is left to the delegate.
void LuMoImagePreviewView::handleSingleTap()
{
    if (auto d = delegate())
        d->didDismissImagePreviewView();
}

void LuMoImagePreviewView::initImageWithImageData(const platform::UIImagePtr& image)
{
    if (!image || image->size.width <= 0 || image->size.height <= 0)
        return;
    double screenWidth = platform::UIScreen::mainScreen().bounds().width();
    // The scroll area takes the picture's proportions at full screen width: 640 x 960 on a screen
    // 320 wide gives 320 x 480. Both values must be set before the configure call, whose layout
    // reads them.
    m_previewHeight = image->size.height * screenWidth / image->size.width;
    m_previewWidth = screenWidth;
    configPreviewImageViewWithImage(image);
}

void LuMoImagePreviewView::initWithImageURL(const std::string& url)
{
    std::weak_ptr<UIView> weak = weak_from_this();
    // The view may be gone when the load ends, hence the weak pointer. A failed load leaves the
    // current picture in place, and the preview width and height are not touched on this path.
    platform::ImageLoader::shared().loadImage(url, platform::ImageLoaderOptions::None, [weak](const platform::ImagePtr& picture) {
        auto view = std::static_pointer_cast<LuMoImagePreviewView>(weak.lock());
        if (view && picture)
            view->configPreviewImageViewWithImage(platform::UIImage::imageWithImage(*picture));
    });
}

void LuMoImagePreviewView::configPreviewImageViewWithImage(const platform::UIImagePtr& image)
{
    if (!image || !m_previewImageView)
        return;
    // Back to scale 1 first, so the new picture's size is its own.
    m_imageScrollView->setMinimumZoomScale(1);
    m_imageScrollView->setMaximumZoomScale(1);
    m_imageScrollView->setZoomScale(1);
    auto frame = m_previewImageView->frame();
    frame.size = image->size;
    m_previewImageView->setFrame(frame);
    m_previewImageView->setImage(image);
    resetLayoutByPreviewImageView();
}

void LuMoImagePreviewView::resetLayoutByPreviewImageView()
{
    m_imageScrollView->setFrame({ 0, 0, m_previewWidth, m_previewHeight });
    // Both limits go to 1 first so that a zoom of 1 is in range, even if the last picture had a
    // larger minimum.
    m_imageScrollView->setMinimumZoomScale(1);
    m_imageScrollView->setMaximumZoomScale(1);
    m_imageScrollView->setZoomScale(1);

    auto area = m_imageScrollView->bounds();
    auto picture = m_previewImageView->frame();
    // An empty frame would make the fit below divide by zero.
    if (picture.width() <= 0 || picture.height() <= 0)
        return;
    m_previewImageView->setFrame({ std::max(0.0, std::floor((area.width() - picture.width()) / 2)),
        std::max(0.0, std::floor((area.height() - picture.height()) / 2)), picture.width(), picture.height() });
    m_imageScrollView->setContentSize(picture.size);
    m_imageScrollView->setContentOffset({ 0, 0 });

    // The smaller ratio shows the whole picture: 800 x 400 in 320 x 480 gives min(0.4, 1.2) = 0.4,
    // with a maximum of 2. An 80 x 80 picture gets 4, with a maximum of 8.
    double fitted = std::min(area.width() / picture.width(), area.height() / picture.height());
    // Raised before the minimum, because a small picture's fit can exceed the maximum of 1 set
    // above.
    m_imageScrollView->setMaximumZoomScale(std::max(2 * fitted, 2.0));
    m_imageScrollView->setMinimumZoomScale(fitted);
    m_imageScrollView->setZoomScale(fitted);
}

// Works on the frame as zoomed: 800 x 400 at 0.4 is 320 x 160, so in 320 x 480 it sits at y = 160.
// A side larger than the area starts at 0, which keeps its edge within reach of scrolling.
void LuMoImagePreviewView::centerPreviewImageView()
{
    auto area = m_imageScrollView->bounds();
    auto picture = m_previewImageView->frame();
    double x = area.width() > picture.width() ? std::floor((area.width() - picture.width()) / 2) : 0;
    double y = area.height() > picture.height() ? std::floor((area.height() - picture.height()) / 2) : 0;
    CGRect centred { x, y, picture.width(), picture.height() };
    if (picture != centred)
        m_previewImageView->setFrame(centred);
}

std::shared_ptr<UIView> LuMoImagePreviewView::viewForZoomingInScrollView(platform::UIScrollView& scrollView)
{
    // The tag ties the answer to this view's own scroll view; any other gets null, so nothing to
    // scale.
    return scrollView.tag() == kImageScrollViewTag ? m_previewImageView : nullptr;
}

void LuMoImagePreviewView::scrollViewDidZoom(platform::UIScrollView& scrollView)
{
    if (scrollView.tag() == kImageScrollViewTag)
        centerPreviewImageView();
}

}
