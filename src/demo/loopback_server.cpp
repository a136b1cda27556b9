#include "demo/loopback_server.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/url.h"

#include <openssl/sha.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <ctime>
#include <exception>
#include <memory>

namespace sprout {

namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
// The largest request body taken (a chat video is far smaller); a larger
// one, or a size that does not parse, closes the connection unread.
constexpr size_t kMaxBodyBytes = 64 * 1024 * 1024;
constexpr size_t kSignedBodyBytes = 100;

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
        size_t headerEnd = body.find("\r\n\r\n", pos);
        if (headerEnd == std::string_view::npos)
            return false;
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
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

bool sendAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool readMore(int fd, std::string& buffer)
{
    char chunk[16 * 1024];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
}

bool readAtLeast(int fd, std::string& buffer, size_t size)
{
    while (buffer.size() < size) {
        if (!readMore(fd, buffer))
            return false;
    }
    return true;
}

// Reads until the marker appears at or after `from`; `found` is its offset.
bool readUntil(int fd, std::string& buffer, std::string_view marker, size_t from, size_t& found)
{
    while ((found = buffer.find(marker, from)) == std::string::npos) {
        if (buffer.size() > from + kMaxHeaderBytes || !readMore(fd, buffer))
            return false;
    }
    return true;
}

// Decodes a chunked request body that starts at buffer[pos].
bool readChunkedBody(int fd, std::string& buffer, size_t pos, std::string& body)
{
    while (true) {
        size_t lineEnd = 0;
        if (!readUntil(fd, buffer, "\r\n", pos, lineEnd))
            return false;
        size_t chunkSize = 0;
        if (std::from_chars(buffer.data() + pos, buffer.data() + lineEnd, chunkSize, 16).ec != std::errc())
            return false;
        // Checked before any position is added up: a size near the top of
        // the range would wrap the sums below.
        if (chunkSize > kMaxBodyBytes - body.size())
            return false;
        if (!readAtLeast(fd, buffer, lineEnd + 2 + chunkSize + 2))
            return false;
        if (chunkSize == 0)
            return true;
        body.append(buffer, lineEnd + 2, chunkSize);
        pos = lineEnd + 2 + chunkSize + 2;
    }
}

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

bool verifyRequestSignature(std::string_view target, std::string_view body, std::string_view salt)
{
    size_t at = target.rfind("sign=");
    if (at == std::string_view::npos || at == 0 || (target[at - 1] != '?' && target[at - 1] != '&'))
        return false;
    std::string_view signature = target.substr(at + 5);
    if (signature.find('&') != std::string_view::npos)
        return false;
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


struct LoopbackConnection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

LoopbackServer::LoopbackServer(std::string salt, Handler handler)
    : m_salt(std::move(salt))
    , m_handler(std::move(handler))
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return;
    int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 64) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // Wakes the accept thread's poll at once; it joins the connections it
    // started before it ends.
    if (m_listenFd >= 0)
        ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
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

void LoopbackServer::serve()
{
    // A long-running demo serves thousands of connections: finished
    // threads are joined as new ones come, not kept until the end.
    std::vector<LoopbackConnection> connections;
    auto reap = [&connections](bool all) {
        std::erase_if(connections, [all](LoopbackConnection& c) {
            if (!all && !c.done->load())
                return false;
            c.thread.join();
            return true;
        });
    };
    while (true) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
        }
        reap(false);
        pollfd poller { m_listenFd, POLLIN, 0 };
        if (::poll(&poller, 1, 50) <= 0)
            continue;
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        auto done = std::make_shared<std::atomic<bool>>(false);
        connections.push_back({ std::thread([this, fd, done] {
                                   handleConnection(fd);
                                   ::close(fd);
                                   done->store(true);
                               }),
                                done });
    }
    reap(true);
}

void LoopbackServer::handleConnection(int fd)
{
    timeval timeout { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    std::string buffer;
    size_t headerEnd = 0;
    if (!readUntil(fd, buffer, "\r\n\r\n", 0, headerEnd))
        return;

    RecordedRequest request;
    std::string_view head(buffer.data(), headerEnd);
    size_t lineEnd = head.find("\r\n");
    std::string_view requestLine = head.substr(0, lineEnd);
    size_t firstSpace = requestLine.find(' ');
    size_t lastSpace = requestLine.rfind(' ');
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
        return;
    request.method = std::string(requestLine.substr(0, firstSpace));
    request.target = std::string(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1));
    size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos)
        request.rawQuery = request.target.substr(question + 1);
    request.query = parseQuery(request.rawQuery);

    while (lineEnd != std::string_view::npos && lineEnd < head.size()) {
        size_t next = head.find("\r\n", lineEnd + 2);
        std::string_view line = head.substr(lineEnd + 2, next == std::string_view::npos ? std::string_view::npos : next - lineEnd - 2);
        size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        }
        lineEnd = next;
    }

    if (equalsIgnoringCase(request.header("Expect"), "100-continue"))
        sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");

    size_t bodyStart = headerEnd + 4;
    if (equalsIgnoringCase(request.header("Transfer-Encoding"), "chunked")) {
        if (!readChunkedBody(fd, buffer, bodyStart, request.body))
            return;
    } else if (request.hasHeader("Content-Length")) {
        size_t length = 0;
        std::string text = request.header("Content-Length");
        auto parsed = std::from_chars(text.data(), text.data() + text.size(), length);
        if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || length > kMaxBodyBytes)
            return;
        if (!readAtLeast(fd, buffer, bodyStart + length))
            return;
        request.body = buffer.substr(bodyStart, length);
    }

    std::string contentType = request.header("Content-Type");
    if (contentType.rfind("multipart/form-data", 0) == 0)
        request.multipartValid = parseMultipart(request.body, headerAttribute(contentType, "boundary"), request.parts);
    request.signatureValid = verifyRequestSignature(request.target, request.body, m_salt);
    request.reqtimeValid = verifyRequestTime(request.header("reqtime"));
    bool acceptsGzip = request.header("Accept-Encoding").find("gzip") != std::string::npos;

    bool rejected = false;
    {
        std::lock_guard lock(m_mutex);
        rejected = m_rejectUnsigned && (!request.signatureValid || !request.reqtimeValid);
    }
    std::optional<ScriptedReply> reply;
    if (!rejected && m_handler) {
        // A reply that cannot be made (an odd body the handler chokes on)
        // is a server error for that request, never the end of the server.
        try {
            reply = m_handler(request);
        } catch (const std::exception& e) {
            reply = ScriptedReply::error(500, 500, std::string("the server failed on this request: ") + e.what());
        }
    }
    request.matched = reply.has_value();
    record(request);

    if (rejected) {
        reply = ScriptedReply::json(nlohmann::json::object(), 403);
    } else if (!reply) {
        reply = ScriptedReply::text("", 404);
    }
    if (reply->delay.count() > 0 && !sleepUnlessStopping(reply->delay))
        return;
    if (reply->dropConnection)
        return;

    std::string body = reply->body;
    std::string response = "HTTP/1.1 " + std::to_string(reply->status) + " " + reasonPhrase(reply->status) + "\r\n";
    if (!reply->contentType.empty())
        response += "Content-Type: " + reply->contentType + "\r\n";
    if (reply->gzip && acceptsGzip) {
        body = gzipCompress(body);
        response += "Content-Encoding: gzip\r\n";
    }
    for (const auto& [name, value] : reply->headers)
        response += name + ": " + value + "\r\n";
    if (reply->status != 204)
        response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    if (reply->status != 204)
        response += body;
    sendAll(fd, response);
    ::shutdown(fd, SHUT_WR);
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
