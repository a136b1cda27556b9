/*
 * Shows one search hit as a table row of three labels, and opens a school's detail page for a
 * child. Rows are taken from the table's reuse queue where possible. The initialize method must
 * have built the labels before a record is set or a layout runs, since both use them directly.
 * Setting a record fills the labels and asks for a new layout, because the column widths depend on
 * the distance text.
 */
#include "app/features/school_setup/school_search_cell.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"

#include <nlohmann/json.hpp>

namespace sprout {

SchoolSearchCell::SchoolSearchCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : LMTableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<SchoolSearchCell> SchoolSearchCell::cellWithTableView(UITableView& tableView)
{
    // The cast yields null both when the queue is empty and when the queued cell is of another
    // type, and either way a new cell is made.
    if (auto reused = std::dynamic_pointer_cast<SchoolSearchCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    return LMTableViewCell::create<SchoolSearchCell>(UITableViewCellStyle::Default, std::string(kReuseIdentifier));
}

void SchoolSearchCell::initialize()
{
    m_nameLabel = UIView::make<UILabel>();
    m_nameLabel->setFont(UIFont::systemFontOfSize(15));
    m_nameLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_addressLabel = UIView::make<UILabel>();
    m_addressLabel->setFont(UIFont::systemFontOfSize(13));
    m_addressLabel->setTextColor(UIColor { 0, 0, 0, 0.5 });
    m_distanceLabel = UIView::make<UILabel>();
    m_distanceLabel->setFont(UIFont::systemFontOfSize(13));
    m_distanceLabel->setTextColor(UIColor { 0, 0, 0, 0.5 });
    m_distanceLabel->setTextAlignment(NSTextAlignment::Right);
    contentView()->addSubview(m_nameLabel);
    contentView()->addSubview(m_addressLabel);
    contentView()->addSubview(m_distanceLabel);
}

void SchoolSearchCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // The distance is measured first and the two left labels get what remains. At width 320 a
    // short distance takes the minimum of 60 and starts at 250, leaving 235 for name and address.
    // The clamp to 0 keeps a very long distance from giving them a negative width.
    const double distanceWidth = std::max(60.0, m_distanceLabel->sizeThatFits({ width, 20 }).width);
    const double distanceLeft = width - 10 - distanceWidth;
    m_distanceLabel->setFrame(CGRect(distanceLeft, 15, distanceWidth, 20));
    m_nameLabel->setFrame(CGRect(10, 5, std::max(0.0, distanceLeft - 5 - 10), 20));
    m_addressLabel->setFrame(CGRect(10, 5 + 20 + 5, std::max(0.0, distanceLeft - 5 - 10), 15));
}

void SchoolSearchCell::setSchoolSearchData(std::shared_ptr<SchoolSearchData> data)
{
    if (!data)
        return;
    m_schoolSearchData = std::move(data);
    m_nameLabel->setText(m_schoolSearchData->shortName);
    m_addressLabel->setText(m_schoolSearchData->address);
    m_distanceLabel->setText(m_schoolSearchData->distance);
    setNeedsLayout();
}

void openKindergartenDetail(UIViewController& screen, int64_t childId, int64_t schoolId)
{
    auto detail = UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier("KindergartenDetailVCID");
    if (!detail)
        return;
    // Both ids are set before the push, so the page has them by the time it is shown.
    detail->setValue("tempChildId", childId);
    detail->setValue("schoolId", schoolId);
    if (auto navigation = screen.navigationController())
        navigation->pushViewController(detail, true);
}

}
