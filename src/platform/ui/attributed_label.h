#pragma once

#include "platform/ui/attributed_string.h"
#include "platform/ui/label.h"

#include <memory>
#include <string>
#include <vector>

namespace sprout::platform {

class AttributedLabel;

enum NSTextCheckingType : unsigned {
    NSTextCheckingTypeLink = 1 << 5,
    // A link its owner made of a replacement text (TextLink::value), for
    // links of its own kinds.
    NSTextCheckingTypeCorrection = 1 << 9,
    NSTextCheckingTypePhoneNumber = 1 << 11,
};

// One tappable stretch of a label's text.
struct TextLink {
    NSRange range;
    NSTextCheckingType type { NSTextCheckingTypeLink };
    // The address or the phone number the link stands for.
    std::string value;
    // The text shown over the range.
    std::string text;
};

class AttributedLabelDelegate {
public:
    virtual ~AttributedLabelDelegate() = default;
    virtual void didSelectLinkWithURL(AttributedLabel&, const std::string& /*url*/) { }
    virtual void didSelectLinkWithPhoneNumber(AttributedLabel&, const std::string& /*phoneNumber*/) { }
    // Links of any other type (corrections) come here whole.
    virtual void didSelectLinkWithTextCheckingResult(AttributedLabel&, const TextLink& /*link*/) { }
};

// Finds links and phone numbers (ICU expressions) over UTF-16 ranges.
std::vector<TextLink> detectTextLinks(std::string_view text, unsigned types);

// A label of attributed text with links: detected in text set through
// setText (by the enabled checking types), or added over ranges; a tap on a
// link goes to the delegate. Takes touches.
class AttributedLabel : public UILabel {
public:
    AttributedLabel();
    explicit AttributedLabel(const CGRect& frame);

    unsigned enabledTextCheckingTypes() const { return m_checkingTypes; }
    void setEnabledTextCheckingTypes(unsigned types) { m_checkingTypes = types; }
    // Plain text in the label's font and colour, links detected. (Through a
    // UILabel reference the text is set without detection.)
    void setText(std::string text);
    const NSAttributedString& attributedText() const { return m_attributed; }
    void setAttributedText(NSAttributedString text);
    // Links of the text's own link attribute are taken as well.
    bool addLinkToURL(const std::string& url, NSRange range);
    bool addLinkToPhoneNumber(const std::string& phone, NSRange range);
    // A link of any type over its range (its shown text is filled in);
    // false when the range does not lie within the text.
    bool addLinkWithTextCheckingResult(TextLink link) { return addLink(std::move(link)); }
    const std::vector<TextLink>& links() const { return m_links; }
    // Attributes given to every link's range (a colour, an underline).
    const TextAttributes& linkAttributes() const { return m_linkAttributes; }
    void setLinkAttributes(TextAttributes attributes) { m_linkAttributes = std::move(attributes); }
    std::shared_ptr<AttributedLabelDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AttributedLabelDelegate> delegate) { m_delegate = std::move(delegate); }

    // A tap on the link showing this text; false when none shows it or the
    // label cannot be reached.
    bool tapLinkWithText(const std::string& text);
    bool tapLink(const TextLink& link);

    CGSize sizeThatFits(const CGSize& size) const override;
    std::string className() const override { return "AttributedLabel"; }
    std::string describe() const override;

private:
    bool addLink(TextLink link);

    NSAttributedString m_attributed;
    std::vector<TextLink> m_links;
    TextAttributes m_linkAttributes;
    unsigned m_checkingTypes { 0 };
    std::weak_ptr<AttributedLabelDelegate> m_delegate;
};

// The driver's step: taps the link showing the text in the key window.
bool tapLink(const std::string& text);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::AttributedLabel;
using platform::TextLink;
}
