#pragma once

#include <cstdint>
#include <string>

namespace sprout::platform {

// A failure reported by a platform service (a page load, a player, a
// recorder): the domain it comes from, its code there and a text for people.
struct NSError {
    std::string domain;
    std::int64_t code { 0 };
    std::string localizedDescription;
};

// Domains and the URL loading codes the platform's callers test for.
inline constexpr const char* kNSURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* kNSOSStatusErrorDomain = "NSOSStatusErrorDomain";

inline constexpr std::int64_t kNSURLErrorUnknown = -1;
inline constexpr std::int64_t kNSURLErrorCancelled = -999;
inline constexpr std::int64_t kNSURLErrorBadURL = -1000;
inline constexpr std::int64_t kNSURLErrorTimedOut = -1001;
inline constexpr std::int64_t kNSURLErrorUnsupportedURL = -1002;
inline constexpr std::int64_t kNSURLErrorCannotFindHost = -1003;
inline constexpr std::int64_t kNSURLErrorCannotConnectToHost = -1004;
inline constexpr std::int64_t kNSURLErrorNetworkConnectionLost = -1005;
inline constexpr std::int64_t kNSURLErrorHTTPTooManyRedirects = -1007;
inline constexpr std::int64_t kNSURLErrorResourceUnavailable = -1008;
inline constexpr std::int64_t kNSURLErrorFileDoesNotExist = -1100;
inline constexpr std::int64_t kNSURLErrorDataLengthExceedsMaximum = -1103;

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::NSError;
}
