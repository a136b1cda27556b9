/*
 * Runs a keyword search for kindergartens in one place and lists the hits, loading further pages
 * as the user pulls the footer. The search button leads to searchKeyWord, which empties the list
 * and requests offset 0; the footer requests the next offset through the same loadFromOffset.
 * Replies reach resultsArrived, which only appends, so a new search has to clear the list first. A
 * request counter shared by both paths drops replies that a later request has overtaken.
 */
#include "app/features/school_setup/search_kindergarten_result_view_controller.h"

#include "app/features/school_setup/school_search_cell.h"

#include "kit/search_bar_expand.h"

#include "service/cloud_manager.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

namespace sprout {

using namespace platform;

namespace {

// A value that is not a string becomes empty text instead of making the json library throw on the
// conversion.
std::string jsonText(const nlohmann::json& value)
{
    return value.is_string() ? value.get<std::string>() : std::string();
}

}

void SearchKindergartenReasultViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A childId that is not an integer leaves the earlier id in place, while a keyCode or
    // placeHolder of the wrong type is replaced by empty text. The base class is given every key,
    // including the ones handled here.
    if (key == "childId" && value.is_number_integer())
        m_childId = value.get<int64_t>();
    else if (key == "keyCode")
        m_keyCode = jsonText(value);
    else if (key == "placeHolder")
        m_placeHolder = jsonText(value);
    UIViewController::setValue(key, value);
}

void SearchKindergartenReasultViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    m_firstIn = true;
    m_searchResultSchoolArray.clear();
    auto table = tableView();
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    table->setTableFooterView(UIView::make<UIView>());

    auto self = std::static_pointer_cast<SearchKindergartenReasultViewController>(shared_from_this());
    // The place becomes part of the hint: a placeHolder of "北京" gives "搜索:北京", and an empty one
    // gives just "搜索".
    const std::string placeholder = m_placeHolder.empty() ? std::string("搜索") : "搜索:" + m_placeHolder;
    m_searchBar = UISearchBarExpand::searchBarOfGeneralNavWithPlaceholder(placeholder,
        std::static_pointer_cast<UISearchBarDelegate>(self), true);
    m_searchBar->setFrame(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), 28));
    navigationItem().titleView = m_searchBar;
    navigationItem().setRightBarButtonItem(
        UIBarButtonItem::withTitle("取消", targetAction(self, &SearchKindergartenReasultViewController::cancelAction)));
}

void SearchKindergartenReasultViewController::cancelAction()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void SearchKindergartenReasultViewController::searchBarSearchButtonClicked(UISearchBar& searchBar)
{
    auto field = searchBar.searchField();
    if (field)
        field->resignFirstResponder();
    searchKeyWord(field ? field->text() : std::string());
}

void SearchKindergartenReasultViewController::searchKeyWord(const std::string& keyWord)
{
    m_keyWord = keyWord;
    // The old hits go at once, before the request, so rows of the previous keyword are not shown
    // under the new one. If the request then fails, the list stays empty.
    m_searchResultSchoolArray.clear();
    tableView()->reloadData();
    loadFromOffset(0);
}

void SearchKindergartenReasultViewController::loadFromOffset(int64_t offset)
{
    // Paging requests take a number too, so a page still on its way when a new keyword is searched
    // cannot append its rows to the new list.
    const uint64_t generation = ++m_searchGeneration;
    // The callback holds the screen weakly, so a pending request does not keep a closed screen
    // alive.
    std::weak_ptr<SearchKindergartenReasultViewController> weak
        = std::static_pointer_cast<SearchKindergartenReasultViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncRequestGetKindergartenWithCityAndKeyWord(m_keyCode, m_keyWord, offset,
        [weak, generation](OptionalRecordList<SchoolSearchData> hits, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen || generation != screen->m_searchGeneration)
                return;
            screen->resultsArrived(hits);
        });
}

void SearchKindergartenReasultViewController::resultsArrived(const std::optional<std::vector<std::shared_ptr<SchoolSearchData>>>& hits)
{
    auto table = tableView();
    // No list at all means the request failed, unlike an empty list, which is an answer without
    // hits. The rows already loaded stay, the footer stops spinning so that it can be pulled
    // again, and m_firstIn is left for the next answered search.
    if (!hits) {
        if (auto footer = table->refreshFooter(); footer && footer->isRefreshing())
            footer->endRefreshing();
        table->reloadData();
        return;
    }
    for (const auto& hit : *hits)
        if (hit)
            m_searchResultSchoolArray.push_back(hit);
    if (m_firstIn) {
        m_firstIn = false;
        // Paging exists only when the screen's first answered search found
        // something.
        if (hits->empty())
            return;
        std::weak_ptr<SearchKindergartenReasultViewController> weak
            = std::static_pointer_cast<SearchKindergartenReasultViewController>(shared_from_this());
        table->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([weak] {
            // The number of rows held is the next offset: with 20 rows loaded, the next request
            // starts at 20.
            if (auto screen = weak.lock())
                screen->loadFromOffset(static_cast<int64_t>(screen->m_searchResultSchoolArray.size()));
        }));
    }
    if (auto footer = table->refreshFooter()) {
        footer->endRefreshing();
        // An empty page marks the end of the results. A page with rows lifts that mark again,
        // which matters when a new keyword follows one that was paged to its end.
        if (hits->empty())
            footer->endRefreshingWithNoMoreData();
        else
            footer->resetNoMoreData();
    }
    table->reloadData();
}

int64_t SearchKindergartenReasultViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_searchResultSchoolArray.size());
}

std::shared_ptr<UITableViewCell> SearchKindergartenReasultViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    auto cell = SchoolSearchCell::cellWithTableView(table);
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_searchResultSchoolArray.size()))
        cell->setSchoolSearchData(m_searchResultSchoolArray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void SearchKindergartenReasultViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // The row is checked against the current list, because a new search may have emptied it since
    // the row was drawn.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_searchResultSchoolArray.size()))
        return;
    openKindergartenDetail(*this, m_childId, m_searchResultSchoolArray[static_cast<size_t>(indexPath.row)]->schoolId);
}

}
