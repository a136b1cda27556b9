#pragma once

// The one JSON mapper for hand-written records and generated models.
//
// From JSON: a field takes the value under its JSON key (its own name, or the
// key the rename table of the most derived declaring class gives it). A key
// that is missing or null leaves the field at its default. Numbers, texts and
// Booleans convert into each other: a text field takes a text unchanged, a
// number as its decimal text and a Boolean as "1"/"0"; a numeric or Boolean
// field takes a number, a Boolean or a text that reads as a number, and a
// Boolean field also "yes"/"true"/"no"/"false" in any case. A value that does
// not fit the field (an object for a number, a number out of the field's
// range) leaves the field unchanged. Keys no field uses are ignored.
//
// To JSON (keyValues): every field under its JSON key, nested records as
// objects, arrays as arrays; a null nested record and an empty optional are
// left out.
//
// All functions are pure and may be called from any thread.

#include "core/model/base_model.h"
#include "core/model/field_codec.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

namespace mapper_detail {

template <class T, class F>
void forEachMember(F&& visit)
{
    boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>(visit);
    boost::mp11::mp_for_each<boost::describe::describe_bases<T, boost::describe::mod_public>>([&](auto base) {
        forEachMember<typename decltype(base)::type>(visit);
    });
}

template <class T>
struct JsonField {
    std::string name;
    std::string key;
    bool (*read)(T&, const nlohmann::json&);
    std::optional<nlohmann::json> (*write)(const T&);
};

// The fields of T, own fields first and then each base's, with their JSON
// keys; built once per type (thread-safe static initialisation).
template <class T>
const std::vector<JsonField<T>>& jsonFields()
{
    static const std::vector<JsonField<T>> fields = [] {
        std::vector<JsonField<T>> list;
        const KeyTable& renames = renameTable<T>();
        forEachMember<T>([&](auto member) {
            using D = decltype(member);
            JsonField<T> field;
            field.name = D::name;
            field.key = field.name;
            for (const auto& [name, key] : renames) {
                if (name == field.name) {
                    field.key = key;
                    break;
                }
            }
            field.read = [](T& object, const nlohmann::json& value) { return codec::fromJson(object.*D::pointer, value); };
            field.write = [](const T& object) { return codec::toJson(object.*D::pointer); };
            list.push_back(std::move(field));
        });
        return list;
    }();
    return fields;
}

}

// Fills the fields of `record` from a JSON object; anything else changes
// nothing.
template <class T>
void setKeyValues(T& record, const nlohmann::json& keyValues)
{
    if (!keyValues.is_object())
        return;
    for (const auto& field : mapper_detail::jsonFields<T>()) {
        auto it = keyValues.find(field.key);
        if (it != keyValues.end() && !it->is_null())
            field.read(record, *it);
    }
}

// A new T filled from a JSON object; null when the value is not an object.
template <class T>
std::shared_ptr<T> objectWithKeyValues(const nlohmann::json& keyValues)
{
    if (!keyValues.is_object())
        return nullptr;
    auto record = std::make_shared<T>();
    setKeyValues(*record, keyValues);
    return record;
}

// As objectWithKeyValues, from JSON text; null when the text is not a JSON
// object.
template <class T>
std::shared_ptr<T> objectWithJSONString(std::string_view text)
{
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return nullptr;
    return objectWithKeyValues<T>(parsed);
}

// One T per object element of a JSON array, in order; other elements are
// skipped. Empty when the value is not an array.
template <class T>
std::vector<std::shared_ptr<T>> objectArrayWithKeyValuesArray(const nlohmann::json& array)
{
    std::vector<std::shared_ptr<T>> list;
    if (!array.is_array())
        return list;
    list.reserve(array.size());
    for (const auto& element : array) {
        if (auto record = objectWithKeyValues<T>(element))
            list.push_back(std::move(record));
    }
    return list;
}

// The dictionary form of a record, under the JSON keys of its class.
template <class T>
nlohmann::json keyValues(const T& record)
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& field : mapper_detail::jsonFields<T>()) {
        if (auto value = field.write(record))
            object[field.key] = std::move(*value);
    }
    return object;
}

// The compact JSON text of keyValues(record).
template <class T>
std::string JSONString(const T& record)
{
    return keyValues(record).dump();
}

template <class T>
std::shared_ptr<T> BaseModel::createModelFromDic(const nlohmann::json& dic)
{
    if (!dic.is_object())
        return nullptr;
    auto record = std::make_shared<T>();
    const std::string primaryKey = T::getPrimaryKey();
    bool keyIsField = false;
    for (const auto& field : mapper_detail::jsonFields<T>()) {
        bool isKey = field.name == primaryKey;
        keyIsField = keyIsField || isKey;
        auto it = dic.find(isKey ? std::string("id") : field.name);
        if (it != dic.end() && !it->is_null())
            field.read(*record, *it);
    }
    if (!keyIsField && primaryKey == "rowid") {
        if (auto it = dic.find("id"); it != dic.end())
            codec::fromJson(record->rowid, *it);
    }
    return record;
}

}
