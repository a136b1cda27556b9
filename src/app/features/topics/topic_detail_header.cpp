/*
 * Lays out and draws the top of a topic post's page: sender row, content with pictures, and footer
 * bar. Texts are measured first and each picture gets a provisional slot; when a real picture
 * height arrives, the content frame re-stacks itself, the outer frame moves the footer, and
 * updateTopicHeaderFrame tells the host. The view reads those finished rectangles, so the frame
 * needs its post before the view gets the frame, and the view must be given the frame again after
 * an update. Taps leave through blocks set by the host, except phone links, which lead to a
 * question before dialling.
 */
#include "app/features/topics/topic_detail_header.h"

#include "app/common/app_image.h"
#include "app/common/phone/dial.h"
#include "app/features/topics/topics_support.h"
#include "app/common/topic_cards/topic_cloumn_cell_frame.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/login_result_info.h"
#include "core/model/user_profile.h"

#include "platform/media/image_loader.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

using namespace platform;

namespace {

// Used by layout and view alike: recompute() starts the footer from it and build() puts the
// content view at this y. The avatar, labels and separator inside the row sit at fixed numbers and
// would not follow a change.
constexpr double kSenderHeight = 60;
// The white bar takes 40 of these points; the other 10 show the grey footer background as a strip
// below it.
constexpr double kFooterHeight = 50;
// A picture that did not come still takes a little room, never none.
constexpr double kMissingPictureHeight = 0.000001;

UIColor accentColor() { return kAccentColor; }
UIColor greyText() { return UIColor { 0, 0, 0, 0.5 }; }

// The font size is cut to a whole number, so pass whole point sizes. It must equal the size of the
// label that draws the text (17 for the title, 15 for the content and descriptions), or the
// rectangle will not fit.
double measure(const std::string& text, double size, double width)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(width), static_cast<int64_t>(size)).height;
}

double measureWidth(const std::string& text, double size, double within)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(within), static_cast<int64_t>(size)).width;
}

}

// MARK: - Content frame

void TopicDetailContentFrame::setTopicPost(std::shared_ptr<TopicPostDetailResponse> post, bool download)
{
    m_topicPost = std::move(post);
    // The loop below appends, so without clearing, a second post would keep the first one's
    // rectangles in front of its own and the indexes would no longer match its pictures.
    m_imagesF.clear();
    m_imagesDespF.clear();
    if (!m_topicPost) {
        m_contentHeight = 0;
        return;
    }
    const double width = topicScreenWidth();
    // Each rectangle hangs from the one above. With a title 20 high and a text 40 high: title 15
    // to 35, tag row 45 to 65, text 75 to 115, and m_top, where the pictures begin, is 120.
    m_titleF = CGRect(8, 15, width - 16, measure(m_topicPost->title, 17, width - 16));
    m_readViewF = CGRect(8, m_titleF.maxY() + 10, width - 16, 20);
    m_contentsF = CGRect(8, m_readViewF.maxY() + 10, width - 20, measure(m_topicPost->content, 15, width - 20));
    m_top = m_contentsF.maxY() + 5;
    // A post without pictures ends here with no report through the block, so a caller has to read
    // contentHeight() itself after this call.
    if (m_topicPost->imageTextList.empty()) {
        m_contentHeight = m_top;
        return;
    }
    double offset = 0;
    for (const auto& picture : m_topicPost->imageTextList) {
        // A null entry still gets its two rectangles, which keeps the rectangle lists and
        // imageTextList in step by index.
        const double desp = measure(picture ? picture->picDesc : "", 15, width - 20);
        // With m_top 120 and descriptions 20 high, the first picture takes 120 to 420 and its
        // description 420 to 445; offset becomes 330, so the second picture starts at 450.
        m_imagesF.emplace_back(8.0f, static_cast<float>(m_top + offset), static_cast<float>(width - 20), static_cast<float>(kPictureSlot));
        m_imagesDespF.emplace_back(8.0f, static_cast<float>(m_top + offset + kPictureSlot), static_cast<float>(width - 20),
            static_cast<float>(desp + 5));
        offset += desp + 5 + 5 + kPictureSlot;
    }
    m_contentHeight = m_imagesDespF.back().rect().maxY();
    // This first report carries the provisional slots; fetched heights bring further reports
    // through applyPictureHeight().
    if (reloadTopicContentFrameBlock)
        reloadTopicContentFrameBlock();
    if (!download)
        return;
    for (size_t i = 0; i < m_topicPost->imageTextList.size(); ++i) {
        if (!m_topicPost->imageTextList[i])
            continue;
        // The frame reports to itself for as long as someone holds it.
        getTopicPictureFrame(*m_topicPost->imageTextList[i], i, [this](size_t index, double height) { applyPictureHeight(index, height); });
    }
}

