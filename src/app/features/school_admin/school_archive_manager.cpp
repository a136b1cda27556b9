/*
 * Runs two paged table screens on one shared base: the base owns the rows and the table work, and
 * a subclass supplies pages through requestPage and the row action, if there is one. Coming into
 * view requests page 0 and raises a generation number; the footer then appends pages using the
 * last row's momentId as cursor, and a reply from an older generation never touches the rows.
 * Withdrawing or adding a post goes to the cloud first; only a successful reply removes the row,
 * refreshes the kindergarten page below and reloads the table. Service replies hold the screen
 * weakly, so a closed screen is not kept alive by a request.
 */
#include "app/features/school_admin/school_archive_manager.h"
#include "app/features/school_admin/kindergarten_support.h"

#include "app/features/school_admin/kindergarten_detail_view_controller.h"
#include "app/features/school_admin/school_archive_cells.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/screen_registry.h"
#include "core/model/archive_records.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"

#include <algorithm>

namespace sprout {

namespace {

// Gives null when the screen sits in no tab bar controller, so callers pass the HUD helper a view
// that may be null.
std::shared_ptr<platform::UIView> archiveTabBarView(const platform::UIViewController& screen)
{
    auto tabBar = screen.tabBarController();
    return tabBar ? tabBar->view() : nullptr;
}

// Needs a screen already owned by a shared_ptr: shared_from_this throws in a constructor or on a
// stack object. The cast is static, so Screen must be the object's real type or one of its bases.
template<typename Screen>
std::weak_ptr<Screen> archiveWeakOf(Screen& screen)
{
    return std::static_pointer_cast<Screen>(screen.shared_from_this());
}

}

void openArchivePost(platform::UIViewController& screen, const SchoolArchivesModel& post)
{
    const char* detail = nullptr;
    if (post.type == kArchiveAlbum)
        detail = "AlbumDetailViewController";
    else if (post.type == kArchiveNotice)
        detail = "ClassNoticeDetailController";
    // A type that is neither album nor notice leaves detail null, and the tap ends here without a
    // push.
    if (!detail)
        return;
    // The detail screen is made by name and receives its input as key/value parameters, so these
    // keys have to match what that screen reads.
    auto opened = ScreenRegistry::shared().instantiate(detail, { { "momentId", post.momentId }, { "isFromSchoolArchives", true } });
    if (auto navigation = screen.navigationController(); opened && navigation)
        navigation->pushViewController(opened, true);
}

// MARK: - SchoolArchiveListScreen

void SchoolArchiveListScreen::setValue(const std::string& key, const nlohmann::json& value)
{
    // Only a JSON integer is taken: 12 sets the id, while the string "12" leaves the old one. The
    // base class still receives the key in both cases.
    if (key == "schoolId" && value.is_number_integer())
        m_schoolId = value.get<int64_t>();
    BaseTableViewController::setValue(key, value);
}

void SchoolArchiveListScreen::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    auto table = tableView();
    table->setSeparatorInset({ 0, 0, 0, 0 });
    table->setTableFooterView(std::make_shared<platform::UIView>());
    // The cell factories capture a copy of the flag instead of the screen, so the table can keep
    // them without holding or outliving a pointer to it.
    const bool add = m_addMode;
    table->registerClass([add](const std::string& identifier) {
        return std::make_shared<ClassAnnouncementCell>(platform::UITableViewCellStyle::Default, identifier, add);
    }, ClassAnnouncementCell::kArchiveIdentifier);
    table->registerClass([add](const std::string& identifier) {
        return std::make_shared<RecordGeneralCell>(platform::UITableViewCellStyle::Default, identifier, add);
    }, RecordGeneralCell::kArchiveIdentifier);
}

// Runs on each appearance, so returning from a detail or add screen fetches the list anew. The
// footer is replaced too, which discards one that had already ended with no more data.
void SchoolArchiveListScreen::viewWillAppear(bool animated)
{
    BaseTableViewController::viewWillAppear(animated);
    loadFirstPage();
    std::weak_ptr<SchoolArchiveListScreen> weak = archiveWeakOf(*this);
    tableView()->setRefreshFooter(platform::RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock())
            screen->refreshData();
    }));
}

void SchoolArchiveListScreen::loadFirstPage()
{
    // Raising the number makes replies still under way stale. If the screen appears twice, the
    // requests carry 1 and 2; when reply 1 arrives, m_generation is 2 and the page is dropped.
    const uint64_t generation = ++m_generation;
    std::weak_ptr<SchoolArchiveListScreen> weak = archiveWeakOf(*this);
    requestPage(0, [weak, generation](std::optional<std::vector<std::shared_ptr<SchoolArchivesModel>>> page) {
        auto screen = weak.lock();
        // A failed request arrives as an empty optional and keeps the old rows, whereas a
        // successful page without posts goes on and clears the list.
        if (!screen || !page || generation != screen->m_generation)
            return;
        // Clearing waits for the reply, so the old rows stay usable during the load. Null entries
        // are skipped because the row methods and the cursor dereference the stored pointers
        // unchecked.
        screen->m_dataSource.clear();
        for (const auto& post : *page)
            if (post)
                screen->m_dataSource.push_back(post);
        screen->tableView()->reloadData();
    });
}

