/*
 * Builds an alert with at most two buttons, reports the chosen one through a completion, and
 * describes the alert as text. The button indexes are fixed while the alert is made, and the
 * cancel index kept then decides what the completion is told at dismissal.
 */
#include "platform/ui/custom_alert_view.h"

#include "platform/ui/localized.h"
#include "platform/ui/view.h"

namespace sprout::platform {

namespace {

// What a person reads in the content view: each visible view's text, in
// drawing order.
void customAlertContentTexts(const UIView& view, std::string& out)
{
    // A hidden view takes its whole subtree out of the text.
    if (view.isHidden())
        return;
    // The same string is passed down the recursion, so the separator appears only between texts,
    // whatever their depth.
    if (std::string text = view.displayedText(); !text.empty())
        out += (out.empty() ? "" : " / ") + text;
    for (const auto& sub : view.subviews())
        customAlertContentTexts(*sub, out);
}

}

std::shared_ptr<CustomAlertView> CustomAlertView::make(std::optional<std::string> title, std::optional<std::string> message,
    std::optional<std::string> cancelButtonTitle, std::optional<std::string> otherButtonTitle, Completion completion)
{
    auto alert = std::shared_ptr<CustomAlertView>(new CustomAlertView);
    alert->setTitle(std::move(title));
    alert->m_message = std::move(message);
    alert->m_completion = std::move(completion);
    if (!cancelButtonTitle && !otherButtonTitle)
        cancelButtonTitle = localizedString("Ok");
    // Cancel must be added first to come before the other button.
    if (cancelButtonTitle)
        alert->m_cancelIndex = alert->addButtonWithTitle(*cancelButtonTitle);
    if (otherButtonTitle)
        alert->addButtonWithTitle(*otherButtonTitle);
    return alert;
}

void CustomAlertView::show()
{
    markShown();
}

void CustomAlertView::runDidDismissBlock(long index)
{
    // Once only, and what the completion holds goes with it.
    auto completion = std::move(m_completion);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly. Doing this
    // before the call lets the completion set a new one that survives.
    m_completion = nullptr;
    if (completion)
        completion(index == m_cancelIndex, index);
}

std::string CustomAlertView::describe() const
{
    std::string line = AlertBase::describe();
    if (m_message)
        line += " message=\"" + *m_message + "\"";
    if (m_contentView) {
        std::string texts;
        customAlertContentTexts(*m_contentView, texts);
        line += " content=\"" + texts + "\"";
    }
    return line;
}

}
