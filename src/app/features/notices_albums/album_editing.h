#pragma once

// What the two album editors and the album list share: decoding picked
// photos, asking before leaving an editor, and going back to the album list
// after a success.

#include "app/common/media/zovi_photo.h"
#include "app/common/photo_picker/kebz_image_picker_controller.h"

#include "platform/ui/forward.h"

#include <functional>
#include <vector>

namespace sprout {

struct AlbumPickedPhotos {
    std::vector<ZoviPhotoPtr> photos; // full size
    std::vector<ZoviPhotoPtr> thumbs; // parallel to photos
};

// The assets at full size with their thumbnails, in the order picked; an
// asset that does not decode is left out. Slow: call it off the main queue.
AlbumPickedPhotos albumDecodePickedAssets(const KebzAssetList& assets);

// "Exit the editor?" with "Cancel" and "Exit"; `leave` runs on "Exit".
void albumAskToLeaveEditor(std::function<void()> leave);

// After a successful submit: refreshes the nearest album list in the
// editor's stack and pops back to it; with none, pops the editor itself.
void albumReturnToList(platform::UIViewController& editor);

}
