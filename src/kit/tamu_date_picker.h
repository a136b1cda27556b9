#pragma once

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/label.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/view.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// One date cut into the five texts the wheel picker works with: the date
// printed as "yyyyMMddHHmm" in the device's time zone, cut at 4, 2, 2, 2, 2.
struct TamuDatePicker_DateModel {
    using Date = std::chrono::system_clock::time_point;
    explicit TamuDatePicker_DateModel(Date date);
    std::string year;
    std::string month;
    std::string day;
    std::string hour;
    std::string minute;
};

class TamuDatePicker;

class TamuDatePickerDelegate {
public:
    virtual ~TamuDatePickerDelegate() = default;
    virtual void tamuDatePicker(TamuDatePicker& picker, const std::string& year, const std::string& month,
        const std::string& day, const std::string& hour, const std::string& minute, const std::string& weekDay) = 0;
};

// A wheel control for a date, a date and time, a month-day-time or a time
// of day, on its own calendar model: the years 1970 to 2049, twelve months,
// the days of the chosen month, 24 hours and 60 minutes. Rows outside the
// limits are red, and a choice past a limit moves the wheels back to it.
// Every wheel change is reported to the finish block (finished false) and
// to the delegate; a tap on "取消" or "确定" reports to the block with no
// texts and finished true, and the owner removes the control. Main thread
// only.
//
// The content is built when the control is first drawn, so set the style,
// the limits and ScrollToDate before it is displayed; each later drawing
// pass returns the wheels to ScrollToDate (or the current date).
class TamuDatePicker : public platform::UIView,
                       public platform::UIPickerViewDataSource,
                       public platform::UIPickerViewDelegate {
public:
    using Date = std::chrono::system_clock::time_point;
    // The six texts of a change: year, month, day, hour, minute, weekday.
    struct Texts {
        std::string year, month, day, hour, minute, weekDay;
        bool operator==(const Texts&) const = default;
    };
    // No texts with finished true: a button was tapped.
    using FinishBlock = std::function<void(const std::optional<Texts>& texts, bool finished)>;
    enum class Component { Year, Month, Day, Hour, Minute };

    static constexpr int kFirstYear = 1970;
    static constexpr int kLastYear = 2049;
    static constexpr int64_t kConfirmTag = 100;
    static constexpr int64_t kCancelTag = 101;

    static std::shared_ptr<TamuDatePicker> initWithframe(const platform::CGRect& frame, int32_t style, FinishBlock block);
    static std::shared_ptr<TamuDatePicker> initWithframe(const platform::CGRect& frame,
        const std::shared_ptr<TamuDatePickerDelegate>& delegate, int32_t style);
    // White background, style 0.
    static std::shared_ptr<TamuDatePicker> initWithFrame(const platform::CGRect& frame);
    explicit TamuDatePicker(const platform::CGRect& frame);

    int32_t datePickerStyle() const { return m_style; }
    void setDatePickerStyle(int32_t style) { m_style = style; }
    std::shared_ptr<TamuDatePickerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TamuDatePickerDelegate>& delegate) { m_delegate = delegate; }
    FinishBlock finishBlock;
    std::optional<Date> ScrollToDate;
    std::optional<Date> maxLimitDate;
    std::optional<Date> minLimitDate;

    // The wheels the style shows, left to right (none for an unknown style).
    std::vector<Component> components() const;
    const std::shared_ptr<platform::UIPickerView>& myPickerView() const { return m_pickerView; }
    const std::vector<std::string>& dayArray() const { return m_lists[size_t(Component::Day)]; }
    int64_t index(Component component) const { return m_indexes[size_t(component)]; }
    // The text of a component at its current index; empty outside its list.
    std::string currentText(Component component) const;
    // Red for a row outside the limits, black otherwise.
    platform::UIColor rowColor(Component component, int64_t row) const;
    // "周日" .. "周六" for the Gregorian date.
    static std::string getWeekDayWithYear(int year, int month, int day);
    // 28..31, or 0 for a month outside 1..12.
    static int daysInMonth(int year, int month);

    void drawRect(const platform::CGRect& rect) override;
    std::string className() const override { return "TamuDatePicker"; }

    // Wheel source and delegate.
    int64_t numberOfComponentsInPickerView(platform::UIPickerView&) override;
    int64_t pickerViewNumberOfRowsInComponent(platform::UIPickerView&, int64_t component) override;
    double pickerViewWidthForComponent(platform::UIPickerView&, int64_t component) override;
    std::shared_ptr<platform::UIView> pickerViewViewForRow(platform::UIPickerView&, int64_t row, int64_t component,
        const std::shared_ptr<platform::UIView>& reusingView) override;
    void pickerViewDidSelectRow(platform::UIPickerView&, int64_t row, int64_t component) override;

private:
    void build();
    void getNowDate(Date date);
    void DaysfromYear(int year, int month);
    void playTheDelegate();
    void btnClick();
    void addUnitLabels();
    void customBtn();
    std::optional<Component> componentAt(int64_t wheel) const;
    int64_t valueOf(Component component, int64_t row) const;

    int32_t m_style { 0 };
    std::weak_ptr<TamuDatePickerDelegate> m_delegate;
    std::shared_ptr<platform::UIPickerView> m_pickerView;
    std::array<std::vector<std::string>, 5> m_lists;
    std::array<int64_t, 5> m_indexes {};
    std::optional<TamuDatePicker_DateModel> m_maxDateModel;
    std::optional<TamuDatePicker_DateModel> m_minDateModel;
    std::vector<std::shared_ptr<platform::UILabel>> m_unitLabels;
    bool m_buttonsAdded { false };
};

}
