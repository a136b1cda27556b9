/*
 * Shows the current class's menu as table rows, with a strip of activity pictures below them, and
 * opens the screen that belongs to a tapped row. The rows are read asynchronously through
 * CloudManager, on each appearance and after class, menu and permission events, and a reply
 * replaces the whole list. A tap becomes a menu number, which is routed either to a storyboard
 * segue, whose destination is filled in prepareForSegue, or to a screen created and pushed here.
 * The activities come separately: a flag decides whether the footer shows, and the footer hands a
 * tapped picture's activity back to the menu. The callbacks hold the menu weakly, so a late one
 * does nothing.
 */
#include "app/features/class_chat/class_group_menu_view_controller.h"
#include "app/features/class_chat/class_switch.h"

#include "app/features/class_chat/cells/class_group_menu_cell.h"

#include "app/common/crop/navigation_title_view.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/popover/popover_list_view.h"
#include "app/common/share/loop_view.h"

#include "service/cloud_manager.h"

#include "core/helpers/screen_registry.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"

#include "platform/ui/color.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"

namespace sprout {

namespace {

// The menu numbers; 7 was never used.
enum ClassGroupMenuId : int64_t {
    // These values are matched against the menuId of the loaded rows, so changing one sends its
    // row to another screen or to none.
    kMenuClassGroup = 1,
    kMenuClassNotice = 2,
    kMenuWeekSummary = 3,
    kMenuCourse = 4,
    kMenuFood = 5,
    kMenuClassAlbum = 6,
    kMenuPeerChat = 8,
    kMenuClassMember = 9,
    kMenuAttendance = 10,
    kMenuTeacherGroup = 11,
    kMenuPictureBook = 12,
};

// The receiver type decides what receiverId means: prepareForSegue pairs 1 with the current
// class's id and 2 with the current school's id.
constexpr int64_t kClassGroupReceiverType = 1;
constexpr int64_t kTeacherGroupReceiverType = 2;

}

// --- Activity footer ---------------------------------------------------------

ClassGroupActivityFooterView::ClassGroupActivityFooterView()
{
    // Activities without a picture are dropped here and not later, so that a position in
    // m_activityPictures is also the picture's position in the banner.
    for (const auto& activity : SchoolActivity::getCurrentSchoolActivity())
        if (activity && !activity->picture.empty())
            m_activityPictures.push_back(activity);
    // The frame has to be set by now, because make() sizes the banner from the footer's bounds.
    setFrame(CGRect(0, 0, UIScreen::mainScreen().bounds().size.width, kHeight));
}

// The banner is added here and not in the constructor because its tap callback needs a weak
// pointer to the footer, which exists only once a shared_ptr owns it. With no pictures the footer
// comes back without a banner.
std::shared_ptr<ClassGroupActivityFooterView> ClassGroupActivityFooterView::make()
{
    auto footer = std::make_shared<ClassGroupActivityFooterView>();
    if (footer->m_activityPictures.empty())
        return footer;
    // The banner is built once, as wide as the screen; a footer reused later
    // keeps the pictures it was built with.
    std::vector<std::string> pictures;
    // Keeps the order of m_activityPictures; tapPicture relies on it to turn a picture's index
    // back into its activity.
    for (const auto& activity : footer->m_activityPictures)
        pictures.push_back(activity->picture);
    // The banner becomes a subview of this footer, so a strong pointer in its callback could keep
    // the two alive through each other.
    std::weak_ptr<ClassGroupActivityFooterView> weak = footer;
    auto banner = LoopView::create(footer->bounds(), pictures, [weak](std::int64_t index) {
        // The sign is checked before the cast, since -1 as a size_t would be a huge number; the
        // upper bound is checked in tapPicture.
        if (auto strip = weak.lock(); strip && index >= 0)
            strip->tapPicture(static_cast<size_t>(index));
    });
    banner->setAccessibilityIdentifier("activityBanner");
    footer->addSubview(banner);
    return footer;
}

void ClassGroupActivityFooterView::tapPicture(size_t index)
{
    // The menu sets the block only after make() has returned, so it can still be empty here, and a
    // tap then does nothing.
    if (index < m_activityPictures.size() && schoolActivityClickBlock)
        schoolActivityClickBlock(m_activityPictures[index]);
}

// --- Menu screen ---------------------------------------------------------------

ClassGroupMenuViewController::~ClassGroupMenuViewController()
{
    // Deregisters by raw pointer, because shared_from_this() can no longer be used during
    // destruction.
    CloudManager::sharedInstance().removeDelegate(this);
}

std::shared_ptr<ClassGroupMenuViewController> ClassGroupMenuViewController::self()
{
    // Works only while a shared_ptr owns the screen, so it must not be called from the constructor
    // or the destructor.
    return std::static_pointer_cast<ClassGroupMenuViewController>(shared_from_this());
}

void ClassGroupMenuViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("班级圈");
    auto& manager = CloudManager::sharedInstance();
    // Fetched once, on load; selectChild later reads the user type and the children from this
    // object.
    m_accountInfo = manager.currentAccount();
    refreshSchoolActivity();

