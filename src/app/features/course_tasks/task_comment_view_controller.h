#pragma once

#include "app/common/compose/comment_image_view.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/photo_picker/album_common_view_controller.h"

#include "kit/placeholder_text_view.h"

#include "platform/ui/image_picker_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct ClassMomentReply;

// The reply to a parent-child task: a text of 5 to 200 characters and up to
// three pictures (camera or library, scaled to 1280 at once, the newest
// first), sent in one request; the created reply goes to replyHandler and
// the composer dismisses itself. A failed send keeps text and pictures.
// Presented in its own navigation stack. Main thread.
class BabyScheduleCommentViewController : public AlbumCommonViewController,
                                          public platform::UITextViewDelegate,
                                          public platform::UIImagePickerControllerDelegate,
                                          public platform::UIScrollViewDelegate,
                                          public ZoviPhotoBrowserDelegate {
public:
    static constexpr size_t kMaxPictures = 3;
    static constexpr size_t kMaxLength = 200;
    static constexpr size_t kMinLength = 5;
    static constexpr int32_t kPictureSide = 1280;

    std::string className() const override { return "BabyScheduleCommentViewController"; }

    void setClassMomentId(int64_t momentId) { m_classMomentId = momentId; }
    int64_t classMomentId() const { return m_classMomentId; }
    std::function<void(const std::shared_ptr<ClassMomentReply>&)> replyHandler;

    const std::shared_ptr<PHTextView>& textView() const { return m_textView; }
    const std::vector<platform::UIImagePtr>& imgArray() const { return m_imgArray; }
    int64_t maxSelectedCount() const { return maxSeletedCount; }
    // The tiles in their order (pictures, then the add tile when there is room).
    std::vector<std::shared_ptr<CommentImageView>> tiles() const;

    void sendAction();
    void cancelAction();
    void addPictures();
    void removePicture(int64_t index);
    void showPicture(int64_t index);

    void textViewDidChange(platform::UITextView& textView) override;
    bool textViewShouldChangeTextInRange(platform::UITextView&, platform::NSRange, const std::string& replacement) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController&, const platform::UIImagePickerInfo&) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController&) override;
    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets) override;
    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return m_zoviPhotos.size(); }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override
    {
        return index < m_zoviPhotos.size() ? m_zoviPhotos[index] : nullptr;
    }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<BabyScheduleCommentViewController> self();
    void refreshImage();
    void insertPictures(const std::vector<platform::UIImagePtr>& pictures);
    void close();

    int64_t m_classMomentId { 0 };
    std::shared_ptr<platform::UIScrollView> m_bgScrollView;
    std::shared_ptr<PHTextView> m_textView;
    std::vector<platform::UIImagePtr> m_imgArray;
    std::vector<ZoviPhotoPtr> m_zoviPhotos;
    bool m_sending { false };
};

}
