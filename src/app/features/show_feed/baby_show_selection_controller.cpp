/*
 * Shows the featured shows as a refreshable, paged table of cards and opens what a card leads to,
 * such as a detail, a profile, a web page, the picture browser or the share panel. The controller
 * holds the shows and hands one to a cell, which lays it out from top to bottom in configModel and
 * reports taps through handlers the controller installs. Card heights come from a separate static
 * calculation that has to follow that layout. Cells and list share the same show objects, so a
 * like recorded through a cell is there when the card is drawn again.
 */
#include "app/features/show_feed/baby_show_selection_controller.h"

#include "app/common/app_image.h"
#include "app/common/phone/dial.h"

#include "app/common/show/show_detail_opening.h"
#include "app/features/show_feed/show_feed_support.h"
#include "app/common/share/general_share_view.h"
#include "app/common/share/inside_forward_select_view_controller.h"
#include "app/common/share/share_card_info.h"

#include "app/features/show_feed/child_show_collection_view_controller.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"
#include "kit/label_expand.h"

#include "restapi/resources.h"

#include "service/cloud_manager.h"
#include "service/cloud_manager_child_record.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"

#include <algorithm>
#include <iterator>

namespace sprout {

using namespace platform;
using namespace show_feed;

namespace {

// Both pictureBlockHeight and layoutPictures cap with this value; if they differed, the height set
// aside would not fit the tiles drawn.
constexpr size_t kMostFeaturedPictures = 9;
// What a card counts in a long list until it comes into view.
constexpr double kEstimatedCardHeight = 300;


// The result feeds the card height, so the font size passed in must be the one the label uses: 15
// for a show's text, 13 for a reply.
double textHeight(const std::string& text, double width, int64_t fontSize)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(width), fontSize).height;
}

std::shared_ptr<UILabel> makeLabel(const CGRect& frame, double fontSize, const UIColor& color)
{
    auto label = UIView::make<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(color);
    return label;
}



}

// MARK: - BabyShowSelectionCell

// The number a phone link dials: digits and a leading "+", spaces and "-"
// dropped; anything else makes it no number at all.
std::optional<std::string> BabyShowSelectionCell::dialledNumber(const std::string& link)
{
    return dialableNumber(link);
}

// Builds no views, because the closures made in configUI need shared_from_this, which works only
// once a shared_ptr owns the cell. The first call of configModel builds them instead.
BabyShowSelectionCell::BabyShowSelectionCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

// Each layout fills the same width - 30 with gaps of 5. At a width of 375 a single picture is 345
// wide, two in a row are 170 each (170 + 5 + 170 = 345) and three in a row about 111.7 each. Four
// pictures take the two-column size, so they form a block of two by two.
double BabyShowSelectionCell::pictureSide(size_t count, double width)
{
    if (count == 1)
        return width - 30;
    if (count == 2 || count == 4)
        return (width - 35) / 2;
    return (width - 40) / 3;
}

// Derives the number of rows from the number of pictures: up to 3 make one row, up to 6 two and up
// to 9 three, with 5 between rows. Four fit this as two rows of two: at a width of 375 that is 2 *
// 170 + 5 = 345. Twelve pictures count as nine.
double BabyShowSelectionCell::pictureBlockHeight(size_t count, double width)
{
    count = std::min(count, kMostFeaturedPictures);
    if (count == 0)
        return 0;
    const double side = pictureSide(count, width);
    if (count <= 3)
        return side;
    if (count <= 6)
        return 2 * side + 5;
    return 3 * side + 10;
}

// The label "park" with the content "sunny day" gives "#park#sunny day". Height calculation and
// drawn text both start from this string, so they measure the same words.
std::string BabyShowSelectionCell::cardText(const GenLuMoShowSimpleDTO& model)
{
    if (!model.label.empty())
        return "#" + model.label + "#" + model.content;
    return model.content;
}

// Adds up the blocks in the order in which configModel places them, so a change to one needs the
// same change to the other. At a width of 375, a text 36 high with a channel, two pictures and no
// replies gives 55 + 36 + 30 + 170 + 40 + 10 = 341. For the same show configModel makes the white
// panel 331 high and sets it 5 from the top, which leaves 5 below.
double BabyShowSelectionCell::heightCellWithModel(const std::shared_ptr<GenLuMoShowSimpleDTO>& model)
{
    if (!model)
        return 0;
    const double width = screenWidth();
    const std::string text = cardText(*model);
    // The 56 for a show without text is the 55 above the text plus the 1 point that configModel
    // gives the hidden label.
    double height = text.empty() ? 56 : 55 + textHeight(text, width - 30, 15);
    height += model->channelName.empty() ? 5 : 30;
    height += pictureBlockHeight(model->pictures.size(), width);
    if (!model->replys.empty()) {
        height += 5;
        for (const auto& reply : model->replys)
            height += (reply ? textHeight(reply->content, width - 93, 13) : 0) + 72;
    }
    return height + 40 + 10;
}

