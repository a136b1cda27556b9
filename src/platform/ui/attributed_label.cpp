/*
 * Shows attributed text with links that can be tapped: found by pattern in plain text, carried by
 * the text's own attributes, or added by a caller. They all pass through addLink, which checks the
 * range, styles it and stores the link. Setting text drops the earlier links, so a caller adds its
 * own only afterwards. A tap looks a link up by its shown text and hands its value to the
 * delegate.
 */
#include "platform/ui/attributed_label.h"

#include "platform/ui/application.h"
#include "platform/ui/dump.h"
#include "platform/ui/regular_expression.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace sprout::platform {

namespace {

const NSRegularExpression& linkExpression()
{
    // Built once, on the first call. The set holds ASCII characters only, so Chinese text right
    // after an address ends the match.
    static auto expression = NSRegularExpression::regularExpressionWithPattern(
        "(?:https?://|www\\.)[A-Za-z0-9\\-._~:/?#\\[\\]@!$&'()*+,;=%]+", NSRegularExpressionCaseInsensitive);
    return *expression;
}

// Mainland mobiles, landlines with an area code, and service numbers, not
// inside a longer run of digits.
const NSRegularExpression& phoneExpression()
{
    // The checks on both sides reject a partial match: a run of 12 digits starting with 13 gives
    // nothing, since the mobile form stops after 11 and a later start has a digit before it.
    static auto expression = NSRegularExpression::regularExpressionWithPattern(
        "(?<![0-9])(?:1[3-9][0-9]{9}|0[0-9]{2,3}-?[0-9]{7,8}|400-?[0-9]{3}-?[0-9]{4})(?![0-9])");
    return *expression;
}

}

std::vector<TextLink> detectTextLinks(std::string_view text, unsigned types)
{
    std::vector<TextLink> links;
    // Keeps the text as shown apart from the value to act on: "400-123-4567" stays as it is in
    // shown, while value becomes "4001234567". An address found by its www prefix gets a scheme in
    // value only.
    auto take = [&](const NSRegularExpression& expression, NSTextCheckingType type) {
        for (const auto& match : expression.matchesInString(text)) {
            std::string shown = substringWithUtf16Range(text, match.range).value_or("");
            std::string value = shown;
            if (type == NSTextCheckingTypeLink && value.rfind("http", 0) != 0)
                value = "http://" + value;
            if (type == NSTextCheckingTypePhoneNumber)
                std::erase(value, '-');
            links.push_back({ match.range, type, value, shown });
        }
    };
    if (types & NSTextCheckingTypeLink)
        take(linkExpression(), NSTextCheckingTypeLink);
    if (types & NSTextCheckingTypePhoneNumber) {
        // A number inside an address is part of the address.
        auto addresses = links;
        // Two ranges overlap when each starts before the other ends. With an address over 5 to 25,
        // a number at 10 to 21 is dropped, while one starting at 25 is kept.
        auto overlaps = [&addresses](const TextLink& l) {
            return std::any_of(addresses.begin(), addresses.end(), [&l](const TextLink& a) {
                return l.range.location < a.range.end() && a.range.location < l.range.end();
            });
        };
        std::vector<TextLink> phones;
        // Sets the addresses aside in phones, so that links holds only number matches while the
        // overlapping ones are erased; the addresses are put back afterwards.
        std::swap(phones, links);
        take(phoneExpression(), NSTextCheckingTypePhoneNumber);
        std::erase_if(links, overlaps);
        links.insert(links.begin(), phones.begin(), phones.end());
    }
    // The two kinds were collected one after the other; sorting puts them in reading order.
    std::sort(links.begin(), links.end(), [](const auto& a, const auto& b) { return a.range.location < b.range.location; });
    return links;
}

AttributedLabel::AttributedLabel()
{
    setUserInteractionEnabled(true);
}

AttributedLabel::AttributedLabel(const CGRect& frame)
    : UILabel(frame)
{
    setUserInteractionEnabled(true);
}

void AttributedLabel::setText(std::string text)
{
    NSAttributedString attributed(text, { .font = font(), .foregroundColor = textColor() });
    // Must come before the links are added, because it clears m_links and replaces the text their
    // ranges refer to.
    setAttributedText(std::move(attributed));
    for (auto& link : detectTextLinks(m_attributed.string(), m_checkingTypes))
        addLink(std::move(link));
}

void AttributedLabel::setAttributedText(NSAttributedString text)
{
    m_attributed = std::move(text);
    // The base class version is named outright: this class's setText calls back into this method
    // and would recurse without end.
    UILabel::setText(m_attributed.string());
    m_links.clear();
    for (const auto& run : m_attributed.runs())
        if (run.attributes.link)
            addLink({ run.range, NSTextCheckingTypeLink, *run.attributes.link, {} });
}

bool AttributedLabel::addLink(TextLink link)
{
    // Ranges count UTF-16 units, not bytes. One that doesn't fit the text is refused before
    // anything changes, and whatever text the caller put in the link is replaced by what the label
    // shows there.
    auto shown = substringWithUtf16Range(m_attributed.string(), link.range);
    if (!shown || link.range.end() > m_attributed.length())
        return false;
    link.text = *shown;
    m_attributed.addAttributes(m_linkAttributes, link.range);
    m_links.push_back(std::move(link));
    return true;
}

bool AttributedLabel::addLinkToURL(const std::string& url, NSRange range)
{
    return addLink({ range, NSTextCheckingTypeLink, url, {} });
}

bool AttributedLabel::addLinkToPhoneNumber(const std::string& phone, NSRange range)
{
    return addLink({ range, NSTextCheckingTypePhoneNumber, phone, {} });
}

bool AttributedLabel::tapLink(const TextLink& link)
{
    if (!isReachable())
        return false;
    // Without a delegate the tap still counts as handled; false means only that the label couldn't
    // be reached.
    if (auto d = delegate()) {
        if (link.type == NSTextCheckingTypePhoneNumber)
            d->didSelectLinkWithPhoneNumber(*this, link.value);
        else if (link.type == NSTextCheckingTypeLink)
            d->didSelectLinkWithURL(*this, link.value);
        else
            d->didSelectLinkWithTextCheckingResult(*this, link);
    }
    return true;
}

bool AttributedLabel::tapLinkWithText(const std::string& text)
{
    for (const auto& link : m_links)
        if (link.text == text)
            return tapLink(TextLink(link));
    return false;
}

CGSize AttributedLabel::sizeThatFits(const CGSize& size) const
{
    // A single line is measured without wrapping, as is any label given no positive width.
    double width = numberOfLines() == 1 || size.width <= 0 ? kUnlimitedWidth : size.width;
    CGSize measured = m_attributed.boundingSize(width, font(), lineBreakMode());
    // Zero lines means no limit. With a limit of 2 and a line height of 20, a measured height of
    // 60 becomes 40.
    if (numberOfLines() > 0)
        measured.height = std::min(measured.height, numberOfLines() * lineHeightForFontSize(font().pointSize));
    return measured;
}

std::string AttributedLabel::describe() const
{
    std::string line = UILabel::describe();
    for (const auto& link : m_links)
        line += " link=\"" + link.text + "\"";
    return line;
}

bool tapLink(const std::string& text)
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return false;
    // Brings frames up to date before the labels are tested for being reachable.
    window->layoutIfNeeded();
    auto labels = findViewsOfType<AttributedLabel>(window);
    // Searches from the last label found to the first. One that is unreachable or lacks the link
    // is passed over, so the same text in another label can still be tapped.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it)
        if ((*it)->isReachable() && (*it)->tapLinkWithText(text))
            return true;
    return false;
}

}
