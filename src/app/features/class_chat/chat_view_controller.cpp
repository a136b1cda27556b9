/*
 * Runs one conversation's screen: it loads stored messages, merges what the service delivers,
 * sends the user's own, and plays voices. receiverType and receiverId choose the conversation and
 * must be set before the view loads. The row list feeds the table, and a second list holds its
 * pictures in the same order for the photo viewer, so a change to one needs the matching change to
 * the other. A message being sent gets its row first; the service's answer then updates that row.
 * Voice playback is a small state machine driven by RecordStatus, and work done off the main
 * thread returns to it before touching rows.
 */
#include "app/features/class_chat/chat_view_controller.h"

#include "app/features/class_chat/cells/chat_msg_cell.h"
#include "app/features/class_chat/chat_address.h"
#include "app/common/app_resources.h"
#include "app/common/emoji/emoji_keyboard.h"
#include "app/features/class_chat/group_info_view_controller.h"
#include "app/features/class_chat/voice/audio_helper.h"

#include "app/common/media/audio_book_pause.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/media/video_record_hand_back.h"
#include "app/common/navigation_controllers.h"
#include "app/common/share/share_card_info.h"
#include "app/common/web/my_web_view_controller.h"

#include "service/cloud_manager.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/store/db_manager.h"
#include "core/model/member_records.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/media/video_file.h"
#include "platform/media/assets_library.h"
#include "platform/foundation/timer.h"
#include "platform/ui/alert.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/image.h"
#include "platform/ui/animation.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace sprout {

namespace {

constexpr int64_t kChatFullPage = 10;
constexpr auto kChatTextContent = static_cast<int64_t>(ChatContentType::Text);
constexpr auto kChatScreenPictureContent = static_cast<int64_t>(ChatContentType::Picture);
constexpr auto kChatScreenVoiceContent = static_cast<int64_t>(ChatContentType::Voice);
constexpr auto kChatScreenVideoContent = static_cast<int64_t>(ChatContentType::Video);
constexpr const char* kChatVideoUnreadable = "视频文件无法读取";
constexpr const char* kChatHistoryNotCleared = "清空失败，请重试";
// The queue goes on only to voices sent within this long after the tapped one.
constexpr int64_t kChatVoiceChainWindowMs = 20000000;
constexpr auto kChatNextVoiceDelay = std::chrono::milliseconds(150);
// Chat pictures keep their longer side within this many points.
constexpr int32_t kChatPictureLimit = 1280;
constexpr int64_t kChatMenuClassGroup = 1;
constexpr int64_t kChatMenuTeacherGroup = 11;

// A conversation key as openers give it: a number, or a decimal text
// (pushes and key-value openers pass texts). Anything else is no value.
std::optional<int64_t> chatIntegerValue(const nlohmann::json& value)
{
    // A JSON number with a fraction is not an integer here, so 3.0 gives no value.
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        int64_t parsed = 0;
        // from_chars skips no blanks and takes no plus sign, and the end check refuses leftovers:
        // "42" gives 42, while "", " 42", "42a" and a number too large for 64 bits give nothing.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc() && end == text.data() + text.size())
            return parsed;
    }
    return std::nullopt;
}

// The file a "file://" address names; none for any other address.
std::optional<std::filesystem::path> chatLocalFilePath(std::string_view address)
{
    constexpr std::string_view kFileScheme = "file://";
    if (!address.starts_with(kFileScheme) || !address.substr(kFileScheme.size()).starts_with("/"))
        return std::nullopt;
    return std::filesystem::path(std::string(address.substr(kFileScheme.size())));
}

// A video's length as sent with it: whole seconds, rounded, at least one.
int64_t chatVideoSeconds(double duration)
{
    // Halves round up: 7.5 seconds is sent as 8, 7.4 as 7, and 0.2 would round to 0 but is raised
    // to 1.
    return std::max<int64_t>(1, std::llround(duration));
}

}

// --- Screen --------------------------------------------------------------------

ChatViewController::~ChatViewController()
{
    // The service holds this screen as a delegate by address, so it has to be taken off before the
    // object goes.
    CloudManager::sharedInstance().removeDelegate(this);
}

std::shared_ptr<ChatViewController> ChatViewController::self()
{
    return std::static_pointer_cast<ChatViewController>(shared_from_this());
}

void ChatViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "receiverType") {
        // A value that cannot be read leaves the earlier key in place and does not reset it to 0.
        // The base class gets each key as well, including these two.
        if (auto parsed = chatIntegerValue(value))
            m_receiverType = *parsed;
    } else if (key == "receiverId") {
        if (auto parsed = chatIntegerValue(value))
            m_receiverId = *parsed;
    }
    UIViewController::setValue(key, value);
}

int64_t ChatViewController::currentUserId() const
{
    // Without a signed-in account the id is 0. rowForMessage compares senders with this value, so
    // the account has to be read before the first rows are built.
    return m_accountInfo && m_accountInfo->loginInfo ? m_accountInfo->loginInfo->userId : 0;
}

void ChatViewController::viewDidLoad()
{
    AlbumCommonViewController::viewDidLoad();
    setPageName("聊天界面");
    m_noMoreRecord = false;
    auto& manager = CloudManager::sharedInstance();
    // Removing first keeps the screen registered once even if the view is loaded again; a second
    // registration could bring each event twice.
    manager.removeDelegate(this);
    manager.addDelegate(std::static_pointer_cast<CloudManagerDelegate>(self()));

    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    // The table and the bar share the height left after 64 points: with a root view 568 high the
    // table gets 568 - 64 - 44 = 460, and the bar starts at y 460.
    const double tableHeight = root->bounds().size.height - 64 - ChatToolView::kHeight;
    m_tableView = std::make_shared<UITableView>(CGRect(0, 0, width, tableHeight));
    m_tableView->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);
    m_tableView->setBackgroundColor(kGroupedTableBackgroundColor);
    m_tableView->setDataSource(std::weak_ptr<platform::UITableViewDataSource>(self()));
    m_tableView->setDelegate(std::weak_ptr<platform::UITableViewDelegate>(self()));
    root->addSubview(m_tableView);

    m_toolView = ChatToolView::create(CGRect(0, tableHeight, width, ChatToolView::kHeight));
    std::weak_ptr<ChatViewController> weak = self();
    // Wraps a step that takes no arguments as a callback. The screen owns the bar and the bar owns
    // the callback, so the screen is captured weakly to avoid a cycle.
    auto voiceStep = [weak](void (ChatViewController::*step)()) {
        return [weak, step] {
            if (auto screen = weak.lock())
                (screen.get()->*step)();
        };
    };
    m_toolView->sendTextMsgCallBack = [weak](const std::string& text) {
        if (auto screen = weak.lock())
            screen->sendTextMsg(text);
    };
    m_toolView->startRecordCallBack = voiceStep(&ChatViewController::startRecord);
    m_toolView->pauseRecordCallBack = voiceStep(&ChatViewController::pauseRecord);
    m_toolView->resumeRecordCallBack = voiceStep(&ChatViewController::resumeRecord);
    m_toolView->cancelRecordCallBack = voiceStep(&ChatViewController::cancelRecord);
    m_toolView->stopRecordCallBack = voiceStep(&ChatViewController::sendVoiceMsg);
    m_toolView->selectPictureCallBack = voiceStep(&ChatViewController::showPictureSource);
    m_toolView->keyboardWillShowCallBack = [weak](const platform::Notification& note) {
        if (auto screen = weak.lock())
            screen->keyboardWillShow(note);
    };
    m_toolView->keyboardWillHideCallBack = [weak](const platform::Notification& note) {
        if (auto screen = weak.lock())
            screen->keyboardWillHide(note);
    };
    m_toolView->switchVoiceCallBack = [weak](bool usingVoice) {
        // In voice mode the bar has just jumped back to its first frame, so the table is laid out
        // again for no keyboard. On the way back to text nothing is needed here, as the keyboard's
        // own notification does the layout.
        if (auto screen = weak.lock(); screen && usingVoice)
            screen->layoutTableAboveKeyboard(0);
    };
    m_toolView->textViewChangeHeightCallBack = [weak] {
        if (auto screen = weak.lock()) {
            // The bar has already taken its new height when this runs. The table shrinks by the
            // growth above the last shown keyboard, and the scroll keeps the newest message in
            // view.
            screen->layoutTableAboveKeyboard(screen->m_keyBoardFrame.height());
            screen->scrollToBottom();
        }
    };
    std::weak_ptr<ChatToolView> weakBar = m_toolView;
    m_toolView->makeEmojiInputView = [weakBar]() -> std::shared_ptr<platform::UIView> { return makeEmojiKeyboardFor(weakBar); };
    root->addSubview(m_toolView);

    // This comes before the stored messages are turned into rows, because each row asks for the
    // current user's id to decide its side.
    m_accountInfo = manager.currentAccount();
    buildNavigationBar();

    auto stored = manager.loadChatMsg(m_receiverType, m_receiverId);
    // Fewer than 10 stored messages mean there is no older page. With exactly 10 there may be one,
    // so paging stays on and the header is shown until an empty page arrives.
    if (static_cast<int64_t>(stored.size()) < kChatFullPage)
        m_noMoreRecord = true;
    appendDataSource(stored);
    if (!m_noMoreRecord) {
        m_indicatorHeader = std::make_shared<UIView>(CGRect(0, 0, width, kHeaderHeight));
        m_indicatorHeader->setAccessibilityIdentifier("historyIndicator");
        m_tableView->setTableHeaderView(m_indicatorHeader);
    }
    m_tableView->reloadData();
    // The scroll follows the reload, since it goes to the last row and the table must know that
    // row first.
    scrollToBottom();
}