// The tag is stored on the button and also captured by its closure, and operationBGViewBtnAction
// decides by it which action runs. The closure holds the cell weakly because the button sits
// inside the cell; a strong pointer would keep both alive for good.
std::shared_ptr<UIButton> BabyShowSelectionCell::operationButton(const char* image, const char* highlighted, int64_t tag, double x)
{
    const double width = screenWidth();
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRect(x, 0, (width - 32) / 3, 40));
    button->setBackgroundColor(UIColor::whiteColor());
    button->setTitleFont(UIFont::systemFontOfSize(12));
    button->setTitleColor(kDimmed, UIControlStateNormal);
    button->setImage(appImageNamed(image), UIControlStateNormal);
    button->setImage(appImageNamed(highlighted), UIControlStateHighlighted);
    button->setTitleEdgeInsets({ 0, 3, 0, 0 });
    button->setImageEdgeInsets({ 5, 5, 5, 5 });
    button->setTag(tag);
    std::weak_ptr<BabyShowSelectionCell> weak = std::static_pointer_cast<BabyShowSelectionCell>(shared_from_this());
    button->addTarget([weak, tag](UIControl&) {
        if (auto cell = weak.lock())
            cell->operationBGViewBtnAction(tag);
    }, UIControlEventTouchUpInside);
    return button;
}

// Creates the fixed views once per cell. A second run would lay another set over the first, which
// configModel prevents by testing m_bgView. Heights that depend on the show start at 0 and are
// filled in by configModel.
void BabyShowSelectionCell::configUI()
{
    const double width = screenWidth();
    std::weak_ptr<BabyShowSelectionCell> weak = std::static_pointer_cast<BabyShowSelectionCell>(shared_from_this());
    contentView()->setBackgroundColor(kGroupedBackground);
    m_bgView = UIView::make<UIView>(CGRect(5, 5, width - 10, 0));
    m_bgView->setBackgroundColor(UIColor::whiteColor());
    contentView()->addSubview(m_bgView);

    m_headerImgV = UIView::make<UIImageView>(CGRect(10, 10, 35, 35));
    m_headerImgV->layer().cornerRadius = 3;
    m_headerImgV->setClipsToBounds(true);
    // The sender's avatar carries kAvatarTag itself, while reply avatars carry it plus a position
    // counted from 1. headerBtnAction tells them apart by that difference.
    m_headerImgV->setTag(kAvatarTag);
    addTapAction(m_headerImgV, [weak] {
        if (auto cell = weak.lock())
            cell->headerBtnAction(kAvatarTag);
    });
    m_parentLabel = makeLabel(CGRect(55, 10, width - 75, 20), 15, kText);
    m_childLabel = makeLabel(CGRect(55, 30, width - 75, 15), 11, kDimmed);
    m_tipLabel = UIView::make<AutoLinkLabel>(CGRect(10, 55, width - 30, 0));
    m_tipLabel->setFont(UIFont::systemFontOfSize(15));
    m_tipLabel->setTextColor(kDimmed);
    m_tipLabel->setNumberOfLines(0);
    m_tipLabel->setADelegate(std::static_pointer_cast<BabyShowSelectionCell>(shared_from_this()));
    m_typeBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_typeBtn->setFrame(CGRect(10, 80, 100, 20));
    m_typeBtn->setTitleFont(UIFont::systemFontOfSize(12));
    m_typeBtn->setTitleColor(kDimmed, UIControlStateNormal);
    m_typeBtn->layer().borderWidth = 1;
    m_typeBtn->layer().borderColor = kDimmed;
    m_typeBtn->layer().cornerRadius = 3;
    m_typeBtn->setBackgroundColor(UIColor::whiteColor());
    m_typeBtn->addTarget(targetAction(std::static_pointer_cast<BabyShowSelectionCell>(shared_from_this()), &BabyShowSelectionCell::labeAction),
        UIControlEventTouchUpInside);
    m_imgBgView = UIView::make<UIView>(CGRect(10, 105, width - 30, 0));
    m_commentBGView = UIView::make<UIView>(CGRect(10, 0, width - 20, 0));
    m_operationBGView = UIView::make<UIView>(CGRect(10, 0, width - 20, 40));
    // Three buttons and two dividers of 0.6 share the row. At a width of 377 a third is 115, so
    // the buttons start at 0, 115.6 and 231.2 and the dividers stand at 115 and 230.6.
    const double third = (width - 32) / 3;
    m_likeBtn = operationButton("favorite_heart_topicClumn_normal", "favorite_heart_topicClumn_highlight", kLikeTag, 0);
    m_commentBtn = operationButton("comment_topicClumn_normal", "comment_topicClumn_highlight", kCommentTag, third + 0.6);
    auto share = operationButton("share_topicClumn_normal", "share_topicClumn_highlight", kShareTag, 2 * (third + 0.6));
    share->setTitle("分享", UIControlStateNormal);
    for (const auto& button : { m_likeBtn, m_commentBtn, share })
        m_operationBGView->addSubview(button);
    for (int i = 1; i <= 2; ++i) {
        auto line = UILabelExpand::labelOfCellLine();
        line->setFrame(CGRect(i * third + (i - 1) * 0.6, 12, 0.6, 15));
        m_operationBGView->addSubview(line);
    }
    for (const auto& view : std::vector<std::shared_ptr<UIView>> { m_headerImgV, m_parentLabel, m_childLabel, m_tipLabel, m_typeBtn, m_imgBgView,
             m_commentBGView, m_operationBGView })
        m_bgView->addSubview(view);
}

