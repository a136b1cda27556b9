#pragma once

#include "platform/ui/control.h"

#include <optional>
#include <string>

namespace sprout::platform {

// An on/off switch; a tap flips it and sends value-changed.
class UISwitch : public UIControl {
public:
    explicit UISwitch(const CGRect& frame = CGRect(0, 0, 51, 31));

    bool isOn() const { return m_on; }
    // Sends nothing, as on the platform.
    void setOn(bool on, bool animated = false);
    std::optional<UIColor> onTintColor() const { return m_onTintColor; }
    void setOnTintColor(std::optional<UIColor> color) { m_onTintColor = color; }

    std::string className() const override { return "UISwitch"; }
    std::string describe() const override;

protected:
    bool handleTap() override;

private:
    bool m_on { false };
    std::optional<UIColor> m_onTintColor;
};

// A slider between a minimum and a maximum. slideTo plays a finger: touch
// down, the value moving (value-changed on each step when continuous, else
// once at the end), and touch up inside or outside.
class UISlider : public UIControl {
public:
    explicit UISlider(const CGRect& frame = CGRect(0, 0, 200, 31));

    double value() const { return m_value; }
    // Clamped to the limits; sends nothing.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return m_minimumValue; }
    void setMinimumValue(double value);
    double maximumValue() const { return m_maximumValue; }
    void setMaximumValue(double value);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    std::optional<UIColor> minimumTrackTintColor() const { return m_minimumTrackTint; }
    void setMinimumTrackTintColor(std::optional<UIColor> color) { m_minimumTrackTint = color; }
    std::optional<UIColor> maximumTrackTintColor() const { return m_maximumTrackTint; }
    void setMaximumTrackTintColor(std::optional<UIColor> color) { m_maximumTrackTint = color; }

    // False when the slider cannot be reached or is disabled.
    bool slideTo(double value, bool releaseInside = true);

    std::string className() const override { return "UISlider"; }
    std::string describe() const override;

private:
    double m_value { 0 };
    double m_minimumValue { 0 };
    double m_maximumValue { 1 };
    bool m_continuous { true };
    std::optional<UIColor> m_minimumTrackTint;
    std::optional<UIColor> m_maximumTrackTint;
};

enum class UIProgressViewStyle { Default, Bar };

// A bar filled to a fraction.
class UIProgressView : public UIView {
public:
    explicit UIProgressView(UIProgressViewStyle style = UIProgressViewStyle::Default);

    double progress() const { return m_progress; }
    // Clamped to 0...1.
    void setProgress(double progress, bool animated = false);
    std::optional<UIColor> progressTintColor() const { return m_progressTint; }
    void setProgressTintColor(std::optional<UIColor> color) { m_progressTint = color; }
    std::optional<UIColor> trackTintColor() const { return m_trackTint; }
    void setTrackTintColor(std::optional<UIColor> color) { m_trackTint = color; }

    std::string className() const override { return "UIProgressView"; }
    std::string describe() const override;

private:
    UIProgressViewStyle m_style;
    double m_progress { 0 };
    std::optional<UIColor> m_progressTint;
    std::optional<UIColor> m_trackTint;
};

enum class UIActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner; hidden while stopped unless told otherwise.
class UIActivityIndicatorView : public UIView {
public:
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::White);

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return m_style; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    std::optional<UIColor> color() const { return m_color; }
    void setColor(std::optional<UIColor> color) { m_color = color; }

    std::string className() const override { return "UIActivityIndicatorView"; }
    std::string describe() const override;

private:
    UIActivityIndicatorViewStyle m_style;
    bool m_animating { false };
    bool m_hidesWhenStopped { true };
    std::optional<UIColor> m_color;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIActivityIndicatorView;
using platform::UIActivityIndicatorViewStyle;
using platform::UISwitch;
}
