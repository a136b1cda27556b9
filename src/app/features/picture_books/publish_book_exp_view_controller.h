#pragma once

// The reading-experience composer ("发表心得", screen
// "PublishBookExpViewController", input `bookId`): a text of 5 to 500
// characters (UTF-16 units; typing stops at 5000) with an emoji keyboard,
// and up to three pictures from the camera or, several at once, from the
// photo library, published in one multipart request. A tapped thumbnail
// opens the photo viewer, where a picture deselected leaves the strip when
// the composer shows again. Text and strip sit in the header of a table, so
// a long text scrolls; while the table is dragged the text cannot be typed
// into. It asks before discarding anything typed or picked, and publishes
// once at a time. Main thread only.

#include "app/common/emoji/emoji_keyboard.h"
#include "app/common/photo_picker/album_common_view_controller.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class PHTextView;
class TopicToolView;

class PublishBookExpViewController : public AlbumCommonViewController,
                                     public platform::UITableViewDataSource,
                                     public platform::UITableViewDelegate,
                                     public platform::UITextViewDelegate,
                                     public platform::UIImagePickerControllerDelegate {
public:
    static constexpr const char* kClassName = "PublishBookExpViewController";
    static constexpr size_t kMaxPictures = 3;
    static constexpr size_t kMaxTyped = 5000;
    static constexpr int32_t kPictureSide = 1280;
    static constexpr int64_t kFirstPictureTag = 345;
    ~PublishBookExpViewController() override;

    std::string className() const override { return kClassName; }
    int64_t bookId { 0 };
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::shared_ptr<PHTextView>& contentView() const { return m_text; }
    const std::shared_ptr<TopicToolView>& toolView() const { return m_toolView; }
    const std::vector<platform::UIImagePtr>& imgTempArray() const { return m_pictures; }
    const std::shared_ptr<platform::UIView>& imgBackgroundView() const { return m_strip; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::UIView>& headerView() const { return m_headerView; }
    bool isPublishing() const { return m_publishing; }
    // How many more the library picker lets through.
    int64_t pickerMaximum() const { return maxSeletedCount; }
    // The emoji keyboard, made on first use.
    std::shared_ptr<EmojiInputView> emojiInputView();

    void publishBookRepayPost();
    void backPage();
    void addImage();
    // Takes picked pictures, each scaled to 1280 on the longer side, in
    // order, while there is room.
    void addPictures(const std::vector<platform::UIImagePtr>& images);
    void addPicture(const platform::UIImagePtr& image) { addPictures({ image }); }
    // Opens the photo viewer on the chosen pictures at that one.
    void showPicture(int64_t index);
    // The tool bar's emoji button: the emoji keyboard, or the system one.
    void changeKeyboard(bool emoji);

    // The emoji keyboard's keys.
    void setEmojiFromEmojiInputView(const std::string& emoji);
    void deleteEmoji();
    void sendEmojiMessage();

    // The table holds no rows, only the header.
    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 0; }
    // Dragging lays the text out at its size and keeps it from typing
    // until the finger lifts.
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;
    void scrollViewDidEndDragging(platform::UIScrollView&, bool willDecelerate) override;

    void textViewDidBeginEditing(platform::UITextView&) override;
    bool textViewShouldChangeTextInRange(platform::UITextView&, platform::NSRange, const std::string& replacement) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController&,
                                                            const platform::UIImagePickerInfo&) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController&) override;
    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void refreshImageButton();
    void resetView();
    void placeStrip();
    void keyboardWillShow(const platform::Notification& note);
    void keyboardWillHide(const platform::Notification& note);
    void moveToolView(const platform::CGRect& frame, const platform::Notification& note);

    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<platform::UIView> m_headerView;
    std::shared_ptr<PHTextView> m_text;
    std::shared_ptr<platform::UIView> m_strip;
    std::shared_ptr<TopicToolView> m_toolView;
    std::shared_ptr<EmojiInputView> m_emojiInputView;
    std::vector<platform::UIImagePtr> m_pictures;
    bool m_publishing { false };
    bool m_canOpenAudioView { false };
};

// Registers "PublishBookExpViewController" with the screen registry.
void registerPublishBookExpScreen();

}
