/*
 * Shows a week's menu one day at a time: the first class moment of a reply is parsed into days,
 * the segmented control picks a day key, and the table lists that day's meals. viewDidLoad builds
 * the segments, header and cell registration before it calls loadData, since the reply handler
 * works on those widgets. Taps, swipes and the opening selection all end in findCurrentModel,
 * which sets m_currentModel and reloads the table. The table callbacks read their rows through
 * meals(), so count, heights and cells agree on one day.
 */
#include "app/features/members_attendance/recipes_view_controller.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/json_mapper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sprout {

namespace {

// Compared as whole strings with a day's Week, so these must match the menu data's wording, not
// the shorter segment titles such as "周六".
constexpr const char* kSaturday = "星期六";
constexpr const char* kSunday = "星期日";

}

std::vector<std::shared_ptr<RecipeProfile>> recipeWeekFromText(std::string_view content)
{
    std::vector<std::shared_ptr<RecipeProfile>> week;
    // The third argument turns parse exceptions off: malformed text comes back as a discarded
    // value, which the next test catches.
    auto parsed = nlohmann::json::parse(content, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return week;
    // Entries that are not objects or fail to map are dropped, so the result holds no null.
    // recipeWeekHasWeekendDishes relies on that, as it dereferences each day unchecked.
    for (const auto& day : parsed)
        if (day.is_object())
            if (auto profile = objectWithKeyValues<RecipeProfile>(day))
                week.push_back(profile);
    return week;
}

bool recipeWeekHasWeekendDishes(const std::vector<std::shared_ptr<RecipeProfile>>& week)
{
    // A weekend day listed with no meals does not count, so such a week stays at five segments.
    return std::any_of(week.begin(), week.end(), [](const std::shared_ptr<RecipeProfile>& day) {
        return (day->Week == kSaturday || day->Week == kSunday) && !day->recipes.empty();
    });
}

// MARK: - RecipesTableViewCell

RecipesTableViewCell::RecipesTableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : LMTableViewCell(style, std::move(reuseIdentifier))
{
}

void RecipesTableViewCell::initialize()
{
    m_titleLabel = UIView::make<UILabel>();
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(16));
    m_titleLabel->setTextColor(kOrangeColor);
    m_contentLabel = UIView::make<UILabel>();
    m_contentLabel->setFont(UIFont::systemFontOfSize(14));
    // Zero lifts the line limit, letting the dishes wrap over the height that
    // heightForCellWithModel reserved.
    m_contentLabel->setNumberOfLines(0);
    contentView()->addSubview(m_titleLabel);
    contentView()->addSubview(m_contentLabel);
}

void RecipesTableViewCell::configureModel(const std::shared_ptr<void>& model)
{
    // The cast is unchecked, so callers must pass a Recipe or null. Null blanks both labels, which
    // keeps a reused cell from showing its former meal.
    auto recipe = std::static_pointer_cast<Recipe>(model);
    m_titleLabel->setText(recipe ? recipe->Type : std::string());
    m_contentLabel->setText(recipe ? recipe->Content : std::string());
    setNeedsLayout();
}

void RecipesTableViewCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // Clamped because a cell laid out before it has a size would otherwise get a negative width.
    const double width = std::max(0.0, bounds.width() - 20);
    m_titleLabel->setFrame(CGRect(10, 10, width, 15));
    m_contentLabel->setFrame(CGRect(10, 30, width, std::max(0.0, bounds.height() - 30 - 10)));
}

// Font size 14 and the 20 points of side margin must match initialize and layoutSubviews, or text
// is cut off. The 45 covers 30 above the dishes, 10 below and 5 spare: text 34 high gives a row of
// 79, whose content label is 79 - 40 = 39 high.
double RecipesTableViewCell::heightForCellWithModel(const std::shared_ptr<Recipe>& recipe)
{
    const auto width = static_cast<float>(platform::UIScreen::mainScreen().bounds().width() - 20);
    return MyHelper::textFrameWithString(recipe ? recipe->Content : std::string(), width, 14).height + 45;
}

