#pragma once

#include "platform/media/image.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <optional>
#include <string>

namespace sprout {

class ImageCropViewController;

// What the crop screen tells the screen that made it.
class ImageCropViewControllerDelegate {
public:
    virtual ~ImageCropViewControllerDelegate() = default;
    virtual void imageCropViewControllerDidCrop(ImageCropViewController&, const platform::UIImagePtr& /*cropped*/,
        const platform::UIImagePtr& /*original*/) { }
    virtual void imageCropViewControllerDidCancel(ImageCropViewController&) { }
};

// A crop screen: a frame of a fixed width-to-height ratio over a picture that
// the person zooms and moves; "选取" cuts what lies inside the frame, "取消"
// gives up. The frame is, at zoom 1, the largest rectangle of the ratio that
// fits the upright picture, centred; zooming shrinks it around its centre and
// moving shifts it, always inside the picture. Main thread only.
class ImageCropViewController : public platform::UIViewController {
public:
    ImageCropViewController(std::weak_ptr<ImageCropViewControllerDelegate> delegate, double ratio, platform::UIImagePtr image);

    std::string className() const override { return "ImageCropViewController"; }

    double ratio() const { return m_ratio; }
    double zoomScale() const { return m_zoomScale; }
    // The frame in the upright picture's pixels; empty for no picture.
    platform::CGRect cropRect() const;

    // Zoom in (scale above 1) or back out; below 1 is taken as 1, above 8
    // as 8. The frame keeps its centre where the picture allows.
    void setZoomScale(double scale);
    // Moves the frame by pixels of the picture, stopping at its edges.
    void moveBy(double dx, double dy);

    // Actions of the two buttons.
    void crop();
    void cancel();

    // The pixels of the upright picture inside the rectangle (clipped to the
    // picture); empty when nothing of it lies inside.
    static platform::Image croppedPixels(const platform::Image& picture, const platform::CGRect& rect);

protected:
    void viewDidLoad() override;

private:
    void clampCentre();

    std::weak_ptr<ImageCropViewControllerDelegate> m_delegate;
    double m_ratio { 1.0 };
    platform::UIImagePtr m_image;
    platform::Image m_upright;
    double m_zoomScale { 1.0 };
    double m_centreX { 0 };
    double m_centreY { 0 };
    bool m_finished { false };
};

}
