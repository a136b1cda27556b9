#include "app/common/compose/picked_pictures.h"

#include "kit/hud_helper.h"
#include "kit/image_expand.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/progress_hud.h"

namespace sprout {

void takePickedPictures(const std::shared_ptr<AlbumCommonViewController>& screen, KebzImagePickerController& picker,
                        const KebzAssetList& assets, int32_t longerSide, PickedPicturesHandler handler)
{
    auto note = HudHelper::showMessag("正在处理...", nullptr);
    std::weak_ptr<AlbumCommonViewController> weakScreen = screen;
    std::weak_ptr<KebzImagePickerController> weakPicker = std::dynamic_pointer_cast<KebzImagePickerController>(picker.shared_from_this());
    platform::dispatchAsyncGlobal([=] {
        std::vector<platform::UIImagePtr> scaled;
        scaled.reserve(assets.size());
        for (const auto& asset : assets)
            if (platform::UIImagePtr one = UIImageExpand::scaleImageFromALAsset(asset, longerSide))
                scaled.push_back(std::move(one));
        platform::dispatchAsyncMain([=] {
            if (note)
                note->hide(true);
            auto owner = weakScreen.lock();
            if (!owner)
                return;
            if (auto shown = weakPicker.lock())
                owner->AlbumCommonViewController::kebz_imagePickerControllerDidSelectAssets(*shown, {});
            if (handler)
                handler(scaled);
        });
    });
}

}
