#pragma once

// Conversions of one field between its C++ type, JSON and SQL column values.
// Used by json_mapper.h and model_description.h; not for direct use.

#include "core/model/base_model.h"
#include "core/model/column_value.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sprout {

template <class T>
std::shared_ptr<T> objectWithKeyValues(const nlohmann::json& keyValues);
template <class T>
nlohmann::json keyValues(const T& record);

namespace codec {

template <class T>
struct IsSharedPtr : std::false_type { };
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type { };
template <class T>
struct IsVector : std::false_type { };
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type { };
template <class T>
struct IsOptional : std::false_type { };
template <class T>
struct IsOptional<std::optional<T>> : std::true_type { };

template <class T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// Readings of loosely typed values; nullopt when the value does not read as
// the wanted kind.
std::optional<int64_t> integerFromText(std::string_view text);
std::optional<double> doubleFromText(std::string_view text);
std::optional<bool> boolFromText(std::string_view text);
std::optional<int64_t> integerFromJson(const nlohmann::json& value);
std::optional<double> doubleFromJson(const nlohmann::json& value);
std::optional<bool> boolFromJson(const nlohmann::json& value);
std::optional<std::string> textFromJson(const nlohmann::json& value);
// The shortest decimal text that reads back as the same double.
std::string doubleText(double value);
// The leading decimal integer of a text ("12.5" -> 12, "x" -> 0), as SQLite
// and the C library read a number from a text column.
int64_t leadingInteger(std::string_view text);

template <class I>
bool assignInteger(I& out, int64_t value)
{
    if constexpr (std::is_unsigned_v<I>) {
        if (value < 0 || static_cast<uint64_t>(value) > std::numeric_limits<I>::max())
            return false;
    } else {
        if (value < std::numeric_limits<I>::min() || value > std::numeric_limits<I>::max())
            return false;
    }
    out = static_cast<I>(value);
    return true;
}

// JSON -> field. Returns false (leaving the field as it was) when the value
// cannot become the field's type.
template <class M>
bool fromJson(M& out, const nlohmann::json& value)
{
    if constexpr (std::is_same_v<M, nlohmann::json>) {
        out = value;
        return true;
    } else if constexpr (std::is_same_v<M, bool>) {
        auto b = boolFromJson(value);
        if (b)
            out = *b;
        return b.has_value();
    } else if constexpr (kIsInteger<M>) {
        auto i = integerFromJson(value);
        return i && assignInteger(out, *i);
    } else if constexpr (std::is_enum_v<M>) {
        std::underlying_type_t<M> raw {};
        if (!fromJson(raw, value))
            return false;
        out = static_cast<M>(raw);
        return true;
    } else if constexpr (std::is_floating_point_v<M>) {
        auto d = doubleFromJson(value);
        if (d)
            out = static_cast<M>(*d);
        return d.has_value();
    } else if constexpr (std::is_same_v<M, std::string>) {
        auto t = textFromJson(value);
        if (t)
            out = std::move(*t);
        return t.has_value();
    } else if constexpr (IsOptional<M>::value) {
        typename M::value_type inner {};
        if (!fromJson(inner, value))
            return false;
        out = std::move(inner);
        return true;
    } else if constexpr (IsSharedPtr<M>::value) {
        auto nested = objectWithKeyValues<typename M::element_type>(value);
        if (!nested)
            return false;
        out = std::move(nested);
        return true;
    } else if constexpr (IsVector<M>::value) {
        if (!value.is_array())
            return false;
        M list;
        list.reserve(value.size());
        for (const auto& element : value) {
            typename M::value_type item {};
            if (fromJson(item, element))
                list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    } else {
        static_assert(sizeof(M) == 0, "field type not supported by the record description");
    }
}

// Field -> JSON; nullopt for a field without a value that the dictionary form
// leaves out (a null nested record, an empty optional).
template <class M>
std::optional<nlohmann::json> toJson(const M& field)
{
    if constexpr (std::is_same_v<M, nlohmann::json> || std::is_arithmetic_v<M> || std::is_same_v<M, std::string>) {
        return nlohmann::json(field);
    } else if constexpr (std::is_enum_v<M>) {
        return nlohmann::json(static_cast<std::underlying_type_t<M>>(field));
    } else if constexpr (IsOptional<M>::value) {
        if (!field)
            return std::nullopt;
        return toJson(*field);
    } else if constexpr (IsSharedPtr<M>::value) {
        if (!field)
            return std::nullopt;
        return keyValues(*field);
    } else if constexpr (IsVector<M>::value) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& element : field) {
            if (auto item = toJson(element))
                array.push_back(std::move(*item));
        }
        return array;
    } else {
        static_assert(sizeof(M) == 0, "field type not supported by the record description");
    }
}

// SQL column type word of a field type.
template <class M>
constexpr const char* typeWord()
{
    if constexpr (std::is_integral_v<M> || std::is_enum_v<M>)
        return "integer";
    else if constexpr (std::is_floating_point_v<M>)
        return "double";
    else if constexpr (IsOptional<M>::value)
        return typeWord<typename M::value_type>();
    else
        return "text";
}

