#pragma once

#include "app/common/media/zovi_photo_browser.h"
#include "app/common/photo_picker/album_common_view_controller.h"
#include "app/common/popover/popover_list_view.h"
#include "app/common/records/child_record_opener.h"

#include "kit/placeholder_text_view.h"

#include "core/helpers/date_helper.h"
#include "core/model/class_child_model.h"

#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct GenChildRecordRequest;

// A chip of the publisher's child row: a check image and the child's name.
// The completion is called once, before make() returns, with the chip and
// the width it needs; it gives the chip its frame.
class PublicRecordSelectBabyView : public platform::UIView {
public:
    using Completion = std::function<void(PublicRecordSelectBabyView&, double width)>;
    static constexpr int64_t kCheckImageTag = 10;

    static std::shared_ptr<PublicRecordSelectBabyView> make(const std::string& title, Completion completion);
    std::string className() const override { return "PublicRecordSelectBabyView"; }
    std::string displayedText() const override { return m_nameLabel ? m_nameLabel->text() : std::string(); }

    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);

private:
    void configUIWithTitle(const std::string& title);

    bool m_isSelected { false };
    Completion m_completion;
    std::shared_ptr<platform::UIImageView> m_checkImage;
    std::shared_ptr<platform::UILabel> m_nameLabel;
};

