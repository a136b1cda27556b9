/*
 * Runs the staff manager: a table with the principals in section 0, then one section per class,
 * then the teachers without a class. loadSchoolMemberData rebuilds the whole list from one reply,
 * loadTeacherManagerData replaces only the last section, and the table callbacks read m_dataSource
 * through recordAt. Other methods rely on that section order. The session key and isManage have to
 * be set before viewDidLoad, which uses them for the first request and the bar buttons. Replies
 * hold the screen weakly, so one that arrives after the screen is gone changes nothing in it.
 */
#include "app/features/school_setup/add_teacher_view_controller.h"

#include "app/common/app_delegate_base.h"
#include "app/common/app_image.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/screen_registry.h"

#include "platform/foundation/format.h"
#include "platform/ui/animation.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"

namespace sprout {

using namespace platform;

namespace {

const UIColor kAccent = kAccentColor;
const UIColor kBand = UIColor::rgb(226, 235, 243);
const UIColor kBandLine = UIColor::rgb(223, 223, 223);
// Lets expandList find the arrow inside the tapped control without keeping a pointer to it.
constexpr int64_t kArrowTag = 1024;
constexpr const char* kClassSettings = "班级设置";
constexpr const char* kCreateClasses = "创建新的班级";
constexpr const char* kRecruitClass = "招生班设置";

std::string jsonText(const nlohmann::json& value)
{
    // A null, a number or any other non-string becomes an empty string, since get<std::string>()
    // would throw on it.
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Drops null users, so that the table's row numbers, the teacher count in a class header and the
// rows inserted by expandList all agree: {A, null, B} becomes {A, B} with rows 0 and 1.
std::vector<std::shared_ptr<SimpleUserModel>> present(const std::vector<std::shared_ptr<SimpleUserModel>>& users)
{
    std::vector<std::shared_ptr<SimpleUserModel>> kept;
    for (const auto& user : users)
        if (user)
            kept.push_back(user);
    return kept;
}

}

void AddTeacherViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // The key is kept as the property only, never among the values a screen
    // dump shows.
    if (key == "sessionKey") {
        m_sessionKey = jsonText(value);
        return;
    }
    // These values are stored here and still passed on to the base class, unlike the key above.
    // isManage takes a boolean or an integer, so true and 1 both set it, while a string such as
    // "1" clears it.
    if (key == "captainName")
        m_captainName = jsonText(value);
    else if (key == "captainPhone")
        m_captainPhone = jsonText(value);
    else if (key == "isManage")
        m_isManage = value.is_boolean() ? value.get<bool>() : (value.is_number_integer() && value.get<int64_t>() != 0);
    UIViewController::setValue(key, value);
}

void AddTeacherViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kPageName);
    setTitle(std::string("老师管理"));
    m_dataSource.clear();
    auto table = tableView();
    table->registerClass([](const std::string& identifier) {
        return std::static_pointer_cast<UITableViewCell>(LMTableViewCell::create<AddTeacherCell>(UITableViewCellStyle::Default, identifier));
    },
        AddTeacherCell::kReuseIdentifier);
    table->setTableHeaderView(UIView::make<UIView>());
    table->setTableFooterView(UIView::make<UIView>());
    configNav();
    loadSchoolMemberData();
}

void AddTeacherViewController::configNav()
{
    auto self = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle("返回", platform::UIBarButtonItemStyle::Plain);
    // In manage mode the left item is cleared, which leaves its place to the navigation bar's own
    // back button. Otherwise the two items end the screen by dismissing it.
    if (m_isManage) {
        navigationItem().setLeftBarButtonItem(nullptr);
        navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle(kClassSettings, targetAction(self, &AddTeacherViewController::classSettings)));
        return;
    }
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("取消", targetAction(self, &AddTeacherViewController::cancel)));
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("完成", targetAction(self, &AddTeacherViewController::rightBarFinished)));
}

void AddTeacherViewController::viewDidAppear(bool animated)
{
    BaseTableViewController::viewDidAppear(animated);
    // Set by openByName, so the list is fetched again on return from a screen opened there.
    // Clearing the flag first limits this to one reload per visit.
    if (m_reloadWhenShown) {
        m_reloadWhenShown = false;
        loadSchoolMemberData();
    }
}

void AddTeacherViewController::classSettings()
{
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    // The index follows the order of the two titles, so reordering them means changing the tests
    // below as well.
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::string(kClassSettings), std::nullopt, { kCreateClasses, kRecruitClass },
        "取消", [weak](UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (index == 0)
                screen->openByName("CreateNewClassViewController");
            else if (index == 1)
                screen->openByName("ManagerRecruitClassStateController");
        });
    sheet->showInView(view());
}

