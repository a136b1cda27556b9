/*
 * Keeps the state of a switch, a slider, a progress bar and a spinner. Values set in code send no
 * events; handleTap() and slideTo(), which act out a touch, do. The setters ignore their unnamed
 * second argument, so a new value holds at once. The slider's setters also keep its range in order
 * and its value inside it.
 */
#include "platform/ui/switch_control.h"

#include <algorithm>

namespace sprout::platform {

UISwitch::UISwitch(const CGRect& frame)
    : UIControl(frame)
{
}

void UISwitch::setOn(bool on, bool)
{
    m_on = on;
}

bool UISwitch::handleTap()
{
    // An action may release the last other owner of the switch; this pointer keeps it alive until
    // the base class has finished.
    std::shared_ptr<UIView> keep = shared_from_this();
    m_on = !m_on;
    sendActionsForControlEvents(UIControlEventValueChanged);
    return UIControl::handleTap();
}

std::string UISwitch::describe() const
{
    return UIView::describe() + (m_on ? " on" : " off") + describeState();
}

UISlider::UISlider(const CGRect& frame)
    : UIControl(frame)
{
}

void UISlider::setValue(double value, bool)
{
    // The inner max keeps the upper bound from falling below the lower, for which std::clamp is
    // undefined.
    m_value = std::clamp(value, m_minimumValue, std::max(m_minimumValue, m_maximumValue));
}

void UISlider::setMinimumValue(double value)
{
    m_minimumValue = value;
    // A minimum above the maximum pulls it along: 0...1 with a new minimum of 5 becomes 5...5, and
    // the value moves to 5.
    m_maximumValue = std::max(m_maximumValue, value);
    setValue(m_value);
}

void UISlider::setMaximumValue(double value)
{
    m_maximumValue = value;
    m_minimumValue = std::min(m_minimumValue, value);
    setValue(m_value);
}

bool UISlider::slideTo(double target, bool releaseInside)
{
    if (!isEnabled() || !isReachable())
        return false;
    std::shared_ptr<UIView> keep = shared_from_this();
    sendActionsForControlEvents(UIControlEventTouchDown);
    target = std::clamp(target, m_minimumValue, m_maximumValue);
    // The finger passes through a few values on its way.
    constexpr int kSliderSteps = 4;
    // Steps are measured from the starting value, as m_value changes on the way: 0 to 1 passes
    // 0.25, 0.5 and 0.75. The last step takes the target itself, free of rounding.
    double start = m_value;
    for (int step = 1; step <= kSliderSteps; ++step) {
        double next = step == kSliderSteps ? target : start + (target - start) * step / kSliderSteps;
        if (next == m_value)
            continue;
        m_value = next;
        if (m_continuous)
            sendActionsForControlEvents(UIControlEventValueChanged);
    }
    // A slider that is not continuous reports once, and only if it ended on another value; the
    // touch events are sent regardless.
    if (!m_continuous && m_value != start)
        sendActionsForControlEvents(UIControlEventValueChanged);
    sendActionsForControlEvents(releaseInside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
    return true;
}

std::string UISlider::describe() const
{
    return UIView::describe() + " value=" + describeNumber(m_value) + " range=" + describeNumber(m_minimumValue) + "..."
        + describeNumber(m_maximumValue) + describeState();
}

UIProgressView::UIProgressView(UIProgressViewStyle style)
    : UIView(CGRect(0, 0, 150, 2))
    , m_style(style)
{
}

void UIProgressView::setProgress(double progress, bool)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
}

std::string UIProgressView::describe() const
{
    return UIView::describe() + " progress=" + describeNumber(m_progress);
}

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIView(style == UIActivityIndicatorViewStyle::WhiteLarge ? CGRect(0, 0, 37, 37) : CGRect(0, 0, 20, 20))
    , m_style(style)
{
    // Hidden until startAnimating() or setHidesWhenStopped(false) shows it.
    setHidden(true);
}

void UIActivityIndicatorView::startAnimating()
{
    m_animating = true;
    setHidden(false);
}

void UIActivityIndicatorView::stopAnimating()
{
    m_animating = false;
    if (m_hidesWhenStopped)
        setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // Takes effect at once: a stopped indicator is hidden or shown to match, and a spinning one is
    // shown either way.
    setHidden(hides && !m_animating);
}

std::string UIActivityIndicatorView::describe() const
{
    return UIView::describe() + (m_animating ? " spinning" : " stopped");
}

}
