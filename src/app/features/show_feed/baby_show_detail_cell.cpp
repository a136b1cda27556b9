/*
 * Fills a table row for one reply and works out how tall that row must be. configCellWithModel
 * builds the fixed views on first use, stores the reply and its index path, then sets the texts
 * and stacks freshly made labels for the nested replies below the content. heightCellWithModel is
 * static and adds up the same offsets from the model alone, so a change to the layout numbers has
 * to be made on both sides. The tap closures hold the cell weakly and look up the stored reply or
 * index path when the tap comes, because a cell may be showing a different reply by then.
 */
#include "app/features/show_feed/baby_show_detail_cell.h"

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
#include "platform/ui/rich_text_label.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sprout {

using namespace show_feed;

namespace {

// Used both to measure text and to set the fonts of the content and nested labels; if the two
// differed, the computed heights would no longer fit the drawn text.
constexpr int64_t kReplyFontSize = 13;
// The picture's column (10 + 35 + 10) and the right margin (15).
constexpr double kReplyTextLeft = 55;
constexpr double kReplyNameTop = 12;
constexpr double kReplyNameHeight = 16;
constexpr double kReplyTimeHeight = 14;
constexpr double kNestedLineSpacing = 4;

// The 70 is the left edge of 55 plus the right margin of 15, so a screen 375 wide leaves 305 for
// text.
double replyTextWidth() { return screenWidth() - 70; }

double replyTextHeight(const std::string& text)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(replyTextWidth()), kReplyFontSize).height;
}

// A nested line's height: whole lines of the reply font with the runs'
// spacing between them, and 6 to breathe.
double nestedLineHeight(const std::string& plainText)
{
    // With a line height of 16 and a measured text height of 32 this counts 2 lines and returns 16
    // * 2 + 4 + 6 = 42; a single line gives 22.
    const double lineHeight = MyHelper::textOfAlineHeightWithFontSize(kReplyFontSize);
    if (lineHeight <= 0)
        return 6;
    const double lines = std::ceil(replyTextHeight(plainText) / lineHeight);
    // Spacing lies between lines, hence lines - 1; the max keeps a text measured at zero lines
    // from subtracting spacing.
    return lineHeight * lines + std::max(0.0, lines - 1) * kNestedLineSpacing + 6;
}

// "我" for the signed-in user, two blanks for a name that is missing.
std::string nestedName(int64_t userId, const std::string& name)
{
    if (MyHelper::isCurrentUser(userId))
        return "我";
    return name.empty() ? "  " : name;
}

}

std::shared_ptr<ExpShowReplySimpleDTO> ExpShowReplySimpleDTO::getExpShowReplySimpleDTOWithModel(const GenLuMoShowReplySimpleDTO& model)
{
    auto copy = std::make_shared<ExpShowReplySimpleDTO>();
    // Assigning through the base reference copies the inherited fields in one go and leaves
    // tempSid at 0, which nestedLabel then sets.
    static_cast<GenLuMoShowReplySimpleDTO&>(*copy) = model;
    return copy;
}

BabyShowDetailCell::BabyShowDetailCell(platform::UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
}

