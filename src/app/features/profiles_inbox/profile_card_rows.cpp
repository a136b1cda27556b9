/*
 * Builds and fills two kinds of table row: a strip of square pictures, and a card for one topic
 * post. The views are made once per cell, so a later fill changes contents, visibility and frames
 * and must undo what the previous fill showed. For a topic post, configureModel sets texts and
 * badges first and then calls updateConstraints, which measures those texts to place them. The row
 * height comes from a static function of the post, and the layout calls the same function, so the
 * table and the card agree on it. The views made in initialize must exist before configureModel
 * runs.
 */
#include "app/features/profiles_inbox/profile_card_rows.h"

#include "app/common/app_image.h"
#include "app/common/phone/dial.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

namespace {

// Gap between the cell and the white card on all four sides: a 320-wide screen gives a 310-wide
// card.
constexpr double kTopicCardInset = 5;
constexpr double kTopicPadding = 10;
constexpr double kTopicAvatarSide = 30;
constexpr double kTopicLineHeight = 15;
// Tallest body a card shows. The height formula and the layout both apply it, so they stay in
// step.
constexpr double kTopicBodyCap = 70;
// Height of the picture strip and also the side of its square pictures. The 85 added in
// heightForCellWithModel is this 80 plus the gap of 5 above it, so change them together.
constexpr double kTopicStripHeight = 80;
const UIColor kTopicOfficialColour = kAccentColor;
const UIColor kTopicMasterColour = UIColor::rgb(67, 191, 95);
const UIColor kTopicOrange = kOrangeColor;

// The badge starts hidden and configureModel decides whether it shows. Spaces around the text
// serve as side padding, because the frame is later made exactly as wide as the text.
std::shared_ptr<UILabel> topicBadge(const std::string& text, const UIColor& colour)
{
    auto badge = UIView::make<UILabel>();
    badge->setText(text);
    badge->setFont(UIFont::systemFontOfSize(10));
    badge->setTextColor(colour);
    badge->layer().borderColor = colour;
    badge->layer().borderWidth = 1;
    badge->layer().cornerRadius = 2;
    badge->layer().masksToBounds = true;
    badge->setHidden(true);
    return badge;
}

// Measures the label's current text and font, so both must be set before the layout asks.
double topicBadgeWidth(const UILabel& badge)
{
    return badge.sizeThatFits({ 0, 0 }).width;
}

}

ChildGrowthPictureCell::ChildGrowthPictureCell(std::string reuseIdentifier)
    : UITableViewCell(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier))
{
    const double width = UIScreen::mainScreen().bounds().width();
    m_container = UIView::make<UIView>(CGRect(0, 0, width, kHeight));
    m_container->setBackgroundColor(UIColor::whiteColor());
    m_container->setClipsToBounds(true);
    contentView()->addSubview(m_container);
    // The pictures start at x 8, 91, 174 and 257, and the last ends at 332. The container clips
    // whatever passes the screen width.
    double x = 8;
    for (size_t i = 0; i < m_pictureViews.size(); ++i) {
        m_pictureViews[i] = UIView::make<UIImageView>(CGRect(x, 5, kPictureSide, kPictureSide));
        m_pictureViews[i]->setAccessibilityIdentifier("growthPicture" + std::to_string(i));
        m_container->addSubview(m_pictureViews[i]);
        x += kPictureSide + 8;
    }
}

void ChildGrowthPictureCell::setChildPictureItem(const std::vector<std::shared_ptr<GenChildRecordPicture>>& pictures)
{
    if (pictures.empty())
        return;
    for (size_t i = 0; i < m_pictureViews.size(); ++i) {
        const auto& view = m_pictureViews[i];
        // A null entry is handled like a missing one and the others keep their places: picture,
        // null, picture fills slots 0 and 2 and leaves a gap between them.
        if (i < pictures.size() && pictures[i]) {
            view->setHidden(false);
            UIImageViewExpandWebCache::setImageWithURL(view, MyHelper::createImageUrl(pictures[i]->picture, 3), appImageNamed(kPlaceholder));
        } else {
            view->setImage(nullptr);
            view->setHidden(true);
        }
    }
}

