#include "app/common/photo_picker/album_common_view_controller.h"

#include "app/common/photo_picker/album_common_photo_browser.h"

#include "platform/foundation/log.h"
#include "platform/ui/navigation_controller.h"

#include <algorithm>
#include <mutex>

namespace sprout {

namespace {

struct AlbumCommonOpener {
    std::mutex mutex;
    // guarded by mutex
    AlbumCommonViewController::PhotoBrowserOpener opener { openAlbumCommonPhotoBrowser };
};

AlbumCommonOpener& albumCommonOpener()
{
    static AlbumCommonOpener instance;
    return instance;
}

}

void AlbumCommonViewController::setPhotoBrowserOpener(PhotoBrowserOpener opener)
{
    auto& holder = albumCommonOpener();
    std::lock_guard lock(holder.mutex);
    holder.opener = std::move(opener);
}

bool AlbumCommonViewController::openPhotoBrowser(size_t index, bool displaySelectionButtons)
{
    PhotoBrowserOpener opener;
    {
        auto& holder = albumCommonOpener();
        std::lock_guard lock(holder.mutex);
        opener = holder.opener;
    }
    if (!opener) {
        platform::logLine("no photo viewer is installed to show the pictures");
        return false;
    }
    opener(*this, index, displaySelectionButtons);
    return true;
}

std::shared_ptr<ZoviPhotoBrowserDelegate> AlbumCommonViewController::photoBrowserSource()
{
    if (!m_photoBrowserSource)
        m_photoBrowserSource = std::make_shared<AlbumCommonPhotoBrowserSource>(
            std::static_pointer_cast<AlbumCommonViewController>(shared_from_this()));
    return m_photoBrowserSource;
}

void AlbumCommonViewController::chooseFromPhotos()
{
    m_selectedPhotos.emplace();
    m_selectedThumbs.emplace();
    auto picker = KebzImagePickerController::create();
    picker->setDelegate(std::static_pointer_cast<AlbumCommonViewController>(shared_from_this()));
    picker->setFilterType(KebzImagePickerControllerFilterType::Photos);
    picker->setAllowsMultipleSelection(true);
    picker->setMaximumNumberOfSelection(static_cast<uint64_t>(std::max<int64_t>(maxSeletedCount, 0)));
    picker->setMaxinumNumberTip(m_maxinumNumberTip);
    presentViewController(platform::UINavigationController::make(picker), true);
}

void AlbumCommonViewController::kebz_imagePickerControllerDidSelectAsset(KebzImagePickerController&,
    const std::shared_ptr<platform::ALAsset>&)
{
    dismissViewControllerAnimated(true);
}

void AlbumCommonViewController::kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController&, const KebzAssetList&)
{
    dismissViewControllerAnimated(true);
}

void AlbumCommonViewController::kebz_imagePickerControllerDidCancel(KebzImagePickerController&)
{
    dismissViewControllerAnimated(true);
}

AlbumCommonViewController::PhotoItem AlbumCommonViewController::photoBrowserPhotoAtIndex(size_t index) const
{
    return index < photos.size() ? photos[index] : nullptr;
}

AlbumCommonViewController::PhotoItem AlbumCommonViewController::photoBrowserThumbPhotoAtIndex(size_t index) const
{
    return index < thumbs.size() ? thumbs[index] : nullptr;
}

bool AlbumCommonViewController::photoBrowserIsPhotoSelectedAtIndex(size_t index) const
{
    return index < m_selections.size() && m_selections[index];
}

void AlbumCommonViewController::photoBrowserPhotoAtIndexSelectedChanged(size_t index, bool selected)
{
    // A flag beyond the list (none given, or the viewer ahead of the lists)
    // is not recorded rather than written past the end.
    if (index < m_selections.size())
        m_selections[index] = selected;
    if (!m_selectedPhotos || !m_selectedThumbs)
        return;
    auto photo = photoBrowserPhotoAtIndex(index);
    auto thumb = photoBrowserThumbPhotoAtIndex(index);
    if (selected) {
        if (photo)
            m_selectedPhotos->push_back(photo);
        if (thumb)
            m_selectedThumbs->push_back(thumb);
    } else {
        if (photo)
            std::erase(*m_selectedPhotos, photo);
        if (thumb)
            std::erase(*m_selectedThumbs, thumb);
    }
}

}
