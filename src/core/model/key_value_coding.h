#pragma once

// Plain key-value setting for the few records that screens build from a
// dictionary by field name: unlike the JSON mapper, rename tables do not
// apply and a key without a field is an error.

#include "core/model/json_mapper.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>

namespace sprout {

// Sets every entry of `dict` on the field of the same name. False, with the
// record unchanged, when `dict` is not an object, a key names no field, or a
// value cannot become its field's type. A null value leaves its field as it
// is.
template <class T>
bool setValuesForKeysWithDictionary(T& record, const nlohmann::json& dict)
{
    if (!dict.is_object())
        return false;
    T changed = record;
    const auto& fields = mapper_detail::jsonFields<T>();
    for (auto entry = dict.begin(); entry != dict.end(); ++entry) {
        const std::string& key = entry.key();
        const nlohmann::json& value = entry.value();
        auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == key; });
        if (field == fields.end())
            return false;
        if (!value.is_null() && !field->read(changed, value))
            return false;
    }
    record = std::move(changed);
    return true;
}

// A new record with the entries of `dict` set by field name; null when
// setValuesForKeysWithDictionary fails.
template <class T>
std::shared_ptr<T> recordWithDict(const nlohmann::json& dict)
{
    auto record = std::make_shared<T>();
    return setValuesForKeysWithDictionary(*record, dict) ? record : nullptr;
}

}
