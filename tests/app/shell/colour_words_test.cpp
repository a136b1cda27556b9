// Each colour the screens name by a word (the accent, the system's orange,
// the grouped tables' grey) has one value, written in one place: a screen
// that spells the value out again, or a near value of its own, draws a
// second colour where a person should see one.
#include "shell_test_support.h"

#include "kit/colors.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace sprout {
namespace {

struct ColourWord {
    const char* word;
    // Where its value is written.
    const char* definedIn;
    // How a value of that colour, or a near one drawn in its place, is
    // spelled in code once blanks are taken out and letters made capitals:
    // components 0..255, fractions, or a hex text.
    std::vector<std::string> spellings;
};

const std::vector<ColourWord> kColourWords {
    { "the accent", "src/kit/colors.h", { "248,102,66", "248/255.0,102/255.0,66/255.0", "248/255,102/255,66/255", "F86642" } },
    { "the system orange", "src/kit/colors.h",
      { "{1,0.5,0,1}", "{1.0,0.5,0.0,1.0}", "255,127,0)", "255,128,0)", "255,140,0)", "255,149,0)", "FF8000", "FF7F00", "FF8C00",
        "FF9500" } },
    { "the grouped tables' background", "src/kit/colors.h",
      { "239,239,244", "239,239,240", "0.937,0.937,0.941", "0.937,0.937,0.957", "EFEFF4", "EFEFF0" } },
};

// The code of a source without its comments (which may name a colour's
// value to say what it is) and blanks, in capitals.
std::string withoutComments(const std::string& text)
{
    std::string code;
    code.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' || text[i] == '\'') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != text[i])
                end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
            for (size_t k = i; k < end; ++k)
                code += static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
            i = end - 1;
        } else if (text.compare(i, 2, "//") == 0) {
            i = std::min(text.find('\n', i), text.size()) - 1;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = std::min(text.find("*/", i + 2), text.size() - 2) + 1;
        } else if (!std::isspace(static_cast<unsigned char>(text[i]))) {
            code += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        }
    }
    return code;
}

TEST(ColourWordsTest, EachColourWordIsSpelledOnlyWhereItIsDefined)
{
    const auto sources = applicationSources();
    ASSERT_FALSE(sources.empty());
    std::map<std::string, std::string> code;
    for (const auto& [path, text] : sources)
        code[path] = withoutComments(text);
    for (const auto& colour : kColourWords) {
        std::vector<std::string> elsewhere;
        bool foundAtHome = false;
        for (const auto& [path, text] : code) {
            const bool found = std::any_of(colour.spellings.begin(), colour.spellings.end(),
                [&](const std::string& spelling) { return text.find(spelling) != std::string::npos; });
            if (path == colour.definedIn)
                foundAtHome = found;
            else if (found)
                elsewhere.push_back(path);
        }
        EXPECT_EQ(elsewhere, std::vector<std::string> {}) << colour.word << ": name it instead of spelling its value";
        EXPECT_TRUE(foundAtHome) << colour.word << " is no longer defined in " << colour.definedIn;
    }
}

// The words as a person sees them drawn.
TEST(ColourWordsTest, TheWordsDrawTheirColours)
{
    const struct {
        UIColor colour;
        const char* hex;
    } cases[] {
        { kAccentColor, "#F86642" },
        { kOrangeColor, "#FF8000" },
        { kDarkTextColor, "#000000" },
        { kGroupedTableBackgroundColor, "#EFEFF4" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.colour.hex(), c.hex);
}

}
}
