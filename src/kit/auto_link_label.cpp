#include "kit/auto_link_label.h"

#include "platform/ui/regular_expression.h"

#include <algorithm>

namespace sprout {

namespace {

// The six patterns, compiled once for the process (a function-local static
// is built exactly once even when two threads ask first).
const std::array<std::shared_ptr<platform::NSRegularExpression>, kAutoLinkTypeCount>& autoLinkExpressions()
{
    static const auto expressions = [] {
        const std::array<const char*, kAutoLinkTypeCount> patterns {
            R"(((http[s]{0,1}|ftp)://[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,4})(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?)|(www.[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,4})(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?))",
            R"(((13[0-9])|(147)|(15[^4,\D])|(18[0,5-9]))\d{8})",
            R"(@[\u4e00-\u9fa5\w\-\S\s]+)",
            R"([A-Z0-9a-z\._%+-]+@([A-Za-z0-9-]+\.)+[A-Za-z]{2,4})",
            R"(#([\u4e00-\u9fa5\w\-\S\s]+)#)",
            R"(0(10|2[0-5789]|\d{3})\d{7,8})",
        };
        // Letter case matters only where a pattern names letters (the
        // address's scheme and ending, a mail address). Folding the case of
        // the mention's and topic's sets, which span nearly every
        // character, took the compiler most of a start-up's first screen.
        const std::array<bool, kAutoLinkTypeCount> foldsCase { true, false, false, true, false, false };
        std::array<std::shared_ptr<platform::NSRegularExpression>, kAutoLinkTypeCount> compiled;
        for (size_t i = 0; i < patterns.size(); ++i)
            compiled[i] = platform::NSRegularExpression::regularExpressionWithPattern(patterns[i],
                foldsCase[i] ? platform::NSRegularExpressionCaseInsensitive : 0u);
        return compiled;
    }();
    return expressions;
}

bool autoLinkRangesMeet(const NSRange& a, const NSRange& b)
{
    return std::max(a.location, b.location) < std::min(a.end(), b.end());
}

}

const std::array<std::string_view, kAutoLinkTypeCount>& AutoLinkLabel::linkPrefixes()
{
    static const std::array<std::string_view, kAutoLinkTypeCount> prefixes {
        "url->", "phoneNumber->", "at->", "email->", "poundSign->", "telPhone->"
    };
    return prefixes;
}

std::vector<TextLink> AutoLinkLabel::findAutoLinks(std::string_view text)
{
    std::vector<TextLink> results;
    const auto& expressions = autoLinkExpressions();
    for (size_t kind = 0; kind < kAutoLinkTypeCount; ++kind) {
        if (!expressions[kind])
            continue;
        for (const auto& match : expressions[kind]->matchesInString(text)) {
            bool taken = std::any_of(results.begin(), results.end(),
                [&match](const TextLink& earlier) { return autoLinkRangesMeet(earlier.range, match.range); });
            if (taken)
                continue;
            auto matched = platform::substringWithUtf16Range(text, match.range);
            if (!matched)
                continue;
            results.push_back({ match.range, platform::NSTextCheckingTypeCorrection,
                std::string(linkPrefixes()[kind]) + *matched, *matched });
        }
    }
    return results;
}

AutoLinkLabel::AutoLinkLabel()
{
    applyDefaults();
}

AutoLinkLabel::AutoLinkLabel(const platform::CGRect& frame)
    : AttributedLabel(frame)
{
    applyDefaults();
}

void AutoLinkLabel::applyDefaults()
{
    setNumberOfLines(0);
    setUserInteractionEnabled(true);
    setFont(platform::UIFont::systemFontOfSize(14));
    setTextColor(platform::UIColor::blackColor());
    setBackgroundColor(platform::UIColor::clearColor());
    // Written text breaks between characters unless its owner asks for
    // words (a chat bubble does).
    setLineBreakMode(platform::NSLineBreakMode::ByCharWrapping);
    setLinkAttributes({ .foregroundColor = platform::UIColor { 0, 0, 1, 1 }, .underline = false });
    m_activeLinkAttributes = { .foregroundColor = platform::UIColor::redColor(), .underline = false };
    m_inactiveLinkAttributes = { .foregroundColor = platform::UIColor::grayColor(), .underline = false };
}

void AutoLinkLabel::setAutoLinkText(std::string text)
{
    m_autoLinkText = text;
    // The label hears its own link taps; it is owned by a shared pointer by
    // the time a text is given.
    if (!delegate() && !weak_from_this().expired())
        setDelegate(std::static_pointer_cast<AutoLinkLabel>(shared_from_this()));
    if (text.empty()) {
        setAttributedText(platform::NSAttributedString());
        return;
    }
    setAttributedText(platform::NSAttributedString(text, { .font = font(), .foregroundColor = textColor() }));
    for (auto& link : findAutoLinks(text))
        addLinkWithTextCheckingResult(std::move(link));
}

void AutoLinkLabel::didSelectLinkWithTextCheckingResult(platform::AttributedLabel&, const TextLink& link)
{
    if (link.type != platform::NSTextCheckingTypeCorrection)
        return;
    for (size_t kind = 0; kind < kAutoLinkTypeCount; ++kind) {
        const auto prefix = linkPrefixes()[kind];
        if (!link.value.starts_with(prefix))
            continue;
        if (auto d = aDelegate())
            d->autoLinkLabelDidSelectLink(*this, link.value.substr(prefix.size()), static_cast<unsigned>(kind));
    }
}

}
