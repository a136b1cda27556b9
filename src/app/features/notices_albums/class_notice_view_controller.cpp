/*
 * Shows one paged list of notices, either a class's or the school's, and leads from it to a
 * notice's detail, the publisher and the school's own list. Opening, a pull-down and an edit all
 * end in loadData, which picks the request and passes the reply to requestSuccessOperateWithArr;
 * from there m_paging applies it to m_dataSource and the table. The inputs must be set before the
 * view loads, because viewDidLoad settles the list type, builds the buttons and starts the first
 * request. The tapped record is kept so that a later deletion can take the same row out.
 */
#include "app/features/notices_albums/class_notice_view_controller.h"

#include "app/features/notices_albums/class_notice_cell.h"
#include "app/features/notices_albums/class_notice_detail_controller.h"
#include "app/features/notices_albums/notice_publish_view_controller.h"
#include "app/features/notices_albums/notices_support.h"

#include "app/common/navigation_controllers.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/class_moment_records.h"
#include "core/model/user_profile.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/table_view.h"

#include <algorithm>

namespace sprout {

// Needs a shared_ptr to own the screen already, so it can't be called from a constructor.
// Callbacks hold the result and lock it when they run, which lets a closed screen go while a
// request is pending.
std::weak_ptr<ClassNoticeViewController> ClassNoticeViewController::weakSelf()
{
    return std::static_pointer_cast<ClassNoticeViewController>(shared_from_this());
}

// A value that yields no integer leaves the field as it was. For "hidenPubBtnAction" 0 means false
// and any other number true. The base class gets every key, including those handled here.
void ClassNoticeViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "momentType") {
        if (auto number = noticesIntegerValue(value))
            m_momentType = *number;
    } else if (key == "classId") {
        if (auto number = noticesIntegerValue(value))
            m_classId = *number;
    } else if (key == "hidenPubBtnAction") {
        if (auto number = noticesIntegerValue(value))
            m_hidenPubBtnAction = *number != 0;
    }
    BaseTableViewController::setValue(key, value);
}

void ClassNoticeViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    auto table = tableView();
    table->registerClass([](const std::string& identifier) {
        return LMTableViewCell::create<ClassNoticeCell>(platform::UITableViewCellStyle::Default, identifier);
    }, ClassNoticeCell::kReuseIdentifier);
    table->setBackgroundColor(kGroupedTableBackgroundColor);
    table->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);

    setTitle(platform::localizedString("Class Notice"));
    // Any type other than the school's is turned into the class type, so the default 0 becomes
    // kClassMomentNotice. This has to come before the buttons and the first load, as both read
    // m_momentType.
    if (m_momentType == kClassMomentSchoolNotice)
        setTitle(std::string("园区公告"));
    else
        m_momentType = kClassMomentNotice;

    // The school's notices have no row of their own in the class menu: the
    // class list leads to them.
    std::vector<platform::UIBarButtonItemPtr> buttons;
    auto weak = weakSelf();
    // Offered just on the current class's list. The school's list and a list for a given class id
    // don't get it, so a school list can't open another one on top of itself.
    if (m_momentType == kClassMomentNotice && m_classId == 0)
        buttons.push_back(platform::UIBarButtonItem::withTitle("园区公告", [weak](platform::UIControl&) {
            if (auto screen = weak.lock())
                screen->openSchoolNotices();
        }));
    if (mayPublish())
        buttons.push_back(platform::UIBarButtonItem::withTitle(platform::localizedString("Publish"), [weak](platform::UIControl&) {
            if (auto screen = weak.lock())
                screen->openPublisher();
        }));
    navigationItem().rightBarButtonItems = buttons;

    // Runs at every opening, before any reply has arrived, and for the school's list as well as
    // the class's.
    CloudManager::sharedInstance().resetClassGroupMenuTipCount(kClassNoticeMenuId);
    // Must come before loadData, which reads the first-load state to decide on the HUD and on
    // clearing the rows.
    m_paging.startFirstLoad();
    loadData();
}

int64_t ClassNoticeViewController::nextCursor() const
{
    return m_paging.cursor(m_dataSource);
}

void ClassNoticeViewController::loadData()
{
    // Stays null except on a first load, so pull-downs and further pages run without the blocking
    // HUD; the callback checks for that.
    std::shared_ptr<platform::ProgressHUD> hud;
    if (m_paging.firstIn()) {
        hud = HudHelper::showMessag("", view());
        m_dataSource.clear();
    }
    // Taken after the clear above, so a first load computes its cursor with no rows held. With
    // rows updated at 300 and 200, a load of older pages asks from 200.
    const int64_t cursor = nextCursor();
    if (!m_paging.isHeaderRefresh())
        MyHelper::addZadTrackCustomEvent("classgroup_classnotice_loadmore", std::nullopt);

    auto weak = weakSelf();
    // The HUD is captured strongly and hidden before the screen is locked, so it goes away even if
    // the screen has been closed. The error object is dropped; a failure is recognised by rows
    // being nullopt.
    auto done = [weak, hud](OptionalRecordList<ClassMomentProfile> rows, CMErrorPtr) {
        if (hud)
            hud->hide(true);
        if (auto screen = weak.lock())
            screen->requestSuccessOperateWithArr(rows);
    };
    auto& manager = CloudManager::sharedInstance();
    // A class id other than 0 decides the request by itself, and the moment type isn't sent along
    // with it.
    if (m_classId != 0)
        manager.asyncRequestClassNoticeWithClassId(m_classId, cursor, std::move(done));
    else
        manager.asyncRequestClassMomentProfileWithClassMomentType(m_momentType, cursor, std::move(done));
}

