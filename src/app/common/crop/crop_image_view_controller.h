#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/crop/image_crop_view_controller.h"

#include "platform/ui/image.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// Cuts a picked picture to a fixed width-to-height ratio before it is
// uploaded (16 : 9 for covers, 1 : 1 for profile pictures). The opener sets
// image, scale and finishShotImageBlock and pushes it onto a navigation
// controller: the screen closes by popping itself. The block receives the
// cropped picture at most once; a cancel calls nothing. Main thread only.
class CropImageViewController : public BaseViewController, public ImageCropViewControllerDelegate {
public:
    std::string className() const override { return "CropImageViewController"; }

    const platform::UIImagePtr& image() const { return m_image; }
    void setImage(platform::UIImagePtr image) { m_image = std::move(image); }
    // Width divided by height of the crop frame.
    float scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    std::function<void(platform::UIImagePtr)> finishShotImageBlock;

    // The crop screen shown inside this one; null before the view loads.
    const std::shared_ptr<ImageCropViewController>& cropScreen() const { return m_cropScreen; }

    // ImageCropViewControllerDelegate.
    void imageCropViewControllerDidCrop(ImageCropViewController&, const platform::UIImagePtr& cropped,
        const platform::UIImagePtr& original) override;
    void imageCropViewControllerDidCancel(ImageCropViewController&) override;

protected:
    void viewDidLoad() override;

private:
    void close();

    platform::UIImagePtr m_image;
    float m_scale { 1.0f };
    std::shared_ptr<ImageCropViewController> m_cropScreen;
};

}
