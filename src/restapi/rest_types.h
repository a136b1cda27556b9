#pragma once

// The types in the signatures of the generated resource methods. Light on
// purpose: every generated unit includes it.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {
class UIView;
}

namespace sprout {

// The view that carries the loading HUD while a call runs; null for none.
using LoadingView = std::shared_ptr<platform::UIView>;

// Part name -> bytes of one multipart form part.
using MultipartEntity = std::map<std::string, std::string>;

// Completions by result kind. Each is called once, on the main queue, with
// the success flag first; on failure the result is empty (null, nullopt, 0).
// An empty std::function is never called.
using DoneCompletion = std::function<void(bool success)>;
using TextCompletion = std::function<void(bool success, std::optional<std::string> text)>;
using IntCompletion = std::function<void(bool success, std::int32_t value)>;
// The reply's dictionary; null when there is none.
using DictionaryCompletion = std::function<void(bool success, nlohmann::json dictionary)>;
template<class T>
using ModelCompletion = std::function<void(bool success, std::shared_ptr<T> model)>;
// nullopt (not an empty list) when the reply was not a JSON array.
template<class T>
using ListCompletion = std::function<void(bool success, std::optional<std::vector<std::shared_ptr<T>>> list)>;

// The body of one request, as it goes on the wire.
struct RestBody {
    enum class Kind {
        None,
        Json,  // a model's dictionary form, pretty-printed
        Raw,   // exact bytes: a text's UTF-8 bytes, or raw JSON of plain values
        Parts, // multipart form parts
    };

    static RestBody none() { return {}; }
    // The dictionary form of a model; a null dictionary (no model) sends no body.
    static RestBody model(const nlohmann::json& dictionary);
    static RestBody rawText(std::string bytes);
    // An array or dictionary of plain values, written as pretty-printed JSON;
    // null (a nil map) sends no body.
    static RestBody rawJson(const nlohmann::json& value);
    static RestBody multipart(MultipartEntity parts);

    Kind kind { Kind::None };
    std::string bytes;     // Json and Raw
    MultipartEntity parts; // Parts
};

// A request model of any class; the endpoints that send "whatever model they
// are given" take one. Built from a generated model or from a dictionary.
class AnyModel {
public:
    AnyModel() = default;
    explicit AnyModel(const nlohmann::json& dictionary);
    template<class T>
    AnyModel(const std::shared_ptr<T>& model);

    const RestBody& body() const { return m_body; }

private:
    RestBody m_body;
};

// The model body of a generated model (compiled with the models).
template<class T>
RestBody modelBody(const std::shared_ptr<T>& model);

inline RestBody modelBody(const AnyModel& model)
{
    return model.body();
}

template<class T>
AnyModel::AnyModel(const std::shared_ptr<T>& model)
    : m_body(modelBody(model))
{
}

}
