#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/emoji/emoji_keyboard.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class EditAudioToolBarView;
class PHTextView;
struct ClassAlbumDetailResponse;

// Publishes a video album in the current class, or edits one: a large
// description, one row with the video's cover (a tap plays it, a button
// removes it) and a bar with the record button and the emoji switch.
// "发布" (or the emoji keyboard's send) checks the description, then the
// video, and sends; a failure says "发送失败,请检查您的网络" and keeps
// everything. After success it returns to the album list, refreshed (or
// leaves when none lies below). Values by key: "videoPath",
// "thumbnailPath", "videoContent", "content", "isEditAlbum", "momentId",
// "classAlbumDetailResponse". Main thread only.
class EditAlbumVedioViewController : public BaseViewController,
                                     public platform::UITableViewDataSource,
                                     public platform::UITableViewDelegate,
                                     public platform::UITextViewDelegate,
                                     public EmojiInputViewDelegate {
public:
    static constexpr size_t kMaxDescription = 5000;
    static constexpr const char* kNoDescription = "请输入视频描述";
    static constexpr const char* kNoVideo = "请添加视频";
    static constexpr const char* kSendFailed = "发送失败,请检查您的网络";

    ~EditAlbumVedioViewController() override;
    std::string className() const override { return "EditAlbumVedioViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    // Inputs, set before the view loads. The paths are "file://" addresses
    // of the recorder's files, or for an edit the server's addresses.
    std::string videoPath;
    std::string thumbnailPath;
    std::string videoContent;
    std::string content;
    bool isEditAlbum { false };
    int64_t momentId { 0 };
    std::shared_ptr<ClassAlbumDetailResponse> classAlbumDetailResponse;

    bool isEditVedio() const { return m_isEditVedio; }
    bool hasCover() const { return !m_imgTempArray.empty(); }
    const std::shared_ptr<PHTextView>& contentView() const { return m_contentView; }
    const std::shared_ptr<EditAudioToolBarView>& toolView() const { return m_toolView; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<EmojiInputView>& emojiInputView() const { return m_emojiInputView; }

    void cancelEdit();
    void publishAlbumVedio();
    void sendContent();
    void resetView();
    void recordVideo();
    void removeVideo();
    void playVideo();
    // The recorder's hand-back: its video and thumbnail ("file://").
    void videoRecorded(const std::string& video, const std::string& thumbnail);
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);

    void setEmojiFromEmojiInputView(const std::string& emoji) override;
    void deleteEmoji() override;
    void sendEmojiMessage() override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 84; }
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;
    void scrollViewDidEndDragging(platform::UIScrollView&, bool willDecelerate) override;

    void textViewDidChange(platform::UITextView& textView) override;
    void textViewDidBeginEditing(platform::UITextView& textView) override;

protected:
    void viewDidLoad() override;

private:
    std::weak_ptr<EditAlbumVedioViewController> weakSelf();
    void setToolViewCallBack();
    void loadCover(const std::string& address);

    bool m_isEditVedio { false };
    bool m_sending { false };
    std::vector<platform::UIImagePtr> m_imgTempArray;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<platform::UIView> m_headerView;
    std::shared_ptr<PHTextView> m_contentView;
    std::shared_ptr<EditAudioToolBarView> m_toolView;
    std::shared_ptr<EmojiInputView> m_emojiInputView;
};

}
