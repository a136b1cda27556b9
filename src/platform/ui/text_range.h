#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sprout::platform {

// A range of UTF-16 code units, as text inputs and attributed strings count
// (an emoji outside the basic plane is two units).
struct NSRange {
    size_t location { 0 };
    size_t length { 0 };
    size_t end() const { return location + length; }
    bool operator==(const NSRange&) const = default;
};

constexpr size_t NSNotFound = static_cast<size_t>(-1);

// The UTF-16 length of UTF-8 text (malformed bytes count one unit each).
size_t utf16Length(std::string_view utf8);
// The byte offset of a UTF-16 offset; nullopt when past the end or inside a
// surrogate pair.
std::optional<size_t> utf8OffsetOfUtf16(std::string_view utf8, size_t utf16Offset);
// The text with the range replaced; nullopt when the range runs past the
// end or cuts a character in two.
std::optional<std::string> replacingUtf16Range(std::string_view utf8, NSRange range, std::string_view replacement);
// The text of the range; nullopt as above.
std::optional<std::string> substringWithUtf16Range(std::string_view utf8, NSRange range);
// The range of the last character as a person sees it (a grapheme cluster:
// an emoji sequence, a flag, a letter with its marks), which the delete key
// takes back whole; {0,0} for an empty text.
NSRange lastCharacterRange(std::string_view utf8);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::NSRange;
}
