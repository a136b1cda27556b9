/*
 * Shows a table of recommended schools that grows page by page. viewDidLoad starts loadData, which
 * passes the id of the last entry held to the cloud service; the answer reaches pageArrived, which
 * appends the entries and reloads the table, or puts a message in the table's footer view. The
 * refresh footer and the retry view both lead back to loadData. m_firstIn stays true until a page
 * with entries has come, and m_loading lets one request run at a time. Rows are
 * RecommandSchoolCell objects, filled from the entry at their index.
 */
#include "app/features/school_admin/settlement_view_controller.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

#include <cstdio>

namespace sprout {

namespace {

const UIColor kSettleListAccent = kAccentColor;
const UIColor kSettleListBackground { 0.91, 0.929, 0.961, 1 };

}

// MARK: - RecommandSchoolCell

std::shared_ptr<RecommandSchoolCell> RecommandSchoolCell::cellWithTableView(UITableView& table)
{
    // A dequeued cell of another class, or none at all, fails the cast and a new cell is made
    // instead.
    if (auto cell = std::dynamic_pointer_cast<RecommandSchoolCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return cell;
    return std::make_shared<RecommandSchoolCell>(UITableViewCellStyle::Default, kReuseIdentifier);
}

RecommandSchoolCell::RecommandSchoolCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    setup();
}

// Runs once, from the constructor, so the subviews exist before setUserBonus or layoutSubviews
// touches them. Frames are left to layoutSubviews.
void RecommandSchoolCell::setup()
{
    m_schoolName = UIView::make<UILabel>();
    m_schoolName->setFont(UIFont::boldSystemFontOfSize(15));
    m_timeLabel = UIView::make<UILabel>();
    m_timeLabel->setFont(UIFont::systemFontOfSize(13));
    m_timeLabel->setTextColor(UIColor { 0, 0, 0, 0.5 });
    m_timeLabel->setText("开园日期 : ");
    m_schoolSize = UIView::make<UILabel>();
    m_schoolSize->setFont(UIFont::systemFontOfSize(13));
    m_schoolSize->setTextColor(UIColor { 0, 0, 0, 0.5 });
    m_schoolSize->setText("园所规模 : ");
    m_statusBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_statusBtn->setTitleFont(UIFont::systemFontOfSize(13));
    m_statusBtn->layer().borderWidth = 1;
    m_statusBtn->layer().borderColor = kSettleListAccent;
    m_statusBtn->layer().cornerRadius = 0;
    m_statusBtn->setClipsToBounds(true);
    // The same look setUserBonus gives an entry whose status is not CHECK_SUCCESS.
    m_statusBtn->setTitle(std::string("审核中"), UIControlStateNormal);
    m_statusBtn->setTitleColor(kSettleListAccent, UIControlStateNormal);
    m_statusBtn->setBackgroundColor(UIColor::whiteColor());
    // The list type is spelled out because labels and a button have different pointer types, from
    // which a plain braced list could not deduce one.
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>> { m_schoolName, m_timeLabel, m_schoolSize, m_statusBtn })
        contentView()->addSubview(view);
}

void RecommandSchoolCell::setUserBonus(std::shared_ptr<UserBonus> bonus)
{
    m_userBonus = std::move(bonus);
    // A null entry is stored, but the labels and the button are left as they are.
    if (!m_userBonus)
        return;
    m_schoolName->setText(m_userBonus->schoolName);
    m_timeLabel->setText("开园日期:" + DateHelper::formaterDate(static_cast<double>(m_userBonus->createTime), 0));
    m_schoolSize->setText("园所规模:" + std::to_string(m_userBonus->schoolChildNum));
    // Each row takes its look from its own entry: a state this list does not
    // know shows what a new row shows, never a reused row's last look.
    const bool succeeded = m_userBonus->status == "CHECK_SUCCESS";
    m_statusBtn->setTitle(std::string(succeeded ? "推荐成功" : "审核中"), UIControlStateNormal);
    m_statusBtn->setTitleColor(succeeded ? UIColor::whiteColor() : kSettleListAccent, UIControlStateNormal);
    m_statusBtn->setBackgroundColor(succeeded ? kSettleListAccent : UIColor::whiteColor());
    setNeedsLayout();
}

void RecommandSchoolCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // In a 320 wide row the button starts at 320 - 10 - 70 = 240. The labels then get 240 - 10 - 5
    // = 225, so they run from 10 to 235 and end 5 short of it.
    m_statusBtn->setFrame(CGRect(bounds.width() - 10 - 70, 28, 70, 28));
    // A row narrower than 95 would give a negative width, for instance before it has its real
    // size; it is held at 0.
    const double width = std::max(0.0, m_statusBtn->frame().minX() - 10 - 5);
    m_schoolName->setFrame(CGRect(10, 10, width, 20));
    m_timeLabel->setFrame(CGRect(10, 35, width, 20));
    m_schoolSize->setFrame(CGRect(10, 60, width, 20));
}

