#include "app/common/profile/shake_button.h"

#include "app/common/app_image.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"

#include <charconv>

namespace sprout {

using platform::CGRect;
using platform::NSTextAlignment;
using platform::UIButton;
using platform::UIColor;
using platform::UIControlStateNormal;
using platform::UIFont;
using platform::UIView;

ShakeButton::ShakeButton(const CGRect& frame)
    : UIButton(frame)
{
    setImage(appImageNamed(kBellImage), UIControlStateNormal);
    m_countLabel = UIView::make<RoundCornerLabel>(CGRect(frame.width() - 14, 6, 18, 14));
    m_countLabel->setBackgroundColor(UIColor::redColor());
    m_countLabel->setTextColor(UIColor::whiteColor());
    m_countLabel->setFont(UIFont::systemFontOfSize(10));
    m_countLabel->setTextAlignment(NSTextAlignment::Center);
    m_countLabel->setUserInteractionEnabled(false);
    m_countLabel->setHidden(true);
    addSubview(m_countLabel);
}

std::string ShakeButton::displayedText() const
{
    return m_count > 0 ? "消息(" + m_countLabel->text() + ")" : std::string("消息");
}

void ShakeButton::setMsgCount(std::string_view text)
{
    int64_t count = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 0)
        count = 0;
    m_count = count;
    m_countLabel->setHidden(count == 0);
    m_countLabel->setText(count == 0 ? std::string() : std::to_string(std::min(count, kMostShown)));
}

}
