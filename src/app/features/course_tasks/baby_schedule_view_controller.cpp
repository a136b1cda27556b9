/*
 * Shows one week of a class, with its course table (text or picture) in the table header and the
 * week's tasks as rows. A segment tap moves m_weekTime and loadData fetches that week. A good
 * reply fills m_classCourseDetail, m_weekTasks and m_editType, from which the header, rows,
 * section strip and footer hint are drawn; a failed one goes back to the week last shown. Editing
 * runs through two action sheets to a pushed editor, whose handler changes the held detail and
 * redraws the header without a new request.
 */
#include "app/features/course_tasks/baby_schedule_view_controller.h"
#include "app/features/course_tasks/course_tasks_support.h"

#include "app/features/course_tasks/baby_schedule_cell.h"
#include "app/features/course_tasks/course_edit_controller.h"
#include "app/features/course_tasks/task_detail_view_controller.h"
#include "app/features/course_tasks/task_publisher.h"

#include "app/common/media/zovi_photo.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"

#include "restapi/gen/courses_chat_resources.h"
#include "restapi/gen/models_class_moments.h"
#include "restapi/gen/models_classes.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace sprout {

namespace {

// Seven days of 86'400 seconds, the step between the two segments.
constexpr std::chrono::seconds kWeek { 604'800 };
constexpr int64_t kScheduleMenuId = 4;
constexpr double kSectionHeight = 40;
constexpr double kFooterHeight = 80;


// Needs both a profile whose userType is 2 and the class in the account's own list, so a teacher
// looking at a class that is not in the list gets false. A missing account or profile also gives
// false, and null entries in the list are skipped.
bool teachesClass(int64_t classId)
{
    auto account = CloudManager::sharedInstance().currentAccount();
    if (!account || !account->userProfile || account->userProfile->userType != 2)
        return false;
    for (const auto& cls : account->classes)
        if (cls && cls->classId == classId)
            return true;
    return false;
}

}

// Both times are reduced to the same day of their own week and those days are compared, so a
// Tuesday and the Sunday after it match, while that Sunday and the next Monday do not.
bool courseIsCurrentWeek(Date weekTime, Date now)
{
    return DateHelper::dayForWeek(0, weekTime) == DateHelper::dayForWeek(0, now);
}

// The same reduction to one day per week makes the order test work on whole weeks: an earlier day
// of the current week still counts as current, and the week before gives false.
bool courseIsCurrentOrLaterWeek(Date weekTime, Date now)
{
    return courseIsCurrentWeek(weekTime, now) || DateHelper::dayForWeek(0, weekTime) > DateHelper::dayForWeek(0, now);
}

std::shared_ptr<BabyScheduleViewController> BabyScheduleViewController::self()
{
    return std::static_pointer_cast<BabyScheduleViewController>(shared_from_this());
}

bool BabyScheduleViewController::isShowAddWeekTask() const
{
    return courseIsCurrentWeek(m_weekTime, DateHelper::currentTime());
}

// Goes by the code rather than the name: the current week or a later one passes, and last week
// does not. The edit menu and the choice of a just-saved picture depend on this.
bool BabyScheduleViewController::isThisOrLastWeek() const
{
    return courseIsCurrentOrLaterWeek(m_weekTime, DateHelper::currentTime());
}

// The order matters. The class id is needed for m_isTeacher, which configNav reads to decide on
// the edit item; m_weekTime must be set before configTableHeaderView shows its dates; and the
// segment and header view must exist before loadData, which reads the one and whose reply uses the
// other.
void BabyScheduleViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kPageName);
    m_editType = kCourseTableText;
    m_tempCourseImg = nullptr;
    m_useCacheCourseImg = true;
    CloudManager::sharedInstance().resetClassGroupMenuTipCount(kScheduleMenuId);
    navigationItem().backBarButtonItem = platform::UIBarButtonItem::withTitleAndStyle("返回", platform::UIBarButtonItemStyle::Plain);
    m_weekTime = DateHelper::currentTime();
    m_classId = CloudManager::sharedInstance().getCurrentClassId();
    m_isTeacher = teachesClass(m_classId);
    configNav();
    configTableView();
    configTableHeaderView();
    loadData();
    // The table belongs to this screen and keeps the block, so a strong pointer here would form a
    // cycle and the screen would not be freed. The other handlers in this class hold a weak
    // pointer for the same reason.
    std::weak_ptr<BabyScheduleViewController> weak = self();
    tableView()->setRefreshHeader(platform::RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock())
            screen->loadData();
    }));
}

