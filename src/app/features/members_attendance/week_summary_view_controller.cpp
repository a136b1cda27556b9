/*
 * Shows one child's contact book for one week: seven rated aspects with notes, the teacher's
 * comment and, once a teacher has written, the parent's reply. The current child and m_weekTime
 * decide what loadData asks for; a new child or week changes them, refreshes the header and loads
 * again. summaryArrived turns the reply into m_model, m_starArray and m_despArray, from which the
 * table methods build the rows. The reply field writes back into m_model, and submit sends that
 * record after a confirmation. Values handed over through setValue must be in place before the
 * view loads, since viewDidLoad picks the child and the week from them.
 */
#include "app/features/members_attendance/week_summary_view_controller.h"

#include "app/features/members_attendance/week_summary_history_view_controller.h"

#include "app/common/share/share_card_info.h"
#include "app/common/web/my_web_view_controller.h"
#include "app/common/web/web_address.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/json_mapper.h"
#include "core/model/user_profile.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>

namespace sprout {

// The row index picks the title here, the rating in m_starArray and the note in m_despArray, so
// this order has to match the order of the parts in weekDetail.
const std::array<const char*, kWeekSummaryAspects> WeekSummaryLiveStatusViewController::kTitleArray {
    "吃饭", "喝水", "睡觉", "便便", "运动", "学习", "情绪"
};

namespace {

// Seven days of 86,400 seconds.
constexpr std::chrono::seconds kWeek { 604'800 };

// Accepts whole numbers, floats and numeric strings, so callers may pass ids in different forms.
// 3.9 becomes 3 and "12" becomes 12, while "12a", an empty string or another JSON type gives
// nullopt because a string has to be a number to its very end.
std::optional<int64_t> integerOf(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_number_float())
        return static_cast<int64_t>(value.get<double>());
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        int64_t number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size())
            return number;
    }
    return std::nullopt;
}

// Less strict than integerOf: "12a" gives 12, and a part with no number at its start, or one that
// overflows, gives 0.
int64_t leadingInteger(std::string_view part)
{
    int64_t value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    return value;
}

}

// 345,600,000 ms are four days. Counted from a Monday at 00:00, any time up to the end of Thursday
// opens the week before, and from Friday 00:00 on the current week opens.
Date weekSummaryOpeningWeek(Date now)
{
    const double monday = DateHelper::dayForWeek(0, now);
    const double nowMs = DateHelper::changeTime(now);
    return nowMs - monday < 345'600'000.0 ? now - kWeek : now;
}

// Starts with the default rating everywhere and overwrites the parts it finds. "3;;4;" gives 3, 0
// and 4 and leaves the other four at the default: an empty part between semicolons counts as 0,
// but a missing one does not. An empty text therefore yields only defaults.
std::array<int64_t, kWeekSummaryAspects> weekSummaryStars(std::string_view weekDetail)
{
    std::array<int64_t, kWeekSummaryAspects> stars;
    stars.fill(kDefaultWeekRating);
    size_t index = 0;
    size_t start = 0;
    // Only parts that exist count; the empty part after the last ";" does
    // not, as the text always ends with one.
    while (index < kWeekSummaryAspects && start <= weekDetail.size()) {
        const size_t end = weekDetail.find(';', start);
        const std::string_view part = weekDetail.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos && part.empty())
            break;
        stars[index++] = leadingInteger(part);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return stars;
}

std::shared_ptr<WeekSummaryLiveStatusViewController> WeekSummaryLiveStatusViewController::self()
{
    return std::static_pointer_cast<WeekSummaryLiveStatusViewController>(shared_from_this());
}

// Takes the input by key, as the history list does before it pushes this screen. A value of an
// unfit type leaves the field as it was.
void WeekSummaryLiveStatusViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "currentClassId") {
        if (auto number = integerOf(value))
            m_currentClassId = *number;
    } else if (key == "childId") {
        if (auto number = integerOf(value))
            m_childId = *number;
    } else if (key == "weekTimeLong") {
        if (auto number = integerOf(value))
            m_weekTimeLong = *number;
    } else if (key == "isShowHistoryBtn") {
        // Both a JSON boolean and a number are understood; 0 or "0" turns the button off.
        if (value.is_boolean())
            m_isShowHistoryBtn = value.get<bool>();
        else if (auto number = integerOf(value))
            m_isShowHistoryBtn = *number != 0;
    }
    // The base class gets every key, including those already handled above.
    UIViewController::setValue(key, value);
}

void WeekSummaryLiveStatusViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    setPageName(kPageName);
    view()->setBackgroundColor(UIColor::whiteColor());
    configCurrentChild();
    CloudManager::sharedInstance().resetClassGroupMenuTipCount(3);
    // weekTimeLong counts seconds, and 0 means that no week was handed over.
    if (m_weekTimeLong != 0)
        m_weekTime = Date(std::chrono::seconds(m_weekTimeLong));
    else
        m_weekTime = weekSummaryOpeningWeek(DateHelper::currentTime());
    // The title and the submit item come before the first load, whose
    // reply may then set the item's state.
    m_childSwitcher = ChildSwitcher::make(45);
    std::weak_ptr<WeekSummaryLiveStatusViewController> weak = self();
    // The callback uses m_tableViewHeader, which is created further down, so nothing may trigger
    // it before viewDidLoad has got that far.
    m_childSwitcher->onChildChosen = [weak](const std::shared_ptr<ClassChildModel>& child) {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->m_currentChildModel = child;
        screen->m_tableViewHeader->refreshHeaderWithClassChildModel(child, screen->m_weekTime);
        screen->loadData();
    };
    navigationItem().titleView = m_childSwitcher->titleBtn();
    m_childSwitcher->configTitleView(m_currentChilds, m_currentChildModel);
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("提交", [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->submit();
    }));

    auto table = tableView();
    table->setBackgroundColor(UIColor::whiteColor());
    table->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorInset({});
    // The history list passes false here; the empty footer view then keeps the table from drawing
    // separators below the last row.
    if (m_isShowHistoryBtn)
        addParentHistoryFootView();
    else
        table->setTableFooterView(UIView::make<UIView>());
    const double width = platform::UIScreen::mainScreen().bounds().width();
    m_tableViewHeader = WSLiveStatusHeader::initWithFrame(CGRect(0, 0, width, WSLiveStatusHeader::kHeight), m_weekTime);
    m_tableViewHeader->setDelegate(std::static_pointer_cast<WSLiveStatusHeaderViewDelegate>(self()));
    m_tableViewHeader->refreshHeaderWithClassChildModel(m_currentChildModel, m_weekTime);
    table->setTableHeaderView(m_tableViewHeader);
    loadData();
}

// A given child id wins over the class and leaves the switcher with that child alone, or with
// nobody if the lookup finds none. Without an id, all children of the class are offered and the
// first is chosen. m_currentChildModel may thus be null afterwards, which the later methods allow
// for by using id 0.
void WeekSummaryLiveStatusViewController::configCurrentChild()
{
    m_currentChilds.clear();
    m_currentChildModel = nullptr;
    if (m_childId > 0) {
        m_currentChildModel = ClassChildModel::getClassChildModelWithChildId(m_childId);
        if (m_currentChildModel)
            m_currentChilds.push_back(m_currentChildModel);
        return;
    }
    m_currentChilds = ClassChildModel::getChildrenWithClassId(m_currentClassId);
    if (!m_currentChilds.empty())
        m_currentChildModel = m_currentChilds.front();
}

void WeekSummaryLiveStatusViewController::loadData()
{
    auto hud = HudHelper::showMessag("", view());
    // Each load takes a new number, and the callback compares its own with the latest. If loads 5
    // and 6 are both out, reply 5 is dropped whichever comes first.
    const uint64_t serial = ++m_loadSerial;
    const int64_t childId = m_currentChildModel ? m_currentChildModel->childId : 0;
    std::weak_ptr<WeekSummaryLiveStatusViewController> weak = self();
    CloudManager::sharedInstance().asyncRequestGetChildSummaryDetailByChildId(m_weekTime, childId,
        [weak, hud, serial](std::shared_ptr<WeekSummary> summary, CMErrorPtr) {
            // The hud is hidden before the serial check, so that a dropped reply still removes the
            // indicator of its own load.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            // A reply to a load that a later week or child switch replaced
            // is dropped: the screen shows only what it last asked for.
            if (!screen || serial != screen->m_loadSerial)
                return;
            screen->summaryArrived(std::move(summary));
        });
}

