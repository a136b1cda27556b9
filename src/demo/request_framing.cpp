#include "demo/request_framing.h"

#include "platform/foundation/url.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

namespace sprout {

namespace {

// What a body of unknown length (chunked) keeps in memory before it goes
// to a spool file: the application's own requests carry their length, and
// a stalled one of no length holds no more than this.
constexpr size_t kUnknownLengthInMemoryBytes = 16 * 1024;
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
// What a connection's read buffer may keep beyond twice the bytes it
// holds between reads.
constexpr size_t kBufferSlackBytes = 1024;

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

// What a request's head takes in memory once it is taken apart.
size_t memoryOfHead(const RecordedRequest& request)
{
    using Pair = std::pair<std::string, std::string>;
    size_t bytes = stringFootprint(request.method) + stringFootprint(request.target) + stringFootprint(request.path)
        + stringFootprint(request.rawQuery) + (request.query.capacity() + request.headers.capacity()) * sizeof(Pair);
    for (const auto& pairs : { &request.query, &request.headers }) {
        for (const auto& [name, value] : *pairs)
            bytes += stringFootprint(name) + stringFootprint(value);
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

namespace http = boost::beast::http;

}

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
    size_t footprint() const { return m_headMemory + stringFootprint(request.body); }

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


std::string_view framingRefusal(Framing framing)
{
    switch (framing) {
    case Framing::HeadTooLarge: return kHeadTooLarge;
    case Framing::BodyTooLarge: return kBodyTooLarge;
    case Framing::ChunkLineTooLong: return kChunkLineTooLong;
    case Framing::TrailersTooLarge: return kTrailersTooLarge;
    case Framing::ChunksTooSmall: return kChunksTooSmall;
    case Framing::NoRoom: return kServiceUnavailable;
    case Framing::NoDiskRoom: return kNoRoomOnDisk;
    case Framing::Incomplete:
    case Framing::Complete:
    case Framing::Bad: return {};
    }
    return {};
}

std::string_view serviceUnavailableRefusal()
{
    return kServiceUnavailable;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

size_t stringFootprint(const std::string& text)
{
    static const size_t inlineCapacity = std::string().capacity();
    return text.capacity() > inlineCapacity ? text.capacity() : 0;
}

RequestFramer::RequestFramer(size_t bodyInMemory, std::filesystem::path spoolFolder, std::function<SpoolFile()> makeSpool)
    : m_bodyInMemory(bodyInMemory)
    , m_spoolFolder(std::move(spoolFolder))
    , m_makeSpool(std::move(makeSpool))
{
}

RequestFramer::~RequestFramer() = default;

bool RequestFramer::hasHead() const
{
    return m_reader && m_reader->is_header_done();
}

bool RequestFramer::underWay() const
{
    return !m_buffer.empty() || (m_reader && m_reader->got_some());
}

const RecordedRequest& RequestFramer::request() const
{
    return m_reader->request;
}

size_t RequestFramer::footprint() const
{
    return stringFootprint(m_buffer) + (m_reader ? m_reader->footprint() : 0);
}

void RequestFramer::trimBuffer()
{
    // All of it once the parser has taken every byte (the body has gone to
    // memory or to its spool file), and all but what it holds when the
    // parser leaves a few bytes (a chunk's closing line, part of a head).
    if (m_buffer.empty())
        std::string().swap(m_buffer);
    else if (m_buffer.capacity() > 2 * m_buffer.size() + kBufferSlackBytes)
        m_buffer.shrink_to_fit();
}

Framing RequestFramer::frame()
{
    if (!m_reader)
        m_reader = std::make_unique<RequestReader>(m_bodyInMemory, m_spoolFolder, m_makeSpool());
    struct Trim {
        RequestFramer& framer;
        ~Trim() { framer.trimBuffer(); }
    } trim { *this };
    RequestReader& reader = *m_reader;
    while (!m_buffer.empty() && !reader.is_done()) {
        bool inHead = !reader.is_header_done();
        // The parser never sees a head's bytes past the cap, so a head that
        // ends beyond it cannot be taken whatever pieces it came in.
        size_t offered = inHead ? std::min(m_buffer.size(), kMaxHeaderBytes - std::min(kMaxHeaderBytes, reader.headBytes))
                                : m_buffer.size();
        // The head is parsed on its own, so that what the parser takes of
        // it is known apart from the body's bytes behind it.
        reader.eager(!inHead);
        boost::beast::error_code error;
        size_t used = offered == 0 ? 0 : reader.put(boost::asio::const_buffer(m_buffer.data(), offered), error);
        m_buffer.erase(0, used);
        if (inHead)
            reader.headBytes += used;
        if (error == http::error::header_limit)
            return Framing::HeadTooLarge;
        if (error == http::error::body_limit)
            return Framing::BodyTooLarge;
        if (reader.chunksTooSmall)
            return Framing::ChunksTooSmall;
        if (reader.spoolFull)
            return Framing::NoDiskRoom;
        if (reader.spoolFailed)
            return Framing::NoRoom;
        if (error == http::error::need_more || (!error && used == 0))
            break;
        if (error)
            return Framing::Bad;
    }
    // Until the head is whole every byte waiting is the head's.
    if (!hasHead() && reader.headBytes + m_buffer.size() > kMaxHeaderBytes)
        return Framing::HeadTooLarge;
    // Within a body the parser takes every byte but those of a chunk's size
    // line or of the trailers, which it waits to have whole: what waits past
    // the head's cap is one of them without an end.
    if (hasHead() && !reader.is_done() && m_buffer.size() > kMaxHeaderBytes)
        return pendingLineTooLong();
    reader.settleSpool();
    if (reader.spoolFull)
        return Framing::NoDiskRoom;
    if (reader.spoolFailed)
        return Framing::NoRoom;
    if (hasHead())
        m_keepAlive = reader.keep_alive();
    return reader.is_done() ? Framing::Complete : Framing::Incomplete;
}

Framing RequestFramer::pendingLineTooLong() const
{
    // The trailers once a whole line (the last chunk's) is in, after the
    // line end that closes the data of the chunk before.
    std::string_view waiting(m_buffer);
    if (waiting.substr(0, 2) == "\r\n")
        waiting.remove_prefix(2);
    return waiting.find("\r\n") == std::string_view::npos ? Framing::ChunkLineTooLong : Framing::TrailersTooLarge;
}

TakenRequest RequestFramer::take(bool refused)
{
    TakenRequest taken { std::move(m_reader->request), {} };
    if (!refused)
        taken.spool = std::move(m_reader->spool);
    m_reader.reset();
    if (refused) {
        taken.request.body.resize(std::min(taken.request.body.size(), kSignedBodyBytes));
        m_buffer.clear();
    }
    trimBuffer();
    return taken;
}

}
