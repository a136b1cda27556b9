/*
 * Sends signed HTTP requests through libcurl and turns what comes back into an HttpResult. The
 * verb methods lead to http or httpMultipart, the https ones after rewriting the address; these
 * two build the body, sign the address together with it, set the headers and call perform, which
 * blocks the calling thread until the transfer ends. The status and bytes then pass through finish
 * to processReply, and a failure is reported to CloudManager before the result is returned. A
 * failed request can still return a body, so callers must judge success by the response code and
 * not by the result.
 */
#include "service/http_util.h"
#include "service/cloud_manager.h"
#include "service/service_address.h"
#include "service/transport_failure.h"

#include "platform/foundation/json_util.h"
#include "platform/foundation/log.h"
#include "platform/foundation/random.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/utf8.h"
#include "platform/media/curl_handle_pool.h"

#include "platform/media/curl_library.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace sprout {

namespace {

// Settings that bound one exchange, and their defaults: the whole request's
// time-out and the largest reply body kept, counted after decompression (a
// small compressed reply can inflate to gigabytes).
constexpr const char* kRequestTimeoutKey = "requestTimeoutSeconds";
constexpr long kDefaultTimeoutSeconds = 30;
constexpr const char* kMaxReplyBytesKey = "maxReplyBytes";
constexpr long long kDefaultMaxReplyBytes = 64LL * 1024 * 1024;
constexpr long kMaxIdleConnectionSeconds = 60;
// How much of a reply that is not JSON reaches the log.
constexpr size_t kLoggedReplyPrefix = 256;
// The first choice of boundary; multipartBoundary appends a random number when a part already
// contains it.
constexpr std::string_view kBoundary = "asdfaksjasdf";
// Replies nested deeper than this are not taken as JSON: every reader of a
// reply walks it recursively.
constexpr int kMaxJsonDepth = 256;

// The transport's log tag and level. The log itself redacts session keys,
// signatures and passwords from every line.
constexpr const char* kLogTag = "UI";
constexpr int kLogLevel = 3;

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes must be compared first, because std::equal takes its length from a alone and would
    // read past a shorter b.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for negative values, which a plain
               // char above 0x7F can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Sets a header in place (compared without case) or appends it.
void setHeader(HttpHeaders& headers, std::string_view name, std::string_view value)
{
    for (auto& header : headers) {
        if (equalsIgnoringCase(header.first, name)) {
            header.second = std::string(value);
            return;
        }
    }
    headers.emplace_back(std::string(name), std::string(value));
}

// Caller headers whose name or value would break the header block are
// refused rather than sent.
void addCallerHeaders(HttpHeaders& headers, const HttpHeaders& callerHeaders)
{
    // A refused header is only skipped and the request still goes out. An accepted one replaces an
    // earlier header of the same name, so callers can override the defaults set before this call.
    for (const auto& [name, value] : callerHeaders) {
        bool safe = !name.empty() && name.find_first_of(":\r\n") == std::string::npos
            && value.find_first_of("\r\n") == std::string::npos;
        if (!safe) {
            platform::iOS_UI_Log(kLogTag, kLogLevel, "refused request header \"%s\": it holds a line break or colon", name.c_str());
            continue;
        }
        setHeader(headers, name, value);
    }
}

bool isValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or an
        // impossible lead. A sequence cut off by the end of the text is refused as well.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        uint32_t codePoint = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        // Each character has just one valid encoding, the shortest. The bytes C0 AF decode to
        // 0x2F, which fits in one byte, so they are refused; so are surrogates and values above
        // 0x10FFFF.
        bool overlong = (length == 2 && codePoint < 0x80) || (length == 3 && codePoint < 0x800)
            || (length == 4 && codePoint < 0x10000);
        if (overlong || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// A positive whole number from the settings, else the default.
long long positiveSetting(const char* key, long long fallback)
{
    std::optional<std::string> text = platform::Settings::shared().value(key);
    if (!text)
        return fallback;
    char* end = nullptr;
    long long value = std::strtoll(text->c_str(), &end, 10);
    // The whole text must be a number: "45" gives 45, while "45s", "0", "-5" and an empty text
    // give the default.
    return end != text->c_str() && *end == '\0' && value > 0 ? value : fallback;
}

std::optional<nlohmann::json> parseReply(std::string_view body)
{
    // A parsed value takes up to some 200 bytes; allowing one per 64 bytes
    // of the cap keeps a reply of tiny values within a few times the cap.
    const auto maxValues = static_cast<size_t>(positiveSetting(kMaxReplyBytesKey, kDefaultMaxReplyBytes) / 64);
    // The shape is checked before parsing, so a reply nested too deeply never reaches the
    // recursive readers. The default cap of 67108864 bytes allows 1048576 values; the floor of
    // 1024 takes effect for caps below 65536 bytes. A refused body is then treated as text or raw
    // bytes.
    if (!platform::jsonShapeWithin(body, kMaxJsonDepth, std::max<size_t>(maxValues, 1024)))
        return std::nullopt;
    return platform::parseJsonContainer(body);
}

bool isSuccess(int32_t status)
{
    return status >= 200 && status <= 299;
}

// The outcome of one transfer. Status 0 goes with an absent body and a failure that says why; a
// reply that arrived without content has an empty body instead, whatever its status.
struct Exchange {
    int32_t status { 0 };
    std::optional<std::string> body;  // nullopt when no reply arrived
    TransportFailure failure { TransportFailure::None };
};

// The address without its query, which may hold a session key.
std::string_view addressForLog(std::string_view url)
{
    return url.substr(0, url.find('?'));
}


// Collects the body while curl delivers it in pieces. The limit must be set before the transfer,
// as its default of 0 refuses the first byte.
struct ReceivedBody {
    std::string bytes;
    size_t limit { 0 };
    bool tooLarge { false };
};

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    auto& received = *static_cast<ReceivedBody*>(target);
    size_t length = size * count;
    // Written as a subtraction so that the sum cannot wrap around. The stored size never exceeds
    // the limit, because a piece that would pass it is refused whole, so the difference cannot
    // wrap either.
    if (length > received.limit - received.bytes.size()) {
        // Returning less than was offered makes curl abort the transfer.
        received.tooLarge = true;
        return 0;
    }
    received.bytes.append(data, length);
    return length;
}

// At most the first bytes of a reply for the log, cut on a character
// boundary, and its length.
std::string loggableReply(std::string_view body)
{
    if (body.size() <= kLoggedReplyPrefix)
        return std::string(body);
    size_t cut = kLoggedReplyPrefix;
    // A byte of the form 10xxxxxx continues a character, so the cut moves back to that character's
    // first byte. If a three-byte character starts at 255, the cut goes from 256 to 255 and leaves
    // it out entirely.
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(body.substr(0, cut)) + "... (" + std::to_string(body.size()) + " bytes)";
}

// The words of a refusal the service answered in plain text, or "" when
// the text is no message a person could read: a page of markup (a proxy's
// error page) or more than a few lines.
std::string plainRefusalWords(std::string_view body)
{
    constexpr size_t kLongestWords = 200;
    const std::string words = platform::trimmedWhiteSpace(body);
    // The length is counted in characters after trimming, so words in a script that needs several
    // bytes per character are not cut off sooner.
    if (words.find('<') != std::string::npos || platform::characterCount(words) > kLongestWords)
        return {};
    return words;
}

Exchange perform(const std::string& url, std::string_view method, const HttpHeaders& headers,
                 const std::optional<std::string>& body)
{
    // Back to the pool whatever the way out, its connection kept only when
    // the exchange ended well.
    platform::CurlLease lease(url);
    CURL* handle = lease.get();
    // There are two reasons for having no handle: the pool was cancelled, or curl could not be
    // had. They are kept apart because finish stays silent about a cancelled request but reports
    // the other.
    if (!handle && platform::CurlHandlePool::shared().isCancelled())
        return { 0, std::nullopt, TransportFailure::Cancelled };
    if (!handle) {
        platform::NSError missing;
        if (!platform::curlLibrary(&missing))
            platform::iOS_UI_Log(kLogTag, kLogLevel, "%s", missing.localizedDescription.c_str());
        return { 0, std::nullopt, TransportFailure::Other };
    }
    const platform::CurlLibrary& curlApi = platform::loadedCurlLibrary();
    struct curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) {
        // "Name;" is how curl is told to send a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curlApi.curl_slist_append(list, line.c_str());
    }
    // No "Expect: 100-continue" round trip before larger bodies.
    list = curlApi.curl_slist_append(list, "Expect:");
    // curl keeps only a pointer to the header list, so the list must live until the transfer is
    // over; the owner frees it on every return below.
    std::unique_ptr<curl_slist, decltype(curlApi.curl_slist_free_all)> headerList(list, curlApi.curl_slist_free_all);

