#pragma once

#include "platform/ui/forward.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

// What alerts and action sheets share: a title, buttons by index, the
// cancel and destructive indexes, and dismissal by a tapped button. An
// alert or sheet is dismissed once; its did-dismiss block then runs once,
// after it has left the screen, with the tapped index.
class AlertBase : public std::enable_shared_from_this<AlertBase> {
public:
    using ButtonHandler = std::function<void()>;

    AlertBase(const AlertBase&) = delete;
    AlertBase& operator=(const AlertBase&) = delete;
    virtual ~AlertBase() = default;

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }

    // Adds a button with an optional handler of its own; returns its index.
    long addButtonWithTitle(const std::string& title, ButtonHandler handler = {});
    long numberOfButtons() const { return static_cast<long>(m_buttons.size()); }
    std::string buttonTitleAtIndex(long index) const;
    const std::vector<std::string>& buttonTitles() const { return m_buttons; }
    // -1 when there is none.
    long cancelButtonIndex() const { return m_cancelIndex; }
    long destructiveButtonIndex() const { return m_destructiveIndex; }
    // The index of the first button with the title, or -1.
    long indexOfButtonTitled(const std::string& title) const;

    bool isVisible() const { return m_visible; }
    bool wasDismissed() const { return m_dismissed; }
    // The index the alert was dismissed with, once it was.
    std::optional<long> dismissedIndex() const { return m_dismissedIndex; }

    // Takes the alert off screen as a tap on the button would; false when it
    // is not on screen or the index names no button.
    bool dismissWithClickedButtonIndex(long index, bool animated = true);

    virtual std::string className() const = 0;
    // "UIAlertView "title" "message" [OK] [Cancel]" for dumps and scripts.
    virtual std::string describe() const;

protected:
    AlertBase() = default;
    void markShown();
    // Called as the alert leaves the screen, before any handler runs.
    virtual void willLeaveScreen() { }
    virtual void runDidDismissBlock(long index) = 0;

    long m_cancelIndex { -1 };
    long m_destructiveIndex { -1 };

private:
    std::optional<std::string> m_title;
    std::vector<std::string> m_buttons;
    std::vector<ButtonHandler> m_handlers;
    bool m_visible { false };
    bool m_dismissed { false };
    std::optional<long> m_dismissedIndex;
};

enum class UIAlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// A centred alert with a title, a message, buttons and, by its style, one or
// two text fields.
class UIAlertView : public AlertBase {
public:
    using DidDismissBlock = std::function<void(UIAlertView&, long)>;

    // The cancel button, when given, is button 0.
    static std::shared_ptr<UIAlertView> make(std::optional<std::string> title, std::optional<std::string> message,
        std::optional<std::string> cancelButtonTitle);

    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(std::optional<std::string> message) { m_message = std::move(message); }
    UIAlertViewStyle alertViewStyle() const { return m_style; }
    // Makes the text fields the style asks for.
    void setAlertViewStyle(UIAlertViewStyle style);
    // The field at the index (0, or 1 for the password of a login style).
    std::shared_ptr<UITextField> textFieldAtIndex(size_t index) const;
    void setDidDismissBlock(DidDismissBlock block) { m_didDismiss = std::move(block); }
    bool hasDidDismissBlock() const { return static_cast<bool>(m_didDismiss); }

    // Puts the alert on screen (on the alert center).
    void show();

    std::string className() const override { return "UIAlertView"; }
    std::string describe() const override;

protected:
    // Its fields give up the keyboard with it.
    void willLeaveScreen() override;
    void runDidDismissBlock(long index) override;

private:
    std::optional<std::string> m_message;
    UIAlertViewStyle m_style { UIAlertViewStyle::Default };
    std::vector<std::shared_ptr<UITextField>> m_fields;
    DidDismissBlock m_didDismiss;
};

// A sheet of choices that rises from the bottom of a view.
class UIActionSheet : public AlertBase {
public:
    using DidDismissBlock = std::function<void(UIActionSheet&, long)>;

    static std::shared_ptr<UIActionSheet> make(std::optional<std::string> title);

    // Adds the destructive button (red); returns its index.
    long setDestructiveButtonWithTitle(const std::string& title, ButtonHandler handler = {});
    // Adds the cancel button; on a phone a missing or empty title becomes
    // the localized "Cancel". Returns its index.
    long setCancelButtonWithTitle(const std::optional<std::string>& title, ButtonHandler handler = {});
    void setDidDismissBlock(DidDismissBlock block) { m_didDismiss = std::move(block); }
    bool hasDidDismissBlock() const { return static_cast<bool>(m_didDismiss); }

    // Puts the sheet on screen over the view.
    virtual void showInView(const std::shared_ptr<UIView>& view);
    std::shared_ptr<UIView> shownInView() const { return m_view.lock(); }
    // The sheet's own subviews (none in this headless sheet: its buttons are
    // entries, not views).
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return m_subviews; }

    std::string className() const override { return "UIActionSheet"; }

protected:
    void runDidDismissBlock(long index) override;

private:
    DidDismissBlock m_didDismiss;
    std::weak_ptr<UIView> m_view;
    std::vector<std::shared_ptr<UIView>> m_subviews;
};

// Every alert and sheet on screen, newest last, and every one ever shown.
// Tests and scripts read them and answer the top one. Main thread only, as
// are the alerts themselves.
class AlertCenter {
public:
    static AlertCenter& shared();

    std::vector<std::shared_ptr<AlertBase>> visibleAlerts() const { return m_visible; }
    std::shared_ptr<AlertBase> topAlert() const { return m_visible.empty() ? nullptr : m_visible.back(); }
    // All shown since start (or the last clearHistory), oldest first.
    const std::vector<std::shared_ptr<AlertBase>>& history() const { return m_history; }
    void clearHistory() { m_history.clear(); }

    // Taps a button of the top alert; false when none is shown or no such
    // button.
    bool answer(long index);
    bool answer(const std::string& buttonTitle);

private:
    friend class AlertBase;
    void shown(const std::shared_ptr<AlertBase>& alert);
    void gone(const AlertBase* alert);

    std::vector<std::shared_ptr<AlertBase>> m_visible;
    std::vector<std::shared_ptr<AlertBase>> m_history;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::AlertCenter;
using platform::UIActionSheet;
using platform::UIAlertView;
using platform::UIAlertViewStyle;
}
