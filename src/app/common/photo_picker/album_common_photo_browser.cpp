#include "app/common/photo_picker/album_common_photo_browser.h"

#include "app/common/navigation_controllers.h"
#include "app/common/photo_picker/album_common_view_controller.h"

#include "platform/ui/navigation_controller.h"

namespace sprout {

std::uint64_t AlbumCommonPhotoBrowserSource::numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&)
{
    auto screen = m_screen.lock();
    return screen ? screen->numberOfPhotosInPhotoBrowser() : 0;
}

ZoviPhotoPtr AlbumCommonPhotoBrowserSource::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    auto screen = m_screen.lock();
    return screen ? screen->photoBrowserPhotoAtIndex(static_cast<std::size_t>(index)) : nullptr;
}

bool AlbumCommonPhotoBrowserSource::providesThumbPhotos() const
{
    auto screen = m_screen.lock();
    return screen && !screen->thumbs.empty();
}

ZoviPhotoPtr AlbumCommonPhotoBrowserSource::photoBrowserThumbPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    auto screen = m_screen.lock();
    return screen ? screen->photoBrowserThumbPhotoAtIndex(static_cast<std::size_t>(index)) : nullptr;
}

void AlbumCommonPhotoBrowserSource::photoBrowserDidDisplayPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    if (auto screen = m_screen.lock())
        screen->photoBrowserDidDisplayPhotoAtIndex(static_cast<std::size_t>(index));
}

bool AlbumCommonPhotoBrowserSource::photoBrowserIsPhotoSelectedAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    auto screen = m_screen.lock();
    return screen && screen->photoBrowserIsPhotoSelectedAtIndex(static_cast<std::size_t>(index));
}

void AlbumCommonPhotoBrowserSource::photoBrowserPhotoAtIndexSelectedChanged(ZoviPhotoBrowser&, std::uint64_t index, bool selected)
{
    if (auto screen = m_screen.lock())
        screen->photoBrowserPhotoAtIndexSelectedChanged(static_cast<std::size_t>(index), selected);
}

void openAlbumCommonPhotoBrowser(AlbumCommonViewController& screen, std::size_t index, bool displaySelectionButtons)
{
    auto browser = ZoviPhotoBrowser::create(screen.photoBrowserSource());
    browser->setDisplaySelectionButtons(displaySelectionButtons);
    browser->setZoomPhotosToFill(false);
    browser->setCurrentPhotoIndex(index);
    if (auto navigation = screen.navigationController())
        navigation->pushViewController(browser, true);
    else
        screen.presentViewController(RootNavigationViewController::make(browser), true);
}

}