// MARK: - RecipesViewController

std::shared_ptr<RecipesViewController> RecipesViewController::self()
{
    return std::static_pointer_cast<RecipesViewController>(shared_from_this());
}

void RecipesViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    setPageName(kTitle);
    // The scene's five weekday segments, as its layout gives them.
    const double width = platform::UIScreen::mainScreen().bounds().width();
    m_segMentControl = std::make_shared<platform::UISegmentedControl>(std::vector<std::string> { "周一", "周二", "周三", "周四", "周五" });
    m_segMentControl->setFrame(CGRect(10, 8, width - 20, 30));
    // The control is owned by this screen and holds the handler, so a strong pointer here would
    // keep both alive for good.
    std::weak_ptr<RecipesViewController> weak = self();
    m_segMentControl->addTarget([weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->segClick();
    }, UIControlEventValueChanged);
    auto header = UIView::make<UIView>(CGRect(0, 0, width, 46));
    header->addSubview(m_segMentControl);
    tableView()->setTableHeaderView(header);
    tableView()->setTableFooterView(UIView::make<UIView>());
    tableView()->registerClass(
        [](const std::string& identifier) -> std::shared_ptr<UITableViewCell> {
            return LMTableViewCell::create<RecipesTableViewCell>(UITableViewCellStyle::Default, identifier);
        },
        RecipesTableViewCell::kReuseIdentifier);
    CloudManager::sharedInstance().resetClassGroupMenuTipCount(5);
    loadData();
    navigationItem().setRightBarButtonItem(nullptr);
}

void RecipesViewController::loadData()
{
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<RecipesViewController> weak = self();
    // The screen is held weakly so that a pending request does not prolong its life, while the HUD
    // is held strongly so it can still be hidden after the screen has gone. The error is ignored;
    // momentsArrived judges by the records alone.
    CloudManager::sharedInstance().asyncRequestClassMomentProfileWithClassMomentType(3, 0,
        [weak, hud](OptionalRecordList<ClassMomentProfile> moments, CMErrorPtr) {
            if (auto screen = weak.lock())
                screen->momentsArrived(moments, hud);
            else if (hud)
                hud->hide(true);
        });
}

void RecipesViewController::momentsArrived(const OptionalRecordList<ClassMomentProfile>& moments,
    const std::shared_ptr<platform::ProgressHUD>& hud)
{
    // Without a usable first record the spinner becomes a short text that hides itself, and the
    // days and selection already shown stay as they were.
    if (!moments || moments->empty() || !moments->front()) {
        if (hud) {
            hud->setMode(platform::ProgressHUDMode::Text);
            hud->setLabelText(kEmptyText);
            hud->setMargin(10);
            hud->hide(true, 2);
        }
        return;
    }
    m_profile = moments->front();
    m_dataSource = recipeWeekFromText(m_profile->content);
    // Recognizers are added once. A second loadData would otherwise add another pair, and one
    // swipe would then move two days.
    if (!m_swipesAdded) {
        m_swipesAdded = true;
        std::weak_ptr<RecipesViewController> weak = self();
        auto left = std::make_shared<UISwipeGestureRecognizer>([weak](platform::UIGestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->swipeLeft();
        });
        left->direction = platform::UISwipeGestureRecognizerDirectionLeft;
        auto right = std::make_shared<UISwipeGestureRecognizer>([weak](platform::UIGestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->swipeRight();
        });
        right->direction = platform::UISwipeGestureRecognizerDirectionRight;
        tableView()->addGestureRecognizer(left);
        tableView()->addGestureRecognizer(right);
    }
    int64_t today = 1;
    // The segment count must be settled before showSegment, which wraps its index by that count.
    // Testing for exactly 5 keeps a repeated load from inserting the weekend twice.
    if (recipeWeekHasWeekendDishes(m_dataSource)) {
        if (m_segMentControl->numberOfSegments() == 5) {
            m_segMentControl->insertSegmentWithTitle("周六", 5, false);
            m_segMentControl->insertSegmentWithTitle("周日", 6, false);
        }
        // The first key is read as a day number counted from 1, so "3" selects index 2. An empty
        // result leaves today at 1, the first segment.
        auto day = DateHelper::getCurrentWeekDayIncludeWeekend();
        if (!day.empty())
            today = std::stoll(day.begin()->first);
    } else {
        // Index 6 has to go first: with seven segments, removing index 5 first would leave six,
        // the test for more than 6 would fail, and one weekend segment would remain.
        if (m_segMentControl->numberOfSegments() > 6)
            m_segMentControl->removeSegmentAtIndex(6, false);
        if (m_segMentControl->numberOfSegments() > 5)
            m_segMentControl->removeSegmentAtIndex(5, false);
        auto day = DateHelper::getCurrentWeekDay();
        if (!day.empty())
            today = std::stoll(day.begin()->first);
    }
    showSegment(today - 1);
    if (hud)
        hud->hide(true);
}

