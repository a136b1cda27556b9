/*
 * Fills a topic card from a frame model that supplies both the rectangles and the post. The cell
 * builds its header, title, three image views and footer once, in its constructor; each new frame
 * model then enters through the cell, which hands it on to the header and footer and sets the
 * title and pictures itself. Taps travel the other way: the header and footer take the post from
 * the frame model they stored and call their block, and the cell relays that to its own block of
 * the same name.
 */
#include "app/common/topic_cards/topic_cloumn_cell.h"

#include "app/common/app_image.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

namespace sprout {

namespace {

constexpr const char* kAvatarPlaceholder = "parent_default_header";
constexpr double kTagHeight = 20;

double screenWidth() { return UIScreen::mainScreen().bounds().width(); }

UIColor accentColor() { return kAccentColor; }
UIColor greyText() { return UIColor { 0, 0, 0, 0.5 }; }

// Gives the three footer buttons one look; the second image shows while the button is pressed.
std::shared_ptr<UIButton> footerButton(const CGRect& frame, const char* normal, const char* highlighted)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundColor(UIColor::whiteColor());
    button->setTitleFont(UIFont::systemFontOfSize(12));
    button->setTitleColor(greyText(), UIControlStateNormal);
    button->setImage(appImageNamed(normal), UIControlStateNormal);
    button->setImage(appImageNamed(highlighted), UIControlStateHighlighted);
    return button;
}

}

UIColor topicListBackgroundColor() { return kGroupedTableBackgroundColor; }

// MARK: - Header

TopicCloumnCellHeader::TopicCloumnCellHeader() { createUI(); }

void TopicCloumnCellHeader::createUI()
{
    const double width = screenWidth();
    m_headerView = UIView::make<UIImageView>(CGRect(8, 10, 35, 35));
    m_headerView->layer().cornerRadius = 5;
    m_headerView->setClipsToBounds(true);
    // The name ends where the tag's first frame begins: on a screen 375 wide it runs from 51 for
    // 222.25, up to 273.25, which is also 375 - 93.75 - 8.
    m_nameLabel = UIView::make<UILabel>(CGRect(51, 15, width - 43 - width / 4 - 16, 20));
    m_nameLabel->setFont(UIFont::systemFontOfSize(15));
    m_nameLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_topicFromBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_topicFromBtn->setFrame(CGRect(width - width / 4 - 8, 10, width / 4, kTagHeight));
    m_topicFromBtn->setTitleFont(UIFont::systemFontOfSize(12));
    m_topicFromBtn->setTitleColor(greyText(), UIControlStateNormal);
    m_topicFromBtn->setBackgroundColor(UIColor::whiteColor());
    // Stays hidden until a post arrives in a frame model whose show type is 1.
    m_topicFromBtn->setHidden(true);
    // The header is owned by its cell, which outlives every tap on it; the
    // action still goes through the view's own handle.
    m_topicFromBtn->addTarget([this](UIControl&) { topicFromBtnClick(); }, UIControlEventTouchUpInside);
    addSubview(m_headerView);
    addSubview(m_nameLabel);
    addSubview(m_topicFromBtn);
}

void TopicCloumnCellHeader::setTopicCloumnCellFrame(std::shared_ptr<TopicCloumnCellFrame> frame)
{
    m_frame = std::move(frame);
    // The frame model is stored even when it is null or has no post, but the views then keep what
    // they showed before.
    if (!m_frame || !m_frame->topicPostList())
        return;
    const auto& post = *m_frame->topicPostList();
    const double width = screenWidth();
    setFrame(m_frame->topicCloumnHeaderF());
    // When no address can be made for the avatar, an empty string is passed on together with the
    // placeholder.
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerView, MyHelper::createImageUrl(post.senderPicture, 5).value_or(""),
        appImageNamed(kAvatarPlaceholder));
    m_nameLabel->setText(post.senderName);
    m_topicFromBtn->setTitle(post.menuName, UIControlStateNormal);
    // Measured at size 12, the size of the tag's title font, with 120 as the width limit; the two
    // sizes have to change together.
    const double nameWidth = MyHelper::textFrameWithString(post.menuName, 120, 12).width;
    // The tag is 20 wider than its text and ends 8 before the screen's edge: a name 48 wide on a
    // screen 375 wide gives x 299, width 68 and a right edge at 367.
    m_topicFromBtn->setFrame(CGRect(width - nameWidth - 20 - 8, 10, nameWidth + 20, kTagHeight));
    m_topicFromBtn->layer().borderWidth = 1;
    m_topicFromBtn->layer().borderColor = greyText();
    m_topicFromBtn->layer().cornerRadius = 3;
    // Set on every fill, in both directions, because the header is reused along with its cell.
    m_topicFromBtn->setHidden(m_frame->showType() != 1);
}

