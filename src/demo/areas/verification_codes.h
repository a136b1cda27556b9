#pragma once

// What the demo takes that could be found by trying: the codes it "sends"
// by text message and the passwords people sign in with.
//
// A code is good for the number it was sent to, for what it was asked for,
// once, for ten minutes, and for a few tries: a wrong code counts against
// it, and once it has been tried too often even the right one is refused
// until a new one is sent. A number gets a new code for one purpose at most
// once in the 90 seconds the code button counts down, and codes that have
// expired go, so unused requests leave nothing behind.
//
// Wrong passwords for one account make it wait: after a few in a row its
// sign-in is refused for a while, longer with each further one, until the
// right password is given once the wait is over. A wrong current password
// given to a screen that asks for it (a new password, a new phone number)
// counts as a wrong sign-in, so a phone left signed in is no way round the
// wait. A password reset by a code sent to the phone ends the wait and the
// count: whoever holds the phone chose the password the wait guarded.

#include "demo/demo_passwords.h"
#include "demo/demo_support.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// How long a sent code is taken.
constexpr int64_t kDemoVerificationCodeLifetimeMs = 10 * 60 * 1000;
// How soon the same number may have another code for the same purpose:
// the code button's count-down.
constexpr int64_t kDemoVerificationCodeSpacingMs = 90 * 1000;
// Wrong codes a sent code takes before it is used up.
constexpr int64_t kDemoVerificationCodeTries = 5;
// Codes waiting to be used, at most, whatever numbers they were sent to.
constexpr int64_t kDemoVerificationCodesWaiting = 10000;

// Wrong passwords in a row an account takes before it has to wait, the
// first wait, and the longest (each further wrong password doubles it).
constexpr int64_t kDemoSignInFreeFailures = 3;
constexpr int64_t kDemoSignInFirstWaitMs = 5 * 1000;
constexpr int64_t kDemoSignInLongestWaitMs = 15 * 60 * 1000;

// Keeps `code` as sent to `phone` for `action`, replacing one sent before
// (and its tries); nullopt when it is sent, else the refusal: 2035 when
// the number had one for that purpose less than 90 seconds ago, or when
// too many codes wait. Codes that have expired go first.
std::optional<ScriptedReply> demoSendVerificationCode(sqlite3* db, const std::string& phone, const std::string& action,
    const std::string& code);

// True when `code` was sent to `phone` for `action` within the code's
// lifetime and the code has tries left; a wrong one takes a try. A code
// taken is used up.
bool demoTakeVerificationCode(sqlite3* db, const std::string& phone, const std::string& action, const std::string& code);

// Tries the account's password, as the sign-in does and every request
// that asks for the current one: nullopt when it is right, which ends the
// count of wrong ones (and rewrites a password kept in the old form in the
// new one); else `wrong`, counted toward the wait. While the account waits
// no password is tried, the right one included: the refusal then is the
// wait's, 7429 with the time left in its text.
std::optional<ScriptedReply> demoTryPassword(sqlite3* db, int64_t userId, std::string_view password, const ScriptedReply& wrong);

// Tries a sign-in's password ahead of its request, on a connection that
// only reads and outside the database's lock: the id of the account of the
// phone number `account` (0 when none has it), and, unless that account
// waits, the password hashed against what it stores, in `tried`, which
// demoTryPassword on this thread then takes rather than hashing under the
// lock (a try while the account waits costs no hashing, as ever).
int64_t demoTryPasswordAhead(sqlite3* db, const std::string& account, const std::string& password,
    std::optional<DemoPasswordTriedAhead>& tried);

// Ends the wait and the count of wrong passwords of every account of the
// phone number `account`, whose password was just reset by its code;
// false when the store refused.
bool demoEndPasswordWait(sqlite3* db, const std::string& account);

}