void SchoolArchiveListScreen::refreshData()
{
    // The cursor is the momentId of the last row held: with rows 90, 85 and 81 the request carries
    // 81. An empty list sends 0, the same as a first page.
    const int64_t cursor = m_dataSource.empty() ? 0 : m_dataSource.back()->momentId;
    // The number is read, not raised: loading more extends the current list, and only a new first
    // page makes it obsolete.
    const uint64_t generation = m_generation;
    std::weak_ptr<SchoolArchiveListScreen> weak = archiveWeakOf(*this);
    requestPage(cursor, [weak, generation](std::optional<std::vector<std::shared_ptr<SchoolArchivesModel>>> page) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // The footer stops before the generation test, because a stale reply must still end the
        // spinner even though its posts are thrown away.
        auto footer = screen->tableView()->refreshFooter();
        if (footer)
            footer->endRefreshing();
        if (generation != screen->m_generation)
            return;
        if (page)
            for (const auto& post : *page)
                if (post)
                    screen->m_dataSource.push_back(post);
        // A failed page leaves the footer ready to ask again.
        if (footer && page && (screen->endsAfterOnePage() || page->empty()))
            footer->endRefreshingWithNoMoreData();
        screen->tableView()->reloadData();
    });
}

// Matches by pointer, not by momentId. If the list has meanwhile been refilled with other objects,
// nothing is found and the call does nothing.
void SchoolArchiveListScreen::removePost(const std::shared_ptr<SchoolArchivesModel>& post)
{
    auto found = std::find(m_dataSource.begin(), m_dataSource.end(), post);
    if (found != m_dataSource.end())
        m_dataSource.erase(found);
}

int64_t SchoolArchiveListScreen::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<platform::UITableViewCell> SchoolArchiveListScreen::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    const size_t index = static_cast<size_t>(indexPath.row);
    // The sign is tested on the original row, since a negative value turns into a huge size_t. An
    // out-of-range row still gets a cell, left unconfigured, because the table expects one.
    if (indexPath.row < 0 || index >= m_dataSource.size())
        return table.dequeueReusableCellWithIdentifier(RecordGeneralCell::kArchiveIdentifier, indexPath);
    const auto& post = m_dataSource[index];
    std::shared_ptr<platform::UITableViewCell> cell;
    // Any type other than a notice is drawn as an album cell. The height method splits on the same
    // test, and the two must stay in step or rows get the wrong height.
    if (post->type == kArchiveNotice) {
        auto notice = std::dynamic_pointer_cast<ClassAnnouncementCell>(
            table.dequeueReusableCellWithIdentifier(ClassAnnouncementCell::kArchiveIdentifier, indexPath));
        if (notice)
            notice->configCellWithSchoolArchivesModel(*post, m_addMode);
        cell = notice;
    } else {
        auto album = std::dynamic_pointer_cast<RecordGeneralCell>(table.dequeueReusableCellWithIdentifier(RecordGeneralCell::kArchiveIdentifier, indexPath));
        if (album)
            album->configCellWithSchoolArchivesModel(*post, m_addMode);
        cell = album;
    }
    // Called after the content is set. The base version does nothing; the add screen uses it to
    // attach the action for this post.
    if (cell)
        configureCell(*cell, post);
    return cell;
}

double SchoolArchiveListScreen::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    const size_t index = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || index >= m_dataSource.size())
        return 0;
    const auto& post = *m_dataSource[index];
    if (post.type == kArchiveNotice)
        return ClassAnnouncementCell::cellHeightWithSchoolArchivesModel(post, m_addMode);
    return RecordGeneralCell::cellHeightWithSureSchoolArchives(m_addMode);
}

void SchoolArchiveListScreen::tableViewWillDisplayCell(UITableView&, platform::UITableViewCell& cell, const NSIndexPath&)
{
    cell.setSeparatorInset({ 0, 0, 0, 0 });
}

void SchoolArchiveListScreen::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Deselecting comes before the range check, so the highlight goes away even when no post is
    // opened.
    table.deselectRowAtIndexPath(indexPath, true);
    const size_t index = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || index >= m_dataSource.size())
        return;
    openArchivePost(*this, *m_dataSource[index]);
}

// MARK: - ManagerSchoolArchivesViewController

void ManagerSchoolArchivesViewController::viewDidLoad()
{
    SchoolArchiveListScreen::viewDidLoad();
    setPageName("园区档案管理");
    std::weak_ptr<ManagerSchoolArchivesViewController> weak = archiveWeakOf(*this);
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("+", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->openAddScreen();
    }));
}

// The service's error object is dropped here; the base class only tells a page from no page.
void ManagerSchoolArchivesViewController::requestPage(int64_t cursor, PageCompletion completion)
{
    CloudManager::sharedInstance().asyncGetLastPartSchoolArchivesWithSchoolId(m_schoolId, cursor,
        [completion](OptionalRecordList<SchoolArchivesModel> page, CMErrorPtr) { completion(page); });
}

