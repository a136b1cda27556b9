#pragma once

// Framing one request out of the bytes a connection of the loopback server
// reads, within the server's limits: Beast's request parser checks the
// request line, the header fields, Content-Length, chunked bodies and the
// caps on head and body; the framer keeps what the recording needs, holds
// a chunk's size line and the trailers to the head's cap, refuses bodies
// in chunks too small for what their framing costs, and sends a body too
// long for memory to its spool file. It does no I/O on the connection and
// is used by one thread at a time.

#include "demo/loopback_server.h"
#include "demo/spool_file.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sprout {

// The longest head, chunk size line (with its extensions) and trailers
// taken; each is held whole before it can be judged.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// The largest request body taken (a chat video is far smaller); a larger
// one is refused 413 unread, and a size that does not parse closes the
// connection unread.
constexpr size_t kMaxBodyBytes = 64 * 1024 * 1024;
// What the signature covers of a body: a body too long for memory keeps
// this much of itself in memory beside its spool file.
constexpr size_t kSignedBodyBytes = 100;

// Where framing a request stands after the bytes it was given.
enum class Framing {
    Incomplete,
    Complete,
    Bad,
    HeadTooLarge,
    BodyTooLarge,
    ChunkLineTooLong,
    TrailersTooLarge,
    ChunksTooSmall,
    NoRoom,
    NoDiskRoom,
};

// The refusal sent for a framing that ends the connection with a reply of
// its own; empty for Incomplete, Complete and Bad (bad framing closes the
// connection unanswered).
std::string_view framingRefusal(Framing framing);
// 503 with a reason: the server has no room for the request now.
std::string_view serviceUnavailableRefusal();

// Whether two header names (or values) are the same but for case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// What a string really takes beyond its own object.
size_t stringFootprint(const std::string& text);

// A request framed whole and taken from its framer: its body in memory, or
// its first bytes there and the rest in its spool file.
struct TakenRequest {
    RecordedRequest request;
    SpoolFile spool;
};

class RequestReader;

class RequestFramer {
public:
    // Bodies longer than `bodyInMemory` go to spool files made in
    // `spoolFolder` by `makeSpool` (which gives each its bounds).
    RequestFramer(size_t bodyInMemory, std::filesystem::path spoolFolder, std::function<SpoolFile()> makeSpool);
    ~RequestFramer();
    RequestFramer(const RequestFramer&) = delete;
    RequestFramer& operator=(const RequestFramer&) = delete;

    // Adds bytes read from the connection.
    void append(std::string_view bytes) { m_buffer.append(bytes); }
    // Feeds what was read to the next request's parser; what it takes (the
    // head once whole, the body as it comes) leaves the buffer, and what
    // follows a whole request (a pipelined one) stays.
    Framing frame();

    bool hasHead() const;
    // Whether a request has begun: bytes wait or the parser has taken some.
    bool underWay() const;
    // Whether bytes wait that the parser has not taken.
    bool hasWaitingBytes() const { return !m_buffer.empty(); }
    size_t waitingBytes() const { return m_buffer.size(); }
    // Whether the connection stays open after the request framed so far.
    bool keepAlive() const { return m_keepAlive; }
    // The request being read; only once hasHead().
    const RecordedRequest& request() const;
    // The memory the request read so far and the waiting bytes take.
    size_t footprint() const;

    // Takes the framed request. A refused one keeps only its signed bytes
    // and no spool file, and the rest of the connection's input is dropped
    // with it.
    TakenRequest take(bool refused);

private:
    // Gives back what the buffer no longer needs, so that a connection
    // waiting on its client holds only what it must.
    void trimBuffer();
    // Which of a chunk's size line and the trailers waits past the cap.
    Framing pendingLineTooLong() const;

    const size_t m_bodyInMemory;
    const std::filesystem::path m_spoolFolder;
    const std::function<SpoolFile()> m_makeSpool;
    // Bytes read and not yet taken by the parser.
    std::string m_buffer;
    // The next request's parser, from its first byte until it is taken.
    std::unique_ptr<RequestReader> m_reader;
    bool m_keepAlive { false };
};

}