std::shared_ptr<WeekSummary> WeekSummaryLiveStatusViewController::initWeekSummmayModel() const
{
    auto blank = std::make_shared<WeekSummary>();
    if (m_currentChildModel) {
        blank->classId = m_currentChildModel->classId;
        blank->childId = m_currentChildModel->childId;
    }
    blank->weekTime = static_cast<int64_t>(DateHelper::changeTime(m_weekTime));
    blank->weekDetail = WeekSummary::newWeekDetail();
    return blank;
}

void WeekSummaryLiveStatusViewController::summaryArrived(std::shared_ptr<WeekSummary> summary)
{
    if (!summary) {
        // A failed load is not shown as a week: the rows stay unrated and
        // nothing can be submitted.
        m_loadFailed = true;
        m_model = initWeekSummmayModel();
        m_starArray.clear();
        // Seven empty notes rather than an empty list: with an empty m_despArray the aspect rows
        // would have height 0 and vanish.
        m_despArray.assign(kWeekSummaryAspects, std::string());
        setSubmitEnabled(false);
        tableView()->reloadData();
        return;
    }
    m_loadFailed = false;
    m_model = summary;
    // The submit state is taken from the reply itself, before a record without a valid child id is
    // replaced by the blank one.
    checkSubmitBtnEnable();
    if (m_model->childId <= 0)
        m_model = initWeekSummmayModel();
    // Works on the final m_model, so a blank record fills the stars and notes as well.
    initStarAndDespWithWeekSummary(*m_model);
    // A byTeacher below 1 means that no teacher has written for this week; the note about it fades
    // after half a second.
    if (m_model->byTeacher < 1) {
        auto navigation = navigationController();
        auto note = HudHelper::showMessag(kNoSummaryText, navigation ? navigation->view() : view());
        if (note)
            note->hide(true, 0.5);
    }
    tableView()->reloadData();
}

// Rebuilds both row arrays from the record. Ratings are kept as text and turned back into numbers
// when a cell is filled.
void WeekSummaryLiveStatusViewController::initStarAndDespWithWeekSummary(const WeekSummary& summary)
{
    m_starArray.clear();
    for (int64_t stars : weekSummaryStars(summary.weekDetail))
        m_starArray.push_back(std::to_string(stars));
    const auto texts = WeekSummaryDesp::despWithText(summary.weekDesp).texts();
    m_despArray.assign(texts.begin(), texts.end());
}

// Without a bar item the answer is false, and setSubmitEnabled does nothing.
bool WeekSummaryLiveStatusViewController::isSubmitEnabled() const
{
    auto item = navigationItem().rightBarButtonItem();
    return item && item->isEnabled();
}

void WeekSummaryLiveStatusViewController::setSubmitEnabled(bool enabled)
{
    if (auto item = navigationItem().rightBarButtonItem())
        item->setEnabled(enabled);
}

void WeekSummaryLiveStatusViewController::checkSubmitBtnEnable()
{
    // A reply can be sent only once and only to a teacher's comment: byParent must still be unset,
    // and the teacher's id and text must both be there.
    setSubmitEnabled(m_model && m_model->byParent <= 0 && !m_model->teacherSaid.empty() && m_model->byTeacher > 0);
}

// Gives an empty note for rows beyond the array, as before the first reply, when m_despArray has
// no entries.
std::string WeekSummaryLiveStatusViewController::note(size_t row) const
{
    return row < m_despArray.size() ? m_despArray[row] : std::string();
}

// MARK: - Table

int64_t WeekSummaryLiveStatusViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    // Rows 0 to 6 are the aspects and row 7 is the teacher's comment. Row 8, the parent's reply,
    // exists only when a teacher has written.
    return m_model && m_model->byTeacher > 0 ? 9 : 8;
}

