#pragma once

// The value one column of an insert binds, kept apart from the field codec so
// the record descriptions (and so the store's header) need no JSON library.

#include <cstdint>
#include <string>
#include <string_view>

namespace sprout::codec {

// One column value as an insert binds it.
struct ColumnValue {
    enum class Kind { Integer, Real, Text };
    Kind kind { Kind::Text };
    int64_t integer { 0 };
    double real { 0 };
    std::string text;
    // A text field of the record itself, bound where it lies instead of
    // copied into `text`; it must outlive the insert's step.
    const std::string* borrowed { nullptr };

    void setText(std::string_view value)
    {
        kind = Kind::Text;
        borrowed = nullptr;
        text.assign(value);
    }
    std::string_view textView() const { return borrowed ? std::string_view(*borrowed) : std::string_view(text); }
    // The value as text, as the column reads it back in a text context.
    std::string asText() const;
};

}
