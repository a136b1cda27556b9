#pragma once

#include "app/features/notices_albums/moment_detail_screen.h"

#include "app/common/media/zovi_photo_browser.h"

#include "platform/ui/collection_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct ClassAlbumDetailResponse;
struct ClassMomentReply;

// One class album: the sender's header, a grid of its photos (folded at 16
// until "显示全部") or its video's cover, and a footer with the count, the
// likers, the like button and the comments. The comment bar comments on
// the album or, after a tap on a comment, answers its sender; a tap on an
// own comment offers its deletion. The menu shares (everybody) and, for
// teachers, edits the album in its editor or deletes it with a reason.
// Opened with the album id and two flags, also by key ("momentId",
// "isFromSchoolArchives", "isFromMsgNotVC"). Main thread only.
class AlbumDetailViewController : public MomentDetailScreen,
                                  public platform::UICollectionViewDataSource,
                                  public platform::UICollectionViewDelegateFlowLayout,
                                  public ZoviPhotoBrowserDelegate {
public:
    static constexpr size_t kFoldedItems = 16;
    static constexpr const char* kDeleteFailed = "删除失败,请检查您的网络";
    static constexpr const char* kDeletedAlbum = "来晚了，该条记录已被删除...";
    static constexpr const char* kPlaceholder = "相册";
    static constexpr const char* kNotInClass = "您还没有加入班级，无法分享到班级圈！";
    static constexpr const char* kCellIdentifier = "AlbumDetail";
    static constexpr const char* kHeaderIdentifier = "AlbumDetailHead";
    static constexpr const char* kFooterIdentifier = "AlbumDetailFoot";

    AlbumDetailViewController();
    std::string className() const override { return "AlbumDetailViewController"; }

    // Handed over by the album list; kept for it, not called here.
    std::function<void()> updateAlbumBlock;

    const std::shared_ptr<ClassAlbumDetailResponse>& classAlbumDetailResponse() const { return m_detail; }
    const std::shared_ptr<platform::UICollectionView>& collectionView() const { return m_collectionView; }
    const std::vector<ZoviPhotoPtr>& photos() const { return m_photos; }
    bool displayShowAllBtn() const { return m_displayShowAllBtn; }
    const std::shared_ptr<platform::UIView>& emptyView() const { return m_emptyView; }

    void loadData();
    void rightItemClick();
    void sendMsg(const std::string& text) override;
    void showShareAlbum();
    void selectReply(const std::shared_ptr<ClassMomentReply>& reply);

    int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;
    std::shared_ptr<platform::UICollectionReusableView> collectionViewViewForSupplementaryElementOfKind(platform::UICollectionView&,
        const std::string& kind, const platform::NSIndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;
    platform::CGSize collectionViewLayoutSizeForItemAtIndexPath(platform::UICollectionView&, platform::UICollectionViewFlowLayout&,
        const platform::NSIndexPath&) override;
    platform::UIEdgeInsets collectionViewLayoutInsetForSectionAtIndex(platform::UICollectionView&, platform::UICollectionViewFlowLayout&, int64_t) override;
    platform::CGSize collectionViewLayoutReferenceSizeForHeaderInSection(platform::UICollectionView&, platform::UICollectionViewFlowLayout&, int64_t) override;
    platform::CGSize collectionViewLayoutReferenceSizeForFooterInSection(platform::UICollectionView&, platform::UICollectionViewFlowLayout&, int64_t) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override;
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;
    void photoBrowserActionButtonPressedForSaveToRecordAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    std::weak_ptr<AlbumDetailViewController> weakSelf();
    void ensureCollectionView();
    void detailArrived(const std::shared_ptr<ClassAlbumDetailResponse>& detail);
    void showAlbumMenu();
    void editAlbum();
    void deleteAlbum();
    void ownReplyDeleted(int64_t momentReplyId) override;
    void showAllImages();
    void openItem(size_t index);

    bool m_displayShowAllBtn { false };
    std::shared_ptr<ClassAlbumDetailResponse> m_detail;
    std::vector<ZoviPhotoPtr> m_photos;
    std::shared_ptr<platform::UICollectionView> m_collectionView;
    std::shared_ptr<platform::UIView> m_emptyView;
};

}
