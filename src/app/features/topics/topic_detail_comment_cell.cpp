/*
 * Measures and draws one reply in a topic's comments, with its nested replies stacked beneath it.
 * Giving a reply to TopicDetailCommentFrame computes the rectangles and the cell height up front;
 * the cell then places its views at those rectangles and fills them from the same reply. The
 * nested views are created once, for the count given at construction, and shown or hidden by index
 * on each fill. Taps read the reply held at that moment and hand ids, pictures or links to blocks
 * set by the cell's owner.
 */
#include "app/features/topics/topic_detail_comment_cell.h"

#include "app/features/topics/topic_detail_header.h"

#include "app/common/app_image.h"
#include "app/features/topics/topics_support.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

namespace sprout {

using namespace platform;

namespace {

// The frame adds this to the cell height and the cell starts its body view at this y, so both must
// use the same value.
constexpr double kHeaderHeight = 50;
// A nested reply without a picture keeps a hairline slot, never none.
constexpr double kNoNestedPicture = 0.00001;
// Serves as both width and height of a picture slot, for the reply's own picture and the nested
// ones.
constexpr double kReplyPictureSlot = 150;

const UIColor kReplyNameColour = kAccentColor;
const UIColor kReplyRoleColour = UIColor::rgb(64, 177, 253);
const UIColor kReplyTextColour { 0, 0, 0, 0.8 };

// A missing name still yields one character, so its run can be drawn and tapped; measuring and
// drawing both go through here.
std::string orBlank(const std::string& text) { return text.empty() ? " " : text; }

}

// MARK: - Frames

std::string TopicReplyContentFrame::nestedLineText(const TopicPostReplySimpleV40DTO& nested)
{
    // Mirrors the order in which fillNested appends its runs, so a change to one needs the other.
    // Sender "Ann", role "Host", target "Bo" and content "hi" give "Ann Host  回复 Bo:hi", with two
    // spaces after the role.
    std::string text = orBlank(nested.senderName);
    if (!nested.senderRole.empty())
        text += " " + nested.senderRole + " ";
    text += " 回复 " + orBlank(nested.replyToUserName) + ":";
    text += nested.content;
    return text;
}

// Starts over on each call, so a frame can be given another reply. With null, the nested lists are
// empty and the height is 0. It also writes into the shared reply, which other holders will see.
void TopicReplyContentFrame::setTopicPostReplyV40Response(std::shared_ptr<TopicPostReplyV40Response> reply)
{
    m_reply = std::move(reply);
    m_otherF.clear();
    m_otherImageF.clear();
    m_contentHeight = 0;
    if (!m_reply)
        return;
    const double width = topicScreenWidth();
    // The notice replaces the text inside the reply itself, so the measurement below and the
    // cell's label later use the same string without a second check.
    if (m_reply->shielded)
        m_reply->content = kShieldedText;
    // The text starts at x 8 in a body view of width - 60, so a width of width - 75 leaves 7
    // points free on the right.
    const double textHeight = MyHelper::textFrameWithString(m_reply->content, static_cast<float>(width - 75), 13).height;
    m_contentF = CGRect(8, 10, width - 75, textHeight);
    // Without a picture the slot has no height but keeps its y. A text 16 high spans 10 to 26, the
    // slot sits at 31, and the content ends at 31, or at 181 with a picture.
    m_imageF = CGRect(8, m_contentF.maxY() + 5, kReplyPictureSlot, m_reply->picture.empty() ? 0 : kReplyPictureSlot);
    if (m_reply->replySimples.empty()) {
        m_contentHeight = m_imageF.maxY();
        return;
    }
    const double y0 = m_imageF.maxY() + 10;
    const double line = MyHelper::textOfAlineHeightWithFontSize(13);
    double u = 0;
    for (size_t i = 0; i < m_reply->replySimples.size(); ++i) {
        auto& nested = m_reply->replySimples[i];
        // A null entry becomes an empty reply rather than being skipped, so index i means the same
        // reply in the list and in both rectangle lists.
        if (!nested)
            nested = std::make_shared<TopicPostReplySimpleV40DTO>();
        // fillNested repeats this test before loading the picture; the two must agree or a picture
        // would land in a hairline slot.
        const double pictureHeight = (!nested->picture.empty() && !nested->shielded) ? kReplyPictureSlot : kNoNestedPicture;
        if (nested->shielded)
            nested->content = kShieldedText;
        const double m = MyHelper::textAttributedStringFrame(nestedLineText(*nested), static_cast<float>(width - 85), 13).height;
        // Adds 5 points of slack, then half a point per estimated line to match the label's line
        // spacing of 0.5. With m at 32 and a line of 16, that is 37 + 37 / 16 * 0.5, about 38.16.
        const double textHeight = (m + 5) + (m + 5) / line * 0.5;
        // u carries the top of the next nested reply. With y0 at 41, texts 20 high and no
        // pictures, the first text spans 41 to 61, its slot sits at 63 and u becomes 71; the
        // second spans 71 to 91, its slot sits at 93 and u becomes 106. The gap below a slot is 8
        // after the first reply and 13 after later ones.
        if (i == 0) {
            m_otherF.emplace_back(8.0f, static_cast<float>(y0), static_cast<float>(width - 85), static_cast<float>(textHeight));
            m_otherImageF.emplace_back(8.0f, static_cast<float>(y0 + textHeight + 5 - 3), static_cast<float>(kReplyPictureSlot),
                static_cast<float>(pictureHeight));
            u = y0 + textHeight + pictureHeight + 10;
        } else {
            m_otherF.emplace_back(8.0f, static_cast<float>(u), static_cast<float>(width - 85), static_cast<float>(textHeight));
            m_otherImageF.emplace_back(8.0f, static_cast<float>(u + textHeight + 5 - 3), static_cast<float>(kReplyPictureSlot),
                static_cast<float>(pictureHeight));
            u = m_otherImageF.back().rect().maxY() + 13;
        }
    }
    // Includes the gap below the last nested reply.
    m_contentHeight = u;
}

// The height covers the header strip, the content and 10 points below: content of 31 gives 91, and
// a null reply gives 60.
void TopicDetailCommentFrame::setTopicPostReplyV40Response(std::shared_ptr<TopicPostReplyV40Response> reply)
{
    m_content.setTopicPostReplyV40Response(std::move(reply));
    m_cellHeight = m_content.contentHeight() + kHeaderHeight + 10;
}

CGRect TopicDetailCommentFrame::topicReplyHeaderF() const { return CGRect(0, 0, topicScreenWidth(), kHeaderHeight); }

// MARK: - Cell

std::shared_ptr<TopicDetailCommentCell> TopicDetailCommentCell::cellWithTableView(UITableView&, size_t replySimplesCount)
{
    // Makes a new cell on each call without asking the table for a reusable one, since the number
    // of nested views is fixed per cell.
    auto cell = std::make_shared<TopicDetailCommentCell>(UITableViewCellStyle::Default, std::string(kReuseIdentifier), replySimplesCount);
    // Must follow make_shared: build() calls shared_from_this(), which needs an owning shared
    // pointer and so cannot run in the constructor.
    cell->build();
    return cell;
}

TopicDetailCommentCell::TopicDetailCommentCell(UITableViewCellStyle style, std::string reuseIdentifier, size_t replySimplesCount)
    : UITableViewCell(style, std::move(reuseIdentifier))
    , m_replySimplesCount(replySimplesCount)
{
}

// Call once per cell; a second call would add another set of subviews and lengthen the nested
// arrays.
void TopicDetailCommentCell::build()
{
    const double width = topicScreenWidth();
    // The cell owns the views and they own their handlers, so a strong pointer in a handler would
    // keep the cell alive forever.
    std::weak_ptr<TopicDetailCommentCell> weak = std::static_pointer_cast<TopicDetailCommentCell>(shared_from_this());
    contentView()->setBackgroundColor(UIColor::clearColor());

    m_headerBtn = UIView::make<UIImageView>(CGRect(10, 10, 40, 40));
    m_headerBtn->layer().cornerRadius = 3;
    m_headerBtn->setClipsToBounds(true);
    m_headerBtn->setUserInteractionEnabled(true);
    m_headerBtn->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        auto cell = weak.lock();
        if (cell && cell->topicSenderHeaderClickBlock && cell->m_frame && cell->m_frame->topicPostReplyV40Response())
            cell->topicSenderHeaderClickBlock(cell->m_frame->topicPostReplyV40Response()->senderId);
    }));
    m_nameLabel = UIView::make<UILabel>(CGRect(60, 10, 200, 20));
    m_nameLabel->setFont(UIFont::systemFontOfSize(15));
    m_nameLabel->setTextColor(kReplyTextColour);
    m_timeLabel = UIView::make<UILabel>(CGRect(60, 30, 140, 20));
    m_timeLabel->setFont(UIFont::systemFontOfSize(12));
    m_timeLabel->setTextColor(UIColor { 0, 0, 0, 0.5 });
    // Flush with the right edge, with the like button ending where it begins: at width 375 they
    // span 340 to 375 and 290 to 340.
    m_replayView = UIView::make<LumoTouchView>(CGRect(width - 35, 10, 35, 25));
    m_replayView->setAccessibilityIdentifier("replyMore");
    m_replayView->clickDeleteOrReportViewBlock = [weak](double x, double y) {
        auto cell = weak.lock();
        if (cell && cell->addReplyTopicCloumnBlock && cell->m_frame && cell->m_frame->topicPostReplyV40Response()) {
            const auto& reply = *cell->m_frame->topicPostReplyV40Response();
            cell->addReplyTopicCloumnBlock(reply.senderId, reply.topicReplyId, x, y);
        }
    };
    // A tap that comes as the button's action (not as a touch) reports the
    // same point the touch would.
    m_replayView->addTarget([weak](UIControl&) {
        auto cell = weak.lock();
        if (cell && cell->m_replayView->clickDeleteOrReportViewBlock) {
            // The point is the view's top left corner in window coordinates, moved 10 down, so a
            // view at y 300 reports 310.
            const CGRect place = cell->m_replayView->frameInWindow();
            cell->m_replayView->clickDeleteOrReportViewBlock(place.minX(), place.minY() + 10);
        }
    }, UIControlEventTouchUpInside);
    m_favBtn = LikeButton::buttonWithFrame({ width - 85, 5, 50, 30 });
    m_favBtn->configUI();
    m_favBtn->setAccessibilityIdentifier("replyLike");
    m_favBtn->addTarget([weak](UIControl&) {
        auto cell = weak.lock();
        if (cell && cell->addFavReplyClickBlock && cell->m_frame && cell->m_frame->topicPostReplyV40Response())
            cell->addFavReplyClickBlock(cell->m_frame->topicPostReplyV40Response()->topicReplyId);
    }, UIControlEventTouchUpInside);
    for (const auto& view : std::vector<std::shared_ptr<UIView>> { m_headerBtn, m_nameLabel, m_timeLabel, m_replayView, m_favBtn })
        contentView()->addSubview(view);

    // The height stays 0 until a frame is set, because it depends on the reply.
    m_reContentView = UIView::make<UIView>(CGRect(50, kHeaderHeight, width - 60, 0));
    m_replayContentLabel = UIView::make<AutoLinkLabel>();
    m_replayContentLabel->setFont(UIFont::systemFontOfSize(13));
    m_replayContentLabel->setTextColor(kReplyTextColour);
    m_replayContentLabel->setNumberOfLines(0);
    // shared_from_this() gives a base pointer, so it is cast to the cell first and only then to
    // the delegate interface.
    m_replayContentLabel->setADelegate(std::static_pointer_cast<AutoLinkLabelDelegate>(
        std::static_pointer_cast<TopicDetailCommentCell>(shared_from_this())));
    m_replyImageView = UIView::make<UIImageView>();
    m_replyImageView->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_replyImageView->setClipsToBounds(true);
    m_replyImageView->setUserInteractionEnabled(true);
    m_replyImageView->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        auto cell = weak.lock();
        if (cell && cell->lookTopicCloumnPictureBlock && cell->m_frame && cell->m_frame->topicPostReplyV40Response())
            cell->lookTopicCloumnPictureBlock(cell->m_frame->topicPostReplyV40Response()->picture);
    }));
    m_reContentView->addSubview(m_replayContentLabel);
    m_reContentView->addSubview(m_replyImageView);
    // Picture and label are pushed as a pair, so one index finds both; the same index offsets
    // their tags and picks the nested reply on a tap.
    for (size_t i = 0; i < m_replySimplesCount; ++i) {
        auto image = UIView::make<UIImageView>();
        image->setContentMode(UIViewContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        image->setUserInteractionEnabled(true);
        image->setTag(kNestedPictureTag + static_cast<int64_t>(i));
        image->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak, i](UITapGestureRecognizer&) {
            auto cell = weak.lock();
            if (!cell || !cell->lookTopicCloumnPictureBlock || !cell->m_frame || !cell->m_frame->topicPostReplyV40Response())
                return;
            const auto& nested = cell->m_frame->topicPostReplyV40Response()->replySimples;
            // The index was fixed when the view was built, while the reply may have changed since,
            // so range, null and picture are checked at tap time.
            if (i < nested.size() && nested[i] && !nested[i]->picture.empty())
                cell->lookTopicCloumnPictureBlock(nested[i]->picture);
        }));
        auto label = UIView::make<RichTextLabel>();
        label->setFont(UIFont::systemFontOfSize(13));
        label->setNumberOfLines(0);
        label->setVerticalAlignment(RichTextVerticalAlignment::Top);
        label->setTag(kNestedTextTag + static_cast<int64_t>(i));
        m_replySimplesImageArray.push_back(image);
        m_replySimplesArray.push_back(label);
        m_reContentView->addSubview(image);
        m_reContentView->addSubview(label);
    }
    contentView()->addSubview(m_reContentView);
}

