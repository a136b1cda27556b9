/*
 * Shows one child's absences in one month, with a verdict on the whole month. The chosen child and
 * m_currentDate decide what is loaded; changing either goes through loadDataWithCurrentChild,
 * which sends the request and counts it in m_outstanding. The reply arrives at
 * didGetAttendanceState as a CloudManager delegate call, is reduced to absence rows, and reloads
 * the table. The reload also rebuilds the section header, which is how the child and the verdict
 * reach the screen.
 */
#include "app/features/members_attendance/parent_attendance_view_controller.h"

#include "app/common/app_image.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sprout {

namespace {

double screenWidth() { return platform::UIScreen::mainScreen().bounds().width(); }

// Shared by configureModel and heightForCellWithModel, so both split the row between date and
// reason at the same place. The 15 matches the font size of the labels.
double dateWidth(const std::string& checkTime)
{
    return MyHelper::textFrameWithString(checkTime, 200, 15).width;
}

}

// Reads a text as a yes/no value: leading spaces, one sign and any zeros are skipped, then the
// next character decides. "1", "Y", "true" and "007" give true; "", "0", "-0" and "no" give false.
// Nothing after the deciding character is looked at, so "1x" is true as well.
bool attendanceTypeIsTrue(std::string_view type)
{
    size_t i = 0;
    while (i < type.size() && std::isspace(static_cast<unsigned char>(type[i])))
        ++i;
    if (i < type.size() && (type[i] == '+' || type[i] == '-'))
        ++i;
    while (i < type.size() && type[i] == '0')
        ++i;
    if (i >= type.size())
        return false;
    const char c = type[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// A record whose type reads as false is an absence. Null records are skipped, the order of the
// rest is kept, and an empty reason gets a fixed text so that the row isn't left bare.
std::vector<std::shared_ptr<AttendanceInfoModel>> attendanceAbsences(const std::vector<std::shared_ptr<ChildCheck>>& records)
{
    std::vector<std::shared_ptr<AttendanceInfoModel>> absences;
    for (const auto& record : records) {
        if (!record || attendanceTypeIsTrue(record->type))
            continue;
        auto row = std::make_shared<AttendanceInfoModel>();
        row->checkTime = DateHelper::formaterDate(static_cast<double>(record->checkTime), 0) + " : ";
        row->content = record->content.empty() ? "未填写" : record->content;
        absences.push_back(std::move(row));
    }
    return absences;
}

std::string attendanceVerdict(bool isChecked, size_t absences)
{
    // Has to come first: a month without records also has zero absences and would otherwise read
    // as full attendance. With records, 0 absences give the full attendance text and 3 give
    // "共缺勤3次".
    if (!isChecked)
        return "本月没有考勤记录";
    if (absences == 0)
        return "本月全勤";
    return "共缺勤" + std::to_string(absences) + "次";
}

// First is the start of the month that contains the date, second its end, both cut to whole
// numbers for the request.
std::pair<int64_t, int64_t> attendanceMonthWindow(Date date)
{
    return { static_cast<int64_t>(DateHelper::changeTime(DateHelper::beginOfMonth(date))),
        static_cast<int64_t>(DateHelper::changeTime(DateHelper::endOfMonth(date))) };
}

// MARK: - HistoryAttendanceTableViewCell

HistoryAttendanceTableViewCell::HistoryAttendanceTableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : LMTableViewCell(style, std::move(reuseIdentifier))
{
}

void HistoryAttendanceTableViewCell::initialize()
{
    m_dateLabel = UIView::make<UILabel>();
    m_dateLabel->setFont(UIFont::systemFontOfSize(15));
    m_reasonLabel = UIView::make<UILabel>();
    m_reasonLabel->setFont(UIFont::systemFontOfSize(15));
    // No line limit, so a long reason wraps; the row height is measured to fit it.
    m_reasonLabel->setNumberOfLines(0);
    contentView()->addSubview(m_dateLabel);
    contentView()->addSubview(m_reasonLabel);
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    setBackgroundColor(UIColor::clearColor());
}

// The cast is unchecked, so the model must really be an AttendanceInfoModel. A null model leaves
// the cell with whatever it showed before.
void HistoryAttendanceTableViewCell::configureModel(const std::shared_ptr<void>& model)
{
    auto row = std::static_pointer_cast<AttendanceInfoModel>(model);
    if (!row)
        return;
    const double a = dateWidth(row->checkTime);
    m_dateLabel->setText(row->checkTime);
    m_dateLabel->setFrame(CGRect(10, 10, a, 18));
    // The reason starts 10 after the margin-shifted date width and ends 10 before the right edge:
    // on a 320 screen with a date 100 wide it runs from 110 to 310. The clamp keeps a very wide
    // date from producing a negative width.
    const double width = std::max(0.0, screenWidth() - 20 - a);
    m_reasonLabel->setText(row->content);
    m_reasonLabel->setFrame(CGRect(a + 10, 10, width, MyHelper::textFrameWithString(row->content, static_cast<float>(width), 15).height));
}

// Must use the same reason width as configureModel, or wrapped text would not fit its row. The 20
// added is 10 above and 10 below: text 54 high gives a row of 74, while 18 gives 38 and is raised
// to 45.
double HistoryAttendanceTableViewCell::heightForCellWithModel(const std::shared_ptr<AttendanceInfoModel>& model)
{
    if (!model)
        return 20;
    const double width = std::max(0.0, screenWidth() - 20 - dateWidth(model->checkTime));
    return std::max(MyHelper::textFrameWithString(model->content, static_cast<float>(width), 15).height + 20, 45.0);
}

// MARK: - CustomHeaderView

std::shared_ptr<CustomHeaderView> CustomHeaderView::create(const CGRect& frame)
{
    // Two steps, because createUI calls shared_from_this, which does not work inside a
    // constructor.
    auto header = UIView::make<CustomHeaderView>(frame);
    header->createUI();
    return header;
}

void CustomHeaderView::createUI()
{
    const double w = frame().width();
    m_headerView = UIView::make<platform::UIImageView>(CGRect(w / 2 - 15, 0, 30, 30));
    // Half of the 30 point side, which with clipping makes the picture round.
    m_headerView->layer().cornerRadius = 15;
    m_headerView->setClipsToBounds(true);
    m_headerView->setUserInteractionEnabled(true);
    m_nameLabel = UIView::make<UILabel>(CGRect(0, 36, w, 14));
    m_nameLabel->setTextAlignment(NSTextAlignment::Center);
    m_nameLabel->setFont(UIFont::systemFontOfSize(11));
    addSubview(m_headerView);
    addSubview(m_nameLabel);
    auto control = UIView::make<UIControl>(bounds());
    std::weak_ptr<CustomHeaderView> weak = std::static_pointer_cast<CustomHeaderView>(shared_from_this());
    // Reads childId and onTap at the time of the tap, so both may be set after create. Without
    // onTap a tap does nothing. The header owns the control, hence the weak pointer.
    control->addTarget([weak](UIControl&) {
        auto header = weak.lock();
        if (header && header->onTap)
            header->onTap(header->childId);
    }, UIControlEventTouchUpInside);
    // Added last so that it lies over the picture and the name and takes taps for the whole view.
    addSubview(control);
}

// MARK: - ParentAttendanceTableViewController

ParentAttendanceTableViewController::~ParentAttendanceTableViewController()
{
    CloudManager::sharedInstance().removeDelegate(this);
}

std::shared_ptr<ParentAttendanceTableViewController> ParentAttendanceTableViewController::self()
{
    return std::static_pointer_cast<ParentAttendanceTableViewController>(shared_from_this());
}

void ParentAttendanceTableViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // Accepts an integer or a text that is a number from start to end. "12" gives 12, while "12a",
    // " 12" or a number too large for int64_t leaves the earlier id in place.
    if (key == "currentClassId") {
        if (value.is_number_integer()) {
            m_currentClassId = value.get<int64_t>();
        } else if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            int64_t number = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (error == std::errc() && end == text.data() + text.size())
                m_currentClassId = number;
        }
    }
    UIViewController::setValue(key, value);
}