// Scales the picture to the content width, keeping its proportions. On a 375-point screen that
// width is 355, so a 710 by 400 picture gets 400 * 355 / 710 = 200. The width check also guards
// the division.
double TopicDetailContentFrame::pictureHeight(const ImagePtr& image)
{
    if (!image || image->width() <= 0)
        return kMissingPictureHeight;
    return static_cast<double>(image->height()) * (topicScreenWidth() - 16 - 4) / static_cast<double>(image->width());
}

void TopicDetailContentFrame::getTopicPictureFrame(const TopicPostPicture& picture, size_t index,
    std::function<void(size_t, double)> completion)
{
    // Without an address nothing is loaded and the completion runs at once, before this method
    // returns. Callers must therefore have their blocks and rectangles ready before they ask.
    auto address = MyHelper::createImageUrl(picture.picture, 0);
    if (!address || address->empty()) {
        if (completion)
            completion(index, kMissingPictureHeight);
        return;
    }
    ImageLoader::shared().loadImage(*address, ImageLoaderOptions::RetryFailed | ImageLoaderOptions::LowPriority,
        [completion, index](const ImagePtr& image) {
            // A failed load arrives as a null image and goes through pictureHeight() as well, so
            // its slot shrinks to almost nothing instead of staying 300 points tall.
            if (completion)
                completion(index, pictureHeight(image));
        });
}

// Moves everything below the changed picture. With m_top 120, a first picture of 200 and
// descriptions 25 high, the first description sits at 325 to 350 and the next picture starts at
// 355. If that one still has its 300-point slot, its description runs from 660 to 685 and the
// content height becomes 690.
void TopicDetailContentFrame::applyPictureHeight(size_t index, double height)
{
    // Drops a report for a picture the current post does not have. Passing this check also proves
    // the lists are not empty, which the accesses to element 0 below depend on.
    if (index >= m_imagesF.size())
        return;
    m_imagesF[index].setHeight(static_cast<float>(height));
    // The first picture's y stays at m_top, so only its description is moved here; the loop then
    // starts from the second picture.
    m_imagesDespF[0].setY(static_cast<float>(m_imagesF[0].rect().maxY() + 5));
    double u = m_top + m_imagesF[0].height() + 5 + m_imagesDespF[0].height() + 5;
    // Pictures before `index` are placed again too, at the same spots if their heights have not
    // changed, so heights may arrive in any order.
    for (size_t i = 1; i < m_imagesF.size(); ++i) {
        m_imagesF[i].setY(static_cast<float>(u));
        m_imagesDespF[i].setY(static_cast<float>(u + m_imagesF[i].height() + 5));
        u = m_imagesDespF[i].rect().maxY() + 5;
    }
    // `u` already includes the 5-point gap after the last description, so the height ends 5 below
    // it.
    m_contentHeight = u;
    if (reloadTopicContentFrameBlock)
        reloadTopicContentFrameBlock();
}

// MARK: - Header frame