// MARK: - SettleViewController

std::shared_ptr<SettleViewController> SettleViewController::make()
{
    return std::make_shared<SettleViewController>();
}

void SettleViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    tableView()->setBackgroundColor(kGroupedTableBackgroundColor);
    tableView()->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    tableView()->setTableFooterView(UIView::make<UIView>());
    // Set before loadData, which reads it to decide on the progress HUD.
    m_firstIn = true;
    loadData();
    setTitle(std::string("我的推荐"));
}

void SettleViewController::loadData()
{
    // A second call while a page is under way would send the same cursor and append the same
    // entries twice.
    if (m_loading)
        return;
    m_loading = true;
    std::shared_ptr<platform::ProgressHUD> hud;
    // The HUD covers loads made before any entries are held, retries included; later pages are
    // asked for from the footer and get none.
    if (m_firstIn)
        hud = HudHelper::showMessag("", view());
    // With entries held whose last bonusId is 57 the request carries 57; with none held it carries
    // 0.
    const int64_t cursor = m_dataSourceM.empty() ? 0 : m_dataSourceM.back()->bonusId;
    std::weak_ptr<SettleViewController> weak = std::static_pointer_cast<SettleViewController>(shared_from_this());
    // The block holds the HUD itself but the screen only weakly, so the HUD is hidden even when
    // the screen has gone before the answer.
    CloudManager::sharedInstance().asyncRequestGetBonusListWithMinDataId(cursor, [weak, hud](OptionalRecordList<UserBonus> page, CMErrorPtr) {
        if (hud)
            hud->hide(true);
        if (auto screen = weak.lock())
            screen->pageArrived(std::move(page));
    });
}

void SettleViewController::pageArrived(std::optional<std::vector<std::shared_ptr<UserBonus>>> page)
{
    // Cleared before any of the early returns, as a failed or empty page must still let loadData
    // run again.
    m_loading = false;
    // Null until the first page with entries has installed the footer.
    auto footer = tableView()->refreshFooter();
    if (footer)
        footer->endRefreshing();
    if (!page) {
        // A failed page is not an empty list: the first one offers a retry,
        // a later one leaves the footer to ask again.
        if (m_firstIn) {
            auto retry = MyHelper::showNoDataWithString(kFailedText);
            std::weak_ptr<SettleViewController> weak = std::static_pointer_cast<SettleViewController>(shared_from_this());
            retry->onTap = [weak] {
                if (auto screen = weak.lock())
                    screen->loadData();
            };
            tableView()->setTableFooterView(retry);
        }
        return;
    }
    if (page->empty()) {
        // m_firstIn stays true here and no refresh footer is installed, so the empty text stands
        // alone.
        if (m_firstIn)
            tableView()->setTableFooterView(MyHelper::showNoDataWithString(kEmptyText));
        else if (footer)
            footer->endRefreshingWithNoMoreData();
        return;
    }
    if (m_firstIn) {
        std::weak_ptr<SettleViewController> weak = std::static_pointer_cast<SettleViewController>(shared_from_this());
        // Installed once, with the first entries. The table holds this block, so a strong pointer
        // to the screen in it would form a cycle.
        tableView()->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([weak] {
            if (auto screen = weak.lock())
                screen->loadData();
        }));
        // Takes away a retry view that an earlier failed load may have left.
        tableView()->setTableFooterView(UIView::make<UIView>());
        m_firstIn = false;
    }
    // Appended in the order received: the last entry of this page becomes the cursor of the next
    // request.
    m_dataSourceM.insert(m_dataSourceM.end(), page->begin(), page->end());
    tableView()->reloadData();
}

int64_t SettleViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSourceM.size());
}

std::shared_ptr<UITableViewCell> SettleViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = RecommandSchoolCell::cellWithTableView(table);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    // A row outside the held entries gets a cell without an entry instead of reading past the
    // vector.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSourceM.size()))
        cell->setUserBonus(m_dataSourceM[static_cast<size_t>(indexPath.row)]);
    return cell;
}

std::shared_ptr<UIView> SettleViewController::tableViewViewForHeaderInSection(UITableView&, int64_t)
{
    // The height of 35 matches tableViewHeightForHeaderInSection; change both together. Without a
    // title the band is still drawn, with an empty label.
    auto header = UIView::make<UIView>(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), 35));
    header->setBackgroundColor(kSettleListBackground);
    auto label = UIView::make<UILabel>(CGRect(12, 10, 320, 20));
    label->setText(m_sectionHeaderTitle.value_or(""));
    label->setFont(UIFont::systemFontOfSize(16));
    label->setTextColor(UIColor { 0, 0, 0, 0.8 });
    header->addSubview(label);
    return header;
}

}
