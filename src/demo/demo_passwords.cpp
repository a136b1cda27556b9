/*
 * Makes and checks the stored form of passwords. A check takes the stored text apart at its "$"
 * signs and derives the hash again with the count and salt found there; a text of another scheme
 * is compared as the old digest. The public functions first look at the password tried ahead on
 * their own thread and do the slow derivation only when it does not answer for the same texts.
 * Those objects are chained through m_outer, so they must end on the thread that made them, the
 * last made first.
 */
#include "demo/demo_passwords.h"

#include "demo/demo_support.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/random.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sprout {

namespace {

constexpr std::string_view kDemoPasswordScheme = "pbkdf2-sha256";
constexpr size_t kDemoPasswordSaltBytes = 16;
constexpr size_t kDemoPasswordHashBytes = 32;
// A stored count past this is taken for damage rather than tried: one
// sign-in must not hold the demo for minutes.
constexpr int64_t kDemoPasswordMostIterations = 10'000'000;

// Gives nullopt when OpenSSL reports a failure; the callers turn that into a stored text or an
// answer that matches nothing.
std::optional<std::vector<std::uint8_t>> demoDerive(std::string_view password, const std::vector<std::uint8_t>& salt, int iterations)
{
    std::vector<std::uint8_t> hash(kDemoPasswordHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()), iterations,
            EVP_sha256(), static_cast<int>(hash.size()), hash.data())
        != 1)
        return std::nullopt;
    return hash;
}

bool demoSameBytes(const void* a, const void* b, size_t length)
{
    return CRYPTO_memcmp(a, b, length) == 0;
}

// The old form: the SHA-256 digest as 64 lower-case hexadecimal digits.
bool demoOldFormMatches(std::string_view stored, std::string_view password)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest {};
    SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), digest.data());
    std::string hex;
    for (unsigned char byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    // The sizes are compared first because the byte comparison reads its full length from both
    // sides, past the end of a shorter stored text.
    return stored.size() == hex.size() && demoSameBytes(stored.data(), hex.data(), hex.size());
}

// The next "$"-separated field of `rest`, taken off its front.
std::string_view demoNextField(std::string_view& rest)
{
    // With no "$" left the field is the whole rest and the rest becomes empty, so "a$b" gives "a",
    // then "b", then "" for each further call.
    const size_t end = rest.find('$');
    std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return field;
}

// The password tried ahead on this thread, if any.
thread_local DemoPasswordTriedAhead* t_triedAhead = nullptr;

std::string demoFreshPasswordHash(std::string_view password)
{
    std::vector<std::uint8_t> salt(kDemoPasswordSaltBytes);
    platform::randomBytes(salt);
    auto hash = demoDerive(password, salt, kDemoPasswordIterations);
    // Without a hash the account keeps a text no password matches, rather
    // than one any password would.
    if (!hash)
        return "!";
    return std::string(kDemoPasswordScheme) + "$" + std::to_string(kDemoPasswordIterations) + "$" + platform::base64Encode(salt) + "$"
        + platform::base64Encode(*hash);
}

DemoPasswordMatch demoMatchNow(std::string_view stored, std::string_view password)
{
    std::string_view rest = stored;
    if (demoNextField(rest) != kDemoPasswordScheme)
        return demoOldFormMatches(stored, password) ? DemoPasswordMatch::RightInOldForm : DemoPasswordMatch::Wrong;
    const auto iterations = demoNumber(demoNextField(rest));
    const auto salt = platform::base64Decode(demoNextField(rest));
    const auto expected = platform::base64Decode(demoNextField(rest));
    // The bound on the count also makes it fit the int below, and a text with more after the
    // fourth field is refused.
    if (!iterations || *iterations < 1 || *iterations > kDemoPasswordMostIterations || !salt || salt->empty() || !expected
        || expected->size() != kDemoPasswordHashBytes || !rest.empty())
        return DemoPasswordMatch::Wrong;
    const auto hash = demoDerive(password, *salt, static_cast<int>(*iterations));
    return hash && demoSameBytes(hash->data(), expected->data(), kDemoPasswordHashBytes) ? DemoPasswordMatch::Right : DemoPasswordMatch::Wrong;
}

}

std::string demoPasswordHash(std::string_view password)
{
    // Handed out once: hashing the same password again must make a fresh salt, not repeat this
    // text.
    if (DemoPasswordTriedAhead* ahead = t_triedAhead; ahead && !ahead->m_rehashed.empty() && ahead->m_password == password)
        return std::exchange(ahead->m_rehashed, std::string());
    return demoFreshPasswordHash(password);
}

DemoPasswordMatch demoPasswordMatches(std::string_view stored, std::string_view password)
{
    if (DemoPasswordTriedAhead* ahead = t_triedAhead; ahead && ahead->m_stored == stored && ahead->m_password == password)
        return ahead->m_match;
    return demoMatchNow(stored, password);
}

// m_match is worked out from m_stored and m_password, so both must stay declared before it. The
// match is made directly, without asking an outer object.
DemoPasswordTriedAhead::DemoPasswordTriedAhead(std::string stored, std::string password)
    : m_stored(std::move(stored))
    , m_password(std::move(password))
    , m_match(demoMatchNow(m_stored, m_password))
    , m_outer(t_triedAhead)
{
    // Left empty otherwise, which tells demoPasswordHash that nothing was made ahead.
    if (m_match == DemoPasswordMatch::RightInOldForm)
        m_rehashed = demoFreshPasswordHash(m_password);
    t_triedAhead = this;
}

DemoPasswordTriedAhead::~DemoPasswordTriedAhead()
{
    t_triedAhead = m_outer;
}

}
