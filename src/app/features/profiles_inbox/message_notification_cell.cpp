/*
 * Draws one notification as a white card with sender, time, message text, an optional grey block
 * for picture and quote, and a source line. The row height is computed from the message alone,
 * while initialize builds the views once, configureModel fills them for each message and
 * layoutSubviews stacks them. Height and layout measure the same text at the same inset width and
 * share the block height, so a change to one must be matched in the other. The message's type text
 * selects the prefix, the source line and whose picture and name appear. Taps are passed to blocks
 * set by the cell's owner.
 */
#include "app/features/profiles_inbox/message_notification_cell.h"

#include "app/common/app_image.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

#include <array>
#include <utility>

namespace sprout {

namespace {

// Pairs a complete type text with the code that convertFromMessageType returns for it and
// sourceOfCode turns into the source line.
struct MessageTypeEntry {
    const char* type;
    int64_t code;
};

// The exact type texts after the show and topic-post families.
constexpr std::array kExactTypes {
    MessageTypeEntry { "SYSTEM_MESSAGE", 5 },
    MessageTypeEntry { "ONLINE_CHAT", 6 },
    MessageTypeEntry { "CLASS_NOTICE", 3 },
    MessageTypeEntry { "CLASS_ALBUM", 4 },
    MessageTypeEntry { "PICTURE_BOOK", 7 },
    MessageTypeEntry { "WEB_URL", 8 },
    MessageTypeEntry { "BOOK_DETAIL", 9 },
    MessageTypeEntry { "TEACHER_NEWS", 10 },
    MessageTypeEntry { "MY_TRAIN", 11 },
    MessageTypeEntry { "SCHOOL_INVITE", 12 },
    MessageTypeEntry { "FAMILY_MERGE_INVITE", 13 },
};

const UIColor kBodyColor { 0, 0, 0, 0.8 };
const UIColor kSecondaryColor { 0, 0, 0, 0.5 };
constexpr const char* kNormalImage = "comment_topicClumn_normal";
constexpr const char* kHighlightImage = "comment_topicClumn_highlight";
// Holds the 44-high picture with 8 above and 8 below. Both the row height and the layout use it.
constexpr double kBlockHeight = 60;

// Without a colour the label keeps its default one; 0 lines means no limit.
std::shared_ptr<UILabel> label(double size, std::optional<UIColor> color, int lines)
{
    auto made = UIView::make<UILabel>();
    made->setFont(UIFont::systemFontOfSize(size));
    if (color)
        made->setTextColor(*color);
    made->setNumberOfLines(lines);
    return made;
}

// Messages of these types appear under the product's icon and name instead of the sender's.
bool isServiceIdentity(const std::string& type)
{
    return type == "SYSTEM_MESSAGE" || type == "ONLINE_CHAT" || type == "WEB_URL";
}

// The prefix is part of the drawn text and can cause an extra line, so measuring and drawing both
// take the text from here.
std::string messageText(const UserMessage& message)
{
    return MessageNotificationCell::judgeLikeOrReply(message.type).value_or("") + message.content;
}

double messageScreenWidth() { return platform::UIScreen::mainScreen().bounds().width(); }

// The message text's width in a row of the given width: the white card is
// inset 8 on each side and the text 10 inside the card. The row's height is
// measured at the width the text is drawn at, so the row holds the lines
// its label draws and no blank band under them.
double messageTextWidth(double rowWidth) { return rowWidth - 16 - 20; }

}

MessageNotificationCell::MessageNotificationCell(std::string reuseIdentifier)
    : LMTableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

int64_t MessageNotificationCell::convertFromMessageType(std::string_view type)
{
    // Each comparison is for the whole text, so LIKE_TOPIC_POST does not also catch
    // LIKE_TOPIC_POST_REPLY, which has its own entry. A type found in none of the lists gives 0.
    for (const char* topic : { "LIKE_TOPIC_POST", "LIKE_TOPIC_POST_REPLY", "REPLY_TOPIC_POST", "REPLY_TOPIC_POST_REPLY" })
        if (type == topic)
            return 2;
    for (const char* show : { "LIKE_CHILD_RECORD", "REPLY_CHILD_RECORD", "REPLY_CHILD_RECORD_REPLY" })
        if (type == show)
            return 1;
    for (const auto& entry : kExactTypes)
        if (type == entry.type)
            return entry.code;
    return 0;
}

// Splits the type at underscores and judges whole words. LIKE wins over everything else, so
// LIKE_TOPIC_POST_REPLY gets the like prefix. REPLY_CHILD_RECORD_REPLY counts two replies and gets
// the reply prefix, as does CLASS_NOTICE, while REPLY_TOPIC_POST counts one and gets none.
std::optional<std::string> MessageNotificationCell::judgeLikeOrReply(std::string_view type)
{
    int replies = 0;
    bool like = false;
    bool noticeOrAlbum = false;
    size_t start = 0;
    // Equality is allowed so that an empty text or a trailing underscore yields one last empty
    // part, which matches nothing. The step past the end then makes start larger than the size and
    // stops the loop before substr could throw.
    while (start <= type.size()) {
        size_t end = type.find('_', start);
        if (end == std::string_view::npos)
            end = type.size();
        auto part = type.substr(start, end - start);
        like = like || part == "LIKE";
        noticeOrAlbum = noticeOrAlbum || part == "NOTICE" || part == "ALBUM";
        replies += part == "REPLY" ? 1 : 0;
        start = end + 1;
    }
    if (like)
        return std::string(kLikePrefix);
    if (noticeOrAlbum || replies == 2)
        return std::string(kReplyPrefix);
    return std::nullopt;
}

std::string MessageNotificationCell::sourceOfCode(int64_t code)
{
    switch (code) {
    case 1:
        return "露莫秀消息";
    case 2:
        return "话题消息";
    case 3:
        return "班级公告消息";
    case 4:
        return "班级相册消息";
    case 10:
        return "资讯";
    case 11:
        return "培训";
    // Code 0 and the codes without their own text, such as 7 for PICTURE_BOOK, share this source.
    default:
        return "系统消息";
    }
}

double MessageNotificationCell::heightForCellWithModel(const UserMessage& message)
{
    const double text = MyHelper::textFrameWithString(messageText(message), static_cast<float>(messageTextWidth(messageScreenWidth())), 15).height;
    if (message.picture.empty() && message.dataPicture.empty() && message.dataContent.empty())
        return text + 80 + 10 + 30;
    return text + 120 + kBlockHeight;
}

// Builds the view tree once, without any message data. It uses shared_from_this, so it can run
// only when a shared_ptr already owns the cell, not from the constructor.
void MessageNotificationCell::initialize()
{
    setBackgroundColor(kGroupedTableBackgroundColor);
    m_bgView = UIView::make<UIView>();
    m_bgView->setBackgroundColor(UIColor::whiteColor());
    contentView()->addSubview(m_bgView);

    m_headerView = UIView::make<UIImageView>();
    m_headerView->setUserInteractionEnabled(true);
    m_nameLabel = label(15, std::nullopt, 1);
    m_timeLabel = label(12, kSecondaryColor, 1);

    m_commentBtn = UIView::make<UIButton>();
    m_commentBtn->setBackgroundColor(UIColor::whiteColor());
    m_commentBtn->setTitleFont(UIFont::systemFontOfSize(12));
    m_commentBtn->setTitle(kReplied, UIControlStateNormal);
    m_commentBtn->setTitleColor(kBodyColor, UIControlStateNormal);
    m_commentBtn->setImage(appImageNamed(kNormalImage), UIControlStateNormal);
    m_commentBtn->setImage(appImageNamed(kHighlightImage), UIControlStateHighlighted);
    m_commentBtn->setHidden(true);
    // The button and the tap recognizer belong to the cell's own views, so their handlers hold the
    // cell weakly; a strong pointer would form a cycle.
    std::weak_ptr<MessageNotificationCell> weak = std::static_pointer_cast<MessageNotificationCell>(shared_from_this());
    m_commentBtn->addTarget([weak](platform::UIControl&) {
        if (auto cell = weak.lock())
            cell->commentMessageClick();
    },
        UIControlEventTouchUpInside);

    m_lineLabel = label(12, std::nullopt, 1);
    m_lineLabel->setBackgroundColor(UIColor { 233 / 255.0, 233 / 255.0, 233 / 255.0, 1 });
    m_contentLabel = label(15, kBodyColor, 0);

    m_dataContentView = UIView::make<UIView>();
    m_dataContentView->setBackgroundColor(UIColor { 236 / 255.0, 237 / 255.0, 239 / 255.0, 1 });
    m_dataContentView->layer().cornerRadius = 3;
    m_dataContentView->setClipsToBounds(true);
    m_pictureView = UIView::make<UIImageView>();
    m_pictureView->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_pictureView->setClipsToBounds(true);
    // Image views ignore touches by default, and the tap recognizer added next would not fire
    // without this.
    m_pictureView->setUserInteractionEnabled(true);
    m_pictureView->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto cell = weak.lock())
            cell->showPicture();
    }));
    m_dataContentLabel = label(13, kBodyColor, 3);
    // Picture and quote sit inside the grey block, so hiding the block hides both, and their
    // frames are relative to it.
    m_dataContentView->addSubview(m_pictureView);
    m_dataContentView->addSubview(m_dataContentLabel);

    m_locationView = UIView::make<UIImageView>();
    m_locationView->setImage(appImageNamed("usermessage_loction_bg"));
    m_fromLabel = label(12, kSecondaryColor, 1);

    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>> { m_headerView, m_nameLabel, m_timeLabel, m_commentBtn,
             m_lineLabel, m_contentLabel, m_dataContentView, m_locationView, m_fromLabel })
        m_bgView->addSubview(view);
}