void AddTeacherViewController::openByName(const std::string& className)
{
    auto navigation = navigationController();
    // Both checks come before the flag is set, so a name with no registered screen neither pushes
    // anything nor causes a later reload.
    if (!navigation || !ScreenRegistry::shared().hasScreen(className))
        return;
    m_reloadWhenShown = true;
    navigation->pushViewController(ScreenRegistry::shared().instantiate(className), true);
}

std::shared_ptr<UIView> AddTeacherViewController::hudView()
{
    return view();
}

void AddTeacherViewController::loadSchoolMemberData()
{
    auto hud = HudHelper::showMessag("", hudView());
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncGetSchoolClassTeacherMembers(m_sessionKey,
        [weak, hud](std::shared_ptr<SchoolMemberResponse> reply, CMErrorPtr) {
            // Hidden before the screen is checked, so the indicator goes away even when the screen
            // has already been released.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            // Without a reply the sections and the table header of the last load stay as they are.
            if (reply) {
                screen->m_schoolMemberResponse = reply;
                screen->tableView()->setTableHeaderView(screen->createTableViewHeaderView(reply->summary));
                // The sections are built anew, so classes come back closed, as isExpand defaults
                // to false, while the principals and the unassigned start open.
                screen->m_dataSource.clear();
                auto masters = std::make_shared<AddTeacherModel>();
                masters->cls = std::make_shared<ClassProfile>();
                masters->cls->className = "园长";
                masters->isSchoolMaster = true;
                masters->isExpand = true;
                masters->sectionType = StaffSectionType::Principals;
                masters->usersArray = present(reply->masters);
                // Must be the first section pushed: the header, footer and row count methods take
                // section 0 for the principals.
                screen->m_dataSource.push_back(masters);
                for (const auto& schoolClass : reply->schoolClasses) {
                    if (!schoolClass)
                        continue;
                    auto record = std::make_shared<AddTeacherModel>();
                    record->cls = std::make_shared<ClassProfile>();
                    record->cls->classId = schoolClass->classId;
                    record->cls->className = schoolClass->className;
                    record->cls->type = schoolClass->classType;
                    record->usersArray = present(schoolClass->teachers);
                    // A negative count is raised to 0 first, because -1 cast to uint64_t would
                    // show as 18446744073709551615 children.
                    record->childCount = static_cast<uint64_t>(std::max<int64_t>(0, schoolClass->childCount));
                    record->sectionType = StaffSectionType::Class;
                    screen->m_dataSource.push_back(record);
                }
                auto unassigned = std::make_shared<AddTeacherModel>();
                unassigned->isExpand = true;
                unassigned->sectionType = StaffSectionType::Unassigned;
                unassigned->usersArray = present(reply->noClassTeachers);
                // Stays last, because loadTeacherManagerData looks for this section only at the
                // back.
                screen->m_dataSource.push_back(unassigned);
            }
            screen->tableView()->reloadData();
        });
}

void AddTeacherViewController::loadTeacherManagerData()
{
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncGetTeacherListNOTHaveClassWithSessionKey(m_sessionKey,
        [weak](OptionalRecordList<SimpleUserModel> teachers, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen)
                return;
            auto& sections = screen->m_dataSource;
            // The old section goes before the new one is added, so repeated calls do not stack two
            // of them. The class records are untouched and keep their open or closed state.
            if (!sections.empty() && sections.back()->sectionType == StaffSectionType::Unassigned)
                sections.pop_back();
            auto unassigned = std::make_shared<AddTeacherModel>();
            unassigned->isExpand = true;
            unassigned->sectionType = StaffSectionType::Unassigned;
            if (teachers)
                unassigned->usersArray = present(*teachers);
            sections.push_back(unassigned);
            screen->tableView()->reloadData();
        });
}

std::shared_ptr<UIView> AddTeacherViewController::createTableViewHeaderView(const std::string& summary)
{
    const double width = UIScreen::mainScreen().bounds().width();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, 50));
    header->setBackgroundColor(UIColor::whiteColor());
    auto logo = UIView::make<UIImageView>(CGRect(12, 15, 25, 25));
    logo->setImage(appImageNamed("teacher_header_logo"));
    auto text = UIView::make<UILabel>(CGRect(35, 8, width - 45, 40));
    text->setFont(UIFont::systemFontOfSize(14));
    text->setTextColor(UIColor { 0, 0, 0, 0.8 });
    text->setNumberOfLines(0);
    text->setText(summary);
    header->addSubview(logo);
    header->addSubview(text);
    return header;
}