void ChatViewController::viewDidAppear(bool animated)
{
    AlbumCommonViewController::viewDidAppear(animated);
    // RecordStatus beeps and goes on to the next voice only while this flag is set, so coming back
    // from a pushed screen allows both again.
    m_canContinuedPlay = true;
    LumoAudioBookListView::dismissAudioBookListView();
}

void ChatViewController::viewDidDisappear(bool animated)
{
    AlbumCommonViewController::viewDidDisappear(animated);
    m_canContinuedPlay = false;
}

void ChatViewController::viewWillDisappear(bool animated)
{
    AlbumCommonViewController::viewWillDisappear(animated);
    // Leaving stops the voice; the stop finds the screen going and neither
    // beeps nor goes on to the next voice.
    m_canContinuedPlay = false;
    cancelNextVoice();
    AudioHelper::sharedHelper().stopVoice();
    // The last row's message goes to the chat menu with the cleared count; an empty conversation
    // passes null. This runs whenever the screen is covered, not just when it is closed.
    auto lastMsg = m_chatMsgDataSource.empty() ? nullptr : m_chatMsgDataSource.back()->chatMsg;
    auto& manager = CloudManager::sharedInstance();
    switch (static_cast<ChatReceiverType>(m_receiverType)) {
    case ChatReceiverType::ClassGroup:
        manager.resetClassGroupMenuTipCountLastMsg(kChatMenuClassGroup, lastMsg);
        break;
    case ChatReceiverType::TeacherGroup:
        manager.resetClassGroupMenuTipCountLastMsg(kChatMenuTeacherGroup, lastMsg);
        break;
    case ChatReceiverType::Private:
        manager.resetPeerChatMenuTipCount(m_receiverId, lastMsg);
        break;
    }
}

std::shared_ptr<ChatMsgModel> ChatViewController::rowForMessage(const std::shared_ptr<ChatMsg>& message, std::optional<int64_t> previousSendTime) const
{
    // The sender may be unknown on this device. convertModel then fills in a blank card, so the
    // message still gets a row.
    auto sender = SimpleUserModel::getSimpleUserModel(message->senderId);
    const bool isMine = message->senderId == currentUserId();
    return convertModel(message, sender.get(), isMine, chatMsgHidesTime(message->sendTime, previousSendTime));
}

void ChatViewController::appendDataSource(const RecordList<ChatMsg>& messages)
{
    // The time of each new row is judged against the row above it, starting with the last one
    // already shown. Messages that are skipped do not move `previous`: if the second of three
    // belongs elsewhere, the third is compared with the first.
    std::optional<int64_t> previous;
    if (!m_chatMsgDataSource.empty())
        previous = m_chatMsgDataSource.back()->chatMsg->sendTime;
    for (const auto& message : messages) {
        if (!message || !chatMsgBelongsToConversation(*message, m_receiverType, m_receiverId))
            continue;
        // The service may deliver a message again (a repeated fetch); a row
        // already shown stays the only one.
        if (message->msgId != 0 && findRow(message->msgId) != m_chatMsgDataSource.end())
            continue;
        auto row = rowForMessage(message, previous);
        previous = message->sendTime;
        m_chatMsgDataSource.push_back(row);
        // Appending to both lists in the same pass keeps the viewer's pictures in the order of the
        // chat.
        if (row->isListedPicture())
            m_photoModelArray.push_back(row);
    }
}

std::vector<std::shared_ptr<ChatMsgModel>>::iterator ChatViewController::findRow(int64_t msgId)
{
    // A linear search that returns the end iterator when no row has the id. The iterator is good
    // only until the list next grows or shrinks, so callers use it at once and search again after
    // a change.
    return std::find_if(m_chatMsgDataSource.begin(), m_chatMsgDataSource.end(),
        [msgId](const auto& row) { return row->chatMsg && row->chatMsg->msgId == msgId; });
}

void ChatViewController::removeFromPhotos(const ChatMsgModel* row)
{
    // Matches the row object and not a message id, so it works for a picture that is still being
    // sent and does nothing for rows that are not in the list.
    std::erase_if(m_photoModelArray, [row](const auto& photo) { return photo.get() == row; });
}

void ChatViewController::scrollToBottom()
{
    if (!m_tableView || m_chatMsgDataSource.empty())
        return;
    // The index of the last row is the size less one, which is why an empty list returns above.
    const auto last = static_cast<int64_t>(m_chatMsgDataSource.size()) - 1;
    m_tableView->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(last, 0), platform::UITableViewScrollPosition::Bottom, false);
}

void ChatViewController::layoutTableAboveKeyboard(double keyboardHeight)
{
    if (!m_tableView || !m_toolView)
        return;
    CGRect table = m_tableView->frame();
    // The bar keeps its height and the table takes what is left: in a view 504 high with a
    // keyboard of 216 and a bar of 44, the table gets 244 and the bar starts at 244. The floor of
    // 0 keeps the height from going negative when keyboard and bar need more than the view has.
    table.size.height = std::max(0.0, view()->bounds().height() - keyboardHeight - m_toolView->frame().height());
    m_tableView->setFrame(table);
    CGRect bar = m_toolView->frame();
    bar.origin.y = table.maxY();
    m_toolView->setFrame(bar);
}

void ChatViewController::keyboardWillShow(const platform::Notification& notification)
{
    const CGRect keyboard = platform::keyboardFrameFromUserInfo(notification.userInfo, platform::UIKeyboardFrameEndUserInfoKey);
    // The notification may carry no duration; the platform's usual one is used then, so the bar
    // still moves with an animation.
    const double duration = notification.userInfo.contains(platform::UIKeyboardAnimationDurationUserInfoKey)
        ? notification.userInfo.at(platform::UIKeyboardAnimationDurationUserInfoKey).get<double>()
        : platform::UIKeyboard::kAnimationDuration;
    platform::UIViewAnimation::animateWithDuration(duration, 0, 0, [&] { layoutTableAboveKeyboard(keyboard.height()); });
    scrollToBottom();
    // The frame is kept because the input can grow while the keyboard is up, and that callback
    // brings no keyboard height of its own.
    m_keyBoardFrame = keyboard;
}