// The field's value as the text an insert stores; false when it has none.
template <class M>
bool valueText(const M& field, std::string& out)
{
    if constexpr (std::is_same_v<M, bool>) {
        // One character rather than a literal: GCC 12 takes the literal's copy
        // for an overlapping one in optimised builds (-Wrestrict).
        out.assign(1, field ? '1' : '0');
        return true;
    } else if constexpr (std::is_integral_v<M>) {
        char buffer[24];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, field);
        out.assign(buffer, result.ptr);
        return true;
    } else if constexpr (std::is_enum_v<M>) {
        return valueText(static_cast<std::underlying_type_t<M>>(field), out);
    } else if constexpr (std::is_floating_point_v<M>) {
        out = doubleText(static_cast<double>(field));
        return true;
    } else if constexpr (std::is_same_v<M, std::string>) {
        out.assign(field);
        return true;
    } else if constexpr (IsOptional<M>::value) {
        return field && valueText(*field, out);
    } else if constexpr (std::is_same_v<M, nlohmann::json>) {
        if (field.is_null())
            return false;
        out = field.is_string() ? field.template get<std::string>() : field.dump();
        return true;
    } else {
        // Nested records and arrays are kept as their JSON text.
        auto json = toJson(field);
        if (!json)
            return false;
        out = json->dump();
        return true;
    }
}

// The field's value for an insert; false when it has none. Numbers come as
// numbers for the integer and double columns, so SQLite stores them without
// converting a text; a value such a column would not have taken as a number
// (an unsigned beyond int64, a non-finite double) comes as the same text as
// valueText, so every column stores exactly what its text would give.
template <class M>
bool columnValue(const M& field, ColumnValue& out)
{
    out.borrowed = nullptr;
    if constexpr (std::is_same_v<M, bool>) {
        out.kind = ColumnValue::Kind::Integer;
        out.integer = field ? 1 : 0;
        return true;
    } else if constexpr (std::is_integral_v<M>) {
        if constexpr (std::is_unsigned_v<M> && sizeof(M) >= sizeof(int64_t)) {
            if (field > static_cast<M>(std::numeric_limits<int64_t>::max())) {
                out.kind = ColumnValue::Kind::Text;
                return valueText(field, out.text);
            }
        }
        out.kind = ColumnValue::Kind::Integer;
        out.integer = static_cast<int64_t>(field);
        return true;
    } else if constexpr (std::is_enum_v<M>) {
        return columnValue(static_cast<std::underlying_type_t<M>>(field), out);
    } else if constexpr (std::is_floating_point_v<M>) {
        const double value = static_cast<double>(field);
        if (value - value != 0) { // infinite or NaN
            out.kind = ColumnValue::Kind::Text;
            return valueText(field, out.text);
        }
        out.kind = ColumnValue::Kind::Real;
        out.real = value;
        return true;
    } else if constexpr (IsOptional<M>::value) {
        return field && columnValue(*field, out);
    } else if constexpr (std::is_same_v<M, std::string>) {
        out.kind = ColumnValue::Kind::Text;
        out.borrowed = &field;
        return true;
    } else {
        out.kind = ColumnValue::Kind::Text;
        return valueText(field, out.text);
    }
}

// Column value -> field, by the column's storage class.
template <class M>
void fromInteger(M& out, int64_t value)
{
    if constexpr (std::is_same_v<M, bool>)
        out = value != 0;
    else if constexpr (std::is_integral_v<M>)
        assignInteger(out, value);
    else if constexpr (std::is_enum_v<M>)
        out = static_cast<M>(value);
    else if constexpr (std::is_floating_point_v<M>)
        out = static_cast<M>(value);
    else if constexpr (std::is_same_v<M, std::string>)
        out = std::to_string(value);
    else if constexpr (IsOptional<M>::value) {
        typename M::value_type inner {};
        fromInteger(inner, value);
        out = std::move(inner);
    } else
        fromJson(out, nlohmann::json(value));
}

template <class M>
void fromDouble(M& out, double value)
{
    if constexpr (std::is_same_v<M, std::string>)
        out = doubleText(value);
    else if constexpr (std::is_floating_point_v<M>)
        out = static_cast<M>(value);
    else if constexpr (IsOptional<M>::value) {
        typename M::value_type inner {};
        fromDouble(inner, value);
        out = std::move(inner);
    } else
        fromJson(out, nlohmann::json(value));
}

template <class M>
void fromText(M& out, std::string_view text)
{
    if constexpr (std::is_same_v<M, std::string>) {
        out.assign(text);
    } else if constexpr (std::is_same_v<M, bool> || std::is_integral_v<M> || std::is_enum_v<M>) {
        fromInteger(out, leadingInteger(text));
    } else if constexpr (std::is_floating_point_v<M>) {
        out = static_cast<M>(doubleFromText(text).value_or(0));
    } else if constexpr (IsOptional<M>::value) {
        if (text.empty())
            return;
        typename M::value_type inner {};
        fromText(inner, text);
        out = std::move(inner);
    } else if constexpr (std::is_same_v<M, nlohmann::json>) {
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        out = parsed.is_discarded() ? nlohmann::json(std::string(text)) : std::move(parsed);
    } else {
        if (text.empty())
            return;
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (!parsed.is_discarded())
            fromJson(out, parsed);
    }
}

}

}