void BabyShowSelectionCell::configModel(const std::shared_ptr<GenLuMoShowSimpleDTO>& model)
{
    if (!m_bgView)
        configUI();
    // Stored even when null, so that the taps which read the show, such as like, comment and
    // share, find none and do nothing.
    m_model = model;
    if (!m_model)
        return;
    const double width = screenWidth();
    m_parentLabel->setText(m_model->senderName);
    m_childLabel->setText(m_model->childInfo);
    // Only the width changes here: it is cut to the measured text plus 2 points.
    auto childFrame = m_childLabel->frame();
    m_childLabel->setFrame(CGRect(childFrame.minX(), childFrame.minY(),
        MyHelper::textFrameWithString(m_model->childInfo, static_cast<float>(width - 75), 11).width + 2, childFrame.height()));
    // Each placeholder is looked up once per card, not once per picture:
    // finding a named picture reads where the resources are every time.
    const auto avatarPlaceholder = appImageNamed("parent_default_header");
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerImgV, MyHelper::createImageUrl(m_model->senderPicture, 3).value_or(""),
        avatarPlaceholder);

    const std::string text = cardText(*m_model);
    const double textH = text.empty() ? 1 : textHeight(text, width - 30, 15);
    m_tipLabel->setHidden(text.empty());
    m_tipLabel->setFrame(CGRect(10, 55, width - 30, textH));
    m_tipLabel->setAutoLinkText(text);
    // From here on y is the running bottom edge inside the panel: a block is placed at y and then
    // adds its height to it. The order of the blocks below is therefore their order on the card.
    double y = 55 + textH;

    // Both branches set the hidden flag, since a reused cell may have shown a card of the other
    // kind before. The 30 added for a channel is a gap of 5, the button's 20 and another 5 below
    // it.
    if (m_model->channelName.empty()) {
        m_typeBtn->setHidden(true);
        y += 5;
    } else {
        m_typeBtn->setHidden(false);
        m_typeBtn->setTitle(m_model->channelName, UIControlStateNormal);
        m_typeBtn->setFrame(CGRect(10, y + 5, MyHelper::textFrameWithString(m_model->channelName, static_cast<float>(width - 30), 12).width + 26, 20));
        y += 30;
    }

    layoutPictures(y);
    // The height can be read back only after layoutPictures has run, because that call sets the
    // frame for the current show.
    y += m_imgBgView->frame().height();

    m_commentBGView->setHidden(m_model->replys.empty());
    double offset = 0;
    // position counts every entry from 1, null ones included, because the tags of the reply views
    // are later turned back into an index into replys. shown counts only the replies drawn and
    // gives the place among the subviews. For the replies a, null, b, the last one gets position 3
    // but is inserted at place 1, and a view left at position 2 is put away.
    int64_t position = 0;
    size_t shown = 0;
    for (const auto& reply : m_model->replys) {
        ++position;
        if (reply) {
            offset += commentViewWithModel(*reply, offset, position, shown++, avatarPlaceholder);
        } else if (position <= static_cast<int64_t>(m_replyViews.size())) {
            const auto& views = m_replyViews[static_cast<size_t>(position - 1)];
            putAway(views.container, views.avatar);
        }
    }
    // An earlier show may have had more replies. Their views come off the card but stay in
    // m_replyViews for a later show.
    for (size_t i = m_model->replys.size(); i < m_replyViews.size(); ++i)
        putAway(m_replyViews[i].container, m_replyViews[i].avatar);
    if (!m_model->replys.empty()) {
        m_commentBGView->setFrame(CGRect(10, y + 5, width - 20, offset));
        y += 5 + offset;
    }

    m_operationBGView->setFrame(CGRect(10, y, width - 20, 40));
    showLikeState();
    m_commentBtn->setTitle(std::to_string(m_model->replyCount), UIControlStateNormal);
    // The panel can be sized only now that y has passed every block; the 40 is the button row,
    // which y does not yet include.
    m_bgView->setFrame(CGRect(5, 5, width - 10, y + 40));
}

// Needs a non-null m_model and does not test for it. configModel calls it after its own null test,
// and the like callback only when the cell still holds the show that was liked.
void BabyShowSelectionCell::showLikeState()
{
    m_likeBtn->setTitle(std::to_string(m_model->likeCount), UIControlStateNormal);
    m_likeBtn->setImage(appImageNamed(m_model->liked ? "favorite_heart_topicClumn_highlight" : "favorite_heart_topicClumn_normal"), UIControlStateNormal);
    m_likeBtn->setTitleColor(m_model->liked ? kAccent : kDimmed, UIControlStateNormal);
}

// Takes an unused view off the card while the cell keeps it for reuse, and drops its picture by
// asking for no address and no placeholder. A view that is already off is left alone, so repeated
// calls do nothing. For a tile both arguments are the same view; for a reply they are the
// container and its avatar.
void BabyShowSelectionCell::putAway(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIImageView>& image)
{
    if (!view->superview())
        return;
    view->removeFromSuperview();
    UIImageViewExpandWebCache::setImageWithURL(image, std::nullopt, nullptr);
}

