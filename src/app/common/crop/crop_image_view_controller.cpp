/*
 * Hosts the crop screen as a child that fills this view and answers it as its delegate. A crop
 * passes the cropped picture to finishShotImageBlock, a cancel passes nothing, and both end by
 * popping this screen.
 */
#include "app/common/crop/crop_image_view_controller.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/view.h"

namespace sprout {

void CropImageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("裁切图片");
    // The crop screen fills this one; it reports back to it and is gone
    // with it.
    std::shared_ptr<ImageCropViewControllerDelegate> self(shared_from_this(), static_cast<ImageCropViewControllerDelegate*>(this));
    // Ratio and picture are read once here, so later calls to setScale or setImage do not reach
    // the crop screen.
    m_cropScreen = std::make_shared<ImageCropViewController>(self, m_scale, m_image);
    addChildViewController(m_cropScreen);
    auto cropView = m_cropScreen->view();
    cropView->setFrame(view()->bounds());
    view()->addSubview(cropView);
}

void CropImageViewController::imageCropViewControllerDidCrop(ImageCropViewController&, const UIImagePtr& cropped, const UIImagePtr&)
{
    // The block is optional; the screen closes either way.
    if (finishShotImageBlock)
        finishShotImageBlock(cropped);
    close();
}

void CropImageViewController::imageCropViewControllerDidCancel(ImageCropViewController&)
{
    close();
}

void CropImageViewController::close()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

}
