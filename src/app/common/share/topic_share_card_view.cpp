/*
 * A card is laid out once with constraints and then filled, either from a card object or from
 * ready texts and an image. The filling methods use the labels and m_backgroundHeight unchecked,
 * so a view has to come from create rather than the bare constructor. Contents do not size the
 * background: the owner sets the frame and then calls updateShareCardConstraint, and the kind
 * label follows because it hangs on the background's bottom edge.
 */
#include "app/common/share/topic_share_card_view.h"

#include "app/common/app_image.h"

#include "kit/image_resized.h"
#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_builder.h"

namespace sprout {

namespace {

// Holds only until updateShareCardConstraint replaces it with a height taken from the frame.
constexpr double kShareCardBackgroundInitialHeight = 90;
constexpr double kShareCardBackgroundInset = 30;
constexpr std::int32_t kShareCardImageRule = 3;

std::shared_ptr<UILabel> shareCardLabel(int lines, double fontSize, const UIColor& color)
{
    auto label = UIView::make<UILabel>();
    label->setNumberOfLines(lines);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(color);
    return label;
}

}

std::shared_ptr<TopicShareCardView> TopicShareCardView::create(const CGRect& frame)
{
    auto view = std::make_shared<TopicShareCardView>();
    view->setFrame(frame);
    view->createUi();
    return view;
}

void TopicShareCardView::createUi()
{
    auto self = shared_from_this();
    m_backgroundImageView = UIView::make<UIImageView>();
    m_titleLabel = shareCardLabel(2, 13, UIColor::blackColor().colorWithAlphaComponent(0.8));
    m_descriptionLabel = shareCardLabel(4, 12, UIColor::blackColor().colorWithAlphaComponent(0.5));
    m_pictureView = UIView::make<UIImageView>();
    m_kindLabel = shareCardLabel(1, 12, UIColor::whiteColor());
    m_kindLabel->setBackgroundColor(UIColor::rgb(223, 223, 223));
    m_kindLabel->layer().cornerRadius = 3;
    m_kindLabel->setClipsToBounds(true);
    // The order is the stacking order: the background goes first to lie behind the rest, the kind
    // label last to show over its edge. All are added before any constraint ties them to this
    // view.
    for (const std::shared_ptr<UIView>& view : std::initializer_list<std::shared_ptr<UIView>> {
             m_backgroundImageView, m_titleLabel, m_descriptionLabel, m_pictureView, m_kindLabel })
        addSubview(view);

    auto heights = makeConstraints(m_backgroundImageView, [&](ConstraintMaker& make) {
        make.left().top().right().equalTo(self);
        make.height().equalTo(kShareCardBackgroundInitialHeight);
    });
    // Takes the last constraint made, so the height must stay the final statement in the block
    // above.
    m_backgroundHeight = heights.back();
    makeConstraints(m_titleLabel, [&](ConstraintMaker& make) {
        make.left().equalTo(self).offset(18);
        make.top().equalTo(self).offset(8);
        make.right().equalTo(self).offset(-10);
        make.height().equalTo(32);
    });
    // The title spans 8 to 40, so the picture runs from 45 to 103.
    makeConstraints(m_pictureView, [&](ConstraintMaker& make) {
        make.size().equalTo(CGSize { 58, 58 });
        make.left().equalTo(self).offset(18);
        make.top().equalTo({ m_titleLabel, NSLayoutAttribute::Bottom }).offset(5);
    });
    // No height is given; the text sets it, up to the label's four lines.
    makeConstraints(m_descriptionLabel, [&](ConstraintMaker& make) {
        make.left().equalTo({ m_pictureView, NSLayoutAttribute::Right }).offset(5);
        make.top().equalTo({ m_titleLabel, NSLayoutAttribute::Bottom }).offset(5);
        make.right().equalTo(self).offset(-10);
    });
    // The width is left to the text, which is why setShareCardInfo pads the text with spaces and
    // invalidates the intrinsic size after changing it.
    makeConstraints(m_kindLabel, [&](ConstraintMaker& make) {
        make.top().equalTo({ m_backgroundImageView, NSLayoutAttribute::Bottom }).offset(-5);
        make.left().equalTo(self).offset(8);
        make.height().equalTo(20);
    });
}

void TopicShareCardView::setShareCardInfo(const ShareCardInfoPtr& card)
{
    if (!card)
        return;
    m_shareCardInfo = card;
    m_titleLabel->setText(card->title.value_or(""));
    m_descriptionLabel->setText(card->content.value_or(""));
    // A card without a native call, or one without an action, is treated as having an empty
    // action.
    const std::string action = card->shareNativeCall ? card->shareNativeCall->aciton.value_or("") : "";
    // For kShareActionOther the card's own image address is ignored in favour of the default link
    // picture.
    const std::string picture = action == kShareActionOther ? kShareLinkDefaultPicture : card->imageUrl.value_or("");
    std::optional<std::string> address;
    if (!picture.empty())
        address = MyHelper::createImageUrl(picture, kShareCardImageRule);
    // Called even without an address, passing an empty one along with the placeholder.
    UIImageViewExpandWebCache::setImageWithURLStr(m_pictureView, address.value_or(""), appImageNamed(kShareCardPlaceholder));
    const std::string kind = getShareActionTitle(action);
    // Both branches set the hidden flag, since one view can show several cards in turn and the
    // label must come back after a card without a kind.
    if (kind.empty()) {
        m_kindLabel->setText("");
        m_kindLabel->setHidden(true);
    } else {
        m_kindLabel->setText("  " + kind + "  ");
        m_kindLabel->setHidden(false);
    }
    m_kindLabel->invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void TopicShareCardView::setBackgroundImageStateNormal(std::string_view imageName)
{
    m_backgroundImageView->setImage(UIImageResized::resizedImageWithName(imageName));
}

// With a frame 150 high the background becomes 120, and the kind label covers 115 to 135. Call it
// again whenever the frame's height changes.
void TopicShareCardView::updateShareCardConstraint()
{
    m_backgroundHeight->setConstant(frame().size.height - kShareCardBackgroundInset);
    setNeedsLayout();
}

// Leaves the stored card and the kind label as they were, so shareCardInfo may still return an
// earlier card.
void TopicShareCardView::setShareInfo(std::string_view title, std::string_view content, const UIImagePtr& image)
{
    m_titleLabel->setText(std::string(title));
    m_descriptionLabel->setText(std::string(content));
    m_pictureView->setImage(image ? image : appImageNamed("icon_share_default"));
}

}
