/*
 * Shows the user's favourites as a list that loads page by page, opens topic posts and deletes
 * rows. asyncLoadData requests a page on a background queue and pageArrived merges it on the main
 * queue; the first load, the retry button and the footer all use this path. Deleting follows the
 * same pattern through deleteFinished. m_dataSource and the flags change only on the main queue,
 * so they need no lock.
 */
#include "app/features/me_settings/my_collected_view_controller.h"

#include "app/common/lists/paged_table.h"
#include "app/common/profile/collected_rows.h"
#include "app/common/profile/my_collected_cell.h"
#include "app/common/topics/topic_post_hand_back.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace sprout {

using namespace platform;

std::shared_ptr<MyCollectedViewController> MyCollectedViewController::self()
{
    return std::static_pointer_cast<MyCollectedViewController>(shared_from_this());
}

void MyCollectedViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle("我的收藏");
    m_firstIn = true;
    tableView()->registerClass(
        [](const std::string& identifier) -> std::shared_ptr<UITableViewCell> { return LMTableViewCell::create<MyCollectedCell>(identifier); },
        MyCollectedCell::kReuseIdentifier);
    m_dataSource.clear();
    // Shown before the request starts, so that pageArrived has a HUD to hide whether the page
    // succeeds or fails.
    m_hud = HudHelper::showMessag("", view());
    asyncLoadData();
}

void MyCollectedViewController::asyncLoadData()
{
    // One page at a time: a footer tap while a page loads asks for nothing.
    if (m_loading)
        return;
    // Cleared first thing in pageArrived, before the result is examined; a failure that left it
    // set would block every later load.
    m_loading = true;
    // The cursor is the lowest id held so far: rows 42, 37 and 40 give 37. It stays 0 while the
    // list is empty, and rows with id 0 are skipped because 0 stands for no cursor yet.
    int64_t cursor = 0;
    for (const auto& favourite : m_dataSource)
        if (favourite->userFavouriteId != 0 && (cursor == 0 || favourite->userFavouriteId < cursor))
            cursor = favourite->userFavouriteId;
    std::weak_ptr<MyCollectedViewController> weak = self();
    // Only the cursor and a weak pointer go to the background queue, so the request never touches
    // the list itself and a closed screen just drops the answer.
    dispatchAsyncGlobal([weak, cursor] {
        auto page = CloudManager::sharedInstance().requestGetMyCollectData(cursor);
        dispatchAsyncMain([weak, page = std::move(page)] {
            if (auto screen = weak.lock())
                screen->pageArrived(page);
        });
    });
}

// An absent page means the request failed, while an empty one is a valid answer with nothing more
// to show. The two must stay apart, since only the first offers a retry.
void MyCollectedViewController::pageArrived(const std::optional<std::vector<std::shared_ptr<UserFavourite>>>& page)
{
    m_loading = false;
    if (m_hud)
        m_hud->hide(true);
    auto table = tableView();
    if (!page) {
        // A failed page is no empty list: the first one offers to try again,
        // a later one leaves the footer ready for another try.
        if (m_firstIn) {
            auto retry = UIView::make<UIButton>(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), 120));
            retry->setTitle(kFailedText, UIControlStateNormal);
            retry->setTitleColor(UIColor::grayColor(), UIControlStateNormal);
            // Goes through the same loader as the first request, so m_loading also absorbs
            // repeated taps on the button.
            retry->addTarget(targetAction(self(), &MyCollectedViewController::asyncLoadData), UIControlEventTouchUpInside);
            table->setTableHeaderView(retry);
        } else if (m_footer) {
            m_footer->endRefreshing();
        }
        return;
    }
    // A favourite delivered twice (a page asked for again) is shown once.
    for (const auto& favourite : *page) {
        if (!favourite)
            continue;
        // Compares with everything held, including rows added earlier in this loop. With 42 and 40
        // shown, a page of 40 and 37 adds only 37.
        bool known = std::any_of(m_dataSource.begin(), m_dataSource.end(),
            [&](const auto& shown) { return shown->userFavouriteId == favourite->userFavouriteId; });
        if (!known)
            m_dataSource.push_back(favourite);
    }
    // The first page takes the place of the retry button of one that failed.
    if (m_firstIn && !page->empty())
        table->setTableHeaderView(nullptr);
    std::weak_ptr<MyCollectedViewController> weak = self();
    bool shown = takePageIntoTable(*table, m_firstIn, page->empty(), kEmptyText, [weak] {
        if (auto screen = weak.lock())
            screen->asyncLoadData();
    });
    // Fetched again after the page has gone into the table, so that a later failed page can end
    // the refresh of the footer in use.
    m_footer = table->refreshFooter();
    if (shown)
        table->reloadData();
}

