/*
 * Shows a date and time as wheels and reports the chosen moment as texts, through a block and a
 * delegate. Lists of row texts (m_lists) and chosen rows (m_indexes) are both indexed by
 * Component, from year to minute, whatever the style; the style decides which of them get a wheel.
 * Drawing runs build, which fills the lists, reads the limits and sets the starting rows. After
 * that a turned wheel goes through pickerViewDidSelectRow, which updates the rows, to
 * playTheDelegate, which pulls the moment back inside the limits and reports it.
 */
#include "kit/tamu_date_picker.h"

#include "kit/local_date_text.h"

#include "platform/ui/screen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace sprout {

using namespace platform;

namespace {

// Twelve digits without separators: the date model cuts its fields out by position, and
// playTheDelegate parses the five joined texts with the same pattern.
constexpr const char* kTamuPattern = "yyyyMMddHHmm";
constexpr double kTamuMinWidth = 320;
constexpr double kTamuMinHeight = 216;
constexpr double kTamuFontSize = 18;

using TamuComponent = TamuDatePicker::Component;

// Three parallel lists with one entry per wheel, left to right; a new style has to fill all three
// to the same length.
struct TamuStyle {
    std::vector<TamuComponent> components;
    std::vector<double> widths;
    std::vector<double> labelXs;
};

TamuStyle tamuStyle(int32_t style)
{
    using C = TamuComponent;
    switch (style) {
    case 0:
        return { { C::Year, C::Month, C::Day, C::Hour, C::Minute }, { 70, 50, 50, 50, 50 }, { 80, 135, 190, 245, 300 } };
    case 1:
        return { { C::Year, C::Month, C::Day }, { 70, 100, 50 }, { 120, 200, 270 } };
    case 2:
        return { { C::Month, C::Day, C::Hour, C::Minute }, { 70, 60, 60, 60 }, { 90, 160, 230, 285 } };
    case 3: {
        // The unit labels are placed from the middle of the screen and cut to whole points: at
        // width 375, half is 187.5, so they start at 157 and 257.
        double half = UIScreen::mainScreen().bounds().width() / 2;
        return { { C::Hour, C::Minute }, { 100, 100 }, { double(int64_t(half - 30)), double(int64_t(half + 70)) } };
    }
    default:
        // An unknown style has no components, which leaves the picker without wheels or unit
        // labels.
        return {};
    }
}

const char* tamuUnitName(TamuComponent component)
{
    // The order has to match Component, whose value is the index.
    static const char* const names[] = { "年", "月", "日", "时", "分" };
    return names[size_t(component)];
}

std::string tamuTwoDigits(int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}

int64_t tamuNumber(const std::string& text)
{
    // "07" gives 7. Empty text and text with any other character give 0, which the month and
    // weekday checks further on turn away.
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::array<int64_t, 5> tamuModelValues(const TamuDatePicker_DateModel& model)
{
    return { tamuNumber(model.year), tamuNumber(model.month), tamuNumber(model.day), tamuNumber(model.hour),
        tamuNumber(model.minute) };
}

}

TamuDatePicker_DateModel::TamuDatePicker_DateModel(Date date)
{
    std::string text = LocalDateText::format(date, kTamuPattern);
    // The cuts below need all twelve digits; with shorter text the fields keep their initial
    // values. "202403071530" splits into 2024, 03, 07, 15 and 30.
    if (text.size() < 12)
        return;
    year = text.substr(0, 4);
    month = text.substr(4, 2);
    day = text.substr(6, 2);
    hour = text.substr(8, 2);
    minute = text.substr(10, 2);
}

TamuDatePicker::TamuDatePicker(const CGRect& frame)
    : UIView(frame)
{
}

std::shared_ptr<TamuDatePicker> TamuDatePicker::initWithFrame(const CGRect& frame)
{
    auto picker = UIView::make<TamuDatePicker>(frame);
    picker->setBackgroundColor(UIColor::whiteColor());
    // The wheels are built in drawRect, so limits, ScrollToDate and the style can still be set
    // between making the picker and its first drawing.
    picker->setNeedsDisplay();
    return picker;
}

std::shared_ptr<TamuDatePicker> TamuDatePicker::initWithframe(const CGRect& frame, int32_t style, FinishBlock block)
{
    auto picker = initWithFrame(frame);
    picker->m_style = style;
    picker->finishBlock = std::move(block);
    return picker;
}

std::shared_ptr<TamuDatePicker> TamuDatePicker::initWithframe(const CGRect& frame,
    const std::shared_ptr<TamuDatePickerDelegate>& delegate, int32_t style)
{
    auto picker = initWithFrame(frame);
    picker->m_style = style;
    // The delegate is locked at the time of each report, so the caller has to keep it alive; once
    // it is gone, reports to it are skipped.
    picker->m_delegate = delegate;
    return picker;
}

std::vector<TamuDatePicker::Component> TamuDatePicker::components() const
{
    return tamuStyle(m_style).components;
}

// A wheel's position is not its component's number: in style 2 wheel 0 is the month, in style 3 it
// is the hour.
std::optional<TamuDatePicker::Component> TamuDatePicker::componentAt(int64_t wheel) const
{
    auto list = components();
    if (wheel < 0 || wheel >= int64_t(list.size()))
        return std::nullopt;
    return list[size_t(wheel)];
}

int64_t TamuDatePicker::valueOf(Component component, int64_t row) const
{
    // The reverse of the row arithmetic in getNowDate: row 0 is month or day 1, but hour or minute
    // 0. It works from the row alone and does not look at the lists.
    switch (component) {
    case Component::Year:
        return kFirstYear + row;
    case Component::Month:
    case Component::Day:
        return row + 1;
    case Component::Hour:
    case Component::Minute:
        return row;
    }
    return row;
}

std::string TamuDatePicker::currentText(Component component) const
{
    const auto& list = m_lists[size_t(component)];
    int64_t i = m_indexes[size_t(component)];
    return i >= 0 && i < int64_t(list.size()) ? list[size_t(i)] : std::string();
}

int TamuDatePicker::daysInMonth(int year, int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        // 2024 and 2000 have 29 days, 1900 has 28.
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default:
        // Zero marks a month outside 1 to 12 and tells DaysfromYear to leave the day list alone.
        return 0;
    }
}

