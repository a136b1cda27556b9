#pragma once

// The definitions behind model_mapping.h and the model kinds of the frame;
// included only by the generated units that instantiate them for every model.

#include "restapi/call_frame.h"
#include "restapi/model_mapping.h"
#include "restapi/reply_texts.h"

#include "core/model/json_mapper.h"

namespace sprout {

template<class T>
std::shared_ptr<T> newModel()
{
    return std::make_shared<T>();
}

template<class T>
std::shared_ptr<T> modelFromJson(const nlohmann::json& value)
{
    return objectWithKeyValues<T>(value);
}

template<class T>
std::vector<std::shared_ptr<T>> modelsFromJson(const nlohmann::json& array)
{
    return objectArrayWithKeyValuesArray<T>(array);
}

template<class T>
nlohmann::json modelToJson(const T& model)
{
    return keyValues(model);
}

template<class T>
RestBody modelBody(const std::shared_ptr<T>& model)
{
    return model ? RestBody::model(keyValues(*model)) : RestBody::none();
}

// A model filled from a successful reply, its texts cut (reply_texts.h). A
// reply that is not a JSON object (an array, a text, raw bytes) still gives
// a model, at its defaults; no reply at all gives null.
template<class T>
std::shared_ptr<T> replyModel(const RestReply& reply)
{
    if (reply.value.is_object()) {
        auto model = objectWithKeyValues<T>(reply.value);
        cutReplyTexts(model);
        return model;
    }
    if (reply.value.is_null() && !reply.rawBytes)
        return nullptr;
    return std::make_shared<T>();
}

// One model per element when the reply is a JSON array, texts cut as
// above; nullopt otherwise.
template<class T>
std::optional<std::vector<std::shared_ptr<T>>> replyList(const RestReply& reply)
{
    if (!reply.value.is_array())
        return std::nullopt;
    auto models = objectArrayWithKeyValuesArray<T>(reply.value);
    cutReplyTexts(models);
    return models;
}

}