    auto table = tableView();
    table->setBackgroundColor(UIColor::whiteColor());
    // Needed before the first row is drawn, as dequeuing by index path expects a registered class.
    table->registerClass<ClassGroupMenuCell>(ClassGroupMenuCell::kReuseIdentifier);

    navigationItem().setRightBarButtonItem(nullptr);
    refreshNavTitle();
    std::weak_ptr<ClassGroupMenuViewController> weak = self();
    // The first callback reads the rows again, the second only sets the title. Both are weak
    // because the menu itself keeps the switcher.
    m_classSwitcher = ClassSwitcher::make(
        weak,
        [weak] {
            if (auto menu = weak.lock())
                menu->refreshClassGroupMenu();
        },
        [weak] {
            if (auto menu = weak.lock())
                menu->refreshNavTitle();
        });
    m_classSwitcher->createNavItem();

    // Removing first keeps the menu from being registered twice if the view loads again.
    // Registration comes before createClassGroupMenu so that an update event raised by that call
    // finds the menu listening.
    manager.removeDelegate(this);
    manager.addDelegate(std::static_pointer_cast<CloudManagerDelegate>(self()));
    (void)manager.createClassGroupMenu(manager.getCurrentClassId());
}

void ClassGroupMenuViewController::viewWillAppear(bool animated)
{
    BaseTableViewController::viewWillAppear(animated);
    // Also the first read of the rows, and it picks up counts that changed while another screen
    // was on top.
    refreshClassGroupMenu();
}

void ClassGroupMenuViewController::viewDidAppear(bool animated)
{
    BaseTableViewController::viewDidAppear(animated);
    // Back from the picture books the bar would lie over the tab bar; the
    // book plays on.
    LumoAudioBookListView::dismissAudioBookListView();
}

void ClassGroupMenuViewController::refreshClassGroupMenu()
{
    // The rows come back in the order they were asked: the replies of a
    // sign-in announce their changes together, and a read answered late must
    // not put older counts back on the screen.
    std::weak_ptr<ClassGroupMenuViewController> weak = self();
    CloudManager::sharedInstance().asyncLoadCurrentClassGroupMenu([weak](RecordList<ClassGroupMenu> rows) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // The list may have become shorter, which is why the table methods check a row number
        // against the current size before using it.
        screen->m_dataSource = std::move(rows);
        // Rows that arrive without a loaded view are just kept; the table reads them from
        // m_dataSource once it asks.
        if (screen->isViewLoaded())
            screen->tableView()->reloadData();
    });
}

const std::shared_ptr<NavigationTitleView>& ClassGroupMenuViewController::titleView()
{
    // Created on first use and then reused, so a later refresh changes the text of the same view.
    if (!m_titleView)
        m_titleView = std::make_shared<NavigationTitleView>();
    return m_titleView;
}

