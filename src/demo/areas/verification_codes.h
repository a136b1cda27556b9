#pragma once

// The codes the demo "sends" by text message: each is good for the number it
// was sent to, for what it was asked for, once, and for a few minutes.

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace sprout {

// How long a sent code is taken.
constexpr int64_t kDemoVerificationCodeLifetimeMs = 10 * 60 * 1000;

// True when `code` was sent to `phone` for `action` within the code's
// lifetime. A code taken is used up: every code sent to that number for that
// action goes with it, so none of them works again.
bool demoTakeVerificationCode(sqlite3* db, const std::string& phone, const std::string& action, const std::string& code);

}