    ReceivedBody received;
    received.limit = static_cast<size_t>(positiveSetting(kMaxReplyBytesKey, kDefaultMaxReplyBytes));
    // A string_view need not end in a null character, which curl expects of the method name.
    std::string methodText(method);
    curlApi.curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curlApi.curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Without this, curl may use signals for its time-outs, which is not sound in a program with
    // several threads.
    curlApi.curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curlApi.curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(positiveSetting(kRequestTimeoutKey, kDefaultTimeoutSeconds)));
    // A connection left open by the server for longer than this is not
    // used again: it may have been dropped on the way without a word.
    curlApi.curl_easy_setopt(handle, CURLOPT_MAXAGE_CONN, kMaxIdleConnectionSeconds);
    curlApi.curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    // The path goes out exactly as signed.
    curlApi.curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curlApi.curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    curlApi.curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
    curlApi.curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    if (body) {
        // The explicit size lets a body contain null bytes. POSTFIELDS is not copied, so the body
        // must stay unchanged until the transfer ends. It also turns the request into a POST,
        // which is why the real method is named afterwards, even for a GET or DELETE with a body.
        curlApi.curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curlApi.curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->data());
        curlApi.curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, methodText.c_str());
    } else if (method == "GET") {
        curlApi.curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (method == "POST" || method == "PUT") {
        // An empty body is set on purpose, so the request carries a length of zero instead of no
        // length at all, which some servers refuse.
        curlApi.curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curlApi.curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
        curlApi.curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, methodText.c_str());
    } else {
        // Changes only the verb; a DELETE without parameters otherwise goes out like a GET, with
        // no body.
        curlApi.curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, methodText.c_str());
    }

    char errorText[CURL_ERROR_SIZE] = {};
    curlApi.curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    CURLcode code = curlApi.curl_easy_perform(handle);
    // Must come before the check of the code: refusing a piece in appendBody also makes curl
    // report a write error, which would hide the real cause.
    if (received.tooLarge) {
        platform::iOS_UI_Log(kLogTag, kLogLevel, "The reply grew past %zu bytes and was dropped.", received.limit);
        return { 0, std::nullopt, TransportFailure::ReplyTooLarge };
    }
    if (code != CURLE_OK) {
        // A transfer that fails once the pool is cancelled counts as cancelled whatever curl's own
        // code says, so that leaving the application does not look like a network fault.
        TransportFailure failure = platform::CurlHandlePool::shared().isCancelled() ? TransportFailure::Cancelled : transportFailureFromCurl(code);
        std::string where(addressForLog(url));
        platform::iOS_UI_Log(kLogTag, kLogLevel, "No reply from %s: %s (%s)", where.c_str(),
                             std::string(describeTransportFailure(failure)).c_str(), errorText[0] ? errorText : curlApi.curl_easy_strerror(code));
        return { 0, std::nullopt, failure };
    }
    long status = 0;
    curlApi.curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Reached after any complete reply, so a 404 or 500 keeps its connection too. The early
    // returns above skip this, since their connection may be broken or hold the rest of a reply.
    lease.keep();
    return { static_cast<int32_t>(status), std::move(received.bytes) };
}

