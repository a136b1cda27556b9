/*
 * Lists visitors page by page and opens a visitor's picture or profile card from a row. Loading
 * runs as a loop: loadData takes its cursor from the last row held, asks the service on a
 * background queue, and hands the answer to didGetVisitorList on the main queue, which appends the
 * rows and reloads the table. Rows are added at the end and keep their order, since the next
 * cursor depends on it. The cell knows nothing of the photo browser: it passes its address and
 * picture view to a block the controller sets.
 */
#include "app/features/growth_record/more_visitor_table_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/media/drix_photo.h"
#include "app/common/media/drix_photo_browser.h"

#include "service/cloud_manager.h"

#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

namespace sprout {

void MoreVisitorCell::initialize()
{
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    auto content = contentView();
    headerView = std::make_shared<platform::UIImageView>(CGRect { 10, 5, 40, 40 });
    headerView->setUserInteractionEnabled(true);
    // The cell owns the picture view, which owns the recognizer and its block; a strong pointer
    // here would close that circle and the cell would stay in memory.
    std::weak_ptr<MoreVisitorCell> weak = std::static_pointer_cast<MoreVisitorCell>(shared_from_this());
    headerView->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
        if (auto cell = weak.lock(); cell && cell->tapUserHeaderBlock)
            cell->tapUserHeaderBlock(cell->m_url, cell->headerView);
    }));
    content->addSubview(headerView);
    nameLabel = std::make_shared<platform::UILabel>(CGRect { 60, 5, width - 60, 20 });
    nameLabel->setFont(platform::UIFont::systemFontOfSize(15));
    content->addSubview(nameLabel);
    timeLabel = std::make_shared<platform::UILabel>(CGRect { 60, 30, width - 60, 15 });
    timeLabel->setFont(platform::UIFont::systemFontOfSize(10));
    content->addSubview(timeLabel);
}

void MoreVisitorCell::configureModel(const std::shared_ptr<void>& model)
{
    auto visitor = std::static_pointer_cast<ChildRecordVisitor>(model);
    // A null model leaves the cell as it was, so a reused cell then still shows its former
    // visitor.
    if (!visitor)
        return;
    // Two addresses are made from the same picture: this one is kept for the tap, while the row
    // itself loads the one made with 3 and shows the default header meanwhile. With no address the
    // tap block gets an empty string.
    m_url = MyHelper::createImageUrl(visitor->userPicture, 0).value_or("");
    UIImageViewExpandWebCache::setImageWithURL(headerView, MyHelper::createImageUrl(visitor->userPicture, 3), appImageNamed("parent_default_header"));
    nameLabel->setText(visitor->userName);
    timeLabel->setText(DateHelper::formaterDate(static_cast<double>(visitor->createTime), 2));
}

void MoreVisitorTableViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    BaseTableViewController::setValue(key, value);
    // A value that is not an integer is ignored and the id keeps its earlier value, 0 at first.
    if (key == "recordId" && value.is_number_integer())
        recordId = value.get<int64_t>();
    else if (key == "childId" && value.is_number_integer())
        childId = value.get<int64_t>();
}

void MoreVisitorTableViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("露莫秀访客");
    setTitle(std::string("最近访客"));
    tableView()->registerClass([](const std::string& identifier) {
        return LMTableViewCell::create<MoreVisitorCell>(platform::UITableViewCellStyle::Default, identifier);
    }, "moreVisitorCell");
    // The first page is asked for before the footer exists. That works because the answer comes
    // back through the main queue, and didGetVisitorList checks for a footer anyway.
    loadData();
    std::weak_ptr<MoreVisitorTableViewController> weak = std::static_pointer_cast<MoreVisitorTableViewController>(shared_from_this());
    tableView()->setRefreshFooter(platform::RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock())
            screen->loadData();
    }));
}

void MoreVisitorTableViewController::loadData()
{
    // Its own request, answered to it alone: another list's pages never mix
    // in, and a second pull waits for the first answer.
    if (m_loading)
        return;
    m_loading = true;
    // The cursor is the createTime of the last row, or 0 for the first page. With 50 rows held and
    // the last created at 1000, the next request carries 1000.
    const int64_t cursor = m_dataSourceM.empty() ? 0 : m_dataSourceM.back()->createTime;
    std::weak_ptr<MoreVisitorTableViewController> weak = std::static_pointer_cast<MoreVisitorTableViewController>(shared_from_this());
    // The ids and cursor are copied here, on the main thread, so the background block never reads
    // the screen's fields.
    platform::dispatchAsyncGlobal([weak, record = recordId, child = childId, cursor] {
        auto visitors = CloudManager::sharedInstance().requestGetVisitorWithRecordId(record, child, cursor, 2, kPageSize);
        platform::dispatchAsyncMain([weak, visitors] {
            if (auto screen = weak.lock())
                screen->didGetVisitorList(visitors);
        });
    });
}

void MoreVisitorTableViewController::didGetVisitorList(const OptionalRecordList<ChildRecordVisitor>& visitors)
{
    // Cleared before any return below; otherwise an empty or failed answer would block each later
    // loadData.
    m_loading = false;
    auto footer = tableView()->refreshFooter();
    if (footer)
        footer->endRefreshing();
    // No list and an empty list are treated alike: the rows stay and the footer is told there is
    // no more.
    if (!visitors || visitors->empty()) {
        if (footer)
            footer->endRefreshingWithNoMoreData();
        return;
    }
    m_dataSourceM.insert(m_dataSourceM.end(), visitors->begin(), visitors->end());
    tableView()->reloadData();
    // A page shorter than 50, say 12 rows, is taken as the last, and an empty footer view stops
    // the table drawing separators for rows that do not exist.
    if (static_cast<int64_t>(visitors->size()) < kPageSize)
        tableView()->setTableFooterView(std::make_shared<platform::UIView>());
}

std::shared_ptr<platform::UITableViewCell> MoreVisitorTableViewController::tableViewCellForRowAtIndexPath(platform::UITableView& table,
    const platform::NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<MoreVisitorCell>(table.dequeueReusableCellWithIdentifier("moreVisitorCell", indexPath));
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSourceM.size()))
        return cell;
    cell->configureModel(m_dataSourceM[static_cast<size_t>(indexPath.row)]);
    // Set again each time a row is configured, as cells are reused. It captures nothing: address
    // and view come from the tapped cell, so they match what that cell shows now.
    cell->tapUserHeaderBlock = [](const std::string& url, const std::shared_ptr<platform::UIImageView>& view) {
        auto photo = std::make_shared<DrixPhoto>();
        photo->url = url;
        photo->setSrcImageView(view);
        auto browser = DrixPhotoBrowser::create();
        browser->setPhotos({ photo });
        browser->setCurrentPhotoIndex(0);
        browser->show();
    };
    return cell;
}

void MoreVisitorTableViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& table, const platform::NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // The row is checked again because the index comes from the table, not from the list.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSourceM.size()))
        return;
    auto card = ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", m_dataSourceM[static_cast<size_t>(indexPath.row)]->userId } });
    card->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(card, true);
}

}
