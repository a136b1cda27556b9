#pragma once

#include "platform/ui/control.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

class UIPickerView;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual int64_t numberOfComponentsInPickerView(UIPickerView&) { return 1; }
    virtual int64_t pickerViewNumberOfRowsInComponent(UIPickerView&, int64_t /*component*/) { return 0; }
};

class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual std::optional<std::string> pickerViewTitleForRow(UIPickerView&, int64_t /*row*/, int64_t /*component*/) { return std::nullopt; }
    // A view for the row; the view given back is one that scrolled out and
    // may be reused (null when none). Null asks for the title instead.
    virtual std::shared_ptr<UIView> pickerViewViewForRow(UIPickerView&, int64_t /*row*/, int64_t /*component*/,
        const std::shared_ptr<UIView>& /*reusingView*/)
    {
        return nullptr;
    }
    // 0 shares the width out evenly.
    virtual double pickerViewWidthForComponent(UIPickerView&, int64_t) { return 0; }
    virtual double pickerViewRowHeightForComponent(UIPickerView&, int64_t) { return 32; }
    virtual void pickerViewDidSelectRow(UIPickerView&, int64_t /*row*/, int64_t /*component*/) { }
};

// Wheels of rows, one selected row per wheel. Each wheel shows its selected
// row and the two on either side; their views are reused as the wheel turns.
class UIPickerView : public UIView {
public:
    explicit UIPickerView(const CGRect& frame = CGRect(0, 0, 320, 216));

    std::shared_ptr<UIPickerViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<UIPickerViewDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    std::shared_ptr<UIPickerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UIPickerViewDelegate> delegate) { m_delegate = std::move(delegate); }
    bool showsSelectionIndicator() const { return m_showsSelectionIndicator; }
    void setShowsSelectionIndicator(bool shows) { m_showsSelectionIndicator = shows; }

    int64_t numberOfComponents() const { return static_cast<int64_t>(m_wheels.size()); }
    int64_t numberOfRowsInComponent(int64_t component) const;
    CGSize rowSizeForComponent(int64_t component);
    // Asks the data source again; selections stay where they still fit.
    void reloadAllComponents();
    void reloadComponent(int64_t component);
    // -1 when the wheel has no rows.
    int64_t selectedRowInComponent(int64_t component) const;
    // Turns the wheel without telling the delegate.
    void selectRow(int64_t row, int64_t component, bool animated);
    // The view shown for the row while it is in view, else null.
    std::shared_ptr<UIView> viewForRow(int64_t row, int64_t component) const;
    // A finger's spin to the row: selects it and tells the delegate. False
    // when there is no such row or the picker cannot be reached.
    bool spin(int64_t component, int64_t row);
    // The selected row's title (or shown text) of the wheel.
    std::string selectedTitle(int64_t component);

    void layoutSubviews() override;
    std::string className() const override { return "UIPickerView"; }
    std::string describe() const override;

private:
    struct Wheel {
        int64_t rows { 0 };
        int64_t selected { -1 };
        std::map<int64_t, std::shared_ptr<UIView>> visible;
        std::vector<std::shared_ptr<UIView>> reusable;
    };
    void loadIfNeeded();
    void tileWheel(int64_t component);
    std::shared_ptr<UIView> makeRowView(int64_t row, int64_t component, std::shared_ptr<UIView> reusing);

    std::weak_ptr<UIPickerViewDataSource> m_dataSource;
    std::weak_ptr<UIPickerViewDelegate> m_delegate;
    std::vector<Wheel> m_wheels;
    bool m_loaded { false };
    bool m_showsSelectionIndicator { true };
};

enum class UIDatePickerMode { Time, Date, DateAndTime, CountDownTimer };

// A picker of a moment (or a count-down duration), kept within optional
// limits and on whole minute intervals.
class UIDatePicker : public UIControl {
public:
    using Date = std::chrono::system_clock::time_point;

    explicit UIDatePicker(const CGRect& frame = CGRect(0, 0, 320, 216));

    UIDatePickerMode datePickerMode() const { return m_mode; }
    void setDatePickerMode(UIDatePickerMode mode) { m_mode = mode; }
    // A locale identifier such as "zh_CN"; empty is the system's.
    const std::string& locale() const { return m_locale; }
    void setLocale(std::string locale) { m_locale = std::move(locale); }
    Date date() const { return m_date; }
    // Clamped to the limits and rounded down to the minute interval (not in
    // the date mode); sends nothing.
    void setDate(Date date, bool animated = false);
    std::optional<Date> minimumDate() const { return m_minimumDate; }
    void setMinimumDate(std::optional<Date> date);
    std::optional<Date> maximumDate() const { return m_maximumDate; }
    void setMaximumDate(std::optional<Date> date);
    int minuteInterval() const { return m_minuteInterval; }
    // 1 to 30, dividing 60; anything else is ignored.
    void setMinuteInterval(int minutes);
    double countDownDuration() const { return m_countDownDuration; }
    void setCountDownDuration(double seconds);

    // A finger's spin of the wheels to the date: set as setDate does, then
    // value-changed when the date changed.
    bool spinTo(Date date);

    std::string className() const override { return "UIDatePicker"; }
    std::string describe() const override;

private:
    Date clampDate(Date date) const;

    UIDatePickerMode m_mode { UIDatePickerMode::DateAndTime };
    std::string m_locale;
    Date m_date;
    std::optional<Date> m_minimumDate;
    std::optional<Date> m_maximumDate;
    int m_minuteInterval { 1 };
    double m_countDownDuration { 0 };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIDatePicker;
using platform::UIDatePickerMode;
using platform::UIPickerView;
}
