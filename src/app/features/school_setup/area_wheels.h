#pragma once

// The three wheels of a province, city and district picker over the area
// list, kept apart from the views so that both pickers of the area (the
// kindergarten search's place and the new kindergarten's area) turn and
// read them alike.

#include "app/common/location/area_model.h"

#include "platform/ui/picker_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

// What a confirmed choice gives: the names joined, the most precise code and
// the most precise non-empty name for search placeholders.
struct AreaChoice {
    std::string name;
    std::string code;
    std::string placeHolder;
    bool operator==(const AreaChoice&) const = default;
};

class AreaWheels {
public:
    explicit AreaWheels(AreaList provinces = {});

    const AreaList& provinceArray() const { return m_provinceArray; }
    const AreaList& cityArray() const { return m_cityArray; }
    const AreaList& areaArray() const { return m_areaArray; }

    int64_t numberOfRowsInComponent(int64_t component) const;
    // The node's name, or nothing for a row past the end.
    std::optional<std::string> titleForRow(int64_t row, int64_t component) const;

    // A wheel turned: the province takes its cities and their first city's
    // districts; the city takes its districts. Rows past the end are
    // ignored.
    void didSelectRow(int64_t row, int64_t component);
    // The lists as they stand with the three positions, each clamped into
    // its list (0 for an empty list), the lower wheels following the upper.
    struct Positions {
        int64_t province { 0 };
        int64_t city { 0 };
        int64_t area { 0 };
    };
    Positions restore(Positions positions);

    // The choice at the positions; nothing when the province or the city
    // does not exist (a province without cities chooses nothing).
    std::optional<AreaChoice> choiceAt(int64_t province, int64_t city, int64_t area) const;

private:
    static std::shared_ptr<AreaModel> at(const AreaList& list, int64_t index);
    static AreaList childrenOf(const AreaList& list, int64_t index);

    AreaList m_provinceArray;
    AreaList m_cityArray;
    AreaList m_areaArray;
};

// Turns the row views of a picker into things a finger (and the terminal)
// can tap: the row's title in a label that spins its wheel to the row when
// tapped.
std::shared_ptr<platform::UIView> tappableWheelRow(platform::UIPickerView& picker, const std::string& title, int64_t row,
    int64_t component, double height);

}
