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
        // Outside the ideograph block.
        { u'A', '#' }, { u'1', '#' }, { u' ', '#' }, { 0, '#' }, { u'\u4DFF', '#' }, { u'\u9FA6', '#' },
        { u'\uFFFF', '#' }, { u'あ', '#' },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pinyinFirstLetter(c.unit), c.letter) << "U+" << std::hex << unsigned(c.unit);
}

TEST(Pinyin, EveryIdeographHasAPinyinInitialOrHash)
{
    // No Mandarin syllable begins with i, u or v.
    const std::string allowed = "abcdefghjklmnopqrstwxyz#";
    int hashes = 0;
    for (char32_t c = 0x4E00; c <= 0x9FA5; ++c) {
        char letter = pinyinFirstLetter(char16_t(c));
        ASSERT_NE(allowed.find(letter), std::string::npos) << "U+" << std::hex << unsigned(c);
        hashes += letter == '#';
    }
    // Only a handful of rare characters lack a reading.
    EXPECT_LT(hashes, 100);
}

}
}
