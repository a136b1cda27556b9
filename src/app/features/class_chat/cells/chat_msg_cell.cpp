/*
 * Draws one chat message and answers the touches on it. configureCell clears what the reused cell
 * last showed, stores the row model, then shows either a revoked notice or one of five layouts,
 * sizes the content view from it and adds the send state. The layouts share the same bubble, label
 * and picture views, so each shows just what it needs after reset() has hidden them.
 * heightForCellWithModel computes the row height without a cell and has to follow changes in the
 * layouts. Taps and menu actions read the stored model and leave through the delegate, the blocks
 * or shared services.
 */
#include "app/features/class_chat/cells/chat_msg_cell.h"

#include "app/features/class_chat/chat_address.h"

#include "app/common/phone/dial.h"

#include "service/cloud_manager.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_resized.h"
#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/store/db_manager.h"

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/timer.h"
#include "platform/media/assets_library.h"
#include "platform/media/file_download.h"
#include "platform/media/image_codec.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/localized.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <span>

namespace sprout {

namespace {

// The values of ChatMsg::contentType that the switches here know; a message with another value
// shows its sender but no content.
enum ChatCellContent : int64_t { kChatText = 1, kChatPicture = 2, kChatVoice = 3, kChatVideo = 4, kChatShareCard = 5 };
constexpr int64_t kChatAudioUnread = 2;

// Space kept at the side for the sender's picture: it ends 50 points from the edge, which leaves a
// gap of 5.
constexpr double kBubbleInset = 55;
constexpr double kBubbleTop = 19;
constexpr double kBubbleMinWidth = 66;
constexpr double kNameHeight = 21;
constexpr double kTimeHeight = 20;
// The voice lengths a bubble shows, in seconds. A recording is sent only
// from its first whole second; a minute (3000 frames of 20 ms) is the
// longest whose bubble, two points wider a second, still fits between the
// senders' pictures on the narrowest screen. What a server hands beyond them (a
// negative length, one of years) is shown at the bound, as no recording
// could have it.
constexpr int64_t kChatVoiceShortestShown = 1;
constexpr int64_t kChatVoiceLongestShown = 60;

double chatScreenWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }

// Text measured as the bubbles measure it: at most 180 points of a
// 320-point screen wide.
CGSize measureChatText(const std::string& text, int64_t fontSize)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(chatScreenWidth() * 180 / 320), fontSize);
}

// The 12 must match the font size in styleChatNotice, and 200 caps the width; the callers size
// their labels from the result.
CGSize measureChatNotice(const std::string& text) { return MyHelper::textFrameWithString(text, 200, 12); }

void styleChatNotice(UILabel& label)
{
    label.setFont(UIFont::systemFontOfSize(12));
    label.setTextAlignment(NSTextAlignment::Center);
    label.setTextColor(UIColor::whiteColor());
    label.setBackgroundColor(UIColor::rgb(189, 189, 189, 0.6));
    label.layer().cornerRadius = 5;
    label.setClipsToBounds(true);
}

// The row's own bytes as a picture (a row still being sent).
UIImagePtr chatLocalImage(const std::optional<std::string>& data)
{
    if (!data || data->empty())
        return nullptr;
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size());
    auto decoded = platform::decodeImage(bytes);
    if (!decoded)
        return nullptr;
    return UIImage::imageWithImage(std::move(decoded).value());
}

std::string chatVoiceDurationText(int64_t seconds) { return std::to_string(seconds) + "''"; }

// A bubble picture made stretchable, or the plain named one when it has no
// picture to stretch.
UIImagePtr chatBubbleImage(std::string_view name)
{
    auto image = UIImageResized::resizedImageWithName(name);
    return image ? image : UIImage::imageNamed(std::string(name));
}

// Where a saved video is kept: the caches folder "videos", named after the
// message content with every "/" made "_" and ".mp4" at the end, as the
// video player keeps its copies, so either finds the other's. None for a
// content that cannot name a file.
std::optional<std::filesystem::path> chatVideoCacheFile(const std::string& content)
{
    // "chat/12/a" becomes "chat_12_a.mp4", a single path component inside the folder.
    std::string name = content;
    std::replace(name.begin(), name.end(), '/', '_');
    if (!name.ends_with(".mp4"))
        name += ".mp4";
    // The length is checked on the finished name, 255 bytes being a usual limit for a file name.
    // The other tests look at the content, since the name already ends in ".mp4" here and is never
    // empty.
    if (content.empty() || content == "." || content == ".." || name.size() > 255
        || std::any_of(content.begin(), content.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return std::nullopt;
    return platform::cachesDirectory() / "videos" / name;
}

}

ChatVoiceIcon::~ChatVoiceIcon()
{
    // The run loop would otherwise keep the timer firing after the icon is gone, with nothing to
    // draw.
    if (m_timer)
        m_timer->invalidate();
}

void ChatVoiceIcon::setStillImage(UIImagePtr image)
{
    m_still = std::move(image);
    if (!isAnimating())
        setImage(m_still);
}

void ChatVoiceIcon::startAnimating(const std::string& base)
{
    // Stopping first drops the old timer and frames, so a second start does not leave two timers
    // running or six frames in the list.
    stopAnimating();
    for (int i = 0; i < 3; ++i)
        m_frames.push_back(UIImage::imageNamed(base + "_" + std::to_string(i)));
    m_frame = 0;
    setImage(m_frames.front());
    // The run loop keeps the timer; the timer keeps the icon only weakly, so
    // an icon that goes away stops turning its frames.
    std::weak_ptr<UIView> weak = weak_from_this();
    // Three frames share 0.8 seconds, so each stays about 0.27 seconds.
    m_timer = platform::Timer::repeating(platform::secondsToDuration(0.8 / 3), [weak] {
        if (auto icon = std::static_pointer_cast<ChatVoiceIcon>(weak.lock()))
            icon->showNextFrame();
    });
}

void ChatVoiceIcon::stopAnimating()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    m_frames.clear();
    setImage(m_still);
}

