#include "core/helpers/pinyin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sprout {
namespace {

TEST(Pinyin, FirstLettersOfKnownCharacters)
{
    struct Case {
        char16_t unit;
        char letter;
    };
    const std::vector<Case> cases = {
        { u'中', 'z' }, { u'国', 'g' }, { u'人', 'r' }, { u'王', 'w' }, { u'曾', 'c' }, { u'覃', 't' },
        { u'一', 'y' }, { u'\u9FA5', 'y' },
        // Unit characters that ICU and Unihan leave without a reading.
        { u'\u5159', 's' }, { u'\u55E7', 'j' }, { u'\u7505', 'l' },
        // Outside the ideograph block.
        { u'A', '#' }, { u'1', '#' }, { u' ', '#' }, { 0, '#' }, { u'\u4DFF', '#' }, { u'\u9FA6', '#' },
        { u'\uFFFF', '#' }, { u'あ', '#' },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pinyinFirstLetter(c.unit), c.letter) << "U+" << std::hex << unsigned(c.unit);
}

TEST(Pinyin, EveryIdeographHasAPinyinInitial)
{
    // No Mandarin syllable begins with i, u or v.
    const std::string allowed = "abcdefghjklmnopqrstwxyz";
    for (char32_t c = 0x4E00; c <= 0x9FA5; ++c) {
        char letter = pinyinFirstLetter(char16_t(c));
        ASSERT_NE(allowed.find(letter), std::string::npos) << "U+" << std::hex << unsigned(c) << " has " << letter;
    }
}

}
}