void BabyShowSelectionCell::layoutPictures(double y)
{
    const double width = screenWidth();
    // Beyond nine pictures the block shows the first nine.
    const size_t count = std::min(m_model->pictures.size(), kMostFeaturedPictures);
    m_imgBgView->setHidden(count == 0);
    const double side = pictureSide(count, width);
    // perRow must agree with pictureSide, which sizes the tiles for the same split: one alone, two
    // in a row for 2 or 4 pictures, otherwise three. rule goes to createImageUrl and changes with
    // the split as well.
    const size_t perRow = count == 1 ? 1 : (count == 2 || count == 4) ? 2 : 3;
    const int32_t rule = count == 1 ? 0 : perRow == 2 ? 2 : 5;
    const auto placeholder = count > 0 ? appImageNamed("childshow_placeholder") : nullptr;
    std::weak_ptr<BabyShowSelectionCell> weak = std::static_pointer_cast<BabyShowSelectionCell>(shared_from_this());
    for (size_t i = 0; i < count; ++i) {
        // Tiles are made the first time a card needs that many and are then kept. Since i rises by
        // one from 0 and the vector only grows, i can equal its size but not pass it.
        if (i == m_pictureViews.size()) {
            auto image = UIView::make<UIImageView>(CGRect());
            // The tag and the tap stay with the position: a tap reads the
            // pictures of whichever show the card holds then.
            image->setTag(static_cast<int64_t>(i));
            image->setContentMode(UIViewContentMode::ScaleAspectFill);
            image->setClipsToBounds(true);
            const auto index = static_cast<int64_t>(i);
            addTapAction(image, [weak, index] {
                auto cell = weak.lock();
                // The index was fixed when the tile was made, so it is checked against the show
                // the card holds at the moment of the tap. The handler gets the full list of
                // pictures, which can be longer than the nine on the card.
                if (cell && cell->m_model && index < static_cast<int64_t>(cell->m_model->pictures.size()) && cell->lookBigImgHandler)
                    cell->lookBigImgHandler(cell->m_model->pictures, index);
            });
            m_pictureViews.push_back(std::move(image));
        }
        // Taken after the possible push_back, which may move the elements and would leave an
        // earlier reference dangling.
        const auto& image = m_pictureViews[i];
        // The remainder gives the column and the quotient the row. With five pictures, i = 4 gives
        // column 1 and row 1, so that tile sits one side plus 5 from the left and the same from
        // the top.
        const double x = static_cast<double>(i % perRow) * (side + 5);
        const double top = static_cast<double>(i / perRow) * (side + 5);
        // Those before it are in the block already.
        if (!image->superview())
            m_imgBgView->insertSubview(image, i);
        image->setFrame(CGRect(x, top, side, side));
        UIImageViewExpandWebCache::setImageWithURLStr(image, MyHelper::createImageUrl(m_model->pictures[i], rule).value_or(""),
            placeholder);
    }
    // Tiles beyond the count are left over from a show with more pictures and would otherwise stay
    // visible under this one.
    for (size_t i = count; i < m_pictureViews.size(); ++i)
        putAway(m_pictureViews[i], m_pictureViews[i]);
    m_imgBgView->setFrame(CGRect(10, y, width - 30, pictureBlockHeight(count, width)));
}

// Builds the views for a place in the list, not for a particular reply: the position is fixed in
// the tags and closures, while commentViewWithModel fills in whichever reply stands there. The
// container is not attached to the card yet, and the frames that depend on the text are still
// empty.
BabyShowSelectionCell::ReplyViews BabyShowSelectionCell::makeReplyViews(int64_t position)
{
    const double width = screenWidth();
    std::weak_ptr<BabyShowSelectionCell> weak = std::static_pointer_cast<BabyShowSelectionCell>(shared_from_this());
    ReplyViews views;
    views.container = UIView::make<UIView>(CGRect());
    views.container->setBackgroundColor(UIColor::white(0.961));
    views.container->setTag(kReplyViewTag + position);

    views.avatar = UIView::make<UIImageView>(CGRect(8, 10, 35, 35));
    views.avatar->layer().cornerRadius = 3;
    views.avatar->setClipsToBounds(true);
    views.avatar->setTag(kAvatarTag + position);
    addTapAction(views.avatar, [weak, position] {
        if (auto cell = weak.lock())
            cell->headerBtnAction(kAvatarTag + position);
    });
    views.container->addSubview(views.avatar);
    // The name ends exactly where the like button begins: 53 + (width - 175) = width - 122.
    views.name = makeLabel(CGRect(53, 10, width - 175, 20), 15, kText);
    views.container->addSubview(views.name);
    views.time = makeLabel(CGRect(53, 30, width - 175, 15), 13, kDimmed);
    views.container->addSubview(views.time);
    views.like = LikeButton::buttonWithFrame(CGRect(width - 122, 5, 80, 30));
    views.like->setTag(kReplyLikeTag + position);
    views.like->configUI();
    views.like->addTarget([weak, position](UIControl&) {
        if (auto cell = weak.lock())
            cell->likeBtnAction(kReplyLikeTag + position);
    }, UIControlEventTouchUpInside);
    views.container->addSubview(views.like);
    views.content = makeLabel(CGRect(), 13, kText);
    views.content->setNumberOfLines(0);
    views.container->addSubview(views.content);
    views.line = UILabelExpand::labelOfCellLine();
    views.container->addSubview(views.line);
    return views;
}

