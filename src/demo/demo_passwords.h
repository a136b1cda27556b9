#pragma once

// How the demo keeps passwords: each as a salted, slow hash, so a copy of
// its school (the kept file lies in the data home) gives no password away
// short of guessing each one, slowly, account by account.
//
// The stored form is one text, "pbkdf2-sha256$<iterations>$<salt>$<hash>"
// (salt and hash in Base64): PBKDF2-HMAC-SHA256 over a random salt of the
// account's own. A school kept by an earlier version, and the fixture,
// hold the old form, the unsalted SHA-256 digest in hexadecimal; it still
// matches, and is rewritten in the new form once it has (demoTryPassword).

#include <string>
#include <string_view>

namespace sprout {

// Rounds of PBKDF2 per password. Each sign-in pays them once: 10,000 take
// about 2 ms, which keeps the many sign-ins of the tests cheap while a
// guess at a stolen hash costs as much as a sign-in. A stored hash names
// its own count, so raising this one leaves the others matching.
constexpr int kDemoPasswordIterations = 10000;

enum class DemoPasswordMatch {
    Wrong,
    Right,
    // Right, against a hash of the old, unsalted form: worth rewriting.
    RightInOldForm,
};

// The stored form of the password, with a fresh salt: two accounts with
// the same password store different texts.
std::string demoPasswordHash(std::string_view password);

// Whether the password is the one `stored` keeps, in either form, compared
// in constant time. A stored text of neither form (damaged, empty) matches
// no password.
DemoPasswordMatch demoPasswordMatches(std::string_view stored, std::string_view password);

}
