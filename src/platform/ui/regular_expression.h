#pragma once

#include "platform/ui/text_range.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

// One match: the whole range and each capture group's (NSNotFound location
// for a group that took no part), in UTF-16 units of the searched text.
struct TextCheckingResult {
    NSRange range;
    std::vector<NSRange> groups;
};

enum NSRegularExpressionOptions : unsigned {
    NSRegularExpressionCaseInsensitive = 1 << 0,
    NSRegularExpressionDotMatchesLineSeparators = 1 << 3,
    NSRegularExpressionAnchorsMatchLines = 1 << 4,
};

// A regular expression in ICU syntax (the platform's), matched over UTF-16
// text so that ranges agree with text inputs and attributed strings.
class NSRegularExpression {
public:
    // Null, with the ICU error in error, when the pattern does not compile.
    static std::shared_ptr<NSRegularExpression> regularExpressionWithPattern(std::string_view pattern,
        unsigned options = 0, std::string* error = nullptr);

    ~NSRegularExpression();
    NSRegularExpression(const NSRegularExpression&) = delete;
    NSRegularExpression& operator=(const NSRegularExpression&) = delete;

    const std::string& pattern() const { return m_pattern; }
    // Matches within the range (the whole text by default), in order.
    std::vector<TextCheckingResult> matchesInString(std::string_view utf8, std::optional<NSRange> range = std::nullopt) const;
    std::optional<TextCheckingResult> firstMatchInString(std::string_view utf8) const;
    size_t numberOfMatchesInString(std::string_view utf8) const { return matchesInString(utf8).size(); }
    // Replaces every match by the template ($1 for a group).
    std::string stringByReplacingMatchesInString(std::string_view utf8, std::string_view replacementTemplate) const;

private:
    struct Compiled;
    NSRegularExpression(std::string pattern, std::unique_ptr<Compiled> compiled);

    std::string m_pattern;
    std::unique_ptr<Compiled> m_compiled;
};

}
