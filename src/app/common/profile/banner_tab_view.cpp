/*
 * Builds a header counter once, in the constructor, as a number label, a name label and a hidden
 * red badge; the setters then only change their texts or the badge's visibility.
 */
#include "app/common/profile/banner_tab_view.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"

namespace sprout {

BannerTabView::BannerTabView(const CGRect& frame)
    : UIButton(frame)
{
    const double width = frame.width();
    setUserInteractionEnabled(true);

    m_numberLable = UIView::make<UILabel>(CGRect(0, 0, width, 25));
    m_numberLable->setFont(UIFont::systemFontOfSize(12));
    m_numberLable->setTextAlignment(NSTextAlignment::Center);
    m_numberLable->setTextColor(UIColor::blackColor());
    // Labels and badge lie on top of the button, so the labels let touches through for the button
    // itself to receive.
    m_numberLable->setUserInteractionEnabled(false);
    addSubview(m_numberLable);

    // The name sits 8 points into the number's lower edge.
    m_tabNameLable = UIView::make<UILabel>(CGRect(0, 25 - 8, width, 25));
    m_tabNameLable->setFont(UIFont::systemFontOfSize(13));
    m_tabNameLable->setTextColor(UIColor::grayColor());
    m_tabNameLable->setTextAlignment(NSTextAlignment::Center);
    m_tabNameLable->setUserInteractionEnabled(false);
    addSubview(m_tabNameLable);

    // Its right edge is 21 points in from the button's. As with the labels, the frame uses the
    // width given at construction and is not set again here.
    m_badgeLabel = UIView::make<RoundCornerLabel>(CGRect(width - 29, 25, 8, 8));
    m_badgeLabel->setBackgroundColor(UIColor::redColor());
    m_badgeLabel->setHidden(true);
    addSubview(m_badgeLabel);
}

void BannerTabView::setNumberCountStr(std::optional<std::string> text)
{
    m_numberCountStr = std::move(text);
    if (m_numberCountStr)
        m_numberLable->setText(*m_numberCountStr);
}

void BannerTabView::setBannerTabInfo(const std::optional<std::string>& number, const std::optional<std::string>& title)
{
    // This changes only the label: m_numberCountStr keeps its last value.
    if (number)
        m_numberLable->setText(*number);
    if (title)
        m_tabNameLable->setText(*title);
}

void BannerTabView::hideBadgeLabel(bool hidden)
{
    m_badgeLabel->setHidden(hidden);
}

}
