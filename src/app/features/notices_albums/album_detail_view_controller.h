#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo_browser.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/collection_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class CommentToolView;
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
class AlbumDetailViewController : public BaseViewController,
                                  public platform::UICollectionViewDataSource,
                                  public platform::UICollectionViewDelegateFlowLayout,
                                  public ZoviPhotoBrowserDelegate {
public:
    static constexpr size_t kFoldedItems = 16;
    static constexpr size_t kMaxReplyLength = 200;
    static constexpr const char* kReplyTooLong = "字数超过200限制";
    static constexpr const char* kDeleteFailed = "删除失败,请检查您的网络";
    static constexpr const char* kLoadFailed = "数据加载失败！";
    static constexpr const char* kDeletedAlbum = "来晚了，该条记录已被删除...";
    static constexpr const char* kShareFailed = "分享失败";
    static constexpr const char* kPlaceholder = "相册";
    static constexpr const char* kNotInClass = "您还没有加入班级，无法分享到班级圈！";
    static constexpr const char* kCellIdentifier = "AlbumDetail";
    static constexpr const char* kHeaderIdentifier = "AlbumDetailHead";
    static constexpr const char* kFooterIdentifier = "AlbumDetailFoot";

    std::string className() const override { return "AlbumDetailViewController"; }

    int64_t momentId() const { return m_momentId; }
    void setMomentId(int64_t momentId) { m_momentId = momentId; }
    bool isFromSchoolArchives() const { return m_isFromSchoolArchives; }
    void setIsFromSchoolArchives(bool value) { m_isFromSchoolArchives = value; }
    bool isFromMsgNotVC() const { return m_isFromMsgNotVC; }
    void setIsFromMsgNotVC(bool value) { m_isFromMsgNotVC = value; }
    void setValue(const std::string& key, const nlohmann::json& value) override;
    // Handed over by the album list; kept for it, not called here.
    std::function<void()> updateAlbumBlock;

    const std::shared_ptr<ClassAlbumDetailResponse>& classAlbumDetailResponse() const { return m_detail; }
    const std::shared_ptr<platform::UICollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<CommentToolView>& toolView() const { return m_toolView; }
    const std::vector<ZoviPhotoPtr>& photos() const { return m_photos; }
    bool displayShowAllBtn() const { return m_displayShowAllBtn; }
    int64_t replyId() const { return m_replyId; }
    const std::shared_ptr<platform::UIView>& emptyView() const { return m_emptyView; }

    void loadData();
    void rightItemClick();
    void setToolViewCallBack();
    void sendMsg(const std::string& text);
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);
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
    void ensureToolView();
    void detailArrived(const std::shared_ptr<ClassAlbumDetailResponse>& detail);
    void showAlbumMenu();
    void editAlbum();
    void deleteAlbum();
    void deleteOwnReply(int64_t momentReplyId);
    void showAllImages();
    void openProfileCard(int64_t userId);
    void openItem(size_t index);
    void resignBar();

    int64_t m_momentId { 0 };
    bool m_isFromSchoolArchives { false };
    bool m_isFromMsgNotVC { false };
    bool m_displayShowAllBtn { false };
    bool m_isChangeToolViewF { false };
    bool m_sharing { false };
    int64_t m_replyId { 0 };
    std::shared_ptr<ClassAlbumDetailResponse> m_detail;
    std::vector<ZoviPhotoPtr> m_photos;
    std::shared_ptr<platform::UICollectionView> m_collectionView;
    std::shared_ptr<CommentToolView> m_toolView;
    std::shared_ptr<platform::UIView> m_emptyView;
};

}
