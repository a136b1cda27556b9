#pragma once

#include "service/cm_error.h"
#include "service/http_result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout {

// The key of a parameter dictionary whose value (a text of bytes, or a JSON
// binary value) is sent as the body unchanged; the other entries are then
// ignored. Callers use it for bodies that are not dictionaries.
inline constexpr const char* kRawDataPostBody = "kRawDataPostBody";

// Request headers, name and value, added in order; a later value for a name
// (compared without case) replaces the earlier one.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
// Multipart parts, part name and bytes, in the order they are sent.
using MultipartParts = std::vector<std::pair<std::string, std::string>>;

// The one door to the back end. Every call builds one request, signs it,
// sends it synchronously on the calling thread (30-second time-out, on a
// connection to that server kept open from an earlier request when there
// is one: platform::CurlHandlePool), and hands back the reply as an HttpResult. When
// responseCode is given it receives the HTTP status, 0 when no reply
// arrived. A status outside 200-299 has already been handed to
// CloudManager::handleCMError when the call returns, so callers never show
// the failure themselves. Safe to call from any thread; never from the main
// thread of a screen, as it blocks. Once the application exits
// (platform::CurlHandlePool::cancelEveryTransfer) a request under way ends
// at once and later ones are not sent: their result is a failure with no
// reply that nobody is told of.
//
// Addresses: every value a caller puts into a path or query must already be
// percent-encoded (platform::urlEncode). The JSON verbs escape only what can
// never stand in an address (spaces, non-ASCII bytes, controls, a "%" that
// starts no escape, "#"); they never decode, so "%26" stays a value.
class HttpUtil {
public:
    HttpUtil() = delete;

    // JSON requests. parameter: null for none, a dictionary sent as
    // pretty-printed JSON, or a dictionary holding kRawDataPostBody.
    static HttpResult httpGet(std::string_view url, const HttpHeaders& headers = {},
                              const nlohmann::json& parameter = nullptr, int32_t* responseCode = nullptr);
    static HttpResult httpPost(std::string_view url, const HttpHeaders& headers = {},
                               const nlohmann::json& parameter = nullptr, int32_t* responseCode = nullptr);
    static HttpResult httpPut(std::string_view url, const HttpHeaders& headers = {},
                              const nlohmann::json& parameter = nullptr, int32_t* responseCode = nullptr);
    static HttpResult httpDelete(std::string_view url, const HttpHeaders& headers = {},
                                 const nlohmann::json& parameter = nullptr, int32_t* responseCode = nullptr);
    // Multipart requests: one form part per entry, its name as form name and
    // file name. The address is sent as given.
    static HttpResult httpPostMultipart(std::string_view url, const HttpHeaders& headers,
                                        const MultipartParts& parts, int32_t* responseCode = nullptr);
    static HttpResult httpPutMultipart(std::string_view url, const HttpHeaders& headers,
                                       const MultipartParts& parts, int32_t* responseCode = nullptr);

    // The same over https: every "http://" of the address becomes "https://".
    static HttpResult httpsGet(std::string_view url, const HttpHeaders& headers = {},
                               const nlohmann::json& parameter = nullptr, int32_t* responseCode = nullptr);
    static HttpResult httpsPost(std::string_view url, const HttpHeaders& headers = {},
                                const nlohmann::json& parameter = nullptr, int32_t* responseCode = nullptr);
    static HttpResult httpsPut(std::string_view url, const HttpHeaders& headers = {},
                               const nlohmann::json& parameter = nullptr, int32_t* responseCode = nullptr);
    static HttpResult httpsDelete(std::string_view url, const HttpHeaders& headers = {},
                                  const nlohmann::json& parameter = nullptr, int32_t* responseCode = nullptr);
    static HttpResult httpsPostMultipart(std::string_view url, const HttpHeaders& headers,
                                         const MultipartParts& parts, int32_t* responseCode = nullptr);

    // The workers behind the verbs; method is "GET", "POST", "PUT" or "DELETE".
    static HttpResult http(std::string_view url, std::string_view method, const HttpHeaders& headers,
                           const nlohmann::json& parameter, int32_t* responseCode);
    static HttpResult httpMultipart(std::string_view url, std::string_view method, const HttpHeaders& headers,
                                    const MultipartParts& parts, int32_t* responseCode);

    // The multipart boundary: the fixed one, unless a part's name or bytes
    // contain it; then another that none contains.
    static std::string multipartBoundary(const MultipartParts& parts);
    // The multipart body of the parts with that boundary; empty without parts.
    static std::string getMutableData(const MultipartParts& parts, std::string_view boundary);
    // A uniformly drawn integer between the bounds, both included.
    static int getRandomNumber(int from, int to);
    // The "reqtime" header value: whole seconds since 1970 followed by a
    // random number from 100 to 998.
    static std::string reqtime();
    // The address with the "sign" query parameter appended, computed over the
    // path and query (everything after scheme and host) and the first 100
    // bytes of the body (empty: no body).
    static std::string signUri(std::string_view uri, std::string_view body);
    // Escapes what can never stand in an address and leaves the rest,
    // escapes included, as it is.
    static std::string escapeAddress(std::string_view url);

    // Reply handling, without I/O: the result of a reply (body nullopt when
    // no reply arrived) and the error to hand to the error mapping, if any.
    enum class Worker { Json, Multipart };
    struct ReplyOutcome {
        HttpResult result;
        CMErrorPtr error;  // null when the mapping is not to be told
    };
    static ReplyOutcome processReply(Worker worker, int32_t status, const std::optional<std::string>& body);
};

}