void ChatViewController::keyboardWillHide(const platform::Notification&)
{
    platform::UIViewAnimation::performWithoutAnimation([&] { layoutTableAboveKeyboard(0); });
}

void ChatViewController::hideIndicator()
{
    m_indicatorHeader.reset();
    if (m_tableView)
        m_tableView->setTableHeaderView(nullptr);
}

// --- Table ---------------------------------------------------------------------

namespace {

// The conversation's pictures as the photo viewer reads them: full
// pictures and grid thumbnails of the same addresses.
class ChatPhotoSource : public ZoviPhotoBrowserDelegate {
public:
    // The two lists are filled in pairs, so one index names the same picture in both. An index
    // past the end is answered with null.
    std::vector<ZoviPhotoPtr> photos;
    std::vector<ZoviPhotoPtr> thumbs;
    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return photos.size(); }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override
    {
        return index < photos.size() ? photos[index] : nullptr;
    }
    bool providesThumbPhotos() const override { return true; }
    ZoviPhotoPtr photoBrowserThumbPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override
    {
        return index < thumbs.size() ? thumbs[index] : nullptr;
    }
};

}

void ChatViewController::showPicture(const std::shared_ptr<ChatMsgModel>& row)
{
    auto source = std::make_shared<ChatPhotoSource>();
    // The start index counts only pictures that are really listed. If the chat has four and the
    // first has no usable address, a tap on the third opens index 1. It stays empty when the
    // tapped picture itself is left out, and then no viewer opens.
    std::optional<std::uint64_t> start;
    for (const auto& picture : m_photoModelArray) {
        if (!picture->chatMsg)
            continue;
        // Scale rule 0 is asked for the full picture and rule 4 for the grid thumbnail.
        auto address = chatImageAddress(picture->chatMsg->content, 0);
        auto thumb = chatImageAddress(picture->chatMsg->content, 4);
        // A picture still being sent has no address yet; one elsewhere is
        // not fetched.
        if (!address || !thumb)
            continue;
        if (picture == row)
            start = source->photos.size();
        source->photos.push_back(ZoviPhoto::photoWithURL(*address));
        source->thumbs.push_back(ZoviPhoto::photoWithURL(*thumb));
    }
    auto navigation = navigationController();
    if (!start || !navigation)
        return;
    m_photoSource = source;
    auto browser = ZoviPhotoBrowser::create(source);
    browser->setDisplayActionButton(true);
    browser->setZoomPhotosToFill(false);
    browser->setEnableSwipeToDismiss(true);
    browser->setCurrentPhotoIndex(*start);
    navigation->pushViewController(browser, true);
}

int64_t ChatViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_chatMsgDataSource.size());
}

std::shared_ptr<UITableViewCell> ChatViewController::tableViewCellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath)
{
    std::shared_ptr<ChatMsgModel> row;
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_chatMsgDataSource.size()))
        row = m_chatMsgDataSource[static_cast<size_t>(indexPath.row)];
    // Each side has its own reuse identifier, so a cell built for the right is never handed out
    // for a message on the left. An index outside the list counts as the left side and passes a
    // null row on.
    const bool isMine = row && row->isMine;
    const char* identifier = isMine ? "ChatMsgRightCell" : "ChatMsgLeftCell";
    auto cell = std::dynamic_pointer_cast<ChatMsgCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = std::make_shared<ChatMsgCell>(platform::UITableViewCellStyle::Default, identifier, isMine);
    // The delegate and the callbacks are set on reused cells too, and they replace what the cell
    // held. Each one takes the screen weakly, because the screen owns the table and through it the
    // cells.
    cell->setDelegate(std::weak_ptr<ChatMsgCellDelegate>(self()));
    std::weak_ptr<ChatViewController> weak = self();
    cell->playCurrentChatMsgVoiceBlock = [weak](const std::shared_ptr<ChatMsgModel>& tapped) {
        if (auto screen = weak.lock())
            screen->playCurrentChatMsgVoice(tapped);
    };
    cell->playVideoBlock = [weak](const std::string& videoURL, const std::string& content) {
        if (auto screen = weak.lock())
            screen->playVideo(videoURL, content);
    };
    cell->openShareCardBlock = [weak](const std::string& action, int64_t contentId, const std::string& shareUrl) {
        if (auto screen = weak.lock())
            screen->openShareCard(action, contentId, shareUrl);
    };
    cell->hideStateHighlightedControl = [weak] {
        if (auto screen = weak.lock())
            screen->restoreHighlights();
    };
    cell->configureCell(row, currentUserId());
    return cell;
}

double ChatViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // The table can ask with an index the list no longer has; it gets height 0 and the list is not
    // read out of bounds.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_chatMsgDataSource.size()))
        return 0;
    const bool isLast = indexPath.row == static_cast<int64_t>(m_chatMsgDataSource.size()) - 1;
    return ChatMsgCell::heightForCellWithModel(*m_chatMsgDataSource[static_cast<size_t>(indexPath.row)], isLast);
}

void ChatViewController::scrollViewDidScroll(UIScrollView& scrollView)
{
    // Older stored messages are asked for at the very top, one page at a
    // time; without rows there is no message to page back from.
    if (m_noMoreRecord || m_loadingOld || scrollView.contentOffset().y != 0 || m_chatMsgDataSource.empty())
        return;
    // The flag goes up before the request, because the table can report offset 0 many times while
    // the answer is on its way. didLoadOldChatMsg takes it down again, also for an empty page. The
    // id of the top row tells the service where to page back from.
    m_loadingOld = true;
    CloudManager::sharedInstance().asyncLoadOldChatMsg(m_receiverType, m_receiverId, m_chatMsgDataSource.front()->chatMsg->msgId);
}

void ChatViewController::scrollViewWillBeginDragging(UIScrollView&)
{
    view()->endEditing(true);
    // Dragging ends a long press's highlight.
    restoreHighlights();
}

void ChatViewController::restoreHighlights()
{
    // Only cells on screen are reached, which is enough because the highlight belongs to a cell
    // and not to a row.
    for (const auto& visible : m_tableView->visibleCells())
        if (auto cell = std::dynamic_pointer_cast<ChatMsgCell>(visible))
            cell->restoreHighlight();
}

// --- Service events --------------------------------------------------------------

void ChatViewController::didLoadOldChatMsg(const RecordList<ChatMsg>& messages)
{
    m_loadingOld = false;
    // An empty page is the only sign here that the history is finished. Paging stops for good and
    // the header goes; a short page does not stop it.
    if (messages.empty()) {
        m_noMoreRecord = true;
        hideIndicator();
        return;
    }
    // The page comes newest first; rows are built oldest first, each timed
    // against the older one above it.
    std::vector<std::shared_ptr<ChatMsgModel>> rows;
    // The first row built is the oldest and has no neighbour, so its time shows.
    std::optional<int64_t> previous;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        const auto& message = *it;
        if (!message || !chatMsgBelongsToConversation(*message, m_receiverType, m_receiverId))
            continue;
        if (message->msgId != 0 && findRow(message->msgId) != m_chatMsgDataSource.end())
            continue;
        rows.push_back(rowForMessage(message, previous));
        previous = message->sendTime;
    }
    if (rows.empty())
        return;
    CGPoint offset = m_tableView->contentOffset();
    std::vector<std::shared_ptr<ChatMsgModel>> newPhotos;
    std::vector<NSIndexPath> inserted;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Each inserted row pushes the content down, so the offset grows by the same height. If
        // two rows of 60 and 80 points go in while the offset is 0, it becomes 140 and the
        // messages the user was reading stay where they were. None of these rows is the last of
        // the chat, hence false for the height.
        offset.y += ChatMsgCell::heightForCellWithModel(*rows[i], false);
        if (rows[i]->isListedPicture())
            newPhotos.push_back(rows[i]);
        inserted.push_back(NSIndexPath::indexPathForRow(static_cast<int64_t>(i), 0));
    }
    // Both lists take the page at the front in chat order. They change before the table is told,
    // because the table reads its row count and heights from the first list.
    m_chatMsgDataSource.insert(m_chatMsgDataSource.begin(), rows.begin(), rows.end());
    m_photoModelArray.insert(m_photoModelArray.begin(), newPhotos.begin(), newPhotos.end());
    m_tableView->beginUpdates();
    m_tableView->insertRowsAtIndexPaths(inserted, platform::UITableViewRowAnimation::None);
    m_tableView->endUpdates();
    // The offset is set without animation and after the insertion, so the move that makes up for
    // the new rows is not seen as a scroll.
    m_tableView->setContentOffset(offset, false);
}

