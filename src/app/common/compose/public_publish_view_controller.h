#pragma once

#include "app/common/compose/public_publish_content_view.h"
#include "app/common/compose/public_publish_tool_bar.h"
#include "app/common/compose/publish_submission.h"
#include "app/common/emoji/emoji_keyboard.h"
#include "app/common/photo_picker/album_common_view_controller.h"

#include "kit/placeholder_text_view.h"

#include "core/model/publish_records.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// A picture of a post being edited, as the composer pre-fills it: its
// server id, its address (as the server gives it) and its caption.
struct StoredComposerPicture {
    int64_t picId { 0 };
    std::string picture;
    std::string caption;
};

// The general composer: a title (cut to 50 UTF-16 units), a text (5000) and
// any number of pictures with a caption each (1000), from the camera or the
// photo album, with the emoji keyboard in place of the system one on
// demand. It only edits: the screen that extends it decides what "提交"
// does.
//
// What an extending screen builds on:
// - viewDidLoad(): call the composer's first, then set the navigation title
//   and, where pictures are limited, maxImgCount (the picker maximum follows
//   it: at the limit album picks and camera shots are refused).
// - submitData(): "提交" calls it; override it to check (checkContent()),
//   fill subPubModel() (restructureData() for a new post, or the screen's
//   own filling for an edit) and start the request.
// - loadData(): override it to fill titleStr and content for an edit; call
//   preFill() to have it run off the main thread (with the stored pictures
//   downloaded there) and the screen shown with refreshAllUI() after it.
// - titleView(), contentView(), dataSource, subPubModel(), maxImgCount.
// Main thread.
class PublicPublishViewController : public AlbumCommonViewController,
                                    public platform::UITableViewDataSource,
                                    public platform::UITableViewDelegate,
                                    public platform::UITextViewDelegate,
                                    public platform::GrowingTextViewDelegate,
                                    public platform::UIImagePickerControllerDelegate,
                                    public EmojiInputViewDelegate {
public:
    static constexpr size_t kMaxTitleLength = 50;
    static constexpr size_t kMaxContentLength = 5000;
    static constexpr int32_t kPictureSide = 1280;
    static constexpr const char* kTitlePlaceholder = "请输入标题,不超过50字!";
    static constexpr const char* kContentPlaceholder = "请输入内容...";

    PublicPublishViewController();
    ~PublicPublishViewController() override;
    std::string className() const override { return "PublicPublishViewController"; }

    // --- The hooks of extending screens -------------------------------------

    virtual void loadData() { }
    virtual void submitData() { }
    // True when the title and the text both hold something; else tells the
    // person what is missing (an empty title by the number of earlier
    // refusals) and answers false.
    virtual bool checkContent();
    // Numbers the pictures and fills subPubModel() as a new class moment
    // of the current class with the title and the text.
    virtual void restructureData();
    // Shows titleStr and content, sizes both fields and rebuilds the
    // pictures.
    void refreshAllUI();
    // Shows "正在加载...", runs loadData() off the main thread, downloads
    // the stored pictures there (their addresses made with the image
    // server's scale rule) (a picture that cannot be had stays an
    // item without image) and appends them to dataSource, then, on the main
    // queue, hides the note and runs refreshAllUI().
    void preFill(std::vector<StoredComposerPicture> pictures, int32_t scaleRule);
    // For an edit: numbers the pictures, makes them the submission's and
    // answers the ids of the pre-filled pictures the person removed, in
    // their loaded order, joined by ",".
    std::string fillEditPictures();

    std::string titleStr;
    std::string content;
    int64_t maxImgCount { 0 };
    PubModelList dataSource;
    std::shared_ptr<SubmitPublicPublishModel> subPubModel();

    // --- What a person does ----------------------------------------------------

    void cancleAction();
    void selectImgAction();
    void hidenKeyBoard();
    void resetView();
    void refreshBgcontentView();
    void refreshUI();
    void resetImgCount();
    void contentTextFirstResponse();
    // The tool bar's switch: the first caption being edited, else the text,
    // gets the emoji keyboard (true) or the system one.
    void changeKeyBoard(bool emoji);
    // The delete button of picture `index`: asks, then removes it.
    void deletePicture(int64_t index);
    // Adds pictures (scaled to kPictureSide) at the end, as many as the
    // limit leaves room for; the picture area is rebuilt.
    void appendPictures(const std::vector<platform::UIImagePtr>& pictures);

    int64_t publishCount() const { return m_publishCount; }
    double keyboardHeight() const { return m_keyboardHeight; }
    int64_t pickerMaximum() const { return maxSeletedCount; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::UIView>& tableHeaderView() const { return m_tableHeaderView; }
    const std::shared_ptr<platform::GrowingTextView>& titleView() const { return m_titleView; }
    const std::shared_ptr<PHTextView>& contentView() const { return m_contentView; }
    const std::shared_ptr<platform::UIView>& bgContentView() const { return m_bgContentView; }
    const std::shared_ptr<PublicPublishToolBar>& toolBar() const { return m_toolBar; }
    std::shared_ptr<EmojiInputView> emojiInputView();
    // The picture items on screen, in order.
    std::vector<std::shared_ptr<PublicPublishContentView>> contentItems() const;
    // The caption field being edited, if any.
    std::shared_ptr<platform::UITextView> firstEditingCaption() const;
    // Where the title starts in the header (5 when nothing moved it).
    double titleTop() const { return m_titleTop; }

    // Delegates.
    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                                            const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;
    void textViewDidBeginEditing(platform::UITextView& textView) override;
    void textViewDidChange(platform::UITextView& textView) override;
    void growingTextViewDidChange(platform::GrowingTextView& growingTextView) override;
    void growingTextViewWillChangeHeight(platform::GrowingTextView& growingTextView, double height) override;
    void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::UIScrollView& scrollView, bool willDecelerate) override;
    void setEmojiFromEmojiInputView(const std::string& emoji) override;
    void deleteEmoji() override;
    void sendEmojiMessage() override { }
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);

protected:
    void viewDidLoad() override;
    template <typename T>
    std::shared_ptr<T> selfAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    // Leaves the screen: popped when it lies above another in its stack,
    // else dismissed.
    void leaveScreen(bool animated);
    // The picture heights of the area and of the header for n pictures.
    static double itemHeight();
    double measuredTitleHeight() const;
    double measuredTextHeight() const;

private:
    void addKeyBoardObserver();
    void buildHeader();
    void layoutHeader();
    void fitHeader();
    void captionChanged(int64_t index, const std::string& text);
    void setInputsEditable(bool editable);
    std::shared_ptr<platform::UITextView> emojiTarget() const;
    bool atPictureLimit() const;

    int64_t m_publishCount { 0 };
    double m_keyboardHeight { 0 };
    double m_titleTop { 5 };
    double m_titleHeight { 35 };
    double m_contentHeight { 50 };
    double m_areaHeight { 0 };
    PubModelList m_deleteImgArray;
    std::vector<int64_t> m_loadedPictureIds;
    std::shared_ptr<SubmitPublicPublishModel> m_subPubModel;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<platform::UIView> m_tableHeaderView;
    std::shared_ptr<platform::GrowingTextView> m_titleView;
    std::shared_ptr<platform::UILabel> m_line;
    std::shared_ptr<PHTextView> m_contentView;
    std::shared_ptr<platform::UIView> m_bgContentView;
    std::shared_ptr<PublicPublishToolBar> m_toolBar;
    std::shared_ptr<EmojiInputView> m_emojiInputView;
};

}
