/*
 * Draws one reply to a show, with its author, time, text, like control and the first few nested
 * replies beneath it. The fixed views are built on the first configuration and reused, while the
 * nested labels are remade each time. Row height is computed separately from the drawing, so
 * heightCellWithModel and configCellWithModel must use the same texts, widths, fonts and gaps.
 * Taps go out through handlers supplied by the owner, except a like, which the cell sends itself
 * before updating the shared model.
 */
#include "app/features/show_feed/show_reply_cell.h"

#include "app/common/app_image.h"
#include "app/common/media/delete_or_report_menu.h"
#include "app/features/show_feed/show_feed_support.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "restapi/resources.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sprout {

using namespace show_feed;

namespace {

// These values feed both the height calculation and the frames, so a change here keeps the two in
// step, unlike the literal gaps repeated in both methods.
constexpr double kTextLeft = 60;
constexpr double kTop = 10;
constexpr double kNameHeight = 20;
constexpr int64_t kContentFont = 14;
constexpr int64_t kNestedFont = 13;

// At a screen width of 320 this is 245, and nested replies, which are 10 narrower, get 235.
double textWidth() { return screenWidth() - kTextLeft - 15; }

// Rounds up because a label given a fractional height too small could lose its last line. Empty
// text counts as no height at all.
double measured(const std::string& text, double width, int64_t fontSize)
{
    if (text.empty())
        return 0;
    return std::ceil(MyHelper::textFrameWithString(text, static_cast<float>(width), fontSize).height);
}

// An id of 0 is not compared with the current user, so an entry without a user id shows the name
// it carries.
std::string nameOf(int64_t userId, const std::string& name)
{
    return userId != 0 && MyHelper::isCurrentUser(userId) ? "我" : name;
}

}

// The copy gives the cell an object on which it can set tempSid without altering the page's model.
std::shared_ptr<ExpShowReplySimpleDTO> ExpShowReplySimpleDTO::getExpShowReplySimpleDTOWithModel(const GenLuMoShowReplySimpleDTO& model)
{
    auto copy = std::make_shared<ExpShowReplySimpleDTO>();
    static_cast<GenLuMoShowReplySimpleDTO&>(*copy) = model;
    return copy;
}

// Gives "A回复B: text" when the addressee has both an id and a name, and "A: text" otherwise.
// Measuring and drawing both call this, so the line wraps the same way in each.
std::string BabyShowReplyCell::nestedLine(const GenLuMoShowReplySimpleDTO& reply)
{
    std::string line = nameOf(reply.senderId, reply.senderName);
    if (reply.replyToUserId != 0 && !reply.replyToUserName.empty())
        line += "回复" + nameOf(reply.replyToUserId, reply.replyToUserName);
    return line + ": " + reply.content;
}

BabyShowReplyCell::BabyShowReplyCell(platform::UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
}

