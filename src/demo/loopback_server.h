#pragma once

// An HTTP/1.1 server on 127.0.0.1 that speaks just enough of the protocol
// for the application's REST client: persistent connections, bodies by
// Content-Length or chunked, "Expect: 100-continue", gzip replies. It records
// every request byte for byte and checks the "sign" query parameter and the
// "reqtime" header the way the real back end does, with a salt of its own.
//
// Both the demo back end (seeded data) and the tests' fake back end (scripted
// replies) answer through it, so the two never disagree about the wire.
//
// It runs on Boost.Asio's asynchronous model with Boost.Beast's stream and
// request parser, all inside its own files (request_framing, spool_file,
// request_dispatch, work_pool, server_connection): their headers are heavy
// and nothing else needs them. Beast frames each request (limits, lengths,
// chunks) while the server keeps the exact bytes the tests need (the
// target as sent, multipart bodies unparsed), which the signature covers.
//
// Its threads live as long as it does: one I/O thread runs every
// connection as an asynchronous loop (read a request whole, write its
// reply, the next), waiting on no client; a small bounded pool does the
// application's work on the requests read (the handler), each of its
// threads started when a request finds none free (a server that answers a
// few requests at a time never makes the rest). Connections, and the time
// each may take, are bounded (LoopbackLimits), so a client that connects
// and says nothing, drips its bytes or never reads its replies costs no
// thread, cannot keep a real request out, and never holds up the server's
// shutdown.

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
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
    // The parts of a multipart/form-data body, in order; empty otherwise,
    // when the body does not parse or has more parts than any form (then
    // multipartValid is false), and for a request refused for its signature.
    std::vector<RecordedPart> parts;
    bool multipartValid { false };

    bool signatureValid { false };  // "sign" present and correct
    bool reqtimeValid { false };    // "reqtime" present, recent, tail 100-998
    bool matched { false };         // the handler answered it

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
    // Read the request, then close the connection with the reply cut short
    // after its head: the exchange is lost once the request has arrived.
    bool dropConnection { false };
    bool gzip { false };            // compress the body when the client accepts gzip
    // When set, the body is this file's bytes, read from disk as they are
    // sent (a kept upload is never held whole in memory to be served);
    // `body` and `gzip` are then unused, and a file that cannot be opened
    // is answered 404.
    std::filesystem::path file;

    static ScriptedReply json(const nlohmann::json& value, int status = 200);
    static ScriptedReply text(std::string body, int status = 200,
                              std::string contentType = "text/plain;charset=UTF-8");
    // A failure the way the service reports one: {"errorCode": code, "moreInfo": info}.
    static ScriptedReply error(int status, int64_t errorCode, std::string moreInfo);
    static ScriptedReply noContent();
    static ScriptedReply dropped();
    static ScriptedReply fromFile(std::filesystem::path file, std::string contentType);
};

// The back end's signature check: the target up to "?sign=" or "&sign=",
// the salt and the first 100 body bytes, SHA-256, Base64.
bool verifyRequestSignature(std::string_view target, std::string_view body, std::string_view salt);
// "reqtime": seconds since the epoch (recent, not ahead) and a three-digit
// tail from 100 to 998.
bool verifyRequestTime(std::string_view reqtime);

// What the server takes on at once and how long it waits on a client.
struct LoopbackLimits {
    // Threads that do the application's work on requests read (the
    // handler); requests beyond them wait their turn, by turns between
    // people (see setPersonOf) or sessions (a signed request's
    // "sessionKey"; the other signed requests of no session, and the
    // unsigned ones, are a queue each), so one crowd's requests wait
    // behind each other and no one else's. No thread ever
    // waits on a client: replies are written by the I/O thread, however
    // slowly their clients take them.
    size_t workers { 8 };
    // Open connections. A connection waiting for its client costs a socket
    // and a few bytes, so many are held: a crowd of slow clients must not
    // keep a real one out (the head deadline bounds how long each may take).
    // A new one beyond the cap takes the place of the connection that has
    // sent least for longest (an idle one, or one dripping its head, before
    // one just opened whose request may be whole already); when every
    // connection has a request being answered (or a reply its client has
    // not yet taken) it is refused with 503. Only live clients count: a
    // connection whose client resets it goes as soon as the reset is seen,
    // and its request, if no worker has begun it, with it.
    // A body's spool file is a descriptor too and counts as one more
    // (never more than half of what the process may open, together): a
    // body that would pass the cap to spool is refused with 503.
    size_t maxConnections { 1024 };
    // A connection with no request under way is closed after this long.
    std::chrono::milliseconds idleTimeout { 15000 };
    // From a request's first byte until its head is whole: a client that
    // drips its head holds its connection no longer than this.
    std::chrono::milliseconds headDeadline { 5000 };
    // From a request's first byte until it is whole, and again for writing
    // its reply: a client slower than this loses the connection. A client
    // that does not read holds its connection and one reply meanwhile.
    std::chrono::milliseconds requestDeadline { 10000 };
    // Memory that requests hold at once across every connection, from the
    // first byte read until the request has been answered: the buffers
    // each really takes (what was read and not yet framed, the head's
    // fields, a body kept in memory; of a spooled body only its first
    // bytes), and a body read back from its spool file (twice for a
    // multipart body, its parts beside it). Each connection is bounded on
    // its own as well; this keeps many large uploads together from taking
    // the machine's memory. A read that would pass it while requests hold
    // it all refuses that connection's request with 503 and closes the
    // connection (see below for replies); a spooled
    // body waits for room up to the request deadline, then is refused 503.
    // Replies made and not yet sent count against it too: together they
    // hold at most three quarters of it but for the people who hold little,
    // and while it is spent a request's work waits (up to the request
    // deadline, then 503), so clients that do not take their replies
    // cannot grow the process, and a read that finds no room while replies
    // hold some waits for them to give it back (up to the request
    // deadline, then 503).
    // What requests and replies give back is handed back to the system
    // soon after.
    size_t maxBufferedBytes { size_t(160) << 20 };
    // A body longer than this goes to a spool file from its first byte
    // rather than to memory (one of unknown length, chunked, once past
    // 16 KB): uploads stalled side by side hold little each, however far
    // each got before it stalled.
    size_t bodyInMemoryBytes { size_t(1) << 20 };
    // Where spool files are made (each unlinked as soon as it is open);
    // empty for the system's temporary folder.
    std::filesystem::path spoolFolder;
    // Bytes in spool files at once across every connection (each body is
    // bounded on its own at 64 MB): a crowd of uploads held open cannot
    // fill the disk. A body whose next bytes would pass it is refused 507
    // with a reason and its connection closed; its file, and each file
    // whose body has been read back or refused, gives its room back.
    size_t maxSpooledBytes { size_t(1) << 30 };
};

