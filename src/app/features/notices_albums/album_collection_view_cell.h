#pragma once

#include "platform/ui/collection_view.h"
#include "platform/ui/image.h"

#include <cstdint>
#include <memory>

namespace sprout {

// One item of an album's grid: a picture filling the cell, and for a video
// album (type 1) a light shade with the play mark over it. The editors reuse
// it for their photos. Main thread only.
class AlbumCollectionViewCell : public platform::UICollectionViewCell {
public:
    AlbumCollectionViewCell();
    explicit AlbumCollectionViewCell(const platform::CGRect& frame);

    const std::shared_ptr<platform::UIImageView>& imageView() const { return m_imageView; }
    int64_t albumType() const { return m_albumType; }
    // Stores the type; type 1 adds the shade and the play mark, once per
    // cell however often it is set.
    void setAlbumType(int64_t albumType);
    bool showsVideoMark() const { return m_playView != nullptr; }

    void layoutSubviews() override;
    std::string className() const override { return "AlbumCollectionViewCell"; }

private:
    void initCellUI();
    void passPictureTapsToCell();

    std::shared_ptr<platform::UIImageView> m_imageView;
    std::shared_ptr<platform::UIView> m_shadeView;
    std::shared_ptr<platform::UIImageView> m_playView;
    int64_t m_albumType { 0 };
};

}