// Fills and places the reply at the given position and returns the height it took, which
// configModel adds to the offset of the next one. The placeholder is passed in so that it is not
// looked up again for each reply.
double BabyShowSelectionCell::commentViewWithModel(const GenLuMoShowReplyDTO& reply, double offsetY, int64_t position, size_t shownBefore,
    const UIImagePtr& avatarPlaceholder)
{
    // Creates any missing earlier places along with this one. If the first reply to be drawn is at
    // position 3, views for 1 to 3 are made but only the third is attached. This keeps position -
    // 1 valid as an index and each view's tags in step with its place.
    while (static_cast<int64_t>(m_replyViews.size()) < position)
        m_replyViews.push_back(makeReplyViews(static_cast<int64_t>(m_replyViews.size()) + 1));
    const auto& views = m_replyViews[static_cast<size_t>(position - 1)];
    const double width = screenWidth();
    // The width - 93 is the container's width - 30 less 53 on the left and 10 on the right.
    // heightCellWithModel measures a reply with the same width and font size and adds the same 72,
    // so these numbers must change in both places.
    const auto size = MyHelper::textFrameWithString(reply.content, static_cast<float>(width - 93), 13);
    // The block holds the shown replies in their order, whichever it held before.
    if (!views.container->superview())
        m_commentBGView->insertSubview(views.container, shownBefore);
    views.container->setFrame(CGRect(0, offsetY, width - 30, size.height + 72));
    UIImageViewExpandWebCache::setImageWithURLStr(views.avatar, MyHelper::createImageUrl(reply.senderPicture, 3).value_or(""),
        avatarPlaceholder);
    views.name->setText(reply.senderName);
    views.time->setText(DateHelper::formaterDate(static_cast<double>(reply.createTime), 4));
    views.like->setLikeBtnWithLikeCount(reply.likeCount, reply.liked);
    views.content->setFrame(CGRect(53, 60, size.width + 6, size.height + 6));
    views.content->setText(reply.content);
    // The divider lies within the last point of the block: a text 16 high makes the container 88
    // high and puts the line at 87.
    views.line->setFrame(CGRect(10, size.height + 71, width - 40, 0.6));
    return size.height + 72;
}

void BabyShowSelectionCell::headerBtnAction(int64_t tag)
{
    if (!m_model || !MyHelper::isVisitorLogined())
        return;
    int64_t userId = 0;
    // The tag is decoded by subtraction: kAvatarTag + 2 means position 2, which is replys[1]. A
    // position out of range or a null reply leaves userId at 0, and 0 opens nothing.
    if (tag == kAvatarTag) {
        userId = m_model->senderId;
    } else {
        const int64_t position = tag - kAvatarTag;
        if (position >= 1 && position <= static_cast<int64_t>(m_model->replys.size()) && m_model->replys[static_cast<size_t>(position - 1)])
            userId = m_model->replys[static_cast<size_t>(position - 1)]->senderId;
    }
    if (userId != 0 && profileCardLinkHandler)
        profileCardLinkHandler(userId);
}

void BabyShowSelectionCell::operationBGViewBtnAction(int64_t tag)
{
    if (!m_model)
        return;
    // Comment and share go on without a login test here; only the like has to pass the one below.
    if (tag == kCommentTag) {
        if (commentLumoShowHandler)
            commentLumoShowHandler(m_model);
        return;
    }
    if (tag == kShareTag) {
        if (shareBtnClickBlock)
            shareBtnClickBlock(m_model);
        return;
    }
    if (tag != kLikeTag || !MyHelper::isVisitorLogined())
        return;
    std::weak_ptr<BabyShowSelectionCell> weak = std::static_pointer_cast<BabyShowSelectionCell>(shared_from_this());
    // The answer may arrive after the cell has been given another show, so the show is captured on
    // its own. Its count goes up in either case, but the button is redrawn only if the cell still
    // holds that same show.
    auto model = m_model;
    LuMoShowResource::likeLuMoShowWithRecordId(model->sid, nullptr, [weak, model](bool success, std::optional<std::string> text) {
        if (!success)
            return;
        // "-1" comes with a call that succeeded, so it has to be tested separately; it brings up a
        // message and leaves the count as it is.
        if (text.value_or("") == "-1") {
            HudHelper::showMessage(kAlreadyLiked, nullptr);
            return;
        }
        ++model->likeCount;
        model->liked = true;
        auto cell = weak.lock();
        if (cell && cell->m_model == model)
            cell->showLikeState();
    });
}

