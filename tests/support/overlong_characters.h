#pragma once

// Texts whose first character as a person sees it is alone longer than a
// text limit of 500 UTF-16 units (the class chat's), with what of each a
// cut to that limit keeps: the tests of the shared cut and of the fields
// that use it. Header-only.

#include <string>
#include <string_view>
#include <vector>

namespace sprout {

inline std::string repeatedText(std::string_view part, size_t times)
{
    std::string text;
    text.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

struct OverlongCharacter {
    const char* name;
    std::string text;
    // The start of it that fits 500 units.
    std::string within500;
};

inline std::vector<OverlongCharacter> overlongCharacters()
{
    const std::string acute = "\xCC\x81";
    const std::string woman = "\xF0\x9F\x91\xA9";
    const std::string joiner = "\xE2\x80\x8D";
    const std::string blackFlag = "\xF0\x9F\x8F\xB4";
    const std::string tagA = "\xF3\xA0\x81\xA1";
    return {
        { "a letter with 2,000 marks", "a" + repeatedText(acute, 2000) + "b", "a" + repeatedText(acute, 499) },
        { "20,000 joined emoji", woman + repeatedText(joiner + woman, 19999), woman + repeatedText(joiner + woman, 166) },
        { "a flag with 3,000 tags", blackFlag + repeatedText(tagA, 3000), blackFlag + repeatedText(tagA, 249) },
    };
}

}
