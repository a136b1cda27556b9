#pragma once

// Compiled-in defaults of the deployment, each overridable through Settings
// under its key. Kept in one place so every layer uses the same values.

#include <string>
#include <string_view>

namespace sprout {

// Host of the back end's web pages; also names the database files.
inline constexpr const char* kWebHostKey = "webHost";
inline constexpr const char* kDefaultWebHost = "www.corvil.com";

// Host of the back end's REST interface (and of its search service).
inline constexpr const char* kApiHostKey = "apiHost";
inline constexpr const char* kDefaultApiHost = "api.corvil.com";

// The port texts written into every address on those hosts.
inline constexpr const char* kApiPortKey = "apiPort";
inline constexpr const char* kWebPortKey = "webPort";
inline constexpr const char* kDefaultPort = "80";

// True for a host name or an IPv4 address: dot-separated labels of 1 to 63
// letters, digits and inner hyphens, 253 characters at most.
bool isHostName(std::string_view text);

// The configured web host name (the "webHost" setting, else the default; a
// setting that is not a host name is refused in favour of the default).
std::string webHostName();
// The configured API host name (checked the same way) and the port texts.
std::string apiHostName();
std::string apiPortText();
std::string webPortText();

}
