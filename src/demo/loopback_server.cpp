#include "demo/loopback_server.h"

#include "demo/spool_file.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/url.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <openssl/sha.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <new>

namespace sprout {

namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
// The largest request body taken (a chat video is far smaller); a larger
// one is refused 413 unread, and a size that does not parse closes the
// connection unread.
constexpr size_t kMaxBodyBytes = 64 * 1024 * 1024;
constexpr size_t kSignedBodyBytes = 100;
// What a body of unknown length (chunked) keeps in memory before it goes
// to a spool file: the application's own requests carry their length, and
// a stalled one of no length holds no more than this.
constexpr size_t kUnknownLengthInMemoryBytes = 16 * 1024;
// The most parts a multipart body is taken apart into (an album's pictures
// and captions are far fewer); a body of more is not valid multipart, so a
// body of countless empty parts costs no more than its bytes.
constexpr size_t kMaxParts = 1000;
// The most header fields and query parameters a head is taken apart into
// (the application sends a few dozen at most): each costs far more than its
// bytes, so a head of countless tiny ones is refused 431 like a long one.
constexpr size_t kMaxHeaderFields = 256;
constexpr size_t kMaxQueryPairs = 1000;
// A chunked body's framing costs the server per chunk, whatever the chunk
// carries: once its chunks have come to this many bytes on the wire, they
// must carry at least kMinChunkAverageBytes each on average (a client's
// chunks carry kilobytes, the last one aside), so a body in chunks of a
// byte is refused after a few thousand rather than read to its end.
constexpr size_t kChunkFloorAfterBytes = 8 * 1024;
constexpr size_t kMinChunkAverageBytes = 256;

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        size_t eq = item.find('=');
        if (eq == std::string_view::npos)
            pairs.emplace_back(platform::urlDecode(item), std::string());
        else
            pairs.emplace_back(platform::urlDecode(item.substr(0, eq)), platform::urlDecode(item.substr(eq + 1)));
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return pairs;
}

// Value of a "key=value" attribute inside a header such as
// Content-Disposition or Content-Type; quotes are taken off.
std::string headerAttribute(std::string_view header, std::string_view key)
{
    size_t pos = 0;
    while ((pos = header.find(key, pos)) != std::string_view::npos) {
        bool startsWord = pos == 0 || header[pos - 1] == ';' || header[pos - 1] == ' ';
        size_t after = pos + key.size();
        if (startsWord && after < header.size() && header[after] == '=') {
            std::string_view value = header.substr(after + 1);
            if (!value.empty() && value.front() == '"') {
                value.remove_prefix(1);
                return std::string(value.substr(0, value.find('"')));
            }
            return std::string(value.substr(0, value.find(';')));
        }
        pos = after;
    }
    return {};
}

bool parseMultipart(std::string_view body, std::string_view boundary, std::vector<RecordedPart>& parts)
{
    if (boundary.empty())
        return false;
    const std::string opening = "--" + std::string(boundary);
    if (body.empty())
        return true;
    if (body.substr(0, opening.size()) != opening)
        return false;
    size_t pos = opening.size();
    while (true) {
        if (body.substr(pos, 2) == "--")
            return body.substr(pos + 2) == "\r\n";
        if (body.substr(pos, 2) != "\r\n")
            return false;
        pos += 2;
        // A part's head is capped as the request's is: one that runs past
        // the cap is not a form's, however long the body.
        size_t headerEnd = body.substr(0, pos + kMaxHeaderBytes + 4).find("\r\n\r\n", pos);
        if (headerEnd == std::string_view::npos) {
            parts.clear();
            return false;
        }
        if (parts.size() >= kMaxParts) {
            parts.clear();
            return false;
        }
        RecordedPart part;
        part.headerText = std::string(body.substr(pos, headerEnd - pos));
        part.name = headerAttribute(part.headerText, "name");
        part.filename = headerAttribute(part.headerText, "filename");
        size_t contentStart = headerEnd + 4;
        size_t next = body.find("\r\n" + opening, contentStart);
        if (next == std::string_view::npos)
            return false;
        part.content = std::string(body.substr(contentStart, next - contentStart));
        parts.push_back(std::move(part));
        pos = next + 2 + opening.size();
    }
}

std::string gzipCompress(std::string_view data)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string(data);
    std::string out(deflateBound(&stream, data.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 507: return "Insufficient Storage";
    default: return "Status";
    }
}

using Clock = std::chrono::steady_clock;

// Hands the pages the allocator holds free back to the system: large
// bodies come and go in pieces the allocator would otherwise keep, however
// long the server then stays idle.
void returnFreeMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

// What one wake of the watcher reads from one connection before it looks at
// the others again: a connection's first turn takes the least, and each
// next turn as much as it has sent since it was last answered, up to the
// most. A short request is read whole in its first turn, and a client
// that sends much pays for its turns as it goes, however it frames it.
constexpr size_t kFirstSlice = 4 * 1024;
constexpr size_t kReadSlice = 1024 * 1024;
// Connections one wake of the watcher closes to make room for new ones;
// the rest wait in the listening queue until the connections already
// taken have been read (a request that arrived whole is then under way,
// one whose client has gone is closed).
constexpr size_t kRoomMadePerWake = 4;
// What a connection's read buffer may keep beyond twice the bytes it
// holds between reads.
constexpr size_t kBufferSlackBytes = 1024;
// The longest the watcher sleeps without a reason to wake.
constexpr auto kLongestWatch = std::chrono::milliseconds(1000);
// Threads the workers may come to, for each one of LoopbackLimits::workers,
// while some of them wait on clients that are slow to take their replies.
constexpr size_t kMostWorkersPerWorker = 4;
// How long one wake of the watcher gives turns of reading before it leaves
// the rest of the connections for the next (see watch()).
constexpr auto kTurnsPerWake = std::chrono::milliseconds(20);

// Memory given back by requests after which the watcher hands free memory
// back to the system, and how often at most: the allocator keeps what
// large bodies freed otherwise, scattered between what is still in use.
constexpr size_t kReturnMemoryAfter = size_t(8) << 20;
constexpr auto kReturnMemoryEvery = std::chrono::milliseconds(200);

