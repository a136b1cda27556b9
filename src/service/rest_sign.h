#pragma once

#include <cstdint>
#include <string>

namespace sprout {

// The request digest the back end checks: SHA-256 over the path-and-query
// bytes, the salt (the "signSalt" setting, shared with the back end) and the
// body bytes, in that order. Returns 0 and puts the 32 digest bytes into
// *digest, or -1 without output when the path is missing or empty, when
// body bytes come with a length of 0 or less, when a length comes without
// body bytes, when digest is missing, or when no salt is configured.
int REST_sign(const uint8_t* path, int64_t pathLength, const uint8_t* body, int64_t bodyLength,
              std::string* digest);

}