// Before the first reply the aspect rows are 0 high, so no unrated rows flash up while loading.
// Comment rows are sized by their text, taken as empty while there is no model.
double WeekSummaryLiveStatusViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    const auto row = indexPath.row;
    if (row < 7)
        return m_despArray.empty() ? 0 : WSLiveStatusCell::heightWSLiveStatusCell(note(static_cast<size_t>(row)));
    if (row == 7)
        return WSLiveStatusCommentCell::heightForCellWithModel(m_model ? m_model->teacherSaid : std::string());
    return WSLiveStatusCommentCell::heightForCellWithModel(m_model ? m_model->parentSaid : std::string());
}

std::shared_ptr<UITableViewCell> WeekSummaryLiveStatusViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    const auto row = indexPath.row;
    const int64_t byParent = m_model ? m_model->byParent : 0;
    if (row < 7) {
        auto cell = WSLiveStatusCell::cellWithTableView(table);
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        cell->setTag(row);
        const auto index = static_cast<size_t>(row);
        // After a failed load m_starArray is empty and the default is passed on, but the lines
        // below hide it.
        const int64_t stars = index < m_starArray.size() ? leadingInteger(m_starArray[index]) : kDefaultWeekRating;
        // The hidden state is set on every pass, not just after a failure, because a reused cell
        // keeps what its last row left behind.
        cell->setInfoForControl(kTitleArray[index], stars, note(index), false, byParent);
        // Without a record there is no rating to show.
        cell->ratingControl()->setHidden(m_loadFailed);
        if (m_loadFailed)
            cell->starTextLable()->setText("");
        return cell;
    }
    auto cell = WSLiveStatusCommentCell::cellWithTableView(table);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    if (row == 7) {
        // Comment cells are shared by rows 7 and 8, so one that last served the reply would
        // otherwise still write into parentSaid.
        cell->commentTextDidEndBlock = nullptr;
        cell->setInfoForControl(m_model ? m_model->byTeacherName : std::string(), m_model ? m_model->teacherSaid : std::string(), false,
            byParent);
        return cell;
    }
    std::weak_ptr<WeekSummaryLiveStatusViewController> weak = self();
    // The cell is given a weak reference, as the screen owns the table and the table its cells.
    cell->commentTextDidEndBlock = [weak](const std::string& text) {
        if (auto screen = weak.lock())
            screen->replyTextDidEnd(text);
    };
    cell->setInfoForControl(m_model ? m_model->byParentName : std::string(), m_model ? m_model->parentSaid : std::string(), true,
        byParent);
    return cell;
}

// Stores the reply in m_model, which is where submit and the table read it. Length is counted in
// UTF-16 units, so an emoji outside the basic plane counts as two; a text of exactly kReplyLimit
// units is still taken whole.
void WeekSummaryLiveStatusViewController::replyTextDidEnd(const std::string& text)
{
    if (!m_model)
        return;
    if (platform::utf16Length(text) > kReplyLimit) {
        HudHelper::showError("文本过长", nullptr, 1);
        m_model->parentSaid = cutToUtf16Units(text, kReplyLimit) + "...";
        return;
    }
    m_model->parentSaid = text;
}

// MARK: - Submitting