void BabyScheduleViewController::configNav()
{
    m_segment = std::make_shared<platform::UISegmentedControl>(std::vector<std::string> { "上周", "本周" });
    m_segment->setFrame(CGRect(0, 0, 140, 30));
    // Index 1 is "本周", which matches m_weekTime as viewDidLoad sets it. The two have to start in
    // step, because later taps move the week relative to its present value.
    m_segment->setSelectedSegmentIndex(1);
    std::weak_ptr<BabyScheduleViewController> weak = self();
    m_segment->addTarget([weak](platform::UIControl& control) {
        auto screen = weak.lock();
        if (screen)
            screen->changeScheduleWeekData(static_cast<platform::UISegmentedControl&>(control).selectedSegmentIndex());
    }, platform::UIControlEventValueChanged);
    navigationItem().titleView = m_segment;
    // The edit menu has no control of its own: the class's teachers get it
    // from a right item.
    if (m_isTeacher)
        navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("编辑", [weak](platform::UIControl&) {
            if (auto screen = weak.lock())
                screen->rightList();
        }));
}

void BabyScheduleViewController::configTableView()
{
    auto table = tableView();
    table->registerClass([](const std::string& identifier) {
        return LMTableViewCell::create<BabyScheduleCell>(platform::UITableViewCellStyle::Default, identifier);
    }, BabyScheduleCell::kReuseIdentifier);
    table->setTableFooterView(std::make_shared<UIView>());
    table->setSeparatorInset({});
}

void BabyScheduleViewController::configTableHeaderView()
{
    std::weak_ptr<BabyScheduleViewController> weak = self();
    // The header view hands itself back through this block, and setting it as the table header
    // again lets the table take over its present size.
    m_scheduleHeaderView = BabyScheduleNewHeaderView::initIsEditingStatus(false, m_editType,
        [weak](const std::shared_ptr<BabyScheduleNewHeaderView>& header) {
            if (auto screen = weak.lock())
                screen->tableView()->setTableHeaderView(header);
        });
    m_scheduleHeaderView->courseImgVTapHandler = [weak](const platform::UIImagePtr&) {
        if (auto screen = weak.lock())
            screen->openPicture();
    };
    m_scheduleHeaderView->refreshHeaderTime(m_weekTime);
}

// The week moves by a step from where it stands and is not computed from today, so this must run
// once for each real change of segment. From the current week, index 0 goes back 604'800 seconds
// and index 1 then returns to the start; index 1 twice in a row would land a week ahead.
void BabyScheduleViewController::changeScheduleWeekData(int64_t selectedIndex)
{
    m_weekTime += selectedIndex == 1 ? kWeek : -kWeek;
    loadData();
}

void BabyScheduleViewController::loadData()
{
    // Taking a new number makes the replies still under way stale. With loads 5 and 6 both
    // running, reply 5 finds m_loadSerial at 6 and is dropped, even if it arrives last. It also
    // leaves the refresh header alone, as reply 6 will end the refreshing.
    const uint64_t serial = ++m_loadSerial;
    // Week and segment are captured together as they were at the request, so that a good reply can
    // record them as the pair now shown.
    const Date requested = m_weekTime;
    const int64_t segment = m_segment ? m_segment->selectedSegmentIndex() : 1;
    std::weak_ptr<BabyScheduleViewController> weak = self();
    ClassCourseResource::getClassCourseFortyWithClassId(m_classId, static_cast<int64_t>(DateHelper::changeTime(requested)), view(),
        [weak, serial, requested, segment](bool success, std::shared_ptr<GenClassCourseDetailResponse> detail) {
            auto screen = weak.lock();
            // A reply to a request that a later one replaced is dropped, so
            // dates, table and tasks always belong to the week last asked for.
            if (!screen || serial != screen->m_loadSerial)
                return;
            if (!success) {
                screen->loadFailed();
                return;
            }
            // From here on a failed load returns to this week and segment.
            screen->m_shownWeekTime = requested;
            screen->m_shownSegment = segment;
            // A success without a detail counts as an empty week. The new values must be stored
            // before the header calls below, since m_editType comes from this reply.
            screen->configClassMomentProfile(detail ? detail : std::make_shared<GenClassCourseDetailResponse>());
            screen->m_scheduleHeaderView->refreshHeaderUIWithType(screen->m_editType);
            screen->loadDataSuccessRefresh();
        });
}

