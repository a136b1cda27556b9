#pragma once

#include "app/common/media/zovi_photo_browser.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sprout {

class AlbumCommonViewController;

// The paged viewer's side of a photo-picking screen: answers the viewer
// from the screen's photos, thumbnails and selection flags, and reports the
// viewer's selection changes back to it. Holds the screen weakly, so a
// viewer left over a screen that has gone shows nothing and records nothing.
class AlbumCommonPhotoBrowserSource : public ZoviPhotoBrowserDelegate {
public:
    explicit AlbumCommonPhotoBrowserSource(std::weak_ptr<AlbumCommonViewController> screen)
        : m_screen(std::move(screen))
    {
    }

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override;
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;
    // A grid only for a screen that has thumbnails to show in it.
    bool providesThumbPhotos() const override;
    ZoviPhotoPtr photoBrowserThumbPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;
    void photoBrowserDidDisplayPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;
    bool photoBrowserIsPhotoSelectedAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;
    void photoBrowserPhotoAtIndexSelectedChanged(ZoviPhotoBrowser&, std::uint64_t index, bool selected) override;

private:
    std::weak_ptr<AlbumCommonViewController> m_screen;
};

// The photo-picking screens' default viewer: a ZoviPhotoBrowser over the
// screen's lists, starting at the index, pushed on the screen's stack (or
// presented in a stack of its own when the screen has none).
void openAlbumCommonPhotoBrowser(AlbumCommonViewController& screen, std::size_t index, bool displaySelectionButtons);

}
