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

// A password hashed against a stored text ahead of the request that tries
// it, outside the database's lock, so that sign-ins hash on every worker
// at once rather than one at a time under the lock. While it lives,
// demoPasswordMatches on its thread answers that same pair from it, and
// demoPasswordHash of that password (the rewrite of an old form) gives the
// stored form made ahead; any other pair is hashed as ever, so a password
// changed in between is still tried against what is stored then.
class DemoPasswordTriedAhead {
public:
    DemoPasswordTriedAhead(std::string stored, std::string password);
    ~DemoPasswordTriedAhead();
    DemoPasswordTriedAhead(const DemoPasswordTriedAhead&) = delete;
    DemoPasswordTriedAhead& operator=(const DemoPasswordTriedAhead&) = delete;

    DemoPasswordMatch match() const { return m_match; }

private:
    friend DemoPasswordMatch demoPasswordMatches(std::string_view stored, std::string_view password);
    friend std::string demoPasswordHash(std::string_view password);

    const std::string m_stored;
    const std::string m_password;
    DemoPasswordMatch m_match { DemoPasswordMatch::Wrong };
    // The new stored form, made when the old one matched; taken once.
    std::string m_rehashed;
    DemoPasswordTriedAhead* const m_outer;
};

}
