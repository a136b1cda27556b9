/*
 * Draws one grid item: a picture filling the cell, with a shade and play mark over it for a video.
 * Both constructors create the picture, setAlbumType makes it tappable and adds the overlay, and
 * layoutSubviews sizes whatever exists by then. setAlbumType uses shared_from_this, so a
 * shared_ptr must own the cell before it is called.
 */
#include "app/features/notices_albums/album_collection_view_cell.h"

#include "app/common/app_image.h"

#include "core/model/class_moment_records.h"

#include "platform/ui/color.h"

namespace sprout {

AlbumCollectionViewCell::AlbumCollectionViewCell()
{
    initCellUI();
}

AlbumCollectionViewCell::AlbumCollectionViewCell(const CGRect& frame)
    : UICollectionViewCell(frame)
{
    initCellUI();
}

void AlbumCollectionViewCell::initCellUI()
{
    m_imageView = std::make_shared<platform::UIImageView>(bounds());
    m_imageView->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    contentView()->addSubview(m_imageView);
}

void AlbumCollectionViewCell::passPictureTapsToCell()
{
    // A recycled cell comes through here again with its handler already in place.
    if (m_imageView->onTap)
        return;
    // The picture takes the tap and hands it to the cell, which selects
    // the item through its collection as a tap on the cell itself does.
    std::weak_ptr<UICollectionViewCell> weak = std::static_pointer_cast<UICollectionViewCell>(shared_from_this());
    m_imageView->setUserInteractionEnabled(true);
    // The cell owns the picture, so a strong pointer in this handler would keep the cell alive for
    // good.
    m_imageView->onTap = [weak] {
        if (auto cell = weak.lock())
            cell->tap();
    };
}

void AlbumCollectionViewCell::setAlbumType(int64_t albumType)
{
    m_albumType = albumType;
    passPictureTapsToCell();
    if (albumType != kVideoAlbum || m_playView)
        return;
    m_shadeView = std::make_shared<platform::UIView>(bounds());
    m_shadeView->setBackgroundColor(platform::UIColor::blackColor().colorWithAlphaComponent(0.1));
    // The overlay takes no touches, so a tap on it still reaches the picture below.
    m_shadeView->setUserInteractionEnabled(false);
    m_playView = std::make_shared<platform::UIImageView>(appImageNamed("ic_video_play"));
    m_playView->setUserInteractionEnabled(false);
    contentView()->addSubview(m_shadeView);
    contentView()->addSubview(m_playView);
    setNeedsLayout();
}

void AlbumCollectionViewCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const CGRect area = bounds();
    m_imageView->setFrame(CGRect(0, 0, area.width(), area.height()));
    if (m_shadeView)
        m_shadeView->setFrame(CGRect(0, 0, area.width(), area.height()));
    if (m_playView)
        m_playView->setFrame(CGRect(area.width() / 2 - 30, area.height() / 2 - 30, 60, 60));
}

}
