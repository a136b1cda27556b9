#pragma once

#include <string>
#include <vector>

namespace sprout {

// Names a person has typed or pasted that show nothing: each kind of
// character Unicode draws as nothing (direction marks and embeddings, the
// Hangul fillers, the blank Braille pattern, a grapheme joiner, the soft
// hyphen, the Mongolian vowel separator, a tag space, an invisible
// operator), and a mix of them with the ideographic space.
inline std::vector<std::string> namesShowingNothing()
{
    return { "\u200E", "\u200F", "\u202A\u202C", "\u3164", "\uFFA0", "\u2800", "\u034F", "\u00AD", "\u180E", "\U000E0020", "\u2062",
        " \u3000\u200E\u3164\u2800\u3000 " };
}

// A mobile number of "137" and eight digits of another script: Arabic-Indic
// ones, extended Arabic-Indic ones and Devanagari ones. Unicode counts each
// a digit; no operator does.
inline std::vector<std::string> mobilesOfOtherDigits()
{
    return { "137\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668", "137\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8",
        "1371234567\u0968" };
}

}
