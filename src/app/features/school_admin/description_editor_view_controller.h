#pragma once

#include "app/common/emoji/emoji_keyboard.h"
#include "app/common/photo_picker/album_common_view_controller.h"

#include "core/model/archive_records.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class PHTextView;
class TopicToolView;

// The principal writes a description page here: one text of up to 5000
// characters and up to twenty pictures (more through the camera), each with
// a caption of up to 1000. "发布" sends the text, then every picture in list
// order with a progress HUD; when all are through the kindergarten page
// below reloads and the stack returns to it. A failed save keeps everything
// for another try. The tool bar rides on the keyboard; while the page is
// dragged nothing can be typed and the text takes its own size. A picture
// taken with the camera is also kept in the photo album. Made in code with
// `descriptionModel` (and `isEdit` for a written page, whose text and
// pictures it starts from). Main thread only.
class PubKinderRealViewViewController : public AlbumCommonViewController,
                                        public platform::UITableViewDataSource,
                                        public platform::UITableViewDelegate,
                                        public platform::UITextViewDelegate,
                                        public EmojiInputViewDelegate,
                                        public platform::UIImagePickerControllerDelegate {
public:
    static constexpr size_t kMaxTextLength = 5000;
    static constexpr size_t kMaxCaptionLength = 1000;
    static constexpr int64_t kMaxPictures = 20;
    static constexpr double kPictureSide = 1280;

    // One picture row: what is sent, and the image shown.
    struct PictureItem {
        SubmitClassMonment record;
        platform::UIImagePtr image;
    };

    ~PubKinderRealViewViewController() override;
    std::string className() const override { return "PubKinderRealViewViewController"; }

    bool isEdit() const { return m_isEdit; }
    void setIsEdit(bool edit) { m_isEdit = edit; }
    const std::shared_ptr<SchoolDescriptionModel>& descriptionModel() const { return m_descriptionModel; }
    void setDescriptionModel(std::shared_ptr<SchoolDescriptionModel> model) { m_descriptionModel = std::move(model); }

    const std::vector<PictureItem>& subClassMomentArray() const { return m_items; }
    const std::shared_ptr<PHTextView>& contentView() const { return m_contentView; }
    // The caption view of the row at that position, or null.
    std::shared_ptr<PHTextView> captionView(size_t row) const;
    const std::shared_ptr<TopicToolView>& toolView() const { return m_toolView; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::UIView>& headerView() const { return m_headerView; }
    const std::shared_ptr<platform::UIView>& imageBGView() const { return m_imageBGView; }
    // Every label the upload HUD has shown in this save, in order.
    const std::vector<std::string>& uploadLabels() const { return m_uploadLabels; }
    bool isSaving() const { return m_saving; }

    // Appends pictures as new rows (scaled to 1280 on the longer side).
    void appendPictures(const std::vector<platform::UIImagePtr>& images);
    void selectPicture();
    void changeKeyboard(bool emoji);
    // Asks, then removes the row at that position.
    void deletePictureAtRow(size_t row);
    void submit();
    // The ids of the page's stored pictures no row keeps, joined by ",".
    std::string deletedPictureIds() const;

    // The table holds no rows, only the header.
    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 0; }
    // While the finger is down no field takes typing; the header is laid
    // out at the text's own size.
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;
    void scrollViewDidEndDragging(platform::UIScrollView&, bool willDecelerate) override;

    // UITextViewDelegate: lengths are kept to their limits, captions are
    // written into their rows at once.
    void textViewDidChange(platform::UITextView& textView) override;
    void textViewDidBeginEditing(platform::UITextView& textView) override;
    // EmojiInputViewDelegate
    void sendEmojiMessage() override { }
    void deleteEmoji() override;
    void setEmojiFromEmojiInputView(const std::string& emoji) override;
    // Camera pictures.
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController&, const platform::UIImagePickerInfo&) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController&) override;
    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::weak_ptr<PubKinderRealViewViewController> weakSelf();
    void loadStoredPictures();
    void drawPictureRows();
    void layoutHeader();
    std::shared_ptr<PHTextView> focusedField() const;
    void uploadReport(bool success, size_t count, size_t total);
    void setFieldsEditable(bool editable);
    void keyboardWillShow(const platform::Notification& note);
    void keyboardWillHide(const platform::Notification& note);

    bool m_isEdit { false };
    std::shared_ptr<SchoolDescriptionModel> m_descriptionModel;
    std::vector<PictureItem> m_items;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<platform::UIView> m_headerView;
    std::shared_ptr<PHTextView> m_contentView;
    std::shared_ptr<platform::UIView> m_imageBGView;
    std::vector<std::shared_ptr<PHTextView>> m_captionViews;
    std::shared_ptr<TopicToolView> m_toolView;
    std::shared_ptr<EmojiInputView> m_emojiInputView;
    std::shared_ptr<platform::ProgressHUD> m_hud;
    std::vector<std::string> m_uploadLabels;
    bool m_saving { false };
    bool m_focusOnAppear { false };
};

}