void TopicCloumnCellHeader::topicFromBtnClick()
{
    // Only the frame model is checked, not its post, so a receiver has to be ready for a null
    // post.
    if (lookTopicCloumnBlock && m_frame)
        lookTopicCloumnBlock(m_frame->topicPostList());
}

// MARK: - Footer

TopicClumnCellFooter::TopicClumnCellFooter() { creatUI(); }

void TopicClumnCellFooter::creatUI()
{
    const double width = screenWidth();
    // Each of the first two buttons is followed by a gap of 2 that holds a separator. On a screen
    // 375 wide, like spans 0 to 124, its line stands at 124 and comment starts at 126.
    m_favBtn = footerButton(CGRect(0, 0, width / 3 - 1, TopicCloumnCellFrame::kFooterHeight),
        "favorite_heart_topicClumn_normal", "favorite_heart_topicClumn_highlight");
    m_commentBtn = footerButton(CGRect(m_favBtn->frame().maxX() + 2, 0, width / 3 - 1, TopicCloumnCellFrame::kFooterHeight),
        "comment_topicClumn_normal", "comment_topicClumn_highlight");
    m_shareBtn = footerButton(CGRect(m_commentBtn->frame().maxX() + 2, 0, width / 3, TopicCloumnCellFrame::kFooterHeight),
        "share_topicClumn_normal", "share_topicClumn_highlight");
    m_favBtn->setAccessibilityIdentifier("like");
    m_commentBtn->setAccessibilityIdentifier("comment");
    m_shareBtn->setAccessibilityIdentifier("share");
    m_favBtn->addTarget([this](UIControl&) { addlikeTopicClick(); }, UIControlEventTouchUpInside);
    m_commentBtn->addTarget([this](UIControl&) { commentTopicClick(); }, UIControlEventTouchUpInside);
    m_shareBtn->addTarget([this](UIControl&) { shareBtnTopicClick(); }, UIControlEventTouchUpInside);
    m_lineLabel1 = UIView::make<UILabel>(CGRect(m_favBtn->frame().maxX(), 12, 0.6, 15));
    m_lineLabel2 = UIView::make<UILabel>(CGRect(m_commentBtn->frame().maxX(), 12, 0.6, 15));
    for (const auto& line : { m_lineLabel1, m_lineLabel2 })
        line->setBackgroundColor(UIColor::rgb(233, 233, 233));
    addSubview(m_favBtn);
    addSubview(m_commentBtn);
    addSubview(m_shareBtn);
    addSubview(m_lineLabel1);
    addSubview(m_lineLabel2);
}

void TopicClumnCellFooter::setTopicCloumnCellFrame(std::shared_ptr<TopicCloumnCellFrame> frame)
{
    m_frame = std::move(frame);
    // Without a post the footer keeps its earlier counts and colours.
    if (!m_frame || !m_frame->topicPostList())
        return;
    const auto& post = *m_frame->topicPostList();
    setFrame(m_frame->topicCloumnFooterF());
    m_favBtn->setTitle(topicCountText(post.likeCount), UIControlStateNormal);
    // Liked state is shown by putting the highlighted heart in the normal slot. The other branch
    // has to restore the grey title and plain heart, since a reused footer may last have shown a
    // liked post.
    if (post.liked) {
        m_favBtn->setTitleColor(accentColor(), UIControlStateNormal);
        m_favBtn->setImage(appImageNamed("favorite_heart_topicClumn_highlight"), UIControlStateNormal);
    } else {
        m_favBtn->setTitleColor(greyText(), UIControlStateNormal);
        m_favBtn->setImage(appImageNamed("favorite_heart_topicClumn_normal"), UIControlStateNormal);
        m_favBtn->setImage(appImageNamed("favorite_heart_topicClumn_highlight"), UIControlStateHighlighted);
    }
    m_commentBtn->setTitle(topicCountText(post.commentCount), UIControlStateNormal);
}

void TopicClumnCellFooter::addlikeTopicClick()
{
    // The block takes the post's id, so here the post itself must exist as well as the frame
    // model.
    if (addLikeTopicCloumnBlock && m_frame && m_frame->topicPostList())
        addLikeTopicCloumnBlock(m_frame->topicPostList()->topicPostId);
}

void TopicClumnCellFooter::commentTopicClick()
{
    if (addReplyTopicCloumnBlock && m_frame && m_frame->topicPostList())
        addReplyTopicCloumnBlock(m_frame->topicPostList()->topicPostId);
}

void TopicClumnCellFooter::shareBtnTopicClick()
{
    // Hands over the post pointer as stored, which is null when the frame model has no post.
    if (shareTopicCloumnBlock && m_frame)
        shareTopicCloumnBlock(m_frame->topicPostList());
}

// MARK: - Cell

TopicCloumnCell::TopicCloumnCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    build();
}