void BabyScheduleViewController::loadFailed()
{
    // The week shown stays the week of the data shown: a failed switch
    // puts the segment and the week back.
    if (m_shownWeekTime) {
        // Week and segment go back together because the next tap steps from m_weekTime. If just
        // the segment returned to "本周" after a failed move to last week, the next tap on "上周"
        // would ask for the week before last. Before the first good reply there is nothing to
        // return to, and both stay as they are.
        m_weekTime = *m_shownWeekTime;
        if (m_segment)
            m_segment->setSelectedSegmentIndex(m_shownSegment);
    }
    if (auto header = tableView()->refreshHeader())
        header->endRefreshing();
}

void BabyScheduleViewController::configClassMomentProfile(const std::shared_ptr<GenClassCourseDetailResponse>& detail)
{
    // A type other than the picture one is treated as text, so m_editType holds one of just two
    // values.
    m_editType = detail->classCourseTableType == kCourseTablePicture ? kCourseTablePicture : kCourseTableText;
    m_classCourseDetail = detail;
    m_weekTasks.clear();
    // Null tasks are left out here, which is why the row height and row selection can use an entry
    // of m_weekTasks without a null check.
    for (const auto& task : detail->weekTasks)
        if (task)
            m_weekTasks.push_back(task);
}

void BabyScheduleViewController::loadDataSuccessRefresh()
{
    refreshHeaderView();
    tableView()->reloadData();
    if (auto header = tableView()->refreshHeader())
        header->endRefreshing();
}

void BabyScheduleViewController::refreshHeaderView()
{
    m_scheduleHeaderView->refreshHeaderTime(m_weekTime);
    if (m_editType == kCourseTableText) {
        m_scheduleHeaderView->refreshUIWithClassCourse(m_classCourseDetail ? m_classCourseDetail->classWeekCourse : CourseDayList {});
        return;
    }
    // A picture saved in this screen wins over the address in the held detail, but not for last
    // week, which shows its own picture from its address.
    if (m_tempCourseImg && isThisOrLastWeek()) {
        m_scheduleHeaderView->refreshHeaderWithImage(m_tempCourseImg);
        return;
    }
    m_scheduleHeaderView->refreshHeaderWithUrl(m_classCourseDetail ? m_classCourseDetail->pictureUrl : std::string());
}

void BabyScheduleViewController::openPicture()
{
    if (m_tempCourseImg) {
        m_zoviPhoto = ZoviPhoto::photoWithImage(m_tempCourseImg);
    } else {
        // Without a usable address there is no photo, and the check below then leaves the tap
        // without effect.
        auto address = MyHelper::createImageUrl(m_classCourseDetail ? m_classCourseDetail->pictureUrl : std::string(), 0);
        m_zoviPhoto = address ? ZoviPhoto::photoWithURL(*address) : nullptr;
    }
    if (!m_zoviPhoto || !navigationController())
        return;
    // The browser gets its photo from this screen as its delegate, which answers from m_zoviPhoto,
    // so that field has to be set before the browser is made and must stay set while it is open.
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<ZoviPhotoBrowserDelegate>(self()));
    browser->setDisplayActionButton(true);
    browser->setZoomPhotosToFill(false);
    browser->setEnableSwipeToDismiss(true);
    browser->setCurrentPhotoIndex(0);
    navigationController()->pushViewController(browser, true);
}

// MARK: - Table

bool BabyScheduleViewController::showsTasksSection() const
{
    // The strip appears for a week with tasks, and for the current week even when it has none, so
    // that teachers have a place for the publishing button. An empty last week shows neither strip
    // nor hint.
    return !m_weekTasks.empty() || isShowAddWeekTask();
}

