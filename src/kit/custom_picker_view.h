#pragma once

#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// A small panel that takes the keyboard's place under a text field: "取消"
// and "确定" along its top edge over a date wheel (type 0) or a one-column
// wheel of texts (type 1). Screens make it a field's input view. Main
// thread only.
//
// The dismiss block is called once per button tap: "取消" gives (true,
// none); "确定" gives (false, the result): the date as "yyyy年MM月dd日" for
// type 0, the chosen text for type 1. The panel neither hides nor removes
// itself; the caller ends editing. The result survives between openings.
class CustomPickerView : public platform::UIView,
                         public platform::UIPickerViewDataSource,
                         public platform::UIPickerViewDelegate {
public:
    using DismissCompletion = std::function<void(bool cancelled, const std::optional<std::string>& result)>;

    static constexpr int64_t kDateType = 0;
    static constexpr int64_t kListType = 1;
    static constexpr int64_t kConfirmTag = 100;
    static constexpr int64_t kCancelTag = 101;

    // A type 1 panel is given at least one text.
    static std::shared_ptr<CustomPickerView> initWithFrame(const platform::CGRect& frame, int64_t type,
        std::vector<std::string> dataSource, DismissCompletion completion);
    explicit CustomPickerView(const platform::CGRect& frame);

    const std::optional<std::string>& ret() const { return m_ret; }
    // The list wheel (type 1 only).
    const std::shared_ptr<platform::UIPickerView>& pickerView() const { return m_pickerView; }
    // The date wheel (type 0 only).
    const std::shared_ptr<platform::UIDatePicker>& picker() const { return m_picker; }
    const std::vector<std::string>& dataSource() const { return m_dataSource; }
    int64_t pickerType() const { return m_pickerType; }

    int64_t numberOfComponentsInPickerView(platform::UIPickerView&) override { return 1; }
    int64_t pickerViewNumberOfRowsInComponent(platform::UIPickerView&, int64_t) override;
    std::optional<std::string> pickerViewTitleForRow(platform::UIPickerView&, int64_t row, int64_t) override;

    std::string className() const override { return "CustomPickerView"; }

private:
    void createWithType(int64_t type);
    void dateChange();
    void btnClick(int64_t tag);

    std::optional<std::string> m_ret;
    std::shared_ptr<platform::UIPickerView> m_pickerView;
    std::shared_ptr<platform::UIDatePicker> m_picker;
    std::vector<std::string> m_dataSource;
    int64_t m_pickerType { kDateType };
    DismissCompletion m_completionBlock;
};

}