void ChatVoiceIcon::showNextFrame()
{
    if (m_frames.empty())
        return;
    // The index runs 0, 1, 2 and back to 0; the check above keeps the modulo from dividing by
    // zero.
    m_frame = (m_frame + 1) % m_frames.size();
    setImage(m_frames[m_frame]);
}

std::string ChatVoiceIcon::describe() const
{
    return UIImageView::describe() + (isAnimating() ? " playing" : "");
}

ChatSendSpinner::ChatSendSpinner()
    : UIView(CGRect(0, 0, kSide, kSide))
{
}

// Builds the views for all message types up front and places those that do not depend on the
// message. Gestures and callbacks that need a weak pointer to the cell wait for later calls,
// because shared_from_this cannot work before a shared_ptr owns the object.
ChatMsgCell::ChatMsgCell(platform::UITableViewCellStyle style, std::string reuseIdentifier, bool isMine)
    : UITableViewCell(style, std::move(reuseIdentifier))
    , m_isMine(isMine)
    , m_chatTime(std::make_shared<UILabel>())
    , m_chatTip(std::make_shared<UILabel>())
    , m_msgContentView(std::make_shared<UIView>())
    , m_userPictureImageView(std::make_shared<UIImageView>())
    , m_userNameLabel(std::make_shared<UILabel>())
    , m_bubbleImageView(std::make_shared<UIImageView>())
    , m_chatText(std::make_shared<AutoLinkLabel>())
    , m_pictureBottomView(std::make_shared<ShapedImageView>(CGRect(0, 0, 160, 160),
          isMine ? ShapedImageView::kOwnOrientation : ShapedImageView::kOtherOrientation))
    , m_playButton(std::make_shared<UIImageView>(CGRect(0, 0, 40, 40)))
    , m_voiceImageView(std::make_shared<ChatVoiceIcon>())
    , m_badgeLabel(std::make_shared<UILabel>(CGRect(0, 0, 8, 8)))
    , m_shareCardView(TopicShareCardView::create())
{
    const double width = chatScreenWidth();
    styleChatNotice(*m_chatTime);
    styleChatNotice(*m_chatTip);
    // The time and the notice sit on the cell itself, outside the content view, so they stay
    // visible when a revoked row hides that view.
    addSubview(m_chatTime);
    addSubview(m_chatTip);

    m_msgContentView->setFrame(CGRect(0, 30, width, 200));
    addSubview(m_msgContentView);

    m_userPictureImageView->setFrame(isMine ? CGRect(width - 50, 0, 40, 40) : CGRect(10, 0, 40, 40));
    m_userPictureImageView->setTag(20);
    m_userPictureImageView->setUserInteractionEnabled(true);

    m_userNameLabel->setFont(UIFont::systemFontOfSize(12));
    m_userNameLabel->setFrame(isMine ? CGRect(55, 0, width - 115, 21) : CGRect(65, 0, 200, 21));
    m_userNameLabel->setTextAlignment(isMine ? NSTextAlignment::Right : NSTextAlignment::Left);

    m_bubbleImageView->setUserInteractionEnabled(true);
    m_bubbleImageView->setAccessibilityIdentifier("chatBubble");
    m_bubbleImageView->setImage(UIImage::imageNamed(isMine ? "SenderTextNodeBkg_New" : "ReceiverTextNodeBkg_New"));

    m_chatText->setNumberOfLines(0);
    m_chatText->setLineBreakMode(NSLineBreakMode::ByWordWrapping);

    m_pictureBottomView->setIsMine(isMine);
    m_pictureBottomView->setImage(UIImage::imageNamed("childshow_placeholder"));
    m_pictureBottomView->setUserInteractionEnabled(true);

    m_playButton->setImage(UIImage::imageNamed("video_icon"));
    m_voiceImageView->setStillImage(UIImage::imageNamed(isMine ? "SenderVoiceNodePlaying.png" : "ReceiverVoiceNodePlaying.png"));
    m_voiceImageView->setTag(10);

    m_badgeLabel->setBackgroundColor(UIColor::rgb(255, 0, 0));
    m_badgeLabel->layer().cornerRadius = 4;
    m_badgeLabel->setClipsToBounds(true);
    m_badgeLabel->setHidden(true);

    m_shareCardView->setFrame(CGRect(0, 0, width - 130, 125));
    m_shareCardView->setUserInteractionEnabled(true);
    m_shareCardView->layer().cornerRadius = 8;
    m_shareCardView->setClipsToBounds(true);
    m_shareCardView->setBackgroundImageStateNormal(isMine ? "SenderAppNodeBkg_New" : "ReceiverAppNodeBkg_New");
    m_shareCardView->setAccessibilityIdentifier("chatShareCard");

    // The order is the stacking order: the text lies over the bubble, the play button over the
    // picture and the unplayed dot over the bubble's edge.
    for (const std::shared_ptr<UIView>& view : std::initializer_list<std::shared_ptr<UIView>> { m_userPictureImageView, m_userNameLabel,
             m_bubbleImageView, m_chatText, m_pictureBottomView, m_playButton, m_voiceImageView, m_badgeLabel, m_shareCardView })
        m_msgContentView->addSubview(view);
}