// No value while a request is pending or after a failed one, so callers can tell "not known" from
// "no records".
std::optional<std::string> ParentAttendanceTableViewController::verdict() const
{
    if (!m_answered)
        return std::nullopt;
    return attendanceVerdict(m_isChecked, m_dataSource.size());
}

void ParentAttendanceTableViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("考勤");
    view()->setBackgroundColor(UIColor::rgb(250, 247, 240));
    // Read once here, so currentClassId must be set before the view loads. The first child is
    // selected; a class without children leaves the profile null, and the requests then use child
    // id 0.
    m_currentChilds = ClassChildModel::getChildrenWithClassId(m_currentClassId);
    m_currentChildProfile = m_currentChilds.empty() ? nullptr : m_currentChilds.front();
    m_childSwitcher = ChildSwitcher::make(44);
    std::weak_ptr<ParentAttendanceTableViewController> weak = self();
    // Keeps m_currentDate, so switching children stays on the month being viewed.
    m_childSwitcher->onChildChosen = [weak](const std::shared_ptr<ClassChildModel>& child) {
        if (auto screen = weak.lock()) {
            screen->m_currentChildProfile = child;
            screen->loadDataWithCurrentChild();
        }
    };
    navigationItem().titleView = m_childSwitcher->titleBtn();
    m_childSwitcher->configTitleView(m_currentChilds, m_currentChildProfile);
    tableView()->registerClass(
        [](const std::string& identifier) -> std::shared_ptr<UITableViewCell> {
            return LMTableViewCell::create<HistoryAttendanceTableViewCell>(UITableViewCellStyle::Default, identifier);
        },
        HistoryAttendanceTableViewCell::kReuseIdentifier);
    // Registered before the first load, so that its reply finds this screen among the delegates.
    CloudManager::sharedInstance().addDelegate(std::static_pointer_cast<CloudManagerDelegate>(self()));
    // Needed by both calls below: the load takes its month window from this date and the header
    // view its month name.
    m_currentDate = DateHelper::currentTime();
    loadDataWithCurrentChild();
    tableView()->setTableHeaderView(createHistoryHeaderView());
    tableView()->setTableFooterView(UIView::make<UIView>());
}