// Places the views from top to bottom, each from the one above, so the order of the steps matters:
// the card gives the width, the text's height sets the top of the block, and the block's bottom
// sets the source line.
void MessageNotificationCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    m_bgView->setFrame(CGRect(8, 10, bounds.width() - 16, bounds.height() - 10));
    const double width = m_bgView->bounds().width();
    m_headerView->setFrame(CGRect(10, 10, 40, 40));
    m_nameLabel->setFrame(CGRect(60, 10, width - 60 - 80, 20));
    m_timeLabel->setFrame(CGRect(60, 30, width - 60 - 80, 20));
    m_commentBtn->setFrame(CGRect(width - 70, 10, 70, 40));
    m_lineLabel->setFrame(CGRect(0, 60, width, 0.6));
    const double textHeight = m_userMessage
        ? MyHelper::textFrameWithString(messageText(*m_userMessage), static_cast<float>(messageTextWidth(bounds.width())), 15).height
        : 0;
    m_contentLabel->setFrame(CGRect(10, 70.6, width - 20, textHeight));
    const double blockTop = m_contentLabel->frame().maxY() + 10;
    // Reads the hidden flag that configureModel sets, so the picture's state must be settled
    // before layout runs.
    const bool hasPicture = !m_pictureView->isHidden();
    const bool hasQuote = m_userMessage && !m_userMessage->dataContent.empty();
    const double blockHeight = hasPicture || hasQuote ? kBlockHeight : 0;
    m_dataContentView->setFrame(CGRect(10, blockTop, width - 20, blockHeight));
    m_pictureView->setFrame(CGRect(8, 8, 44, 44));
    const bool anyPicture = m_userMessage && (!m_userMessage->picture.empty() || !m_userMessage->dataPicture.empty());
    // The quote starts at 62, right of the picture, or at 10 without one. In a card 359 wide it is
    // therefore 267 or 319 wide.
    const double quoteLeft = anyPicture ? 8 + 44 + 10 : 10;
    // The lower bounds matter when the block is collapsed, where 0 - 16 would give a negative
    // height, and in very narrow rows.
    m_dataContentLabel->setFrame(CGRect(quoteLeft, 8, std::max(0.0, width - 20 - 10 - quoteLeft), std::max(0.0, blockHeight - 16)));
    const double blockBottom = m_dataContentView->frame().maxY();
    m_locationView->setFrame(CGRect(10, blockBottom + 10, 10, 10));
    m_fromLabel->setFrame(CGRect(23, blockBottom + 6, width - 33, 20));
}

