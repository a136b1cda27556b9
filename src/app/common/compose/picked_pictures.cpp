/*
 * Serves a composer's picture input from two sides: a sheet that leads to the camera or to the
 * caller's album step, and the processing of what was chosen in the multi-photo picker. Screens
 * and the multi-photo picker are held weakly across the sheet and the queue hops, so waiting work
 * doesn't keep them alive, and each late step locks its pointer again before use. Scaling runs off
 * the main queue; views are touched only after the hop back to it.
 */
#include "app/common/compose/picked_pictures.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/dispatch.h"
#include "platform/media/assets_library.h"
#include "platform/ui/progress_hud.h"

namespace sprout {

void presentCameraPicker(const std::shared_ptr<platform::UIViewController>& screen,
                         std::weak_ptr<platform::UIImagePickerControllerDelegate> delegate)
{
    // The capture permission is asked first, so a refusal also rules out the photo library
    // fallback below.
    if (!screen || !MyHelper::hasPermissionForCapture())
        return;
    using Source = platform::UIImagePickerControllerSourceType;
    auto picker = std::make_shared<platform::UIImagePickerController>();
    const bool camera = platform::UIImagePickerController::isSourceTypeAvailable(Source::Camera);
    picker->setSourceType(camera ? Source::Camera : Source::PhotoLibrary);
    picker->setDelegate(std::move(delegate));
    screen->presentViewController(picker, true);
}

void keepCameraShot(const platform::UIImagePickerController& picker, const platform::UIImagePickerInfo& info)
{
    // Pictures from the library fallback stop here, otherwise they would be saved to the album a
    // second time. The bitmap is dereferenced below, so both pointers must be set.
    if (picker.sourceType() != platform::UIImagePickerControllerSourceType::Camera || !info.originalImage || !info.originalImage->bitmap)
        return;
    // Whether the album took it changes nothing for the post.
    platform::ALAssetsLibrary().writeImageToSavedPhotosAlbum(*info.originalImage->bitmap,
                                                              [](const std::string&, const std::optional<platform::NSError>&) { });
}

void askPictureSource(const std::shared_ptr<platform::UIViewController>& screen,
                      std::weak_ptr<platform::UIImagePickerControllerDelegate> delegate, std::optional<std::string> title,
                      std::function<void()> fromAlbum)
{
    std::weak_ptr<platform::UIViewController> weak = screen;
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::move(title), "拍一张", { "从手机相册选择" }, "取消",
        [weak, delegate = std::move(delegate), fromAlbum = std::move(fromAlbum)](platform::UIActionSheet&, long index) {
            auto shown = weak.lock();
            if (!shown)
                return;
            // Index 0 is "拍一张" and 1 is "从手机相册选择"; any other index does nothing. The photo
            // permission is checked only once the album row is tapped.
            if (index == 0)
                presentCameraPicker(shown, delegate);
            else if (index == 1 && MyHelper::hasPermissionForPhotoGallery() && fromAlbum)
                fromAlbum();
        });
    sheet->showInView(screen->view());
}

// The picker must already be owned by a shared_ptr, since a weak pointer to it is taken through
// shared_from_this.
void takePickedPictures(const std::shared_ptr<AlbumCommonViewController>& screen, KebzImagePickerController& picker,
                        const KebzAssetList& assets, int32_t longerSide, PickedPicturesHandler handler)
{
    auto note = HudHelper::showMessag("正在处理...", nullptr);
    std::weak_ptr<AlbumCommonViewController> weakScreen = screen;
    std::weak_ptr<KebzImagePickerController> weakPicker = std::dynamic_pointer_cast<KebzImagePickerController>(picker.shared_from_this());
    // The capture copies the asset list, so the caller's own list may go away while the scaling
    // runs.
    platform::dispatchAsyncGlobal([=] {
        std::vector<platform::UIImagePtr> scaled;
        scaled.reserve(assets.size());
        // Skipped assets leave no gap: with three assets and the second unreadable, two pictures
        // result, so positions need not match the asset list. If none can be read, the handler
        // still runs, with an empty list.
        for (const auto& asset : assets)
            if (platform::UIImagePtr one = UIImageExpand::scaleImageFromALAsset(asset, longerSide))
                scaled.push_back(std::move(one));
        platform::dispatchAsyncMain([=] {
            // Hidden before the screen check, so the message goes away even when the screen is
            // already gone.
            if (note)
                note->hide(true);
            auto owner = weakScreen.lock();
            if (!owner)
                return;
            // The qualified name calls the base version directly, past any override in the
            // screen's own class. The picker may be gone by now; the pictures are handed over all
            // the same.
            if (auto shown = weakPicker.lock())
                owner->AlbumCommonViewController::kebz_imagePickerControllerDidSelectAssets(*shown, {});
            if (handler)
                handler(scaled);
        });
    });
}

}