void TopicCloumnDetailHeaderFrame::setTopicPost(std::shared_ptr<TopicPostDetailResponse> post, bool download)
{
    // The old block is taken off so that the content frame's own report cannot reach the host
    // halfway through, while the footer still belongs to the previous layout.
    m_content.reloadTopicContentFrameBlock = nullptr;
    // False keeps the content frame from fetching by itself, since its callbacks hold a bare
    // pointer. The fetch further down uses a weak handle instead.
    m_content.setTopicPost(std::move(post), false);
    // Called directly because the block is off, and because a post without pictures or a null post
    // would not report anyway.
    recompute();
    // The content frame lives inside this one; its reports come back here.
    m_content.reloadTopicContentFrameBlock = [this] {
        recompute();
        if (updateTopicHeaderFrame)
            updateTopicHeaderFrame();
    };
    if (!download || !m_content.topicPost())
        return;
    const auto& pictures = m_content.topicPost()->imageTextList;
    // A download may finish after this frame is gone; the weak handle then fails to lock and the
    // height is dropped. For a frame not owned by a shared_ptr the handle is empty from the start,
    // so no height would ever be applied.
    std::weak_ptr<TopicCloumnDetailHeaderFrame> weak = weak_from_this();
    for (size_t i = 0; i < pictures.size(); ++i) {
        // No height is ever reported for a null entry, so it keeps its provisional slot.
        if (!pictures[i])
            continue;
        m_content.getTopicPictureFrame(*pictures[i], i, [weak](size_t index, double height) {
            if (auto frame = weak.lock())
                frame->m_content.applyPictureHeight(index, height);
        });
    }
}

CGRect TopicCloumnDetailHeaderFrame::topicDetailHeaderF() const { return CGRect(0, 0, topicScreenWidth(), kSenderHeight); }

// Has to run after each change of the content height. A content height of 355 puts the footer at
// 60 + 355 + 5 = 420 and makes the whole header 470 high.
void TopicCloumnDetailHeaderFrame::recompute()
{
    m_footerF = CGRect(0, kSenderHeight + m_content.contentHeight() + 5, topicScreenWidth(), kFooterHeight);
    m_headerHeight = m_footerF.maxY();
}

// MARK: - Header view

TopicCloumnDetailHeader::TopicCloumnDetailHeader(const CGRect& frame, int32_t imageListCount)
    : UIView(frame)
    , m_imageListCount(std::max(imageListCount, 0))
{
}

std::shared_ptr<TopicCloumnDetailHeader> TopicCloumnDetailHeader::initWithFrame(const CGRect& frame, int32_t imageListCount)
{
    // The constructor creates no subviews, and build() calls shared_from_this(), which works only
    // once a shared_ptr owns the object. Hence two steps; a header made without build() has null
    // views that the fill methods would dereference.
    auto header = UIView::make<TopicCloumnDetailHeader>(frame, imageListCount);
    header->build();
    return header;
}

// Gives 0 when there is no frame or post. The like and favourite taps still call their blocks
// then, with 0 as the id, while the avatar and follow taps stay silent.
int64_t TopicCloumnDetailHeader::postId() const
{
    return m_frame && m_frame->topicPost() ? m_frame->topicPost()->topicPostId : 0;
}