TopicDetailCell::TopicDetailCell(std::string reuseIdentifier)
    : LMTableViewCell(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

// Creates the views and their fixed styling. The avatar and the three pictures get final frames
// here; the other views depend on the post and are placed by updateConstraints.
void TopicDetailCell::initialize()
{
    setBackgroundColor(UIColor::clearColor());
    contentView()->setBackgroundColor(UIColor::clearColor());
    m_bgView = UIView::make<UIView>();
    m_bgView->setBackgroundColor(UIColor::whiteColor());
    m_bgView->setClipsToBounds(true);
    m_bgView->layer().cornerRadius = 3;
    m_bgView->layer().borderWidth = 1;
    m_bgView->layer().borderColor = UIColor { 0, 0, 0, 0.1 };
    contentView()->addSubview(m_bgView);

    m_headerView = UIView::make<UIImageView>(CGRect(kTopicPadding, kTopicPadding, kTopicAvatarSide, kTopicAvatarSide));
    m_headerView->setClipsToBounds(true);
    m_headerView->layer().cornerRadius = 3;
    m_nameLabel = UIView::make<UILabel>();
    m_nameLabel->setFont(UIFont::systemFontOfSize(13));
    m_timeLabel = UIView::make<UILabel>();
    m_timeLabel->setFont(UIFont::systemFontOfSize(11));
    m_timeLabel->setTextColor(UIColor { 0, 0, 0, 0.5 });
    m_commentIcon = UIView::make<UIImageView>(appImageNamed("topic_comment"));
    m_commentCountLabel = UIView::make<UILabel>();
    m_commentCountLabel->setFont(UIFont::systemFontOfSize(12));
    m_commentCountLabel->setTextColor(UIColor::lightGrayColor());
    m_titleLabel = UIView::make<UILabel>();
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(15));
    m_titleLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_titleLabel->setNumberOfLines(0);
    m_bestLabel = topicBadge(" 精 ", kTopicOrange);
    m_contentLabel = UIView::make<AutoLinkLabel>();
    m_contentLabel->setFont(UIFont::systemFontOfSize(14));
    m_contentLabel->setTextColor(UIColor { 0, 0, 0, 0.7 });
    m_contentLabel->setNumberOfLines(0);
    m_imageBgView = UIView::make<UIView>();
    for (size_t i = 0; i < m_imageViews.size(); ++i) {
        // Pictures sit 2 apart inside the strip, at x 0, 82 and 164.
        m_imageViews[i] = UIView::make<UIImageView>(CGRect((kTopicStripHeight + 2) * static_cast<double>(i), 0, kTopicStripHeight, kTopicStripHeight));
        m_imageViews[i]->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        m_imageViews[i]->setClipsToBounds(true);
        m_imageBgView->addSubview(m_imageViews[i]);
    }
    m_officialLabel = topicBadge(" 官方 ", kTopicOfficialColour);
    m_masterLabel = topicBadge(" 圈主 ", kTopicMasterColour);
    // Unlike the outlined badges, this one is filled, so the border, font and background set by
    // topicBadge are replaced. Its text comes from the post's tags.
    m_rankDescLabel = topicBadge("", UIColor::whiteColor());
    m_rankDescLabel->setFont(UIFont::boldSystemFontOfSize(10));
    m_rankDescLabel->setBackgroundColor(kTopicOrange);
    m_rankDescLabel->layer().borderWidth = 0;
    // Later subviews draw above earlier ones, so the best badge must come after the title it lies
    // on.
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>> { m_headerView, m_nameLabel, m_timeLabel, m_commentIcon,
             m_commentCountLabel, m_titleLabel, m_bestLabel, m_contentLabel, m_imageBgView, m_officialLabel, m_masterLabel, m_rankDescLabel })
        m_bgView->addSubview(view);
}

// The five leading spaces keep the first title line clear of the best badge laid over it.
// Measuring and display both use this text, so they wrap alike.
std::string TopicDetailCell::titleText(const GenTopicPostSimpleDTO& post)
{
    return post.best ? "     " + post.title : post.title;
}