void BabyShowSelectionCell::likeBtnAction(int64_t tag)
{
    if (!m_model || !MyHelper::isVisitorLogined())
        return;
    // Reverses the tag set in makeReplyViews. Positions start at 1, so 0 and below are refused, as
    // are positions past the end and null entries.
    const int64_t position = tag - kReplyLikeTag;
    if (position < 1 || position > static_cast<int64_t>(m_model->replys.size()) || !m_model->replys[static_cast<size_t>(position - 1)])
        return;
    MyHelper::addZadTrackCustomEvent("lumoshow_featured_addlike", std::nullopt);
    std::weak_ptr<BabyShowSelectionCell> weak = std::static_pointer_cast<BabyShowSelectionCell>(shared_from_this());
    auto model = m_model;
    auto reply = model->replys[static_cast<size_t>(position - 1)];
    LuMoShowResource::likeLuMoShowReplyWithReplyId(reply->sid, nullptr, [weak, model, reply, position, tag](bool success, std::optional<std::string> text) {
        if (!success)
            return;
        if (text.value_or("") == "-1") {
            HudHelper::showMessage(kAlreadyLiked, nullptr);
            return;
        }
        // The reply is copied and the copy takes its place in the list, so whoever still holds the
        // old reply object sees no change in it. The position is checked again because the show's
        // replies may have become fewer while the request was under way.
        auto updated = std::make_shared<GenLuMoShowReplyDTO>(*reply);
        ++updated->likeCount;
        updated->liked = true;
        auto replys = model->replys;
        if (position - 1 < static_cast<int64_t>(replys.size()))
            replys[static_cast<size_t>(position - 1)] = updated;
        model->replys = replys;
        auto cell = weak.lock();
        if (!cell || cell->m_model != model)
            return;
        // The button is looked up by its tag in the reply block. If none is found there, the new
        // count is still in the show and appears when the card is next configured.
        if (auto button = std::dynamic_pointer_cast<LikeButton>(cell->m_commentBGView->viewWithTag(tag)))
            button->setLikeBtnWithLikeCount(updated->likeCount, true);
    });
}

void BabyShowSelectionCell::labeAction()
{
    if (m_model && channelTapActionHandler)
        channelTapActionHandler(m_model->channelId, m_model->channelName);
}

void BabyShowSelectionCell::autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type)
{
    switch (type) {
    case AutoLinkTypeURL:
        if (urlTapActionHandler)
            urlTapActionHandler(link);
        break;
    case AutoLinkTypeEmail:
    case AutoLinkTypePoundSign:
        if (m_model && labelTapActionHandler)
            labelTapActionHandler(m_model->label);
        break;
    case AutoLinkTypePhoneNumber:
    case AutoLinkTypeTelPhone:
        // A tap on a phone link does not dial by itself; askBeforeDialling comes in between.
        askBeforeDialling(link);
        break;
    default:
        break;
    }
}

// MARK: - BabyShowSelectionController

void BabyShowSelectionController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kPageName);
    auto table = tableView();
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setBackgroundColor(kGroupedBackground);
    table->registerClass<BabyShowSelectionCell>(BabyShowSelectionCell::kReuseIdentifier);
    // A card's height means measuring its texts: asked only for the cards
    // that come into view, so a long list opens as fast as a short one.
    table->setEstimatedRowHeight(kEstimatedCardHeight);
    std::weak_ptr<BabyShowSelectionController> weak = std::static_pointer_cast<BabyShowSelectionController>(shared_from_this());
    // This first load starts before the refresh header and footer are set, so pageArrived tests
    // each for null before using it.
    loadDataOfHeaderLoad(true);
    table->setRefreshHeader(RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto list = weak.lock())
            list->headerLoadData();
    }));
    table->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto list = weak.lock())
            list->footerLoadData();
    }));
}

// Starts the refresh through the table's header instead of requesting a page itself. Until
// viewDidLoad has set a header, only the event is sent.
void BabyShowSelectionController::headerRefresh()
{
    MyHelper::addZadTrackCustomEvent("lumoshow_featured_refresh", std::nullopt);
    if (auto header = tableView()->refreshHeader())
        header->beginRefreshing();
}

void BabyShowSelectionController::loadDataOfHeaderLoad(bool headerLoad)
{
    if (!m_dataSource.empty())
        MyHelper::addZadTrackCustomEvent("lumoshow_featured_loadmore", std::vector<std::string> { "offset:" + std::to_string(m_dataSource.size()) });
    // A header load asks from the start, a footer load from the number of shows held: with 20 in
    // the list the next page begins at offset 20.
    const auto offset = headerLoad ? 0 : static_cast<int32_t>(m_dataSource.size());
    std::weak_ptr<BabyShowSelectionController> weak = std::static_pointer_cast<BabyShowSelectionController>(shared_from_this());
    LuMoShowResource::getRecommendLumoShow_rdWithOffset(offset, view(), [weak, headerLoad](bool success,
                                                                           std::optional<std::vector<std::shared_ptr<GenLuMoShowSimpleDTO>>> page) {
        if (auto list = weak.lock())
            list->pageArrived(headerLoad, success, std::move(page));
    });
}

