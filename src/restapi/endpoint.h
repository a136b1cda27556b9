#pragma once

// What a generated endpoint method hands to the call frame: the endpoint's
// fixed description, its arguments' texts and its body, and how to map the
// reply. The frame itself is in call_frame.h.

#include "restapi/rest_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout {

enum class RestVerb { Get, Post, Put, Delete, PostMultipart };

// The REST API lives under "/api/rest", the search service under "/rest".
enum class RestBase { Api, Search };

// One endpoint call: everything but the session key and the host.
struct RestCall {
    RestVerb verb { RestVerb::Get };
    RestBase base { RestBase::Api };
    std::string_view pathTemplate;
    // Placeholder name -> the argument's text, not yet encoded.
    std::vector<std::pair<std::string_view, std::string>> placeholders;
    // Query parameters before the session key, in order, not yet encoded.
    std::vector<std::pair<std::string_view, std::string>> query;
    RestBody body;
};

struct RestReply;

// Text forms of the argument kinds in a path or query.
std::string int64Text(std::int64_t value);
std::string int32Text(std::int32_t value);
std::string boolText(bool value);     // "1" / "0"
std::string doubleText(double value); // shortest decimal that reads back: 121, 31.25
inline std::string textArg(const std::string& value) { return value; }

// Maps a reply (on the background queue) and returns what the main queue
// then runs: the completion with the mapped result.
using RestReplyHandler = std::function<std::function<void()>(bool success, const RestReply& reply)>;

// Runs the frame. Call on the main thread when a view is given.
void runRestCall(RestCall call, const LoadingView& loadingView, RestReplyHandler handler);

void callNone(RestCall call, const LoadingView& loadingView, DoneCompletion completion);
void callText(RestCall call, const LoadingView& loadingView, TextCompletion completion);
void callInt(RestCall call, const LoadingView& loadingView, IntCompletion completion);
void callDictionary(RestCall call, const LoadingView& loadingView, DictionaryCompletion completion);

// The model and list kinds (compiled with the models, see model_frame.h).
template<class T>
std::shared_ptr<T> replyModel(const RestReply& reply);
template<class T>
std::optional<std::vector<std::shared_ptr<T>>> replyList(const RestReply& reply);

template<class T>
void callModel(RestCall call, const LoadingView& loadingView, ModelCompletion<T> completion)
{
    runRestCall(std::move(call), loadingView, [completion = std::move(completion)](bool success, const RestReply& reply) {
        std::shared_ptr<T> model = success ? replyModel<T>(reply) : nullptr;
        return std::function<void()>([completion, success, model = std::move(model)] {
            if (completion)
                completion(success, model);
        });
    });
}

template<class T>
void callList(RestCall call, const LoadingView& loadingView, ListCompletion<T> completion)
{
    runRestCall(std::move(call), loadingView, [completion = std::move(completion)](bool success, const RestReply& reply) {
        auto list = success ? replyList<T>(reply) : std::nullopt;
        return std::function<void()>([completion, success, list = std::move(list)] {
            if (completion)
                completion(success, list);
        });
    });
}

}