// Called back by the opened post's screen, so it only brings this list up to date and sends no
// delete request of its own.
void MyCollectedViewController::cancelCollect(int64_t favouriteId)
{
    removeCollectedRow(m_dataSource, favouriteId, *tableView());
}

int64_t MyCollectedViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

double MyCollectedViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return MyCollectedCell::kHeight;
}

std::shared_ptr<UITableViewCell> MyCollectedViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // The list holds the favourites themselves, so the accessor that the shared helper asks for
    // returns its argument unchanged.
    return collectedCellForRow(table, indexPath, m_dataSource, [](const std::shared_ptr<UserFavourite>& favourite) { return favourite; });
}

void MyCollectedViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= m_dataSource.size())
        return;
    const auto& favourite = m_dataSource[row];
    // Only topic posts have a screen to open from here; a row of another type is just deselected.
    if (favourite->type != "TOPIC_POST")
        return;
    auto post = ScreenRegistry::shared().instantiate(kTopicPostClassName, { { "postId", favourite->favouriteId } });
    // A post taken out of the favourites there leaves this list too.
    if (auto handBack = std::dynamic_pointer_cast<TopicPostHandBack>(post)) {
        std::weak_ptr<MyCollectedViewController> weak = self();
        handBack->setCancelCollectBock([weak](int64_t cancelled) {
            if (auto screen = weak.lock())
                screen->cancelCollect(cancelled);
        });
    }
    if (auto navigation = navigationController())
        navigation->pushViewController(post, true);
}

// The row stays in the list until the server has confirmed. Nothing leaves the screen on a failed
// delete, so there is nothing to put back.
void MyCollectedViewController::tableViewCommitEditingStyle(UITableView&, UITableViewCellEditingStyle, const NSIndexPath& indexPath)
{
    auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= m_dataSource.size())
        return;
    // Keeps the favourite itself instead of the row number, because the list can change before the
    // answer comes and the number could then point at another row.
    auto favourite = m_dataSource[row];
    std::weak_ptr<MyCollectedViewController> weak = self();
    dispatchAsyncGlobal([weak, favourite] {
        bool deleted = CloudManager::sharedInstance().deleteCollectBycollectId(favourite->userFavouriteId);
        dispatchAsyncMain([weak, favourite, deleted] {
            if (auto screen = weak.lock())
                screen->deleteFinished(favourite, deleted);
        });
    });
}

void MyCollectedViewController::deleteFinished(const std::shared_ptr<UserFavourite>& favourite, bool deleted)
{
    if (!deleted) {
        auto window = UIApplication::sharedApplication().keyWindow();
        // The error goes over the key window, or over this screen's own view when there is no
        // window.
        HudHelper::showError(kDeleteFailedText, window ? std::static_pointer_cast<UIView>(window) : view(), 2);
        return;
    }
    removeDeletedRow(m_dataSource, favourite, *tableView());
}

// Has to run before the screen is requested by name, as the Me tab does when no other favourites
// screen is registered. Each request makes a new screen, and the parameters passed along are
// ignored.
void registerMyCollectedScreen()
{
    ScreenRegistry::shared().registerScreen("MyCollectedViewController", [](const nlohmann::json&) -> UIViewControllerPtr {
        auto screen = std::make_shared<MyCollectedViewController>();
        screen->setStoryboardIdentity("", "MyCollectedViewController");
        return screen;
    });
}

}
