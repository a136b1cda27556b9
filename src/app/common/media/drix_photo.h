#pragma once

#include "platform/ui/circular_progress_view.h"
#include "platform/ui/color.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

// One photo of the overlay viewer: the address of the full picture, the
// picture once loaded (or given), and the thumbnail on screen it opens from
// and closes onto.
class DrixPhoto {
public:
    std::string url;
    platform::UIImagePtr image;
    // The photo opens with the grow-out-of-thumbnail animation; cleared
    // when that animation starts.
    bool firstShow { false };
    // Saved to the photo library (the toolbar's save button goes off).
    bool save { false };
    // Position in the viewer's list, set by the viewer.
    std::int32_t index { 0 };

    const std::shared_ptr<platform::UIImageView>& srcImageView() const { return m_srcImageView; }
    // Takes the thumbnail's image now as the placeholder and, for a
    // thumbnail that clips to its bounds, a snapshot of it; later changes of
    // the thumbnail are not followed.
    void setSrcImageView(std::shared_ptr<platform::UIImageView> view);
    const platform::UIImagePtr& placeholder() const { return m_placeholder; }
    const platform::UIImagePtr& capture() const { return m_capture; }

private:
    std::shared_ptr<platform::UIImageView> m_srcImageView;
    platform::UIImagePtr m_placeholder;
    platform::UIImagePtr m_capture;
};
using DrixPhotoPtr = std::shared_ptr<DrixPhoto>;

class DrixPhotoView;

// The overlay viewer's side of a page. All three are required.
class DrixPhotoViewDelegate {
public:
    virtual ~DrixPhotoViewDelegate() = default;
    // The page has its full picture.
    virtual void photoViewImageFinishLoad(DrixPhotoView& view) = 0;
    // The page starts to close.
    virtual void photoViewSingleTap(DrixPhotoView& view) = 0;
    // The page has finished closing.
    virtual void photoViewDidEndZoom(DrixPhotoView& view) = 0;
};

// The ring while a page loads, and an empty label where the ring was when
// the load failed. It always covers the main screen.
class DrixPhotoLoadingView : public platform::UIView {
public:
    static constexpr double kRingSide = 40;
    // A ring at zero is not drawn at all; this shows the empty track.
    static constexpr double kStartProgress = 0.0001;

    DrixPhotoLoadingView();
    // Ignores the frame: the loading view covers the main screen.
    void setFrame(const platform::CGRect& frame) override;
    float progress() const { return m_progress; }
    // At 1 or more the ring goes.
    void setProgress(float progress);
    void showLoading();
    void showFailure();
    const std::shared_ptr<platform::CircularProgressView>& progressView() const { return m_progressView; }
    const std::shared_ptr<platform::UILabel>& failureLabel() const { return m_failureLabel; }
    std::string className() const override { return "DrixPhotoLoadingView"; }

private:
    float m_progress { 0 };
    std::shared_ptr<platform::CircularProgressView> m_progressView;
    std::shared_ptr<platform::UILabel> m_failureLabel;
};

// A pie-style progress view of the same package (a track disc, a sector
// from the top and two dots, hollowed to a ring). Nothing in the
// application shows one.
class DrixPhotoProgressView : public platform::UIView {
public:
    DrixPhotoProgressView();
    explicit DrixPhotoProgressView(const platform::CGRect& frame);
    float progress() const { return m_progress; }
    void setProgress(float progress);
    platform::UIColor trackTintColor() const { return m_trackTintColor.value_or(platform::UIColor::white(0, 0.7)); }
    void setTrackTintColor(const platform::UIColor& color) { m_trackTintColor = color; }
    platform::UIColor progressTintColor() const { return m_progressTintColor.value_or(platform::UIColor::whiteColor()); }
    void setProgressTintColor(const platform::UIColor& color) { m_progressTintColor = color; }
    void drawRect(const platform::CGRect& rect) override;
    std::string className() const override { return "DrixPhotoProgressView"; }

private:
    float m_progress { 0 };
    std::optional<platform::UIColor> m_trackTintColor;
    std::optional<platform::UIColor> m_progressTintColor;
};

// One page of the overlay viewer: the first time a photo shows it grows out
// of its thumbnail, then loads the full picture behind a ring; it zooms by
// double tap, and a single tap flies it back onto the thumbnail and asks the
// viewer to close. Make pages with create(). Main thread only.
class DrixPhotoView : public platform::UIScrollView, public platform::UIScrollViewDelegate {
public:
    static constexpr double kMaximumZoomScale = 4.0;
    static constexpr double kFittingMinimumZoomScale = 0.8;
    static constexpr double kGrowDuration = 0.3;
    static constexpr double kCloseDelay = 0.2;
    static constexpr double kFlyBackDuration = 0.25;
    static constexpr double kSnapshotDelay = 0.15;

    DrixPhotoView();
    static std::shared_ptr<DrixPhotoView> create();
    ~DrixPhotoView() override;

    const DrixPhotoPtr& photo() const { return m_photo; }
    // Stores the photo and shows it.
    void setPhoto(DrixPhotoPtr photo);
    std::shared_ptr<DrixPhotoViewDelegate> photoViewDelegate() const { return m_photoViewDelegate.lock(); }
    void setPhotoViewDelegate(std::weak_ptr<DrixPhotoViewDelegate> delegate) { m_photoViewDelegate = std::move(delegate); }

    const std::shared_ptr<platform::UIImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<DrixPhotoLoadingView>& photoLoadingView() const { return m_photoLoadingView; }

    void handleSingleTap();
    void handleDoubleTap(const platform::CGPoint& point);
    // Lays the picture out for the page; nothing while there is no picture.
    void adjustFrame();

    std::shared_ptr<platform::UIView> viewForZoomingInScrollView(platform::UIScrollView&) override;
    void scrollViewDidZoom(platform::UIScrollView&) override;
    std::string className() const override { return "DrixPhotoView"; }

private:
    void showImage();
    void photoStartLoad();
    void photoDidFinishLoadWithImage(const platform::UIImagePtr& image);
    void hide();
    void reset();
    // Loads the address through the image loader; a later load of this
    // page abandons the earlier one.
    void loadAddress(const std::string& url, std::function<void(const platform::UIImagePtr&)> completion);

    DrixPhotoPtr m_photo;
    std::weak_ptr<DrixPhotoViewDelegate> m_photoViewDelegate;
    std::shared_ptr<platform::UIImageView> m_imageView;
    std::shared_ptr<DrixPhotoLoadingView> m_photoLoadingView;
    bool m_doubleTap { false };
    std::uint64_t m_load { 0 };
};

}
