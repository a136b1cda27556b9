/*
 * Wraps ICU's compiled regular expressions for callers that hold UTF-8 text. The factory turns
 * option bits into ICU flags and compiles once; the search and replace methods then make a fresh
 * matcher over a UTF-16 copy of their input, so the compiled pattern is the only ICU state kept
 * between calls. Ranges therefore count UTF-16 units, not bytes of the string passed in.
 */
#include "platform/ui/regular_expression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace sprout::platform {

struct NSRegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

NSRegularExpression::NSRegularExpression(std::string pattern, std::unique_ptr<Compiled> compiled)
    : m_pattern(std::move(pattern))
    , m_compiled(std::move(compiled))
{
}

// Has to stand after Compiled is defined, because the unique_ptr needs the complete type to delete
// it.
NSRegularExpression::~NSRegularExpression() = default;

std::shared_ptr<NSRegularExpression> NSRegularExpression::regularExpressionWithPattern(std::string_view pattern,
    unsigned options, std::string* error)
{
    // Bits other than these three are dropped without an error.
    uint32_t flags = 0;
    if (options & NSRegularExpressionCaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & NSRegularExpressionDotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & NSRegularExpressionAnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    auto compiled = std::make_unique<Compiled>();
    compiled->pattern.reset(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))), flags, parseError, status));
    if (U_FAILURE(status) || !compiled->pattern) {
        if (error)
            *error = std::string(u_errorName(status)) + " at offset " + std::to_string(parseError.offset);
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<NSRegularExpression>(new NSRegularExpression(std::string(pattern), std::move(compiled)));
}

std::vector<TextCheckingResult> NSRegularExpression::matchesInString(std::string_view utf8, std::optional<NSRange> range) const
{
    std::vector<TextCheckingResult> results;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to text without copying it, so text must stay alive and unchanged until
    // the loop ends.
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(text, status));
    if (U_FAILURE(status))
        return results;
    if (range) {
        auto length = static_cast<size_t>(text.length());
        // A location equal to the length passes, so an empty match at the very end can be found.
        // The end is clamped: {3, 10} over 5 units searches 3 to 5.
        if (range->location > length)
            return results;
        matcher->region(static_cast<int64_t>(range->location), static_cast<int64_t>(std::min(range->end(), length)), status);
    }
    while (matcher->find(status) && U_SUCCESS(status)) {
        TextCheckingResult result;
        int32_t start = matcher->start(status);
        int32_t end = matcher->end(status);
        result.range = { static_cast<size_t>(start), static_cast<size_t>(end - start) };
        for (int32_t g = 1; g <= matcher->groupCount(); ++g) {
            int32_t gs = matcher->start(g, status);
            int32_t ge = matcher->end(g, status);
            // ICU gives start -1 for a group that took no part. It still gets an entry, so
            // groups[0] is always group 1 of the pattern.
            result.groups.push_back(gs < 0 ? NSRange { NSNotFound, 0 } : NSRange { static_cast<size_t>(gs), static_cast<size_t>(ge - gs) });
        }
        results.push_back(std::move(result));
    }
    return results;
}

std::optional<TextCheckingResult> NSRegularExpression::firstMatchInString(std::string_view utf8) const
{
    auto all = matchesInString(utf8);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

std::string NSRegularExpression::stringByReplacingMatchesInString(std::string_view utf8, std::string_view replacementTemplate) const
{
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(text, status));
    if (U_FAILURE(status))
        return std::string(utf8);
    // Fails, for one, when the template names a group the pattern lacks; the input then comes back
    // unchanged.
    icu::UnicodeString replaced = matcher->replaceAll(
        icu::UnicodeString::fromUTF8(icu::StringPiece(replacementTemplate.data(), static_cast<int32_t>(replacementTemplate.size()))), status);
    if (U_FAILURE(status))
        return std::string(utf8);
    std::string out;
    replaced.toUTF8String(out);
    return out;
}

}