void TamuDatePicker::DaysfromYear(int year, int month)
{
    int count = daysInMonth(year, month);
    if (count == 0)
        return;
    // Only the list changes here. The chosen day may now lie past its end, so a caller that
    // changes the year or month has to bring the index back in range.
    auto& days = m_lists[size_t(Component::Day)];
    days.clear();
    for (int d = 1; d <= count; ++d)
        days.push_back(tamuTwoDigits(d));
}

std::string TamuDatePicker::getWeekDayWithYear(int year, int month, int day)
{
    static const char* const names[] = { "周日", "周一", "周二", "周三", "周四", "周五", "周六" };
    using namespace std::chrono;
    year_month_day date { std::chrono::year(year), std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day)) };
    // Turns away dates that do not exist, such as 30 February or the zeros that come from empty
    // texts; the weekday is then empty.
    if (!date.ok())
        return {};
    // c_encoding counts from Sunday as 0, which is the order of the names: 29 February 2024 gives
    // 4, "周四".
    return names[weekday(sys_days(date)).c_encoding()];
}

void TamuDatePicker::getNowDate(Date date)
{
    TamuDatePicker_DateModel model(date);
    auto values = tamuModelValues(model);
    // The day list gets the month's length before the day's row is set. For 7 March 15:30 the rows
    // after the year are 2, 6, 15 and 30. The year has to lie between kFirstYear and kLastYear for
    // its row to exist.
    DaysfromYear(int(values[0]), int(values[1]));
    m_indexes = { values[0] - kFirstYear, values[1] - 1, values[2] - 1, values[3], values[4] };
}

void TamuDatePicker::drawRect(const CGRect&)
{
    build();
}

void TamuDatePicker::build()
{
    CGRect f = frame();
    // One side being too small resets both: 400 by 200 becomes 320 by 216, at the same origin.
    if (f.height() < kTamuMinHeight || f.width() < kTamuMinWidth)
        setFrame({ f.origin.x, f.origin.y, kTamuMinWidth, kTamuMinHeight });

    // Drawing can run this more than once, so the lists are emptied first; otherwise their rows
    // would repeat.
    for (auto& list : m_lists)
        list.clear();
    for (int m = 1; m <= 12; ++m)
        m_lists[size_t(Component::Month)].push_back(tamuTwoDigits(m));
    for (int h = 0; h < 24; ++h)
        m_lists[size_t(Component::Hour)].push_back(tamuTwoDigits(h));
    for (int m = 0; m < 60; ++m)
        m_lists[size_t(Component::Minute)].push_back(tamuTwoDigits(m));
    for (int y = kFirstYear; y <= kLastYear; ++y)
        m_lists[size_t(Component::Year)].push_back(std::to_string(y));

    // The default is stored in the public limit itself, because playTheDelegate compares against
    // that, while rowColor uses the model made from it below.
    if (!maxLimitDate)
        maxLimitDate = LocalDateText::parse("204912312359", kTamuPattern);
    if (maxLimitDate)
        m_maxDateModel.emplace(*maxLimitDate);
    if (!minLimitDate)
        minLimitDate = LocalDateText::parse("197001010000", kTamuPattern);
    if (minLimitDate)
        m_minDateModel.emplace(*minLimitDate);

    getNowDate(ScrollToDate.value_or(std::chrono::system_clock::now()));

    // The wheel view is made on the first pass and reused later. shared_from_this needs the picker
    // to be owned by a shared_ptr, as the initWithFrame functions arrange.
    if (!m_pickerView) {
        m_pickerView = UIView::make<UIPickerView>(CGRect(0, 0, frame().width(), frame().height()));
        m_pickerView->setShowsSelectionIndicator(true);
        m_pickerView->setBackgroundColor(UIColor::clearColor());
        auto self = std::static_pointer_cast<TamuDatePicker>(shared_from_this());
        m_pickerView->setDataSource(self);
        m_pickerView->setDelegate(self);
        addSubview(m_pickerView);
    }
    // Reloading comes before selecting, so that the wheels have their current row counts when the
    // rows are chosen.
    m_pickerView->reloadAllComponents();
    auto shown = components();
    for (size_t wheel = 0; wheel < shown.size(); ++wheel)
        m_pickerView->selectRow(m_indexes[size_t(shown[wheel])], int64_t(wheel), false);
    addUnitLabels();
    customBtn();
}