bool BabyScheduleViewController::showsFooterHint() const
{
    return m_weekTasks.empty() && isShowAddWeekTask();
}

int64_t BabyScheduleViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_weekTasks.size());
}

std::shared_ptr<platform::UITableViewCell> BabyScheduleViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<BabyScheduleCell>(table.dequeueReusableCellWithIdentifier(BabyScheduleCell::kReuseIdentifier,
        indexPath));
    // A row outside the list gives back the cell without filling it, and its height is 0 by the
    // same range test below.
    if (cell && indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_weekTasks.size())) {
        cell->setSeparatorInset({});
        cell->configCellWithClassMomentProfile(m_weekTasks[static_cast<size_t>(indexPath.row)]);
    }
    return cell;
}

double BabyScheduleViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_weekTasks.size()))
        return 0;
    return BabyScheduleCell::heightWithClassMomentProfile(*m_weekTasks[static_cast<size_t>(indexPath.row)]);
}

// Height and view of the strip follow the same test, so no blank 40-point band is left when there
// is no view. The footer pairs its two methods in the same way.
double BabyScheduleViewController::tableViewHeightForHeaderInSection(UITableView&, int64_t)
{
    return showsTasksSection() ? kSectionHeight : 0;
}

std::shared_ptr<UIView> BabyScheduleViewController::tableViewViewForHeaderInSection(UITableView&, int64_t)
{
    if (!showsTasksSection())
        return nullptr;
    std::weak_ptr<BabyScheduleViewController> weak = self();
    auto header = BabyScheduleSectionView::initWithFrame(CGRect(0, 0, courseScreenWidth(), kSectionHeight), [weak] {
        if (auto screen = weak.lock())
            screen->addTask();
    });
    const bool current = isShowAddWeekTask();
    header->titleLabel()->setText(current ? "本周亲子任务" : "上周亲子任务");
    // The publishing button has no place in the strip as drawn: the class's
    // teachers get it on the current week.
    header->addScheduleBtn()->setHidden(!(current && m_isTeacher && taskPublisherAvailable()));
    return header;
}

double BabyScheduleViewController::tableViewHeightForFooterInSection(UITableView&, int64_t)
{
    return showsFooterHint() ? kFooterHeight : 0;
}

std::shared_ptr<UIView> BabyScheduleViewController::tableViewViewForFooterInSection(UITableView&, int64_t)
{
    if (!showsFooterHint())
        return nullptr;
    const double width = courseScreenWidth();
    auto footer = std::make_shared<UIView>(CGRect(0, 0, width, kFooterHeight));
    footer->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<platform::UILabel>();
    // Ten points above and below the 60-point label make up the 80 of kFooterHeight; a change to
    // one needs the other.
    label->setFrame(CGRect(10, 10, width - 20, 60));
    label->setText(kFooterHint);
    label->setFont(platform::UIFont::systemFontOfSize(13));
    label->setTextColor(UIColor::rgb(46, 51, 57));
    label->setTextAlignment(platform::NSTextAlignment::Center);
    label->setNumberOfLines(0);
    footer->addSubview(label);
    return footer;
}

void BabyScheduleViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Deselecting comes before the checks, so the row does not stay highlighted when nothing is
    // opened.
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_weekTasks.size()) || !navigationController())
        return;
    auto detail = std::make_shared<BabyScheduleTaskViewController>();
    detail->setMomentId(m_weekTasks[static_cast<size_t>(indexPath.row)]->sid);
    navigationController()->pushViewController(detail, true);
}

// MARK: - Editing and publishing

void BabyScheduleViewController::rightList()
{
    std::weak_ptr<BabyScheduleViewController> weak = self();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::nullopt, { "编辑" }, std::string("取消"),
        [weak](platform::UIActionSheet&, long index) {
            // The sheet may outlive the screen, hence the lock. Index 0 is "编辑"; other indexes,
            // cancelling included, do nothing.
            auto screen = weak.lock();
            if (screen && index == 0)
                screen->rightBarEditAction();
        });
    sheet->showInView(view());
}