// Runs once, from the first configCellWithModel. It cannot be called from the constructor, because
// shared_from_this needs the cell to be owned by a shared pointer already.
void BabyShowReplyCell::build()
{
    m_built = true;
    m_avatar = std::make_shared<platform::UIImageView>(CGRect(10, kTop, 40, 40));
    m_avatar->layer().cornerRadius = 20;
    m_moreButton = std::make_shared<LumoTouchView>(CGRect(screenWidth() - 45, kTop, 35, 20));
    // The like button touches the more button's left edge, its centre 3
    // above the more button's; the count and the heart stand inside it.
    const auto more = m_moreButton->frame();
    m_likeButton = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    // At width 320 the more button starts at x 275 with its centre at y 20. The like button then
    // spans x 215 to 275 and y 2 to 32, the count starts at 245 and the heart at 221.
    m_likeButton->setFrame(CGRect(more.minX() - 60, more.center().y - 3 - 15, 60, 30));
    m_likeCountLabel = std::make_shared<UILabel>(CGRect(m_likeButton->frame().maxX() - 30, m_likeButton->frame().center().y - 10, 30, 20));
    m_likeCountLabel->setFont(UIFont::systemFontOfSize(11));
    m_likeCountLabel->setTextAlignment(platform::NSTextAlignment::Right);
    m_likeIcon = std::make_shared<platform::UIImageView>(CGRect(m_likeCountLabel->frame().minX() - 4 - 20, m_likeCountLabel->frame().center().y - 10, 20, 20));
    // Ends the name and time 5 points short of the like button: 150 wide at width 320.
    const double besideLike = m_likeButton->frame().minX() - 5 - kTextLeft;
    m_nameLabel = std::make_shared<UILabel>(CGRect(kTextLeft, kTop, besideLike, kNameHeight));
    m_nameLabel->setFont(UIFont::systemFontOfSize(14));
    m_nameLabel->setTextColor(kAccent);
    m_timeLabel = std::make_shared<UILabel>(CGRect(kTextLeft, kTop + kNameHeight, besideLike, 16));
    m_timeLabel->setFont(UIFont::systemFontOfSize(11));
    m_timeLabel->setTextColor(kDimmed);
    m_contentLabel = std::make_shared<UILabel>();
    m_contentLabel->setFont(UIFont::systemFontOfSize(static_cast<double>(kContentFont)));
    m_contentLabel->setTextColor(kText);
    m_contentLabel->setNumberOfLines(0);
    std::weak_ptr<BabyShowReplyCell> weak = std::static_pointer_cast<BabyShowReplyCell>(shared_from_this());
    // The model is read when the tap happens, not when the closure is made, so a reused cell opens
    // the author it shows now. The weak pointer keeps the cell's own subviews from holding it
    // alive.
    auto toProfile = [weak] {
        auto cell = weak.lock();
        if (cell && cell->m_model && cell->profileCardLinkHandler)
            cell->profileCardLinkHandler(cell->m_model->senderId);
    };
    addTapAction(m_avatar, toProfile);
    addTapAction(m_nameLabel, toProfile);
    m_moreButton->clickDeleteOrReportViewBlock = [weak](double x, double y) {
        auto cell = weak.lock();
        if (cell && cell->m_model && cell->reportOrDeleteHandler)
            cell->reportOrDeleteHandler(cell->m_model, x, y, cell->m_indexPath);
    };
    m_likeButton->addTarget([weak](platform::UIControl&) {
        if (auto cell = weak.lock())
            cell->likeBtnAction();
    }, platform::UIControlEventTouchUpInside);
    // The like button follows the heart and count so that it lies above them and takes the touches
    // over that area.
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>> { m_avatar, m_nameLabel, m_likeIcon, m_likeCountLabel, m_likeButton,
             m_moreButton, m_timeLabel, m_contentLabel })
        contentView()->addSubview(view);
}

// Counts up to 9999 are written out; from 10000 on they are given in units of ten thousand with
// one rounded decimal, so 12345 becomes "1.2万" and 19999 becomes "2.0万".
std::string BabyShowReplyCell::likeCountText(int64_t count)
{
    if (count <= 9999)
        return std::to_string(count);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f万", static_cast<double>(count) / 10000.0);
    return text;
}

void BabyShowReplyCell::showLikes()
{
    if (!m_model)
        return;
    m_likeCountLabel->setText(likeCountText(m_model->likeCount));
    m_likeCountLabel->setTextColor(m_model->liked ? kAccent : kDimmed);
    m_likeIcon->setImage(appImageNamed(m_model->liked ? "topicreply_dianzanin" : "topicreply_dianzanout"));
}

void BabyShowReplyCell::likeBtnAction()
{
    if (!m_model || !MyHelper::isVisitorLogined())
        return;
    std::weak_ptr<BabyShowReplyCell> weak = std::static_pointer_cast<BabyShowReplyCell>(shared_from_this());
    // The reply is captured on its own because the cell may show another one by the time the
    // answer arrives.
    auto reply = m_model;
    LuMoShowResource::likeLuMoShowReplyWithReplyId(reply->sid, nullptr, [weak, reply](bool success, std::optional<std::string> text) {
        if (!success)
            return;
        MyHelper::addZadTrackCustomEvent("lumoshow_detail_addLike_reply", std::nullopt);
        // This answer means the like already existed, so the count and the liked mark stay as they
        // are.
        if (text.value_or("") == "-1") {
            HudHelper::showMessage(kAlreadyLiked, platform::UIApplication::sharedApplication().keyWindow());
            return;
        }
        // The record is the page's own, so the like outlives a reload.
        ++reply->likeCount;
        reply->liked = true;
        auto cell = weak.lock();
        // Redraws just when the cell still shows the liked reply; otherwise the new count appears
        // the next time that reply is configured.
        if (cell && cell->m_model == reply)
            cell->showLikes();
    });
}

