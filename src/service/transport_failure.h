#pragma once

// Why a request got no reply. The user is told the same thing whatever the
// cause ("连接不上服务器，请检查网络"), but the log and the error handling tell
// a time-out from a name that does not resolve, a refused connection, a
// failed TLS handshake, a dropped connection or a reply too large to keep.

#include <string_view>

namespace sprout {

enum class TransportFailure {
    None,              // a reply arrived (whatever its status)
    TimedOut,
    HostNotFound,
    CannotConnect,     // refused or unreachable
    SecureConnectionFailed,
    ConnectionLost,    // the server closed or reset mid-exchange
    ReplyTooLarge,     // past the "maxReplyBytes" setting
    Cancelled,         // ended by the application as it exits
    Other,
};

// The kind of a libcurl result code (CURLE_OK is None).
TransportFailure transportFailureFromCurl(int curlCode);

// A short English name of the kind, for the log.
std::string_view describeTransportFailure(TransportFailure failure);

}