double TopicDetailCell::heightForCellWithModel(const GenTopicPostSimpleDTO& post)
{
    // The 30 is both card insets (2 x 5) plus both paddings (2 x 10), which is 290 on a 320-wide
    // screen and equals the width the labels get.
    const float width = static_cast<float>(UIScreen::mainScreen().bounds().width() - 30);
    const std::string title = titleText(post);
    const double titleHeight = MyHelper::textFrameWithString(title, width, 15).height;
    const double bodyHeight = MyHelper::textFrameWithString(post.content, width, 14).height;
    // The 70 covers both card insets (10), the 45 above the title, the 5 between title and body
    // and 10 below the body. A title 18 high with a body 17 high gives 105, or 190 with pictures;
    // a body 200 high counts as 70.
    double height = titleHeight + 70 + std::min(bodyHeight, kTopicBodyCap);
    // Taken off once, even when both are empty. The title tested here has the prefix, so a best
    // post with an empty title still counts as having one.
    if (title.empty() || post.content.empty())
        height -= 10;
    if (!post.imageTextList.empty())
        height += 85;
    return height;
}

void TopicDetailCell::configureModel(const GenTopicPostSimpleDTO& post, int64_t topicIndexType)
{
    UIImageViewExpandWebCache::setImageWithURL(m_headerView, MyHelper::createImageUrl(post.senderPicture, 3), appImageNamed(kAvatarPlaceholder));
    m_nameLabel->setText(post.senderName);
    m_commentCountLabel->setText(" " + std::to_string(post.commentCount));
    const int64_t time = topicIndexType == kCreateTimeKind ? post.createTime : post.updateTime;
    m_timeLabel->setText(DateHelper::formaterDate(static_cast<double>(time), 4));
    m_contentLabel->setAutoLinkText(post.content);
    // shared_from_this needs the cell to be owned by a shared_ptr already, so a cell on the stack
    // cannot be configured.
    m_contentLabel->setADelegate(std::static_pointer_cast<TopicDetailCell>(shared_from_this()));

    // A reused row may still show the last post's badges. The branches below don't touch each one:
    // the admin branch, for example, leaves the circle-master badge alone, so it has to be hidden
    // here.
    m_bestLabel->setHidden(true);
    m_imageBgView->setHidden(true);
    m_rankDescLabel->setHidden(true);
    m_masterLabel->setHidden(true);
    m_officialLabel->setHidden(true);

    m_titleLabel->setText(titleText(post));
    m_bestLabel->setHidden(!post.best);
    // The two role badges exclude each other. The name colour is set in both branches, so a reused
    // row loses the official colour.
    if (post.senderRole == "SYSTEM_ADMIN") {
        m_nameLabel->setTextColor(kTopicOfficialColour);
        m_officialLabel->setHidden(false);
    } else {
        m_nameLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
        m_masterLabel->setHidden(post.senderRole != "GROUP_MANAGER");
    }
    if (!post.tags.empty()) {
        m_rankDescLabel->setText(" " + post.tags + " ");
        m_rankDescLabel->setHidden(false);
    }
    if (!post.imageTextList.empty())
        m_imageBgView->setHidden(false);
    for (size_t i = 0; i < m_imageViews.size(); ++i) {
        const auto& view = m_imageViews[i];
        // Entries after the third are ignored, and a null entry leaves its slot hidden without
        // moving the others.
        if (i < post.imageTextList.size() && post.imageTextList[i]) {
            UIImageViewExpandWebCache::setImageWithURL(view, MyHelper::createImageUrl(post.imageTextList[i]->picture, 5),
                appImageNamed(kPicturePlaceholder));
            view->setHidden(false);
        } else {
            view->setHidden(true);
        }
    }
    // Must come last: it measures the label texts and skips badges that are still hidden.
    updateConstraints(post);
}