void ChatViewController::didReceiveNewChatMsg(const RecordList<ChatMsg>& messages)
{
    // Messages without a mark are gathered and added at the end, after the marked ones have
    // changed rows already shown. A deleted or revoked message that has no row here is dropped and
    // gets none.
    RecordList<ChatMsg> fresh;
    for (const auto& message : messages) {
        if (!message)
            continue;
        if (message->deleted) {
            if (auto row = findRow(message->msgId); row != m_chatMsgDataSource.end()) {
                // The viewer's entry goes first, as erasing the row makes the iterator unusable.
                removeFromPhotos(row->get());
                m_chatMsgDataSource.erase(row);
            }
        } else if (message->messageRevoked) {
            if (auto row = findRow(message->msgId); row != m_chatMsgDataSource.end()) {
                removeFromPhotos(row->get());
                (*row)->chatMsg = message;
            }
        } else {
            fresh.push_back(message);
        }
    }
    // Counted after the deletions, so that they cannot hide an arrival: with 10 rows, one deleted
    // and one new, 9 grows to 10 and the table scrolls. A batch that only deletes or revokes
    // leaves the reader's position alone.
    const size_t before = m_chatMsgDataSource.size();
    appendDataSource(fresh);
    m_tableView->reloadData();
    if (m_chatMsgDataSource.size() > before)
        scrollToBottom();
}

void ChatViewController::didRevokeChatMsg(const std::shared_ptr<ChatMsg>& message)
{
    if (!message)
        return;
    auto row = findRow(message->msgId);
    if (row == m_chatMsgDataSource.end())
        return;
    // The row keeps its place and only gets another message, so the photo list, which was filled
    // when the row was added, has to be corrected by hand.
    removeFromPhotos(row->get());
    (*row)->chatMsg = message;
    m_tableView->reloadData();
}

void ChatViewController::didDeleteChatMsg(const std::shared_ptr<ChatMsg>& message)
{
    if (!message)
        return;
    auto row = findRow(message->msgId);
    if (row == m_chatMsgDataSource.end())
        return;
    // A deleted picture leaves the viewer's list too.
    removeFromPhotos(row->get());
    m_chatMsgDataSource.erase(row);
    m_tableView->reloadData();
}

void ChatViewController::didUpdateUserCards(const std::vector<int64_t>& userIds)
{
    // A person renamed (or with a new picture) reads so on every bubble, as
    // the rows built from now on do.
    bool changed = false;
    for (const auto& row : m_chatMsgDataSource) {
        // The user's own rows are skipped, as are rows whose sender is not among the changed ids.
        if (row->isMine || !row->chatMsg || std::find(userIds.begin(), userIds.end(), row->chatMsg->senderId) == userIds.end())
            continue;
        // A card that cannot be found leaves the old name and picture on the row, so a failed
        // lookup never blanks a bubble.
        if (auto sender = SimpleUserModel::getSimpleUserModel(row->chatMsg->senderId)) {
            row->takeSender(*sender);
            changed = true;
        }
    }
    // One reload after the loop serves all changed rows; with no change the table is left alone.
    if (changed && m_tableView)
        m_tableView->reloadData();
}

void ChatViewController::checkToolViewEnable()
{
    // The bar stays on unless a record says otherwise. It is turned off only for a class group
    // whose class is among the account's and whose school has a CLASS_GROUP record with `open`
    // other than 1; a missing record means on.
    bool enabled = true;
    if (static_cast<ChatReceiverType>(m_receiverType) == ChatReceiverType::ClassGroup && m_accountInfo) {
        // The class's school comes from the account's classes, which the
        // device keeps; the switch is the school's.
        for (const auto& cls : m_accountInfo->classes) {
            if (!cls || cls->classId != m_receiverId)
                continue;
            auto permission = DBManager::sharedInstance().loadTableFirstData<VipPermission>(
                { " where schoolId = ? and keyword = ?", { cls->schoolId, std::string("CLASS_GROUP") } });
            enabled = !permission || permission->open == 1;
            // The first class with this id decides, so later entries are not looked at.
            break;
        }
    }
    m_toolView->setChatToolViewEnable(enabled);
    if (!enabled)
        platform::UIAlertView::make(std::string("提示"), std::string("班级群已经关闭"), std::string("确定"))->show();
}

// --- Navigation bar and clearing ---------------------------------------------------

void ChatViewController::buildNavigationBar()
{
    // The title stays empty until the request answers, and the button on the right is added at
    // that point too. The kind of conversation is read when the answer comes.
    setTitle(std::string());
    std::weak_ptr<ChatViewController> weak = self();
    // The stored settings decide the mark whatever the request's outcome.
    CloudManager::sharedInstance().asyncRequestGetMuteNotifications([weak](OptionalRecordList<MuteNotification>, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen)
            return;
        const auto kind = static_cast<ChatReceiverType>(screen->m_receiverType);
        if (kind == ChatReceiverType::Private) {
            auto peer = SimpleUserModel::getSimpleUserModel(screen->m_receiverId);
            screen->setTitle(peer ? peer->userName : std::string());
            screen->navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("清空", [weak](platform::UIControl&) {
                if (auto chat = weak.lock())
                    chat->deleteChatHistory();
            }));
            return;
        }
        const char* keyword = kind == ChatReceiverType::TeacherGroup ? "TEACHER_GROUP" : "CLASS_GROUP";
        screen->setTitle(kind == ChatReceiverType::TeacherGroup ? "老师群" : "班级群");
        // The keyword is looked for anywhere in the stored text and the first match is taken. With
        // no match the record is null and the group counts as not muted.
        screen->m_muteModel = DBManager::sharedInstance().loadTableFirstData<MuteNotification>(
            { " where keyword like ?", { std::string("%") + keyword + "%" } });
        screen->m_titleMuted = screen->m_muteModel && screen->m_muteModel->value == "TRUE";
        screen->showGroupTitle();
        screen->navigationItem().setRightBarButtonItem(
            platform::UIBarButtonItem::withImage(platform::UIImage::imageNamed("contact_face_group_icon"), [weak](platform::UIControl&) {
                if (auto chat = weak.lock())
                    chat->jumpToMemberList();
            }));
    });
}

void ChatViewController::switchMuteValue(bool muted)
{
    // Changes the loaded record and the title mark but writes nothing to the store. A group
    // without a record still gets its mark changed through the separate flag.
    if (m_muteModel)
        m_muteModel->value = muted ? "TRUE" : "FALSE";
    m_titleMuted = muted;
    showGroupTitle();
}

// A group's title carries the muted mark beside its name.
void ChatViewController::showGroupTitle()
{
    auto title = ChatNavTitleView::make();
    title->setNotPush(m_titleMuted);
    title->setTitle(static_cast<ChatReceiverType>(m_receiverType) == ChatReceiverType::TeacherGroup ? "老师群" : "班级群");
    navigationItem().titleView = title;
}

