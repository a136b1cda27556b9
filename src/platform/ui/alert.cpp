/*
 * Keeps alerts and action sheets as plain state, without drawing them, and runs their blocks when
 * a button is chosen. Showing one registers it with the shared AlertCenter, which lists what is on
 * screen and what has been shown. An answer goes to the newest visible alert, which leaves the
 * center, gives up its keyboard focus, then runs the button's handler and finally its did-dismiss
 * block. An alert goes from unshown to visible to dismissed and never back.
 */
#include "platform/ui/alert.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/localized.h"
#include "platform/ui/text_field.h"

#include <algorithm>

namespace sprout::platform {

long AlertBase::addButtonWithTitle(const std::string& title, ButtonHandler handler)
{
    // Titles and handlers are parallel lists, so a handler is pushed even when empty; dismissal
    // uses one index for both.
    m_buttons.push_back(title);
    m_handlers.push_back(std::move(handler));
    return numberOfButtons() - 1;
}

std::string AlertBase::buttonTitleAtIndex(long index) const
{
    if (index < 0 || index >= numberOfButtons())
        return {};
    return m_buttons[static_cast<size_t>(index)];
}

long AlertBase::indexOfButtonTitled(const std::string& title) const
{
    auto it = std::find(m_buttons.begin(), m_buttons.end(), title);
    return it == m_buttons.end() ? -1 : static_cast<long>(it - m_buttons.begin());
}

void AlertBase::markShown()
{
    // Showing a visible alert again adds no second entry, and a dismissed one cannot return.
    if (m_visible || m_dismissed)
        return;
    m_visible = true;
    AlertCenter::shared().shown(shared_from_this());
    // The field of an alert this one covers is no longer typed into.
    UIKeyboard::followFocusedInput();
}

bool AlertBase::dismissWithClickedButtonIndex(long index, bool)
{
    if (!m_visible || index < 0 || index >= numberOfButtons())
        return false;
    // Keep the alert alive through its blocks: the center drops it first.
    auto keep = shared_from_this();
    // All state is settled before any block runs, so a handler that dismisses this alert again
    // gets false, and one that shows another alert finds this one already off the center's visible
    // list.
    m_visible = false;
    m_dismissed = true;
    m_dismissedIndex = index;
    AlertCenter::shared().gone(this);
    willLeaveScreen();
    // Calling an empty std::function would throw, and a button need not have a handler.
    if (auto& handler = m_handlers[static_cast<size_t>(index)])
        handler();
    runDidDismissBlock(index);
    return true;
}

std::string AlertBase::describe() const
{
    std::string line = className();
    if (m_title)
        line += " \"" + *m_title + "\"";
    // Marks follow the title inside the brackets: buttons OK and Delete, with cancel index 0 and
    // destructive index 1, give [OK (cancel)] [Delete (destructive)].
    for (long i = 0; i < numberOfButtons(); ++i) {
        line += " [" + m_buttons[static_cast<size_t>(i)];
        if (i == m_cancelIndex)
            line += " (cancel)";
        if (i == m_destructiveIndex)
            line += " (destructive)";
        line += "]";
    }
    return line;
}

std::shared_ptr<UIAlertView> UIAlertView::make(std::optional<std::string> title, std::optional<std::string> message,
    std::optional<std::string> cancelButtonTitle)
{
    // The alert must be owned by a shared_ptr, because showing and dismissing it call
    // shared_from_this.
    auto alert = std::shared_ptr<UIAlertView>(new UIAlertView);
    alert->setTitle(std::move(title));
    alert->m_message = std::move(message);
    // No title means no button at all, and the cancel index stays -1.
    if (cancelButtonTitle)
        alert->m_cancelIndex = alert->addButtonWithTitle(*cancelButtonTitle);
    return alert;
}

void UIAlertView::setAlertViewStyle(UIAlertViewStyle style)
{
    m_style = style;
    // Fields are built afresh on every call, even for the same style, so typed text and references
    // to earlier fields do not carry over.
    m_fields.clear();
    auto field = [](bool secure) {
        auto f = std::make_shared<UITextField>();
        f->setSecureTextEntry(secure);
        f->setFont(UIFont::systemFontOfSize(13));
        return f;
    };
    switch (style) {
    case UIAlertViewStyle::Default:
        break;
    case UIAlertViewStyle::SecureTextInput:
        m_fields.push_back(field(true));
        break;
    case UIAlertViewStyle::PlainTextInput:
        m_fields.push_back(field(false));
        break;
    case UIAlertViewStyle::LoginAndPasswordInput:
        m_fields.push_back(field(false));
        m_fields.push_back(field(true));
        break;
    }
}

std::shared_ptr<UITextField> UIAlertView::textFieldAtIndex(size_t index) const
{
    return index < m_fields.size() ? m_fields[index] : nullptr;
}

void UIAlertView::show()
{
    // For an alert already dismissed this does nothing, and the visibility check below then keeps
    // its field from taking focus.
    markShown();
    // An alert that asks for text comes with its first field focused and
    // the keyboard up under it, as on the phone.
    if (isVisible() && !m_fields.empty())
        m_fields.front()->focus();
}

void UIAlertView::willLeaveScreen()
{
    // Runs before the handlers, so a field that a handler focuses is not robbed of the keyboard
    // afterwards.
    for (const auto& field : m_fields)
        field->resignFirstResponder();
}

void UIAlertView::runDidDismissBlock(long index)
{
    if (m_didDismiss)
        m_didDismiss(*this, index);
}

std::string UIAlertView::describe() const
{
    std::string line = AlertBase::describe();
    // A missing message is left out, while an empty one still prints as message="".
    if (m_message)
        line += " message=\"" + *m_message + "\"";
    for (const auto& field : m_fields)
        line += " field=\"" + field->text() + "\"" + (field->isEditing() ? " editing" : "");
    return line;
}

std::shared_ptr<UIActionSheet> UIActionSheet::make(std::optional<std::string> title)
{
    auto sheet = std::shared_ptr<UIActionSheet>(new UIActionSheet);
    sheet->setTitle(std::move(title));
    return sheet;
}

long UIActionSheet::setDestructiveButtonWithTitle(const std::string& title, ButtonHandler handler)
{
    // Indexes follow the order of the calls: on an empty sheet, destructive first and cancel
    // second gives 0 and 1.
    m_destructiveIndex = addButtonWithTitle(title, std::move(handler));
    return m_destructiveIndex;
}

long UIActionSheet::setCancelButtonWithTitle(const std::optional<std::string>& title, ButtonHandler handler)
{
    std::string text = title && !title->empty() ? *title : localizedString("Cancel");
    m_cancelIndex = addButtonWithTitle(text, std::move(handler));
    return m_cancelIndex;
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view)
{
    // Held weakly, so the sheet does not keep the view alive.
    m_view = view;
    markShown();
}

void UIActionSheet::runDidDismissBlock(long index)
{
    if (m_didDismiss)
        m_didDismiss(*this, index);
}

AlertCenter& AlertCenter::shared()
{
    static AlertCenter center;
    return center;
}

void AlertCenter::shown(const std::shared_ptr<AlertBase>& alert)
{
    m_visible.push_back(alert);
    m_history.push_back(alert);
}

void AlertCenter::gone(const AlertBase* alert)
{
    // The history keeps its own reference, so a dismissed alert can still be inspected there.
    std::erase_if(m_visible, [alert](const auto& a) { return a.get() == alert; });
}

bool AlertCenter::answer(long index)
{
    auto top = topAlert();
    return top && top->dismissWithClickedButtonIndex(index);
}

bool AlertCenter::answer(const std::string& buttonTitle)
{
    auto top = topAlert();
    // An unknown title gives -1, which the dismissal rejects, so this returns false and leaves the
    // alert up.
    return top && top->dismissWithClickedButtonIndex(top->indexOfButtonTitled(buttonTitle));
}

}
