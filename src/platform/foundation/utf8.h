#pragma once

#include <string>
#include <string_view>

namespace sprout::platform {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool isValidUtf8(std::string_view text);

// The text with every byte that does not start a well-formed sequence
// replaced by U+FFFD, so it can always be shown and serialised.
std::string validUtf8(std::string_view text);

// The text with control characters (C0 but line feed and tab, DEL, C1) shown
// as "^X" or "\u{..}" and bad bytes replaced: safe to print to a terminal,
// which would otherwise obey escape sequences hidden in other people's text.
std::string printableText(std::string_view text);

}
