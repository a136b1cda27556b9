#pragma once

// Data tables of the helpers. Their contents are generated at build time
// (tools/helper_tables) from ICU, Unihan and the published lunar months, so
// they follow published data rather than hand typing; this header fixes their
// shape for the generator and the readers.

#include <array>
#include <cstddef>
#include <cstdint>

namespace sprout::tables {

// One lowercase pinyin first letter per code point U+4E00..U+9FA5; every
// code point of the range has one.
inline constexpr char16_t kPinyinFirstUnit = 0x4E00;
inline constexpr char16_t kPinyinLastUnit = 0x9FA5;
inline constexpr std::size_t kPinyinTableSize = kPinyinLastUnit - kPinyinFirstUnit + 1;
extern const std::array<char, kPinyinTableSize> kPinyinFirstLetters;

// One packed entry per lunar year from kLunarFirstYear to kLunarLastYear:
// bits 0..12 are the month lengths (first month in the highest used bit; a
// set bit is a 30-day month, a clear one 29 days), bits 16 and up the number
// of the month the leap month follows (0 without a leap month). A year with
// a leap month has 13 months and an entry of at least 0xFFF.
inline constexpr int kLunarFirstYear = 1921;
inline constexpr int kLunarLastYear = 2099;
inline constexpr std::size_t kLunarTableSize = kLunarLastYear - kLunarFirstYear + 1;
extern const std::array<std::int32_t, kLunarTableSize> kLunarYearTable;

}