// Places the views from top to bottom, each from the frame of the one before, so the order of the
// statements matters. The top line is worked out from the right: count, then icon, then whatever
// is left for the name.
void TopicDetailCell::updateConstraints(const GenTopicPostSimpleDTO& post)
{
    const double screenWidth = UIScreen::mainScreen().bounds().width();
    const double cardWidth = screenWidth - 2 * kTopicCardInset;
    const double height = heightForCellWithModel(post);
    // Keeps the origin the cell already has and replaces its size.
    setFrame(CGRect(frame().minX(), frame().minY(), screenWidth, height));
    contentView()->setFrame(CGRect(0, 0, screenWidth, height));
    m_bgView->setFrame(CGRect(kTopicCardInset, kTopicCardInset, cardWidth, height - 2 * kTopicCardInset));

    const double nameX = kTopicPadding + kTopicAvatarSide + kTopicPadding;
    m_commentCountLabel->setFrame(CGRect(0, 0, 0, kTopicLineHeight));
    const double countWidth = m_commentCountLabel->sizeThatFits({ 0, 0 }).width;
    m_commentCountLabel->setFrame(CGRect(cardWidth - kTopicPadding - countWidth, kTopicPadding, countWidth, kTopicLineHeight));
    m_commentIcon->setFrame(CGRect(m_commentCountLabel->frame().minX() - 2 - kTopicLineHeight, kTopicPadding, kTopicLineHeight, kTopicLineHeight));
    // On a 310-wide card with a count 20 wide, the count starts at 280, the icon at 263, and the
    // name, starting at 50, gets at most 213. The inner max keeps the width from going negative.
    const double nameWidth = std::min(m_nameLabel->sizeThatFits({ 0, 0 }).width, std::max(0.0, m_commentIcon->frame().minX() - nameX));
    m_nameLabel->setFrame(CGRect(nameX, kTopicPadding, nameWidth, kTopicLineHeight));
    m_timeLabel->setFrame(CGRect(nameX, kTopicPadding + kTopicLineHeight, cardWidth - nameX - kTopicPadding, kTopicLineHeight));

    // The badges follow the name, each 5 right of the last visible one.
    double right = m_nameLabel->frame().maxX();
    for (const auto& badge : { m_officialLabel, m_masterLabel, m_rankDescLabel }) {
        if (badge->isHidden())
            continue;
        // With the name ending at 110, a first badge 30 wide starts at 115 and the next at 150.
        // Hidden badges take no room.
        const double width = topicBadgeWidth(*badge);
        badge->setFrame(CGRect(right + 5, kTopicPadding, width, kTopicLineHeight));
        right += 5 + width;
    }

    const double textWidth = screenWidth - 30;
    const double titleTop = m_timeLabel->frame().maxY() + 5;
    // The label's text already carries the best-post prefix, so this matches the title height used
    // for the row.
    const double titleHeight = MyHelper::textFrameWithString(m_titleLabel->text(), static_cast<float>(textWidth), 15).height;
    m_titleLabel->setFrame(CGRect(kTopicPadding, titleTop, cardWidth - 2 * kTopicPadding, titleHeight));
    // Sits 1.5 below the title's top, over the leading spaces. It is framed even while hidden.
    m_bestLabel->setFrame(CGRect(kTopicPadding, m_timeLabel->frame().maxY() + 6.5, topicBadgeWidth(*m_bestLabel), kTopicLineHeight));
    const double bodyHeight = std::min(MyHelper::textFrameWithString(post.content, static_cast<float>(textWidth), 14).height, kTopicBodyCap);
    m_contentLabel->setFrame(CGRect(kTopicPadding, m_titleLabel->frame().maxY() + 5, cardWidth - 2 * kTopicPadding, bodyHeight));
    m_imageBgView->setFrame(CGRect(kTopicPadding, m_contentLabel->frame().maxY() + 5, cardWidth, kTopicStripHeight));
}

// A web link does nothing when openWebBlock is unset. Link types other than web and the two phone
// kinds are ignored.
void TopicDetailCell::autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type)
{
    if (type == AutoLinkTypeURL) {
        if (openWebBlock)
            openWebBlock(link);
    } else if (type == AutoLinkTypePhoneNumber || type == AutoLinkTypeTelPhone) {
        askBeforeDialling(link);
    }
}

}