// What a string really takes beyond its own object.
size_t footprint(const std::string& text)
{
    static const size_t inlineCapacity = std::string().capacity();
    return text.capacity() > inlineCapacity ? text.capacity() : 0;
}

// What a request's head takes in memory once it is taken apart.
size_t memoryOfHead(const RecordedRequest& request)
{
    using Pair = std::pair<std::string, std::string>;
    size_t bytes = footprint(request.method) + footprint(request.target) + footprint(request.path) + footprint(request.rawQuery)
        + (request.query.capacity() + request.headers.capacity()) * sizeof(Pair);
    for (const auto& pairs : { &request.query, &request.headers }) {
        for (const auto& [name, value] : *pairs)
            bytes += footprint(name) + footprint(value);
    }
    return bytes;
}

// A refusal that says why, in the shape the service's failures take.
std::string refusal(int status, std::string_view phrase, std::string_view reason)
{
    const std::string body = "{\"errorCode\":" + std::to_string(status) + ",\"moreInfo\":\"" + std::string(reason) + "\"}";
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(phrase)
        + "\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

const std::string kServiceUnavailable = refusal(503, "Service Unavailable", "the server has no room for this request now");
const std::string kNoRoomOnDisk = refusal(507, "Insufficient Storage", "the server has no room on disk for this upload now");
constexpr std::string_view kHeadTooLarge
    = "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kBodyTooLarge
    = "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
// A chunk's size line with its extensions, and the trailers after the last
// chunk, are held whole before the parser can judge them, so each is
// capped as the head is.
const std::string kChunkLineTooLong = refusal(400, "Bad Request", "a chunk's size line runs past 64 KB");
const std::string kTrailersTooLarge = refusal(431, "Request Header Fields Too Large", "the trailers run past 64 KB");
const std::string kChunksTooSmall = refusal(400, "Bad Request", "the body's chunks carry under 256 bytes each on average");
// What is read away from a refused connection before it closes, so that the
// refusal reaches the client rather than a reset; the rest is never read.
constexpr size_t kRefusalDrainBytes = 1024 * 1024;

enum class ReadState { Open, Closed, OverBudget };

// Sends what the socket takes now, without waiting (a one-line interim
// answer); false when the connection failed.
bool sendNow(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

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

namespace http = boost::beast::http;

// Frames one request out of the bytes a connection reads: Beast's parser
// checks the request line, the header fields, Content-Length, chunked
// bodies and the size caps; this keeps what the recording needs. Header
// fields are taken as sent, trailers after a chunked body are not.
class RequestReader final : public http::basic_parser<true> {
public:
    RequestReader(size_t inMemory, const std::filesystem::path& spoolFolder, SpoolFile emptySpool)
        : spool(std::move(emptySpool))
        , m_inMemory(std::max(inMemory, kSignedBodyBytes))
        , m_spoolFolder(spoolFolder)
    {
        header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
        body_limit(kMaxBodyBytes);
    }
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    RecordedRequest request;
    // The head's bytes the parser has taken so far, however they came: the
    // head's cap holds for the head as a whole, not for each read of it.
    size_t headBytes { 0 };
    // A body longer than the reader keeps in memory is in this file, and
    // `request.body` holds only its first bytes (what a signature covers).
    SpoolFile spool;
    bool spoolFailed { false };
    // The bound on spooled bytes, or the disk, had no room for the body.
    bool spoolFull { false };
    // The body's chunks carry too little for what their framing costs.
    bool chunksTooSmall { false };

    // The memory the request read so far takes.
    size_t footprint() const { return m_headMemory + sprout::footprint(request.body); }

    // Ends a turn of reading: what the spool file has gathered is written.
    void settleSpool()
    {
        if (!spool.isOpen())
            return;
        SpoolFile::Write written = spool.settle();
        if (written != SpoolFile::Write::Done)
            (written == SpoolFile::Write::NoRoom ? spoolFull : spoolFailed) = true;
    }

protected:
    void on_request_impl(http::verb, boost::beast::string_view method, boost::beast::string_view target, int,
                         boost::beast::error_code& ec) override
    {
        request.method.assign(method.data(), method.size());
        request.target.assign(target.data(), target.size());
        size_t question = request.target.find('?');
        request.path = request.target.substr(0, question);
        if (question != std::string::npos)
            request.rawQuery = request.target.substr(question + 1);
        if (static_cast<size_t>(std::count(request.rawQuery.begin(), request.rawQuery.end(), '&')) >= kMaxQueryPairs) {
            ec = http::error::header_limit;
            return;
        }
        request.query = parseQuery(request.rawQuery);
    }
    void on_response_impl(int, boost::beast::string_view, int, boost::beast::error_code&) override { }
    void on_field_impl(http::field, boost::beast::string_view name, boost::beast::string_view value,
                       boost::beast::error_code& ec) override
    {
        if (request.headers.size() >= kMaxHeaderFields) {
            ec = http::error::header_limit;
            return;
        }
        if (!is_header_done())
            request.headers.emplace_back(std::string(name.data(), name.size()), std::string(value.data(), value.size()));
    }
    void on_header_impl(boost::beast::error_code&) override { m_headMemory = memoryOfHead(request); }
    void on_body_init_impl(const boost::optional<std::uint64_t>& length, boost::beast::error_code&) override
    {
        // A body too long for memory goes to its spool file from its first
        // byte, and one of unknown length (chunked) keeps little in memory
        // before it does the same: a client that stalls partway, however
        // many do, holds no more than that and its signed bytes, never
        // what a body kept in memory would have grown to by then.
        if (!length)
            m_bodyInMemory = std::min(m_inMemory, kUnknownLengthInMemoryBytes);
        else if (*length > m_inMemory)
            m_bodyInMemory = 0;
    }
    size_t on_body_impl(boost::beast::string_view body, boost::beast::error_code& ec) override
    {
        const size_t needed = request.body.size() + body.size();
        if (!spool.isOpen() && needed <= m_bodyInMemory) {
            // Grown in steps no larger than the body can be, so that what
            // it takes is close to what it holds.
            if (needed > request.body.capacity()) {
                size_t ceiling = m_bodyInMemory;
                if (auto length = content_length(); length && *length < ceiling)
                    ceiling = static_cast<size_t>(*length);
                // Made anew, as reserving on the string itself may double it.
                std::string grown;
                grown.reserve(std::max(needed, std::min(2 * request.body.capacity(), ceiling)));
                grown.append(request.body);
                request.body.swap(grown);
            }
            request.body.append(body.data(), body.size());
            return body.size();
        }
        SpoolFile::Write written = spool.isOpen() ? spool.append(std::string_view(body.data(), body.size())) : startSpool(body);
        if (written != SpoolFile::Write::Done) {
            (written == SpoolFile::Write::NoRoom ? spoolFull : spoolFailed) = true;
            ec = boost::system::errc::make_error_code(boost::system::errc::no_space_on_device);
            return 0;
        }
        if (request.body.size() < kSignedBodyBytes)
            request.body.append(body.data(), std::min(body.size(), kSignedBodyBytes - request.body.size()));
        return body.size();
    }
    void on_chunk_header_impl(std::uint64_t size, boost::beast::string_view extensions, boost::beast::error_code& ec) override
    {
        // The last chunk carries nothing by its nature and is not counted.
        if (size == 0)
            return;
        size_t digits = 1;
        for (std::uint64_t rest = size >> 4; rest != 0; rest >>= 4)
            ++digits;
        ++m_chunks;
        m_chunkData += size;
        // The size line and the line end closing the chunk's data.
        m_chunkWire += size + digits + extensions.size() + 4;
        if (m_chunkWire > kChunkFloorAfterBytes && m_chunkData < m_chunks * kMinChunkAverageBytes) {
            chunksTooSmall = true;
            ec = http::error::bad_chunk;
        }
    }
    size_t on_chunk_body_impl(std::uint64_t, boost::beast::string_view body, boost::beast::error_code& ec) override
    {
        return on_body_impl(body, ec);
    }
    void on_finish_impl(boost::beast::error_code&) override { }

private:
    // Moves what the body has so far to a spool file, its signed bytes
    // staying in memory, and goes on with the bytes just come.
    SpoolFile::Write startSpool(boost::beast::string_view more)
    {
        if (!spool.open(m_spoolFolder))
            return SpoolFile::Write::Failed;
        SpoolFile::Write written = spool.append(request.body);
        if (written != SpoolFile::Write::Done)
            return written;
        request.body.resize(std::min(request.body.size(), kSignedBodyBytes));
        request.body.shrink_to_fit();
        return spool.append(std::string_view(more.data(), more.size()));
    }

    const size_t m_inMemory;
    // What this request's body may keep in memory before it spools.
    size_t m_bodyInMemory { m_inMemory };
    const std::filesystem::path& m_spoolFolder;
    // What the head takes apart into fields and parameters.
    size_t m_headMemory { 0 };
    // The chunks of a chunked body so far: how many, the bytes they carry
    // and the bytes they took on the wire.
    std::uint64_t m_chunks { 0 };
    std::uint64_t m_chunkData { 0 };
    std::uint64_t m_chunkWire { 0 };
};

}

std::string RecordedRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const
{
    return headerCount(name) > 0;
}

size_t RecordedRequest::headerCount(std::string_view name) const
{
    return static_cast<size_t>(std::count_if(headers.begin(), headers.end(),
                                             [&](const auto& h) { return equalsIgnoringCase(h.first, name); }));
}

std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const
{
    for (const auto& [key, value] : query) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

nlohmann::json RecordedRequest::jsonBody() const
{
    nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
    return value.is_discarded() ? nlohmann::json() : value;
}

ScriptedReply ScriptedReply::json(const nlohmann::json& value, int status)
{
    ScriptedReply reply;
    reply.status = status;
    // A reply must always go out, whatever bytes the data holds.
    reply.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return reply;
}

ScriptedReply ScriptedReply::text(std::string body, int status, std::string contentType)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

ScriptedReply ScriptedReply::error(int status, int64_t errorCode, std::string moreInfo)
{
    return json({ { "errorCode", errorCode }, { "moreInfo", std::move(moreInfo) } }, status);
}

ScriptedReply ScriptedReply::noContent()
{
    ScriptedReply reply;
    reply.status = 204;
    reply.contentType.clear();
    return reply;
}

ScriptedReply ScriptedReply::dropped()
{
    ScriptedReply reply;
    reply.dropConnection = true;
    return reply;
}

ScriptedReply ScriptedReply::fromFile(std::filesystem::path file, std::string contentType)
{
    ScriptedReply reply;
    reply.file = std::move(file);
    reply.contentType = std::move(contentType);
    return reply;
}

namespace {

// Where the target's signature begins ("sign=" as its last parameter), or
// npos when it carries none.
size_t signatureAt(std::string_view target)
{
    size_t at = target.rfind("sign=");
    if (at == std::string_view::npos || at == 0 || (target[at - 1] != '?' && target[at - 1] != '&'))
        return std::string_view::npos;
    if (target.find('&', at) != std::string_view::npos)
        return std::string_view::npos;
    return at;
}

bool hasSignature(std::string_view target)
{
    return signatureAt(target) != std::string_view::npos;
}

}

bool verifyRequestSignature(std::string_view target, std::string_view body, std::string_view salt)
{
    size_t at = signatureAt(target);
    if (at == std::string_view::npos)
        return false;
    std::string_view signature = target.substr(at + 5);
    std::string input(target.substr(0, at - 1));
    input += salt;
    input += body.substr(0, kSignedBodyBytes);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
    return platform::base64Encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest)) == signature;
}

