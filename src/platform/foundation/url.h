#pragma once

#include <string>
#include <string_view>

namespace sprout::platform {

// Percent-encodes everything outside the RFC 3986 unreserved set
// (A-Z a-z 0-9 - . _ ~): for one path segment or one query value.
std::string urlEncode(std::string_view value);
// Decodes %XX escapes; a malformed escape is kept as it stands.
std::string urlDecode(std::string_view value);

}