void ClassGroupMenuViewController::refreshNavTitle()
{
    // Without a current class both the title and the back button get an empty text. Each call also
    // replaces the plain back button that openMenu sets for the schedule.
    auto current = SimpleClassModel::getCurrentSimpleClass();
    const std::string name = current ? current->className : std::string();
    titleView()->setTitle(name);
    navigationItem().titleView = titleView();
    // Screens opened from here lead back to the class by its name.
    navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle(name, platform::UIBarButtonItemStyle::Bordered);
}

void ClassGroupMenuViewController::refreshSchoolActivity()
{
    // Stores only the flag. The footer appears or goes when the table next reloads, so a caller
    // has to see to that: didSyncSchoolActivity reloads directly, didCurrentClassChanged through
    // the row refresh.
    m_haveSchoolActivity = !SchoolActivity::getCurrentSchoolActivity().empty();
}

// --- Table ---------------------------------------------------------------------

int64_t ClassGroupMenuViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<UITableViewCell> ClassGroupMenuViewController::tableViewCellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ClassGroupMenuCell>(tableView.dequeueReusableCellWithIdentifier(ClassGroupMenuCell::kReuseIdentifier, indexPath));
    if (cell && indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size()))
        cell->configureModel(*m_dataSource[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double ClassGroupMenuViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return ClassGroupMenuCell::kRowHeight;
}

double ClassGroupMenuViewController::tableViewHeightForFooterInSection(UITableView&, int64_t)
{
    // Must follow the same flag as the footer view method, so that a height is reserved exactly
    // when a view is returned.
    return m_haveSchoolActivity ? ClassGroupActivityFooterView::kHeight : 0;
}

std::shared_ptr<UIView> ClassGroupMenuViewController::tableViewViewForFooterInSection(UITableView&, int64_t)
{
    if (!m_haveSchoolActivity)
        return nullptr;
    // Made on the first request and kept for the life of the menu, so table reloads do not build
    // the banner again.
    if (!m_footerView) {
        m_footerView = ClassGroupActivityFooterView::make();
        // The menu owns the footer and the footer owns this block, so a strong pointer here would
        // keep the menu from being released.
        std::weak_ptr<ClassGroupMenuViewController> weak = self();
        m_footerView->schoolActivityClickBlock = [weak](const std::shared_ptr<SchoolActivity>& activity) {
            if (auto screen = weak.lock())
                screen->openActivity(activity);
        };
    }
    return m_footerView;
}

void ClassGroupMenuViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath)
{
    // Done before the range check so that the highlight fades even when the tap is then ignored.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    // Routing goes by the row's menu number and not by its position, so the rows may come in
    // different orders or numbers.
    openMenu(m_dataSource[static_cast<size_t>(indexPath.row)]->menuId);
}

// --- Routes --------------------------------------------------------------------

void ClassGroupMenuViewController::openMenu(int64_t menuId)
{
    const int64_t classId = CloudManager::sharedInstance().getCurrentClassId();
    switch (menuId) {
    case kMenuClassGroup:
        // The segue passes through prepareForSegue before the chat shows, and that is where the
        // conversation's type and id are set.
        performSegueWithIdentifier("GroupChatSegue");
        break;
    case kMenuClassNotice:
        performSegueWithIdentifier("ClassNoticeSegue");
        break;
    case kMenuWeekSummary:
        performSummarySegue();
        break;
    case kMenuCourse:
        // The schedule offers a plain way back rather than the class name,
        // until the title is next refreshed.
        navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle("返回", platform::UIBarButtonItemStyle::Done);
        pushHidingTabBar(ScreenRegistry::shared().instantiate("BabyScheduleViewController"));
        break;
    case kMenuFood:
        performSegueWithIdentifier("FoodSegue");
        break;
    case kMenuClassAlbum:
        performSegueWithIdentifier("ClassAlbumSegue");
        break;
    case kMenuPeerChat:
        performSegueWithIdentifier("PeerChatMenuSegue");
        break;
    case kMenuClassMember:
        pushHidingTabBar(ScreenRegistry::shared().instantiate("ClassMatesParentViewController"));
        break;
    case kMenuAttendance:
        // The class id is handed over while the screen is created, so no setValue call is needed
        // before the push.
        pushHidingTabBar(ScreenRegistry::shared().instantiate("ParentAttendanceTableViewController", { { "currentClassId", classId } }));
        break;
    case kMenuTeacherGroup:
        performSegueWithIdentifier("TeacherChatSegue");
        break;
    case kMenuPictureBook:
        // No screen is fixed for this number; selectChild picks one from the user type and the
        // children in the class.
        selectChild();
        break;
    // A number without a route, such as 7, leaves the menu as it is.
    default:
        break;
    }
}