void TopicCloumnDetailHeader::build()
{
    const double width = topicScreenWidth();
    setBackgroundColor(UIColor::whiteColor());
    // The handlers below are held by subviews that the header itself owns. A strong handle in them
    // would form a cycle and keep the header alive for good.
    std::weak_ptr<TopicCloumnDetailHeader> weak = std::static_pointer_cast<TopicCloumnDetailHeader>(shared_from_this());

    // Sender row.
    m_senderRow = UIView::make<UIView>(CGRect(0, 0, width, kSenderHeight));
    m_headerBtn = UIView::make<UIImageView>(CGRect(10, 10, 40, 40));
    m_headerBtn->layer().cornerRadius = 3;
    m_headerBtn->setClipsToBounds(true);
    m_headerBtn->setUserInteractionEnabled(true);
    m_headerBtn->setAccessibilityIdentifier("senderAvatar");
    m_headerBtn->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        auto header = weak.lock();
        if (header && header->topicSenderHeaderClickBlock && header->m_frame && header->m_frame->topicPost())
            header->topicSenderHeaderClickBlock(header->m_frame->topicPost()->senderId);
    }));
    m_nameLabel = UIView::make<UILabel>(CGRect(60, 10, 200, 20));
    m_nameLabel->setFont(UIFont::systemFontOfSize(15));
    m_nameLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_tagsLabel = UIView::make<UILabel>();
    m_tagsLabel->setFont(UIFont::systemFontOfSize(11));
    m_tagsLabel->setTextAlignment(NSTextAlignment::Center);
    m_tagsLabel->layer().cornerRadius = 2;
    m_tagsLabel->setClipsToBounds(true);
    m_tagsLabel->setTextColor(UIColor::whiteColor());
    m_tagsLabel->setBackgroundColor(kOrangeColor);
    m_tagsLabel->setHidden(true);
    m_timeLabel = UIView::make<UILabel>(CGRect(60, 30, 140, 20));
    m_timeLabel->setFont(UIFont::systemFontOfSize(12));
    m_timeLabel->setTextColor(greyText());
    m_foucsBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_foucsBtn->setFrame({ width - 60, 18, 50, 24 });
    m_foucsBtn->setBackgroundColor(UIColor::whiteColor());
    m_foucsBtn->layer().borderWidth = 1;
    m_foucsBtn->layer().borderColor = accentColor();
    m_foucsBtn->layer().cornerRadius = 2;
    m_foucsBtn->setTitle("+关注", UIControlStateNormal);
    m_foucsBtn->setTitleColor(accentColor(), UIControlStateNormal);
    m_foucsBtn->setTitleFont(UIFont::systemFontOfSize(12));
    // Stays hidden until fillSender() has a post and an account to decide by.
    m_foucsBtn->setHidden(true);
    m_foucsBtn->addTarget([weak](UIControl&) {
        auto header = weak.lock();
        if (header && header->addFocusSenderClickBlock && header->m_frame && header->m_frame->topicPost())
            header->addFocusSenderClickBlock(header->m_frame->topicPost()->senderId);
    }, UIControlEventTouchUpInside);
    auto senderLine = UIView::make<UIView>(CGRect(12, 59, width - 24, 0.6));
    senderLine->setBackgroundColor(UIColor::rgb(233, 233, 233));
    for (const auto& view : std::vector<std::shared_ptr<UIView>> { m_headerBtn, m_nameLabel, m_tagsLabel, m_timeLabel, m_foucsBtn, senderLine })
        m_senderRow->addSubview(view);
    addSubview(m_senderRow);

    // Content.
    m_contentView = UIView::make<UIView>(CGRect(0, kSenderHeight, width, 0));
    m_titleLabel = UIView::make<UILabel>();
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(17));
    m_titleLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_titleLabel->setNumberOfLines(0);
    m_tagBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_tagBtn->setTitleFont(UIFont::systemFontOfSize(12));
    m_tagBtn->setTitleColor(greyText(), UIControlStateNormal);
    m_tagBtn->setBackgroundColor(UIColor::whiteColor());
    m_tagBtn->layer().borderWidth = 1;
    m_tagBtn->layer().borderColor = greyText();
    m_tagBtn->layer().cornerRadius = 3;
    m_tagBtn->setHidden(true);
    m_tagBtn->addTarget([weak](UIControl&) {
        auto header = weak.lock();
        // Unlike the avatar tap, this hands over the post handle without testing it, so the host's
        // block should expect that it may be null.
        if (header && header->tagBtnClickBlock && header->m_frame)
            header->tagBtnClickBlock(header->m_frame->topicPost());
    }, UIControlEventTouchUpInside);
    // The content text and the picture descriptions come from the same recipe, so links in either
    // reach autoLinkLabelDidSelectLink().
    const auto linkLabel = [weak] {
        auto label = UIView::make<AutoLinkLabel>();
        label->setFont(UIFont::systemFontOfSize(15));
        label->setTextColor(UIColor { 0, 0, 0, 0.8 });
        label->setNumberOfLines(0);
        if (auto header = weak.lock())
            label->setADelegate(std::static_pointer_cast<AutoLinkLabelDelegate>(header));
        return label;
    };
    m_contentLabel = linkLabel();
    m_contentView->addSubview(m_titleLabel);
    m_contentView->addSubview(m_tagBtn);
    m_contentView->addSubview(m_contentLabel);
    // The number of picture views is settled here once; fillContent() only fills what exists. A
    // post with more pictures than this count shows only the first ones.
    for (int32_t i = 0; i < m_imageListCount; ++i) {
        auto image = UIView::make<UIImageView>();
        image->setTag(kPictureTagBase + i);
        image->setUserInteractionEnabled(true);
        image->setContentMode(UIViewContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        // The tap reports the tag, not the index: the third picture gives 5002, and the host
        // subtracts kPictureTagBase to find its place in the list.
        const int64_t tag = kPictureTagBase + i;
        image->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak, tag](UITapGestureRecognizer&) {
            auto header = weak.lock();
            if (header && header->lookTopicCloumnPictureBlock)
                header->lookTopicCloumnPictureBlock(tag);
        }));
        m_imageArray.push_back(image);
        m_imageDespArray.push_back(linkLabel());
        m_contentView->addSubview(image);
        m_contentView->addSubview(m_imageDespArray.back());
    }
    addSubview(m_contentView);

    // Footer.
    m_footerView = UIView::make<UIView>(CGRect(0, 0, width, kFooterHeight));
    m_footerView->setBackgroundColor(kGroupedTableBackgroundColor);
    auto bar = UIView::make<UIView>(CGRect(0, 0, width, 40));
    bar->setBackgroundColor(UIColor::whiteColor());
    auto readIcon = UIView::make<UIImageView>(CGRect(10, 8, 24, 24));
    readIcon->setImage(appImageNamed("read_topic_count_bg"));
    m_readContentLabel = UIView::make<UILabel>(CGRect(38, 10, 150, 20));
    m_readContentLabel->setFont(UIFont::systemFontOfSize(13));
    m_readContentLabel->setTextColor(greyText());
    auto footerLine = UIView::make<UIView>(CGRect(0, 1, width, 0.6));
    footerLine->setBackgroundColor(UIColor::rgb(233, 233, 233));
    m_replayView = UIView::make<LumoTouchView>(CGRect(width - 35, 10, 35, 25));
    m_replayView->setAccessibilityIdentifier("postMore");
    m_replayView->clickDeleteOrReportViewBlock = [weak](double x, double y) {
        auto header = weak.lock();
        if (header && header->addReplyTopicCloumnBlock)
            header->addReplyTopicCloumnBlock(x, y);
    };
    // A plain tap goes through the same block as the view's own report, with a point in window
    // coordinates: the view's left edge and 10 below its top. A view at (340, 500) in the window
    // gives (340, 510).
    m_replayView->addTarget([weak](UIControl&) {
        auto header = weak.lock();
        if (header && header->m_replayView->clickDeleteOrReportViewBlock) {
            const CGRect place = header->m_replayView->frameInWindow();
            header->m_replayView->clickDeleteOrReportViewBlock(place.minX(), place.minY() + 10);
        }
    }, UIControlEventTouchUpInside);
    const auto footerButton = [](const CGRect& frame) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(frame);
        button->setTitleFont(UIFont::systemFontOfSize(13));
        button->setTitleColor(greyText(), UIControlStateNormal);
        return button;
    };
    // Only the highlighted image is set here; the normal one depends on the post and comes from
    // fillFooter(). The button's right edge, width - 35, meets the left edge of the more view.
    m_addFavBtn = footerButton(CGRect(width - 105, 0, 70, 40));
    m_addFavBtn->setImage(appImageNamed("favorite_star_topicClumn_highlight"), UIControlStateHighlighted);
    m_addFavBtn->setTitle("收藏", UIControlStateNormal);
    m_addFavBtn->addTarget([weak](UIControl&) {
        auto header = weak.lock();
        if (header && header->addFavTopicCloumnBlock)
            header->addFavTopicCloumnBlock(header->postId());
    }, UIControlEventTouchUpInside);
    // A starting frame only: fillFooter() sizes the button to its count and places it from the
    // favourite button's left edge.
    m_likeBtn = footerButton(CGRect(width - 110, 0, 50, 40));
    m_likeBtn->setAccessibilityIdentifier("postLike");
    m_likeBtn->setImage(appImageNamed("favorite_heart_topicClumn_normal"), UIControlStateNormal);
    m_likeBtn->setImage(appImageNamed("favorite_heart_topicClumn_highlight"), UIControlStateHighlighted);
    m_likeBtn->addTarget([weak](UIControl&) {
        auto header = weak.lock();
        if (header && header->addLikeTopicCloumnBlock)
            header->addLikeTopicCloumnBlock(header->postId());
    }, UIControlEventTouchUpInside);
    for (const auto& view : std::vector<std::shared_ptr<UIView>> { bar, readIcon, m_readContentLabel, footerLine, m_replayView, m_addFavBtn, m_likeBtn })
        m_footerView->addSubview(view);
    addSubview(m_footerView);
}

