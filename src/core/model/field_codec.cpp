/*
 * Converts loosely typed JSON values and text into integers, doubles, booleans and strings. The
 * JSON readers branch on the stored type, and those for numbers and booleans pass strings on to
 * the text parsers. These trim whitespace, need the whole text to be valid and report failure as
 * nullopt, whereas leadingInteger accepts a numeric prefix and always yields a number. doubleText
 * serves both textFromJson and ColumnValue::asText, so a real number has the same spelling in
 * both.
 */
#include "core/model/field_codec.h"

#include <cctype>
#include <cmath>

namespace sprout::codec {

namespace {

std::string_view trimmed(std::string_view text)
{
    // The cast matters: isspace is undefined for negative char values, which UTF-8 bytes can be
    // where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A double that a 64-bit integer can hold, truncated toward zero.
std::optional<int64_t> integerFromDouble(double value)
{
    // 2^63 is exactly representable; every double below it in magnitude fits.
    constexpr double kLimit = 9223372036854775808.0;
    // The bounds are uneven because -2^63 fits in int64_t and 2^63 does not. The check must come
    // before the cast, which is undefined for values out of range.
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit)
        return std::nullopt;
    return static_cast<int64_t>(value);
}

}

// Tries an exact integer first, so large values keep all their digits, then falls back to a double
// cut toward zero: "12.9" stops the integer parse at the point and gives 12, and "1e3" gives 1000.
std::optional<int64_t> integerFromText(std::string_view text)
{
    text = trimmed(text);
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size())
        return value;
    if (auto d = doubleFromText(text))
        return integerFromDouble(*d);
    return std::nullopt;
}

std::optional<double> doubleFromText(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", hence the finite check; the pointer check rejects
    // trailing characters, as in "3.5kg".
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Words are tried before numbers. "YES" is true, "0.0" is false, "2" is true, and empty text or
// another word such as "on" gives nullopt.
std::optional<bool> boolFromText(std::string_view text)
{
    std::string_view word = trimmed(text);
    if (equalsIgnoringCase(word, "yes") || equalsIgnoringCase(word, "true"))
        return true;
    if (equalsIgnoringCase(word, "no") || equalsIgnoringCase(word, "false"))
        return false;
    if (auto d = doubleFromText(word))
        return *d != 0;
    return std::nullopt;
}

std::optional<int64_t> integerFromJson(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
        return value.get<int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        auto u = value.get<uint64_t>();
        // Values above INT64_MAX are refused; the cast would not preserve them.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return static_cast<int64_t>(u);
    }
    case nlohmann::json::value_t::number_float:
        return integerFromDouble(value.get<double>());
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::string:
        return integerFromText(value.get_ref<const std::string&>());
    default:
        return std::nullopt;
    }
}

// Integers beyond 2^53 in magnitude may be rounded, as a double cannot hold them all.
std::optional<double> doubleFromJson(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? 1.0 : 0.0;
    case nlohmann::json::value_t::string:
        return doubleFromText(value.get_ref<const std::string&>());
    default:
        return std::nullopt;
    }
}

std::optional<bool> boolFromJson(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return value.get<double>() != 0;
    case nlohmann::json::value_t::string:
        return boolFromText(value.get_ref<const std::string&>());
    // Null, arrays and objects have no boolean reading; the other JSON readers refuse them too.
    default:
        return std::nullopt;
    }
}

std::optional<std::string> textFromJson(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return value.get<std::string>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return value.dump();
    case nlohmann::json::value_t::number_float:
        // Not dump(), which would write 1.0 as "1.0"; doubleText gives "1".
        return doubleText(value.get<double>());
    case nlohmann::json::value_t::boolean:
        return std::string(value.get<bool>() ? "1" : "0");
    default:
        return std::nullopt;
    }
}

// Writes the shortest text that reads back as the same double, which fits in the buffer. to_chars
// adds no terminator, so the string is built from the end pointer.
std::string doubleText(double value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Reads an optional sign and the digits after it, ignoring the rest: "12ab" gives 12, while "abc"
// and empty text give 0.
int64_t leadingInteger(std::string_view text)
{
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Accumulate as a negative number so INT64_MIN reads back; saturate on
    // overflow as the C library does.
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        int digit = c - '0';
        // Tests for overflow before the multiplication, since signed overflow is undefined.
        // Division truncates toward zero, so the bound is exact: at -922337203685477580 a digit 8
        // still fits and reaches INT64_MIN, but a 9 saturates.
        if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) {
            value = std::numeric_limits<int64_t>::min();
            if (!negative)
                return std::numeric_limits<int64_t>::max();
            return value;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // Unsigned input 9223372036854775808 reaches INT64_MIN without tripping the loop's check.
    // Negating that would overflow, so it saturates here.
    return value == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -value;
}

std::string ColumnValue::asText() const
{
    switch (kind) {
    case Kind::Integer: {
        char buffer[24];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, integer);
        return std::string(buffer, result.ptr);
    }
    case Kind::Real:
        return doubleText(real);
    case Kind::Text:
        break;
    }
    // Goes through textView so that a borrowed field is read in place of `text`.
    return std::string(textView());
}

}