void ClassGroupMenuViewController::prepareForSegue(UIStoryboardSegue& segue, const std::shared_ptr<void>&)
{
    const auto& destination = segue.destinationViewController();
    if (!destination)
        return;
    // As every screen this menu opens: the tab bar would lie over the
    // chat's input bar and the lists' last rows.
    destination->setHidesBottomBarWhenPushed(true);
    // Only the two chats need values: the class group gets type 1 with the class id, the teachers'
    // group type 2 with the school id. Other destinations get just the hidden tab bar.
    if (segue.identifier() == "GroupChatSegue") {
        destination->setValue("receiverType", kClassGroupReceiverType);
        destination->setValue("receiverId", CloudManager::sharedInstance().getCurrentClassId());
    } else if (segue.identifier() == "TeacherChatSegue") {
        destination->setValue("receiverType", kTeacherGroupReceiverType);
        destination->setValue("receiverId", SimpleClassModel::getCurrentSchoolId());
    }
}

void ClassGroupMenuViewController::pushHidingTabBar(const std::shared_ptr<UIViewController>& screen)
{
    auto navigation = navigationController();
    // Callers pass on what they instantiated without checking it, so a missing screen ends here
    // with no push.
    if (!screen || !navigation)
        return;
    // Has to be set before the push, which is when the navigation controller reads it.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

void ClassGroupMenuViewController::performSummarySegue()
{
    auto summary = UIStoryboard::storyboardWithName(kStoryboard).instantiateViewControllerWithIdentifier("WeekSummaryLiveStatus");
    // Values are set before the push so that the screen has them by the time it appears.
    summary->setValue("currentClassId", CloudManager::sharedInstance().getCurrentClassId());
    summary->setValue("isShowHistoryBtn", true);
    pushHidingTabBar(summary);
}

namespace {

// The rows of the "选择孩子" popover: the account's children in the class by
// display name; picking one opens that child's picture books.
class ChildChooser : public PopoverListDatasource, public PopoverListDelegate {
public:
    // A copy of the list as it was when the popover opened; a row number is an index into it.
    std::vector<std::shared_ptr<ClassChildModel>> children;
    std::function<void(const ClassChildModel&)> onChoose;

    int64_t popoverListViewNumberOfRowsInSection(PopoverListView&, int64_t) override
    {
        return static_cast<int64_t>(children.size());
    }
    std::shared_ptr<platform::UITableViewCell> popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
                                                                                    const platform::NSIndexPath& indexPath) override
    {
        // Gives nothing until cells exist to reuse, as no class is registered for this identifier;
        // the cell is then made by hand. The text is set on reused cells too, replacing the former
        // child's name.
        auto cell = popover.dequeueReusablePopoverCellWithIdentifier("childChooserCell");
        if (!cell)
            cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, "childChooserCell");
        if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(children.size()) && cell->textLabel())
            cell->textLabel()->setText(children[static_cast<size_t>(indexPath.row)]->displayName);
        return cell;
    }
    void popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const platform::NSIndexPath& indexPath) override
    {
        if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(children.size()))
            return;
        // Child and callback are copied to locals before the popover is dismissed, because
        // dismissing it could release this chooser along with its members.
        auto child = children[static_cast<size_t>(indexPath.row)];
        auto choose = onChoose;
        // Dismissed first, so the popover is no longer in the way when the callback pushes the
        // picture books.
        popover.dismiss();
        if (choose && child)
            choose(*child);
    }
};

}