void RecipesViewController::showSegment(int64_t index)
{
    const int64_t count = m_segMentControl->numberOfSegments();
    if (count <= 0)
        return;
    // In C++ the remainder keeps the sign of the dividend, hence the added count. With five
    // segments, -1 becomes (-1 + 5) % 5 = 4, the last day, and 5 becomes 0, the first.
    index = ((index % count) + count) % count;
    m_segMentControl->setSelectedSegmentIndex(index);
    // Looks the day up directly rather than counting on the control to report a selection made in
    // code.
    findCurrentModel(DateHelper::getWeekDayKeyInSegment(index).value_or(""));
}

void RecipesViewController::findCurrentModel(const std::string& key)
{
    // Cleared first so that a day missing from the menu gives an empty table, not the previous
    // day's meals. If two days share a key, the first wins.
    m_currentModel = nullptr;
    for (const auto& day : m_dataSource)
        if (day && day->Week == key) {
            m_currentModel = day;
            break;
        }
    tableView()->reloadData();
}

void RecipesViewController::segClick()
{
    // The control has already moved its selection when this runs, so only the lookup is left to
    // do.
    findCurrentModel(DateHelper::getWeekDayKeyInSegment(m_segMentControl->selectedSegmentIndex()).value_or(""));
}

void RecipesViewController::swipeLeft()
{
    showSegment(m_segMentControl->selectedSegmentIndex() + 1);
}

void RecipesViewController::swipeRight()
{
    showSegment(m_segMentControl->selectedSegmentIndex() - 1);
}

const std::vector<std::shared_ptr<Recipe>>* RecipesViewController::meals() const
{
    // Points into the current day, so it is good only until m_currentModel changes; each table
    // callback fetches it anew.
    return m_currentModel ? &m_currentModel->recipes : nullptr;
}

int64_t RecipesViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    const auto* list = meals();
    return list ? static_cast<int64_t>(list->size()) : 0;
}

double RecipesViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    const auto* list = meals();
    // A negative row turns into a huge unsigned value, so the one comparison with size() rejects
    // it as well as a row past the end. Either is measured as a null recipe.
    const auto row = static_cast<size_t>(indexPath.row);
    return RecipesTableViewCell::heightForCellWithModel(list && row < list->size() ? (*list)[row] : nullptr);
}

std::shared_ptr<UITableViewCell> RecipesViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // The cast gives null for a missing cell or one of another class, and a new cell is then made
    // in its place.
    auto cell = std::dynamic_pointer_cast<RecipesTableViewCell>(
        table.dequeueReusableCellWithIdentifier(RecipesTableViewCell::kReuseIdentifier, indexPath));
    if (!cell)
        cell = LMTableViewCell::create<RecipesTableViewCell>(UITableViewCellStyle::Default, std::string(RecipesTableViewCell::kReuseIdentifier));
    const auto* list = meals();
    const auto row = static_cast<size_t>(indexPath.row);
    cell->configureModel(list && row < list->size() ? (*list)[row] : nullptr);
    return cell;
}

}