// Runs from the first configCellWithModel and not from the constructor, because shared_from_this
// needs a shared_ptr that already owns the cell. m_built keeps the views from being created and
// added twice.
void BabyShowDetailCell::build()
{
    m_built = true;
    const double width = screenWidth();
    std::weak_ptr<BabyShowDetailCell> weak = std::static_pointer_cast<BabyShowDetailCell>(shared_from_this());

    m_headerBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_headerBtn->setFrame(CGRect(10, 10, 35, 35));
    m_headerBtn->layer().cornerRadius = 3;
    m_headerBtn->setClipsToBounds(true);
    m_headerBtn->setAccessibilityIdentifier("replySender");
    // The cell owns the button and the button owns this closure, so capturing the cell strongly
    // would keep both alive for good.
    m_headerBtn->addTarget([weak](platform::UIControl&) {
        auto cell = weak.lock();
        if (cell && cell->m_tempShowReplyDTO && cell->profileCardLinkHandler)
            cell->profileCardLinkHandler(cell->m_tempShowReplyDTO->senderId);
    }, platform::UIControlEventTouchUpInside);

    m_reportBtn = std::make_shared<LumoTouchView>(CGRect(width - 10 - 50, 15, 50, 25));
    m_reportBtn->clickDeleteOrReportViewBlock = [weak](double x, double y) {
        auto cell = weak.lock();
        if (cell && cell->m_tempShowReplyDTO && cell->reportOrDeleteHandler)
            cell->reportOrDeleteHandler(cell->m_tempShowReplyDTO, x, y, cell->m_currentIndexPath);
    };
    // A tap that comes as the button's action (not as a touch) reports the
    // same point the touch would.
    m_reportBtn->addTarget([weak](platform::UIControl&) {
        auto cell = weak.lock();
        if (cell && cell->m_reportBtn->clickDeleteOrReportViewBlock) {
            const CGRect place = cell->m_reportBtn->frameInWindow();
            cell->m_reportBtn->clickDeleteOrReportViewBlock(place.minX(), place.minY() + 10);
        }
    }, platform::UIControlEventTouchUpInside);

    const CGRect more = m_reportBtn->frame();
    m_likeBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    // Sits directly left of the more button, its centre 3 higher. On a screen 375 wide the more
    // button starts at 315, so this one runs from 255 to 315.
    m_likeBtn->setFrame(CGRect(more.minX() - 60, more.center().y - 3 - 15, 60, 30));
    m_likeBtn->setAccessibilityIdentifier("replyLike");
    m_likeBtn->addTarget([weak](platform::UIControl&) {
        if (auto cell = weak.lock())
            cell->likeBtnAction();
    }, platform::UIControlEventTouchUpInside);
    m_likeL = std::make_shared<UILabel>();
    m_likeL->setFont(UIFont::systemFontOfSize(11));
    m_likeL->setTextColor(kDimmed);
    m_likeImgV = std::make_shared<platform::UIImageView>(CGRect(0, 0, 20, 20));

    // Width left for name and time before the like button, less a gap of 5: 255 - 5 - 55 = 195 on
    // a screen 375 wide.
    const double besideLike = m_likeBtn->frame().minX() - 5 - kReplyTextLeft;
    m_nameL = std::make_shared<UILabel>(CGRect(kReplyTextLeft, kReplyNameTop, besideLike, kReplyNameHeight));
    m_nameL->setFont(UIFont::boldSystemFontOfSize(13));
    m_nameL->setTextColor(kText);
    // Takes the touch so that it does not choose the row.
    m_nameL->setUserInteractionEnabled(true);
    m_timeL = std::make_shared<UILabel>(CGRect(kReplyTextLeft, m_nameL->frame().maxY() + 3, besideLike, kReplyTimeHeight));
    m_timeL->setFont(UIFont::systemFontOfSize(11));
    m_timeL->setTextColor(kDimmed);
    // The top works out as 12 + 16 + 3 + 14 + 7 = 52, the same 52 that heightCellWithModel adds.
    // The height stays 0 until a reply is set.
    m_contentL = std::make_shared<UILabel>(CGRect(kReplyTextLeft, m_timeL->frame().maxY() + 7, replyTextWidth(), 0));
    m_contentL->setFont(UIFont::systemFontOfSize(static_cast<double>(kReplyFontSize)));
    m_contentL->setTextColor(kText);
    m_contentL->setNumberOfLines(0);

    // Later subviews lie above earlier ones, so the like button comes after its icon and count and
    // covers them for touches.
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>> { m_headerBtn, m_nameL, m_timeL, m_contentL, m_likeImgV, m_likeL,
             m_likeBtn, m_reportBtn })
        contentView()->addSubview(view);
}

