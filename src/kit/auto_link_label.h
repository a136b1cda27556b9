#pragma once

#include "platform/ui/attributed_label.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

class AutoLinkLabel;

// The kinds of link the label finds, in the order it looks for them; the
// value is the kind its owner is told.
enum AutoLinkType : unsigned {
    AutoLinkTypeURL = 0,
    AutoLinkTypePhoneNumber = 1,
    AutoLinkTypeAt = 2,
    AutoLinkTypeEmail = 3,
    AutoLinkTypePoundSign = 4,
    AutoLinkTypeTelPhone = 5,
};

inline constexpr size_t kAutoLinkTypeCount = 6;

class AutoLinkLabelDelegate {
public:
    virtual ~AutoLinkLabelDelegate() = default;
    // A tap on a link: its text and its kind (AutoLinkType).
    virtual void autoLinkLabelDidSelectLink(AutoLinkLabel& /*label*/, const std::string& /*link*/, unsigned /*type*/) { }
};

// A label for text people wrote (chat, comments, notices, posts) that makes
// six kinds of fragment tappable: web addresses, mobile numbers, @-mentions,
// e-mail addresses, #topics# and fixed-line numbers. Earlier kinds win: a
// match that meets a link found before is dropped whole. The @ and # kinds
// take any character, so an @-link runs to the end of the text and a
// #topic# from the first "#" to the last; other screens and stored texts
// rely on these spans. Main thread.
class AutoLinkLabel : public platform::AttributedLabel, public platform::AttributedLabelDelegate {
public:
    AutoLinkLabel();
    explicit AutoLinkLabel(const platform::CGRect& frame);

    // The prefix each kind's links carry in their replacement text.
    static const std::array<std::string_view, kAutoLinkTypeCount>& linkPrefixes();
    // The links of the text: ranges (UTF-16) with the prefix and the
    // matched text as value, in the order found. Compiles the six patterns
    // once per process.
    static std::vector<platform::TextLink> findAutoLinks(std::string_view text);

    const std::string& autoLinkText() const { return m_autoLinkText; }
    // Shows the text and makes its links; an empty text clears the label.
    void setAutoLinkText(std::string text);

    std::shared_ptr<AutoLinkLabelDelegate> aDelegate() const { return m_aDelegate.lock(); }
    void setADelegate(std::weak_ptr<AutoLinkLabelDelegate> delegate) { m_aDelegate = std::move(delegate); }

    // The look of links while pressed and while inactive.
    const platform::TextAttributes& activeLinkAttributes() const { return m_activeLinkAttributes; }
    const platform::TextAttributes& inactiveLinkAttributes() const { return m_inactiveLinkAttributes; }

    void didSelectLinkWithTextCheckingResult(platform::AttributedLabel& label, const platform::TextLink& link) override;
    std::string className() const override { return "AutoLinkLabel"; }

private:
    void applyDefaults();

    std::string m_autoLinkText;
    std::weak_ptr<AutoLinkLabelDelegate> m_aDelegate;
    platform::TextAttributes m_activeLinkAttributes;
    platform::TextAttributes m_inactiveLinkAttributes;
};

}