std::shared_ptr<UIImageView> ChatMsgCell::failureIcon()
{
    // Made on first need and then reused. The tap holds the cell weakly, because the cell owns the
    // icon and a strong pointer would keep both alive for good.
    if (!m_failureIV) {
        m_failureIV = std::make_shared<UIImageView>(CGRect(0, 0, 25, 25));
        m_failureIV->setImage(UIImage::imageNamed("MessageSendFail"));
        m_failureIV->setUserInteractionEnabled(true);
        m_failureIV->setAccessibilityIdentifier("MessageSendFail");
        std::weak_ptr<ChatMsgCell> weak = std::static_pointer_cast<ChatMsgCell>(shared_from_this());
        m_failureIV->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
            if (auto cell = weak.lock())
                cell->failureTap();
        }));
    }
    return m_failureIV;
}

std::shared_ptr<ChatSendSpinner> ChatMsgCell::spinner()
{
    if (!m_spiner)
        m_spiner = std::make_shared<ChatSendSpinner>();
    return m_spiner;
}

void ChatMsgCell::reset()
{
    // The tap recogniser stays on the bubble, which text rows use too; with the flag off it does
    // nothing there.
    m_voiceTapAttached = false;
    // Cleared so that a row of another kind can neither play nor save the previous row's video.
    m_videoURL.clear();
    m_voiceImageView->stopAnimating();
    for (const std::shared_ptr<UIView>& view : std::initializer_list<std::shared_ptr<UIView>> {
             m_badgeLabel, m_pictureBottomView, m_bubbleImageView, m_chatText, m_voiceImageView, m_playButton, m_shareCardView })
        view->setHidden(true);
    if (m_failureIV)
        m_failureIV->removeFromSuperview();
    if (m_spiner) {
        m_spiner->stopAnimating();
        m_spiner->removeFromSuperview();
    }
}

void ChatMsgCell::configureCell(const std::shared_ptr<ChatMsgModel>& model, int64_t currentUserId)
{
    reset();
    // A null model keeps the current one, so the call then redraws the same row.
    if (model)
        m_chatMsgModel = model;
    m_currentUserId = currentUserId;
    // A reused cell may still wear the pressed images from a long press in its former row.
    restoreHighlight();
    // Added a single time; another recogniser on each configure would open the menu several times
    // per press.
    if (!m_longPress) {
        std::weak_ptr<ChatMsgCell> weak = std::static_pointer_cast<ChatMsgCell>(shared_from_this());
        m_longPress = std::make_shared<platform::UILongPressGestureRecognizer>([weak](platform::UIGestureRecognizer& press) {
            // A long press reports further states after Began, as the finger moves and lifts; the
            // menu opens just for the first.
            if (press.state() != platform::UIGestureRecognizerState::Began)
                return;
            if (auto cell = weak.lock())
                cell->longPressGestureRecognizerHandle();
        });
        m_msgContentView->addGestureRecognizer(m_longPress);
    }
    // Pictures, videos and share cards answer a tap on the content.
    std::weak_ptr<UIView> weakCell = weak_from_this();
    // The callback looks up the model when the tap comes, not now, and holds the cell weakly
    // because the cell owns the views that keep it.
    auto contentTap = [weakCell] {
        if (auto cell = std::static_pointer_cast<ChatMsgCell>(weakCell.lock()))
            cell->cellTap();
    };
    m_pictureBottomView->onTap = contentTap;
    m_shareCardView->onTap = contentTap;
    // The avatar opens its person's card.
    m_userPictureImageView->onTap = [weakCell] {
        auto cell = std::static_pointer_cast<ChatMsgCell>(weakCell.lock());
        if (!cell || !cell->m_chatMsgModel)
            return;
        if (auto& menu = platform::UIMenuController::sharedMenuController(); menu.isMenuVisible())
            menu.setMenuVisible(false, true);
        if (auto delegate = cell->m_delegate.lock())
            delegate->didTapUserHeader(cell->m_chatMsgModel);
    };
    m_chatText->setADelegate(std::static_pointer_cast<ChatMsgCell>(shared_from_this()));
    if (!m_chatMsgModel || !m_chatMsgModel->chatMsg)
        return;
    const ChatMsgModel& row = *m_chatMsgModel;
    const ChatMsg& message = *row.chatMsg;
    const double width = chatScreenWidth();

    const std::string time = DateHelper::formaterChatTime(static_cast<double>(message.sendTime));
    const double timeWidth = measureChatNotice(time).width;
    m_chatTime->setFrame(CGRect((width - timeWidth - 5) / 2, 10, timeWidth + 5, kTimeHeight));
    m_chatTime->setHidden(row.hideTime);
    m_chatTime->setText(row.hideTime ? std::string() : time);

    // A revoked message shows only the notice and its time; the early return leaves out the
    // layouts and the send state.
    if (message.messageRevoked) {
        m_userNameLabel->setHidden(true);
        m_userPictureImageView->setHidden(true);
        m_msgContentView->setHidden(true);
        const std::string notice = message.senderId == currentUserId ? "你撤回了一条消息" : row.userName + "撤回了一条消息";
        const double noticeWidth = measureChatNotice(notice).width;
        m_chatTip->setText(notice);
        m_chatTip->setHidden(false);
        // Under a time label, which ends at 30, the notice spans 35 to 55; without one it spans 5
        // to 25. heightForCellWithModel starts from the same 55 and 25.
        m_chatTip->setFrame(CGRect((width - noticeWidth - 5) / 2, row.hideTime ? 5 : 35, noticeWidth + 5, 20));
        return;
    }
    // Undoes what a revoked message in this reused cell has hidden.
    m_msgContentView->setHidden(false);
    m_userNameLabel->setHidden(false);
    m_userPictureImageView->setHidden(false);
    m_chatTip->setHidden(true);
    UIImageViewExpandWebCache::setImageWithURL(m_userPictureImageView, MyHelper::createImageUrl(row.userPicture, 4),
        UIImage::imageNamed("parent_default_header"));
    m_userNameLabel->setText(row.userName);
    m_userNameLabel->setTextColor(row.userType == 1 ? kDarkTextColor : kOrangeColor);

    // The view that holds the message's body. Its height sizes the content view and its frame
    // places the spinner or failure icon; it stays null for an unknown type.
    std::shared_ptr<UIView> content;
    switch (message.contentType) {
    case kChatText:
        layoutText(message);
        content = m_bubbleImageView;
        break;
    case kChatPicture:
        layoutPicture(row);
        content = m_pictureBottomView;
        break;
    case kChatVoice:
        layoutVoice(row);
        content = m_bubbleImageView;
        break;
    case kChatVideo:
        layoutVideo(row);
        content = m_pictureBottomView;
        break;
    case kChatShareCard:
        layoutShareCard(row);
        content = m_shareCardView;
        break;
    default:
        break;
    }

    CGRect frame = m_msgContentView->frame();
    // The content view starts at 28 when the time is shown, else at 8. A text bubble 49 high makes
    // it 49 + 21 = 70 high, while an unknown type leaves 21 for the name.
    frame.origin.y = row.hideTime ? 8 : kTimeHeight + 8;
    frame.size.height = (content ? content->frame().size.height : 0) + kNameHeight;
    m_msgContentView->setFrame(frame);

    // Share cards get neither spinner nor failure icon; failureTap leaves out their spinner in the
    // same way.
    if (content && message.contentType != kChatShareCard)
        showSendState(row, *content);
}

