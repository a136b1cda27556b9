#pragma once

// A stand-in for the back end: an HTTP/1.1 server on 127.0.0.1 that records
// every request byte for byte and answers from the test's script. It checks
// the "sign" query parameter and the "reqtime" header the way the real back
// end does, with the test salt.
//
// It speaks raw sockets rather than a library server because the tests need
// the exact bytes of every request (the target as sent, multipart bodies
// unparsed), which the signature covers.

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace sprout {

struct RecordedPart {
    std::string headerText;  // the part's header lines as sent, without the blank line
    std::string name;        // from Content-Disposition
    std::string filename;    // from Content-Disposition
    std::string content;     // the part's bytes
};

struct RecordedRequest {
    std::string method;
    std::string target;      // path and query exactly as sent
    std::string path;        // the target before "?", not decoded
    std::string rawQuery;    // the target after "?", not decoded
    // Query pairs in the order sent, each name and value percent-decoded
    // once ("+" is kept as it is).
    std::vector<std::pair<std::string, std::string>> query;
    // Header lines in the order sent.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The parts of a multipart/form-data body, in order; empty otherwise or
    // when the body does not parse (then multipartValid is false).
    std::vector<RecordedPart> parts;
    bool multipartValid { false };

    bool signatureValid { false };  // "sign" present and correct
    bool reqtimeValid { false };    // "reqtime" present, recent, tail 100-998
    bool matched { false };         // a scripted reply answered it

    // First header of that name (case-insensitive); empty when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // How many header lines carry that name (case-insensitive).
    size_t headerCount(std::string_view name) const;
    // Decoded value of the first query parameter of that name.
    std::optional<std::string> queryValue(std::string_view name) const;
    // The body parsed as JSON; null when it is not JSON.
    nlohmann::json jsonBody() const;
};

struct ScriptedReply {
    int status { 200 };
    std::string body;
    std::string contentType { "application/json;charset=UTF-8" };
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay { 0 };
    bool dropConnection { false };  // read the request, then close without a reply
    bool gzip { false };            // compress the body when the client accepts gzip

    static ScriptedReply json(const nlohmann::json& value, int status = 200);
    static ScriptedReply text(std::string body, int status = 200,
                              std::string contentType = "text/plain;charset=UTF-8");
    // A failure the way the service reports one: {"errorCode": code, "moreInfo": info}.
    static ScriptedReply error(int status, int64_t errorCode, std::string moreInfo);
    static ScriptedReply noContent();
    static ScriptedReply dropped();
};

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

    int port() const { return m_port; }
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

    void serve();
    void handleConnection(int fd);
    std::optional<ScriptedReply> replyFor(const RecordedRequest& request);
    void record(RecordedRequest request);
    bool sleepUnlessStopping(std::chrono::milliseconds delay);

    int m_listenFd { -1 };
    int m_port { 0 };
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // guarded by m_mutex
    std::vector<Matcher> m_matchers;
    std::vector<RecordedRequest> m_requests;
    std::vector<std::thread> m_connectionThreads;
    bool m_rejectUnsigned { true };
    bool m_stopping { false };
};

}