// Opens a second instance of this same class with the school type. The hide flag is handed on so
// that an opener who hid "Publish" here has it hidden there too; the class id stays 0.
void ClassNoticeViewController::openSchoolNotices()
{
    auto school = std::make_shared<ClassNoticeViewController>();
    school->setMomentType(kClassMomentSchoolNotice);
    school->setHidenPubBtnAction(m_hidenPubBtnAction);
    if (auto navigation = navigationController())
        navigation->pushViewController(school, true);
}

// Without an account or profile the answer is no. A user of type 2 who isn't schoolMaster gets
// true on a class list and false on the school's.
bool ClassNoticeViewController::mayPublish() const
{
    if (m_hidenPubBtnAction)
        return false;
    auto account = CloudManager::sharedInstance().currentAccount();
    auto profile = account ? account->userProfile : nullptr;
    if (!profile || profile->userType != 2)
        return false;
    // The school's notices are the principal's.
    return m_momentType != kClassMomentSchoolNotice || profile->schoolMaster;
}

void ClassNoticeViewController::openPublisher()
{
    auto publisher = std::make_shared<PublishNoticeViewController>();
    publisher->type = m_momentType == kClassMomentSchoolNotice ? kClassMomentSchoolNotice : kClassMomentNotice;
    auto weak = weakSelf();
    // The weak capture keeps the publisher from holding this list alive. A successful publication
    // reloads from the top rather than inserting a row locally.
    publisher->didSendClassNotice = [weak] {
        if (auto screen = weak.lock())
            screen->editSuccessReloadData();
    };
    presentViewController(RootNavigationViewController::make(publisher), true);
}

void ClassNoticeViewController::headerRefresh()
{
    // The paging state must change before loadData, which reads it for both the cursor and the
    // tracking event.
    m_paging.beginHeaderRefresh();
    loadData();
}

void ClassNoticeViewController::requestSuccessOperateWithArr(const std::optional<std::vector<std::shared_ptr<ClassMomentProfile>>>& rows)
{
    m_paging.applyPage(weakSelf(), *tableView(), rows, m_dataSource, kEmptyText, kFailedText);
}

bool ClassNoticeViewController::listsDeleteKind(int64_t kind) const
{
    return kind == kDeleteClassNotice || kind == kDeleteSchoolNotice;
}

void ClassNoticeViewController::deleteSuccessReloadData()
{
    // Compares pointers, not ids: the row goes if the list still holds the very object that was
    // tapped. If a reload has replaced the records since, nothing is erased and the table is just
    // redrawn.
    auto found = std::find(m_dataSource.begin(), m_dataSource.end(), m_deleMomentProfile);
    if (found != m_dataSource.end())
        m_dataSource.erase(found);
    tableView()->reloadData();
}

void ClassNoticeViewController::editSuccessReloadData()
{
    headerRefresh();
}

int64_t ClassNoticeViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

// A cell of another class makes the cast fail and null is returned. For a row outside the data the
// cell comes back without being configured.
std::shared_ptr<platform::UITableViewCell> ClassNoticeViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ClassNoticeCell>(table.dequeueReusableCellWithIdentifier(ClassNoticeCell::kReuseIdentifier, indexPath));
    if (!cell)
        return cell;
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size()))
        cell->configureModel(m_dataSource[static_cast<size_t>(indexPath.row)]);
    return cell;
}

// Measured from the record alone, with no cell needed. With 5 rows held, rows -1 and 5 both give 0
// instead of reading past the vector.
double ClassNoticeViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return 0;
    return ClassNoticeCell::heightForCellWithModel(*m_dataSource[static_cast<size_t>(indexPath.row)]);
}

void ClassNoticeViewController::tableViewWillDisplayCell(UITableView&, platform::UITableViewCell& cell, const NSIndexPath&)
{
    // Lets the table's grouped background, set in viewDidLoad, show around the cards.
    cell.setBackgroundColor(platform::UIColor::clearColor());
}

void ClassNoticeViewController::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    // Remembered for deleteSuccessReloadData, which looks for this same object once the notice has
    // been deleted.
    m_deleMomentProfile = m_dataSource[static_cast<size_t>(indexPath.row)];
    auto detail = std::make_shared<ClassNoticeDetailController>();
    // The flag that hides "Publish" here also tells the detail it was opened from the school
    // archives. All three inputs are set before the push, so they are in place when the detail
    // loads.
    detail->setIsFromSchoolArchives(m_hidenPubBtnAction);
    detail->setMomentId(m_deleMomentProfile->classMomentId);
    detail->setMomentType(m_momentType == kClassMomentSchoolNotice ? kClassMomentSchoolNotice : kClassMomentNotice);
    if (auto navigation = navigationController())
        navigation->pushViewController(detail, true);
}

}
