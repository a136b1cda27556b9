/*
 * Translates between UTF-16 ranges, as text inputs count, and the bytes of UTF-8 text. The walks
 * step through the text one sequence at a time, adding up bytes and units side by side. The
 * replacing and cutting functions turn both ends of a range into byte offsets first, and give up
 * if either falls on no character boundary.
 */
#include "platform/ui/text_range.h"

#include "platform/foundation/utf8.h"

namespace sprout::platform {

namespace {

// The byte length of the UTF-8 sequence starting with the byte, and how
// many UTF-16 units it makes; a malformed byte is one byte, one unit.
std::pair<size_t, size_t> rangeSequenceAt(std::string_view text, size_t i)
{
    auto lead = static_cast<unsigned char>(text[i]);
    size_t bytes = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text counts as a lone malformed byte, which also keeps
    // the loop below inside the text.
    if (i + bytes > text.size())
        bytes = 1;
    for (size_t k = 1; k < bytes; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return { 1, 1 };
    return { bytes, bytes == 4 ? 2 : 1 };
}

}

size_t utf16Length(std::string_view utf8)
{
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        auto [bytes, count] = rangeSequenceAt(utf8, i);
        i += bytes;
        units += count;
    }
    return units;
}

std::optional<size_t> utf8OffsetOfUtf16(std::string_view utf8, size_t utf16Offset)
{
    size_t units = 0;
    size_t i = 0;
    while (units < utf16Offset && i < utf8.size()) {
        auto [bytes, count] = rangeSequenceAt(utf8, i);
        i += bytes;
        units += count;
    }
    // The walk steps over an offset inside a surrogate pair: for an emoji and offset 1, units goes
    // from 0 to 2. An offset past the end leaves units short.
    if (units != utf16Offset)
        return std::nullopt;
    return i;
}

std::optional<std::string> replacingUtf16Range(std::string_view utf8, NSRange range, std::string_view replacement)
{
    auto start = utf8OffsetOfUtf16(utf8, range.location);
    auto end = utf8OffsetOfUtf16(utf8, range.end());
    if (!start || !end)
        return std::nullopt;
    std::string result(utf8.substr(0, *start));
    result += replacement;
    result += utf8.substr(*end);
    return result;
}

std::optional<std::string> substringWithUtf16Range(std::string_view utf8, NSRange range)
{
    auto start = utf8OffsetOfUtf16(utf8, range.location);
    auto end = utf8OffsetOfUtf16(utf8, range.end());
    if (!start || !end)
        return std::nullopt;
    return std::string(utf8.substr(*start, *end - *start));
}

NSRange lastCharacterRange(std::string_view utf8)
{
    const size_t start = lastCharacterStart(utf8);
    return { utf16Length(utf8.substr(0, start)), utf16Length(utf8.substr(start)) };
}

}