// Call it again with the same frame after the frame reports a change, since this view does not
// subscribe to updateTopicHeaderFrame. It does not set the header's own size either;
// headerHeight() has the value for that. A null frame or one without a post leaves the views as
// last filled.
void TopicCloumnDetailHeader::setTopicCloumnDetailHeaderFrame(std::shared_ptr<TopicCloumnDetailHeaderFrame> frame)
{
    m_frame = std::move(frame);
    if (!m_frame || !m_frame->topicPost())
        return;
    const auto& post = *m_frame->topicPost();
    fillSender(post);
    fillContent(post);
    fillFooter(post);
}

void TopicCloumnDetailHeader::fillSender(const TopicPostDetailResponse& post)
{
    m_senderRow->setFrame(m_frame->topicDetailHeaderF());
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerBtn, MyHelper::createImageUrl(post.senderPicture, 3).value_or(""),
        appImageNamed("parent_default_header"));
    m_nameLabel->setText(post.senderName);
    const double nameWidth = measureWidth(post.senderName, 15, 200);
    // The label is narrowed to its text because the badge starts where the label ends: a name 45
    // wide puts the badge at x = 105.
    m_nameLabel->setFrame({ 60, 10, nameWidth, 20 });
    // Set in both directions, as the same header can be filled again with a post that has no tags.
    m_tagsLabel->setHidden(post.tags.empty());
    if (!post.tags.empty()) {
        m_tagsLabel->setText(post.tags);
        m_tagsLabel->setFrame({ m_nameLabel->frame().maxX(), 13, measureWidth(post.tags, 11, 200), 15 });
    }
    m_timeLabel->setText(DateHelper::formaterDate(static_cast<double>(post.createTime), 4));
    auto account = AccountInfo::currentAccount();
    const bool signedIn = account && account->loginInfo && account->loginInfo->isLogined == 1;
    // Shown only if post.fans is set and an account is logged in. A missing account, missing login
    // info or an isLogined other than 1 all hide it.
    m_foucsBtn->setHidden(!(post.fans && signedIn));
}