// Hands a failed reply to the error mapping and the status to the caller.
HttpResult finish(std::string_view url, const Exchange& exchange, HttpUtil::Worker worker, int32_t* responseCode)
{
    // Written for failures too: the caller sees 0 when no reply arrived.
    if (responseCode)
        *responseCode = exchange.status;
    HttpUtil::ReplyOutcome outcome = HttpUtil::processReply(worker, exchange.status, exchange.body);
    // The application is leaving: nobody is left to be told the server is
    // unreachable.
    if (outcome.error && exchange.failure != TransportFailure::Cancelled) {
        // The error has to be completed before it is handed over. processReply knows only the
        // status and body, so the cause and the session key are added here, the key being read
        // from the address that was really sent.
        outcome.error->transport = exchange.failure;
        outcome.error->sessionKey = ServiceAddress::sessionKeyOf(url).value_or("");
        CloudManager::handleCMError(*outcome.error);
    }
    // A member of a local is not moved by a plain return, so without the explicit move a large
    // reply would be copied.
    return std::move(outcome.result);
}

std::string secureAddress(std::string_view url)
{
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t found = url.find("http://", pos);
        // When nothing more is found, the length is far too large and substr shortens it to the
        // rest of the text, so the tail is copied before returning.
        out.append(url.substr(pos, found - pos));
        if (found == std::string_view::npos)
            return out;
        out.append("https://");
        pos = found + 7;
    }
}

}

