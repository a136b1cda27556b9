#pragma once

namespace sprout {

// The lowercase first letter of the Mandarin pinyin reading of a CJK
// ideograph U+4E00..U+9FA5 ('z' for 中); '#' for every other UTF-16 unit
// (Latin letters, digits, punctuation, other scripts). Callers that index
// names by letter upper-case it themselves.
char pinyinFirstLetter(char16_t unit);

}
