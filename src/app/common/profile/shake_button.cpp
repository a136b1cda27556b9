/*
 * Turns a count given as text into the state of the bell: the number kept, the badge and the
 * rocking animations. setMsgCount is the way in; it parses the text, updates the badge and then
 * either adds an animation or clears them all. The layer's animation keys are the record of what
 * is rocking, and m_shakes only supplies the next key.
 */
#include "app/common/profile/shake_button.h"

#include "app/common/app_image.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"

#include "platform/ui/animation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace sprout {

namespace {

constexpr const char* kRockingKeyPrefix = "shake.";

// The integer a text begins with (spaces, a sign, digits), as a count is
// read; 0 when it does not begin with one.
int64_t leadingInteger(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    // std::from_chars accepts a minus sign but neither leading spaces nor a plus, so those are
    // stepped over first.
    const char* begin = text.data() + at;
    if (at < text.size() && text[at] == '+')
        ++begin;
    int64_t value = 0;
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    (void)end;
    // "12 new" gives 12. A number too large for int64_t is an error as well and gives 0.
    return error == std::errc() ? value : 0;
}

}

ShakeButton::ShakeButton(const CGRect& frame)
    : UIButton(frame)
{
    setImage(appImageNamed(kBellImage), UIControlStateNormal);
    m_countLabel = UIView::make<RoundCornerLabel>(CGRect(frame.width() - 8, 5, 17, 17));
    m_countLabel->setBackgroundColor(UIColor::redColor());
    m_countLabel->setTextColor(UIColor::whiteColor());
    m_countLabel->setFont(UIFont::boldSystemFontOfSize(10));
    m_countLabel->setTextAlignment(NSTextAlignment::Center);
    m_countLabel->layer().borderWidth = 1;
    m_countLabel->layer().borderColor = UIColor::whiteColor();
    m_countLabel->setUserInteractionEnabled(false);
    m_countLabel->setHidden(true);
    addSubview(m_countLabel);
}

std::string ShakeButton::displayedText() const
{
    // The text comes from the badge, so a count of 150 reads "消息(99)" while msgCount still returns
    // 150.
    return m_count != 0 ? "消息(" + m_countLabel->text() + ")" : std::string("消息");
}

void ShakeButton::setMsgCount(std::string_view text)
{
    const int64_t count = leadingInteger(text);
    m_count = count;
    // The badge follows the bell's width at the time of the count.
    m_countLabel->setFrame(CGRect(bounds().width() - 8, 5, 17, 17));
    m_countLabel->setText(std::to_string(std::min(count, kMostShown)));
    if (count != 0) {
        m_countLabel->setHidden(false);
        shakeAnimation();
    } else {
        m_countLabel->setHidden(true);
        layer().removeAllAnimations();
        // Numbering may start again only because the layer was just emptied; otherwise a reused
        // key would replace a running animation.
        m_shakes = 0;
    }
}

void ShakeButton::shakeAnimation()
{
    auto rocking = platform::CAKeyframeAnimation::animationWithKeyPath("transform.rotation");
    rocking->values = { M_PI / 24, -M_PI / 24, M_PI / 24 };
    rocking->repeatCount = std::numeric_limits<double>::infinity();
    // Each count adds its own: the layer keeps animations apart by key.
    layer().addAnimation(rocking, kRockingKeyPrefix + std::to_string(++m_shakes));
}

size_t ShakeButton::rockingAnimations() const
{
    size_t rocking = 0;
    // Only keys with the prefix count, so another animation on the layer does not make the bell
    // seem to rock.
    for (const auto& key : layer().animationKeys())
        rocking += key.starts_with(kRockingKeyPrefix) ? 1 : 0;
    return rocking;
}

}
