#pragma once

#include "platform/ui/font.h"
#include "platform/ui/view.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sprout::platform {

enum UIControlState : unsigned {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};

enum UIControlEvents : unsigned {
    UIControlEventTouchDown = 1 << 0,
    // A held finger moving inside or outside the control's bounds, one
    // event per move.
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
};

// Where a control puts its content inside its bounds, across and down.
enum class UIControlContentHorizontalAlignment { Center, Left, Right };
enum class UIControlContentVerticalAlignment { Center, Top, Bottom };

// A view that sends actions for its events (target-action). An action is a
// callable that receives the sending control; bind a target with
// targetAction() so that a gone target is simply skipped.
class UIControl : public UIView {
public:
    using Action = std::function<void(UIControl& sender)>;

    UIControl() = default;
    explicit UIControl(const CGRect& frame)
        : UIView(frame)
    {
    }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    // The state the control shows now.
    unsigned state() const;

    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return m_horizontalAlignment; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment) { m_horizontalAlignment = alignment; }
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return m_verticalAlignment; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment alignment) { m_verticalAlignment = alignment; }

    void addTarget(Action action, unsigned events);
    void removeAllTargets() { m_targets.clear(); }
    size_t targetCount(unsigned events) const;
    // Runs every action registered for any of the events, in order.
    void sendActionsForControlEvents(unsigned events);

    // Refuses (false) when disabled, hidden or not taking touches; otherwise
    // sends the touch-up-inside actions.
    bool tap() override;

protected:
    bool handleTap() override;
    std::string describeState() const;

private:
    struct Target {
        Action action;
        unsigned events;
    };
    bool m_enabled { true };
    bool m_selected { false };
    bool m_highlighted { false };
    UIControlContentHorizontalAlignment m_horizontalAlignment { UIControlContentHorizontalAlignment::Center };
    UIControlContentVerticalAlignment m_verticalAlignment { UIControlContentVerticalAlignment::Center };
    std::vector<Target> m_targets;
};

// An action that calls a member function on a target held weakly; nothing
// happens once the target is gone.
template<typename T>
UIControl::Action targetAction(const std::shared_ptr<T>& target, void (T::*method)())
{
    std::weak_ptr<T> weak = target;
    return [weak, method](UIControl&) {
        if (auto strong = weak.lock())
            ((*strong).*method)();
    };
}

template<typename T>
UIControl::Action targetAction(const std::shared_ptr<T>& target, void (T::*method)(UIControl&))
{
    std::weak_ptr<T> weak = target;
    return [weak, method](UIControl& sender) {
        if (auto strong = weak.lock())
            ((*strong).*method)(sender);
    };
}

enum class UIButtonType { Custom, System };

// A button with a title, title colour, image and background image per state;
// a state without its own value shows the normal state's.
//
// Where the image and the title are drawn: the content rectangle is the
// bounds less the content insets; the image (at its size, shrunk to fit)
// and the title (as wide as it measures, at most what the image and the
// title insets leave) lie side by side, image first, placed as one in the
// content rectangle by the content alignments; then each is moved by its
// own insets: centred, by half of (left - right) and of (top - bottom);
// aligned to an edge, by that edge's inset. So an image inset of
// (-title height, 0, 0, -title width) with a title inset of (0, -image
// width, -image height, 0) puts the image above the title, both centred.
class UIButton : public UIControl {
public:
    UIButton() = default;
    explicit UIButton(const CGRect& frame)
        : UIControl(frame)
    {
    }
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type, const CGRect& frame = {});

    UIButtonType buttonType() const { return m_type; }

    void setTitle(std::optional<std::string> title, unsigned state);
    void setTitleColor(std::optional<UIColor> color, unsigned state);
    void setImage(UIImagePtr image, unsigned state);
    void setBackgroundImage(UIImagePtr image, unsigned state);

    std::optional<std::string> titleForState(unsigned state) const;
    std::optional<UIColor> titleColorForState(unsigned state) const;
    // The colour the current title is drawn in: the state's own, else the
    // kind's: a system button's tint (the given one, else the nearest a
    // view it lies in has, else `ambientTint`, else the system blue; grey
    // while disabled), a custom button's white.
    UIColor drawnTitleColor(std::optional<UIColor> ambientTint = std::nullopt) const;
    UIImagePtr imageForState(unsigned state) const;
    UIImagePtr backgroundImageForState(unsigned state) const;
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    UIImagePtr currentImage() const { return imageForState(state()); }

    const UIFont& titleFont() const { return m_titleFont; }
    void setTitleFont(const UIFont& font) { m_titleFont = font; }

    UIEdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const UIEdgeInsets& insets) { m_contentInsets = insets; }
    UIEdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const UIEdgeInsets& insets) { m_imageInsets = insets; }
    UIEdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const UIEdgeInsets& insets) { m_titleInsets = insets; }

    // Where the current image and title are drawn (see above); a
    // rectangle of no width for what the button does not show.
    CGRect contentRectForBounds(const CGRect& bounds) const;
    CGRect imageRectForContentRect(const CGRect& contentRect) const;
    CGRect titleRectForContentRect(const CGRect& contentRect) const;

    // Title measured in the title font beside the image, plus the content
    // insets.
    CGSize sizeThatFits(const CGSize& size) const override;
    CGSize intrinsicContentSize() const override { return sizeThatFits({}); }

    std::string className() const override { return "UIButton"; }
    std::string displayedText() const override { return currentTitle().value_or(""); }
    std::string describe() const override;

private:
    template<typename V>
    static const V* lookup(const std::map<unsigned, V>& values, unsigned state);

    UIButtonType m_type { UIButtonType::Custom };
    // The image and title side by side in the content rectangle, each
    // before its own insets move it.
    struct ContentPlaces {
        CGRect image;
        CGRect title;
    };
    ContentPlaces contentPlaces(const CGRect& contentRect) const;

    UIFont m_titleFont { UIFont::systemFontOfSize(15) };
    UIEdgeInsets m_contentInsets;
    UIEdgeInsets m_imageInsets;
    UIEdgeInsets m_titleInsets;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, UIColor> m_titleColors;
    std::map<unsigned, UIImagePtr> m_images;
    std::map<unsigned, UIImagePtr> m_backgroundImages;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIButton;
using platform::UIButtonType;
using platform::UIControl;
using platform::UIControlEventEditingChanged;
using platform::UIControlEventTouchUpInside;
using platform::UIControlEventValueChanged;
using platform::UIControlStateHighlighted;
using platform::UIControlStateNormal;
using platform::UIControlStateSelected;
using platform::targetAction;
}
