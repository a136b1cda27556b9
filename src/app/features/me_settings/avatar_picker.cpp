/*
 * Takes the user from an action sheet through the system image picker to the crop screen and hands
 * the cropped picture to onCropped. choose starts the chain, present opens the picker with this
 * object as delegate, and the delegate callback pushes the crop screen. The sheet and crop blocks
 * hold this object weakly, and it holds its screen weakly, so the chain stops quietly when either
 * is gone.
 */
#include "app/features/me_settings/avatar_picker.h"

#include "app/common/crop/crop_image_view_controller.h"

#include "kit/alert_builders.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"

namespace sprout {

using namespace platform;

AvatarPicker::AvatarPicker(std::weak_ptr<UIViewController> screen)
    : m_screen(std::move(screen))
{
}

void AvatarPicker::choose(const std::string& titleKey, const std::shared_ptr<UIView>& sheetHost)
{
    std::weak_ptr<AvatarPicker> weak = weak_from_this();
    // Index 0 is "Take Photo" and index 1 the first entry of the list, the photo library;
    // cancelling matches neither branch.
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(localizedString(titleKey), localizedString("Take Photo"),
        { localizedString("Choose from Photos") }, localizedString("Cancel"), [weak](UIActionSheet&, long index) {
            auto picker = weak.lock();
            if (!picker)
                return;
            using Source = UIImagePickerControllerSourceType;
            // The permission helpers explain a refusal themselves.
            if (index == 0 && MyHelper::hasPermissionForCapture())
                picker->present(UIImagePickerController::isSourceTypeAvailable(Source::Camera) ? Source::Camera : Source::PhotoLibrary);
            else if (index == 1 && MyHelper::hasPermissionForPhotoGallery())
                picker->present(Source::PhotoLibrary);
        });
    sheet->showInView(sheetHost);
}

void AvatarPicker::present(UIImagePickerControllerSourceType source)
{
    auto screen = m_screen.lock();
    if (!screen)
        return;
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setSourceType(source);
    // shared_from_this() requires the picker to be owned by a shared_ptr, so it must be made with
    // make_shared, not on the stack.
    picker->setDelegate(std::static_pointer_cast<UIImagePickerControllerDelegate>(shared_from_this()));
    screen->presentViewController(picker, true);
}

void AvatarPicker::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info)
{
    // Dismissed before the checks below, so the system picker closes even when there is no image
    // or the screen is gone.
    picker.dismissViewControllerAnimated(true);
    auto screen = m_screen.lock();
    if (!info.originalImage || !screen)
        return;
    auto crop = std::make_shared<CropImageViewController>();
    crop->setImage(info.originalImage);
    crop->setScale(1.0f);
    std::weak_ptr<AvatarPicker> weak = weak_from_this();
    // Assigned before the crop screen is pushed. A missing picture or an unset onCropped ends the
    // chain without a call.
    crop->finishShotImageBlock = [weak](UIImagePtr cropped) {
        auto picker = weak.lock();
        if (picker && picker->onCropped && cropped)
            picker->onCropped(cropped);
    };
    // The crop screen is pushed, not presented, so without a navigation controller nothing is
    // shown.
    if (auto navigation = screen->navigationController())
        navigation->pushViewController(crop, true);
}

void AvatarPicker::imagePickerControllerDidCancel(UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

}
