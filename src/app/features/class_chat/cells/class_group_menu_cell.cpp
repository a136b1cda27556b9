#include "app/features/class_chat/cells/class_group_menu_cell.h"

#include "core/helpers/date_helper.h"
#include "core/model/chat_records.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"

#include <cstdio>

namespace sprout {

using platform::CGRect;
using platform::NSTextAlignment;
using platform::UIColor;
using platform::UIFont;
using platform::UIImage;
using platform::UIImageView;
using platform::UILabel;

ClassGroupMenuCell::ClassGroupMenuCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
    , m_menuIcon(std::make_shared<UIImageView>())
    , m_titleLabel(std::make_shared<UILabel>())
    , m_contentLabel(std::make_shared<UILabel>())
    , m_timeLabel(std::make_shared<UILabel>())
    , m_countLabel(std::make_shared<UILabel>())
{
    m_titleLabel->setFont(UIFont::systemFontOfSize(16));
    m_contentLabel->setFont(UIFont::systemFontOfSize(13));
    m_contentLabel->setTextColor(UIColor::rgb(153, 153, 153));
    m_timeLabel->setFont(UIFont::systemFontOfSize(12));
    m_timeLabel->setTextColor(UIColor::rgb(153, 153, 153));
    m_timeLabel->setTextAlignment(NSTextAlignment::Right);
    m_countLabel->setFont(UIFont::systemFontOfSize(11));
    m_countLabel->setTextColor(UIColor::whiteColor());
    m_countLabel->setBackgroundColor(UIColor::rgb(255, 59, 48));
    m_countLabel->setTextAlignment(NSTextAlignment::Center);
    m_countLabel->layer().cornerRadius = 9;
    m_countLabel->setClipsToBounds(true);
    for (const auto& view : { std::static_pointer_cast<platform::UIView>(m_menuIcon), std::static_pointer_cast<platform::UIView>(m_titleLabel),
             std::static_pointer_cast<platform::UIView>(m_contentLabel), std::static_pointer_cast<platform::UIView>(m_timeLabel),
             std::static_pointer_cast<platform::UIView>(m_countLabel) })
        contentView()->addSubview(view);
}

void ClassGroupMenuCell::configureModel(const ClassGroupMenu& menu)
{
    // The icons are small files of the package, read as they are rather
    // than kept in the image cache.
    char iconName[40];
    std::snprintf(iconName, sizeof iconName, "group_menu_%ld@2x", static_cast<long>(menu.menuId));
    m_menuIcon->setImage(UIImage::imageNamed(iconName));
    m_titleLabel->setText(menu.title);
    m_contentLabel->setText(menu.content);
    if (menu.time > 0) {
        m_timeLabel->setText(DateHelper::formaterTime(static_cast<double>(menu.time)));
        m_timeLabel->setHidden(false);
    } else {
        m_timeLabel->setText("");
        m_timeLabel->setHidden(true);
    }
    if (menu.notificationCount > 0) {
        m_countLabel->setText(std::to_string(menu.notificationCount));
        m_countLabel->setHidden(false);
    } else {
        m_countLabel->setText("");
        m_countLabel->setHidden(true);
    }
    setNeedsLayout();
}

void ClassGroupMenuCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    m_menuIcon->setFrame(CGRect(12, 8, 45, 45));
    m_timeLabel->setFrame(CGRect(width - 112, 10, 100, 18));
    m_titleLabel->setFrame(CGRect(67, 10, width - 67 - 116, 20));
    const double countWidth = m_countLabel->text().size() > 2 ? 30 : 18;
    m_countLabel->setFrame(CGRect(width - 12 - countWidth, 34, countWidth, 18));
    m_contentLabel->setFrame(CGRect(67, 34, width - 67 - 16 - countWidth, 18));
}

}