void ChatViewController::jumpToMemberList()
{
    auto members = ScreenRegistry::shared().instantiate("GroupMemberListViewController", { { "type", m_receiverType } });
    if (auto info = std::dynamic_pointer_cast<GroupMemberListViewController>(members)) {
        std::weak_ptr<ChatViewController> weak = self();
        // The member list gets the same mute record this screen uses. Its two callbacks act on
        // this screen, which stays below it in the navigation stack, and do nothing if the chat is
        // gone.
        info->setModel(m_muteModel);
        info->deleteChatHistory = [weak](int64_t) {
            if (auto chat = weak.lock())
                chat->doDeleteChatHistory();
        };
        info->switchMuteValue = [weak](bool muted) {
            if (auto chat = weak.lock())
                chat->switchMuteValue(muted);
        };
    }
    if (auto navigation = navigationController(); navigation && members)
        navigation->pushViewController(members, true);
}

void ChatViewController::member() { pushClassMembersScreen(*this); }

void ChatViewController::deleteChatHistory()
{
    auto alert = platform::UIAlertView::make(std::nullopt, std::string("确定清除吗？"), std::string("否"));
    alert->addButtonWithTitle("是");
    std::weak_ptr<ChatViewController> weak = self();
    alert->setDidDismissBlock([weak](platform::UIAlertView&, long index) {
        // Index 0 is the cancel button "否" and 1 is the added "是", so any other way of dismissing
        // keeps the history.
        if (auto screen = weak.lock(); screen && index == 1)
            screen->doDeleteChatHistory();
    });
    alert->show();
}

void ChatViewController::doDeleteChatHistory()
{
    auto& db = DBManager::sharedInstance();
    auto& manager = CloudManager::sharedInstance();
    // Messages the store kept would come back on the next visit, so a
    // refused delete leaves the screen as it was and says so.
    bool cleared = true;
    switch (static_cast<ChatReceiverType>(m_receiverType)) {
    case ChatReceiverType::ClassGroup:
    case ChatReceiverType::TeacherGroup:
        // The menu's count and last message are reset only after the store has deleted the rows,
        // so the menu never shows an empty chat whose messages are still kept.
        cleared = db.cleanTableData<ChatMsg>({ " where receiverType = ? and receiverId = ?", { m_receiverType, m_receiverId } });
        if (cleared)
            manager.resetClassGroupMenuTipCountLastMsg(
                m_receiverType == static_cast<int64_t>(ChatReceiverType::ClassGroup) ? kChatMenuClassGroup : kChatMenuTeacherGroup, nullptr);
        break;
    case ChatReceiverType::Private:
        // A private chat is stored in both directions, so the query takes messages to the peer and
        // from the peer, by the same rule as chatMsgBelongsToConversation.
        cleared = db.cleanTableData<ChatMsg>({ " where receiverType = ? and (receiverId = ? or senderId = ?)", { m_receiverType, m_receiverId, m_receiverId } });
        if (cleared)
            manager.resetPeerChatMenuTipCount(m_receiverId, nullptr);
        break;
    }
    if (!cleared) {
        HudHelper::showMessage(kChatHistoryNotCleared, view());
        return;
    }
    // The lists are emptied together; a picture left in the second one would still turn up in the
    // photo viewer.
    m_chatMsgDataSource.clear();
    m_photoModelArray.clear();
    m_tableView->reloadData();
}

// --- Sending ---------------------------------------------------------------------

void ChatViewController::sendTextMsg(const std::string& text)
{
    // Only the type and the text are set here. The time and the receiver are filled in by
    // appendSendingRow, the common step for all four kinds of message.
    auto message = std::make_shared<ChatMsg>();
    message->contentType = kChatTextContent;
    message->content = text;
    appendSendingRow(message, std::nullopt);
}

void ChatViewController::sendPicture(const platform::UIImagePtr& image)
{
    auto bytes = UIImageExpand::scaleImageToData(image, kChatPictureLimit);
    if (!bytes)
        return;
    auto message = std::make_shared<ChatMsg>();
    message->contentType = kChatScreenPictureContent;
    // The scaled bytes travel in the row's local data and the message's content is left unset, so
    // the bubble can show the picture before the service has given it an address.
    appendSendingRow(message, std::string(bytes->begin(), bytes->end()));
}

void ChatViewController::sendAssets(const std::vector<std::shared_ptr<platform::ALAsset>>& assets)
{
    std::weak_ptr<ChatViewController> weak = self();
    // The block gets its own copy of the list, so the caller's list may go away while pictures are
    // being scaled.
    platform::dispatchAsyncGlobal([weak, assets] {
        for (const auto& asset : assets) {
            auto picture = UIImageExpand::scaleImageFromALAsset(asset, kChatPictureLimit);
            if (!picture)
                continue;
            // The background loop waits here until the main thread has added the row. Pictures
            // therefore appear in the order they were chosen, and the next one is scaled only
            // after the last was handed over.
            platform::dispatchSyncMain([weak, picture] {
                if (auto screen = weak.lock())
                    screen->sendPicture(picture);
            });
        }
    });
}

void ChatViewController::showPictureSource()
{
    std::weak_ptr<ChatViewController> weak = self();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::string("拍一张"), { "从手机相册选择", "微视频" }, std::string("取消"),
        [weak](platform::UIActionSheet&, long index) {
            if (auto screen = weak.lock())
                screen->pictureSourceClickedButtonAtIndex(index);
        });
    sheet->showInView(view());
}

void ChatViewController::pictureSourceClickedButtonAtIndex(long index)
{
    // The index follows the order on the sheet: 0 takes a photo, 1 opens the album, 2 records a
    // video. Cancel falls to the default and does nothing.
    switch (index) {
    case 0: {
        if (!MyHelper::hasPermissionForCapture())
            return;
        auto picker = std::make_shared<platform::UIImagePickerController>();
        picker->setDelegate(std::weak_ptr<platform::UIImagePickerControllerDelegate>(self()));
        // On a device without a camera the same picker opens on the photo library.
        picker->setSourceType(platform::UIImagePickerController::isSourceTypeAvailable(platform::UIImagePickerControllerSourceType::Camera)
                ? platform::UIImagePickerControllerSourceType::Camera
                : platform::UIImagePickerControllerSourceType::PhotoLibrary);
        presentViewController(picker, true);
        break;
    }
    case 1:
        if (!MyHelper::hasPermissionForPhotoGallery())
            return;
        // The limit is a field of the shared album code and has to be set before the chooser
        // opens.
        maxSeletedCount = 9;
        chooseFromPhotos();
        break;
    case 2:
        if (!MyHelper::hasPermissionForCapture() || !MyHelper::hasRecordPermission())
            return;
        AudioBookPause::pauseCurrentAudio();
        if (auto recorder = ScreenRegistry::shared().instantiate("LumoRecordVideoViewController"); recorder && navigationController()) {
            if (auto handBack = std::dynamic_pointer_cast<LumoRecordVideoHandBack>(recorder)) {
                std::weak_ptr<ChatViewController> weak = self();
                handBack->lumoRecordVideoCompateBlock = [weak](const std::string& videoURL, const std::string& thumbnailURL) {
                    if (auto screen = weak.lock())
                        screen->sendVideo(videoURL, thumbnailURL);
                };
            }
            navigationController()->pushViewController(recorder, false);
        }
        break;
    default:
        break;
    }
}

void ChatViewController::kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets)
{
    // The pictures are passed on before the base class handles the same event; the work itself
    // goes on in the background.
    sendAssets(assets);
    AlbumCommonViewController::kebz_imagePickerControllerDidSelectAssets(picker, assets);
}

void ChatViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
    const platform::UIImagePickerInfo& info)
{
    if (info.originalImage) {
        sendPicture(info.originalImage);
        // A photo just taken is also kept in the album; the outcome does not matter.
        if (picker.sourceType() == platform::UIImagePickerControllerSourceType::Camera && info.originalImage->bitmap)
            platform::ALAssetsLibrary().writeImageToSavedPhotosAlbum(*info.originalImage->bitmap, [](const std::string&, const std::optional<platform::NSError>&) { });
    }
    // The picker is closed even when it brought no image, otherwise the user would be left on it.
    picker.dismissViewControllerAnimated(true);
}

void ChatViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

void ChatViewController::appendSendingRow(const std::shared_ptr<ChatMsg>& message, std::optional<std::string> data)
{
    message->sendTime = static_cast<int64_t>(DateHelper::changeTime(DateHelper::currentTime()));
    message->receiverType = m_receiverType;
    message->receiverId = m_receiverId;

    // Read before the new row is added; afterwards the last row would be the new one and the gap
    // always 0.
    std::optional<int64_t> previous;
    if (!m_chatMsgDataSource.empty())
        previous = m_chatMsgDataSource.back()->chatMsg->sendTime;
    std::optional<SimpleUserModel> sender;
    if (m_accountInfo && m_accountInfo->userProfile)
        sender = chatSenderFromProfile(*m_accountInfo->userProfile);
    // Without a loaded profile the row gets a blank card and is still sent. It is marked as the
    // user's own whatever the card says.
    auto row = convertModel(message, sender ? &*sender : nullptr, true, chatMsgHidesTime(message->sendTime, previous));
    row->sendState = ChatSendState::Sending;
    row->data = std::move(data);
    m_chatMsgDataSource.push_back(row);
    if (row->isListedPicture())
        m_photoModelArray.push_back(row);
    // Only the new row and the one it follows are measured again: the last
    // row is the taller one, so the row that was last gives up its height.
    const auto last = static_cast<int64_t>(m_chatMsgDataSource.size()) - 1;
    // Both changes go into one update. With three rows before the send, the new row is inserted at
    // index 3 and row 2 is measured again; in an empty chat there is no row above to reload.
    m_tableView->beginUpdates();
    if (last > 0)
        m_tableView->reloadRowsAtIndexPaths({ NSIndexPath::indexPathForRow(last - 1, 0) }, platform::UITableViewRowAnimation::None);
    m_tableView->insertRowsAtIndexPaths({ NSIndexPath::indexPathForRow(last, 0) }, platform::UITableViewRowAnimation::None);
    m_tableView->endUpdates();
    scrollToBottom();
    // Sending is the last step, because the answer looks the row up in the list and reloads it in
    // the table. It must find it there however soon it comes.
    sendMsg(row);
}

void ChatViewController::sendMsg(const std::shared_ptr<ChatMsgModel>& row)
{
    if (!row || !row->chatMsg)
        return;
    // Videos take their own way, since the message holds only a local address and the file has to
    // be read first.
    if (row->chatMsg->contentType == kChatScreenVideoContent) {
        sendVideoMsg(row);
        return;
    }
    std::weak_ptr<ChatViewController> weak = self();
    // The request keeps neither the screen nor the row alive. If the history is cleared before the
    // answer, the row is gone, finishSend gets null and nothing is drawn.
    std::weak_ptr<ChatMsgModel> weakRow = row;
    CloudManager::sharedInstance().asyncSendChatMessage(row->chatMsg, row->data.value_or(std::string()),
        [weak, weakRow](std::shared_ptr<ChatMsg> stored) {
            if (auto screen = weak.lock())
                screen->finishSend(weakRow.lock(), std::move(stored));
        });
}

void ChatViewController::finishSend(const std::shared_ptr<ChatMsgModel>& row, std::shared_ptr<ChatMsg> stored)
{
    if (!row)
        return;
    if (stored) {
        // The stored message replaces the local one, and from then on the row is found by the
        // stored id when it is revoked or deleted. A failed row keeps its own message and data,
        // which is what a second try sends.
        row->chatMsg = std::move(stored);
        row->sendState = ChatSendState::Sent;
    } else {
        row->sendState = ChatSendState::Failed;
    }
    reloadRow(row);
}

void ChatViewController::reloadRow(const std::shared_ptr<ChatMsgModel>& row)
{
    // The row sent is nearly always the last one: look from the bottom.
    auto found = std::find(m_chatMsgDataSource.rbegin(), m_chatMsgDataSource.rend(), row);
    if (found == m_chatMsgDataSource.rend())
        return;
    // Turns the reverse position into a forward index: in a list of five, a match on the last row
    // is 5 steps from the reverse end, which gives 4.
    const auto index = static_cast<int64_t>(std::distance(found, m_chatMsgDataSource.rend())) - 1;
    m_tableView->reloadRowsAtIndexPaths({ NSIndexPath::indexPathForRow(index, 0) }, platform::UITableViewRowAnimation::None);
}

// The video's bytes are read off the main thread (a minute of video is
// megabytes); a file gone meanwhile fails the row like a lost send.
void ChatViewController::sendVideoMsg(const std::shared_ptr<ChatMsgModel>& row)
{
    std::weak_ptr<ChatViewController> weak = self();
    std::weak_ptr<ChatMsgModel> weakRow = row;
    auto message = row->chatMsg;
    // The path and the thumbnail are taken from the row here on the main thread, so the background
    // block never reads a row that the main thread may be changing.
    auto path = chatLocalFilePath(message->content);
    std::string thumb = row->data.value_or(std::string());
    platform::dispatchAsyncGlobal([weak, weakRow, message, path, thumb = std::move(thumb)]() mutable {
        auto video = path ? platform::readFileContents(*path) : std::nullopt;
        platform::dispatchAsyncMain([weak, weakRow, message, video = std::move(video), thumb = std::move(thumb)]() mutable {
            auto screen = weak.lock();
            if (!screen)
                return;
            // An address that is no local file, a failed read and an empty file all end the same
            // way: the row is marked failed and can be sent again.
            if (!video || video->empty()) {
                platform::NSLog("chat: the video to send cannot be read");
                screen->finishSend(weakRow.lock(), nullptr);
                return;
            }
            CloudManager::sharedInstance().asyncSendChatVideoMessage(message, std::move(*video), std::move(thumb),
                [weak, weakRow](std::shared_ptr<ChatMsg> stored) {
                    if (auto chat = weak.lock())
                        chat->finishSend(weakRow.lock(), std::move(stored));
                });
        });
    });
}

void ChatViewController::sendVideo(const std::string& videoURL, const std::string& thumbnailURL)
{
    auto videoPath = chatLocalFilePath(videoURL);
    auto thumbnailPath = chatLocalFilePath(thumbnailURL);
    // Both files must be local, and this is checked before any row exists. The user sees a message
    // and the chat stays unchanged.
    if (!videoPath || !thumbnailPath) {
        HudHelper::showTextMessag(kChatVideoUnreadable, view());
        return;
    }
    // Probing and reading leave the main thread; the row comes back to it.
    std::weak_ptr<ChatViewController> weak = self();
    platform::dispatchAsyncGlobal([weak, videoURL, videoPath = *videoPath, thumbnailPath = *thumbnailPath] {
        platform::NSError error;
        auto info = platform::probeVideo(videoPath, &error);
        auto thumbnail = platform::readFileContents(thumbnailPath);
        if (!info)
            platform::NSLog("chat: cannot read the recorded video: %s", error.localizedDescription.c_str());
        platform::dispatchAsyncMain([weak, videoURL, info, thumbnail = std::move(thumbnail)]() mutable {
            auto screen = weak.lock();
            if (!screen)
                return;
            // A row is added only for a video with a length above zero and a thumbnail with bytes
            // in it. The length test comes first because chatVideoSeconds would turn 0 into 1.
            if (!info || info->duration <= 0 || !thumbnail || thumbnail->empty()) {
                HudHelper::showTextMessag(kChatVideoUnreadable, screen->view());
                return;
            }
            auto message = std::make_shared<ChatMsg>();
            message->contentType = kChatScreenVideoContent;
            // The content holds the local address for now. sendVideoMsg reads the file from it, on
            // the first send as well as on a later try.
            message->content = videoURL;
            message->contentDuration = chatVideoSeconds(info->duration);
            screen->appendSendingRow(message, std::move(*thumbnail));
        });
    });
}

