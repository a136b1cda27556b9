/*
 * Builds a class's column list at run time from members known at compile time. For each described
 * member, build stores the name, the type word and a set of plain functions that cast the untyped
 * record pointer back to the class and call the field codec. It then locates the key among the
 * columns, adding a rowid column if needed, and describeModel keeps the one result per class.
 */
#pragma once

// The definition behind describeModel: builds a record class's description
// from its Boost.Describe members, with the field codec's conversions for
// each column. Included by record_descriptions.cpp, which instantiates it
// once per stored record class, and by code that describes a record class
// of its own (tests, benchmarks).

#include "core/model/field_codec.h"
#include "core/model/json_mapper.h"
#include "core/model/model_description.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace sprout {

namespace description_detail {

// Fills in only the name and type word; the accessors stay null until the caller sets them.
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
    // The shared pointer to void still destroys the object as a T, because the deleter is fixed
    // when it is made.
    d.make = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    // The member's pointer is a constant of its type D, so the lambdas below capture nothing and
    // can convert to plain function pointers.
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
    // The size stands for "not found". The loop does not stop at a match, so the last of several
    // equal names would win.
    d.keyIndex = d.properties.size();
    for (size_t i = 0; i < d.properties.size(); ++i) {
        if (d.properties[i].name == d.primaryKey)
            d.keyIndex = i;
    }
    // keyIndex already fits the column added here: with four fields and no match it is 4, the very
    // index push_back gives rowid.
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

template <StoredRecord T>
const ModelDescription& describeModel()
{
    static const ModelDescription& description = *new ModelDescription(description_detail::build<T>());
    return description;
}

}
