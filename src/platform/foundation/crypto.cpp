/*
 * Wraps OpenSSL's MD5 and Base64 calls in value-returning functions. The text overloads view the
 * same bytes without copying them and forward to the span versions.
 */
#include "platform/foundation/crypto.h"

#include <openssl/evp.h>

namespace sprout::platform {

namespace {

std::span<const std::uint8_t> asBytes(std::string_view text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}

Md5Digest md5Digest(std::span<const std::uint8_t> bytes)
{
    Md5Digest digest {};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

Md5Digest md5Digest(std::string_view bytes) { return md5Digest(asBytes(bytes)); }

std::string md5Hex(std::span<const std::uint8_t> bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t byte : md5Digest(bytes)) {
        // The high four bits come first, so byte 0x3F gives "3f".
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
    }
    return out;
}

std::string md5Hex(std::string_view bytes) { return md5Hex(asBytes(bytes)); }

std::string base64Encode(std::span<const std::uint8_t> bytes)
{
    // Four characters for every group of three bytes begun: 4 bytes give 4 * ((4 + 2) / 3) = 8.
    // The encoder also writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    if (bytes.empty())
        return out;
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

std::string base64Encode(std::string_view bytes) { return base64Encode(asBytes(bytes)); }

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    // A non-empty text has at least four characters by now, so looking at the last but one is in
    // range.
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    // This check must come before decoding, because the block decoder skips white space at the
    // ends. It also refuses "=" anywhere but in the final padding.
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Char(text[i]))
            return std::nullopt;
    }
    // Sized for full groups and trimmed at the end: "TWE=" gets 3 bytes, has padding 1 and keeps
    // 2.
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    if (text.empty())
        return out;
    int decoded = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0)
        return std::nullopt;
    // The block decoder counts the padding as decoded bytes.
    out.resize(static_cast<size_t>(decoded) - padding);
    return out;
}

}
