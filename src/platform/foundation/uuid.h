#pragma once

#include <string>

namespace sprout::platform {

// A new random (version 4, RFC 4122) UUID as 36 characters of upper-case
// hexadecimal digits grouped 8-4-4-4-12 by "-", the platform's text form:
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
std::string uuidString();

}