// Starts a request for the current child and month. The old verdict is withdrawn at once through
// m_answered, but the old rows stay until a reply replaces them. A progress display still up from
// an earlier load is hidden first, since m_hud can hold just one.
void ParentAttendanceTableViewController::loadDataWithCurrentChild()
{
    if (m_hud)
        m_hud->hide(true);
    m_hud = HudHelper::showMessag("", view());
    m_window = attendanceMonthWindow(m_currentDate);
    m_answered = false;
    ++m_outstanding;
    const int64_t childId = m_currentChildProfile ? m_currentChildProfile->childId : 0;
    CloudManager::sharedInstance().asyncRequestGetAttendanceStateByStartTime(m_window.first, m_window.second, AttendanceKind::Child,
        childId, 0);
}

void ParentAttendanceTableViewController::didGetAttendanceState(const OptionalRecordList<ChildCheck>& states)
{
    // With nothing outstanding, the call does not answer a load of this screen and is ignored.
    if (m_outstanding <= 0)
        return;
    // Replies carry no mark of their request, so only the one that brings the count to zero is
    // used. After two quick taps on an arrow the count is 2: the first reply lowers it to 1 and is
    // dropped, the second is shown. This relies on one call here for each load; a missing one
    // would leave the progress display up.
    --m_outstanding;
    if (m_outstanding > 0)
        return;
    if (m_hud) {
        m_hud->hide(true);
        m_hud = nullptr;
    }
    // The current child is also the child of the latest load, because each change of child starts
    // one. Records of other children are filtered out.
    const int64_t childId = m_currentChildProfile ? m_currentChildProfile->childId : 0;
    std::vector<std::shared_ptr<ChildCheck>> records;
    if (states)
        for (const auto& record : *states)
            if (record && record->childId == childId)
                records.push_back(record);
    // A failed request is not a month without records: no verdict shows.
    m_answered = states.has_value();
    // Any record of the child counts, present or absent. This and m_dataSource must be set before
    // reloadData, which has the section header ask for the verdict.
    m_isChecked = !records.empty();
    m_dataSource = attendanceAbsences(records);
    tableView()->reloadData();
}

// Centres the 82 wide month label and puts a 60 wide arrow directly on either side: at width 320
// the label starts at 119 and the arrows at 59 and 201.
std::shared_ptr<UIView> ParentAttendanceTableViewController::createHistoryHeaderView()
{
    const double width = screenWidth();
    const double x = (width - 82) / 2;
    auto header = UIView::make<UIView>(CGRect(0, 0, width, 60));
    m_datelabel = UIView::make<UILabel>(CGRect(x, 20, 82, 20));
    m_datelabel->setFont(UIFont::systemFontOfSize(15));
    m_datelabel->setTextAlignment(NSTextAlignment::Center);
    m_datelabel->setText(DateHelper::getMonthOfDate(0, m_currentDate).month);
    std::weak_ptr<ParentAttendanceTableViewController> weak = self();
    // Borrows weak by reference only while this method runs; the tap handler inside outlives it
    // and therefore takes its own copy.
    auto arrow = [&weak](CGRect frame, const char* image, int64_t tag, const char* identifier) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(frame);
        button->setImage(appImageNamed(image), UIControlStateNormal);
        button->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        button->setTag(tag);
        button->setAccessibilityIdentifier(identifier);
        button->addTarget([weak](UIControl& sender) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (sender.tag() == kPreviousTag)
                screen->refreshList(1);
            else if (sender.tag() == kNextTag)
                screen->refreshList(2);
        }, UIControlEventTouchUpInside);
        return button;
    };
    header->addSubview(m_datelabel);
    header->addSubview(arrow(CGRect(x - 60, 20, 60, 20), "jiao_left", kPreviousTag, "lastMonth"));
    header->addSubview(arrow(CGRect(x + 82, 20, 60, 20), "jiao_right", kNextTag, "nextMonth"));
    auto line = UIView::make<UIView>(CGRect(-5, 59.5, width + 10, 0.5));
    line->setBackgroundColor(UIColor { 0, 0, 0, 0.15 });
    header->addSubview(line);
    return header;
}

