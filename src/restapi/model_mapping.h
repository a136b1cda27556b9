#pragma once

// JSON mapping of the generated models. Each model's mapping is compiled
// once, in the generated model units, so code that only calls these
// functions does not instantiate the mapper again.

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <vector>

namespace sprout {

// A new model with every field at its default.
template<class T>
std::shared_ptr<T> newModel();

// A new model filled from a JSON object; null when the value is not an object.
template<class T>
std::shared_ptr<T> modelFromJson(const nlohmann::json& value);

// One model per object element of a JSON array, in order; empty when the
// value is not an array.
template<class T>
std::vector<std::shared_ptr<T>> modelsFromJson(const nlohmann::json& array);

// The model's dictionary form, under its JSON keys.
template<class T>
nlohmann::json modelToJson(const T& model);

}
