/*
 * Draws one favourite as a white card inside a table row. initialize creates the views and puts
 * them on the card, layoutSubviews places them from the row's current size, and configureModel
 * fills in the texts and images. initialize has to run before the other two, which use the views
 * without checking them. Their order of calls does not matter otherwise, because the frames do not
 * depend on the content.
 */
#include "app/common/profile/my_collected_cell.h"

#include "app/common/app_image.h"

#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/topic_records.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"

namespace sprout {

namespace {

std::shared_ptr<UILabel> collectedLabel(double size, double alpha, int lines)
{
    auto label = UIView::make<UILabel>();
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(UIColor { 0, 0, 0, alpha });
    label->setNumberOfLines(lines);
    return label;
}

}

MyCollectedCell::MyCollectedCell(std::string reuseIdentifier)
    : LMTableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

void MyCollectedCell::initialize()
{
    // The row itself is clear so that the margin around the card shows what lies behind the table
    // row.
    setBackgroundColor(UIColor::clearColor());
    m_bgView = UIView::make<UIView>();
    m_bgView->setBackgroundColor(UIColor::whiteColor());
    m_bgView->layer().borderWidth = 1;
    m_bgView->layer().borderColor = UIColor { 0, 0, 0, 0.1 };
    m_bgView->setClipsToBounds(true);
    contentView()->addSubview(m_bgView);

    m_headerView = UIView::make<UIImageView>();
    m_headerView->layer().cornerRadius = 3;
    m_headerView->setClipsToBounds(true);
    m_nameLabel = collectedLabel(13, 0.5, 1);
    m_timeLabel = collectedLabel(11, 0.5, 1);
    m_timeLabel->setTextAlignment(NSTextAlignment::Right);
    m_typeLabel = collectedLabel(11, 0.5, 1);
    m_pictureView = UIView::make<UIImageView>();
    m_pictureView->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_pictureView->setClipsToBounds(true);
    m_titleLabel = collectedLabel(14, 0.8, 1);
    m_contentLabel = collectedLabel(13, 0.5, 2);
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>> { m_headerView, m_nameLabel, m_timeLabel, m_typeLabel,
             m_pictureView, m_titleLabel, m_contentLabel })
        m_bgView->addSubview(view);
}

void MyCollectedCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    // The card sits 5 inside the row; everything else is placed on it as
    // the constraints of the design put it.
    const auto bounds = contentView()->bounds();
    // A row of kHeight 130 gives a card of 120. The picture, the lowest view, ends at 50 + 55 =
    // 105, which leaves 15 below it.
    m_bgView->setFrame(CGRect(5, 5, bounds.width() - 10, bounds.height() - 10));
    const double width = m_bgView->bounds().width();
    m_headerView->setFrame(CGRect(10, 10, 30, 30));
    // The 100 taken off is the time label's 90 plus its margin of 10, so the name ends where the
    // time starts. On a card 310 wide the name runs from 45 to 210 and the time from 210 to 300.
    m_nameLabel->setFrame(CGRect(45, 10, width - 45 - 100, 15));
    m_timeLabel->setFrame(CGRect(width - 10 - 90, 10, 90, 15));
    m_typeLabel->setFrame(CGRect(45, 25, width - 55, 15));
    m_pictureView->setFrame(CGRect(10, 50, 55, 55));
    m_titleLabel->setFrame(CGRect(75, 52, width - 85, 17));
    m_contentLabel->setFrame(CGRect(75, 74, width - 85, 32));
}

void MyCollectedCell::configureModel(const std::shared_ptr<void>& model)
{
    // The cast does not check the type, so the caller must pass a UserFavourite. A null model
    // leaves the cell showing what it had.
    auto favourite = std::static_pointer_cast<UserFavourite>(model);
    if (!favourite)
        return;
    // When createImageUrl gives no address, an empty string is passed on together with the default
    // image.
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerView, MyHelper::createImageUrl(favourite->favouriteUserPicture, 3).value_or(""),
        appImageNamed("parent_default_header"));
    m_nameLabel->setText(favourite->favouriteUserName);
    m_timeLabel->setText(DateHelper::formaterDate(static_cast<double>(favourite->updateTime), 4));
    m_typeLabel->setText("来自: " + favourite->typeName);
    m_contentLabel->setText(favourite->content);
    m_titleLabel->setText(favourite->title);
    UIImageViewExpandWebCache::setImageWithURLStr(m_pictureView, MyHelper::createImageUrl(favourite->picture, 3).value_or(""),
        appImageNamed("childshow_placeholder"));
}

}
