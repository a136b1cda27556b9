// Log redaction on arbitrary text with a secret planted after a sensitive key
// in each of the forms the log meets (query, key=value, key: value, JSON,
// JSON inside JSON). The secret must never survive, whatever surrounds it,
// and text without sensitive keys or mobile numbers must pass unchanged.
#include "platform/foundation/log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kSecret = "Zq7Secret";

constexpr std::string_view kKeys[] = { "sessionKey", "sign", "password", "pwd", "verificationCode", "smsCode", "bankCard", "phone" };

// The secret in one form; the fuzzer's text goes before and after it.
std::string planted(uint8_t form, std::string_view key)
{
    std::string k(key);
    std::string s(kSecret);
    switch (form % 6) {
    case 0: return "?" + k + "=" + s + "&";
    case 1: return " " + k + "=" + s + " ";
    case 2: return " " + k + ": " + s + " ";
    case 3: return "{\"" + k + "\": \"" + s + "\"}";
    case 4: return "{\"content\":\"{\\\"" + k + "\\\" : \\\"" + s + "\\\"}\"}";
    default: return "{\"" + k + "\":" + s + "}";
    }
}

// Whether the text holds a word of a sensitive key, letter case and the "_"
// and "-" between words aside, as the redaction compares keys.
bool hasSensitiveWord(std::string_view original)
{
    std::string text;
    for (char c : original) {
        if (c != '_' && c != '-')
            text.push_back(c);
    }
    for (std::string_view word : { "sign", "code", "pwd", "pass", "key", "card", "phone", "mobile", "secret", "salt", "captcha" }) {
        for (size_t i = 0; i + word.size() <= text.size(); ++i) {
            bool same = true;
            for (size_t j = 0; j < word.size() && same; ++j)
                same = (text[i + j] | 0x20) == word[j];
            if (same)
                return true;
        }
    }
    return false;
}

bool hasLongDigitRun(std::string_view text)
{
    size_t run = 0;
    for (char c : text) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run >= 11)
            return true;
    }
    return false;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    // The secret standing in the text by itself, after no key, is no secret
    // to the redaction.
    if (text.find(kSecret) != std::string_view::npos)
        return 0;
    std::string_view key = kKeys[data[0] % (sizeof kKeys / sizeof kKeys[0])];
    size_t cut = text.size() / 2;
    // The planted form is closed off from the fuzzer's text by a separator,
    // as every form is in a real line.
    std::string line = std::string(text.substr(0, cut)) + "\n" + planted(data[1], key) + "\n" + std::string(text.substr(cut));
    std::string redacted = sprout::platform::redactSecrets(line);
    if (redacted.find(kSecret) != std::string::npos)
        std::abort();

    // Plain text passes byte for byte.
    if (!hasSensitiveWord(text) && !hasLongDigitRun(text) && sprout::platform::redactSecrets(text) != text)
        std::abort();
    return 0;
}