// Sizes the bubble round the measured text and keeps its outer edge 55 points from the sender's
// side. Text 100 by 19 on a 320-point screen gives a bubble 140 by 49, at x 125 for an own
// message, so it ends at 265; the other side's starts at 55. Text narrower than 26 gets the
// minimum width of 66.
void ChatMsgCell::layoutText(const ChatMsg& message)
{
    const double width = chatScreenWidth();
    const CGSize size = measureChatText(message.content, 16);
    const double bubbleWidth = std::max(size.width + 40, kBubbleMinWidth);
    const double x = m_isMine ? width - kBubbleInset - bubbleWidth : kBubbleInset;
    m_bubbleImageView->setFrame(CGRect(x, kBubbleTop, bubbleWidth, size.height + 30));
    m_bubbleImageView->setHidden(false);
    m_chatText->setFrame(CGRect(m_isMine ? x + 15 : x + 20, kBubbleTop + 6, size.width + 10, size.height + 10));
    m_chatText->setFont(UIFont::systemFontOfSize(16));
    m_chatText->setAutoLinkText(message.content);
    m_chatText->setHidden(false);
}

void ChatMsgCell::layoutPicture(const ChatMsgModel& model)
{
    const double width = chatScreenWidth();
    m_pictureBottomView->setIsVideo(false);
    m_pictureBottomView->setLayoutFrame(CGRect(m_isMine ? width - 225 : kBubbleInset, 22, 170, 170));
    m_pictureBottomView->setHidden(false);
    // An empty address ends any load an earlier row began and shows the
    // placeholder.
    if (auto local = chatLocalImage(model.data)) {
        // The order counts: the empty address brings the placeholder, which would replace the
        // local picture if it came second.
        m_pictureBottomView->setImageUrl({});
        m_pictureBottomView->setShapedImage(local);
    } else {
        m_pictureBottomView->setImageUrl(chatImageAddress(model.chatMsg->content, 2).value_or(""));
    }
}

void ChatMsgCell::layoutVoice(const ChatMsgModel& model)
{
    const double width = chatScreenWidth();
    const int64_t duration = std::clamp(model.chatMsg->contentDuration, kChatVoiceShortestShown, kChatVoiceLongestShown);
    const std::string text = chatVoiceDurationText(duration);
    const CGSize size = measureChatText(text, 14);
    // Two points per second on top of 60: with a text 30 wide, 10 seconds give 110 and 60 seconds
    // give 210, which on a 320-point screen is all the room between the two insets of 55.
    const double bubbleWidth = std::max(size.width + 60 + 2.0 * static_cast<double>(duration), kBubbleMinWidth);
    const double x = m_isMine ? width - kBubbleInset - bubbleWidth : kBubbleInset;
    m_bubbleImageView->setFrame(CGRect(x, kBubbleTop, bubbleWidth, size.height + 30));
    m_bubbleImageView->setHidden(false);
    // Own recordings have no unplayed dot. For others it straddles the bubble's right edge, 5
    // points inside and 3 outside.
    if (!m_isMine) {
        m_badgeLabel->setFrame(CGRect(kBubbleInset + bubbleWidth - 5, kBubbleTop, 8, 8));
        m_badgeLabel->setHidden(model.chatMsg->audioIsRead != kChatAudioUnread);
    }
    m_voiceImageView->setFrame(CGRect(m_isMine ? width - 85 : 65, 28, 20, 20));
    m_voiceImageView->setHidden(false);
    // reset() has stopped the icon, so a row that is configured again while it plays starts
    // turning its frames here.
    if (model.isPlaying)
        m_voiceImageView->startAnimating(m_isMine ? "voice_right" : "voice_left");
    m_chatText->setFrame(CGRect(m_isMine ? x + bubbleWidth - 10 - size.width : x + 10, kBubbleTop + 12, size.width, size.height));
    m_chatText->setFont(UIFont::systemFontOfSize(14));
    m_chatText->setAutoLinkText(text);
    m_chatText->setHidden(false);
    m_voiceTapAttached = true;
    if (!m_voiceRecognizer) {
        std::weak_ptr<ChatMsgCell> weak = std::static_pointer_cast<ChatMsgCell>(shared_from_this());
        m_voiceRecognizer = std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
            if (auto cell = weak.lock(); cell && cell->m_voiceTapAttached)
                cell->voiceTap();
        });
        m_bubbleImageView->addGestureRecognizer(m_voiceRecognizer);
    }
}