void TopicCloumnDetailHeader::fillContent(const TopicPostDetailResponse& post)
{
    const auto& content = m_frame->topicDetailContentFrame();
    CGRect frame = m_contentView->frame();
    // A height of 0 is not applied, so the content view then keeps the height it had.
    if (content.contentHeight() > 0)
        frame.size.height = content.contentHeight();
    m_contentView->setFrame(frame);
    m_titleLabel->setFrame(content.titleF());
    m_titleLabel->setText(post.title);
    m_tagBtn->setHidden(post.menuName.empty());
    if (!post.menuName.empty()) {
        m_tagBtn->setTitle(post.menuName, UIControlStateNormal);
        const double w = measureWidth(post.menuName, 12, 200);
        // The extra 20 points leave room beside the text within the border: a name 36 wide makes a
        // button 56 wide.
        m_tagBtn->setFrame({ content.readViewF().minX(), content.readViewF().minY() - 1, w + 20, 20 });
    }
    m_contentLabel->setFrame(content.contentsF());
    m_contentLabel->setAutoLinkText(post.content);
    // Bounded by the rectangles and by the views made in build(), whichever are fewer. Indexing
    // imageTextList needs no check of its own because setTopicPost() laid out one rectangle per
    // entry, null entries included.
    for (size_t i = 0; i < content.imagesF().size() && i < m_imageArray.size(); ++i) {
        m_imageArray[i]->setFrame(content.imagesF()[i].rect());
        const auto& picture = post.imageTextList[i];
        UIImageViewExpandWebCache::setImageWithURLStr(m_imageArray[i],
            MyHelper::createImageUrl(picture ? picture->picture : "", 0).value_or(""), appImageNamed("childshow_placeholder"));
        m_imageDespArray[i]->setFrame(content.imagesDespF()[i].rect());
        m_imageDespArray[i]->setAutoLinkText(picture ? picture->picDesc : "");
    }
}