void BabyShowSelectionController::pageArrived(bool headerLoad, bool success,
    std::optional<std::vector<std::shared_ptr<GenLuMoShowSimpleDTO>>> page)
{
    auto table = tableView();
    // The control belonging to this load is released before the test for success, so that it does
    // not keep spinning after a failed request.
    if (headerLoad) {
        if (auto header = table->refreshHeader())
            header->endRefreshing();
        // A fresh first page lets the footer page again.
        if (auto footer = table->refreshFooter(); footer && success && page && !page->empty())
            footer->resetNoMoreData();
    } else if (auto footer = table->refreshFooter()) {
        footer->endRefreshing();
    }
    if (!page || page->empty()) {
        if (auto footer = table->refreshFooter())
            footer->endRefreshingWithNoMoreData();
    }
    if (!success)
        return;
    // No null entries to skip: the REST client drops them as the reply is
    // read, so a first page of any length is taken over without a walk.
    const auto before = headerLoad ? 0 : static_cast<int64_t>(m_dataSource.size());
    if (headerLoad) {
        // A first page becomes the list as it is, however long.
        m_dataSource = page ? std::move(*page) : std::vector<std::shared_ptr<GenLuMoShowSimpleDTO>> {};
    } else if (page) {
        m_dataSource.insert(m_dataSource.end(), std::make_move_iterator(page->begin()), std::make_move_iterator(page->end()));
    }
    // before was read ahead of the insert, so the new rows run from it up to the new size: 20
    // shows held and 10 added give rows 20 to 29. Their number has to equal the growth of
    // m_dataSource, or table and list no longer agree. A first page replaces every row and needs
    // the full reload.
    if (headerLoad)
        table->reloadData();
    else
        table->insertRowsAtIndexPaths(platform::indexPathsForRows(0, before, static_cast<int64_t>(m_dataSource.size())),
            UITableViewRowAnimation::None);
}

void BabyShowSelectionController::pushScreen(const std::shared_ptr<UIViewController>& screen)
{
    // A null screen or a missing navigation controller ends the call quietly. The bottom bar flag
    // is set before the push, since it governs how the push shows the screen.
    auto navigation = navigationController();
    if (!navigation || !screen)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

// Serves both kinds of grid. The channel handler passes an id and a name without a label; the
// label handler passes the id 0, no name and the label. The grid gets its values before it is
// pushed.
void BabyShowSelectionController::jumpShowCollectionVCWithId(int64_t channelId, const std::optional<std::string>& channelName,
    const std::optional<std::string>& label)
{
    auto grid = ChildShowCollectionViewController::make(1);
    grid->setSepecialTitle(channelName.value_or(""));
    grid->setTopic(label);
    grid->setChannelId(channelId);
    pushScreen(grid);
}

void BabyShowSelectionController::pushToBabyShowDetailVc(int64_t position)
{
    // One id is gathered per show in list order, so position, an index into m_dataSource, is an
    // index into ids as well. The shows are dereferenced without a test, which relies on the list
    // holding no null entries.
    std::vector<int64_t> ids;
    for (const auto& show : m_dataSource)
        ids.push_back(show->sid);
    std::weak_ptr<BabyShowSelectionController> weak = std::static_pointer_cast<BabyShowSelectionController>(shared_from_this());
    pushShowDetailOverList(shared_from_this(), std::move(ids), position, [weak](int64_t recordId) {
        if (auto list = weak.lock())
            list->deleteRecordWithRecordId(recordId);
    });
}

void BabyShowSelectionController::deleteRecordWithRecordId(int64_t recordId)
{
    // Searches by id and not by position, because the list may have changed since the detail was
    // opened. An id that is not in the list changes nothing.
    auto found = std::find_if(m_dataSource.begin(), m_dataSource.end(), [recordId](const auto& show) { return show->sid == recordId; });
    if (found == m_dataSource.end())
        return;
    m_dataSource.erase(found);
    tableView()->reloadData();
}

void BabyShowSelectionController::sharedLuMoShow(const std::shared_ptr<GenLuMoShowSimpleDTO>& show)
{
    if (!show)
        return;
    // The key and the later choice of a card each arrive in their own time, so both closures hold
    // the screen weakly and lock it anew. If the screen has gone, they do nothing.
    std::weak_ptr<BabyShowSelectionController> weak = std::static_pointer_cast<BabyShowSelectionController>(shared_from_this());
    CloudManager::sharedInstance().asyncRequestSharePublicKey(show->sid, [weak, show](std::optional<std::string> key) {
        auto list = weak.lock();
        if (!list)
            return;
        // Without a key the shared address would lead nowhere: no panel.
        if (!key || key->empty()) {
            HudHelper::showMessage(kShareFailed, nullptr);
            return;
        }
        auto account = CloudManager::sharedInstance().currentAccount();
        // True only for an account that is logged in; a missing account or missing login info
        // counts as not logged in.
        const bool classShare = account && account->loginInfo && account->loginInfo->isLogined;
        std::optional<std::string> picture;
        if (!show->pictures.empty())
            picture = show->pictures.front();
        std::shared_ptr<UIView> host = list->tabBarController() ? list->tabBarController()->view() : nullptr;
        GeneralShareView::sharedWithSharedKey(key, show->content, show->content, picture, host, classShare, [weak, show](const ShareCardInfoPtr& card) {
            auto list = weak.lock();
            if (list && card)
                InsideForwardSelectViewController::forwardCard(list, card, 1, show->sid);
        });
    });
}

void BabyShowSelectionController::lookBigImageWithUrsArr(const std::vector<std::string>& pictures, int64_t index)
{
    // The photos are rebuilt before the browser is made, because it gets their number and content
    // from this controller through the two methods below. Each path yields one entry, even when no
    // address can be formed, so photo indexes stay equal to picture indexes.
    m_zoviPhotoArray.clear();
    for (const auto& path : pictures)
        m_zoviPhotoArray.push_back(ZoviPhoto::photoWithURL(MyHelper::createImageUrl(path, 0).value_or("")));
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<BabyShowSelectionController>(shared_from_this()));
    browser->setZoomPhotosToFill(false);
    browser->setEnableSwipeToDismiss(true);
    // A negative index is raised to 0 before the cast; as an unsigned 64-bit value, -1 would
    // become 18446744073709551615.
    browser->setCurrentPhotoIndex(static_cast<std::uint64_t>(std::max<int64_t>(0, index)));
    if (auto navigation = navigationController())
        navigation->pushViewController(browser, true);
}

