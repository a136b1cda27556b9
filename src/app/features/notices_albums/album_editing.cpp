/*
 * Supports editing an album at three points: picked assets become two lists of equal length,
 * leaving waits for a confirmation, and a finished edit refreshes the album list before popping to
 * it.
 */
#include "app/features/notices_albums/album_editing.h"

#include "app/common/class_moment/class_moment_list.h"

#include "kit/image_expand.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"

namespace sprout {

AlbumPickedPhotos albumDecodePickedAssets(const KebzAssetList& assets)
{
    AlbumPickedPhotos picked;
    for (const auto& asset : assets) {
        auto full = UIImageExpand::imageFromALAsset(asset);
        if (!full)
            continue;
        auto thumb = UIImageExpand::thumbnailForAsset(asset);
        picked.photos.push_back(ZoviPhoto::photoWithImage(full));
        // The full image stands in for a missing thumbnail, so one index names the same photo in
        // both lists; if the second of three assets fails to decode, index 1 is the third asset in
        // both.
        picked.thumbs.push_back(ZoviPhoto::photoWithImage(thumb ? thumb : full));
    }
    return picked;
}

void albumAskToLeaveEditor(std::function<void()> leave)
{
    platform::CustomAlertView::make(std::nullopt, platform::localizedString("Exit the editor?"), platform::localizedString("Cancel"),
        platform::localizedString("Exit"), [leave = std::move(leave)](bool, long index) {
            // Index 1 is "Exit"; any other button does nothing here.
            if (index == 1 && leave)
                leave();
        })->show();
}

void albumReturnToList(platform::UIViewController& editor)
{
    auto navigation = editor.navigationController();
    if (!navigation)
        return;
    if (auto list = findClassMomentList(editor, kDeleteClassAlbum)) {
        // A controller found under the key but of another class is still popped to, just not
        // refreshed.
        if (auto moments = std::dynamic_pointer_cast<ClassMomentList>(list))
            moments->editSuccessReloadData();
        navigation->popToViewController(list, true);
        return;
    }
    // Opened where no album list lies below: the work is done, so leave.
    navigation->popViewControllerAnimated(true);
}

}
