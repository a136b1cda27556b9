/*
 * Sorts libcurl's many result codes into a few kinds of failure and gives each kind a fixed log
 * text. The two functions meet only in the TransportFailure value: the first derives it from a
 * transfer's code, the second turns it into words. Both accept values they do not list and answer
 * with the general kind or text.
 */
#include "service/transport_failure.h"

#include "platform/media/curl_library.h"

namespace sprout {

TransportFailure transportFailureFromCurl(int curlCode)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
        return TransportFailure::None;
    case CURLE_OPERATION_TIMEDOUT:
        return TransportFailure::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return TransportFailure::HostNotFound;
    case CURLE_COULDNT_CONNECT:
        return TransportFailure::CannotConnect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return TransportFailure::SecureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return TransportFailure::ConnectionLost;
    case CURLE_FILESIZE_EXCEEDED:
        return TransportFailure::ReplyTooLarge;
    // Codes not listed above land here, CURLE_ABORTED_BY_CALLBACK among them, so this function
    // never returns Cancelled; that kind has to be set elsewhere.
    default:
        return TransportFailure::Other;
    }
}

std::string_view describeTransportFailure(TransportFailure failure)
{
    switch (failure) {
    case TransportFailure::None:
        return "no failure";
    case TransportFailure::TimedOut:
        return "timed out";
    case TransportFailure::HostNotFound:
        return "host not found";
    case TransportFailure::CannotConnect:
        return "cannot connect";
    case TransportFailure::SecureConnectionFailed:
        return "secure connection failed";
    case TransportFailure::ConnectionLost:
        return "connection lost";
    case TransportFailure::ReplyTooLarge:
        return "reply too large";
    case TransportFailure::Cancelled:
        return "cancelled";
    // Leaves the switch for the return below it, which also serves a value outside the
    // enumeration.
    case TransportFailure::Other:
        break;
    }
    return "transfer failed";
}

}
