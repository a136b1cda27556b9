#include "demo/request_dispatch.h"

#include "platform/foundation/crypto.h"

#include <openssl/sha.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace sprout {

namespace {

// The most parts a multipart body is taken apart into (an album's pictures
// and captions are far fewer); a body of more is not valid multipart, so a
// body of countless empty parts costs no more than its bytes.
constexpr size_t kMaxParts = 1000;
const char* const kNoRoomReason = "the server has no room for this request now";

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


EarlySignature checkSignatureEarly(const RecordedRequest& partial, std::string_view salt)
{
    if (!hasSignature(partial.target) || !verifyRequestTime(partial.header("reqtime")))
        return EarlySignature::Fails;
    if (partial.body.size() < kSignedBodyBytes)
        return EarlySignature::NotYet;
    return verifyRequestSignature(partial.target, partial.body, salt) ? EarlySignature::Passes : EarlySignature::Fails;
}

FileHandle::~FileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

HeldMemory::HeldMemory(HeldMemory&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, 0))
    , m_giveBack(std::move(other.m_giveBack))
{
    other.m_giveBack = nullptr;
}

HeldMemory& HeldMemory::operator=(HeldMemory&& other) noexcept
{
    if (this != &other) {
        reset();
        m_bytes = std::exchange(other.m_bytes, 0);
        m_giveBack = std::move(other.m_giveBack);
        other.m_giveBack = nullptr;
    }
    return *this;
}

void HeldMemory::reset()
{
    if (m_giveBack)
        std::exchange(m_giveBack, nullptr)(std::exchange(m_bytes, 0));
    m_bytes = 0;
}

std::string workQueueOf(const RecordedRequest& request)
{
    if (!hasSignature(request.target))
        return std::string(kUnsignedWorkQueue);
    auto session = request.queryValue("sessionKey");
    return session && !session->empty() ? "session " + *session : "signed";
}

namespace {

// Reads a spooled body back into the request (its memory reserved by the
// caller); false when the file cannot be read whole.
bool readSpooledBody(SpoolFile& spool, RecordedRequest& request)
{
    const size_t length = spool.length;
    request.body.resize(length);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(spool.fd, request.body.data() + done, length - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    spool.close();
    return true;
}

// Asks the handler, the body taken apart first when it is a form.
std::optional<ScriptedReply> askHandler(TakenRequest& taken, bool noRoom, const DispatchContext& context)
{
    RecordedRequest& request = taken.request;
    if (noRoom)
        return ScriptedReply::error(503, 500, kNoRoomReason);
    // A reply that cannot be made (an odd body the handler chokes on,
    // memory that runs out) is a failure of that request, never the end
    // of the server.
    try {
        std::string contentType = request.header("Content-Type");
        bool multipart = contentType.rfind("multipart/form-data", 0) == 0;
        if (taken.spool.isOpen() && !readSpooledBody(taken.spool, request))
            return ScriptedReply::error(503, 500, kNoRoomReason);
        if (multipart)
            request.multipartValid = parseMultipart(request.body, headerAttribute(contentType, "boundary"), request.parts);
        if (context.handler)
            return context.handler(request);
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        request.body.clear();
        request.body.shrink_to_fit();
        request.parts.clear();
        request.parts.shrink_to_fit();
        return ScriptedReply::error(503, 500, kNoRoomReason);
    } catch (const std::exception& e) {
        return ScriptedReply::error(500, 500, std::string("the server failed on this request: ") + e.what());
    }
}

}

PreparedReply answerRequest(TakenRequest taken, const AnswerTerms& terms, const DispatchContext& context)
{
    const bool refused = terms.refused;
    RecordedRequest& request = taken.request;
    request.signatureValid = !refused && verifyRequestSignature(request.target, request.body, context.salt);
    request.reqtimeValid = verifyRequestTime(request.header("reqtime"));
    const bool acceptsGzip = request.header("Accept-Encoding").find("gzip") != std::string::npos;
    const bool head = request.method == "HEAD";

    // The signature is checked before anything of the body is taken apart:
    // a refused request costs no more than the bytes it was read with.
    const bool rejected
        = refused || ((!request.signatureValid || !request.reqtimeValid) && context.refusesUnsigned && context.refusesUnsigned(request));
    std::optional<ScriptedReply> reply;
    if (!rejected)
        reply = askHandler(taken, terms.noRoom, context);
    taken.spool.close();
    request.matched = reply.has_value();
    if (context.record)
        context.record(std::move(request));

    if (rejected)
        reply = ScriptedReply::json(nlohmann::json::object(), 403);
    else if (!reply)
        reply = ScriptedReply::text("", 404);

    PreparedReply prepared;
    prepared.delay = reply->delay;
    prepared.refused = refused;
    // The rest of a refused body is never read, so the connection ends.
    prepared.keepAlive = terms.keepAlive && !refused;
    if (reply->dropConnection) {
        // A reply cut short after its head: with nothing at all, a client
        // whose connection was kept open takes the close for the server
        // ending an idle connection and sends the request again.
        prepared.keepAlive = false;
        prepared.wire = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
        return prepared;
    }

    // A file is sent from disk as it is read, never held whole.
    if (!reply->file.empty()) {
        FileHandle file(::open(reply->file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        struct stat status {};
        if (file.isOpen() && ::fstat(file.fd(), &status) == 0 && S_ISREG(status.st_mode)) {
            prepared.file = std::move(file);
            prepared.fileLength = static_cast<size_t>(status.st_size);
        } else {
            const auto delay = reply->delay;
            reply = ScriptedReply::text("", 404);
            reply->delay = delay;
        }
    }
    const bool fromFile = prepared.file.isOpen();

    std::string body = std::move(reply->body);
    std::string& wire = prepared.wire;
    wire = "HTTP/1.1 " + std::to_string(reply->status) + " " + reasonPhrase(reply->status) + "\r\n";
    if (!reply->contentType.empty())
        wire += "Content-Type: " + reply->contentType + "\r\n";
    if (reply->gzip && acceptsGzip && !fromFile) {
        body = gzipCompress(body);
        wire += "Content-Encoding: gzip\r\n";
    }
    for (const auto& [name, value] : reply->headers)
        wire += name + ": " + value + "\r\n";
    if (reply->status != 204)
        wire += "Content-Length: " + std::to_string(fromFile ? prepared.fileLength : body.size()) + "\r\n";
    wire += prepared.keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (reply->status != 204 && !head)
        wire += body;
    if (head)
        prepared.file = FileHandle();
    return prepared;
}

}
