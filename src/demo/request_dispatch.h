#pragma once

// The loopback server's work on a request framed whole, done on its pool
// of workers, never on the thread that reads and writes the connections:
// the signature check, reading a spooled body back, taking a multipart
// body apart, the handler (the demo's SQLite), and the reply made ready to
// be written: its head and body in one string, or its head and a file
// opened to be sent from disk.

#include "demo/loopback_server.h"
#include "demo/request_framing.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace sprout {

// An open file descriptor, closed with its owner.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd)
        : m_fd(fd)
    {
    }
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd { -1 };
};

// Bytes counted against the server's memory budget while they are held:
// given back, once, when the holder lets them go or goes itself.
class HeldMemory {
public:
    using GiveBack = std::function<void(size_t bytes)>;

    HeldMemory() = default;
    HeldMemory(size_t bytes, GiveBack giveBack)
        : m_bytes(bytes)
        , m_giveBack(std::move(giveBack))
    {
    }
    ~HeldMemory() { reset(); }
    HeldMemory(HeldMemory&& other) noexcept;
    HeldMemory& operator=(HeldMemory&& other) noexcept;
    HeldMemory(const HeldMemory&) = delete;
    HeldMemory& operator=(const HeldMemory&) = delete;

    void reset();

private:
    size_t m_bytes { 0 };
    GiveBack m_giveBack;
};

// A reply ready for the wire.
struct PreparedReply {
    // The head, and the body unless it is a file.
    std::string wire;
    // A file's bytes follow the head, read from disk as they are sent.
    FileHandle file;
    size_t fileLength { 0 };
    // Waited before anything is sent.
    std::chrono::milliseconds delay { 0 };
    // The connection stays open after it.
    bool keepAlive { false };
    // A refusal of the request before its body was read: what the client
    // has sent already is read away within a bound before the close.
    bool refused { false };
    // What `wire` counts against the memory budget until it is sent.
    HeldMemory held;
};

// What a request's answer needs of its server.
struct DispatchContext {
    const std::string& salt;
    const LoopbackServer::Handler& handler;
    // Whether a request without a valid signature is refused.
    std::function<bool(const RecordedRequest&)> refusesUnsigned;
    // Keeps the request for LoopbackServer::requests().
    std::function<void(RecordedRequest)> record;
    // The work queue the request waits in: its person's, else workQueueOf's.
    std::function<std::string(const RecordedRequest&)> queueOf;
};

// What the signature check can say of a request whose body is still
// arriving: a head without "sign" or with a bad "reqtime" fails at once;
// otherwise the check waits for the body's first bytes, which it covers.
enum class EarlySignature { NotYet, Passes, Fails };
EarlySignature checkSignatureEarly(const RecordedRequest& partial, std::string_view salt);

// The work queue a request waits in for its turn (see WorkPool): a signed
// request's session (its "sessionKey"), one queue for the signed requests
// of no session, and one for every unsigned request, so one crowd's
// requests queue behind each other and no one else's.
std::string workQueueOf(const RecordedRequest& request);
inline constexpr std::string_view kUnsignedWorkQueue = "unsigned";

// How a request comes to be answered.
struct AnswerTerms {
    // It failed its signature before its body was read.
    bool refused { false };
    // The client keeps the connection open after it.
    bool keepAlive { false };
    // Its spooled body found no room in memory to be read back, or it
    // waited for its turn past its deadline: it is answered 503 unread.
    bool noRoom { false };
};

// Answers the request. A spooled body is read back into memory first (the
// memory is reserved by the caller). Whatever the handler throws, or memory
// running out, makes that request's reply (500, 503), never an exception.
PreparedReply answerRequest(TakenRequest taken, const AnswerTerms& terms, const DispatchContext& context);

}