void ChatMsgCell::layoutVideo(const ChatMsgModel& model)
{
    const double width = chatScreenWidth();
    m_pictureBottomView->setIsVideo(true);
    // A video being sent names its local file; a received one must be on
    // our hosts, else it shows the placeholder and does not play.
    const std::string& content = model.chatMsg->content;
    if (model.sendState != ChatSendState::Sent && content.starts_with("file://"))
        m_videoURL = content;
    else
        m_videoURL = chatFileAddress(content).value_or("");
    m_pictureBottomView->setLayoutFrame(CGRect(m_isMine ? width - 215 : kBubbleInset, 22, 160, 160));
    m_pictureBottomView->setHidden(false);
    if (auto local = chatLocalImage(model.data)) {
        m_pictureBottomView->setImageUrl({});
        m_pictureBottomView->setShapedImage(local);
    } else {
        // The thumbnail's address is the video's with "_thumb" added. A local file has none, nor
        // has an empty address, and both show the placeholder.
        m_pictureBottomView->setImageUrl(!m_videoURL.empty() && !m_videoURL.starts_with("file://") ? m_videoURL + "_thumb" : "");
    }
    // Set after the picture's frame, from which the centre comes; both views lie in the same
    // content view, so the point needs no conversion.
    m_playButton->setCenter(m_pictureBottomView->center());
    m_playButton->setHidden(false);
}

void ChatMsgCell::layoutShareCard(const ChatMsgModel& model)
{
    const double width = chatScreenWidth();
    // At 320 points the card is 190 wide: an own one spans 75 to 265, the other side's 55 to 245.
    const double cardWidth = width - 130;
    m_shareCardView->setFrame(CGRect(m_isMine ? width - kBubbleInset - cardWidth : kBubbleInset, 20, cardWidth, 155));
    m_shareCardView->setHidden(false);
    auto card = shareCardFromText(model.chatMsg->content);
    // A content that does not parse still gets a card, an empty one, so nothing from a former row
    // stays on view.
    if (!card)
        card = std::make_shared<ShareCardInfo>();
    // A card's picture is fetched only from our hosts; any other shows the
    // placeholder.
    if (card->imageUrl && !card->imageUrl->empty() && !chatImageAddress(*card->imageUrl, 3)) {
        card = std::make_shared<ShareCardInfo>(*card);
        card->imageUrl.reset();
    }
    m_shareCardView->setShareCardInfo(card);
    m_shareCardView->updateShareCardConstraint();
}

// Puts a spinner or failure icon by the content; a sent message gets neither. For a picture it
// goes over the middle, for the rest on the left, with 10 points more distance for a video. Runs
// last in configureCell, as it reads the content's final frame.
void ChatMsgCell::showSendState(const ChatMsgModel& model, const UIView& content)
{
    const CGRect frame = content.frame();
    const bool isPicture = model.chatMsg->contentType == kChatPicture;
    const bool isVideo = model.chatMsg->contentType == kChatVideo;
    const double gap = isVideo ? 10 : 0;
    if (model.sendState == ChatSendState::Sending) {
        auto spin = spinner();
        if (isPicture) {
            spin->setStyle(ChatSendSpinner::Style::White);
            m_pictureBottomView->addSubview(spin);
            // The spinner is a child of the picture here, so its centre is given in the picture's
            // own coordinates, without the frame's origin.
            spin->setCenter({ frame.size.width / 2, frame.size.height / 2 });
        } else {
            spin->setStyle(ChatSendSpinner::Style::Gray);
            m_msgContentView->addSubview(spin);
            spin->setFrame(CGRect(frame.origin.x - ChatSendSpinner::kSide - gap, 0, ChatSendSpinner::kSide, ChatSendSpinner::kSide));
            spin->setCenter({ spin->center().x, frame.origin.y + frame.size.height / 2 });
        }
        spin->startAnimating();
    } else if (model.sendState == ChatSendState::Failed) {
        auto icon = failureIcon();
        m_msgContentView->addSubview(icon);
        const double side = icon->frame().size.width;
        // Unlike the spinner, the icon lies in the content view, so the picture's centre fits as
        // it is. Beside a bubble at x 125 the 25-point icon spans 100 to 125; beside a video at x
        // 105 it spans 70 to 95.
        if (isPicture)
            icon->setCenter(content.center());
        else
            icon->setCenter({ frame.origin.x - side - gap + side / 2, frame.origin.y + frame.size.height / 2 });
    }
}