std::string BabyShowDetailCell::likeCountText(int64_t count)
{
    // 9999 is shown as it is, 10000 becomes "1.0万" and 12345 becomes "1.2万".
    if (count <= 9999)
        return std::to_string(count);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f万", static_cast<double>(count) / 10000.0);
    return text;
}

// Runs when a reply is set and again after a like, since a longer count moves both the count's
// left edge and the icon.
void BabyShowDetailCell::showLikes()
{
    if (!m_tempShowReplyDTO)
        return;
    m_likeL->setText(likeCountText(m_tempShowReplyDTO->likeCount));
    m_likeL->setTextColor(m_tempShowReplyDTO->liked ? kAccent : kDimmed);
    m_likeImgV->setImage(appImageNamed(m_tempShowReplyDTO->liked ? "topicreply_dianzanin" : "topicreply_dianzanout"));
    // The count ends on the like button's right edge, the icon 4 before it,
    // both centred on the button.
    const CGRect like = m_likeBtn->frame();
    // If the button ends at 315 and the count measures 12 wide, the count starts at 303 and the
    // icon at 279.
    const CGSize size = m_likeL->sizeThatFits(CGSize(like.width(), like.height()));
    m_likeL->setFrame(CGRect(like.maxX() - size.width, like.center().y - size.height / 2, size.width, size.height));
    m_likeImgV->setFrame(CGRect(m_likeL->frame().minX() - 4 - 20, m_likeL->frame().center().y - 10, 20, 20));
}

void BabyShowDetailCell::likeBtnAction()
{
    if (!m_tempShowReplyDTO || !MyHelper::isVisitorLogined())
        return;
    std::weak_ptr<BabyShowDetailCell> weak = std::static_pointer_cast<BabyShowDetailCell>(shared_from_this());
    // Holding the record itself keeps the like tied to the reply that was tapped, even if the cell
    // is given another one before the answer comes.
    auto reply = m_tempShowReplyDTO;
    LuMoShowResource::likeLuMoShowReplyWithReplyId(reply->sid, nullptr, [weak, reply](bool success, std::optional<std::string> text) {
        if (!success)
            return;
        MyHelper::addZadTrackCustomEvent("lumoshow_detail_addLike_reply", std::nullopt);
        // The request can succeed and still answer "-1" for a reply liked earlier; returning here
        // leaves the count as it was.
        if (text.value_or("") == "-1") {
            HudHelper::showMessage(kAlreadyLiked, platform::UIApplication::sharedApplication().keyWindow());
            return;
        }
        // The record is the page's own, so the like outlives a reload.
        ++reply->likeCount;
        reply->liked = true;
        // The cell may be gone or showing another reply by now, so it is redrawn only while it
        // still holds this same record.
        auto cell = weak.lock();
        if (cell && cell->m_tempShowReplyDTO == reply)
            cell->showLikes();
    });
}

double BabyShowDetailCell::heightCellWithModel(const std::shared_ptr<GenLuMoShowReplyDTO>& model)
{
    if (!model)
        return 0;
    // 52 is the top of the content label and 10 the gap below it. A text 32 high gives 94; one
    // nested line of 22 then adds 22 + 5, and the closing 5 makes 126.
    double height = replyTextHeight(model->content) + 10 + 52;
    if (model->replySimples.empty())
        return height;
    // Measured with the stored names, whoever reads them.
    for (const auto& nested : model->replySimples)
        if (nested)
            height += nestedLineHeight(nested->senderName + " 回复 " + nested->replyToUserName + ":" + nested->content) + 5;
    return height + 5;
}

