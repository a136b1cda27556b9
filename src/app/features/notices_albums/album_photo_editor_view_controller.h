#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/photo_picker/kebz_image_picker_controller.h"

#include "platform/ui/text_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class PHTextView;

// Creates a photo album in the current class, or edits the text and the
// photos of one: the description above a grid of the photos ending in an
// add item. The add item opens the multi-photo picker (picked photos are
// decoded off the main thread and go after those listed); a photo opens
// the viewer, where photos are taken out and put back (a photo put back
// goes to the end). "Publish" checks the description and the photos, then
// sends the album with a progress step per new photo and returns to the
// album list, refreshed (or, with none in the stack, leaves). Values by
// key for an edit: "content", "momentId", "isEditAlbum" and "pictures"
// ([{"id", "picture"}], the picture a full address). Main thread only.
class EditAlbumCollectionViewController : public BaseCollectionViewController,
                                          public platform::UITextViewDelegate,
                                          public ZoviPhotoBrowserDelegate,
                                          public KebzImagePickerControllerDelegate {
public:
    static constexpr size_t kMaxDescription = 500;
    static constexpr const char* kSendFailed = "发送失败,请检查您的网络";
    static constexpr const char* kProcessing = "正在处理...";
    static constexpr const char* kCellIdentifier = "EditAlbumCell";
    static constexpr const char* kHeaderIdentifier = "head";

    EditAlbumCollectionViewController();
    static std::shared_ptr<EditAlbumCollectionViewController> create();

    std::string className() const override { return "EditAlbumCollectionViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    // Inputs, set before the view loads.
    std::vector<ZoviPhotoPtr> imageArray;
    std::vector<ZoviPhotoPtr> thumbsArray;
    std::string content;
    bool isEditAlbum { false };
    int64_t momentId { 0 };
    // For an edit: the id of each photo of imageArray, in the same order.
    std::vector<std::string> picIds;

    const std::vector<ZoviPhotoPtr>& photosData() const { return m_photosData; }
    const std::vector<ZoviPhotoPtr>& thumbsData() const { return m_thumbsData; }
    const std::vector<std::string>& delPhotos() const { return m_delPhotos; }
    const std::shared_ptr<PHTextView>& tv() const { return m_tv; }
    const std::string& text() const { return m_text; }
    const std::shared_ptr<platform::ProgressHUD>& hud() const { return m_hud; }

    void cancelEdit();
    void sendAlbum();
    void chooseImage();
    void sendIndicatorWithSuccess(bool success, uint64_t sendIndex, uint64_t upLoadSum);
    // Where the decoded picks land (on the main queue): after what is listed.
    void addPickedPhotos(std::vector<ZoviPhotoPtr> photos, std::vector<ZoviPhotoPtr> thumbs);

    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController&, const KebzAssetList& assets) override;
    void kebz_imagePickerControllerDidCancel(KebzImagePickerController&) override;

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override;
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;
    ZoviPhotoPtr photoBrowserThumbPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;
    bool photoBrowserIsPhotoSelectedAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;
    void photoBrowserPhotoAtIndexSelectedChanged(ZoviPhotoBrowser&, std::uint64_t index, bool selected) override;

    int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;
    std::shared_ptr<platform::UICollectionReusableView> collectionViewViewForSupplementaryElementOfKind(platform::UICollectionView&,
        const std::string& kind, const platform::NSIndexPath&) override;
    platform::CGSize collectionViewLayoutReferenceSizeForHeaderInSection(platform::UICollectionView&, platform::UICollectionViewFlowLayout&, int64_t) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;

    void textViewDidChange(platform::UITextView& textView) override;

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    std::weak_ptr<EditAlbumCollectionViewController> weakSelf();
    void keepText();
    void openViewer(size_t index);
    std::optional<std::string> idOf(const ZoviPhotoPtr& photo) const;

    std::vector<ZoviPhotoPtr> m_photosData;
    std::vector<ZoviPhotoPtr> m_thumbsData;
    std::vector<std::string> m_delPhotos;
    // Existing photos and their picture ids, found by the photo itself.
    std::vector<std::pair<ZoviPhotoPtr, std::string>> m_photoIds;
    std::vector<ZoviPhotoPtr> m_photos;
    std::vector<ZoviPhotoPtr> m_thumbs;
    std::vector<bool> m_selections;
    std::string m_text;
    std::shared_ptr<PHTextView> m_tv;
    std::shared_ptr<platform::ProgressHUD> m_hud;
    // The picker's navigation controller while it is on screen.
    std::weak_ptr<platform::UIViewController> m_picker;
    bool m_sending { false };
};

}