// Works from its arguments alone, time included, so the choice needs no state of a cell. The
// action for the type comes first, then revoking; a voice message or share card of someone else
// gives an empty list.
std::vector<ChatMsgCell::MenuItem> ChatMsgCell::menuItemsForRow(const ChatMsgModel& model, int64_t currentUserId, int64_t nowMs)
{
    std::vector<MenuItem> items;
    if (!model.chatMsg)
        return items;
    const ChatMsg& message = *model.chatMsg;
    switch (message.contentType) {
    case kChatText:
        items.push_back({ platform::localizedString("Copy"), MenuAction::Copy });
        break;
    case kChatPicture:
        items.push_back({ "保存到相册", MenuAction::SavePhoto });
        break;
    case kChatVideo:
        items.push_back({ "保存到相册", MenuAction::SaveVideo });
        break;
    default:
        break;
    }
    constexpr int64_t kRevokeWindowMs = 120'000;
    // Revoking is offered to the sender alone, for two minutes: a message sent at 1,000,000 ms
    // still has it at 1,119,999 but not at 1,120,000.
    if (message.senderId == currentUserId && nowMs - message.sendTime < kRevokeWindowMs)
        items.push_back({ "撤回", MenuAction::Revoke });
    return items;
}

void ChatMsgCell::longPressGestureRecognizerHandle()
{
    if (!m_chatMsgModel || !m_chatMsgModel->chatMsg || m_chatMsgModel->chatMsg->messageRevoked)
        return;
    const int64_t kind = m_chatMsgModel->chatMsg->contentType;
    std::shared_ptr<UIView> element;
    switch (kind) {
    case kChatText:
        element = m_chatText;
        break;
    case kChatPicture:
    case kChatVideo:
        element = m_pictureBottomView;
        break;
    case kChatVoice:
        element = m_bubbleImageView;
        break;
    case kChatShareCard:
        element = m_shareCardView;
        break;
    default:
        return;
    }
    // The highlighted look of the element.
    m_highlighted = true;
    if (kind == kChatText || kind == kChatVoice)
        m_bubbleImageView->setImage(chatBubbleImage(m_isMine ? "SenderTextNodeBkgHL_New" : "ReceiverTextNodeBkgHL_New"));
    else if (kind == kChatShareCard)
        m_shareCardView->setBackgroundImageStateNormal(m_isMine ? "SenderAppNodeBkg_New_HL" : "ReceiverAppNodeBkg_New_HL");
    else
        m_pictureBottomView->updateMaskLayerContents(true);

    const auto now = static_cast<int64_t>(DateHelper::changeTime(DateHelper::currentTime()));
    std::vector<platform::UIMenuItem> items;
    std::weak_ptr<ChatMsgCell> weak = std::static_pointer_cast<ChatMsgCell>(shared_from_this());
    for (const auto& item : menuItemsForRow(*m_chatMsgModel, m_currentUserId, now)) {
        // Each item holds the cell weakly, because the shared menu can outlive it, and puts the
        // normal look back after its action.
        items.push_back({ item.title, [weak, action = item.action] {
                             auto cell = weak.lock();
                             if (!cell)
                                 return;
                             switch (action) {
                             case MenuAction::Copy:
                                 cell->copyed();
                                 break;
                             case MenuAction::SavePhoto:
                                 cell->savePhotoImage();
                                 break;
                             case MenuAction::SaveVideo:
                                 cell->saveVideo();
                                 break;
                             case MenuAction::Revoke:
                                 cell->revertMsg();
                                 break;
                             }
                             cell->restoreHighlight();
                         } });
    }
    if (items.empty())
        return;
    auto& menu = platform::UIMenuController::sharedMenuController();
    // The menu controller is shared, so what an earlier user may have left there, a copy action
    // included, is replaced.
    menu.setCopyAction({});
    menu.setMenuItems(std::move(items));
    CGRect target = element->frame();
    // The element's frame is relative to the content view, while the menu is given cell
    // coordinates. An element at y 22 and 160 high, in a content view at y 28, gives y 52 and
    // height 156, two points in at top and bottom.
    target.origin.x += m_msgContentView->frame().origin.x;
    target.origin.y += m_msgContentView->frame().origin.y + 2;
    target.size.height -= 4;
    menu.setTargetRect(target, shared_from_this());
    menu.setMenuVisible(true, true);
}

void ChatMsgCell::touchesBegan(const std::vector<platform::UITouch>& touches)
{
    // Holds the cell for the whole call, since the delegate or the block may lead to its last
    // owner letting go.
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->hideKeyBoard();
    if (hideStateHighlightedControl)
        hideStateHighlightedControl();
    if (auto& menu = platform::UIMenuController::sharedMenuController(); menu.isMenuVisible())
        menu.setMenuVisible(false, true);
    UITableViewCell::touchesBegan(touches);
}

void ChatMsgCell::restoreHighlight()
{
    // Lets configureCell call this for every row without setting the images again when nothing was
    // pressed.
    if (!m_highlighted)
        return;
    m_highlighted = false;
    // All three looks are restored whatever the type, because the model may have been replaced
    // since the press.
    m_bubbleImageView->setImage(chatBubbleImage(m_isMine ? "SenderTextNodeBkg_New" : "ReceiverTextNodeBkg_New"));
    m_shareCardView->setBackgroundImageStateNormal(m_isMine ? "SenderAppNodeBkg_New" : "ReceiverAppNodeBkg_New");
    m_pictureBottomView->updateMaskLayerContents(false);
}

