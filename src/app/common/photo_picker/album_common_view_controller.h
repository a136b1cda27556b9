#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/photo_picker/kebz_image_picker_controller.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class ZoviPhotoBrowserDelegate;

// The base of the screens that add pictures from the photo library and show
// them full screen (chat, the publishers, the album, comments, customer
// service, the school page, reading experiences). It presents the picker
// with the screen's limit and dismisses it again, and is the photo viewer's
// data source over two lists the subclass fills, with a selection flag per
// photo. Permission checks, the camera and scaling stay with the subclass:
// it sets maxSeletedCount, checks MyHelper::hasPermissionForPhotoGallery(),
// then calls chooseFromPhotos(); it overrides
// kebz_imagePickerControllerDidSelectAssets (calling this one to dismiss)
// and takes the assets off the main thread. Main thread.
class AlbumCommonViewController : public BaseViewController, public KebzImagePickerControllerDelegate {
public:
    // A photo or thumbnail as the photo viewer takes it; the base only keeps
    // and hands them out.
    using PhotoItem = ZoviPhotoPtr;
    // Opens the photo viewer over the screen at the index, with or without
    // its selection buttons. By default the paged viewer
    // (openAlbumCommonPhotoBrowser) is pushed on the screen's stack; a test
    // or another viewer may install its own, and null installs none.
    using PhotoBrowserOpener = std::function<void(AlbumCommonViewController& screen, size_t index, bool displaySelectionButtons)>;

    static void setPhotoBrowserOpener(PhotoBrowserOpener opener);
    // The viewer's data source over this screen, made once and kept with
    // the screen (the viewer holds its delegate weakly).
    std::shared_ptr<ZoviPhotoBrowserDelegate> photoBrowserSource();
    // Opens the viewer through the installed opener; false (logged) when
    // none is installed.
    bool openPhotoBrowser(size_t index, bool displaySelectionButtons);

    // Starts a pick: photos only, several at a time, at most
    // maxSeletedCount (0: no maximum).
    void chooseFromPhotos();

    void kebz_imagePickerControllerDidSelectAsset(KebzImagePickerController& picker, const std::shared_ptr<platform::ALAsset>& asset) override;
    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets) override;
    void kebz_imagePickerControllerDidCancel(KebzImagePickerController& picker) override;

    // The photo viewer's data source. Indexes beyond the lists give nothing.
    size_t numberOfPhotosInPhotoBrowser() const { return photos.size(); }
    PhotoItem photoBrowserPhotoAtIndex(size_t index) const;
    PhotoItem photoBrowserThumbPhotoAtIndex(size_t index) const;
    void photoBrowserDidDisplayPhotoAtIndex(size_t) { }
    bool photoBrowserIsPhotoSelectedAtIndex(size_t index) const;
    void photoBrowserPhotoAtIndexSelectedChanged(size_t index, bool selected);

    std::string className() const override { return "AlbumCommonViewController"; }

    // The lists the subclass fills before it opens the viewer.
    std::vector<PhotoItem> photos;
    std::vector<PhotoItem> thumbs;
    // The photos whose flag the viewer turned on, in the order of the
    // changes; absent until the first pick starts.
    const std::optional<std::vector<PhotoItem>>& selectedPhotos() const { return m_selectedPhotos; }
    const std::optional<std::vector<PhotoItem>>& selectedThumbs() const { return m_selectedThumbs; }

protected:
    int64_t maxSeletedCount { 0 };
    std::optional<std::string> m_maxinumNumberTip;
    // One flag per entry of photos while the viewer runs with selection
    // buttons, else empty.
    std::vector<bool> m_selections;

private:
    std::shared_ptr<ZoviPhotoBrowserDelegate> m_photoBrowserSource;
    std::optional<std::vector<PhotoItem>> m_selectedPhotos;
    std::optional<std::vector<PhotoItem>> m_selectedThumbs;
};

}
