/*
 * Gives UserBonus its JSON key renaming, bonusId to "id", and the Chinese display text for its
 * settlement state.
 */
#include "core/model/reward_records.h"

#include <array>
#include <string_view>
#include <utility>

namespace sprout {

const KeyTable& UserBonus::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "bonusId", "id" } };
    return table;
}

std::string UserBonus::statusText() const
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTexts { {
        { "CHECK", "审核中" },
        { "CHECK_SUCCESS", "推荐成功" },
        { "NO_APPLY", "未达标准" },
        { "CAN_APPLY", "立即结算" },
        { "AUDITING", "审核中" },
        { "AUDIT_NOT_PASS", "审核未通过" },
        { "CLEARING", "结算中" },
        { "CLEAREND", "结算完成" },
    } };
    // The comparison is exact and case-sensitive: "CAN_APPLY" gives 立即结算, while "can_apply" or an
    // empty status falls through to the empty string.
    for (const auto& [state, text] : kTexts) {
        if (state == status)
            return std::string(text);
    }
    return {};
}

}