void ChatViewController::reSendChatMsg(const std::shared_ptr<ChatMsgModel>& row)
{
    // The row is already in the list, so only the request is repeated and no second bubble
    // appears.
    sendMsg(row);
}

void ChatViewController::hideKeyBoard()
{
    view()->endEditing(true);
}

void ChatViewController::didTapUserHeader(const std::shared_ptr<ChatMsgModel>& row)
{
    // User 0 is the blank card of an unknown sender, and there is no profile to open for it.
    if (!row || row->userId == 0)
        return;
    auto card = ScreenRegistry::shared().instantiate("ProfileCardHomeViewController",
        { { "userId", row->userId }, { "userType", row->userType }, { "picture", row->userPicture }, { "displayName", row->userName } });
    if (auto navigation = navigationController(); navigation && card)
        navigation->pushViewController(card, true);
}

void ChatViewController::openUrl(const std::string& address)
{
    auto link = chatLinkAddress(address);
    auto navigation = navigationController();
    // chatLinkAddress decides what counts as a web page. The log line leaves out the address,
    // which comes from a message.
    if (!link) {
        platform::NSLog("chat: not opening a link that is not a web address");
        return;
    }
    if (navigation)
        navigation->pushViewController(MyWebViewController::initWithAddress(*link), true);
}

void ChatViewController::playVideo(const std::string& videoURL, const std::string& content)
{
    auto player = ScreenRegistry::shared().instantiate("LumoVideoPlayViewController", { { "videoURL", videoURL }, { "content", content } });
    if (!player)
        return;
    // The player is shown over the chat inside a navigation controller of its own with the bar
    // hidden, so it does not join the chat's stack.
    auto wrapper = RootNavigationViewController::make(player);
    wrapper->setNavigationBarHidden(true, false);
    presentViewController(wrapper, false);
}

void ChatViewController::openShareCard(const std::string& action, int64_t contentId, const std::string& shareUrl)
{
    // The tapped card's values are packed into the form shareCardTarget expects, with the id as
    // text, so that one function decides what a card opens. This method only turns that decision
    // into a screen; a kind with no screen pushes nothing.
    ShareCardInfo card;
    card.shareNativeCall = std::make_shared<ShareNativeCall>();
    card.shareNativeCall->aciton = action;
    card.shareNativeCall->content = std::to_string(contentId);
    card.shareUrl = shareUrl;
    const ShareCardTarget target = shareCardTarget(card);
    auto& registry = ScreenRegistry::shared();
    platform::UIViewControllerPtr screen;
    using Kind = ShareCardTarget::Kind;
    switch (target.kind) {
    case Kind::TopicPost:
        screen = registry.instantiate("TopicPostViewController", { { "postId", target.contentId } });
        break;
    case Kind::BabyShow:
        screen = registry.instantiate("BabyShowDetailController", { { "showId", target.contentId } });
        break;
    case Kind::ClassPicture:
        screen = registry.instantiate("AlbumDetailViewController", { { "momentId", target.contentId }, { "isFromMsgNotVC", true } });
        break;
    case Kind::ClassAnnouncements:
        screen = registry.instantiate("ClassNoticeDetailController", { { "momentId", target.contentId }, { "isFromMsgNotVC", true } });
        break;
    case Kind::KinderArchive:
        screen = registry.instantiate("KindergartenDetailViewController", { { "schoolId", target.contentId } });
        break;
    case Kind::PictureBook:
        screen = registry.instantiate("BookDetailNewViewController", { { "bookId", target.contentId } });
        if (screen)
            screen->setTitle("绘本详情");
        break;
    case Kind::WebPage:
        screen = MyWebViewController::initWithAddress(target.address);
        break;
    case Kind::Nothing:
        break;
    }
    if (auto navigation = navigationController(); screen && navigation)
        navigation->pushViewController(screen, true);
}

// --- Voice: recording and sending ---------------------------------------------

void ChatViewController::startRecord()
{
    auto& helper = AudioHelper::sharedHelper();
    // The answer is kept for the whole hold, because the release, slide and cancel events still
    // arrive when permission was refused, and they must not touch a recorder that never started.
    m_hasVoicePermission = helper.requestRecordPermission();
    if (m_hasVoicePermission) {
        // A voice playing from the queue must not go on under the
        // recording: its delegate goes before it is stopped, so the stop
        // schedules no next voice.
        helper.recordAudio()->setDelegate({});
        helper.stopVoice();
        m_recordHUD = std::make_shared<RecordHUD>(CGRect(0, 0, 140, 140));
        m_recordHUD->showInView(view());
        helper.startRecord();
        // The helper is shared and can outlive this recording, so its level callback holds the
        // panel weakly.
        std::weak_ptr<RecordHUD> weakHUD = m_recordHUD;
        helper.setPeakPowerForChannel = [weakHUD](float level) {
            if (auto hud = weakHUD.lock())
                hud->setPeakPower(level);
        };
    }
    // Paused with or without permission, since the end of the hold resumes it in both cases,
    // through cancelRecord or sendVoiceMsg.
    AudioBookPause::pauseCurrentAudio();
}

void ChatViewController::pauseRecord()
{
    if (!m_hasVoicePermission)
        return;
    // The recording is only suspended; sliding back goes on with the same one. The panel changes
    // its text to match.
    AudioHelper::sharedHelper().pauseRecord();
    if (m_recordHUD)
        m_recordHUD->showMessageResumeRecord();
}

void ChatViewController::resumeRecord()
{
    if (!m_hasVoicePermission)
        return;
    AudioHelper::sharedHelper().resumeRecord();
    if (m_recordHUD)
        m_recordHUD->showMessagePauseRecord();
}

void ChatViewController::cancelRecord()
{
    if (m_hasVoicePermission) {
        std::weak_ptr<ChatViewController> weak = self();
        // The panel is let go only when it reports that it has finished closing. Until then the
        // field keeps it alive.
        if (m_recordHUD)
            m_recordHUD->cancelRecordCompled([weak](bool) {
                if (auto screen = weak.lock())
                    screen->m_recordHUD.reset();
            });
        auto& helper = AudioHelper::sharedHelper();
        // The level callback is removed before the recorder is stopped, so no more levels reach
        // the closing panel.
        helper.setPeakPowerForChannel = nullptr;
        helper.cancelRecord();
    }
    AudioBookPause::resumeCurrentAudio();
}

void ChatViewController::sendVoiceMsg()
{
    // A refused recording has nothing to send, but the audio book was paused at touch down and has
    // to go on.
    if (!m_hasVoicePermission) {
        AudioBookPause::resumeCurrentAudio();
        return;
    }
    std::weak_ptr<ChatViewController> weak = self();
    if (m_recordHUD)
        m_recordHUD->stopRecordCompled([weak](bool) {
            if (auto screen = weak.lock())
                screen->m_recordHUD.reset();
        });
    auto& helper = AudioHelper::sharedHelper();
    helper.setPeakPowerForChannel = nullptr;
    auto amr = helper.stopRecord();
    const int64_t duration = AudioHelper::durationWithData(amr ? std::optional<std::string_view>(*amr) : std::nullopt);
    // A press that produced no data, or a recording whose length comes out as 0, adds no row. The
    // panel closes and the audio book resumes all the same.
    if (amr && duration != 0) {
        auto message = std::make_shared<ChatMsg>();
        message->contentType = kChatScreenVoiceContent;
        message->contentDuration = duration;
        appendSendingRow(message, std::move(*amr));
    }
    AudioBookPause::resumeCurrentAudio();
}

// --- Voice: playback queue -----------------------------------------------------