// Builds one of three bands: 1 heads the principals, 2 is the footer of section 0 and introduces
// the classes below it, 3 heads the teachers without a class. Only 1 and 2 get a button.
std::shared_ptr<UIView> AddTeacherViewController::sectionHeaderViewWithMasterSection(int kind)
{
    const double width = UIScreen::mainScreen().bounds().width();
    auto band = UIView::make<UIView>(CGRect(0, 0, width, 50));
    band->setBackgroundColor(kBand);
    auto title = UIView::make<UILabel>(CGRect(10, 15, 140, 20));
    title->setFont(UIFont::systemFontOfSize(17));
    title->setTextColor(kDarkTextColor);
    title->setText(kind == 1 ? "园长管理" : kind == 2 ? "班级老师管理" : "未分配班级的老师");
    band->addSubview(title);
    if (kind == 1 || kind == 2) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRect(width - 10 - 70, 10, 70, 30));
        button->setBackgroundColor(kAccent);
        button->layer().cornerRadius = 2;
        button->setTitle(std::string(kind == 1 ? "添加园长" : "添加班级"), UIControlStateNormal);
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        button->setTitleFont(UIFont::systemFontOfSize(15));
        // Both buttons call the same method, so the tag is what tells them apart.
        button->setTag(kind == 1 ? 100 : 101);
        auto self = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
        button->addTarget(targetAction(self, &AddTeacherViewController::addMasterOrTeacherOrGoUp), UIControlEventTouchUpInside);
        band->addSubview(button);
    }
    if (kind == 1 || kind == 3) {
        auto line = UIView::make<UIView>(CGRect(0, kind == 1 ? 49 : 0, width, 1));
        line->setBackgroundColor(kBandLine);
        band->addSubview(line);
    }
    return band;
}

// The header is split into two touch areas that do not overlap: at width 320 the control covers 0
// to 260 and toggles the rows, and the add button takes 260 to 320. Both carry the section number
// as their tag, fixed when the header is built, so a change in the section order needs a reload.
std::shared_ptr<UIView> AddTeacherViewController::classHeader(int64_t section)
{
    auto record = recordAt(section);
    const double width = UIScreen::mainScreen().bounds().width();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, 60));
    header->setBackgroundColor(UIColor::whiteColor());
    auto separator = UIView::make<UIView>(CGRect(-5, 0, width + 10, 0.5));
    separator->setBackgroundColor(UIColor { 0, 0, 0, 0.15 });
    header->addSubview(separator);
    auto title = UIView::make<UILabel>(CGRect(30, 0, width - 80, 40));
    title->setFont(UIFont::systemFontOfSize(15));
    auto subtitle = UIView::make<UILabel>(CGRect(30, 30, width - 80, 30));
    subtitle->setFont(UIFont::systemFontOfSize(12));
    subtitle->setTextColor(UIColor::darkGrayColor());
    if (record && record->cls) {
        title->setText(record->cls->className);
        // Type 3 with 2 teachers and 25 children reads "中班 老师:2, 孩子:25". The temporary string
        // behind c_str() lives until the whole call has finished.
        subtitle->setText(stringWithFormat("%s 老师:%zu, 孩子:%llu", typeStringWithType(record->cls->type).c_str(), record->usersArray.size(),
            static_cast<unsigned long long>(record->childCount)));
    }
    header->addSubview(title);
    header->addSubview(subtitle);
    auto self = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    auto control = UIView::make<UIControl>(CGRect(0, 0, width - 60, 60));
    control->setTag(section);
    control->addTarget(targetAction(self, &AddTeacherViewController::expandList), UIControlEventTouchUpInside);
    auto arrow = UIView::make<UIImageView>(CGRect(15, 15, 10, 10));
    arrow->setTag(kArrowTag);
    arrow->setImage(appImageNamed(record && record->isExpand ? "group_arrow_down@2x" : "group_arrow@2x"));
    control->addSubview(arrow);
    // Added after the labels so that it lies above them and takes the taps made on the text.
    header->addSubview(control);
    auto add = UIButton::buttonWithType(UIButtonType::Custom);
    add->setFrame(CGRect(width - 60, 0, 60, 60));
    add->setImage(appImageNamed("班级管理_添加"), UIControlStateNormal);
    add->setImage(appImageNamed("班级管理_添加"), UIControlStateHighlighted);
    add->setTag(section);
    add->addTarget(targetAction(self, &AddTeacherViewController::addAction), UIControlEventTouchUpInside);
    header->addSubview(add);
    return header;
}