void MessageNotificationCell::configureModel(const std::shared_ptr<void>& model)
{
    // The cast from void checks nothing, so the caller must pass a UserMessage. Null leaves the
    // cell showing what it did before.
    auto message = std::static_pointer_cast<UserMessage>(model);
    if (!message)
        return;
    m_userMessage = message;
    if (isServiceIdentity(message->type)) {
        m_headerView->setImage(appImageNamed(kProductIcon));
        m_nameLabel->setText(kProductName);
    } else {
        UIImageViewExpandWebCache::setImageWithURLStr(m_headerView, MyHelper::createImageUrl(message->senderPicture, 3).value_or(""),
            appImageNamed("parent_default_header"));
        m_nameLabel->setText(message->senderName);
    }
    // A system message shows the block only with quoted text, and a WEB_URL message never does.
    // For other types it stays visible and the layout collapses it to height 0 when there is
    // neither picture nor quote.
    if (message->type == "SYSTEM_MESSAGE")
        m_dataContentView->setHidden(message->dataContent.empty());
    else
        m_dataContentView->setHidden(message->type == "WEB_URL");
    m_timeLabel->setText(DateHelper::formaterDate(static_cast<double>(message->createTime), 4));
    m_fromLabel->setText(sourceOfCode(convertFromMessageType(message->type)));
    m_dataContentLabel->setText(message->dataContent);
    m_contentLabel->setText(messageText(*message));

    const bool hasPicture = !message->picture.empty() || !message->dataPicture.empty();
    m_pictureView->setHidden(!hasPicture);
    // Cleared first because a reused cell still holds the previous message's address.
    m_picUrl.clear();
    if (hasPicture) {
        // The message's own picture takes precedence over dataPicture. The address is kept as
        // received, and the form made by createImageUrl is used only for loading the small view.
        m_picUrl = !message->picture.empty() ? message->picture : message->dataPicture;
        UIImageViewExpandWebCache::setImageWithURLStr(m_pictureView, MyHelper::createImageUrl(m_picUrl, 3).value_or(""),
            appImageNamed("childshow_placeholder"));
    }

    m_commentBtn->setHidden(!message->replyable);
    // Both branches set title, colour and both images, since the cell may last have shown the
    // other state. The two images simply swap roles between normal and highlighted.
    if (message->hasReplyed) {
        m_commentBtn->setTitle(kReplied, UIControlStateNormal);
        m_commentBtn->setTitleColor(kBodyColor, UIControlStateNormal);
        m_commentBtn->setImage(appImageNamed(kNormalImage), UIControlStateNormal);
        m_commentBtn->setImage(appImageNamed(kHighlightImage), UIControlStateHighlighted);
    } else {
        m_commentBtn->setTitle(kReply, UIControlStateNormal);
        m_commentBtn->setTitleColor(kAccentColor, UIControlStateNormal);
        m_commentBtn->setImage(appImageNamed(kHighlightImage), UIControlStateNormal);
        m_commentBtn->setImage(appImageNamed(kNormalImage), UIControlStateHighlighted);
    }
    // A reused cell may keep its size, which alone would trigger no layout, yet the text height
    // and the block depend on the new message.
    setNeedsLayout();
    layoutIfNeeded();
}

void MessageNotificationCell::commentMessageClick()
{
    if (commentMessageBlock)
        commentMessageBlock(m_userMessage);
}

// Passes on the address as the message gave it, together with the tapped view; without a block set
// the tap does nothing.
void MessageNotificationCell::showPicture()
{
    if (showBigPictureBlock)
        showBigPictureBlock(m_picUrl, m_pictureView);
}

}
