/*
 * Turns a described REST call into a URL, sends it and brings the parsed answer back to the
 * caller's completion. The typed call functions wrap their completion in a handler and pass it to
 * runRestCall, which copies the current environment, shows the loading view and moves the work to
 * the background. There the request is built and sent, and the handler reads the reply and returns
 * a closure that is run on the main queue. The environment supplies transport, key, server, HUD
 * and queues as replaceable functions, so the same path works with any of them swapped.
 */
#include "restapi/call_frame.h"

#include "core/app_config.h"

#include "service/cloud_manager.h"
#include "service/http_util.h"

#include "kit/hud_helper.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_util.h"
#include "platform/foundation/open_hooks.h"
#include "platform/foundation/url.h"
#include "platform/ui/progress_hud.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <mutex>
#include <optional>
#include <utility>

namespace sprout {

namespace {


// Guards the object behind environmentSlot, which does not lock by itself; its callers must hold
// this.
std::mutex s_environmentMutex;
RestEnvironment& environmentSlot()
{
    // Built on first access, so code that runs during static initialization can use it whatever
    // the order of source files.
    static RestEnvironment environment = defaultRestEnvironment();
    return environment;
}

std::string replacePlaceholder(std::string path, std::string_view name, std::string_view value)
{
    const std::string braced = std::string("{").append(name).append("}");
    // The search resumes after the inserted text, so a value is not scanned again and the loop
    // ends even if it contains the placeholder. With "id" and "7", "/user/{id}/pets/{id}" is
    // changed at index 6, searched on from 7, and becomes "/user/7/pets/7".
    for (auto at = path.find(braced); at != std::string::npos; at = path.find(braced, at + value.size()))
        path.replace(at, braced.size(), value);
    return path;
}

}

AnyModel::AnyModel(const nlohmann::json& dictionary)
    : m_body(RestBody::model(dictionary))
{
}

RestBody RestBody::model(const nlohmann::json& dictionary)
{
    RestBody body;
    // Null leaves the default body, while an empty object is not null and still becomes a JSON
    // body.
    if (!dictionary.is_null()) {
        body.kind = Kind::Json;
        body.bytes = platform::prettyJson(dictionary);
    }
    return body;
}

RestBody RestBody::rawText(std::string bytes)
{
    RestBody body;
    body.kind = Kind::Raw;
    body.bytes = std::move(bytes);
    return body;
}

RestBody RestBody::rawJson(const nlohmann::json& value)
{
    // A nil map or array means "no body", not the text "null".
    if (value.is_null())
        return none();
    // The kind becomes Raw rather than Json; sendWithHttpUtil treats the two alike.
    return rawText(platform::prettyJson(value));
}

RestBody RestBody::multipart(MultipartEntity parts)
{
    RestBody body;
    // The parts are sent only with the PostMultipart verb; sendWithHttpUtil does not look at them
    // for the others.
    body.kind = Kind::Parts;
    body.parts = std::move(parts);
    return body;
}

std::string int64Text(std::int64_t value)
{
    return std::to_string(value);
}

std::string int32Text(std::int32_t value)
{
    return std::to_string(value);
}

std::string boolText(bool value)
{
    return value ? "1" : "0";
}

std::string doubleText(double value)
{
    char buffer[64];
    // Writes the shortest text that reads back as the same double, independent of locale: 0.1
    // gives "0.1", 2.0 gives "2", 100000.0 gives "1e+05". That fits well within 64 bytes. No
    // terminating zero is written, hence the string is made from the two pointers.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

RestRequest buildRestRequest(const RestCall& call, std::string_view apiServer, std::string_view sessionKey)
{
    std::string path(call.pathTemplate);
    // Values are encoded before they go in, so a value can never form a
    // placeholder, a path segment or a query pair of its own.
    for (const auto& [name, value] : call.placeholders)
        path = replacePlaceholder(std::move(path), name, platform::urlEncode(value));

    std::string url = "http://";
    url += apiServer;
    url += call.base == RestBase::Search ? "/rest" : "/api/rest";
    url += path;
    // Added unconditionally, so a path template must not bring a query of its own.
    url += '?';
    for (const auto& [name, value] : call.query) {
        url += name;
        url += '=';
        url += platform::urlEncode(value);
        url += '&';
    }
    url += "sessionKey=";
    url += platform::urlEncode(sessionKey);
    return RestRequest { call.verb, std::move(url), call.body };
}

bool isSuccessStatus(int status)
{
    // Compared as two bounds: "status - 200" overflows for the lowest int.
    return status >= 200 && status <= 299;
}

std::optional<std::string> replyText(const RestReply& reply)
{
    if (!reply.value.is_object())
        return std::nullopt;
    auto it = reply.value.find("responseString");
    // A value of another type counts as missing: a responseString holding the number 5 gives no
    // text, and replyInt then returns 0.
    if (it == reply.value.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::int32_t replyInt(const RestReply& reply)
{
    // Read as a C integer reads text: leading blanks, a sign, digits up to the
    // first other character; out of range clamps.
    auto text = replyText(reply);
    if (!text)
        return 0;
    std::size_t i = 0;
    // The cast matters because isspace and isdigit are undefined for negative char values, which
    // bytes above 127 can be.
    while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i])))
        ++i;
    bool negative = false;
    // At most one sign is taken, so "+-5" stops at the second and gives 0, while " -12abc" gives
    // -12.
    if (i < text->size() && ((*text)[i] == '-' || (*text)[i] == '+'))
        negative = (*text)[i++] == '-';
    long long value = 0;
    for (; i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])); ++i) {
        value = value * 10 + ((*text)[i] - '0');
        // Stopping here keeps long text from overflowing the long long. The limit is one above
        // INT_MAX so that "-2147483648" is still read exactly; "3000000000" passes it and is
        // clamped to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

nlohmann::json replyDictionary(const RestReply& reply)
{
    // Arrays, strings and other non-objects come back as null.
    return reply.value.is_object() ? reply.value : nlohmann::json();
}

RestReply sendWithHttpUtil(const RestRequest& request)
{
    // Zero is not a success status, so the call counts as failed unless the helper writes a real
    // one.
    int32_t status = 0;
    // Stays null for a request without body bytes, multipart included, whose parts are passed
    // separately.
    nlohmann::json parameter;
    // Every body goes as its exact bytes; a model's dictionary form has been
    // written as pretty-printed JSON already, which is what the helper
    // would send for the dictionary.
    if (request.body.kind == RestBody::Kind::Json || request.body.kind == RestBody::Kind::Raw)
        parameter = nlohmann::json { { kRawDataPostBody, request.body.bytes } };
    HttpResult result;
    switch (request.verb) {
    case RestVerb::Get:
        result = HttpUtil::httpGet(request.url, {}, parameter, &status);
        break;
    case RestVerb::Post:
        result = HttpUtil::httpPost(request.url, {}, parameter, &status);
        break;
    case RestVerb::Put:
        result = HttpUtil::httpPut(request.url, {}, parameter, &status);
        break;
    case RestVerb::Delete:
        result = HttpUtil::httpDelete(request.url, {}, parameter, &status);
        break;
    case RestVerb::PostMultipart:
        result = HttpUtil::httpPostMultipart(request.url, {},
                                             MultipartParts(request.body.parts.begin(), request.body.parts.end()), &status);
        break;
    }
    RestReply reply;
    reply.status = status;
    // For any other result the value keeps its default, and rawBytes tells whether the answer came
    // as bytes.
    if (result.isJson())
        reply.value = result.json();
    reply.rawBytes = result.isBytes();
    return reply;
}

RestEnvironment defaultRestEnvironment()
{
    RestEnvironment environment;
    environment.send = sendWithHttpUtil;
    // The key and the server address are looked up on each use, not fixed when the environment is
    // built.
    environment.sessionKey = [] { return CloudManager::sharedInstance().getSessionKey(); };
    // The same checked host and port as the service's own addresses.
    environment.apiServer = [] { return apiHostName() + ":" + apiPortText(); };
    environment.showHud = [](const LoadingView& view) -> std::shared_ptr<void> {
        return HudHelper::showMessag("", view);
    };
    // The handle's type was erased by showHud, and this cast back is unchecked. Replace the two
    // functions together, or hideHud will treat a foreign object as a ProgressHUD.
    environment.hideHud = [](const std::shared_ptr<void>& hud) {
        std::static_pointer_cast<platform::ProgressHUD>(hud)->hide(true);
    };
    environment.runInBackground = [](std::function<void()> task) { platform::dispatchAsyncGlobal(std::move(task)); };
    environment.runOnMain = [](std::function<void()> task) { platform::dispatchAsyncMain(std::move(task)); };
    return environment;
}

void setRestEnvironment(RestEnvironment environment)
{
    std::lock_guard lock(s_environmentMutex);
    environmentSlot() = std::move(environment);
}

RestEnvironment restEnvironment()
{
    std::lock_guard lock(s_environmentMutex);
    // Returns a copy, so its functions are called without the lock and may themselves read or
    // replace the environment.
    return environmentSlot();
}

namespace {

bool restHookSet(bool (*isSet)(const RestEnvironment&))
{
    return isSet(restEnvironment());
}

// The initializer is run for its effect: it declares each hook with a probe that looks at the
// environment current when asked. The chain stops at the first declare that returns false. The HUD
// and queue hooks count as set only when both of their functions are.
[[maybe_unused]] const bool kRestHooksDeclared
    = platform::OpenHooks::shared().declare("rest.send", [] { return restHookSet([](const RestEnvironment& e) { return bool(e.send); }); })
    && platform::OpenHooks::shared().declare("rest.sessionKey", [] { return restHookSet([](const RestEnvironment& e) { return bool(e.sessionKey); }); })
    && platform::OpenHooks::shared().declare("rest.apiServer", [] { return restHookSet([](const RestEnvironment& e) { return bool(e.apiServer); }); })
    && platform::OpenHooks::shared().declare("rest.hud", [] { return restHookSet([](const RestEnvironment& e) { return e.showHud && e.hideHud; }); })
    && platform::OpenHooks::shared().declare("rest.queues", [] { return restHookSet([](const RestEnvironment& e) { return e.runInBackground && e.runOnMain; }); });

// A plain pointer: a thread-local with a destructor is registered with the
// loader on its first use in each thread, which waits while a library is
// being opened (as the transfer library is during the start).
thread_local const std::string* t_sessionKeyOverride = nullptr;

}

// Publishes the address of its own member to this thread and remembers the previous pointer, so
// scopes nest: inside "b" within "a" calls use "b", and afterwards "a" again. Scopes must end in
// reverse order on the thread that opened them.
ScopedRestSessionKey::ScopedRestSessionKey(std::string sessionKey)
    : m_sessionKey(std::move(sessionKey))
    , m_previous(std::exchange(t_sessionKeyOverride, &m_sessionKey))
{
}

ScopedRestSessionKey::~ScopedRestSessionKey()
{
    t_sessionKeyOverride = m_previous;
}

void runRestCall(RestCall call, const LoadingView& loadingView, RestReplyHandler handler)
{
    // One copy per call: a call in flight keeps the environment it started with.
    auto environment = std::make_shared<RestEnvironment>(restEnvironment());
    // A key given for this call is taken now, on the calling thread.
    if (t_sessionKeyOverride)
        environment->sessionKey = [key = *t_sessionKeyOverride] { return key; };
    std::shared_ptr<void> hud;
    // The HUD is shown on the calling thread, before any work is queued, whereas hiding it goes
    // through runOnMain.
    if (loadingView && environment->showHud)
        hud = environment->showHud(loadingView);
    // The handler is called without a check, so it must not be empty. The closure it returns may
    // be.
    auto work = [environment, call = std::move(call), hud, handler = std::move(handler)] {
        // Server and key are fetched when the work runs, so without an override a key changed
        // after the call was queued is the one sent.
        std::string server = environment->apiServer ? environment->apiServer() : std::string();
        std::string key = environment->sessionKey ? environment->sessionKey() : std::string();
        RestRequest request = buildRestRequest(call, server, key);
        // Without a transport nothing can be sent: the call fails as a call
        // without a reply does.
        RestReply reply = environment->send ? environment->send(request) : RestReply {};
        bool success = isSuccessStatus(reply.status);
        // The handler runs here, off the main queue when a background runner is set, so reading
        // the reply belongs in it. Only the closure it returns runs on the main queue.
        auto finish = handler(success, reply);
        auto handBack = [environment, hud, finish = std::move(finish)] {
            // The loading view is hidden before the completion runs, so whatever the completion
            // shows does not compete with it.
            if (hud && environment->hideHud)
                environment->hideHud(hud);
            if (finish)
                finish();
        };
        if (environment->runOnMain)
            environment->runOnMain(std::move(handBack));
        else
            handBack();
    };
    // With neither queue function set, everything runs in place and the completion has finished
    // before runRestCall returns, which suits a synchronous environment.
    if (environment->runInBackground)
        environment->runInBackground(std::move(work));
    else
        work();
}

void callNone(RestCall call, const LoadingView& loadingView, DoneCompletion completion)
{
    runRestCall(std::move(call), loadingView, [completion = std::move(completion)](bool success, const RestReply&) {
        // The completion is copied into the returned closure, since the handler's own captures are
        // const. An empty completion is allowed; the request is sent all the same.
        return std::function<void()>([completion, success] {
            if (completion)
                completion(success);
        });
    });
}

void callText(RestCall call, const LoadingView& loadingView, TextCompletion completion)
{
    runRestCall(std::move(call), loadingView, [completion = std::move(completion)](bool success, const RestReply& reply) {
        // Text is read only from a successful reply. Success without a usable responseString gives
        // true together with no text, so callers must check both.
        auto text = success ? replyText(reply) : std::nullopt;
        return std::function<void()>([completion, success, text = std::move(text)] {
            if (completion)
                completion(success, text);
        });
    });
}

void callInt(RestCall call, const LoadingView& loadingView, IntCompletion completion)
{
    runRestCall(std::move(call), loadingView, [completion = std::move(completion)](bool success, const RestReply& reply) {
        // A failed call gives 0, but so does a successful one whose text is missing or has no
        // digits; success separates only the first case.
        std::int32_t value = success ? replyInt(reply) : 0;
        return std::function<void()>([completion, success, value] {
            if (completion)
                completion(success, value);
        });
    });
}

void callDictionary(RestCall call, const LoadingView& loadingView, DictionaryCompletion completion)
{
    runRestCall(std::move(call), loadingView, [completion = std::move(completion)](bool success, const RestReply& reply) {
        // The value is null after a failure and also when a successful reply is not an object, for
        // example an array.
        auto dictionary = success ? replyDictionary(reply) : nlohmann::json();
        return std::function<void()>([completion, success, dictionary = std::move(dictionary)] {
            if (completion)
                completion(success, dictionary);
        });
    });
}

}
