/*
 * Lays out a list row with a picture on the left, title and preview in the middle, and time and
 * unread badge on the right. A subclass fills the labels through showPreview, which asks for a new
 * layout; layoutSubviews then places them from the content view's width and the badge's text.
 */
#include "app/features/class_chat/cells/chat_menu_row_cell.h"

#include "core/helpers/date_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"


namespace sprout {

ChatMenuRowCell::ChatMenuRowCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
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
    // Half the badge's height of 18, which gives it round ends.
    m_countLabel->layer().cornerRadius = 9;
    m_countLabel->setClipsToBounds(true);
    for (const auto& view : { std::static_pointer_cast<platform::UIView>(m_menuIcon), std::static_pointer_cast<platform::UIView>(m_titleLabel),
             std::static_pointer_cast<platform::UIView>(m_contentLabel), std::static_pointer_cast<platform::UIView>(m_timeLabel),
             std::static_pointer_cast<platform::UIView>(m_countLabel) })
        contentView()->addSubview(view);
}

void ChatMenuRowCell::showPreview(const std::string& title, const std::string& content, int64_t time, int64_t count)
{
    m_titleLabel->setText(title);
    m_contentLabel->setText(content);
    m_timeLabel->setHidden(time <= 0);
    m_timeLabel->setText(time > 0 ? DateHelper::formaterTime(static_cast<double>(time)) : std::string());
    m_countLabel->setHidden(count <= 0);
    m_countLabel->setText(count > 0 ? std::to_string(count) : std::string());
    // The badge's width depends on its text, and the preview's width on the badge, so new text
    // needs a new layout.
    setNeedsLayout();
}

void ChatMenuRowCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    m_menuIcon->setFrame(CGRect(12, 8, 45, 45));
    m_timeLabel->setFrame(CGRect(width - 112, 10, 100, 18));
    // On a 320-point row the title runs from 67 to 204, four points short of the time at 208.
    m_titleLabel->setFrame(CGRect(67, 10, width - 67 - 116, 20));
    // One or two digits fit the 18-point circle; "100" has three and gets 30. An empty text still
    // reserves 18 points.
    const double countWidth = m_countLabel->text().size() > 2 ? 30 : 18;
    m_countLabel->setFrame(CGRect(width - 12 - countWidth, 34, countWidth, 18));
    m_contentLabel->setFrame(CGRect(67, 34, width - 67 - 16 - countWidth, 18));
}

}