std::uint64_t BabyShowSelectionController::numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&)
{
    return m_zoviPhotoArray.size();
}

ZoviPhotoPtr BabyShowSelectionController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    // An index past the end yields null instead of reading outside the vector.
    return index < m_zoviPhotoArray.size() ? m_zoviPhotoArray[index] : nullptr;
}

// Gives the cell its way back to this screen. The screen's table holds the cells, so strong
// captures would form a cycle, and the handlers keep the screen weakly. This runs each time a cell
// is handed out; assigning replaces the former handlers, so they do not pile up on reuse.
void BabyShowSelectionController::installHandlers(BabyShowSelectionCell& cell)
{
    std::weak_ptr<BabyShowSelectionController> weak = std::static_pointer_cast<BabyShowSelectionController>(shared_from_this());
    cell.profileCardLinkHandler = [weak](int64_t userId) {
        MyHelper::addZadTrackCustomEvent("lumoshow_featured_userlogo", std::nullopt);
        if (auto list = weak.lock())
            list->pushScreen(ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", userId } }));
    };
    cell.shareBtnClickBlock = [weak](const std::shared_ptr<GenLuMoShowSimpleDTO>& show) {
        MyHelper::addZadTrackCustomEvent("lumoshow_featured_share", std::nullopt);
        if (auto list = weak.lock())
            list->sharedLuMoShow(show);
    };
    cell.urlTapActionHandler = [weak](const std::string& address) {
        if (auto list = weak.lock())
            list->pushScreen(ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", address } }));
    };
    cell.channelTapActionHandler = [weak](int64_t channelId, const std::string& channelName) {
        MyHelper::addZadTrackCustomEvent("lumoshow_featured_channel", std::nullopt);
        if (auto list = weak.lock())
            list->jumpShowCollectionVCWithId(channelId, channelName, std::nullopt);
    };
    cell.labelTapActionHandler = [weak](const std::string& label) {
        MyHelper::addZadTrackCustomEvent("lumoshow_featured_lable", std::nullopt);
        if (auto list = weak.lock())
            list->jumpShowCollectionVCWithId(0, std::nullopt, label);
    };
    cell.lookBigImgHandler = [weak](const std::vector<std::string>& pictures, int64_t index) {
        MyHelper::addZadTrackCustomEvent("lumoshow_featured_lookbigImage", std::nullopt);
        if (auto list = weak.lock())
            list->lookBigImageWithUrsArr(pictures, index);
    };
    cell.commentLumoShowHandler = [weak](const std::shared_ptr<GenLuMoShowSimpleDTO>& show) {
        MyHelper::addZadTrackCustomEvent("lumoshow_featured_comment", std::nullopt);
        auto list = weak.lock();
        if (!list || !show)
            return;
        // The card knows its show but not its row, and rows move when a show is deleted or the
        // list is refreshed. The position is therefore looked up by id at the moment of the tap.
        auto found = std::find_if(list->m_dataSource.begin(), list->m_dataSource.end(), [&](const auto& held) { return held->sid == show->sid; });
        list->pushToBabyShowDetailVc(found == list->m_dataSource.end() ? 0 : found - list->m_dataSource.begin());
    };
}

int64_t BabyShowSelectionController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<UITableViewCell> BabyShowSelectionController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<BabyShowSelectionCell>(table.dequeueReusableCellWithIdentifier(BabyShowSelectionCell::kReuseIdentifier, indexPath));
    if (!cell)
        return nullptr;
    // A row outside the list still gets a cell, with a null show, and
    // tableViewHeightForRowAtIndexPath gives such a row the height 0.
    const bool inList = indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size());
    cell->configModel(inList ? m_dataSource[static_cast<size_t>(indexPath.row)] : nullptr);
    installHandlers(*cell);
    return cell;
}

double BabyShowSelectionController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return 0;
    // Measures the card's texts afresh on each call, as no height is cached here.
    return BabyShowSelectionCell::heightCellWithModel(m_dataSource[static_cast<size_t>(indexPath.row)]);
}

void BabyShowSelectionController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    pushToBabyShowDetailVc(indexPath.row);
}

}