HttpResult HttpUtil::httpGet(std::string_view url, const HttpHeaders& headers, const nlohmann::json& parameter,
                             int32_t* responseCode)
{
    return http(url, "GET", headers, parameter, responseCode);
}

HttpResult HttpUtil::httpPost(std::string_view url, const HttpHeaders& headers, const nlohmann::json& parameter,
                              int32_t* responseCode)
{
    return http(url, "POST", headers, parameter, responseCode);
}

HttpResult HttpUtil::httpPut(std::string_view url, const HttpHeaders& headers, const nlohmann::json& parameter,
                             int32_t* responseCode)
{
    return http(url, "PUT", headers, parameter, responseCode);
}

HttpResult HttpUtil::httpDelete(std::string_view url, const HttpHeaders& headers, const nlohmann::json& parameter,
                                int32_t* responseCode)
{
    return http(url, "DELETE", headers, parameter, responseCode);
}

HttpResult HttpUtil::httpPostMultipart(std::string_view url, const HttpHeaders& headers, const MultipartParts& parts,
                                       int32_t* responseCode)
{
    return httpMultipart(url, "POST", headers, parts, responseCode);
}

HttpResult HttpUtil::httpPutMultipart(std::string_view url, const HttpHeaders& headers, const MultipartParts& parts,
                                      int32_t* responseCode)
{
    return httpMultipart(url, "PUT", headers, parts, responseCode);
}

HttpResult HttpUtil::httpsGet(std::string_view url, const HttpHeaders& headers, const nlohmann::json& parameter,
                              int32_t* responseCode)
{
    // The rewritten address is a temporary that lives until this call returns. That is enough
    // because the request is finished by then; the view must not be stored for later use.
    return httpGet(secureAddress(url), headers, parameter, responseCode);
}

HttpResult HttpUtil::httpsPost(std::string_view url, const HttpHeaders& headers, const nlohmann::json& parameter,
                               int32_t* responseCode)
{
    return httpPost(secureAddress(url), headers, parameter, responseCode);
}

HttpResult HttpUtil::httpsPut(std::string_view url, const HttpHeaders& headers, const nlohmann::json& parameter,
                              int32_t* responseCode)
{
    return httpPut(secureAddress(url), headers, parameter, responseCode);
}

HttpResult HttpUtil::httpsDelete(std::string_view url, const HttpHeaders& headers, const nlohmann::json& parameter,
                                 int32_t* responseCode)
{
    return httpDelete(secureAddress(url), headers, parameter, responseCode);
}

HttpResult HttpUtil::httpsPostMultipart(std::string_view url, const HttpHeaders& headers, const MultipartParts& parts,
                                        int32_t* responseCode)
{
    return httpPostMultipart(secureAddress(url), headers, parts, responseCode);
}

