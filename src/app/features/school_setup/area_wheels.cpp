/*
 * Keeps the lists of a province, city and district picker in step: the city list holds the
 * children of one province, the district list those of one city. Construction, a turned wheel and
 * a restore refill them from the top down, and titles and the final choice are read from whatever
 * they then hold. The selected rows are not stored here, so the positions a caller passes in must
 * belong to the lists as last filled.
 */
#include "app/features/school_setup/area_wheels.h"

#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"

#include <algorithm>

namespace sprout {

AreaWheels::AreaWheels(AreaList provinces)
    : m_provinceArray(std::move(provinces))
{
    // Cities come first, since the districts are taken from the city list just filled.
    m_cityArray = childrenOf(m_provinceArray, 0);
    m_areaArray = childrenOf(m_cityArray, 0);
}

std::shared_ptr<AreaModel> AreaWheels::at(const AreaList& list, int64_t index)
{
    // The sign is checked before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int64_t>(list.size()))
        return nullptr;
    return list[static_cast<size_t>(index)];
}

AreaList AreaWheels::childrenOf(const AreaList& list, int64_t index)
{
    auto node = at(list, index);
    // A missing node counts as one without children, so an empty upper list empties the lower ones
    // too.
    return node ? node->children : AreaList {};
}

int64_t AreaWheels::numberOfRowsInComponent(int64_t component) const
{
    switch (component) {
    case 0:
        return static_cast<int64_t>(m_provinceArray.size());
    case 1:
        return static_cast<int64_t>(m_cityArray.size());
    case 2:
        return static_cast<int64_t>(m_areaArray.size());
    default:
        return 0;
    }
}

std::optional<std::string> AreaWheels::titleForRow(int64_t row, int64_t component) const
{
    const AreaList* list = component == 0 ? &m_provinceArray : component == 1 ? &m_cityArray : component == 2 ? &m_areaArray : nullptr;
    auto node = list ? at(*list, row) : nullptr;
    if (!node)
        return std::nullopt;
    return node->value;
}

void AreaWheels::didSelectRow(int64_t row, int64_t component)
{
    if (component == 0) {
        if (!at(m_provinceArray, row))
            return;
        m_cityArray = childrenOf(m_provinceArray, row);
        // The districts now belong to city 0, so an older city row passed to choiceAt would be
        // paired with the wrong districts.
        m_areaArray = childrenOf(m_cityArray, 0);
    } else if (component == 1) {
        if (!at(m_cityArray, row))
            return;
        m_areaArray = childrenOf(m_cityArray, row);
    }
}

AreaWheels::Positions AreaWheels::restore(Positions positions)
{
    auto clamp = [](int64_t index, size_t size) {
        // With 3 rows, 7 becomes 2 and -1 becomes 0. An empty list is handled apart because its
        // upper bound of -1 would lie below the lower one, which std::clamp does not allow.
        return size == 0 ? 0 : std::clamp<int64_t>(index, 0, static_cast<int64_t>(size) - 1);
    };
    positions.province = clamp(positions.province, m_provinceArray.size());
    m_cityArray = childrenOf(m_provinceArray, positions.province);
    positions.city = clamp(positions.city, m_cityArray.size());
    m_areaArray = childrenOf(m_cityArray, positions.city);
    positions.area = clamp(positions.area, m_areaArray.size());
    return positions;
}

std::optional<AreaChoice> AreaWheels::choiceAt(int64_t province, int64_t city, int64_t area) const
{
    auto provinceNode = at(m_provinceArray, province);
    auto cityNode = at(m_cityArray, city);
    if (!provinceNode || !cityNode)
        return std::nullopt;
    AreaChoice choice;
    choice.name = provinceNode->value + cityNode->value;
    choice.code = cityNode->key;
    choice.placeHolder = provinceNode->value;
    if (!cityNode->value.empty())
        choice.placeHolder = cityNode->value;
    // Without districts the city's code stands; with them, a row outside the list gives no choice
    // at all.
    if (!m_areaArray.empty()) {
        auto areaNode = at(m_areaArray, area);
        if (!areaNode)
            return std::nullopt;
        choice.name += areaNode->value;
        choice.code = areaNode->key;
        if (!areaNode->value.empty())
            choice.placeHolder = areaNode->value;
    }
    return choice;
}

std::shared_ptr<UIView> tappableWheelRow(UIPickerView& picker, const std::string& title, int64_t row, int64_t component, double height)
{
    auto label = UIView::make<UILabel>(CGRect(0, 0, 100, height));
    label->setText(title);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setFont(UIFont::systemFontOfSize(16));
    label->setUserInteractionEnabled(true);
    std::weak_ptr<UIPickerView> weak = std::static_pointer_cast<UIPickerView>(picker.shared_from_this());
    label->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak, row, component](UITapGestureRecognizer&) {
        if (auto wheels = weak.lock())
            wheels->spin(component, row);
    }));
    return label;
}

}