void ChatMsgCell::copyed()
{
    // The type is checked because voice rows use the same label, for their length.
    if (m_chatMsgModel && m_chatMsgModel->chatMsg && m_chatMsgModel->chatMsg->contentType == kChatText)
        platform::UIPasteboard::generalPasteboard().setString(m_chatText->autoLinkText());
}

void ChatMsgCell::savePhotoImage()
{
    auto image = m_pictureBottomView->image();
    if (!image || !image->bitmap)
        return;
    std::weak_ptr<UIView> weakCell = weak_from_this();
    platform::ALAssetsLibrary().writeImageToSavedPhotosAlbum(*image->bitmap,
        [weakCell](const std::string&, const std::optional<platform::NSError>& error) {
            // The note needs a window to appear in; a cell scrolled away or destroyed by then
            // shows none.
            auto cell = weakCell.lock();
            if (!error && cell && cell->window())
                HudHelper::showSuccess("已保存", cell->window(), 0.5);
        });
}

// Writes the video to the photo album from the nearest source: a local file as it is, else the
// copy in the video cache, else a download into that cache first. Without an address, or when a
// remote video's content cannot name a cache file, it does nothing.
void ChatMsgCell::saveVideo()
{
    if (!m_chatMsgModel || !m_chatMsgModel->chatMsg || m_videoURL.empty())
        return;
    std::weak_ptr<ChatMsgCell> weak = std::static_pointer_cast<ChatMsgCell>(shared_from_this());
    auto writeToAlbum = [weak](const std::filesystem::path& file) {
        platform::ALAssetsLibrary().writeVideoAtPathToSavedPhotosAlbum(file,
            [weak](const std::string&, const std::optional<platform::NSError>& error) {
                auto cell = weak.lock();
                if (!error && cell && cell->window())
                    HudHelper::showSuccess("已保存", cell->window(), 0.7);
            });
    };
    const bool remote = m_videoURL.starts_with("http://") || m_videoURL.starts_with("https://");
    if (!remote) {
        if (m_videoURL.starts_with("file://"))
            writeToAlbum(m_videoURL.substr(7));
        return;
    }
    // Named by the message content, not by m_videoURL, so that a copy the player has made is
    // found.
    auto local = chatVideoCacheFile(m_chatMsgModel->chatMsg->content);
    if (!local)
        return;
    std::error_code ignored;
    // The overload with an error code does not throw; a failed look-up counts as no copy and leads
    // to the download.
    if (std::filesystem::exists(*local, ignored)) {
        m_videoURL = "file://" + local->string();
        writeToAlbum(*local);
        return;
    }
    // Fetched off the main thread, with the transfer's connect and stall
    // time-outs; the copy lands whole or not at all.
    auto download = platform::FileDownload::make(m_videoURL, *local);
    // The completion holds the download itself, so it lives on after this method returns. The
    // album write does not need the cell; if that is gone, only the success note is left out.
    download->start([weak, download, writeToAlbum, file = *local](const std::optional<platform::NSError>& error) {
        if (error) {
            platform::NSLog("chat: the video could not be saved: %s", error->localizedDescription.c_str());
            return;
        }
        if (auto cell = weak.lock())
            cell->m_videoURL = "file://" + file.string();
        writeToAlbum(file);
    });
}

void ChatMsgCell::revertMsg()
{
    // Only asks the service; the row changes when it is configured again with messageRevoked set.
    if (m_chatMsgModel && m_chatMsgModel->chatMsg)
        CloudManager::sharedInstance().asyncRevokeChatMsg(m_chatMsgModel->chatMsg);
}

// Asks before sending again. On agreement it takes the failure icon away and, except for a share
// card, shows a spinner at once, without waiting for the row to be configured anew.
void ChatMsgCell::failureTap()
{
    auto alert = platform::UIAlertView::make(std::nullopt, std::string("重发?"), platform::localizedString("Cancel"));
    alert->addButtonWithTitle(platform::localizedString("Ok"));
    std::weak_ptr<ChatMsgCell> weak = std::static_pointer_cast<ChatMsgCell>(shared_from_this());
    alert->setDidDismissBlock([weak](platform::UIAlertView&, long index) {
        auto cell = weak.lock();
        // Index 0 is the cancel button and 1 the added "Ok"; closing the alert with another index
        // sends nothing.
        if (!cell || index != 1 || !cell->m_chatMsgModel || !cell->m_chatMsgModel->chatMsg)
            return;
        if (cell->m_failureIV)
            cell->m_failureIV->removeFromSuperview();
        if (auto delegate = cell->m_delegate.lock())
            delegate->reSendChatMsg(cell->m_chatMsgModel);
        const auto type = cell->m_chatMsgModel->chatMsg->contentType;
        if (type == kChatShareCard)
            return;
        auto spin = cell->spinner();
        if (type == kChatPicture || type == kChatVideo) {
            spin->setStyle(ChatSendSpinner::Style::White);
            cell->m_pictureBottomView->addSubview(spin);
            const auto bounds = cell->m_pictureBottomView->bounds();
            spin->setCenter({ bounds.size.width / 2, bounds.size.height / 2 });
        } else {
            const CGRect bubble = cell->m_bubbleImageView->frame();
            spin->setStyle(ChatSendSpinner::Style::Gray);
            cell->m_msgContentView->addSubview(spin);
            spin->setFrame(CGRect(bubble.origin.x - ChatSendSpinner::kSide, 0, ChatSendSpinner::kSide, ChatSendSpinner::kSide));
            spin->setCenter({ spin->center().x, bubble.origin.y + bubble.size.height / 2 });
        }
        spin->startAnimating();
    });
    alert->show();
}

