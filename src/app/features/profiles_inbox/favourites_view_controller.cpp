/*
 * Shows a person's favourites page by page, opens the post or child record behind a row, and
 * removes rows from the person's own list. m_dataSource feeds the rows and the paging cursor;
 * startLoading and takePage, from the base list, bracket each request. Rows leave in two ways: a
 * topic post screen reports a cancelled favourite by its favouriteId, or a swipe deletes the
 * record by its sid once the service confirms. Both are limited to the signed-in account's own
 * list.
 */
#include "app/features/profiles_inbox/favourites_view_controller.h"

#include "app/common/screen_registration.h"
#include "app/common/lists/paged_table.h"
#include "app/common/profile/collected_rows.h"
#include "app/common/profile/my_collected_cell.h"
#include "app/common/topics/topic_post_hand_back.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/topic_records.h"

#include "restapi/gen/users_resources.h"

#include "platform/ui/navigation_controller.h"

#include <algorithm>

namespace sprout {

namespace {

// The row shows a favourite as the Me tab's record of it.
std::shared_ptr<UserFavourite> shownFavourite(const GenUserFavoriteDTO& favourite)
{
    auto shown = std::make_shared<UserFavourite>();
    // Two ids travel together: sid names the favourite record itself, favouriteId the thing that
    // was marked. Deleting uses the first, opening and cancelling the second.
    shown->userFavouriteId = favourite.sid;
    shown->favouriteId = favourite.favouriteId;
    shown->userId = favourite.userId;
    shown->type = favourite.type;
    shown->typeName = favourite.typeName;
    shown->title = favourite.title;
    shown->content = favourite.content;
    shown->picture = favourite.picture;
    shown->favouriteUserPicture = favourite.favouriteUserPicture;
    shown->favouriteUserName = favourite.favouriteUserName;
    shown->updateTime = favourite.updateTime;
    return shown;
}

}

std::shared_ptr<CollectionMeTViewController> CollectionMeTViewController::self()
{
    return std::static_pointer_cast<CollectionMeTViewController>(shared_from_this());
}

CollectionMeTViewController::CollectionMeTViewController()
    : ProfileListViewController(kTitle, kPageName, kEmptyText)
{
}

// True only when a profile and a signed-in account are both present and their user ids match. A
// missing part counts as someone else's list, which turns deletion off.
bool CollectionMeTViewController::isOwnList() const
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return profile && account && account->userProfile && account->userProfile->userId == profile->userId;
}

void CollectionMeTViewController::viewDidLoad()
{
    ProfileListViewController::viewDidLoad();
    m_dataSource.clear();
    // The cell class is registered before the first request, so it is known by the time rows
    // arrive.
    tableView()->registerClass(
        [](const std::string& identifier) -> std::shared_ptr<UITableViewCell> { return LMTableViewCell::create<MyCollectedCell>(identifier); },
        MyCollectedCell::kReuseIdentifier);
    asyncLoadData();
}

// Finds the lowest sid held, with 0 meaning that no row is loaded yet. For sids 52, 40 and 47 the
// value goes 52, 40, 40. Scanning all rows keeps the result independent of their order and correct
// after rows have been removed.
int64_t CollectionMeTViewController::cursor() const
{
    int64_t cursor = 0;
    for (const auto& favourite : m_dataSource)
        if (cursor == 0 || favourite->sid <= cursor)
            cursor = favourite->sid;
    return cursor;
}

void CollectionMeTViewController::asyncLoadData()
{
    // When startLoading refuses, no request goes out. After it agrees, the reply goes through
    // takePage even on failure.
    if (!startLoading())
        return;
    std::weak_ptr<CollectionMeTViewController> weak = self();
    UserFavoriteResource::getUserFavoriteListWithUserId(profile ? profile->userId : 0, cursor(), view(),
        [weak](bool ok, std::optional<std::vector<std::shared_ptr<GenUserFavoriteDTO>>> page) {
            if (auto screen = weak.lock())
                screen->pageArrived(ok, page);
        });
}

