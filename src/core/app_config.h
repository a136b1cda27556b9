#pragma once

// Compiled-in defaults of the deployment, each overridable through Settings
// under its key. Kept in one place so every layer uses the same values.

#include <string>

namespace sprout {

// Host of the back end's web pages; also names the database files.
inline constexpr const char* kWebHostKey = "webHost";
inline constexpr const char* kDefaultWebHost = "www.corvil.com";

// The configured web host name (the "webHost" setting, else the default).
std::string webHostName();

}