void ClassGroupMenuViewController::selectChild()
{
    // The loop below appends, so without this a second tap would list each child twice.
    m_childrenInCurrentClass.clear();
    const int64_t classId = CloudManager::sharedInstance().getCurrentClassId();
    // A teacher's picture books are the class's lending desk.
    if (m_accountInfo && m_accountInfo->userProfile && m_accountInfo->userProfile->userType == 2) {
        auto desk = UIStoryboard::storyboardWithName("PictureBooks").instantiateViewControllerWithIdentifier("TeacherBooksManger");
        desk->setValue("classId", classId);
        pushHidingTabBar(desk);
        return;
    }
    // An account can have children in several classes; only those in the class now shown count.
    if (m_accountInfo)
        for (const auto& child : m_accountInfo->children)
            if (child && child->classId == classId)
                m_childrenInCurrentClass.push_back(child);
    // With no account, or no child in this class, the tap has no effect.
    if (m_childrenInCurrentClass.empty())
        return;
    // A single child leaves nothing to choose, so the popover is skipped.
    if (m_childrenInCurrentClass.size() == 1) {
        openPictureBooks(*m_childrenInCurrentClass.front());
        return;
    }
    // Several children in the class: the person picks whose picture books.
    const CGRect screen = UIScreen::mainScreen().bounds();
    // Each child takes 48 points, plus a fixed 40. Three children make 184; on a screen 667 points
    // high the cap below is 467, so eight children (424) still fit and nine (472) are cut to 467.
    const double rows = 48.0 * static_cast<double>(m_childrenInCurrentClass.size()) + 40;
    auto popover = PopoverListView::initWithFrame(CGRect(0, 0, screen.width() * 3 / 5, std::min(screen.height() - 200, rows)));
    popover->titleName()->setText("选择孩子");
    popover->setTag(1);
    auto chooser = std::make_shared<ChildChooser>();
    chooser->children = m_childrenInCurrentClass;
    std::weak_ptr<ClassGroupMenuViewController> weak = std::static_pointer_cast<ClassGroupMenuViewController>(shared_from_this());
    // The choice comes after selectChild has returned, when the menu may be gone; it is then
    // ignored.
    chooser->onChoose = [weak](const ClassChildModel& child) {
        if (auto menu = weak.lock())
            menu->openPictureBooks(child);
    };
    popover->setDatasource(chooser);
    popover->setDelegate(chooser);
    popover->show();
}

void ClassGroupMenuViewController::openPictureBooks(const ClassChildModel& child)
{
    // The screen is looked up by exactly this text, so its spelling has to stay the same as the
    // storyboard's identifier.
    auto books = UIStoryboard::storyboardWithName("PictureBooks").instantiateViewControllerWithIdentifier("PictrueBooksParents");
    books->setValue("childId", child.childId);
    pushHidingTabBar(books);
}

void ClassGroupMenuViewController::openActivity(const std::shared_ptr<SchoolActivity>& activity)
{
    if (!activity)
        return;
    pushHidingTabBar(ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", activity->location } }));
}

// --- Service events --------------------------------------------------------------

void ClassGroupMenuViewController::didCurrentClassChanged()
{
    // The flag is renewed before the rows are requested, because the reload that follows their
    // arrival also asks for the footer's height and view.
    refreshSchoolActivity();
    refreshClassGroupMenu();
    refreshNavTitle();
}

void ClassGroupMenuViewController::didUpdateClassGroupMenu() { refreshClassGroupMenu(); }

void ClassGroupMenuViewController::didSyncVipPermission() { refreshClassGroupMenu(); }

void ClassGroupMenuViewController::didSyncSchoolActivity()
{
    refreshSchoolActivity();
    // Reloads directly, since no row read is started here that would do it; before the view has
    // loaded, the stored flag is enough.
    if (isViewLoaded())
        tableView()->reloadData();
}

// Only the title and back button are set again; the rows stay as they are.
void ClassGroupMenuViewController::didWebSocketStatusUpdate() { refreshNavTitle(); }

}