// Gives the row height without a cell, from fixed parts plus the measured text. For a text 19 high
// with its time shown it is 70 + 19 = 89; with the time hidden 18 less, 71; as the last message
// with its time 90 + 19 = 109. The numbers are written out here, not taken from the layout
// methods, so a change there needs one here.
double ChatMsgCell::heightForCellWithModel(const ChatMsgModel& model, bool isLastMsg)
{
    if (!model.chatMsg)
        return 0;
    const ChatMsg& message = *model.chatMsg;
    if (message.messageRevoked)
        return (model.hideTime ? 25 : 55) + (isLastMsg ? 30 : 0);
    double height = (isLastMsg ? 90 : 70) - (model.hideTime ? 18 : 0);
    switch (message.contentType) {
    case kChatText:
        return height + measureChatText(message.content, 16).height;
    case kChatPicture:
    case kChatVideo:
        return height + 160;
    case kChatVoice:
        return height + 14;
    case kChatShareCard:
        return height + 155;
    default:
        return height;
    }
}

// --- Taps ------------------------------------------------------------------------

void ChatMsgCell::cellTap()
{
    if (!m_chatMsgModel || !m_chatMsgModel->chatMsg)
        return;
    const ChatMsg& message = *m_chatMsgModel->chatMsg;
    switch (message.contentType) {
    case kChatPicture:
        if (m_chatMsgModel->isListedPicture())
            if (auto delegate = m_delegate.lock())
                delegate->showPicture(m_chatMsgModel);
        break;
    case kChatVoice:
        voiceTap();
        break;
    case kChatVideo:
        // A video plays once the server has it.
        if (m_chatMsgModel->sendState == ChatSendState::Sent && !m_videoURL.empty() && playVideoBlock)
            playVideoBlock(m_videoURL, message.content);
        break;
    case kChatShareCard: {
        if (!openShareCardBlock)
            break;
        auto card = shareCardFromText(message.content);
        if (!card) {
            // An unreadable card still calls the block, with id 0 and empty texts, so the receiver
            // decides what to do.
            openShareCardBlock({}, 0, {});
            break;
        }
        const std::string action = card->shareNativeCall ? card->shareNativeCall->aciton.value_or("") : "";
        openShareCardBlock(action, shareCardContentId(*card), card->shareUrl.value_or(""));
        break;
    }
    default:
        break;
    }
}

// The text label reports its links here, since configureCell makes the cell its delegate. Web
// addresses go on to the cell's own delegate, phone numbers to a question before dialling, other
// kinds nowhere.
void ChatMsgCell::autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type)
{
    switch (type) {
    case AutoLinkTypeURL:
        if (auto delegate = m_delegate.lock())
            delegate->openUrl(link);
        break;
    case AutoLinkTypePhoneNumber:
    case AutoLinkTypeTelPhone:
        // A message's text is anyone's: only a plain number is dialled.
        askBeforeDialling(link);
        break;
    default:
        break;
    }
}

// --- Voice -----------------------------------------------------------------------

void ChatMsgCell::voiceTap()
{
    if (!m_chatMsgModel || !m_chatMsgModel->chatMsg)
        return;
    m_badgeLabel->setHidden(true);
    if (playCurrentChatMsgVoiceBlock)
        playCurrentChatMsgVoiceBlock(m_chatMsgModel);
}

// Shows that a message has begun to play, if it is this row's. The ids are compared, not the
// pointers, so a different model object for the same message also matches.
void ChatMsgCell::startChatVoiceAnimating(const std::shared_ptr<ChatMsgModel>& model)
{
    if (!model || !model->chatMsg || !m_chatMsgModel || !m_chatMsgModel->chatMsg || model->chatMsg->msgId != m_chatMsgModel->chatMsg->msgId)
        return;
    // Remembered in the model so that layoutVoice resumes the animation when the row is configured
    // again.
    m_chatMsgModel->isPlaying = true;
    if (model->chatMsg->audioIsRead == kAudioNotPlayed) {
        m_badgeLabel->setHidden(true);
        model->chatMsg->audioIsRead = kAudioPlayed;
        // A mark the store refuses only shows the unplayed dot again.
        (void)DBManager::sharedInstance().updateTableData<ChatMsg>({ "audioIsRead = ?", { kAudioPlayed } },
                                                                   { " msgId = ?", { model->chatMsg->msgId } });
    }
    m_voiceImageView->startAnimating(m_isMine ? "voice_right" : "voice_left");
}

// Counterpart of startChatVoiceAnimating, with the same match by id. It marks the message played
// in memory only; the store is written when playing starts.
void ChatMsgCell::stopChatVoiceAnimating(const std::shared_ptr<ChatMsgModel>& model)
{
    if (!model || !model->chatMsg || !m_chatMsgModel || !m_chatMsgModel->chatMsg || model->chatMsg->msgId != m_chatMsgModel->chatMsg->msgId)
        return;
    m_chatMsgModel->isPlaying = false;
    m_badgeLabel->setHidden(true);
    m_chatMsgModel->chatMsg->audioIsRead = kAudioPlayed;
    m_voiceImageView->stopAnimating();
}

}
