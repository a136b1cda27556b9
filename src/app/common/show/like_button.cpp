/*
 * Shows a like count beside a heart, both anchored to the button's right edge. The two subviews
 * are created once; each update then rewrites text, colour and image, measures the new text and
 * moves both views, so the heart shifts left as the count widens.
 */
#include "app/common/show/like_button.h"

#include "app/common/app_image.h"

#include "core/helpers/my_helper.h"

#include "kit/colors.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"

#include <cstdio>

namespace sprout {

// Named one by one: a namespace-wide using would reach the next file of a
// unity build.

namespace {

const UIColor kAccent = kAccentColor;
const UIColor kDimmed { 0, 0, 0, 0.5 };

}

std::string showCountText(int64_t count)
{
    if (count <= 9999)
        return std::to_string(count);
    char text[32];
    // One decimal is kept by rounding: 12345 becomes 1.2345 and prints as "1.2万", while 99999
    // prints as "10.0万".
    std::snprintf(text, sizeof text, "%.1f万", static_cast<double>(count) / 10000.0);
    return text;
}

std::shared_ptr<LikeButton> LikeButton::buttonWithFrame(const CGRect& frame)
{
    auto button = std::make_shared<LikeButton>();
    button->setFrame(frame);
    return button;
}

void LikeButton::configUI()
{
    const double width = frame().width();
    const double height = frame().height();
    m_likeLabel = UIView::make<UILabel>(CGRect(width - 10, height / 2 - 7, 10, 14));
    m_likeLabel->setTextColor(kDimmed);
    m_likeLabel->setFont(UIFont::boldSystemFontOfSize(kFontSize));
    m_likeImg = UIView::make<UIImageView>(CGRect(width - 10 - kHeartGap - kHeartSide, height / 2 - 9, kHeartSide, kHeartSide));
    addSubview(m_likeLabel);
    addSubview(m_likeImg);
}

void LikeButton::setLikeBtnWithLikeCount(int64_t count, bool isLiked)
{
    // A null label marks a button not built yet, so an update that comes before configUI() builds
    // the views first.
    if (!m_likeLabel)
        configUI();
    const double width = frame().width();
    m_likeLabel->setText(showCountText(count));
    m_likeLabel->setTextColor(isLiked ? kAccent : kDimmed);
    m_likeImg->setImage(appImageNamed(isLiked ? kLikedImage : kNotLikedImage));
    // The text is read back from the label, so setText() has to come before this measurement.
    const double textWidth = MyHelper::textFrameWithString(m_likeLabel->text(), static_cast<float>(width - 15), static_cast<int64_t>(kFontSize)).width;
    auto labelFrame = m_likeLabel->frame();
    // With a button 60 wide and text 20 wide, the label starts at 38 and is 22 wide, and the heart
    // below starts at 60 - 22 - 4 - 18 = 16.
    m_likeLabel->setFrame(CGRect(width - (textWidth + 2), labelFrame.minY(), textWidth + 2, labelFrame.height()));
    auto heartFrame = m_likeImg->frame();
    m_likeImg->setFrame(CGRect(width - m_likeLabel->frame().width() - kHeartGap - kHeartSide, heartFrame.minY(), kHeartSide, kHeartSide));
}

std::string LikeButton::displayedText() const
{
    return m_likeLabel ? "♥ " + m_likeLabel->text() : "";
}

}
