/*
 * Builds the SQL text for a record class's table and gathers one record's values to bind to it.
 * insertRow asks keyIsEmpty whether to leave out the key column, then fills an InsertRow through
 * the column accessors. getInsertDataSQL writes the statement from that same row, so names,
 * placeholders and values share one order.
 */
#include "core/model/model_description.h"

#include <cmath>

namespace sprout {

std::string ModelDescription::getCreateTableSQL() const
{
    std::string columns;
    for (const auto& p : properties) {
        if (!columns.empty())
            columns += ',';
        columns += p.name;
        columns += ' ';
        columns += p.typeWord;
        if (p.name == primaryKey)
            columns += " PRIMARY KEY";
    }
    return "CREATE TABLE IF NOT EXISTS " + tableName + "(" + columns + ")";
}

const PropertyDescription* ModelDescription::property(std::string_view column) const
{
    for (const auto& p : properties) {
        if (p.name == column)
            return &p;
    }
    return nullptr;
}

bool ModelDescription::keyIsEmpty(const void* record) const
{
    // An index equal to the size means no column holds the key; it must be caught before the
    // lookup below. insertRow then skips nothing, as its loop never reaches that index.
    if (keyIndex >= properties.size())
        return true;
    const PropertyDescription& key = properties[keyIndex];
    // Read as an insert binds it, so a save neither formats nor copies the
    // key of every record; the outcome is that of the key's text being
    // empty or, outside text columns, "0".
    codec::ColumnValue value;
    if (!key.columnValue(record, value))
        return true;
    switch (value.kind) {
    case codec::ColumnValue::Kind::Integer:
        return value.integer == 0;
    case codec::ColumnValue::Kind::Real:
        // -0.0 compares equal to 0, hence the sign test: 0.0 counts as empty, -0.0 as a key.
        return value.real == 0 && !std::signbit(value.real);
    case codec::ColumnValue::Kind::Text:
        break;
    }
    std::string_view text = value.textView();
    // In a text column "0" is a real key; in the others it is the number zero and counts as empty.
    return text.empty() || (key.typeWord != "text" && text == "0");
}

void insertRow(const ModelDescription& description, const void* record, InsertRow& row)
{
    bool skipKey = description.keyIsEmpty(record);
    size_t count = 0;
    for (size_t i = 0; i < description.properties.size(); ++i) {
        if (skipKey && i == description.keyIndex)
            continue;
        const PropertyDescription& p = description.properties[i];
        // Both vectors grow together and only columns is tested, so they must come in with equal
        // lengths.
        if (row.columns.size() <= count) {
            row.columns.push_back(&p);
            row.values.emplace_back();
        }
        row.columns[count] = &p;
        // A field without a value is stored as the empty text, never NULL.
        if (!p.columnValue(record, row.values[count]))
            row.values[count].setText("");
        ++count;
    }
    // Drops what a longer earlier row left behind: after five columns, a record whose key is
    // skipped keeps four.
    row.columns.resize(count);
    row.values.resize(count);
}

std::string getInsertDataSQL(const ModelDescription& description, const InsertRow& row)
{
    std::string columns;
    std::string marks;
    for (const PropertyDescription* p : row.columns) {
        if (!columns.empty()) {
            columns += ',';
            marks += ',';
        }
        columns += p->name;
        marks += '?';
    }
    return "replace into " + description.tableName + "(" + columns + ") values (" + marks + ")";
}

}
