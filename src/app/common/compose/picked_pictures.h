#pragma once

// Turning the multi-photo picker's choice into pictures for a composer:
// behind "正在处理..." on the key window the assets are read and scaled on a
// background queue, then, on the main queue, the note goes, the picker is
// dismissed through the screen's base and the pictures (in the order
// chosen; an unreadable asset is left out) are handed over.

#include "app/common/photo_picker/album_common_view_controller.h"

#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

using PickedPicturesHandler = std::function<void(std::vector<platform::UIImagePtr> pictures)>;

// The handler runs only while the screen is alive.
// "拍一张": when the camera may be used, presents the system picker over
// the screen on the camera, or on the photo library where there is none.
void presentCameraPicker(const std::shared_ptr<platform::UIViewController>& screen,
                         std::weak_ptr<platform::UIImagePickerControllerDelegate> delegate);
// A picture the camera took is also kept, as taken, in the photo album.
void keepCameraShot(const platform::UIImagePickerController& picker, const platform::UIImagePickerInfo& info);
// Asks where the next picture comes from, in a sheet over the screen:
// "拍一张" presents the camera picker (see presentCameraPicker) with the
// delegate; "从手机相册选择", when the photos may be read, runs fromAlbum.
// Neither runs once the screen is gone.
void askPictureSource(const std::shared_ptr<platform::UIViewController>& screen,
                      std::weak_ptr<platform::UIImagePickerControllerDelegate> delegate, std::optional<std::string> title,
                      std::function<void()> fromAlbum);

void takePickedPictures(const std::shared_ptr<AlbumCommonViewController>& screen, KebzImagePickerController& picker,
                        const KebzAssetList& assets, int32_t longerSide, PickedPicturesHandler handler);

}
