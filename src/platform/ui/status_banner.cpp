/*
 * Keeps one process-wide banner whose text, view and timer are set up by a show and torn down by
 * dismiss(). Every show begins with a dismissal, so two banners never overlap. The text alone
 * marks the banner as visible, so it counts as shown even when no key window could hold a view.
 */
#include "platform/ui/status_banner.h"

#include "platform/foundation/timer.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace sprout::platform {

std::string StatusBannerView::describe() const
{
    return UIView::describe() + " style=" + m_styleName;
}

StatusBanner& StatusBanner::shared()
{
    static StatusBanner banner;
    return banner;
}

void StatusBanner::addStyleNamed(const std::string& name, const StatusBannerStyle& style)
{
    m_styles[name] = style;
}

std::optional<StatusBannerStyle> StatusBanner::styleNamed(const std::string& name) const
{
    auto it = m_styles.find(name);
    if (it == m_styles.end())
        return std::nullopt;
    return it->second;
}

StatusBannerStyle StatusBanner::currentStyle() const
{
    // Looked up anew on each call, so registering the name again changes this answer, while a bar
    // already on screen is not restyled.
    return styleNamed(m_styleName).value_or(StatusBannerStyle {});
}

void StatusBanner::showWithStatus(const std::string& text, Duration dismissAfter, const std::string& styleName)
{
    // Runs before the members are set: dismiss() clears m_text and m_view, so a later call would
    // wipe the new banner.
    dismiss();
    m_text = text;
    m_styleName = styleName;
    StatusBannerStyle style = currentStyle();
    if (auto window = UIApplication::sharedApplication().keyWindow()) {
        CGRect strip { 0, 0, UIScreen::mainScreen().bounds().size.width, kHeight };
        m_view = UIView::make<StatusBannerView>(strip);
        m_view->m_styleName = styleName;
        m_view->setBackgroundColor(style.barColor);
        m_view->m_label = UIView::make<UILabel>(CGRect { 0, 0, strip.size.width, kHeight });
        m_view->m_label->setText(text);
        m_view->m_label->setFont(style.font);
        m_view->m_label->setTextColor(style.textColor);
        m_view->m_label->setTextAlignment(NSTextAlignment::Center);
        m_view->addSubview(m_view->m_label);
        window->addSubview(m_view);
    }
    if (dismissAfter <= Duration::zero())
        return;
    // The banner is process-wide, so the timer reaches it through shared();
    // dismiss() and the next show invalidate it, so it never takes a newer
    // text away.
    m_dismissTimer = Timer::singleShot(dismissAfter, [] { StatusBanner::shared().dismiss(); });
}

void StatusBanner::dismiss()
{
    if (m_dismissTimer) {
        m_dismissTimer->invalidate();
        m_dismissTimer.reset();
    }
    if (m_view) {
        m_view->removeFromSuperview();
        m_view.reset();
    }
    // m_styleName is left alone, so currentStyle() goes on answering with the last banner's style
    // after a dismissal.
    m_text.reset();
}

void StatusBanner::resetForTesting()
{
    dismiss();
    m_styles.clear();
    m_styleName.clear();
}

}