double BabyShowReplyCell::heightCellWithModel(const std::shared_ptr<GenLuMoShowReplyDTO>& model)
{
    if (!model)
        return 0;
    double height = kTop + kNameHeight + 16 + 5 + measured(model->content, textWidth(), kContentFont) + 10;
    size_t shown = 0;
    for (const auto& nested : model->replySimples) {
        // A null entry is skipped before the counter moves, so it does not use up one of the
        // kNestedShown places. The drawing loop has the same condition and must keep it, or rows
        // would be too tall or too short.
        if (!nested || shown++ >= kNestedShown)
            continue;
        height += measured(nestedLine(*nested), textWidth() - 10, kNestedFont) + 6;
    }
    return std::max(height, 60.0);
}

void BabyShowReplyCell::configCellWithModel(const std::shared_ptr<GenLuMoShowReplyDTO>& model, const platform::NSIndexPath& indexPath)
{
    if (!m_built)
        build();
    // Stored before the null check, so that a cell configured without a model drops the former
    // reply and its taps find nothing to report.
    m_model = model;
    m_indexPath = indexPath;
    // The number of nested lines differs between replies, so labels left from the previous one are
    // removed before any new ones are added.
    for (const auto& label : m_nestedLabels)
        label->removeFromSuperview();
    m_nestedLabels.clear();
    if (!model)
        return;
    UIImageViewExpandWebCache::setImageWithURLStr(m_avatar, MyHelper::createImageUrl(model->senderPicture, 1).value_or(""), appImageNamed("default_avatar"));
    m_nameLabel->setText(nameOf(model->senderId, model->senderName));
    showLikes();
    // A creation time of 0 or less leaves the label blank instead of formatting it as a date.
    m_timeLabel->setText(model->createTime > 0 ? DateHelper::formaterDate(static_cast<double>(model->createTime), 5) : "");
    const std::string content = model->content;
    const double contentHeight = measured(content, textWidth(), kContentFont);
    m_contentLabel->setFrame(CGRect(kTextLeft, kTop + kNameHeight + 16 + 5, textWidth(), contentHeight));
    m_contentLabel->setText(content);
    // With a text 17 high the label ends at 68 and the first nested line starts at 73; each
    // further one follows 6 points below the last.
    double y = m_contentLabel->frame().maxY() + 5;
    std::weak_ptr<BabyShowReplyCell> weak = std::static_pointer_cast<BabyShowReplyCell>(shared_from_this());
    size_t shown = 0;
    for (const auto& nested : model->replySimples) {
        if (!nested || shown++ >= kNestedShown)
            continue;
        const std::string line = nestedLine(*nested);
        const double height = measured(line, textWidth() - 10, kNestedFont);
        auto label = std::make_shared<UILabel>(CGRect(kTextLeft + 5, y, textWidth() - 10, height));
        label->setFont(UIFont::systemFontOfSize(static_cast<double>(kNestedFont)));
        label->setTextColor(kText);
        label->setNumberOfLines(0);
        label->setText(line);
        label->setBackgroundColor(kGroupedBackground);
        auto simple = ExpShowReplySimpleDTO::getExpShowReplySimpleDTOWithModel(*nested);
        // Records the enclosing reply's id on the copy, so that the reply handler can tell which
        // reply the nested one belongs to.
        simple->tempSid = model->sid;
        addTapAction(label, [weak, simple] {
            auto cell = weak.lock();
            if (cell && cell->replyHandler)
                cell->replyHandler(simple, cell->m_indexPath);
        });
        contentView()->addSubview(label);
        m_nestedLabels.push_back(label);
        y += height + 6;
    }
}

}
