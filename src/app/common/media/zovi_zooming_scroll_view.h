#pragma once

#include "app/common/media/zovi_photo.h"

#include "platform/ui/circular_progress_view.h"
#include "platform/ui/control.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace sprout {

class ZoviPhotoBrowser;
class ZoviCaptionView;

// Taps on the picture of a page. Every method is optional.
class ZoviTapDetectingImageViewDelegate {
public:
    virtual ~ZoviTapDetectingImageViewDelegate() = default;
    virtual void imageViewSingleTapDetected(platform::UIImageView&, const platform::UITouch&) { }
    virtual void imageViewDoubleTapDetected(platform::UIImageView&, const platform::UITouch&) { }
    virtual void imageViewTripleTapDetected(platform::UIImageView&, const platform::UITouch&) { }
};

// Taps on the empty area behind the picture. Every method is optional.
class ZoviTapDetectingViewDelegate {
public:
    virtual ~ZoviTapDetectingViewDelegate() = default;
    virtual void viewSingleTapDetected(platform::UIView&, const platform::UITouch&) { }
    virtual void viewDoubleTapDetected(platform::UIView&, const platform::UITouch&) { }
    virtual void viewTripleTapDetected(platform::UIView&, const platform::UITouch&) { }
};

// An image view that reports the tap count of each ended touch.
class ZoviTapDetectingImageView : public platform::UIImageView {
public:
    ZoviTapDetectingImageView();
    std::weak_ptr<ZoviTapDetectingImageViewDelegate> tapDelegate;
    std::string className() const override { return "ZoviTapDetectingImageView"; }

protected:
    // Reports the tap by its count once the touch has ended.
    bool handleTap() override;
};

class ZoviTapDetectingView : public platform::UIView {
public:
    ZoviTapDetectingView();
    std::weak_ptr<ZoviTapDetectingViewDelegate> tapDelegate;
    std::string className() const override { return "ZoviTapDetectingView"; }

protected:
    bool handleTap() override;
};

// One page of the paged viewer: a zoomable view of one photo, a progress
// ring while it loads, or the error picture when it fails. A single tap
// toggles the viewer's bars 0.2 s later; a double tap (which cancels that)
// zooms into the tapped point or back out. Only the viewer makes pages.
class ZoviZoomingScrollView : public platform::UIScrollView,
                              public platform::UIScrollViewDelegate,
                              public ZoviTapDetectingImageViewDelegate,
                              public ZoviTapDetectingViewDelegate {
public:
    static constexpr std::uint64_t kNoPage = std::numeric_limits<std::uint64_t>::max();
    static constexpr const char* kErrorImageName = "ZoviPhotoBrowser.bundle/images/ImageError.png";
    // Fill only when the picture's aspect ratio is this close to the page's.
    static constexpr double kFillAspectTolerance = 0.17;

    // Use create(): the page is its own scroll and tap delegate.
    explicit ZoviZoomingScrollView(std::weak_ptr<ZoviPhotoBrowser> browser);
    static std::shared_ptr<ZoviZoomingScrollView> create(const std::shared_ptr<ZoviPhotoBrowser>& browser);
    ~ZoviZoomingScrollView() override;

    std::uint64_t index() const { return m_index; }
    void setIndex(std::uint64_t index) { m_index = index; }
    const ZoviPhotoPtr& photo() const { return m_photo; }
    // Shows the photo: its picture when loaded, else the ring while the
    // viewer starts its load. Clearing the photo cancels the old one's load.
    void setPhoto(ZoviPhotoPtr photo);
    std::shared_ptr<ZoviCaptionView> captionView() const { return m_captionView.lock(); }
    void setCaptionView(const std::shared_ptr<ZoviCaptionView>& view) { m_captionView = view; }
    std::shared_ptr<platform::UIButton> selectedButton() const { return m_selectedButton.lock(); }
    void setSelectedButton(const std::shared_ptr<platform::UIButton>& button) { m_selectedButton = button; }

    void prepareForReuse();
    // Shows the photo's loaded picture; nothing when the page has no photo
    // or already shows a picture.
    void displayImage();
    void displayImageFailure();
    void hideImageFailure();
    void showLoadingIndicator();
    void hideLoadingIndicator();
    void setMaxMinZoomScalesForCurrentBounds();
    double initialZoomScaleWithMinScale() const;

    const std::shared_ptr<ZoviTapDetectingImageView>& photoImageView() const { return m_photoImageView; }
    const std::shared_ptr<ZoviTapDetectingView>& tapView() const { return m_tapView; }
    const std::shared_ptr<platform::CircularProgressView>& loadingIndicator() const { return m_loadingIndicator; }
    const std::shared_ptr<platform::UIImageView>& loadingError() const { return m_loadingError; }

    // Taps, by point in the picture's unzoomed coordinates.
    void handleSingleTap(const platform::CGPoint& point);
    void handleDoubleTap(const platform::CGPoint& point);

    void layoutSubviews() override;
    std::string className() const override { return "ZoviZoomingScrollView"; }

    // Scroll delegate (the page's own).
    std::shared_ptr<platform::UIView> viewForZoomingInScrollView(platform::UIScrollView&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;
    void scrollViewWillBeginZooming(platform::UIScrollView&, const std::shared_ptr<platform::UIView>&) override;
    void scrollViewDidEndDragging(platform::UIScrollView&, bool willDecelerate) override;
    void scrollViewDidZoom(platform::UIScrollView&) override;

    // Tap delegates.
    void imageViewSingleTapDetected(platform::UIImageView&, const platform::UITouch&) override;
    void imageViewDoubleTapDetected(platform::UIImageView&, const platform::UITouch&) override;
    void viewSingleTapDetected(platform::UIView&, const platform::UITouch&) override;
    void viewDoubleTapDetected(platform::UIView&, const platform::UITouch&) override;

private:
    void setProgressFromNotification(const ZoviPhotoProgress& progress);
    void centreInPage(platform::UIView& view) const;
    platform::CGPoint backgroundTapPoint(const platform::UITouch& touch) const;

    std::weak_ptr<ZoviPhotoBrowser> m_photoBrowser;
    std::shared_ptr<ZoviTapDetectingView> m_tapView;
    std::shared_ptr<ZoviTapDetectingImageView> m_photoImageView;
    std::shared_ptr<platform::CircularProgressView> m_loadingIndicator;
    std::shared_ptr<platform::UIImageView> m_loadingError;
    std::uint64_t m_index { kNoPage };
    ZoviPhotoPtr m_photo;
    std::weak_ptr<ZoviCaptionView> m_captionView;
    std::weak_ptr<platform::UIButton> m_selectedButton;
};

}