void TopicCloumnDetailHeader::fillFooter(const TopicPostDetailResponse& post)
{
    m_footerView->setFrame(m_frame->topicDetailFooterF());
    const std::string likes = topicCountText(post.likeCount);
    m_likeBtn->setTitle(likes, UIControlStateNormal);
    // Grows leftwards from a fixed gap of 25 before the favourite button. On a 375-point screen
    // that button starts at 270, so a count 20 wide gives a like button 60 wide at x = 185, ending
    // at 245.
    const double w = measureWidth(likes, 13, 120);
    m_likeBtn->setFrame({ m_addFavBtn->frame().minX() - 25 - (w + 40), 0, w + 40, 40 });
    // The liked state is shown by swapping the image and colour of the normal state, so both cases
    // must be set on each fill or a refilled header would keep the old look.
    m_likeBtn->setImage(appImageNamed(post.liked ? "favorite_heart_topicClumn_highlight" : "favorite_heart_topicClumn_normal"),
        UIControlStateNormal);
    m_likeBtn->setTitleColor(post.liked ? accentColor() : greyText(), UIControlStateNormal);
    m_addFavBtn->setImage(appImageNamed(post.favourite ? "favorite_star_topicClumn_highlight" : "favorite_star_topicClumn_normal"),
        UIControlStateNormal);
    m_addFavBtn->setTitleColor(post.favourite ? accentColor() : greyText(), UIControlStateNormal);
    m_addFavBtn->setTitle(post.favourite ? "已收藏" : "收藏", UIControlStateNormal);
    // The more menu is not offered on the current user's own post.
    m_replayView->setHidden(MyHelper::isCurrentUser(post.senderId));
    // Counts up to 9999 are written out in full; from 10000 on topicCountText() words them.
    m_readContentLabel->setText(post.readCount > 9999 ? topicCountText(post.readCount) + "次阅读"
                                                      : std::to_string(post.readCount) + "次阅读");
}

// Web links go to the host's block and both phone kinds to the dial question; a link of another
// type does nothing.
void TopicCloumnDetailHeader::autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type)
{
    if (type == AutoLinkTypeURL) {
        if (openTopicCloumnUrlBlock)
            openTopicCloumnUrlBlock(link);
    } else if (type == AutoLinkTypePhoneNumber || type == AutoLinkTypeTelPhone) {
        askBeforeDialling(link);
    }
}

}