// The screen on which a family member writes a growth record: up to 500
// characters, one to nine pictures, the day, whether it is public and, when
// public, the label it is offered under; optionally the child. "发布" saves
// the record, uploads each picture with a request of its own and closes
// when every upload has answered. Opened by class name with "isRightItem"
// (pushed, closes by popping), "childId" and "needSelectChild"; a picture
// handed in first (ZoviImageReceiver) starts the pictures. Main thread.
class PublishViewController : public AlbumCommonViewController,
                              public ZoviImageReceiver,
                              public RecordPublisherHandBack,
                              public ZoviPhotoBrowserDelegate,
                              public platform::UIImagePickerControllerDelegate,
                              public platform::UITextViewDelegate,
                              public PopoverListDatasource,
                              public PopoverListDelegate {
public:
    static constexpr size_t kMaxPictures = 9;
    static constexpr size_t kMaxTextLength = 500;
    static constexpr int32_t kPictureSide = 1280;
    static constexpr int64_t kChildRowTag = 5718;
    static constexpr int64_t kDateRowTag = 5719;
    static constexpr int64_t kOpenRowTag = 5720;
    static constexpr int64_t kTopicRowTag = 5721;
    static constexpr int64_t kFirstChipTag = 1234;
    static constexpr const char* kNoLabel = "未选择";

    PublishViewController();
    ~PublishViewController() override;
    std::string className() const override { return kRecordPublisherClassName; }
    void setValue(const std::string& key, const nlohmann::json& value) override;
    void setImage(const platform::UIImagePtr& image) override { m_image = image; }
    void setDidSendAllRecordBlock(std::function<void()> block) override { didSendAllRecordBlock = std::move(block); }

    bool isRightItem { false };
    int64_t childId { 0 };
    bool needSelectChild { false };
    std::function<void()> didSendAllRecordBlock;

    const std::vector<platform::UIImagePtr>& imgTempArray() const { return m_imgTempArray; }
    const std::vector<std::string>& topicArray() const { return m_topicArray; }
    int32_t purview() const { return m_purview; }
    Date publishTime() const { return m_publishTime; }
    int64_t currentChildId() const { return m_currentChildId; }
    bool isPublishing() const { return m_publishing; }
    const std::shared_ptr<PHTextView>& textView() const { return m_tv; }
    const std::shared_ptr<platform::UIView>& inputBgView() const { return m_inputBgView; }
    const std::shared_ptr<platform::UIView>& infoBgView() const { return m_infoBgView; }
    const std::shared_ptr<platform::UILabel>& descLabel() const { return m_descLabel; }
    const std::shared_ptr<platform::UILabel>& topicLabel() const { return m_topicLabel; }
    const std::shared_ptr<platform::UISwitch>& isOpen() const { return m_isOpen; }
    const std::shared_ptr<platform::UITextField>& dateField() const { return m_dateField; }
    std::shared_ptr<platform::UIView> rowWithTag(int64_t tag) const;

    // Adds pictures (already scaled) at the end, up to nine in all.
    void appendPictures(const std::vector<platform::UIImagePtr>& pictures);
    void deleteCommentImageV(int64_t index);
    void showPicture(int64_t index);
    void addImage();
    void refreshImageButton();
    // Turns the picker's day text into the record time (today's time of
    // day); a later time, or one before 1970, becomes now with
    // "请选择正确时间". The day as
    // "yyyy年M月d日"; the empty text (and no change) without a day.
    std::string setPublishTime(const std::optional<std::string>& dayText);
    void switchAction(bool on);
    void selectTopic();
    void selectChildWithTag(int64_t tag);
    // The record "发布" sends for the current form.
    std::shared_ptr<GenChildRecordRequest> recordRequest() const;
    void publish();
    void cancelEdit();
    void getChildRecordLabelData();
    // The labels a label text offers: its non-empty pieces between ",".
    static std::vector<std::string> labelsFromText(const std::string& text);
    // True when a save reply is an id list: decimal ids joined by ",".
    static bool isRecordIdList(const std::string& text);

    // Pickers.
    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
        const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;

    // ZoviPhotoBrowserDelegate
    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return m_zoviPhotosArray.size(); }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;

    // UITextViewDelegate
    bool textViewShouldChangeTextInRange(platform::UITextView&, platform::NSRange, const std::string& replacement) override;
    void textViewDidChange(platform::UITextView& textView) override;

    // Popover of labels.
    int64_t popoverListViewNumberOfRowsInSection(PopoverListView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
        const platform::NSIndexPath& indexPath) override;
    void popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const platform::NSIndexPath& indexPath) override;

    // How far the form is moved up while the date panel is up.
    double offsetY() const { return m_offsetY; }
    const std::shared_ptr<platform::UIScrollView>& bgScroll() const { return m_bgScroll; }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);

    template<typename T>
    std::shared_ptr<T> self() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    void createNav();
    void createUI();
    std::shared_ptr<platform::UIView> createRow(int64_t index, double y, const std::string& title);
    double buildChildRow(const std::shared_ptr<platform::UIView>& row);
    void controlClick();
    void sendRecord(const std::shared_ptr<GenChildRecordRequest>& request, const std::string& children, int64_t senderType);
    void uploadPictures(const std::string& recordIds, int64_t childIdOfRecord, int64_t senderType);
    void pictureAnswered(bool success, size_t total, int64_t childIdOfRecord, int64_t senderType);
    void close();

    platform::UIImagePtr m_image;
    std::vector<platform::UIImagePtr> m_imgTempArray;
    std::vector<ZoviPhotoPtr> m_zoviPhotosArray;
    std::vector<std::string> m_topicArray;
    int32_t m_purview { 0 };
    Date m_publishTime {};
    int64_t m_currentChildId { 0 };
    std::vector<std::shared_ptr<ClassChildModel>> m_currentChildren;
    bool m_publishing { false };
    size_t m_answered { 0 };
    bool m_uploadFailed { false };
    double m_offsetY { 0 };
    std::shared_ptr<platform::UIScrollView> m_bgScroll;
    std::shared_ptr<platform::UIView> m_inputBgView;
    std::shared_ptr<platform::UIView> m_infoBgView;
    std::shared_ptr<PHTextView> m_tv;
    std::shared_ptr<platform::UILabel> m_descLabel;
    std::shared_ptr<platform::UILabel> m_topicLabel;
    std::shared_ptr<platform::UISwitch> m_isOpen;
    std::shared_ptr<platform::UITextField> m_dateField;
    std::shared_ptr<PopoverListView> m_listView;
};

}
