#pragma once

// The one frame that runs every generated endpoint:
//   1. on the caller's (main) thread: the loading HUD on the view, if any;
//   2. on the global queue: the session key, the request built and sent
//      synchronously, the reply mapped by the endpoint's result kind;
//   3. on the main queue: the HUD hidden, then the completion called once.
// Success is exactly a status from 200 to 299; on failure the completion
// gets the empty result. An empty completion is never called.
//
// Request building and reply mapping are pure functions, so they can be
// checked without a network.

#include "restapi/endpoint.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// What goes to the HTTP helper.
struct RestRequest {
    RestVerb verb { RestVerb::Get };
    std::string url;
    RestBody body;
};

// What comes back from the HTTP helper: the status (0 when no reply came)
// and the reply value: a JSON object or array with nulls removed, an empty
// object for 204, {"responseString": text} for a body that is not a JSON
// object or array, null for raw bytes or no reply.
struct RestReply {
    int status { 0 };
    nlohmann::json value;
    bool rawBytes { false }; // a reply came but was neither JSON nor text
};

// "http://<server>/api/rest" (or "/rest" for the search service) + the path
// with every placeholder replaced by its percent-encoded text + "?" + the
// query pairs with percent-encoded values + "sessionKey=<key>" last. The
// server is the API host with its port, "api.corvil.com:80".
RestRequest buildRestRequest(const RestCall& call, std::string_view apiServer, std::string_view sessionKey);

bool isSuccessStatus(int status);

// Result kinds, applied to a successful reply. A reply that is no dictionary
// (an array, raw bytes) gives the text, integer and dictionary kinds nothing.
std::optional<std::string> replyText(const RestReply& reply);
std::int32_t replyInt(const RestReply& reply);
nlohmann::json replyDictionary(const RestReply& reply);

// Where the frame meets the rest of the application; tests install their own.
struct RestEnvironment {
    std::function<RestReply(const RestRequest&)> send;
    std::function<std::string()> sessionKey;
    // "host:port" of the API server.
    std::function<std::string()> apiServer;
    // Shows a loading HUD on the view and returns a handle to hide it by.
    std::function<std::shared_ptr<void>(const LoadingView&)> showHud;
    std::function<void(const std::shared_ptr<void>&)> hideHud;
    std::function<void(std::function<void()>)> runInBackground;
    std::function<void(std::function<void()>)> runOnMain;
};

// The application's: HttpUtil, the API host and port from the settings
// ("apiHost", "apiPort"), the session key of the account the service facade
// holds (read on the background queue, once per call), the HUD helper's
// loading HUD without text, the global queue and the main queue.
RestEnvironment defaultRestEnvironment();

void setRestEnvironment(RestEnvironment environment);
RestEnvironment restEnvironment();

// While one lives, every endpoint call started on this thread sends this
// session key instead of the held account's (a flow that works with a key
// of its own, such as a kindergarten being opened before anyone signed
// in). Scopes nest; the innermost wins. Move-free, thread-bound.
class ScopedRestSessionKey {
public:
    explicit ScopedRestSessionKey(std::string sessionKey);
    ~ScopedRestSessionKey();
    ScopedRestSessionKey(const ScopedRestSessionKey&) = delete;
    ScopedRestSessionKey& operator=(const ScopedRestSessionKey&) = delete;

private:
    std::string m_sessionKey;
    const std::string* m_previous;
};

// What the default transport sends: the request through HttpUtil, the
// reply turned into a RestReply.
RestReply sendWithHttpUtil(const RestRequest& request);

}
