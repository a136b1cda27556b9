#pragma once

#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"

#include <memory>
#include <string>

namespace sprout {

class LuMoImagePreviewViewDelegate {
public:
    virtual ~LuMoImagePreviewViewDelegate() = default;
    // A single tap asks to close the preview; closing it is the delegate's.
    virtual void didDismissImagePreviewView() { }
};

// A full-screen overlay that shows one picture over a blurred (or darkened)
// background. Two fingers zoom it between the size that fits the area and
// at least twice that; the picture stays centred while smaller than the
// area. Make it with create() (it is its zooming area's delegate). Main
// thread.
class LuMoImagePreviewView : public platform::UIView, public platform::UIScrollViewDelegate {
public:
    static constexpr int64_t kImageScrollViewTag = 2;

    static std::shared_ptr<LuMoImagePreviewView> create(const platform::CGRect& frame);
    explicit LuMoImagePreviewView(const platform::CGRect& frame);

    std::shared_ptr<LuMoImagePreviewViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<LuMoImagePreviewViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // The blur behind the picture, null where the system darkens instead.
    const std::shared_ptr<platform::UIView>& effectView() const { return m_effectView; }
    double previewWidth() const { return m_previewWidth; }
    double previewHeight() const { return m_previewHeight; }
    const std::shared_ptr<platform::UIScrollView>& imageScrollView() const { return m_imageScrollView; }
    const std::shared_ptr<platform::UIImageView>& previewImageView() const { return m_previewImageView; }

    // Shows the picture: the area becomes the screen's width and the
    // picture's height scaled to it.
    void initImageWithImageData(const platform::UIImagePtr& image);
    // Shows the picture at the address: from the image loader's caches, or
    // downloaded and cached. A download that fails keeps what is shown.
    void initWithImageURL(const std::string& url);
    void handleSingleTap();

    std::shared_ptr<platform::UIView> viewForZoomingInScrollView(platform::UIScrollView& scrollView) override;
    void scrollViewDidZoom(platform::UIScrollView& scrollView) override;
    std::string className() const override { return "LuMoImagePreviewView"; }

private:
    void adoptDelegates();
    void initPreivewImageView();
    void configPreviewImageViewWithImage(const platform::UIImagePtr& image);
    void resetLayoutByPreviewImageView();
    void centerPreviewImageView();

    std::weak_ptr<LuMoImagePreviewViewDelegate> m_delegate;
    std::shared_ptr<platform::UIView> m_effectView;
    double m_previewWidth { 0 };
    double m_previewHeight { 0 };
    std::shared_ptr<platform::UIScrollView> m_imageScrollView;
    std::shared_ptr<platform::UIImageView> m_previewImageView;
    double m_pinchStartScale { 1 };
};

}
