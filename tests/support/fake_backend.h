#pragma once

// A stand-in for the back end: the demo's loopback server (which records
// every request byte for byte and checks "sign" and "reqtime" with the test
// salt) answering from the test's script.

#include "demo/loopback_server.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

class FakeBackend {
public:
    // The salt the fake checks signatures with; 14 ASCII bytes like the real one.
    static constexpr std::string_view kTestSalt = "SproutTestSalt";

    // Starts listening on 127.0.0.1 on a free port, serving in threads of
    // its own. When listening fails, port() is 0.
    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    int port() const { return m_server.port(); }
    // "127.0.0.1"
    std::string host() const;
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;

    // Points this process's settings at the fake: "apiHost", "apiPort" and
    // the test "signSalt".
    void useAsApiHost() const;

    // Scripts the reply to requests with this method and path (the target
    // before "?", compared undecoded). A path ending in "*" matches every
    // path with that prefix. Replies scripted for one matcher are used in
    // order and the last one keeps answering. Unmatched requests get 404
    // with an empty body.
    void on(std::string method, std::string path, ScriptedReply reply);
    // Drops every scripted reply.
    void clearScript();

    // Requests with a wrong or missing signature or reqtime are recorded and
    // answered 403 with an empty JSON object instead of the script, as the
    // real back end refuses them. Tests of unsigned traffic turn this off.
    void setRejectUnsigned(bool reject);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    // The last request recorded; fails the calling test when there is none.
    RecordedRequest lastRequest() const;
    // Waits until at least count requests have been recorded.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void clearRequests();

    // Signature check the back end makes: the target up to "?sign=" or
    // "&sign=", the salt and the first 100 body bytes, SHA-256, Base64.
    static bool verifySignature(std::string_view target, std::string_view body);
    static bool verifyReqtime(std::string_view reqtime);

private:
    struct Matcher {
        std::string method;
        std::string path;
        std::vector<ScriptedReply> replies;
        size_t used { 0 };
    };

    std::optional<ScriptedReply> replyFor(const RecordedRequest& request);

    std::mutex m_scriptMutex;
    // guarded by m_scriptMutex
    std::vector<Matcher> m_matchers;
    // Last, so it stops serving before the script goes away.
    LoopbackServer m_server;
};

}
