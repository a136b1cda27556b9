#pragma once

#include "platform/foundation/ns_error.h"

#include <string_view>

namespace sprout::platform {

// A libcurl failure (a CURLcode) as the URL loading error a phone would
// report: host not found, cannot connect, timed out, connection lost, ...
// The text is `detail` when given (curl's error buffer), else curl's own.
NSError nsErrorFromCurl(int curlCode, std::string_view detail = {});

}