class LoopbackServer {
public:
    // Answers one request; nullopt sends 404 with an empty body. Called on
    // the server's threads, several at a time, so it must be safe to call
    // concurrently.
    using Handler = std::function<std::optional<ScriptedReply>(const RecordedRequest&)>;

    // Starts listening on 127.0.0.1, on `preferredPort` when it is given and
    // free, else on a free port, serving in threads of its own. When
    // listening fails, port() is 0.
    LoopbackServer(std::string salt, Handler handler, LoopbackLimits limits = {}, int preferredPort = 0);
    // Stops at once: connections between requests and slow clients are
    // closed; a request being answered finishes its handler (a scripted
    // delay is cut short) and its reply is sent only if the client takes it.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    const std::string& salt() const { return m_salt; }
    // "127.0.0.1"
    static std::string host();
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;

    // Requests with a wrong or missing signature or reqtime are recorded and
    // answered 403 with an empty JSON object, as the real back end refuses
    // them; on by default. The check is made as soon as what it covers is
    // in (the head, and the body's first bytes), so a body, by length or
    // chunked, is refused before the rest of it is read or taken apart.
    void setRejectUnsigned(bool reject);
    // Requests this takes (given the request's head: method, target and
    // headers) are passed on unsigned, for the handler to check: a server
    // whose pictures and pages are fetched as plain addresses still refuses
    // every other unsigned request, a large one before its body is read.
    using UnsignedAllowed = std::function<bool(const RecordedRequest& head)>;
    void setUnsignedAllowed(UnsignedAllowed allowed);

    // Names the person a request is for (an account, say), whatever session
    // or sign-in it comes by: their requests wait in one work queue, and
    // the replies made for them hold one share of the memory budget, so a
    // crowd of one person's sessions, or of sign-ins to one account, waits
    // behind itself. An empty name leaves the request to its session's
    // queue (see LoopbackLimits::workers). Called on the I/O thread for
    // every request read whole: it must be quick and never wait.
    using PersonOf = std::function<std::string(const RecordedRequest& request)>;
    void setPersonOf(PersonOf personOf);

    // Whether requests are kept for requests(); a long-running server that
    // nobody inspects turns it off.
    void setRecording(bool record);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    // Waits until at least count requests have been recorded.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();

    // Connections accepted since the start, and those open now.
    size_t connectionsAccepted() const;
    size_t connectionsOpen() const;
    // Request bytes held now across every connection (see maxBufferedBytes).
    size_t bytesBuffered() const { return m_buffered.load(); }
    // Bytes in spool files now across every connection (see maxSpooledBytes).
    size_t bytesSpooled() const { return m_spooled.load(); }

private:
    struct State;

    void record(RecordedRequest request);
    // Whether a request without a valid signature is refused.
    bool refusesUnsigned(const RecordedRequest& head) const;
    // The work queue the request waits in (see setPersonOf).
    std::string workQueueFor(const RecordedRequest& request) const;

    const std::string m_salt;
    const Handler m_handler;
    int m_port { 0 };
    // Bytes the connections hold, kept by each connection as it reads and
    // as its request is answered.
    std::atomic<size_t> m_buffered { 0 };
    // Bytes written to the spool files open now.
    std::atomic<size_t> m_spooled { 0 };

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // guarded by m_mutex
    std::vector<RecordedRequest> m_requests;
    bool m_recording { true };
    bool m_rejectUnsigned { true };
    UnsignedAllowed m_unsignedAllowed;
    PersonOf m_personOf;
    bool m_stopping { false };

    // The I/O thread, the connections and the work pool; declared last so
    // that it goes first.
    std::unique_ptr<State> m_state;
};

}
