/*
 * Runs a picker of row wheels fed by a data source and a delegate, and a date picker that holds a
 * single moment. Wheels load lazily: the first layout or selection runs reloadAllComponents, which
 * sizes the wheel list and reloads each wheel. Reloads, selection changes and layout meet in
 * tileWheel, which keeps views for the rows near the selected one and recycles the others. The
 * date picker has no wheels here; its date passes through clampDate when it is set or a limit
 * changes, and spinTo sends the event.
 */
#include "platform/ui/picker_view.h"

#include "platform/ui/label.h"

#include <algorithm>
#include <ctime>

namespace sprout::platform {

namespace {

// Rows shown on either side of the selected one.
constexpr int64_t kPickerRowsAround = 2;

}

UIPickerView::UIPickerView(const CGRect& frame)
    : UIView(frame)
{
}

void UIPickerView::loadIfNeeded()
{
    if (!m_loaded)
        reloadAllComponents();
}

int64_t UIPickerView::numberOfRowsInComponent(int64_t component) const
{
    if (component < 0 || component >= numberOfComponents())
        return 0;
    return m_wheels[static_cast<size_t>(component)].rows;
}

CGSize UIPickerView::rowSizeForComponent(int64_t component)
{
    loadIfNeeded();
    auto delegate = m_delegate.lock();
    double width = delegate ? delegate->pickerViewWidthForComponent(*this, component) : 0;
    // A width of 0 or less means an even share: two wheels in a 320 wide picker get 160 each. The
    // lower bound of 1 avoids dividing by zero when there are no wheels.
    if (width <= 0)
        width = frame().width() / static_cast<double>(std::max<int64_t>(1, numberOfComponents()));
    double height = delegate ? delegate->pickerViewRowHeightForComponent(*this, component) : 32;
    return { width, height };
}

void UIPickerView::reloadAllComponents()
{
    auto dataSource = m_dataSource.lock();
    int64_t count = dataSource ? std::max<int64_t>(0, dataSource->numberOfComponentsInPickerView(*this)) : 0;
    // The old wheels are kept aside so that selections carry over by index and their row views can
    // still be taken out of the view tree.
    std::vector<Wheel> old = std::move(m_wheels);
    m_wheels.clear();
    m_wheels.resize(static_cast<size_t>(count));
    for (size_t c = 0; c < old.size() && c < m_wheels.size(); ++c)
        m_wheels[c].selected = old[c].selected;
    for (auto& wheel : old)
        for (auto& [row, view] : wheel.visible)
            view->removeFromSuperview();
    // Set before the loop, because reloadComponent calls back into this method while the flag is
    // false and the two would recurse without end.
    m_loaded = true;
    for (int64_t c = 0; c < count; ++c)
        reloadComponent(c);
}

void UIPickerView::reloadComponent(int64_t component)
{
    if (!m_loaded) {
        reloadAllComponents();
        return;
    }
    if (component < 0 || component >= numberOfComponents())
        return;
    auto dataSource = m_dataSource.lock();
    Wheel& wheel = m_wheels[static_cast<size_t>(component)];
    wheel.rows = dataSource ? std::max<int64_t>(0, dataSource->pickerViewNumberOfRowsInComponent(*this, component)) : 0;
    // A new wheel starts at -1 and is clamped to row 0; a selection of 8 with 5 rows left becomes
    // 4; an empty wheel goes back to -1.
    wheel.selected = wheel.rows == 0 ? -1 : std::clamp<int64_t>(wheel.selected, 0, wheel.rows - 1);
    // Every row view is asked for again.
    for (auto& [row, view] : wheel.visible) {
        // The views go to the reuse list, so the tiling below can offer them again for the new
        // rows.
        view->removeFromSuperview();
        wheel.reusable.push_back(view);
    }
    wheel.visible.clear();
    tileWheel(component);
}

int64_t UIPickerView::selectedRowInComponent(int64_t component) const
{
    if (component < 0 || component >= numberOfComponents())
        return -1;
    return m_wheels[static_cast<size_t>(component)].selected;
}

void UIPickerView::selectRow(int64_t row, int64_t component, bool)
{
    loadIfNeeded();
    if (row < 0 || row >= numberOfRowsInComponent(component))
        return;
    m_wheels[static_cast<size_t>(component)].selected = row;
    tileWheel(component);
}

bool UIPickerView::spin(int64_t component, int64_t row)
{
    loadIfNeeded();
    if (!isReachable() || row < 0 || row >= numberOfRowsInComponent(component))
        return false;
    // The delegate may drop the last reference to the picker, so it is held until the call
    // returns.
    std::shared_ptr<UIView> keep = shared_from_this();
    selectRow(row, component, true);
    // The delegate is told even when the row was already selected.
    if (auto delegate = m_delegate.lock())
        delegate->pickerViewDidSelectRow(*this, row, component);
    return true;
}

std::shared_ptr<UIView> UIPickerView::viewForRow(int64_t row, int64_t component) const
{
    if (component < 0 || component >= numberOfComponents())
        return nullptr;
    const auto& visible = m_wheels[static_cast<size_t>(component)].visible;
    auto it = visible.find(row);
    return it == visible.end() ? nullptr : it->second;
}

std::string UIPickerView::selectedTitle(int64_t component)
{
    loadIfNeeded();
    // The text is read from the row's view, so a view supplied by the delegate counts too; an
    // empty wheel has no view for row -1 and gives an empty string.
    auto view = viewForRow(selectedRowInComponent(component), component);
    return view ? view->displayedText() : std::string();
}

// The delegate's own view comes first. Without one the row falls back to a label, recycling the
// offered view if it is a UILabel and otherwise letting it go.
std::shared_ptr<UIView> UIPickerView::makeRowView(int64_t row, int64_t component, std::shared_ptr<UIView> reusing)
{
    auto delegate = m_delegate.lock();
    if (delegate)
        if (auto view = delegate->pickerViewViewForRow(*this, row, component, reusing))
            return view;
    auto label = std::dynamic_pointer_cast<UILabel>(reusing);
    if (!label)
        label = std::make_shared<UILabel>();
    label->setTextAlignment(NSTextAlignment::Center);
    label->setText(delegate ? delegate->pickerViewTitleForRow(*this, row, component).value_or("") : "");
    return label;
}

void UIPickerView::tileWheel(int64_t component)
{
    Wheel& wheel = m_wheels[static_cast<size_t>(component)];
    int64_t first = std::max<int64_t>(0, wheel.selected - kPickerRowsAround);
    // With 10 rows, selecting 0 shows rows 0 to 2 and selecting 9 shows 7 to 9. An empty wheel
    // gets 0 to -1, a range that holds no row, so its old views are removed and none are made.
    int64_t last = wheel.selected < 0 ? -1 : std::min(wheel.rows - 1, wheel.selected + kPickerRowsAround);
    for (auto it = wheel.visible.begin(); it != wheel.visible.end();) {
        if (it->first >= first && it->first <= last) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        wheel.reusable.push_back(it->second);
        it = wheel.visible.erase(it);
    }
    CGSize size = rowSizeForComponent(component);
    // The wheel starts where the widths of the wheels before it end.
    double x = 0;
    for (int64_t c = 0; c < component; ++c)
        x += rowSizeForComponent(c).width;
    double middle = (frame().height() - size.height) / 2;
    for (int64_t row = first; row <= last; ++row) {
        // The lookup inserts a null entry for a row not yet shown, and the reference lets it be
        // filled in place.
        auto& view = wheel.visible[row];
        if (!view) {
            std::shared_ptr<UIView> reusing;
            if (!wheel.reusable.empty()) {
                reusing = wheel.reusable.back();
                wheel.reusable.pop_back();
            }
            view = makeRowView(row, component, reusing);
            addSubview(view);
        }
        // The selected row sits in the vertical middle. With height 216 and rows of 32, it starts
        // at 92, the row two above at 28 and the row two below at 156.
        view->setFrame({ x, middle + static_cast<double>(row - wheel.selected) * size.height, size.width, size.height });
    }
}

void UIPickerView::layoutSubviews()
{
    loadIfNeeded();
    for (int64_t c = 0; c < numberOfComponents(); ++c)
        tileWheel(c);
}

std::string UIPickerView::describe() const
{
    // Being const, this cannot load the wheels, so before the first load no rows are listed.
    std::string line = UIView::describe() + " selected:";
    for (int64_t c = 0; c < numberOfComponents(); ++c) {
        int64_t row = selectedRowInComponent(c);
        line.append(" ").append(std::to_string(row));
        if (auto view = viewForRow(row, c); view && !view->displayedText().empty())
            line.append("\"").append(view->displayedText()).append("\"");
    }
    return line;
}

// Starts at the current time with the seconds cut off.
UIDatePicker::UIDatePicker(const CGRect& frame)
    : UIControl(frame)
    , m_date(std::chrono::time_point_cast<std::chrono::minutes>(std::chrono::system_clock::now()))
{
}

// Rounds first and applies the limits after, so a limit wins over the interval: with interval 15
// and a minimum of 10:07, 10:10 rounds to 10:00 and ends at 10:07. If the limits cross, the
// maximum is applied last and holds.
UIDatePicker::Date UIDatePicker::clampDate(Date date) const
{
    if (m_mode != UIDatePickerMode::Date && m_minuteInterval > 1) {
        // Floor and the added 60 keep times before 1970 rounding towards the earlier multiple:
        // minute -7 counts as 53 within its hour, 8 past a multiple of 15, and becomes -15.
        auto minutes = std::chrono::floor<std::chrono::minutes>(date.time_since_epoch()).count();
        // Rounded within the hour, as the minute wheel shows only multiples.
        minutes -= ((minutes % 60) + 60) % 60 % m_minuteInterval;
        date = Date(std::chrono::minutes(minutes));
    }
    if (m_minimumDate && date < *m_minimumDate)
        date = *m_minimumDate;
    if (m_maximumDate && date > *m_maximumDate)
        date = *m_maximumDate;
    return date;
}

void UIDatePicker::setDate(Date date, bool)
{
    m_date = clampDate(date);
}

void UIDatePicker::setMinimumDate(std::optional<Date> date)
{
    m_minimumDate = date;
    // A new limit moves the current date at once and sends no event; lifting the limit later does
    // not bring the earlier date back.
    m_date = clampDate(m_date);
}

void UIDatePicker::setMaximumDate(std::optional<Date> date)
{
    m_maximumDate = date;
    m_date = clampDate(m_date);
}

void UIDatePicker::setMinuteInterval(int minutes)
{
    if (minutes >= 1 && minutes <= 30 && 60 % minutes == 0)
        m_minuteInterval = minutes;
}

void UIDatePicker::setCountDownDuration(double seconds)
{
    // Held to at most 23 hours 59 minutes, which is 86340 seconds.
    m_countDownDuration = std::clamp(seconds, 0.0, 23 * 3600.0 + 59 * 60.0);
}

bool UIDatePicker::spinTo(Date date)
{
    if (!isEnabled() || !isReachable())
        return false;
    // An action may release the picker, so it is held until the event has been sent.
    std::shared_ptr<UIView> keep = shared_from_this();
    Date before = m_date;
    setDate(date);
    // Compared after clamping, so a spin that rounds back to the same date sends nothing yet still
    // returns true.
    if (m_date != before)
        sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
}

std::string UIDatePicker::describe() const
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(m_date);
    std::tm local {};
    // Shown in the device's time zone; localtime_r fills the local struct instead of a shared
    // static one.
    localtime_r(&seconds, &local);
    char text[32];
    // The count-down mode prints date and time like the combined mode, not the duration.
    const char* format = m_mode == UIDatePickerMode::Date ? "%Y-%m-%d" : (m_mode == UIDatePickerMode::Time ? "%H:%M" : "%Y-%m-%d %H:%M");
    std::strftime(text, sizeof text, format, &local);
    return UIView::describe() + " date=" + text + describeState();
}

}
