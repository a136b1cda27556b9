#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>

namespace sprout {

// What a request hands back: nothing (no reply body), a JSON dictionary or
// array with null values removed, or the raw reply bytes when the body was
// neither JSON nor text. Plain-text replies ("ok", an id, a share key) come
// as the dictionary {"responseString": text}; status 204 as an empty
// dictionary.
class HttpResult {
public:
    HttpResult() = default;
    static HttpResult fromJson(nlohmann::json value);
    static HttpResult fromBytes(std::string bytes);
    static HttpResult fromResponseString(std::string text);

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isJson() const { return std::holds_alternative<nlohmann::json>(m_value); }
    bool isDictionary() const { return isJson() && json().is_object(); }
    bool isArray() const { return isJson() && json().is_array(); }
    bool isBytes() const { return std::holds_alternative<std::string>(m_value); }

    // The JSON value; a null value unless isJson().
    const nlohmann::json& json() const;
    // The raw bytes; empty unless isBytes().
    const std::string& bytes() const;
    // The "responseString" entry of a dictionary result, when it is a text.
    std::optional<std::string> responseString() const;

private:
    std::variant<std::monostate, nlohmann::json, std::string> m_value;
};

// Removes, at every depth, the entries of dictionaries whose value is null.
// Nulls that stand directly in an array stay, so positions keep their meaning.
nlohmann::json JSONObjectByRemovingKeysWithNullValues(nlohmann::json value);

// A JSON value read as an integer the way the service's numbers and numeric
// texts are read: integers as they are, fractions cut off, texts by their
// leading decimal digits (optional sign, leading blanks skipped), true as 1;
// anything else 0. Out-of-range values saturate.
int64_t integerValue(const nlohmann::json& value);

}