void ChatViewController::playCurrentChatMsgVoice(const std::shared_ptr<ChatMsgModel>& row)
{
    if (!row || !row->chatMsg)
        return;
    AudioBookPause::pauseCurrentAudio();
    // A next voice may be waiting out its short delay; without this it would cut into the one just
    // tapped.
    cancelNextVoice();
    // Holds the queue. RecordStatus goes on to another voice only while this flag is false, so the
    // stops below, of the old voice or of the same one, cannot start a third.
    m_audioIsPlayed = true;
    auto& helper = AudioHelper::sharedHelper();
    if (m_currentPlayAudioModel && m_currentPlayAudioModel->chatMsg && m_currentPlayAudioModel->chatMsg->msgId == row->chatMsg->msgId
        && m_currentPlayAudioModel->isPlaying) {
        // A second tap on the playing voice stops it; the stop is handled
        // here once, so the player's own report is not taken again.
        RecordStatus(kRecordAudioStopped);
        helper.recordAudio()->setDelegate({});
        helper.stopVoice();
        return;
    }
    if (m_currentPlayAudioModel)
        updateCurrentVoiceCellState(m_currentPlayAudioModel, false);
    // A voice still playing reports its stop to this screen first, while
    // the queue is held: it is marked played, beeps, and nothing follows.
    helper.stopVoice();
    // The flag now takes its real value for the new voice. An unplayed one leaves it false, so the
    // voices after it may follow; replaying one already heard sets it to true and playback ends
    // with that voice.
    m_audioIsPlayed = row->chatMsg->audioIsRead != kAudioNotPlayed;
    m_currentPlayAudioModel = row;
    // The queue's time window is measured from this voice. playNextVoice does not move the mark as
    // it goes on.
    m_voiceTime = row->chatMsg->sendTime;
    std::weak_ptr<RecordAudioDelegate> delegate = std::static_pointer_cast<RecordAudioDelegate>(self());
    // Local bytes come first: a voice the user recorded in this visit plays from memory, also
    // while its send is running or has failed. Received rows have none and play by the address in
    // their content.
    if (row->data && !row->data->empty())
        helper.playVoiceWithData(*row->data, delegate);
    else
        helper.playVoice(row->chatMsg->content, delegate);
}

void ChatViewController::RecordStatus(int status)
{
    auto current = m_currentPlayAudioModel;
    if (status == kRecordAudioPlaying) {
        if (current)
            updateCurrentVoiceCellState(current, true);
        return;
    }
    // A voice that cannot be decoded only stops its animation. It is not marked as played, there
    // is no beep, and the queue goes no further.
    if (status == kRecordAudioDecodeError) {
        if (current)
            updateCurrentVoiceCellState(current, false);
        return;
    }
    if (current) {
        // Cleared on the row itself, because updateCurrentVoiceCellState changes nothing for a row
        // whose cell is off screen. Left set, the flag would make the next tap on this voice count
        // as a stop.
        current->isPlaying = false;
        if (current->chatMsg)
            current->chatMsg->audioIsRead = kAudioPlayed;
        updateCurrentVoiceCellState(current, false);
    }
    if (m_canContinuedPlay) {
        playBeep();
        // The queue goes on only after a voice from someone else that was unplayed when it
        // started. The short delay lets the beep be heard, and the early return leaves the audio
        // book paused for the voice to come.
        if (current && !current->isMine && !m_audioIsPlayed) {
            std::weak_ptr<ChatViewController> weak = self();
            std::weak_ptr<ChatMsgModel> weakRow = current;
            cancelNextVoice();
            m_nextVoiceTimer = platform::Timer::singleShot(kChatNextVoiceDelay, [weak, weakRow] {
                auto screen = weak.lock();
                auto row = weakRow.lock();
                // The row is held weakly during the delay. If it was deleted meanwhile, there is
                // no place to go on from and the queue ends.
                if (screen && row)
                    screen->playNextVoice(row);
            });
            return;
        }
    }
    AudioBookPause::resumeCurrentAudio();
}

void ChatViewController::playNextVoice(const std::shared_ptr<ChatMsgModel>& row)
{
    m_nextVoiceTimer.reset();
    // Nothing plays on off screen or under a recording that began
    // meanwhile. The helper's own recording flag is no guide: it stays set
    // after a recording is sent, so the recorder is asked.
    if (!row || !row->chatMsg || m_chatMsgDataSource.empty() || !m_canContinuedPlay
        || AudioHelper::sharedHelper().recordAudio()->hasRecording())
        return;
    // Searched afresh, because rows may have been added or removed during the delay.
    auto it = findRow(row->chatMsg->msgId);
    if (it == m_chatMsgDataSource.end())
        return;
    // Takes the first voice from others below this row, passing over texts, pictures and the
    // user's own voices. Only that one is considered: if it was already played, the queue ends
    // there even when unplayed voices follow.
    auto next = std::find_if(it + 1, m_chatMsgDataSource.end(), [](const auto& candidate) {
        return !candidate->isMine && candidate->chatMsg && candidate->chatMsg->contentType == kChatScreenVoiceContent;
    });
    if (next == m_chatMsgDataSource.end())
        return;
    const auto& found = *next;
    if (found->chatMsg->audioIsRead == kAudioNotPlayed) {
        // Measured from the tapped voice and not from the one before. With the tap at time 0, a
        // voice sent at 19,000,000 ms plays and the next one at 21,000,000 ms does not; exactly
        // 20,000,000 still plays.
        if (found->chatMsg->sendTime - m_voiceTime > kChatVoiceChainWindowMs) {
            m_audioIsPlayed = true;
            return;
        }
        // The current row changes before playback starts, since RecordStatus applies the player's
        // reports to whatever row stands here. The false flag keeps the queue going after this
        // voice.
        m_currentPlayAudioModel = found;
        m_audioIsPlayed = false;
        AudioHelper::sharedHelper().playVoice(found->chatMsg->content, std::static_pointer_cast<RecordAudioDelegate>(self()));
        return;
    }
    AudioBookPause::resumeCurrentAudio();
    m_audioIsPlayed = true;
}

void ChatViewController::cancelNextVoice()
{
    // The timer is stopped as well as released, so that its block cannot run later. Calling this
    // with no timer waiting does nothing.
    if (m_nextVoiceTimer)
        m_nextVoiceTimer->invalidate();
    m_nextVoiceTimer.reset();
}

void ChatViewController::updateCurrentVoiceCellState(const std::shared_ptr<ChatMsgModel>& row, bool isStart)
{
    if (!row || !row->chatMsg || !m_tableView)
        return;
    auto it = findRow(row->chatMsg->msgId);
    if (it == m_chatMsgDataSource.end())
        return;
    const auto index = static_cast<int64_t>(it - m_chatMsgDataSource.begin());
    // The table has a cell only for rows on screen. For any other row the method ends here and
    // changes neither the flag nor the animation.
    auto cell = std::dynamic_pointer_cast<ChatMsgCell>(m_tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(index, 0)));
    if (!cell)
        return;
    (*it)->isPlaying = isStart;
    // The list's own row becomes the current one, so later reports act on the object the table
    // draws.
    m_currentPlayAudioModel = *it;
    if (isStart)
        cell->startChatVoiceAnimating(*it);
    else
        cell->stopChatVoiceAnimating(*it);
}

void ChatViewController::playBeep()
{
    ++m_beepCount;
    // The player is made at the first beep and kept. If the sound cannot be loaded, the pointer
    // stays null, this beep is silent, and the next one tries again.
    if (!m_beepAudioPlayer) {
        platform::NSError error;
        m_beepAudioPlayer = platform::AVAudioPlayer::initWithContentsOfURL(appResourcePath("voicemsg_beep.mp3"), &error);
        if (!m_beepAudioPlayer)
            return;
        m_beepAudioPlayer->setVolume(0.5f);
        m_beepAudioPlayer->setNumberOfLoops(0);
        m_beepAudioPlayer->prepareToPlay();
    }
    m_beepAudioPlayer->play();
}

}
