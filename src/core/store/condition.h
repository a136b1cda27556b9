#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sprout {

// A value bound to a `?` placeholder of a statement.
using SqlValue = std::variant<int64_t, double, std::string>;

// A piece of SQL written by the caller with `?` placeholders, and the values
// bound to them in order. Values are never formatted into the text, so a
// value can hold any character ("it's" included). Loads and deletes take a
// clause that begins with its own keyword (" where itemName = ?",
// " where keyword = ? order by rowid desc"); counts and updates take a bare
// expression ("unread = ?"), to which they add " where " themselves.
struct Condition {
    std::string clause;
    std::vector<SqlValue> values;

    bool empty() const { return clause.empty(); }
};

}