void CollectionMeTViewController::pageArrived(bool ok, const std::optional<std::vector<std::shared_ptr<GenUserFavoriteDTO>>>& page)
{
    if (ok && page)
        appendPresent(m_dataSource, *page);
    // takePage receives three different outcomes: no value for a failure or a reply without a
    // list, true for an empty page, false for a page with rows. The records are appended first, so
    // a reload already sees them.
    if (takePage(ok && page ? std::optional<bool>(page->empty()) : std::nullopt))
        tableView()->reloadData();
}

// Expects the id of the marked post, not the sid of the favourite record.
void CollectionMeTViewController::cancelCollect(int64_t favouriteId)
{
    removeCollectedRow(m_dataSource, favouriteId, *tableView());
}

int64_t CollectionMeTViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

double CollectionMeTViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return MyCollectedCell::kHeight;
}

std::shared_ptr<UITableViewCell> CollectionMeTViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    return collectedCellForRow(table, indexPath, m_dataSource,
        [](const std::shared_ptr<GenUserFavoriteDTO>& favourite) { return shownFavourite(*favourite); });
}

void CollectionMeTViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto row = static_cast<size_t>(indexPath.row);
    // The sign is tested as well as the size, because a negative row cast to size_t becomes a very
    // large number.
    if (indexPath.row >= 0 && row < m_dataSource.size()) {
        const auto& favourite = m_dataSource[row];
        // Stays null for a type other than the two handled below; then nothing is pushed and the
        // row is only deselected.
        UIViewControllerPtr target;
        if (favourite->type == "TOPIC_POST") {
            target = ScreenRegistry::shared().instantiate(kTopicPostClassName, { { "postId", favourite->favouriteId } });
            // A post the person takes out of their favourites there leaves
            // their own list (another's favourites stay as they are).
            if (auto handBack = std::dynamic_pointer_cast<TopicPostHandBack>(target); handBack && isOwnList()) {
                std::weak_ptr<CollectionMeTViewController> weak = self();
                handBack->setCancelCollectBock([weak](int64_t cancelled) {
                    if (auto screen = weak.lock())
                        screen->cancelCollect(cancelled);
                });
            }
        } else if (favourite->type == "CHILD_RECORD")
            target = ScreenRegistry::shared().instantiate("BabyShowDetailController", { { "showId", favourite->favouriteId } });
        if (auto navigation = navigationController(); navigation && target)
            navigation->pushViewController(target, true);
    }
    table.deselectRowAtIndexPath(indexPath, true);
}

void CollectionMeTViewController::tableViewCommitEditingStyle(UITableView&, UITableViewCellEditingStyle style, const NSIndexPath& indexPath)
{
    auto row = static_cast<size_t>(indexPath.row);
    // Checked again at the moment of the edit, so only a delete on an existing row of the person's
    // own list reaches the service.
    if (style != UITableViewCellEditingStyle::Delete || !isOwnList() || indexPath.row < 0 || row >= m_dataSource.size())
        return;
    // The record is captured rather than the row number, since rows may shift while the request is
    // under way. The shared pointer also keeps it alive until the reply.
    auto favourite = m_dataSource[row];
    std::weak_ptr<CollectionMeTViewController> weak = self();
    UserFavoriteResource::deleteUserMessageWithId(favourite->sid, view(), [weak, favourite](bool ok, std::optional<std::string>) {
        if (auto screen = weak.lock())
            screen->deleteFinished(favourite, ok);
    });
}

void CollectionMeTViewController::deleteFinished(const std::shared_ptr<GenUserFavoriteDTO>& favourite, bool deleted)
{
    // The row is removed only after the service has confirmed, so a failed delete leaves the list
    // as it was and just shows the message.
    if (!deleted) {
        HudHelper::showMessage(kDeleteFailed, view());
        return;
    }
    HudHelper::showMessage(kDeleted, view());
    removeDeletedRow(m_dataSource, favourite, *tableView());
}

void CollectionMeTViewController::registerScreen()
{
    // Lets other areas open this screen by its class name; "profile" names the field that decides
    // whose favourites are loaded.
    registerScreenByClassName<CollectionMeTViewController>("CollectionMeTViewController", { "profile" });
}

}
