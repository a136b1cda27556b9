#pragma once

#include "platform/ui/animation.h"
#include "platform/ui/font.h"
#include "platform/ui/view.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

// The HUD's modes, numbered as screens refer to them (text only is 5).
enum class ProgressHUDMode {
    Indeterminate = 0,
    Determinate = 1,
    DeterminateHorizontalBar = 2,
    AnnularDeterminate = 3,
    CustomView = 4,
    Text = 5,
};

// A progress HUD: a view laid over another view (it covers the host's
// bounds) with a rounded box in the middle that holds, stacked and centred,
// a spinner, a progress ring or bar, the custom view (in the custom-view
// mode only) or nothing, then the label and the detail label. The HUD
// draws its box, indicator and texts itself (drawRect); the custom view is
// its subview, placed in the box above the label. It records when it was
// shown and hidden on the run loop's clock so tests can check durations.
class ProgressHUD : public UIView {
public:
    explicit ProgressHUD(const CGRect& frame);

    // Adds a new HUD over the view and shows it.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated);
    // Hides the topmost HUD among the view's subviews; false when none.
    static bool hideHUDForView(const std::shared_ptr<UIView>& view, bool animated);
    // The topmost HUD among the view's direct subviews.
    static std::shared_ptr<ProgressHUD> HUDForView(const std::shared_ptr<UIView>& view);

    // The HUDs shown in this process (or since clearShownHUDs), oldest
    // first, the last 64 at most; and those of them still on screen.
    static const std::vector<std::shared_ptr<ProgressHUD>>& shownHUDs();
    static std::vector<std::shared_ptr<ProgressHUD>> visibleHUDs();
    static void clearShownHUDs();

    ProgressHUDMode mode() const { return m_mode; }
    void setMode(ProgressHUDMode mode) { m_mode = mode; changed(); }
    const std::string& labelText() const { return m_labelText; }
    void setLabelText(std::string text) { m_labelText = std::move(text); changed(); }
    const std::string& detailsLabelText() const { return m_detailsText; }
    void setDetailsLabelText(std::string text) { m_detailsText = std::move(text); changed(); }
    const UIFont& labelFont() const { return m_labelFont; }
    void setLabelFont(const UIFont& font) { m_labelFont = font; changed(); }
    const UIFont& detailsLabelFont() const { return m_detailsFont; }
    void setDetailsLabelFont(const UIFont& font) { m_detailsFont = font; changed(); }
    const std::shared_ptr<UIView>& customView() const { return m_customView; }
    // The custom view lies in the HUD as a subview.
    void setCustomView(std::shared_ptr<UIView> view);
    double margin() const { return m_margin; }
    void setMargin(double margin) { m_margin = margin; changed(); }
    CGSize minSize() const { return m_minSize; }
    void setMinSize(CGSize size) { m_minSize = size; changed(); }
    bool dimBackground() const { return m_dimBackground; }
    void setDimBackground(bool dim) { m_dimBackground = dim; changed(); }
    bool removeFromSuperViewOnHide() const { return m_removeOnHide; }
    void setRemoveFromSuperViewOnHide(bool remove) { m_removeOnHide = remove; }
    double progress() const { return m_progress; }
    void setProgress(double progress) { m_progress = progress; changed(); }

    void show(bool animated);
    // Hides now: the HUD is hidden (and leaves its superview when told to).
    void hide(bool animated);
    // Hides once the delay has passed on the run loop's clock.
    void hide(bool animated, double afterDelay);

    bool isShowing() const { return m_showing; }
    bool wasAnimated() const { return m_animated; }
    std::optional<double> shownAt() const { return m_shownAt; }
    std::optional<double> hiddenAt() const { return m_hiddenAt; }
    // The delay of the last scheduled hide, if any.
    std::optional<double> scheduledHideDelay() const { return m_hideDelay; }

    // The rounded box's size: content plus the margin on each side, at
    // least the minimum size; width capped at the host width less 4 margins.
    CGSize bezelSize() const;
    // Where the box lies in the HUD: centred.
    CGRect bezelRect() const;

    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;

    std::string className() const override { return "ProgressHUD"; }
    std::string displayedText() const override { return m_labelText; }
    std::string describe() const override;

private:
    // The parts stacked in the box, top to bottom; an absent part has no
    // height.
    struct Places {
        CGRect box;
        CGRect indicator;
        CGRect label;
        CGRect details;
    };
    Places places() const;
    // The look changed: lay out and draw again.
    void changed();

    ProgressHUDMode m_mode { ProgressHUDMode::Indeterminate };
    std::string m_labelText;
    std::string m_detailsText;
    UIFont m_labelFont { UIFont::boldSystemFontOfSize(16) };
    UIFont m_detailsFont { UIFont::boldSystemFontOfSize(12) };
    std::shared_ptr<UIView> m_customView;
    double m_margin { 20 };
    CGSize m_minSize;
    bool m_dimBackground { false };
    bool m_removeOnHide { false };
    double m_progress { 0 };
    bool m_showing { false };
    bool m_animated { false };
    std::optional<double> m_shownAt;
    std::optional<double> m_hiddenAt;
    std::optional<double> m_hideDelay;
    // Bumped by every show and hide, so a hide scheduled earlier does not
    // hide a HUD that was shown again since.
    unsigned m_generation { 0 };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::ProgressHUD;
using platform::ProgressHUDMode;
}
