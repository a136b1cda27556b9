#pragma once

#include "app/features/class_chat/cells/chat_msg_cell.h"
#include "app/features/class_chat/chat_msg_model.h"
#include "app/features/class_chat/chat_tool_view.h"
#include "app/features/class_chat/voice/record_audio.h"
#include "app/features/class_chat/voice/record_hud.h"

#include "app/common/base_view_controller.h"
#include "app/common/photo_picker/album_common_view_controller.h"
#include "app/common/media/zovi_photo_browser.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/account_info.h"
#include "core/model/user_tables.h"

#include "platform/media/asset.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The one chat screen: the conversation given by "receiverType" and
// "receiverId" (set before it loads) as bubbles above the input bar. It
// opens on the newest stored messages, pages back through older stored ones
// when scrolled to the top (one request at a time), applies the service's
// new, revoked and deleted messages while it lives, and sends texts as rows
// that show at once as sending and turn sent or failed (and resendable)
// when the service answers. Leaving clears the conversation's unread count
// and stores its last message as the menu preview. Main thread only.
class ChatViewController : public AlbumCommonViewController,
                           public platform::UIImagePickerControllerDelegate,
                           public platform::UITableViewDataSource,
                           public platform::UITableViewDelegate,
                           public CloudManagerDelegate,
                           public ChatMsgCellDelegate,
                           public RecordAudioDelegate {
public:
    static constexpr double kHeaderHeight = 44;

    ~ChatViewController() override;
    std::string className() const override { return "ChatViewController"; }

    // "receiverType" and "receiverId", as decimal texts or numbers; anything
    // else leaves the conversation unset.
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t receiverType() const { return m_receiverType; }
    int64_t receiverId() const { return m_receiverId; }
    bool noMoreRecord() const { return m_noMoreRecord; }
    bool isLoadingOldMessages() const { return m_loadingOld; }
    const std::vector<std::shared_ptr<ChatMsgModel>>& chatMsgDataSource() const { return m_chatMsgDataSource; }
    const std::vector<std::shared_ptr<ChatMsgModel>>& photoModelArray() const { return m_photoModelArray; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ChatToolView>& toolView() const { return m_toolView; }

    // Sending.
    void sendTextMsg(const std::string& text);
    // A picture from the camera or the album: scaled to 1280 at most, sent
    // as JPEG (PNG when JPEG cannot hold it); the row shows its own bytes.
    void sendPicture(const platform::UIImagePtr& image);
    // Album items in the order chosen, one row and one send each; they are
    // scaled off the main thread and handed back one at a time.
    void sendAssets(const std::vector<std::shared_ptr<platform::ALAsset>>& assets);
    // The recorder's hand-back ("file://" addresses of the video and its
    // thumbnail): the video's length is read from the file, and the row
    // shows the thumbnail while the video goes. A file that cannot be read
    // sends nothing and says so.
    void sendVideo(const std::string& videoURL, const std::string& thumbnailURL);
    void sendMsg(const std::shared_ptr<ChatMsgModel>& row);

    // The input bar's picture button: a sheet of "拍一张", "从手机相册选择",
    // "微视频" and "取消", and what its buttons start.
    void showPictureSource();
    void pictureSourceClickedButtonAtIndex(long index);
    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
        const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;

    // Hold-to-talk, from the input bar: the finger touches the talk button
    // (microphone permission asked, overlay shown, recording started), moves
    // off it (paused, cancel look) and back (resumed), and is lifted
    // outside (cancelled: nothing sent) or on it (a voice of at least one
    // second sent). The audio-book player is paused for the gesture.
    void startRecord();
    void pauseRecord();
    void resumeRecord();
    void cancelRecord();
    void sendVoiceMsg();
    const std::shared_ptr<RecordHUD>& recordHUD() const { return m_recordHUD; }

    // The voice queue: a tap plays a voice (a second tap on the playing one
    // stops it); when an unplayed incoming voice ends, a beep sounds and the
    // next unplayed incoming voice follows after 0.15 s, while the screen
    // shows.
    void playCurrentChatMsgVoice(const std::shared_ptr<ChatMsgModel>& row);
    void RecordStatus(int status) override;
    void playNextVoice(const std::shared_ptr<ChatMsgModel>& row);
    const std::shared_ptr<ChatMsgModel>& currentPlayAudioModel() const { return m_currentPlayAudioModel; }
    bool audioIsPlayed() const { return m_audioIsPlayed; }
    bool canContinuedPlay() const { return m_canContinuedPlay; }
    // How many beeps have sounded (the beep file may be missing).
    int beepCount() const { return m_beepCount; }
    // A failed row sent again with its own message and data.
    void reSendChatMsg(const std::shared_ptr<ChatMsgModel>& row) override;
    void hideKeyBoard() override;
    // An avatar: the sender's profile card (not for a row without a sender).
    void didTapUserHeader(const std::shared_ptr<ChatMsgModel>& row) override;
    // A web link tapped in a text: the in-app browser, for web addresses only.
    void openUrl(const std::string& address) override;
    // A sent video: the download-then-play screen, presented over the chat.
    void playVideo(const std::string& videoURL, const std::string& content);
    // A share card: the screen its action names, else its web page.
    void openShareCard(const std::string& action, int64_t contentId, const std::string& shareUrl);
    // Pushes the photo viewer over the conversation's pictures that have an
    // address, opened at this row's picture.
    void showPicture(const std::shared_ptr<ChatMsgModel>& row) override;

    // Table.
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void scrollViewDidScroll(platform::UIScrollView&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;

    // Service events.
    void didLoadOldChatMsg(const RecordList<ChatMsg>& messages) override;
    void didReceiveNewChatMsg(const RecordList<ChatMsg>& messages) override;
    void didRevokeChatMsg(const std::shared_ptr<ChatMsg>& message) override;
    void didDeleteChatMsg(const std::shared_ptr<ChatMsg>& message) override;
    void didUpdateUserCards(const std::vector<int64_t>& userIds) override;
    void didUpdateChatToolViewEnable() override { checkToolViewEnable(); }

    // Switches the input bar off, with a notice, when the school has closed
    // the class group; groups of teachers and private chats stay on.
    void checkToolViewEnable();

    void scrollToBottom();

    // The input bar rides on the keyboard (the system's or the emoji one):
    // the table ends where the bar starts, the bar where the keyboard starts.
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);

    // Navigation bar: the conversation's title ("班级群", "老师群" or the
    // peer's name) and whether the group is muted (shown by a mark).
    bool titleMuted() const { return m_titleMuted; }
    const std::shared_ptr<MuteNotification>& muteModel() const { return m_muteModel; }
    // The group information screen hands the new mute setting back here.
    void switchMuteValue(bool muted);
    // The private chat's "清空": asks, then clears.
    void deleteChatHistory();
    // Forgets the conversation's stored messages and rows; the menu row loses
    // its preview and count.
    void doDeleteChatHistory();
    void jumpToMemberList();
    // The teachers' class members, pushed; the class group's information
    // offers it to a teacher as its "班级成员" button.
    void member();

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<ChatViewController> self();
    void showGroupTitle();
    int64_t currentUserId() const;
    std::shared_ptr<ChatMsgModel> rowForMessage(const std::shared_ptr<ChatMsg>& message, std::optional<int64_t> previousSendTime) const;
    void appendDataSource(const RecordList<ChatMsg>& messages);
    void hideIndicator();
    // Ends the long presses' highlights in the rows on screen.
    void restoreHighlights();
    // The steps every send shares: the row (sending, with its local bytes)
    // at the bottom, then the request.
    void appendSendingRow(const std::shared_ptr<ChatMsg>& message, std::optional<std::string> data);
    void sendVideoMsg(const std::shared_ptr<ChatMsgModel>& row);
    void finishSend(const std::shared_ptr<ChatMsgModel>& row, std::shared_ptr<ChatMsg> stored);
    // Shows a row's new state without making the other rows' cells again.
    void reloadRow(const std::shared_ptr<ChatMsgModel>& row);
    void buildNavigationBar();
    void removeFromPhotos(const ChatMsgModel* row);
    std::vector<std::shared_ptr<ChatMsgModel>>::iterator findRow(int64_t msgId);
    void updateCurrentVoiceCellState(const std::shared_ptr<ChatMsgModel>& row, bool isStart);
    void playBeep();
    void cancelNextVoice();
    // The table as high as the view less the keyboard and the bar, the bar
    // directly below it.
    void layoutTableAboveKeyboard(double keyboardHeight);

    int64_t m_receiverType { 0 };
    int64_t m_receiverId { 0 };
    std::shared_ptr<AccountInfo> m_accountInfo;
    bool m_noMoreRecord { false };
    bool m_loadingOld { false };
    std::vector<std::shared_ptr<ChatMsgModel>> m_chatMsgDataSource;
    std::vector<std::shared_ptr<ChatMsgModel>> m_photoModelArray;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<ChatToolView> m_toolView;
    platform::CGRect m_keyBoardFrame;
    std::shared_ptr<RecordHUD> m_recordHUD;
    bool m_hasVoicePermission { false };
    std::shared_ptr<ChatMsgModel> m_currentPlayAudioModel;
    bool m_audioIsPlayed { false };
    int64_t m_voiceTime { 0 };
    bool m_canContinuedPlay { false };
    // The next voice of the queue, due 0.15 s after the beep; a tap or
    // leaving the screen in that time ends the queue.
    std::shared_ptr<platform::Timer> m_nextVoiceTimer;
    std::shared_ptr<platform::AVAudioPlayer> m_beepAudioPlayer;
    int m_beepCount { 0 };
    std::shared_ptr<platform::UIView> m_indicatorHeader;
    std::shared_ptr<MuteNotification> m_muteModel;
    bool m_titleMuted { false };
    // What the photo viewer reads (it holds its source weakly).
    std::shared_ptr<ZoviPhotoBrowserDelegate> m_photoSource;
};

}
