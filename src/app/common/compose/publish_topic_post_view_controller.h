#pragma once

#include "app/common/compose/topic_tool_view.h"
#include "app/common/emoji/emoji_keyboard.h"
#include "app/common/photo_picker/album_common_view_controller.h"

#include "kit/placeholder_text_view.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/control.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct TopicCircleMenu;

// The editor of a new topic post: a title (at least 5, at most 50 UTF-16
// units), a text (5000) and up to 20 pictures, each with a description
// (1000), published to a circle with the upload's progress. Without a
// circle (groupId 0, isSelectTopicCircle) its button reads "下一步" and the
// circle chooser comes first. Opened by class name
// ("PublishTopicPostViewController": "groupId", "isSelectTopicCircle",
// "isPushView"), presented in a RootNavigationViewController or pushed.
//
// A publisher that extends it (the notice publisher) replaces
// setNaviTitle() and sendContent() and reads titleText(), contentText(),
// imgTempArray() and the captions(). Main thread.
class PublishTopicPostViewController : public AlbumCommonViewController,
                                       public platform::UITableViewDataSource,
                                       public platform::UITableViewDelegate,
                                       public platform::UITextViewDelegate,
                                       public platform::GrowingTextViewDelegate,
                                       public platform::UIImagePickerControllerDelegate,
                                       public EmojiInputViewDelegate {
public:
    static constexpr size_t kMaxPictures = 20;
    static constexpr size_t kMaxTitleLength = 50;
    static constexpr size_t kMinTitleLength = 5;
    static constexpr size_t kMaxContentLength = 5000;
    static constexpr size_t kMaxDescriptionLength = 1000;
    static constexpr int64_t kFirstPictureTag = 345;
    static constexpr int32_t kPictureSide = 1280;

    PublishTopicPostViewController();
    ~PublishTopicPostViewController() override;
    std::string className() const override { return "PublishTopicPostViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;
    static void registerScreen();

    int64_t groupId { 0 };
    bool isSelectTopicCircle { false };
    bool isPushView { false };
    std::function<void()> didSendTopicPostCallBack;

    // --- Steps an extending publisher replaces -------------------------------
    virtual void setNaviTitle();
    virtual void sendContent();

    // --- What a person does -------------------------------------------------
    void cancelEdit();
    void publishTopicPost();
    void selectTopicCircleAction();
    void refreshTopicCircleTitleWithMenu(const std::shared_ptr<TopicCircleMenu>& menu);
    void addImage();
    void showPicture(int64_t index);
    void refreshImageButton();
    void resetView();
    void setFirstResponder();
    void changeKeyboard(bool emoji);
    // Adds scaled pictures, each with an empty description, up to 20.
    void appendPictures(const std::vector<platform::UIImagePtr>& pictures);

    std::string titleText() const;
    std::string contentText() const;
    const std::vector<platform::UIImagePtr>& imgTempArray() const { return m_imgTempArray; }
    const std::vector<std::shared_ptr<PHTextView>>& imgDescArray() const { return m_imgDescArray; }
    // The descriptions in picture order, "" for an empty one.
    std::vector<std::string> captions() const;
    int64_t publishCount() const { return m_publishCount; }
    bool isSending() const { return m_sending; }
    const std::shared_ptr<platform::GrowingTextView>& titleView() const { return m_titleView; }
    const std::shared_ptr<PHTextView>& contentView() const { return m_contentView; }
    const std::shared_ptr<platform::UIView>& imgBackgroundView() const { return m_imgBackgroundView; }
    const std::shared_ptr<platform::UIView>& headerView() const { return m_headerView; }
    const std::shared_ptr<TopicToolView>& toolView() const { return m_toolView; }
    std::shared_ptr<EmojiInputView> emojiInputView();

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
    void sendEmojiMessage() override { publishTopicPost(); }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    template <typename T>
    std::shared_ptr<T> selfAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    // Leaves after a publication: back to what lay under the editor when
    // it was pushed, else dismissed.
    void closeEditor();
    // Marks the start and the end of an upload; a second publication is
    // refused while one runs.
    void setSending(bool sending) { m_sending = sending; }

private:
    void createNav();
    void buildHeader();
    void setToolViewCallBack();
    void setMaxSeletedCount();
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);
    void setInputsEditable(bool editable);
    std::shared_ptr<platform::UITextView> firstEditingDescription() const;
    std::shared_ptr<PHTextView> makeDescriptionInput();

    std::vector<platform::UIImagePtr> m_imgTempArray;
    std::vector<std::shared_ptr<PHTextView>> m_imgDescArray;
    int64_t m_publishCount { 0 };
    bool m_sending { false };
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<platform::UIView> m_headerView;
    std::shared_ptr<platform::GrowingTextView> m_titleView;
    std::shared_ptr<platform::UILabel> m_line;
    std::shared_ptr<PHTextView> m_contentView;
    std::shared_ptr<platform::UIView> m_imgBackgroundView;
    std::shared_ptr<TopicToolView> m_toolView;
    std::shared_ptr<EmojiInputView> m_emojiInputView;
};

}