// A null frame, or one without a reply, leaves the old contents on screen, but the tap handlers
// then do nothing.
void TopicDetailCommentCell::setTopicDetailCommentFrame(std::shared_ptr<TopicDetailCommentFrame> frame)
{
    m_frame = std::move(frame);
    if (!m_frame || !m_frame->topicPostReplyV40Response())
        return;
    const auto& reply = *m_frame->topicPostReplyV40Response();
    const auto& content = m_frame->topicReplyContentFrame();
    // Only the height is replaced; origin and width stay as they were.
    CGRect own = this->frame();
    own.size.height = m_frame->cellHeight();
    setFrame(own);

    UIImageViewExpandWebCache::setImageWithURLStr(m_headerBtn, MyHelper::createImageUrl(reply.senderPicture, 3).value_or(""),
        appImageNamed("parent_default_header"));
    m_nameLabel->setText(reply.senderName);
    m_timeLabel->setText(DateHelper::formaterDate(static_cast<double>(reply.createTime), 4));
    m_favBtn->setLikeBtnWithLikeCount(reply.likeCount, reply.liked);

    m_reContentView->setFrame({ 50, kHeaderHeight, topicScreenWidth() - 60, content.contentHeight() });
    m_replayContentLabel->setFrame(content.topicReplyContentF());
    m_replayContentLabel->setAutoLinkText(reply.content);
    m_replyImageView->setHidden(reply.picture.empty());
    if (!reply.picture.empty()) {
        m_replyImageView->setFrame(content.topicReplyImageF());
        UIImageViewExpandWebCache::setImageWithURLStr(m_replyImageView, MyHelper::createImageUrl(reply.picture, 5).value_or(""),
            appImageNamed("childshow_placeholder"));
    }
    // Walks the built views, not the replies: a cell built for three showing two hides the third
    // pair, and replies beyond the built count are not shown. The last test protects the unchecked
    // rectangle lookups in fillNested.
    for (size_t i = 0; i < m_replySimplesArray.size(); ++i) {
        const bool present = i < reply.replySimples.size() && reply.replySimples[i] && i < content.topicReplyOtherF().size();
        m_replySimplesArray[i]->setHidden(!present);
        m_replySimplesImageArray[i]->setHidden(!present);
        if (present)
            fillNested(i, *reply.replySimples[i]);
    }
}