std::shared_ptr<TopicCloumnCell> TopicCloumnCell::cellWithTableView(UITableView& tableView)
{
    // The cast also yields null when the table has no cell to give back, and both cases lead to a
    // new cell. A reused cell keeps the blocks set on it earlier, as nothing in this class clears
    // them, so set them again if they depend on the row.
    if (auto reused = std::dynamic_pointer_cast<TopicCloumnCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    return std::make_shared<TopicCloumnCell>(UITableViewCellStyle::Default, std::string(kReuseIdentifier));
}

void TopicCloumnCell::build()
{
    contentView()->setBackgroundColor(topicListBackgroundColor());
    m_bgView = UIView::make<UIView>();
    m_bgView->setBackgroundColor(UIColor::whiteColor());
    contentView()->addSubview(m_bgView);

    m_header = UIView::make<TopicCloumnCellHeader>();
    // The header and footer live inside this cell and go with it, so their
    // forwarding may name the cell directly.
    m_header->lookTopicCloumnBlock = [this](const std::shared_ptr<TopicPostList>& post) {
        // The cell's block is looked up at the moment of the tap, so it may be set or replaced
        // after the cell is built.
        if (lookTopicCloumnBlock)
            lookTopicCloumnBlock(post);
    };
    m_bgView->addSubview(m_header);

    m_titleLabel = UIView::make<UILabel>();
    m_titleLabel->setFont(UIFont::systemFontOfSize(14));
    m_titleLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_bgView->addSubview(m_titleLabel);

    for (auto& image : m_images) {
        image = UIView::make<UIImageView>();
        // Aspect fill can draw beyond the view's bounds, so the clipping on the next line keeps
        // each thumbnail inside its rectangle.
        image->setContentMode(UIViewContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        image->setHidden(true);
        m_bgView->addSubview(image);
    }

    m_footer = UIView::make<TopicClumnCellFooter>();
    m_footer->shareTopicCloumnBlock = [this](const std::shared_ptr<TopicPostList>& post) {
        if (shareTopicCloumnBlock)
            shareTopicCloumnBlock(post);
    };
    m_footer->addLikeTopicCloumnBlock = [this](int64_t postId) {
        if (addLikeTopicCloumnBlock)
            addLikeTopicCloumnBlock(postId);
    };
    m_footer->addReplyTopicCloumnBlock = [this](int64_t postId) {
        if (addReplyTopicCloumnBlock)
            addReplyTopicCloumnBlock(postId);
    };
    m_bgView->addSubview(m_footer);
}

void TopicCloumnCell::setTopicCloumnCellFrame(std::shared_ptr<TopicCloumnCellFrame> frame)
{
    m_frame = std::move(frame);
    // Returning here leaves the header and footer holding their previous frame model, since
    // neither has been handed the new one.
    if (!m_frame || !m_frame->topicPostList())
        return;
    const auto& post = *m_frame->topicPostList();
    m_header->setTopicCloumnCellFrame(m_frame);
    m_titleLabel->setFrame(m_frame->titleF());
    m_titleLabel->setNumberOfLines(1);
    // All three are hidden first, so a cell that goes from three pictures to one does not go on
    // showing the other two.
    for (auto& image : m_images)
        image->setHidden(true);

    const size_t count = m_frame->pictureCount();
    const CGRect rects[3] = { m_frame->imageOneF(), m_frame->imageTwoF(), m_frame->imageThreeF() };
    // Reads the picture list and the view array without a bounds check, so an index must be below
    // both the picture count and 3.
    const auto show = [&](size_t index) {
        m_images[index]->setHidden(false);
        UIImageViewExpandWebCache::setImageWithURLStr(m_images[index],
            MyHelper::createImageUrl(post.pictureList[index], 5).value_or(""), appImageNamed(kPlaceholder));
    };
    if (count == 1) {
        m_images[0]->setFrame(rects[0]);
        show(0);
        // Three lines match the limit the frame model uses for the title's height beside a single
        // picture.
        m_titleLabel->setNumberOfLines(3);
    } else if (count >= 2) {
        // With two pictures the third view is placed as well but stays hidden. With five, the
        // limit below shows the first three.
        for (size_t i = 0; i < 3; ++i)
            m_images[i]->setFrame(rects[i]);
        for (size_t i = 0; i < std::min<size_t>(count, 3); ++i)
            show(i);
    } else {
        // Without pictures the title may take two lines, the same limit the frame model uses for
        // its height.
        m_titleLabel->setNumberOfLines(2);
    }
    m_footer->setTopicCloumnCellFrame(m_frame);
    // The frame model's cell height is 10 more than the bottom of this rectangle, which leaves a
    // strip of the list background under the card.
    m_bgView->setFrame(m_frame->bgViewF());
    m_titleLabel->setText(post.title);
}

}
