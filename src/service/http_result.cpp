/*
 * Stores a reply as nothing, JSON or raw bytes, and lets callers read it as any of these: asking
 * for a kind that is not held yields an empty value, not an exception. The free functions clean
 * and read the JSON inside, dropping null entries and turning loosely typed numbers into integers.
 */
#include "service/http_result.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace sprout {

HttpResult HttpResult::fromJson(nlohmann::json value)
{
    HttpResult result;
    result.m_value = std::move(value);
    return result;
}

HttpResult HttpResult::fromBytes(std::string bytes)
{
    HttpResult result;
    result.m_value = std::move(bytes);
    return result;
}

HttpResult HttpResult::fromResponseString(std::string text)
{
    return fromJson(nlohmann::json { { "responseString", std::move(text) } });
}

const nlohmann::json& HttpResult::json() const
{
    // The shared null keeps the returned reference valid when no JSON is held. Otherwise the
    // reference points into this result and must not outlive it.
    static const nlohmann::json s_null;
    const auto* value = std::get_if<nlohmann::json>(&m_value);
    return value ? *value : s_null;
}

const std::string& HttpResult::bytes() const
{
    static const std::string s_empty;
    const auto* value = std::get_if<std::string>(&m_value);
    return value ? *value : s_empty;
}

std::optional<std::string> HttpResult::responseString() const
{
    if (!isDictionary())
        return std::nullopt;
    auto it = json().find("responseString");
    if (it == json().end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

namespace {

void removeKeysWithNullValues(nlohmann::json& value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (it->is_null()) {
                // erase returns the entry after the removed one, so only the other branch may
                // advance.
                it = value.erase(it);
            } else {
                removeKeysWithNullValues(*it);
                ++it;
            }
        }
    } else if (value.is_array()) {
        for (auto& element : value)
            removeKeysWithNullValues(element);
    }
}

}

nlohmann::json JSONObjectByRemovingKeysWithNullValues(nlohmann::json value)
{
    // In place: a reply of thousands of records is not copied again.
    removeKeysWithNullValues(value);
    return value;
}

int64_t integerValue(const nlohmann::json& value)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        uint64_t number = value.get<uint64_t>();
        return number > static_cast<uint64_t>(kMax) ? kMax : static_cast<int64_t>(number);
    }
    if (value.is_number_float()) {
        double number = value.get<double>();
        if (std::isnan(number))
            return 0;
        // Casting a double outside the int64_t range is undefined, so values are caught slightly
        // before the limit of about 9.22e18.
        if (number >= 9.2e18)
            return kMax;
        if (number <= -9.2e18)
            return kMin;
        return static_cast<int64_t>(number);
    }
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (!value.is_string())
        return 0;
    const std::string& text = value.get_ref<const std::string&>();
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // Digits are read up to the first other character: " -12abc" gives -12, and "abc" gives 0.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t result = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. With result
        // 922337203685477580 and digit 8, the bound is 922337203685477579, so the text saturates.
        if (result > (kMax - digit) / 10)
            return negative ? kMin : kMax;
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

}