void TopicDetailCommentCell::fillNested(size_t index, const TopicPostReplySimpleV40DTO& nested)
{
    const auto& content = m_frame->topicReplyContentFrame();
    auto image = m_replySimplesImageArray[index];
    image->setFrame(content.topicReplyOtherImageF()[index].rect());
    if (!nested.picture.empty() && !nested.shielded)
        UIImageViewExpandWebCache::setImageWithURLStr(image, MyHelper::createImageUrl(nested.picture, 5).value_or(""),
            appImageNamed("childshow_placeholder"));

    auto label = m_replySimplesArray[index];
    label->setFrame(content.topicReplyOtherF()[index].rect());
    // Runs are appended below, so without clearing, a refill would add to the previous text.
    label->clearText();
    label->setLineSpacing(0.5);
    std::weak_ptr<TopicDetailCommentCell> weak = std::static_pointer_cast<TopicDetailCommentCell>(shared_from_this());
    // The type tells tapActionWithType what was hit: 3 the sender, 4 the person replied to, 5 the
    // text. Only the index is captured, so the nested reply is looked up when tapped.
    const auto tap = [weak, index](int type, UIColor highlight) {
        return RichTextTap { [weak, index, type] {
                                if (auto cell = weak.lock())
                                    cell->tapActionWithType(type, index);
                            },
            highlight, std::nullopt };
    };
    const size_t sender = label->appendText(orBlank(nested.senderName), { .font = UIFont::boldSystemFontOfSize(13), .foregroundColor = kReplyNameColour },
        tap(3, UIColor::whiteColor()));
    if (!nested.senderRole.empty()) {
        // The role opens the sender just as the name does, so the two runs share their highlight.
        const size_t role = label->appendText(" " + nested.senderRole + " ",
            { .font = UIFont::boldSystemFontOfSize(10), .foregroundColor = kReplyRoleColour }, tap(3, UIColor::whiteColor()),
            RichTextBorder { kReplyRoleColour, 0.5, 2 });
        label->shareHighlight(role, sender);
    }
    label->appendText(" 回复 ", { .font = UIFont::systemFontOfSize(13), .foregroundColor = kReplyTextColour }, tap(5, UIColor::darkGrayColor()));
    label->appendText(orBlank(nested.replyToUserName), { .font = UIFont::boldSystemFontOfSize(13), .foregroundColor = kReplyNameColour },
        tap(4, UIColor::whiteColor()));
    // Empty content becomes 14 spaces instead of a lone colon, which keeps a tappable stretch
    // after the name for replying.
    label->appendText(nested.content.empty() ? std::string(14, ' ') : ":" + nested.content,
        { .font = UIFont::systemFontOfSize(13), .foregroundColor = kReplyTextColour }, tap(5, UIColor::darkGrayColor()));
}

void TopicDetailCommentCell::tapActionWithType(int type, size_t nestedIndex)
{
    if (!m_frame || !m_frame->topicPostReplyV40Response())
        return;
    const auto& reply = *m_frame->topicPostReplyV40Response();
    // Guards against a tap whose index no longer fits the reply now held.
    if (nestedIndex >= reply.replySimples.size() || !reply.replySimples[nestedIndex])
        return;
    const auto& nested = reply.replySimples[nestedIndex];
    if (type == 3 && topicSenderHeaderClickBlock)
        topicSenderHeaderClickBlock(nested->senderId);
    else if (type == 4 && topicSenderHeaderClickBlock)
        topicSenderHeaderClickBlock(nested->replyToUserId);
    else if (type == 5 && replyContentClickBlock)
        replyContentClickBlock(m_frame, nested, reply.topicReplyId);
}

void TopicDetailCommentCell::autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type)
{
    if (type == AutoLinkTypeURL) {
        if (openTopicCloumnUrlBlock)
            openTopicCloumnUrlBlock(link);
    } else if (type == AutoLinkTypePhoneNumber || type == AutoLinkTypeTelPhone) {
        topicConfirmCall(link);
    }
}

}