void AddTeacherViewController::expandList(UIControl& sender)
{
    auto record = recordAt(sender.tag());
    if (!record)
        return;
    const int64_t section = sender.tag();
    std::vector<NSIndexPath> rows;
    for (size_t row = 0; row < record->usersArray.size(); ++row)
        rows.push_back(NSIndexPath { section, static_cast<int64_t>(row) });
    const bool wasOpen = record->isExpand;
    // The flag must change before the table update, since the table asks for the row count again
    // and compares it with the rows changed: opening a class of 3 goes from 0 to 3 rows and must
    // match 3 inserted paths.
    record->isExpand = !wasOpen;
    // This switch is global, so no early return may come between here and the line that turns it
    // on again.
    UIViewAnimation::setAnimationsEnabled(false);
    if (wasOpen)
        tableView()->deleteRowsAtIndexPaths(rows, UITableViewRowAnimation::None);
    else
        tableView()->insertRowsAtIndexPaths(rows, UITableViewRowAnimation::None);
    // Inserting or deleting rows does not rebuild the section header, so its arrow is swapped by
    // hand.
    if (auto arrow = std::dynamic_pointer_cast<UIImageView>(sender.viewWithTag(kArrowTag)))
        arrow->setImage(appImageNamed(stringWithFormat("%s@2x", record->isExpand ? "group_arrow_down" : "group_arrow")));
    UIViewAnimation::setAnimationsEnabled(true);
}

std::shared_ptr<AddTeacherModel> AddTeacherViewController::recordAt(int64_t section) const
{
    // Sections come from view tags as well as from the table; one outside the list gives null,
    // which callers have to check.
    if (section < 0 || section >= static_cast<int64_t>(m_dataSource.size()))
        return nullptr;
    return m_dataSource[static_cast<size_t>(section)];
}

int64_t AddTeacherViewController::numberOfSectionsInTableView(UITableView&)
{
    return static_cast<int64_t>(m_dataSource.size());
}

int64_t AddTeacherViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    auto record = recordAt(section);
    if (!record)
        return 0;
    // Only class sections fold; the principals and the unassigned show their rows whatever
    // isExpand says.
    if (section == 0 || record->sectionType == StaffSectionType::Unassigned || record->isExpand)
        return static_cast<int64_t>(record->usersArray.size());
    return 0;
}

std::shared_ptr<UITableViewCell> AddTeacherViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<AddTeacherCell>(table.dequeueReusableCellWithIdentifier(AddTeacherCell::kReuseIdentifier, indexPath));
    auto record = recordAt(indexPath.section);
    if (!cell || !record || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(record->usersArray.size()))
        return cell;
    cell->configureModel(record->usersArray[static_cast<size_t>(indexPath.row)], record->sectionType, indexPath);
    // The screen keeps the table and the table keeps its cells, so a strong pointer in these
    // handlers would form a cycle and keep the screen alive.
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    cell->phoneNumberHandler = [weak](const std::string& phone) {
        if (auto screen = weak.lock())
            screen->phoneNumberHandler(phone);
    };
    cell->operationHander = [weak](StaffOperation kind, const std::shared_ptr<SimpleUserModel>& user, const NSIndexPath& path) {
        if (auto screen = weak.lock())
            screen->operationWithType(kind, user, path);
    };
    return cell;
}

std::shared_ptr<UIView> AddTeacherViewController::tableViewViewForHeaderInSection(UITableView&, int64_t section)
{
    auto record = recordAt(section);
    if (section == 0)
        return sectionHeaderViewWithMasterSection(1);
    if (record && record->sectionType == StaffSectionType::Unassigned)
        return sectionHeaderViewWithMasterSection(3);
    return classHeader(section);
}

double AddTeacherViewController::tableViewHeightForHeaderInSection(UITableView&, int64_t section)
{
    auto record = recordAt(section);
    // Has to match the frames the headers are built with: 50 for the bands, 60 for a class header.
    if (section == 0 || (record && record->sectionType == StaffSectionType::Unassigned))
        return 50;
    return 60;
}

std::shared_ptr<UIView> AddTeacherViewController::tableViewViewForFooterInSection(UITableView&, int64_t section)
{
    // The band that introduces the classes hangs below section 0, so it appears once and even when
    // there are no classes.
    return section == 0 ? sectionHeaderViewWithMasterSection(2) : nullptr;
}

double AddTeacherViewController::tableViewHeightForFooterInSection(UITableView&, int64_t section)
{
    return section == 0 ? 50 : 0;
}

// Hands the key to the app delegate and only then dismisses, so it is already in place when the
// screen goes away. With no delegate it just dismisses.
void AddTeacherViewController::rightBarFinished()
{
    // The key goes through the sign-in screen's own hand-over for a new
    // principal's key, never through the account name.
    if (auto delegate = sharedAppDelegate())
        delegate->sessionKey = m_sessionKey;
    dismissViewControllerAnimated(true);
}

// Asks first and dismisses only on the cancelled answer; unlike rightBarFinished it leaves the app
// delegate's session key untouched. The alert's callback holds the screen weakly, so the alert
// does not keep it alive.
void AddTeacherViewController::cancel()
{
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    CustomAlertView::make("提示", "取消后您可以登录补充幼儿园信息", "取消开通", "继续开通", [weak](bool cancelled, long) {
        auto screen = weak.lock();
        if (screen && cancelled)
            screen->dismissViewControllerAnimated(true);
    })->show();
}

}
