/*
 * Translates curl result codes into URL loading errors, and sets the transfer options that some of
 * those codes depend on. The buffer given when configuring receives curl's text, which can then be
 * passed as the detail of the error.
 */
#include "platform/media/curl_error.h"

#include "platform/media/curl_library.h"

#include <string>

namespace sprout::platform {

NSError nsErrorFromCurl(int curlCode, std::string_view detail)
{
    auto code = static_cast<CURLcode>(curlCode);
    std::int64_t mapped = kNSURLErrorUnknown;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        mapped = kNSURLErrorCannotFindHost;
        break;
    case CURLE_COULDNT_CONNECT:
        mapped = kNSURLErrorCannotConnectToHost;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        mapped = kNSURLErrorTimedOut;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        mapped = kNSURLErrorUnsupportedURL;
        break;
    case CURLE_URL_MALFORMAT:
        mapped = kNSURLErrorBadURL;
        break;
    // Arises because configureMediaTransfer sets CURLOPT_FAILONERROR: a 404 and a 503 both end up
    // as this one error.
    case CURLE_HTTP_RETURNED_ERROR:
        mapped = kNSURLErrorResourceUnavailable;
        break;
    case CURLE_WRITE_ERROR:
        // Our write callbacks refuse only bodies over their limit.
        mapped = kNSURLErrorDataLengthExceedsMaximum;
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        mapped = kNSURLErrorHTTPTooManyRedirects;
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        mapped = kNSURLErrorNetworkConnectionLost;
        break;
    default:
        break;
    }
    std::string text(detail);
    if (text.empty()) {
        // Without the library there is no curl text, so the number goes into the message:
        // "transfer failed (curl code 7)".
        const CurlLibrary* curl = curlLibrary(nullptr);
        text = curl ? curl->curl_easy_strerror(code) : "transfer failed (curl code " + std::to_string(curlCode) + ")";
    }
    return { kNSURLErrorDomain, mapped, std::move(text) };
}

void configureMediaTransfer(void* handle, const std::string& url, char* errorText)
{
    CURL* curl = static_cast<CURL*>(handle);
    const CurlLibrary& curlApi = loadedCurlLibrary();
    curlApi.curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curlApi.curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curlApi.curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curlApi.curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curlApi.curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curlApi.curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // Less than 1 byte a second for 60 seconds ends the transfer with CURLE_OPERATION_TIMEDOUT. No
    // limit on total time is set here, so a long download may continue while data flows.
    curlApi.curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curlApi.curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curlApi.curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Curl keeps this pointer, so the buffer must hold CURL_ERROR_SIZE bytes and stay alive while
    // the handle uses it.
    curlApi.curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
}

}