// Moves one month back for 1 or forward for 2 and ignores other values. Needs the label made by
// createHistoryHeaderView, so it can't be called before the view has loaded.
void ParentAttendanceTableViewController::refreshList(int64_t type)
{
    if (type != 1 && type != 2)
        return;
    auto moved = DateHelper::getMonthOfDate(type, m_currentDate);
    m_datelabel->setText(moved.month);
    // Stored before the load, which computes its window from it; the next move also starts from
    // here.
    m_currentDate = moved.currentDate;
    loadDataWithCurrentChild();
}

int64_t ParentAttendanceTableViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

double ParentAttendanceTableViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // A negative row turns into a huge unsigned number, so the one bounds check covers both ends.
    // A row out of range gets the height for a null model, 20.
    const auto row = static_cast<size_t>(indexPath.row);
    return HistoryAttendanceTableViewCell::heightForCellWithModel(row < m_dataSource.size() ? m_dataSource[row] : nullptr);
}

std::shared_ptr<UITableViewCell> ParentAttendanceTableViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<HistoryAttendanceTableViewCell>(
        table.dequeueReusableCellWithIdentifier(HistoryAttendanceTableViewCell::kReuseIdentifier, indexPath));
    // Covers a dequeue that yields nothing or a cell of another class.
    if (!cell)
        cell = LMTableViewCell::create<HistoryAttendanceTableViewCell>(UITableViewCellStyle::Default,
            std::string(HistoryAttendanceTableViewCell::kReuseIdentifier));
    const auto row = static_cast<size_t>(indexPath.row);
    if (row < m_dataSource.size())
        cell->configureModel(m_dataSource[row]);
    return cell;
}

// Built anew on each request from the table, so a reload is enough to show another child or
// verdict. Without a child the name is blank, the id is 0 and the default picture is passed as the
// image to fall back on.
std::shared_ptr<UIView> ParentAttendanceTableViewController::tableViewViewForHeaderInSection(UITableView&, int64_t)
{
    const double width = screenWidth();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, kSectionHeight));
    header->setBackgroundColor(UIColor { 1, 1, 1, 0.9 });
    auto child = CustomHeaderView::create(CGRect(10, 5, 100, 60));
    UIImageViewExpandWebCache::setImageWithURLStr(child->headerView(),
        MyHelper::createImageUrl(m_currentChildProfile ? m_currentChildProfile->picture : std::string(), 3).value_or(""),
        appImageNamed("child_header_default"));
    child->nameLabel()->setText(m_currentChildProfile ? m_currentChildProfile->displayName : std::string());
    child->childId = m_currentChildProfile ? m_currentChildProfile->childId : 0;
    header->addSubview(child);
    auto verdictLabel = UIView::make<UILabel>(CGRect(width - 150, 20, 120, 20));
    verdictLabel->setFont(UIFont::systemFontOfSize(12));
    verdictLabel->setTextAlignment(NSTextAlignment::Right);
    // Blank until a successful reply has been taken in.
    verdictLabel->setText(verdict().value_or(""));
    verdictLabel->setAccessibilityIdentifier("verdict");
    header->addSubview(verdictLabel);
    auto line = UIView::make<UIView>(CGRect(-5, 59.5, width + 10, 0.5));
    line->setBackgroundColor(UIColor { 0, 0, 0, 0.15 });
    header->addSubview(line);
    return header;
}

void registerParentAttendanceScreen()
{
    ScreenRegistry::shared().registerScreen("ParentAttendanceTableViewController", [](const nlohmann::json& arguments) {
        auto screen = std::make_shared<ParentAttendanceTableViewController>();
        screen->setStoryboardIdentity("", "ParentAttendanceTableViewController");
        // Arguments go in through setValue before the screen is returned, so the class id is there
        // when viewDidLoad looks up the children. Anything but a JSON object is ignored.
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return std::static_pointer_cast<platform::UIViewController>(screen);
    }, { "currentClassId" });
}

}