HttpResult HttpUtil::http(std::string_view url, std::string_view method, const HttpHeaders& headers,
                          const nlohmann::json& parameter, int32_t* responseCode)
{
    std::optional<std::string> body;
    // A kRawDataPostBody entry replaces the JSON body altogether, and other entries of the
    // parameter are not sent. Its content goes out unchanged and, unlike a JSON parameter, is not
    // logged.
    bool raw = parameter.is_object() && parameter.contains(kRawDataPostBody);
    if (raw) {
        const nlohmann::json& rawBody = parameter.at(kRawDataPostBody);
        if (rawBody.is_binary())
            body = std::string(rawBody.get_binary().begin(), rawBody.get_binary().end());
        else if (rawBody.is_string())
            body = rawBody.get<std::string>();
        else
            platform::iOS_UI_Log(kLogTag, kLogLevel, "%s holds neither bytes nor text; sent without body.", kRawDataPostBody);
    } else {
        if (!parameter.is_null()) {
            try {
                // If the conversion throws, the body stays absent and the request is still sent
                // and signed without one.
                body = platform::prettyJson(parameter);
            } catch (const std::exception&) {
                platform::iOS_UI_Log(kLogTag, kLogLevel, "convert to json data failed.");
            }
        }
        // One line, through the log's redaction like every other: keys,
        // passwords, codes, card and phone numbers never reach it.
        const std::string logged = parameter.is_null()
            ? std::string("nil")
            : parameter.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        platform::iOS_UI_Log(kLogTag, kLogLevel, "param:%s", logged.c_str());
    }

    // Escaping has to come before signing, because a change to the address afterwards would no
    // longer match the signature. The body signed is the same string that perform sends; an absent
    // one is signed as empty.
    std::string signedUrl = signUri(escapeAddress(url), body ? std::string_view(*body) : std::string_view());

    HttpHeaders requestHeaders { { "Content-Type", "application/json" } };
    addCallerHeaders(requestHeaders, headers);
    // Set after the caller's headers, so a reqtime passed in by the caller is replaced, whereas a
    // Content-Type passed in wins over the default.
    setHeader(requestHeaders, "reqtime", reqtime());

    Exchange exchange = perform(signedUrl, method, requestHeaders, body);
    platform::iOS_UI_Log(kLogTag, kLogLevel, "URI:%s, response code:%d.", signedUrl.c_str(), exchange.status);
    return finish(signedUrl, exchange, Worker::Json, responseCode);
}

HttpResult HttpUtil::httpMultipart(std::string_view url, std::string_view method, const HttpHeaders& headers,
                                   const MultipartParts& parts, int32_t* responseCode)
{
    // The boundary is chosen once and used for both body and header; if the two differed, the
    // server could not split the parts.
    std::string boundary = multipartBoundary(parts);
    std::string body = getMutableData(parts, boundary);
    std::string signedUrl = signUri(url, body);

    HttpHeaders requestHeaders { { "Content-Type", "multipart/form-data;boundary=" + boundary },
                                 { "reqtime", reqtime() } };
    // These can replace the headers set above. A caller must leave out Content-Type, or the header
    // naming the boundary is lost.
    addCallerHeaders(requestHeaders, headers);
    setHeader(requestHeaders, "Connection", "Keep-Alive");
    setHeader(requestHeaders, "Charset", "UTF-8");

    Exchange exchange = perform(signedUrl, method, requestHeaders, body);
    platform::iOS_UI_Log(kLogTag, kLogLevel, "URI:%s, response code:%d.", signedUrl.c_str(), exchange.status);
    return finish(signedUrl, exchange, Worker::Multipart, responseCode);
}

std::string HttpUtil::multipartBoundary(const MultipartParts& parts)
{
    // Looks at names as well as contents, since both are written into the body.
    auto occurs = [&](std::string_view boundary) {
        return std::any_of(parts.begin(), parts.end(), [&](const auto& part) {
            return part.first.find(boundary) != std::string::npos || part.second.find(boundary) != std::string::npos;
        });
    };
    std::string boundary(kBoundary);
    // Repeats until no part contains the candidate. Content that holds only the plain boundary
    // does not match the longer one with nine digits added, so one round is usually enough.
    while (occurs(boundary))
        boundary = std::string(kBoundary) + std::to_string(getRandomNumber(100000000, 999999999));
    return boundary;
}