std::shared_ptr<platform::RichTextLabel> BabyShowDetailCell::nestedLabel(const GenLuMoShowReplySimpleDTO& nested)
{
    // The tap closure below keeps this copy, so what is passed to replyHandler does not depend on
    // the model staying alive.
    auto simple = ExpShowReplySimpleDTO::getExpShowReplySimpleDTOWithModel(nested);
    simple->tempSid = m_tempShowReplyDTO ? m_tempShowReplyDTO->sid : 0;
    auto label = std::make_shared<platform::RichTextLabel>();
    label->setFont(UIFont::systemFontOfSize(static_cast<double>(kReplyFontSize)));
    label->setTextAlignment(platform::NSTextAlignment::Left);
    label->setVerticalAlignment(platform::RichTextVerticalAlignment::Top);
    label->setNumberOfLines(10);
    label->setBackgroundColor(UIColor::whiteColor());
    label->setTextInsets({});
    // Has to match the spacing that nestedLineHeight adds between lines.
    label->setLineSpacing(kNestedLineSpacing);

    std::weak_ptr<BabyShowDetailCell> weak = std::static_pointer_cast<BabyShowDetailCell>(shared_from_this());
    // Makes a tap for a given user; the id is captured by value because the closure outlives this
    // call.
    const auto profileTap = [weak](int64_t userId) {
        return platform::RichTextTap { [weak, userId] {
                                          auto cell = weak.lock();
                                          if (cell && cell->profileCardLinkHandler)
                                              cell->profileCardLinkHandler(userId);
                                      },
            UIColor::whiteColor(), std::nullopt };
    };
    const platform::TextAttributes name { .font = UIFont::boldSystemFontOfSize(13), .foregroundColor = kAccent };
    const platform::TextAttributes plain { .font = UIFont::systemFontOfSize(13), .foregroundColor = kText };
    // The four runs must be appended in the order of NestedRun in the header. The joiner is the
    // one run without a tap.
    label->appendText(nestedName(nested.senderId, nested.senderName), name, profileTap(nested.senderId));
    label->appendText(" 回复 ", plain);
    label->appendText(nestedName(nested.replyToUserId, nested.replyToUserName), name, profileTap(nested.replyToUserId));
    label->appendText(":" + (nested.content.empty() ? std::string("  ") : nested.content), plain,
        platform::RichTextTap { [weak, simple] {
                                   auto cell = weak.lock();
                                   if (cell && cell->replyHandler)
                                       cell->replyHandler(simple, cell->m_currentIndexPath);
                               },
            UIColor::darkGrayColor(), std::nullopt });
    return label;
}

void BabyShowDetailCell::configCellWithModel(const std::shared_ptr<GenLuMoShowReplyDTO>& model, const platform::NSIndexPath& indexPath)
{
    if (!m_built)
        build();
    // Must be stored before showLikes and nestedLabel run, as both read the reply from this
    // member.
    m_tempShowReplyDTO = model;
    m_currentIndexPath = indexPath;
    // Old nested lines go before the null check, so a reused cell does not keep another reply's
    // lines even when it gets no model.
    for (const auto& label : m_nestedLabels)
        label->removeFromSuperview();
    m_nestedLabels.clear();
    if (!model)
        return;
    m_contentL->setText(model->content);
    m_nameL->setText(model->senderName);
    // A reply without a time shows none rather than the first day of 1970.
    m_timeL->setText(model->createTime > 0 ? DateHelper::formaterDate(static_cast<double>(model->createTime), 4) : "");
    showLikes();
    UIButtonExpandWebCache::setImageWithURLStr(m_headerBtn, MyHelper::createImageUrl(model->senderPicture, 3).value_or(""),
        appImageNamed("parent_default_header"));

    // Just the height changes; the position and width set in build stay.
    CGRect content = m_contentL->frame();
    content.size.height = replyTextHeight(model->content);
    m_contentL->setFrame(content);
    // Running top edge for the nested lines. It starts 10 below the text and moves on by each
    // label's height plus 5, and null entries take no space here or in heightCellWithModel.
    double top = content.maxY() + 10;
    for (const auto& nested : model->replySimples) {
        if (!nested)
            continue;
        auto label = nestedLabel(*nested);
        label->setFrame(CGRect(kReplyTextLeft, top, replyTextWidth(), nestedLineHeight(label->text())));
        contentView()->addSubview(label);
        m_nestedLabels.push_back(label);
        top = label->frame().maxY() + 5;
    }
}

}