bool verifyRequestTime(std::string_view reqtime)
{
    if (reqtime.size() < 4 || !std::all_of(reqtime.begin(), reqtime.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    long long seconds = 0;
    int tail = 0;
    std::from_chars(reqtime.data(), reqtime.data() + reqtime.size() - 3, seconds);
    std::from_chars(reqtime.data() + reqtime.size() - 3, reqtime.data() + reqtime.size(), tail);
    long long now = static_cast<long long>(std::time(nullptr));
    return tail >= 100 && tail <= 998 && seconds <= now + 5 && seconds >= now - 300;
}


// One client connection: the bytes read and not yet answered, and how far
// the next request in them has been framed.
struct LoopbackServer::Connection {
    Connection(int socket, LoopbackServer& owner)
        : fd(socket)
        , server(owner)
    {
    }
    ~Connection()
    {
        server.m_buffered.fetch_sub(charged);
        server.m_released.fetch_add(charged);
        if (fd >= 0)
            ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Reads what the socket holds now (at most this turn's slice, and at
    // most `room` bytes: one more is over the budget).
    ReadState readAvailable(size_t room)
    {
        char chunk[16 * 1024];
        const size_t slice = std::clamp(received, kFirstSlice, kReadSlice);
        size_t taken = 0;
        ReadState state = ReadState::Open;
        while (taken < slice) {
            size_t left = room - std::min(room, taken);
            size_t want = std::min(left < sizeof chunk ? left + 1 : sizeof chunk, slice - taken);
            ssize_t n = ::recv(fd, chunk, want, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    state = ReadState::Closed;
                break;
            }
            if (n == 0) {
                state = ReadState::Closed;
                break;
            }
            buffer.append(chunk, static_cast<size_t>(n));
            taken += static_cast<size_t>(n);
            received += static_cast<size_t>(n);
            if (taken > room) {
                state = ReadState::OverBudget;
                break;
            }
        }
        account();
        return state;
    }

    // Brings the server's count of buffered bytes in line with what this
    // connection's buffer and the request read so far take.
    void account()
    {
        size_t now = footprint(buffer) + (reader ? reader->footprint() : 0) + held;
        if (now >= charged) {
            server.m_buffered.fetch_add(now - charged);
        } else {
            server.m_buffered.fetch_sub(charged - now);
            server.m_released.fetch_add(charged - now);
        }
        charged = now;
    }

    // Gives back what the buffer no longer needs: all of it once the
    // parser has taken every byte (the body has gone to memory or to its
    // spool file), and all but what it holds when the parser leaves a few
    // bytes (a chunk's closing line, part of a head), so that a connection
    // waiting on its client holds only what it must, never the room of
    // its last read.
    void trimBuffer()
    {
        if (buffer.empty())
            std::string().swap(buffer);
        else if (buffer.capacity() > 2 * buffer.size() + kBufferSlackBytes)
            buffer.shrink_to_fit();
    }

    // Refuses the request under way with a reply of its own (for want of
    // memory, a head too large) before the connection closes.
    void refuseNow(std::string_view reply)
    {
        sendNow(fd, reply);
        endAfterRefusal();
    }

    // Ends the writing side after a refusal and reads away, within a
    // bound, what the client has already sent, so that closing does not
    // reset the connection before the refusal reaches it.
    void endAfterRefusal()
    {
        ::shutdown(fd, SHUT_WR);
        char chunk[16 * 1024];
        for (size_t drained = 0; drained < kRefusalDrainBytes;) {
            ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n <= 0)
                break;
            drained += static_cast<size_t>(n);
        }
    }

    // Feeds the buffer to the next request's parser; what it takes (the
    // head once whole, the body as it comes) leaves the buffer, and what
    // follows a whole request (a pipelined one) stays.
    Framing frame()
    {
        if (!reader) {
            LoopbackServer& owner = server;
            reader = std::make_unique<RequestReader>(
                server.m_limits.bodyInMemoryBytes, server.m_limits.spoolFolder,
                SpoolFile(server.m_spooled, server.m_limits.maxSpooledBytes, server.m_spoolFiles,
                          [&owner] { return owner.descriptorsTaken() < owner.m_connectionCap; }));
            continueSent = false;
        }
        struct Settle {
            Connection& connection;
            ~Settle()
            {
                connection.trimBuffer();
                connection.account();
            }
        } settle { *this };
        while (!buffer.empty() && !reader->is_done()) {
            bool inHead = !reader->is_header_done();
            // The parser never sees a head's bytes past the cap, so a head
            // that ends beyond it cannot be taken whatever pieces it came in.
            size_t offered = inHead ? std::min(buffer.size(), kMaxHeaderBytes - std::min(kMaxHeaderBytes, reader->headBytes))
                                    : buffer.size();
            // The head is parsed on its own, so that what the parser takes
            // of it is known apart from the body's bytes behind it.
            reader->eager(!inHead);
            boost::beast::error_code error;
            size_t used = offered == 0 ? 0 : reader->put(boost::asio::const_buffer(buffer.data(), offered), error);
            buffer.erase(0, used);
            if (inHead)
                reader->headBytes += used;
            if (error == http::error::header_limit)
                return Framing::HeadTooLarge;
            if (error == http::error::body_limit)
                return Framing::BodyTooLarge;
            if (reader->chunksTooSmall)
                return Framing::ChunksTooSmall;
            if (reader->spoolFull)
                return Framing::NoDiskRoom;
            if (reader->spoolFailed)
                return Framing::NoRoom;
            if (error == http::error::need_more || (!error && used == 0))
                break;
            if (error)
                return Framing::Bad;
        }
        // Until the head is whole every byte waiting is the head's.
        if (!hasHead() && reader->headBytes + buffer.size() > kMaxHeaderBytes)
            return Framing::HeadTooLarge;
        // Within a body the parser takes every byte but those of a chunk's
        // size line or of the trailers, which it waits to have whole: what
        // waits past the head's cap is one of them without an end.
        if (hasHead() && !reader->is_done() && buffer.size() > kMaxHeaderBytes)
            return pendingLineTooLong();
        reader->settleSpool();
        if (reader->spoolFull)
            return Framing::NoDiskRoom;
        if (reader->spoolFailed)
            return Framing::NoRoom;
        if (hasHead())
            keepAlive = reader->keep_alive();
        return reader->is_done() ? Framing::Complete : Framing::Incomplete;
    }

    // Which of a chunk's size line and the trailers waits in the buffer: the
    // trailers once a whole line (the last chunk's) is in, after the line
    // end that closes the data of the chunk before.
    Framing pendingLineTooLong() const
    {
        std::string_view waiting(buffer);
        if (waiting.substr(0, 2) == "\r\n")
            waiting.remove_prefix(2);
        return waiting.find("\r\n") == std::string_view::npos ? Framing::ChunkLineTooLong : Framing::TrailersTooLarge;
    }

    bool hasHead() const { return reader && reader->is_header_done(); }
    // Whether a request has begun: bytes wait in the buffer or the parser
    // has taken some.
    bool underWay() const { return !buffer.empty() || (reader && reader->got_some()); }
    // The request being read; only once hasHead().
    const RecordedRequest& request() const { return reader->request; }

    // Takes the framed request; a refused one keeps only its signed bytes
    // and the rest of the connection's input is dropped with it.
    RecordedRequest takeRequest()
    {
        RecordedRequest taken = std::move(reader->request);
        if (!refused)
            spool = std::move(reader->spool);
        reader.reset();
        timed = false;
        checked = false;
        if (refused) {
            taken.body.resize(std::min(taken.body.size(), kSignedBodyBytes));
            buffer.clear();
        }
        trimBuffer();
        // The taken bytes stay counted (see account) until the reply is out.
        return taken;
    }

    int fd { -1 };
    LoopbackServer& server;
    // Bytes read and not yet taken by the parser.
    std::string buffer;
    // What this connection adds to the server's buffered bytes.
    size_t charged { 0 };
    // The memory taken for a spooled body read back, until its reply is out.
    size_t held { 0 };
    // The spool file of the request taken, until it is read back.
    SpoolFile spool;
    Clock::time_point deadline;
    // When the request under way began (its first byte).
    Clock::time_point started;
    Clock::time_point lastUsed;
    // The next request's parser, from its first byte until it is taken.
    std::unique_ptr<RequestReader> reader;
    bool keepAlive { false };
    bool continueSent { false };
    // The deadline runs for the request under way (not the idle time-out).
    bool timed { false };
    // Whether the request under way has been checked against its signature
    // before its body was whole.
    bool checked { false };
    // Refused for a failed signature before its body was read.
    bool refused { false };
    // Bytes read since lastUsed: how much the client has sent for the time
    // it has held the connection.
    size_t received { 0 };
    // Since when its bytes have waited unread for a turn that wakes ran
    // out of time for; the epoch while it has none waiting.
    Clock::time_point passedOverSince {};
};

LoopbackServer::LoopbackServer(std::string salt, Handler handler, LoopbackLimits limits, int preferredPort)
    : m_salt(std::move(salt))
    , m_handler(std::move(handler))
    , m_limits(limits)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_listenFd < 0 || m_wakeFd < 0 || m_stopFd < 0)
        return;
    int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(preferredPort > 0 && preferredPort < 65536 ? preferredPort : 0));
    socklen_t length = sizeof address;
    bool bound = ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!bound && address.sin_port != 0) {
        address.sin_port = 0;
        bound = ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    if (!bound
        || ::listen(m_listenFd, SOMAXCONN) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Connections never take more than half the descriptors the process
    // may open: the rest are the application's, and an accept that fails
    // for want of one would leave the listening socket ready forever.
    m_connectionCap = std::max<size_t>(m_limits.maxConnections, 1);
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        m_connectionCap = std::max<size_t>(std::min<size_t>(m_connectionCap, files.rlim_cur / 2), 1);
    m_watcher = std::thread([this] { watch(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_work.notify_all();
    if (m_stopFd >= 0) {
        uint64_t one = 1;
        (void)::write(m_stopFd, &one, sizeof one);
    }
    if (m_watcher.joinable())
        m_watcher.join();
    for (auto& worker : m_workers)
        worker.join();
    // Connections still queued or handed back close with the lists.
    m_ready.clear();
    m_returned.clear();
    for (int fd : { m_listenFd, m_wakeFd, m_stopFd }) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::string LoopbackServer::host()
{
    return "127.0.0.1";
}

std::string LoopbackServer::baseUrl() const
{
    return "http://" + host() + ":" + std::to_string(m_port);
}

void LoopbackServer::setRejectUnsigned(bool reject)
{
    std::lock_guard lock(m_mutex);
    m_rejectUnsigned = reject;
}

void LoopbackServer::setUnsignedAllowed(UnsignedAllowed allowed)
{
    std::lock_guard lock(m_mutex);
    m_unsignedAllowed = std::move(allowed);
}

bool LoopbackServer::refusesUnsigned(const RecordedRequest& head) const
{
    UnsignedAllowed allowed;
    {
        std::lock_guard lock(m_mutex);
        if (!m_rejectUnsigned)
            return false;
        allowed = m_unsignedAllowed;
    }
    return !allowed || !allowed(head);
}

std::vector<RecordedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t LoopbackServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

bool LoopbackServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

void LoopbackServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

size_t LoopbackServer::connectionsAccepted() const
{
    std::lock_guard lock(m_mutex);
    return m_accepted;
}

size_t LoopbackServer::descriptorsTaken() const
{
    std::lock_guard lock(m_mutex);
    return m_open + m_spoolFiles.load();
}

size_t LoopbackServer::connectionsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

void LoopbackServer::wakeWatcher()
{
    uint64_t one = 1;
    (void)::write(m_wakeFd, &one, sizeof one);
}

// The watcher: accepts connections and reads every connection that is not
// with a worker, without ever waiting on one client, until a request is
// whole; then hands it to the workers. It alone closes connections for
// their time limits and makes room under the connection cap.
void LoopbackServer::watch()
{
    std::vector<std::unique_ptr<Connection>> watched;
    auto lastReturned = Clock::time_point();
    auto forget = [&](size_t count) {
        std::lock_guard lock(m_mutex);
        m_open -= count;
    };
    // Frames what was read: a whole request goes to the workers. True when
    // the connection stays watched; `peerOpen` false when the client has
    // closed its side (a request it sent whole is still answered).
    auto advance = [&](std::unique_ptr<Connection>& connection, Clock::time_point now, bool peerOpen) {
        Framing framing = connection->frame();
        if (framing == Framing::HeadTooLarge) {
            connection->refuseNow(kHeadTooLarge);
            return false;
        }
        if (framing == Framing::BodyTooLarge) {
            connection->refuseNow(kBodyTooLarge);
            return false;
        }
        if (framing == Framing::ChunkLineTooLong || framing == Framing::TrailersTooLarge || framing == Framing::ChunksTooSmall) {
            connection->refuseNow(framing == Framing::ChunkLineTooLong ? kChunkLineTooLong
                                      : framing == Framing::TrailersTooLarge ? kTrailersTooLarge
                                                                               : kChunksTooSmall);
            return false;
        }
        if (framing == Framing::NoRoom) {
            connection->refuseNow(kServiceUnavailable);
            return false;
        }
        if (framing == Framing::NoDiskRoom) {
            connection->refuseNow(kNoRoomOnDisk);
            return false;
        }
        if (framing == Framing::Bad)
            return false;
        if (!peerOpen)
            connection->keepAlive = false;
        // A request that must be signed is checked as soon as what its
        // signature covers is in: the head, and the body's first bytes when
        // it has that many. A refused one goes to the workers for its 403
        // with the rest of its body, by length or chunked, never read.
        if (framing == Framing::Incomplete && connection->hasHead() && !connection->checked
            && refusesUnsigned(connection->request())) {
            const RecordedRequest& request = connection->request();
            bool headFails = !hasSignature(request.target) || !verifyRequestTime(request.header("reqtime"));
            if (headFails || request.body.size() >= kSignedBodyBytes) {
                connection->checked = true;
                connection->refused = headFails || !verifyRequestSignature(request.target, request.body, m_salt);
                if (connection->refused)
                    framing = Framing::Complete;
            }
        }
        if (framing == Framing::Complete) {
            {
                std::lock_guard lock(m_mutex);
                m_ready.push_back(std::move(connection));
                ++m_withWorkers;
                startWorkerIfNeeded();
            }
            m_work.notify_one();
            return false;
        }
        if (connection->hasHead() && !connection->continueSent
            && equalsIgnoringCase(connection->request().header("Expect"), "100-continue")) {
            connection->continueSent = true;
            if (!sendNow(connection->fd, "HTTP/1.1 100 Continue\r\n\r\n"))
                return false;
        }
        // The deadlines run from the request's first byte: a shorter one
        // for its head, so a client dripping a head holds a connection
        // briefly, and one for the whole request.
        if (!connection->timed && connection->underWay()) {
            connection->timed = true;
            connection->started = now;
        }
        if (connection->timed)
            connection->deadline = connection->started
                + (connection->hasHead() ? m_limits.requestDeadline : std::min(m_limits.headDeadline, m_limits.requestDeadline));
        return peerOpen;
    };

    while (true) {
        std::vector<std::unique_ptr<Connection>> back;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            back.swap(m_returned);
        }
        {
            // A worker that has begun to wait on its client may leave a
            // request waiting for one.
            std::lock_guard lock(m_mutex);
            startWorkerIfNeeded();
        }
        auto now = Clock::now();
        if (m_released.load() >= kReturnMemoryAfter && now - lastReturned >= kReturnMemoryEvery) {
            m_released = 0;
            lastReturned = now;
            returnFreeMemory();
        }
        for (auto& connection : back) {
            connection->lastUsed = now;
            connection->received = connection->buffer.size();
            connection->deadline = now + m_limits.idleTimeout;
            // A request sent right behind the last one may be whole already.
            bool pipelined = !connection->buffer.empty();
            if (!pipelined || advance(connection, now, true))
                watched.push_back(std::move(connection));
            else if (connection)
                forget(1);
        }

        std::vector<pollfd> polled { { m_stopFd, POLLIN, 0 }, { m_wakeFd, POLLIN, 0 }, { m_listenFd, POLLIN, 0 } };
        auto wake = now + kLongestWatch;
        for (const auto& connection : watched) {
            polled.push_back({ connection->fd, POLLIN, 0 });
            wake = std::min(wake, connection->deadline);
        }
        auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        int ready = ::poll(polled.data(), polled.size(), static_cast<int>(std::clamp<long long>(waitMs + 1, 0, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (polled[0].revents != 0)
            break;
        if (polled[1].revents != 0) {
            uint64_t count = 0;
            (void)::read(m_wakeFd, &count, sizeof count);
        }

        now = Clock::now();
        // Connections are read in turns of one slice each, and this wake
        // gives turns for kTurnsPerWake at most: those that have sent least
        // since they were last answered first, so a person's short request
        // is read before bodies that have run long, however many there are
        // or however they are framed; and first of all the one passed over
        // longest, so that every connection has its turn in time however
        // many have sent less.
        std::vector<size_t> turns;
        for (size_t i = 0; i < watched.size(); ++i) {
            if (polled[i + 3].revents != 0)
                turns.push_back(i);
        }
        std::stable_sort(turns.begin(), turns.end(),
            [&](size_t a, size_t b) { return watched[a]->received < watched[b]->received; });
        auto longest = std::min_element(turns.begin(), turns.end(), [&](size_t a, size_t b) {
            const auto first = watched[a]->passedOverSince;
            const auto second = watched[b]->passedOverSince;
            return first != Clock::time_point() && (second == Clock::time_point() || first < second);
        });
        if (longest != turns.end() && watched[*longest]->passedOverSince != Clock::time_point())
            std::rotate(turns.begin(), longest, longest + 1);
        const auto turnsEnd = now + kTurnsPerWake;
        std::vector<char> closing(watched.size(), 0);
        for (size_t turn = 0; turn < turns.size(); ++turn) {
            auto& connection = watched[turns[turn]];
            if (turn > 0 && Clock::now() >= turnsEnd) {
                if (connection->passedOverSince == Clock::time_point())
                    connection->passedOverSince = now;
                continue;
            }
            connection->passedOverSince = Clock::time_point();
            bool open = true;
            // Memory running out while one connection is read ends that
            // connection's request alone.
            try {
                size_t budget = m_limits.maxBufferedBytes;
                size_t held = m_buffered.load();
                ReadState read = connection->readAvailable(budget - std::min(budget, held));
                if (read == ReadState::OverBudget) {
                    connection->refuseNow(kServiceUnavailable);
                    open = false;
                } else {
                    open = advance(connection, now, read == ReadState::Open);
                }
            } catch (const std::bad_alloc&) {
                if (connection)
                    connection->refuseNow(kServiceUnavailable);
                open = false;
            }
            closing[turns[turn]] = open ? 0 : 1;
        }
        std::vector<std::unique_ptr<Connection>> kept;
        kept.reserve(watched.size());
        size_t closed = 0;
        for (size_t i = 0; i < watched.size(); ++i) {
            auto& connection = watched[i];
            // One handed to the workers is gone from the list already.
            if (closing[i] == 0 && connection && now < connection->deadline)
                kept.push_back(std::move(connection));
            else if (connection)
                ++closed;
        }
        watched.swap(kept);
        kept.clear();
        forget(closed);

        if (polled[2].revents == 0)
            continue;
        // How little a connection has sent for how long it has been held:
        // bytes (one more, so that silence still counts) per millisecond
        // since it was opened or last answered.
        auto pace = [&](const Connection& connection) {
            double held = std::chrono::duration<double, std::milli>(now - connection.lastUsed).count();
            return (static_cast<double>(connection.received) + 1) / (std::max(held, 0.0) + 1);
        };
        size_t roomMade = 0;
        while (true) {
            bool full = false;
            {
                std::lock_guard lock(m_mutex);
                full = m_open + m_spoolFiles.load() >= m_connectionCap;
            }
            // Making room waits for the next wake once this one has made
            // its share: the connections just taken are read first.
            if (full && !watched.empty() && roomMade >= kRoomMadePerWake)
                break;
            int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                break;
            {
                std::lock_guard lock(m_mutex);
                ++m_accepted;
            }
            if (full && !watched.empty()) {
                // The connection that has sent least for longest makes
                // room: one idle or dripping its head long since, never
                // one just taken whose request may be whole already.
                // One whose bytes wait unread (a request come whole since
                // this wake read) is passed over while another will do.
                auto slowest = watched.end();
                for (auto it = watched.begin(); it != watched.end(); ++it) {
                    if (slowest != watched.end() && pace(**it) >= pace(**slowest))
                        continue;
                    char byte = 0;
                    if (::recv((*it)->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
                        continue;
                    slowest = it;
                }
                if (slowest == watched.end())
                    slowest = std::min_element(watched.begin(), watched.end(),
                        [&](const auto& a, const auto& b) { return pace(*a) < pace(*b); });
                watched.erase(slowest);
                forget(1);
                ++roomMade;
                full = false;
            }
            if (full) {
                sendNow(fd, kServiceUnavailable);
                ::close(fd);
                continue;
            }
            std::unique_ptr<Connection> connection;
            try {
                connection = std::make_unique<Connection>(fd, *this);
            } catch (const std::bad_alloc&) {
                sendNow(fd, kServiceUnavailable);
                ::close(fd);
                continue;
            }
            connection->lastUsed = now;
            connection->deadline = now + m_limits.idleTimeout;
            watched.push_back(std::move(connection));
            std::lock_guard lock(m_mutex);
            ++m_open;
        }
    }
    forget(watched.size());
}

void LoopbackServer::work()
{
    // A worker is counted idle from when it is started (see
    // startWorkerIfNeeded).
    bool counted = true;
    while (true) {
        std::unique_ptr<Connection> connection;
        {
            std::unique_lock lock(m_mutex);
            if (!std::exchange(counted, false))
                ++m_idleWorkers;
            m_work.wait(lock, [&] { return m_stopping || !m_ready.empty(); });
            --m_idleWorkers;
            if (m_stopping)
                return;
            connection = std::move(m_ready.front());
            m_ready.pop_front();
        }
        try {
            serveRequest(*connection);
        } catch (const std::exception&) {
            // Whatever one request's answer fails on ends that connection
            // alone.
            connection->keepAlive = false;
        }
        connection->spool.close();
        connection->held = 0;
        connection->account();
        bool kept = false;
        {
            std::lock_guard lock(m_mutex);
            --m_withWorkers;
            kept = connection->keepAlive && !m_stopping;
            if (kept)
                m_returned.push_back(std::move(connection));
            else
                --m_open;
        }
        if (kept)
            wakeWatcher();
    }
}

void LoopbackServer::serveRequest(Connection& connection)
{
    bool refused = connection.refused;
    RecordedRequest request = connection.takeRequest();
    request.signatureValid = !refused && verifyRequestSignature(request.target, request.body, m_salt);
    request.reqtimeValid = verifyRequestTime(request.header("reqtime"));
    bool acceptsGzip = request.header("Accept-Encoding").find("gzip") != std::string::npos;
    bool head = request.method == "HEAD";

    // The signature is checked before anything of the body is taken apart:
    // a refused request costs no more than the bytes it was read with.
    bool rejected = refused || ((!request.signatureValid || !request.reqtimeValid) && refusesUnsigned(request));
    std::optional<ScriptedReply> reply;
    if (!rejected) {
        // A reply that cannot be made (an odd body the handler chokes on,
        // memory that runs out) is a failure of that request, never the
        // end of the server.
        try {
            std::string contentType = request.header("Content-Type");
            bool multipart = contentType.rfind("multipart/form-data", 0) == 0;
            if (connection.spool.isOpen() && !readSpooledBody(connection, request, multipart)) {
                reply = ScriptedReply::error(503, 500, "the server has no room for this request now");
            } else {
                if (multipart)
                    request.multipartValid = parseMultipart(request.body, headerAttribute(contentType, "boundary"), request.parts);
                if (m_handler)
                    reply = m_handler(request);
            }
        } catch (const std::bad_alloc&) {
            request.body.clear();
            request.body.shrink_to_fit();
            request.parts.clear();
            request.parts.shrink_to_fit();
            reply = ScriptedReply::error(503, 500, "the server has no room for this request now");
        } catch (const std::exception& e) {
            reply = ScriptedReply::error(500, 500, std::string("the server failed on this request: ") + e.what());
        }
    }
    request.matched = reply.has_value();
    record(std::move(request));

    if (rejected) {
        reply = ScriptedReply::json(nlohmann::json::object(), 403);
    } else if (!reply) {
        reply = ScriptedReply::text("", 404);
    }
    // The rest of a refused body is never read, so the connection ends.
    if (refused)
        connection.keepAlive = false;
    if (reply->delay.count() > 0 && !sleepUnlessStopping(reply->delay)) {
        connection.keepAlive = false;
        return;
    }
    if (reply->dropConnection) {
        // A reply cut short after its head: with nothing at all, a client
        // whose connection was kept open takes the close for the server
        // ending an idle connection and sends the request again.
        connection.keepAlive = false;
        sendReply(connection.fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", Clock::now() + m_limits.requestDeadline);
        return;
    }

    // A file is sent from disk as it is read, never held whole.
    int file = -1;
    size_t fileLength = 0;
    if (!reply->file.empty()) {
        file = ::open(reply->file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat status {};
        if (file >= 0 && ::fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
            fileLength = static_cast<size_t>(status.st_size);
        } else {
            if (file >= 0)
                ::close(file);
            file = -1;
            reply = ScriptedReply::text("", 404);
        }
    }
    struct FileCloser {
        int& fd;
        ~FileCloser()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer { file };

    std::string body = std::move(reply->body);
    std::string response = "HTTP/1.1 " + std::to_string(reply->status) + " " + reasonPhrase(reply->status) + "\r\n";
    if (!reply->contentType.empty())
        response += "Content-Type: " + reply->contentType + "\r\n";
    if (reply->gzip && acceptsGzip && file < 0) {
        body = gzipCompress(body);
        response += "Content-Encoding: gzip\r\n";
    }
    for (const auto& [name, value] : reply->headers)
        response += name + ": " + value + "\r\n";
    if (reply->status != 204)
        response += "Content-Length: " + std::to_string(file >= 0 ? fileLength : body.size()) + "\r\n";
    response += connection.keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (reply->status != 204 && !head)
        response += body;
    body.clear();
    body.shrink_to_fit();
    auto deadline = Clock::now() + m_limits.requestDeadline;
    bool sent = sendReply(connection.fd, response, deadline);
    if (sent && file >= 0 && !head)
        sent = sendFile(connection.fd, file, fileLength, deadline);
    if (!sent)
        connection.keepAlive = false;
    else if (refused)
        connection.endAfterRefusal();
    else if (!connection.keepAlive)
        ::shutdown(connection.fd, SHUT_WR);
}

// Sends the whole reply unless the client takes longer than a request's
// deadline to read it, or the server stops meanwhile.
bool LoopbackServer::sendReply(int fd, std::string_view data, Clock::time_point deadline)
{
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || !waitToSend(fd, deadline))
            return false;
    }
    return true;
}

void LoopbackServer::startWorkerIfNeeded()
{
    const size_t workers = std::max<size_t>(m_limits.workers, 1);
    if (m_idleWorkers >= m_ready.size() || m_workers.size() >= workers + m_waitingWorkers.load()
        || m_workers.size() >= kMostWorkersPerWorker * workers)
        return;
    // A thread that cannot be made now (no memory for its stack) leaves the
    // request to those there are. One made counts as idle at once: until it
    // runs, the request is its, and no other is started for it.
    try {
        m_workers.emplace_back([this] { work(); });
        ++m_idleWorkers;
    } catch (const std::exception&) {
    }
}

// Counts a worker as waiting while it lives, and wakes the watcher when a
// request waits for a worker, so that it finds one.
class LoopbackServer::Waiting {
public:
    explicit Waiting(LoopbackServer& server)
        : m_server(server)
    {
        ++m_server.m_waitingWorkers;
        bool wanted = false;
        {
            std::lock_guard lock(m_server.m_mutex);
            wanted = m_server.m_idleWorkers < m_server.m_ready.size();
        }
        if (wanted)
            m_server.wakeWatcher();
    }
    ~Waiting() { --m_server.m_waitingWorkers; }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    LoopbackServer& m_server;
};

bool LoopbackServer::waitToSend(int fd, Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return false;
    Waiting waiting(*this);
    pollfd polled[2] = { { fd, POLLOUT, 0 }, { m_stopFd, POLLIN, 0 } };
    if (::poll(polled, 2, static_cast<int>(std::min<long long>(left, 1000))) < 0 && errno != EINTR)
        return false;
    return polled[1].revents == 0;
}

// Sends the file's bytes in slices the socket takes, within the same
// deadline as the reply's head.
bool LoopbackServer::sendFile(int fd, int file, size_t length, Clock::time_point deadline)
{
    off_t offset = 0;
    while (static_cast<size_t>(offset) < length) {
        ssize_t n = ::sendfile(fd, file, &offset, std::min<size_t>(length - static_cast<size_t>(offset), kReadSlice));
        if (n > 0)
            continue;
        if (n == 0)
            return false;  // the file is shorter than it was
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitToSend(fd, deadline))
            return false;
    }
    return true;
}

bool LoopbackServer::reserveMemory(size_t bytes, Clock::time_point deadline)
{
    const size_t budget = m_limits.maxBufferedBytes;
    if (bytes > budget)
        return false;
    while (true) {
        size_t held = m_buffered.load();
        if (held + bytes <= budget) {
            if (m_buffered.compare_exchange_weak(held, held + bytes))
                return true;
            continue;
        }
        // Room comes back as other requests are answered.
        if (Clock::now() >= deadline || !sleepUnlessStopping(std::chrono::milliseconds(20)))
            return false;
    }
}

// Reads a spooled body back into the request once the memory budget has
// room for it (and for its parts beside it, when it is multipart).
bool LoopbackServer::readSpooledBody(Connection& connection, RecordedRequest& request, bool multipart)
{
    const size_t length = connection.spool.length;
    const size_t needed = multipart ? 2 * length : length;
    if (!reserveMemory(needed, Clock::now() + m_limits.requestDeadline))
        return false;
    connection.held += needed;
    connection.charged += needed;
    request.body.resize(length);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(connection.spool.fd, request.body.data() + done, length - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    connection.spool.close();
    return true;
}

void LoopbackServer::setRecording(bool record)
{
    std::lock_guard lock(m_mutex);
    m_recording = record;
}

void LoopbackServer::record(RecordedRequest request)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_recording)
            return;
        m_requests.push_back(std::move(request));
    }
    m_changed.notify_all();
}

bool LoopbackServer::sleepUnlessStopping(std::chrono::milliseconds delay)
{
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_for(lock, delay, [&] { return m_stopping; });
}

}