void TamuDatePicker::addUnitLabels()
{
    // Labels from an earlier pass are taken out first, or they would pile up on top of one
    // another.
    for (const auto& label : m_unitLabels)
        label->removeFromSuperview();
    m_unitLabels.clear();
    TamuStyle style = tamuStyle(m_style);
    for (size_t i = 0; i < style.components.size(); ++i) {
        // Top 99 and height 20 put the label's centre at 109, about the middle of a 216-point
        // picker, where the selected row sits.
        auto label = UIView::make<UILabel>(CGRect(style.labelXs[i], 99, 20, 20));
        label->setText(tamuUnitName(style.components[i]));
        label->setTextAlignment(NSTextAlignment::Center);
        label->setFont(UIFont::systemFontOfSize(kTamuFontSize));
        label->setTextColor(UIColor::blackColor());
        label->setBackgroundColor(UIColor::clearColor());
        addSubview(label);
        m_unitLabels.push_back(label);
    }
}

void TamuDatePicker::customBtn()
{
    // The buttons are made once; later drawing passes keep them.
    if (m_buttonsAdded)
        return;
    m_buttonsAdded = true;
    double screenWidth = UIScreen::mainScreen().bounds().width();
    auto self = std::static_pointer_cast<TamuDatePicker>(shared_from_this());
    struct Spec {
        const char* title;
        CGRect frame;
        int64_t tag;
    };
    // The right-hand button is placed from the screen's edge, not the picker's: on a 375-point
    // screen it starts at 325.
    for (const Spec& spec : { Spec { "取消", CGRect(10, 5, 40, 20), kCancelTag },
             Spec { "确定", CGRect(screenWidth - 50, 5, 40, 20), kConfirmTag } }) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(spec.frame);
        button->setTitle(std::string(spec.title), UIControlStateNormal);
        button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
        button->setTag(spec.tag);
        button->addTarget(targetAction(self, &TamuDatePicker::btnClick), UIControlEventTouchUpInside);
        addSubview(button);
    }
}

void TamuDatePicker::btnClick()
{
    // Both buttons lead here and send no texts, with true as the second argument. Chosen values go
    // out earlier, from playTheDelegate, with false.
    if (finishBlock)
        finishBlock(std::nullopt, true);
}

int64_t TamuDatePicker::numberOfComponentsInPickerView(UIPickerView&)
{
    return int64_t(components().size());
}

int64_t TamuDatePicker::pickerViewNumberOfRowsInComponent(UIPickerView&, int64_t wheel)
{
    auto component = componentAt(wheel);
    if (!component)
        return 0;
    // The day wheel always follows the chosen year and month.
    if (*component == Component::Day)
        DaysfromYear(int(valueOf(Component::Year, index(Component::Year))), int(valueOf(Component::Month, index(Component::Month))));
    return int64_t(m_lists[size_t(*component)].size());
}

double TamuDatePicker::pickerViewWidthForComponent(UIPickerView&, int64_t wheel)
{
    TamuStyle style = tamuStyle(m_style);
    return wheel >= 0 && wheel < int64_t(style.widths.size()) ? style.widths[size_t(wheel)] : 0;
}

