#pragma once

// The table side of a record class: its columns in order, their type words,
// the key, and the type-erased accessors the store reads and writes rows
// with. Built once per class from the record's description.

#include "core/model/base_model.h"
#include "core/model/field_codec.h"
#include "core/model/json_mapper.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

struct PropertyDescription {
    std::string name;     // property name, which is also the column name
    std::string typeWord; // "integer", "double" or "text"
    // The value text of the record's field; false when it has none.
    bool (*valueText)(const void* record, std::string& out) = nullptr;
    // The value an insert binds for the field (codec::columnValue); false
    // when it has none.
    bool (*columnValue)(const void* record, codec::ColumnValue& out) = nullptr;
    void (*setInteger)(void* record, int64_t value) = nullptr;
    void (*setDouble)(void* record, double value) = nullptr;
    void (*setText)(void* record, std::string_view value) = nullptr;
};

struct ModelDescription {
    std::string className;
    std::string tableName;
    std::string primaryKey;
    bool inSystemDB = false;
    // Own fields, then each base's down to BaseModel's, then the `rowid`
    // column when the key is "rowid" and no field carries that name.
    std::vector<PropertyDescription> properties;
    size_t keyIndex = 0; // index of the key property in `properties`
    std::shared_ptr<void> (*make)() = nullptr;

    // "CREATE TABLE IF NOT EXISTS T(col type,...,key type PRIMARY KEY)".
    std::string getCreateTableSQL() const;
    // The property of that column name, or null.
    const PropertyDescription* property(std::string_view column) const;
    // The key value is empty: no value, "", or an integer key of 0.
    bool keyIsEmpty(const void* record) const;
};

// The values an insert stores for one record, in column order; the key column
// is left out when the record's key value is empty (SQLite then assigns the
// row id).
struct InsertRow {
    std::vector<const PropertyDescription*> columns;
    std::vector<codec::ColumnValue> values;
};

// Fills `row` for `record`, reusing its buffers.
void insertRow(const ModelDescription& description, const void* record, InsertRow& row);

// "replace into T(c1,c2) values (?,?)": the insert statement of a record of
// the class, its values bound in the order of insertRow.
std::string getInsertDataSQL(const ModelDescription& description, const InsertRow& row);

namespace description_detail {

template <class T, class M>
PropertyDescription property(std::string name)
{
    PropertyDescription p;
    p.name = std::move(name);
    p.typeWord = codec::typeWord<M>();
    return p;
}

template <class T>
ModelDescription build()
{
    ModelDescription d;
    d.className = className<T>();
    d.tableName = tableName<T>();
    d.primaryKey = T::getPrimaryKey();
    d.inSystemDB = T::isInSystemDB();
    d.make = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    auto add = [&](auto member) {
        using D = decltype(member);
        using M = std::remove_cvref_t<decltype(std::declval<T&>().*D::pointer)>;
        PropertyDescription p = property<T, M>(D::name);
        p.valueText = [](const void* r, std::string& out) { return codec::valueText(static_cast<const T*>(r)->*D::pointer, out); };
        p.columnValue = [](const void* r, codec::ColumnValue& out) {
            return codec::columnValue(static_cast<const T*>(r)->*D::pointer, out);
        };
        p.setInteger = [](void* r, int64_t v) { codec::fromInteger(static_cast<T*>(r)->*D::pointer, v); };
        p.setDouble = [](void* r, double v) { codec::fromDouble(static_cast<T*>(r)->*D::pointer, v); };
        p.setText = [](void* r, std::string_view v) { codec::fromText(static_cast<T*>(r)->*D::pointer, v); };
        d.properties.push_back(std::move(p));
    };
    if constexpr (T::isContainParent())
        mapper_detail::forEachMember<T>(add);
    else
        boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>(add);
    d.keyIndex = d.properties.size();
    for (size_t i = 0; i < d.properties.size(); ++i) {
        if (d.properties[i].name == d.primaryKey)
            d.keyIndex = i;
    }
    if (d.keyIndex == d.properties.size() && d.primaryKey == "rowid") {
        PropertyDescription p = property<T, int64_t>("rowid");
        p.valueText = [](const void* r, std::string& out) { return codec::valueText(static_cast<const T*>(r)->rowid, out); };
        p.columnValue = [](const void* r, codec::ColumnValue& out) { return codec::columnValue(static_cast<const T*>(r)->rowid, out); };
        p.setInteger = [](void* r, int64_t v) { static_cast<T*>(r)->rowid = v; };
        p.setDouble = [](void* r, double v) { codec::fromDouble(static_cast<T*>(r)->rowid, v); };
        p.setText = [](void* r, std::string_view v) { codec::fromText(static_cast<T*>(r)->rowid, v); };
        d.properties.push_back(std::move(p));
    }
    return d;
}

}

// The description of record class T, built on first use (thread-safe) and
// never destroyed: background saves may still read it while the process
// exits.
template <StoredRecord T>
const ModelDescription& describeModel()
{
    static const ModelDescription& description = *new ModelDescription(description_detail::build<T>());
    return description;
}

// The class-side SQL of a record class.
template <StoredRecord T>
std::string getCreateTableSQL()
{
    return describeModel<T>().getCreateTableSQL();
}

// The insert statement for one record; its values, in placeholder order, are
// those insertRow gives.
template <StoredRecord T>
std::string getInsertDataSQL(const T& record)
{
    InsertRow row;
    insertRow(describeModel<T>(), &record, row);
    return getInsertDataSQL(describeModel<T>(), row);
}

}