void BabyScheduleViewController::rightBarEditAction()
{
    // The week is tested when "编辑" is chosen, so the menu itself opens for last week too and the
    // message explains the refusal. It goes on the tab bar controller's view when there is one,
    // otherwise on this screen's.
    if (!isThisOrLastWeek()) {
        auto tabs = tabBarController();
        HudHelper::showMessage(kOnlyThisWeek, tabs ? tabs->view() : view());
        return;
    }
    std::weak_ptr<BabyScheduleViewController> weak = self();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::string("选择课程表方式"), std::nullopt, { "图片", "文字" },
        std::string("取消"), [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            // The index follows the order of the titles: 0 is the picture table and 1 the text
            // table. Anything else is ignored.
            if (screen && (index == 0 || index == 1))
                screen->selectModeIsSelectImgV(index == 0);
        });
    sheet->showInView(view());
}

void BabyScheduleViewController::selectModeIsSelectImgV(bool isSelectImgV)
{
    if (!navigationController())
        return;
    auto editor = std::make_shared<BabyScheduleCourseEditController>();
    editor->setIsSelectImgV(isSelectImgV);
    // Until a first save in this screen the editor starts from the image the header shows. After
    // that it starts from m_tempCourseImg, which is null when the last save was a text table.
    editor->setTempImage(m_useCacheCourseImg ? (m_scheduleHeaderView->courseImgV() ? m_scheduleHeaderView->courseImgV()->image() : nullptr)
                                             : m_tempCourseImg);
    editor->setClassCourseArray(m_classCourseDetail ? m_classCourseDetail->classWeekCourse : CourseDayList {});
    std::weak_ptr<BabyScheduleViewController> weak = self();
    editor->submitSuccessHandler = [weak, isSelectImgV](const CourseDayList& days, const platform::UIImagePtr& image) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Runs when the editor reports a successful save. The flag change makes m_tempCourseImg
        // the source of the picture from now on, and a text save clears that image.
        screen->m_useCacheCourseImg = false;
        screen->m_editType = isSelectImgV ? kCourseTablePicture : kCourseTableText;
        screen->m_tempCourseImg = isSelectImgV ? image : nullptr;
        // Without a loaded detail an empty one is made to hold the saved days. Type and days are
        // stored first, because the two header calls at the end draw from them.
        if (!screen->m_classCourseDetail)
            screen->m_classCourseDetail = std::make_shared<GenClassCourseDetailResponse>();
        screen->m_classCourseDetail->classWeekCourse = days;
        screen->m_scheduleHeaderView->refreshHeaderUIWithType(screen->m_editType);
        screen->refreshHeaderView();
    };
    navigationController()->pushViewController(editor, true);
}

bool BabyScheduleViewController::hasCourseTable() const
{
    if (m_editType == kCourseTableText)
        return m_classCourseDetail && !m_classCourseDetail->classWeekCourse.empty();
    // The header always shows a picture (the banner at least), so a
    // picture table counts as there when the week has one on the server or
    // one was just saved.
    if (m_useCacheCourseImg)
        return m_classCourseDetail && !m_classCourseDetail->pictureUrl.empty();
    return m_tempCourseImg != nullptr;
}

void BabyScheduleViewController::addTask()
{
    // Publishing needs a course table for the week; without one the user gets a message and the
    // publisher is not opened.
    if (!hasCourseTable()) {
        auto tabs = tabBarController();
        HudHelper::showMessage(kNoCourseTable, tabs ? tabs->view() : view());
        return;
    }
    std::weak_ptr<BabyScheduleViewController> weak = self();
    // The publisher reports back through this block, and a reload brings the new task into the
    // rows.
    pushTaskPublisher(*this, [weak] {
        if (auto screen = weak.lock())
            screen->loadData();
    });
}

// The parameters of the opener are ignored, since viewDidLoad takes the class from CloudManager
// and the week from the clock.
void registerBabyScheduleScreen()
{
    ScreenRegistry::shared().registerScreen("BabyScheduleViewController", [](const nlohmann::json&) {
        return std::static_pointer_cast<platform::UIViewController>(std::make_shared<BabyScheduleViewController>());
    });
}

}
