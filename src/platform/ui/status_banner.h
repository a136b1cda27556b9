#pragma once

#include "platform/foundation/clock.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/forward.h"
#include "platform/ui/view.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace sprout::platform {

class Timer;

// How the banner comes in and goes out.
enum class StatusBannerAnimation { None = 0, Move = 1, Bounce = 2, Fade = 3 };

// The look of a banner, registered under a name.
struct StatusBannerStyle {
    UIColor barColor { UIColor::whiteColor() };
    UIColor textColor { UIColor::grayColor() };
    UIFont font { UIFont::systemFontOfSize(12) };
    UIColor progressBarColor { UIColor::grayColor() };
    StatusBannerAnimation animationType { StatusBannerAnimation::None };
};

// The bar the banner shows: the status bar's strip across the top of the
// key window, in the style's bar colour, holding one label.
class StatusBannerView : public UIView {
public:
    using UIView::UIView;

    const std::string& styleName() const { return m_styleName; }
    const std::shared_ptr<UILabel>& label() const { return m_label; }

    std::string className() const override { return "StatusBanner"; }
    std::string describe() const override;

private:
    friend class StatusBanner;
    std::string m_styleName;
    std::shared_ptr<UILabel> m_label;
};

// A one-line notice laid over the status bar, shown for a while and then
// gone. One banner at a time: a newer text replaces the one on screen, and
// the older one's dismissal timer no longer applies. Dismissals are timers
// of the main run loop, so they follow its clock. Main thread only.
class StatusBanner {
public:
    static constexpr double kHeight = 20;

    static StatusBanner& shared();

    StatusBanner(const StatusBanner&) = delete;
    StatusBanner& operator=(const StatusBanner&) = delete;

    // Registers (or replaces) a style by name.
    void addStyleNamed(const std::string& name, const StatusBannerStyle& style);
    std::optional<StatusBannerStyle> styleNamed(const std::string& name) const;

    // Shows the text in the named style (the default look for a name nobody
    // registered) over the key window and takes it away after the delay; a
    // delay of zero or less keeps it until dismiss().
    void showWithStatus(const std::string& text, Duration dismissAfter, const std::string& styleName);
    void dismiss();

    bool isVisible() const { return m_text.has_value(); }
    // The text on screen, if any.
    const std::optional<std::string>& text() const { return m_text; }
    // The style of the text on screen (the default look when its name is
    // unknown).
    StatusBannerStyle currentStyle() const;
    // The bar on screen, or null (also when there was no key window).
    std::shared_ptr<StatusBannerView> view() const { return m_view; }

    // Takes the banner away and forgets every style.
    void resetForTesting();

private:
    StatusBanner() = default;

    std::map<std::string, StatusBannerStyle, std::less<>> m_styles;
    std::optional<std::string> m_text;
    std::string m_styleName;
    std::shared_ptr<StatusBannerView> m_view;
    std::shared_ptr<Timer> m_dismissTimer;
};

}
