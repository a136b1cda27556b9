#pragma once

// How a record or model is declared
// ---------------------------------
// A record is a plain struct with public fields named exactly as their keys,
// described once with Boost.Describe in declaration order:
//
//     struct VipPermission : BaseModel {
//         std::string keyword;
//         int64_t open = 0;
//         static std::string getTableName() { return "VipPermission"; } // optional
//     };
//     BOOST_DESCRIBE_STRUCT(VipPermission, (BaseModel), (keyword, open))
//
// That one description drives the JSON mapper (json_mapper.h) in both
// directions, the table definition, the insert statement and row reading
// (model_description.h, DBManager).
//
// Field types: integers of any width, bool, float/double, std::string (empty
// is "no value"), enums (as their integer), std::optional of those (nullopt is
// "no value"), nlohmann::json (any value, kept as it came), std::shared_ptr<R>
// of another described struct (a nested record; null when absent), and
// std::vector of any of these (an array; a vector of shared_ptr<R> maps each
// JSON object element to an R, a vector of vectors maps nested arrays).
//
// Optional class-side declarations are found by ordinary name lookup, so a
// class inherits its base's declaration unless it declares its own:
//   static const KeyTable& replacedKeyFromPropertyName();  // field -> JSON key
//   static bool isInSystemDB();           // BaseModel: false
//   static std::string getPrimaryKey();   // BaseModel: "rowid"
//   static std::string getTableName();    // default: the class name
//   static constexpr const char* className = "ChatMsg";
// The rename table of the most derived class that declares one applies to
// every field, inherited ones included; it is never merged with a base's.
//
// The class name (the default table name) is `className` when the class
// declares it, else the unqualified name of the C++ type as the compiler
// spells it (sprout::ChatMsg -> "ChatMsg"). Unlike the other declarations the
// default is per class: a subclass without getTableName gets its own name.

#include <boost/describe.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout {

// An ordered list of (field name, JSON key) pairs.
using KeyTable = std::vector<std::pair<std::string, std::string>>;

struct BaseModel {
    int64_t updateTime = 0; // the record's last change on the server, ms
    bool deleted = false;   // the server reports the record as deleted

    // The SQLite row id of a record of a table keyed by "rowid": 0 for a new
    // record, set when the record is loaded, so saving it again replaces its
    // own row. Not a described field: it never appears in JSON.
    int64_t rowid = 0;

    static bool isInSystemDB() { return false; }
    static std::string getPrimaryKey() { return "rowid"; }
    static constexpr bool isContainParent() { return true; }

    // A new record of class T filled from a server dictionary whose key field
    // is called "id": the key field takes "id", every other field the value
    // under its own field name (renames do not apply). Null when `dic` is not
    // an object. Defined in json_mapper.h.
    template <class T>
    static std::shared_ptr<T> createModelFromDic(const nlohmann::json& dic);

    // The stored record of class T whose key equals `key`, or null. Defined
    // in store/db_manager.h.
    template <class T>
    static std::shared_ptr<T> loadDataById(int64_t key);
};
BOOST_DESCRIBE_STRUCT(BaseModel, (), (updateTime, deleted))

namespace detail {

template <class T>
constexpr std::string_view compilerTypeName()
{
    std::string_view name = __PRETTY_FUNCTION__;
    // GCC: "... [with T = sprout::ChatMsg; ...]"; clang: "... [T = sprout::ChatMsg]".
    auto start = name.find("T = ") + 4;
    auto end = name.find_first_of(";]", start);
    name = name.substr(start, end - start);
    auto colon = name.rfind("::");
    return colon == std::string_view::npos ? name : name.substr(colon + 2);
}

}

template <class T>
std::string className()
{
    if constexpr (requires { T::className; })
        return std::string(T::className);
    else
        return std::string(detail::compilerTypeName<T>());
}

template <class T>
std::string tableName()
{
    if constexpr (requires { T::getTableName(); })
        return T::getTableName();
    else
        return className<T>();
}

template <class T>
const KeyTable& renameTable()
{
    if constexpr (requires { T::replacedKeyFromPropertyName(); }) {
        return T::replacedKeyFromPropertyName();
    } else {
        static const KeyTable empty;
        return empty;
    }
}

template <class T>
concept Described = boost::describe::has_describe_members<T>::value;

// Stored records must derive from BaseModel (their row id lives there).
template <class T>
concept StoredRecord = Described<T> && std::is_base_of_v<BaseModel, T>;

}