void ManagerSchoolArchivesViewController::openAddScreen()
{
    auto add = std::make_shared<AddSchoolArchivesViewController>();
    add->setSchoolId(m_schoolId);
    // The add screen sets no title of its own: the back button names it.
    navigationItem().backBarButtonItem = platform::UIBarButtonItem::withTitleAndStyle("添加园区档案", platform::UIBarButtonItemStyle::Plain);
    if (auto navigation = navigationController())
        navigation->pushViewController(add, true);
}

// Handles the swipe button. The range check guards against a row that is no longer in the list.
void ManagerSchoolArchivesViewController::tableViewCommitEditingStyle(UITableView&, platform::UITableViewCellEditingStyle style,
    const NSIndexPath& indexPath)
{
    const size_t index = static_cast<size_t>(indexPath.row);
    if (style != platform::UITableViewCellEditingStyle::Delete || indexPath.row < 0 || index >= m_dataSource.size())
        return;
    withdraw(m_dataSource[index]);
}

void ManagerSchoolArchivesViewController::withdraw(const std::shared_ptr<SchoolArchivesModel>& post)
{
    if (!post)
        return;
    // The HUD stays up until the reply. The callback holds it strongly, so it can be hidden even
    // if the screen has gone by then.
    auto hud = HudHelper::showMessag("", archiveTabBarView(*this));
    std::weak_ptr<ManagerSchoolArchivesViewController> weak = archiveWeakOf(*this);
    // The post is captured by value because the argument may refer to an element inside
    // m_dataSource, which a reload or an erase can invalidate before the reply comes.
    CloudManager::sharedInstance().asyncCancelSchoolArchivesWithMomentId(post->momentId, [weak, hud, post](bool success, CMErrorPtr) {
        auto screen = weak.lock();
        // On failure only the HUD changes; the row stays and can be swiped again.
        if (!screen || !success) {
            if (hud)
                hud->hide(true);
            return;
        }
        // The row must leave m_dataSource before reloadData below, since the table takes its row
        // count and cells from that vector.
        screen->removePost(post);
        refreshKindergartenPageBelow(*screen);
        if (hud)
            hud->hide(true);
        HudHelper::showSuccess("", archiveTabBarView(*screen), 1);
        screen->tableView()->reloadData();
    });
}

// MARK: - AddSchoolArchivesViewController

void AddSchoolArchivesViewController::viewDidLoad()
{
    SchoolArchiveListScreen::viewDidLoad();
    setPageName("添加园区档案");
}

// Only the cursor is sent. Unlike the manager's request, this one does not pass m_schoolId.
void AddSchoolArchivesViewController::requestPage(int64_t cursor, PageCompletion completion)
{
    CloudManager::sharedInstance().asyncGetSchoolArchivesWithMinDataId(cursor,
        [completion](OptionalRecordList<SchoolArchivesModel> page, CMErrorPtr) { completion(page); });
}

// Assigns the action anew whenever a row is configured, so a reused cell acts on the post it now
// shows and not on the one it showed before.
void AddSchoolArchivesViewController::configureCell(platform::UITableViewCell& cell, const std::shared_ptr<SchoolArchivesModel>& post)
{
    std::weak_ptr<AddSchoolArchivesViewController> weak = archiveWeakOf(*this);
    // The cell does not keep the post alive: once the list has let go of it and no request holds
    // it, a tap on a leftover cell does nothing.
    std::weak_ptr<SchoolArchivesModel> weakPost = post;
    auto add = [weak, weakPost] {
        auto screen = weak.lock();
        if (auto shown = weakPost.lock(); screen && shown)
            screen->addPost(shown);
    };
    // Pointer casts give null on a mismatch instead of throwing, so a cell of another kind is
    // simply left without an action.
    if (auto album = dynamic_cast<RecordGeneralCell*>(&cell))
        album->SchoolArchivesBlook = add;
    else if (auto notice = dynamic_cast<ClassAnnouncementCell*>(&cell))
        notice->SchoolArchivesBlook = add;
}

// Needs a non-null post, which the cell action ensures by locking its weak pointer first. No
// progress HUD is shown, and a failed request leaves the list as it was.
void AddSchoolArchivesViewController::addPost(const std::shared_ptr<SchoolArchivesModel>& post)
{
    std::weak_ptr<AddSchoolArchivesViewController> weak = archiveWeakOf(*this);
    CloudManager::sharedInstance().asyncSetSchoolArchivesWithMomentId(post->momentId, [weak, post](bool success, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen || !success)
            return;
        HudHelper::showSuccess("设置成功!", archiveTabBarView(*screen), 1.5);
        // A post that has been added drops out of the choices at once, without waiting for the
        // next first page.
        screen->removePost(post);
        refreshKindergartenPageBelow(*screen);
        screen->tableView()->reloadData();
    });
}

}
