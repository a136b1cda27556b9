#pragma once

// The table side of a record class: its columns in order, their type words,
// the key, and the type-erased accessors the store reads and writes rows
// with. Built once per class from the record's description.

#include "core/model/base_model.h"
#include "core/model/column_value.h"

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

// The description of record class T, built on first use (thread-safe) and
// never destroyed: background saves may still read it while the process
// exits. Only declared here, so a unit that stores or loads records does not
// build their descriptions again: the template lives in
// model_description_impl.h and is instantiated once for each stored record
// class in record_descriptions.cpp (a class missing there fails to link).
template <StoredRecord T>
const ModelDescription& describeModel();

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