void WeekSummaryLiveStatusViewController::submit()
{
    // Editing ends first so that a reply still being typed can reach parentSaid through
    // replyTextDidEnd before the check for an empty one.
    view()->endEditing(true);
    // After a failed load m_model is only a blank record, which must not be sent.
    if (!m_model || m_loadFailed)
        return;
    if (m_model->parentSaid.empty()) {
        HudHelper::showError("添加回复内容", view(), 1);
        return;
    }
    // The record asked about is the one sent, whatever loads meanwhile.
    auto record = m_model;
    // Read now together with the record, so that switching the child while the alert is open does
    // not change the recipient.
    const int64_t childId = m_currentChildModel ? m_currentChildModel->childId : 0;
    std::weak_ptr<WeekSummaryLiveStatusViewController> weak = self();
    auto alert = platform::CustomAlertView::make(std::nullopt, std::string("提交给老师?"), std::string("取消"), std::string("确定"),
        [weak, record, childId](bool, long index) {
            auto screen = weak.lock();
            // Index 1 is the confirm button, the second of the two titles; cancelling leaves the
            // record untouched.
            if (!screen || index != 1)
                return;
            record->status = 2;
            if (auto account = CloudManager::sharedInstance().currentAccount(); account && account->userProfile)
                record->byParent = account->userProfile->userId;
            // resize works on a copy and makes sure there is one note per aspect, adding empty
            // ones if needed.
            std::vector<std::string> notes = screen->m_despArray;
            notes.resize(kWeekSummaryAspects);
            record->weekDesp = keyValues(WeekSummaryDesp::despWithTexts(notes)).dump(2);
            auto navigation = screen->navigationController();
            auto hud = HudHelper::showMessag("", navigation ? navigation->view() : screen->view());
            CloudManager::sharedInstance().asyncSubmitReplyForWeekSummaryWithText(*record, childId,
                [weak, hud](bool success, CMErrorPtr) {
                    // Success locks the button against a second reply, and a failure opens it
                    // again for another try.
                    if (auto later = weak.lock())
                        later->setSubmitEnabled(!success);
                    if (hud) {
                        hud->setMode(platform::ProgressHUDMode::Text);
                        hud->setLabelText(success ? "提交成功" : "提交失败");
                        hud->hide(true, 1);
                    }
                });
        });
    alert->show();
}

// MARK: - Weeks, rules and history

void WeekSummaryLiveStatusViewController::moveWeek(int64_t weeks)
{
    // A step of -1 takes 604,800 seconds off and keeps the weekday and time of day in UTC. The
    // header has to be told separately because loadData only fetches the record.
    m_weekTime += kWeek * weeks;
    m_tableViewHeader->setWeekTime(m_weekTime);
    loadData();
}

void WeekSummaryLiveStatusViewController::wSLiveStatusHeaderSelectLastWeekDidClicked(WSLiveStatusHeader&)
{
    moveWeek(-1);
}

void WeekSummaryLiveStatusViewController::wSLiveStatusHeaderSelectNextWeekDidClicked(WSLiveStatusHeader&)
{
    moveWeek(1);
}

void WeekSummaryLiveStatusViewController::wSLiveStatusHeaderEvaluationRulesDidClicked(WSLiveStatusHeader&)
{
    auto address = webHostAddressWithPath(kRulesPath);
    // With no valid address or no navigation controller the tap does nothing.
    if (address && navigationController())
        navigationController()->pushViewController(MyWebViewController::initWithAddress(*address), true);
}

// Used only when m_isShowHistoryBtn is set. The footer has a fixed height of 50 and holds the
// button with 10 above and below.
void WeekSummaryLiveStatusViewController::addParentHistoryFootView()
{
    const double width = platform::UIScreen::mainScreen().bounds().width();
    auto footer = UIView::make<UIView>(CGRect(0, 0, width, 50));
    footer->setBackgroundColor(UIColor::rgb(223, 223, 223));
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    // Half the button's width is taken off the middle: on a screen 320 wide it runs from 100 to
    // 220.
    button->setFrame(CGRect(width / 2 - 60, 10, 120, 30));
    button->setTitle(std::string("查看历史"), UIControlStateNormal);
    button->setTitleColor(kAccentColor, UIControlStateNormal);
    button->setTitleFont(UIFont::systemFontOfSize(15));
    std::weak_ptr<WeekSummaryLiveStatusViewController> weak = self();
    button->addTarget([weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->historybtnClick();
    }, UIControlEventTouchUpInside);
    footer->addSubview(button);
    tableView()->setTableFooterView(footer);
}

// Opens the list for the child shown at the moment of the tap, not the one the screen was opened
// with. The ids are set before the push because the list loads its first page in viewDidLoad.
void WeekSummaryLiveStatusViewController::historybtnClick()
{
    auto history = std::make_shared<WeekSummaryParentsViewController>();
    history->setChildId(m_currentChildModel ? m_currentChildModel->childId : 0);
    history->setCurrentClassId(m_currentChildModel ? m_currentChildModel->classId : 0);
    if (auto navigation = navigationController())
        navigation->pushViewController(history, true);
}

}
