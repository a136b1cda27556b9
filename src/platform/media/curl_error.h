#pragma once

#include "platform/foundation/ns_error.h"

#include <string>
#include <string_view>

namespace sprout::platform {

// A libcurl failure (a CURLcode) as the URL loading error a phone would
// report: host not found, cannot connect, timed out, connection lost, ...
// The text is `detail` when given (curl's error buffer), else curl's own.
NSError nsErrorFromCurl(int curlCode, std::string_view detail = {});

// The options every media transfer shares (a CURL handle, as void* so this
// header does not pull in curl's): http(s) only, redirects followed, the
// connect time-out, a stalled transfer ended after a minute instead of
// hanging its player, failures for error statuses, curl's text in errorText.
void configureMediaTransfer(void* curl, const std::string& url, char* errorText);

}