UIColor TamuDatePicker::rowColor(Component component, int64_t row) const
{
    if (!m_minDateModel || !m_maxDateModel)
        return UIColor::blackColor();
    // A row is judged with the chosen values of the larger units before it; smaller units are left
    // out. With a lower limit of 10 March 2024 and March 2024 chosen, day 09 is red and day 10
    // black, while the year 2024 itself stays black.
    size_t count = size_t(component) + 1;
    std::array<int64_t, 5> chosen {};
    for (size_t i = 0; i + 1 < count; ++i)
        chosen[i] = valueOf(Component(i), m_indexes[i]);
    chosen[count - 1] = valueOf(component, row);
    auto lower = tamuModelValues(*m_minDateModel);
    auto upper = tamuModelValues(*m_maxDateModel);
    auto compare = [count, &chosen](const std::array<int64_t, 5>& limit) {
        // The first unit that differs decides, as in comparing dates. Equal units give 0, so the
        // limits themselves count as allowed.
        for (size_t i = 0; i < count; ++i)
            if (chosen[i] != limit[i])
                return chosen[i] < limit[i] ? -1 : 1;
        return 0;
    };
    return compare(lower) < 0 || compare(upper) > 0 ? UIColor::redColor() : UIColor::blackColor();
}

std::shared_ptr<UIView> TamuDatePicker::pickerViewViewForRow(UIPickerView&, int64_t row, int64_t wheel,
    const std::shared_ptr<UIView>& reusingView)
{
    auto label = std::dynamic_pointer_cast<UILabel>(reusingView);
    if (!label) {
        label = UIView::make<UILabel>();
        label->setTextAlignment(NSTextAlignment::Center);
        label->setFont(UIFont::systemFontOfSize(kTamuFontSize));
    }
    auto component = componentAt(wheel);
    if (!component)
        return label;
    const auto& list = m_lists[size_t(*component)];
    label->setText(row >= 0 && row < int64_t(list.size()) ? list[size_t(row)] : std::string());
    // Text and colour are set on every call, since a reused label still carries those of its
    // former row.
    label->setTextColor(rowColor(*component, row));
    return label;
}

void TamuDatePicker::pickerViewDidSelectRow(UIPickerView& picker, int64_t row, int64_t wheel)
{
    auto component = componentAt(wheel);
    if (!component)
        return;
    // Stored first, because the day list below is worked out from the year and month in m_indexes.
    m_indexes[size_t(*component)] = row;
    if (*component == Component::Year || *component == Component::Month) {
        DaysfromYear(int(valueOf(Component::Year, index(Component::Year))), int(valueOf(Component::Month, index(Component::Month))));
        int64_t last = int64_t(dayArray().size()) - 1;
        // Going from 31 January to February 2023 leaves 28 days, so last is 27 and the day's index
        // drops from 30 to 27, the 28th.
        m_indexes[size_t(Component::Day)] = std::min(m_indexes[size_t(Component::Day)], last);
    }
    // All wheels reload, not just the day: the colours of smaller units depend on the larger ones
    // chosen.
    picker.reloadAllComponents();
    playTheDelegate();
}

void TamuDatePicker::playTheDelegate()
{
    std::string joined;
    // Units without a wheel join in with the rows they got from the starting date or a limit, so
    // an hour and minute picker still yields a full date.
    for (size_t i = 0; i < 5; ++i)
        joined += currentText(Component(i));
    // If the text does not parse, no limit is applied and the texts are reported as they stand.
    auto date = LocalDateText::parse(joined, kTamuPattern);
    std::optional<Date> limit;
    if (date && minLimitDate && *date < *minLimitDate)
        limit = minLimitDate;
    else if (date && maxLimitDate && *date > *maxLimitDate)
        limit = maxLimitDate;
    if (limit) {
        // The rows move to the limit before the texts are read below, so the report carries the
        // corrected moment and not the one the wheel stopped at.
        getNowDate(*limit);
        if (m_pickerView) {
            m_pickerView->reloadAllComponents();
            auto shown = components();
            for (size_t wheel = 0; wheel < shown.size(); ++wheel)
                m_pickerView->selectRow(m_indexes[size_t(shown[wheel])], int64_t(wheel), true);
        }
    }
    Texts texts { currentText(Component::Year), currentText(Component::Month), currentText(Component::Day),
        currentText(Component::Hour), currentText(Component::Minute), {} };
    texts.weekDay = getWeekDayWithYear(int(tamuNumber(texts.year)), int(tamuNumber(texts.month)), int(tamuNumber(texts.day)));
    // The block may drop the last outside reference to the picker; this one keeps it alive until
    // the delegate has been called too.
    auto keep = shared_from_this();
    if (finishBlock)
        finishBlock(texts, false);
    if (auto delegate = m_delegate.lock())
        delegate->tamuDatePicker(*this, texts.year, texts.month, texts.day, texts.hour, texts.minute, texts.weekDay);
}

}