std::string HttpUtil::getMutableData(const MultipartParts& parts, std::string_view boundary)
{
    std::string body;
    // Without parts the body is empty and has no closing boundary either.
    if (parts.empty())
        return body;
    for (const auto& [name, content] : parts) {
        body.append("--").append(boundary).append("\r\n");
        body.append("Content-Disposition:form-data;name=\"").append(name);
        // The name doubles as file name, so each part is sent as a file. The blank line appended
        // next ends the part's headers, and the line break after the content belongs to the
        // following boundary, not to the data.
        body.append("\";filename=\"").append(name).append("\"\r\n");
        body.append("\r\n");
        body.append(content);
        body.append("\r\n");
    }
    // The two dashes after the boundary mark the end of the whole body.
    body.append("--").append(boundary).append("--\r\n");
    return body;
}

int HttpUtil::getRandomNumber(int from, int to)
{
    // A reversed range would become a huge unsigned bound below. For 100 to 998 the bound is 899,
    // the count of numbers with both ends included.
    if (to <= from)
        return from;
    return from + static_cast<int>(platform::randomUniform(static_cast<uint32_t>(to - from) + 1));
}

std::string HttpUtil::reqtime()
{
    // Seconds followed by three random digits: 1700000000 and 512 give "1700000000512". It has the
    // shape of a time in milliseconds, but two values from the same second need not be in order.
    return std::to_string(static_cast<long long>(std::time(nullptr))) + std::to_string(getRandomNumber(100, 998));
}

std::string HttpUtil::escapeAddress(std::string_view url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        // An escape already present is left alone, so escaping twice changes nothing: "%20" stays,
        // while "%zz" becomes "%25zz" and a cut-off "%4" at the end becomes "%254".
        bool startsEscape = c == '%' && i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2]);
        // Bytes outside ASCII are escaped one by one, so "é" in UTF-8 becomes "%C3%A9". A '#' is
        // escaped too and so stays part of the address instead of starting a fragment.
        bool neverInAddress = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^'
            || c == '`' || c == '{' || c == '|' || c == '}' || c == '#' || (c == '%' && !startsEscape);
        if (neverInAddress) {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

HttpUtil::ReplyOutcome HttpUtil::processReply(Worker, int32_t status, const std::optional<std::string>& body)
{
    ReplyOutcome outcome;
    // Answered before the body is looked at, so callers get an empty dictionary instead of a null
    // result.
    if (status == 204) {
        outcome.result = HttpResult::fromJson(nlohmann::json::object());
        return outcome;
    }
    bool hasBytes = body && !body->empty();
    std::optional<nlohmann::json> parsed = hasBytes ? parseReply(*body) : std::nullopt;
    bool textReply = false;
    if (parsed) {
        outcome.result = HttpResult::fromJson(JSONObjectByRemovingKeysWithNullValues(std::move(*parsed)));
    } else {
        if (hasBytes)
            platform::iOS_UI_Log(kLogTag, kLogLevel, "convert to json data failed while processing response data, error:%s", "not a JSON object or array");
        // Text is tried only after JSON has failed, so a bare 42 or "ok" arrives as a
        // responseString. Bytes that are not UTF-8 are kept raw, and an empty body leaves the
        // result null.
        if (hasBytes && isValidUtf8(*body)) {
            platform::iOS_UI_Log(kLogTag, kLogLevel, "response message:%s", loggableReply(*body).c_str());
            outcome.result = HttpResult::fromResponseString(*body);
            textReply = true;
        } else if (hasBytes) {
            outcome.result = HttpResult::fromBytes(*body);
        }
    }
    if (isSuccess(status))
        return outcome;
    // Needs the finished result, from which it reads errorCode and moreInfo. Status 0 also gets
    // here, so a request without a reply yields an error too. The result is kept beside the error
    // for callers that want the refused reply's content.
    outcome.error = CMError::errorWithReply(status, outcome.result);
    // A refusal answered in plain words (not a page of markup) is told in
    // them, whichever worker sent the request.
    if (textReply && outcome.error->errorInfo.empty())
        outcome.error->errorInfo = plainRefusalWords(*body);
    return outcome;
}

}
