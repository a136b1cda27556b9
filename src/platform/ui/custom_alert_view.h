#pragma once

#include "platform/ui/alert.h"
#include "platform/ui/color.h"
#include "platform/ui/forward.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout::platform {

// The application's own alert: a title, a message, an optional content view
// between them (a preview, say), a cancel button and one other button, their
// titles in the accent colour. Buttons count from 0 in that order: with both
// titles the cancel button is 0 and the other 1; without a cancel title the
// other button is 0; with neither the alert gets the localized "Ok" as its
// cancel button, so it can always be closed. It sits on the alert center
// like any alert, so the driver and the terminal answer it the same way.
// Main thread only.
class CustomAlertView : public AlertBase {
public:
    // Told, once and after the alert has left the screen, whether the
    // cancel button was chosen and the index of the chosen button.
    using Completion = std::function<void(bool cancelled, long index)>;

    // The accent colour of the application (RGB 248, 102, 66): the default
    // colour of every custom alert's button titles.
    static UIColor accentColor() { return UIColor::rgb(248, 102, 66); }

    static std::shared_ptr<CustomAlertView> make(std::optional<std::string> title, std::optional<std::string> message,
        std::optional<std::string> cancelButtonTitle, std::optional<std::string> otherButtonTitle,
        Completion completion = {});

    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(std::optional<std::string> message) { m_message = std::move(message); }
    const std::shared_ptr<UIView>& contentView() const { return m_contentView; }
    void setContentView(std::shared_ptr<UIView> view) { m_contentView = std::move(view); }
    UIColor buttonTitleColor() const { return m_buttonTitleColor; }
    void setButtonTitleColor(UIColor color) { m_buttonTitleColor = color; }
    // Replaces the completion; an empty one is never called.
    void setCompletion(Completion completion) { m_completion = std::move(completion); }

    // Puts the alert on screen (on the alert center); a shown or dismissed
    // alert stays as it is.
    void show();

    std::string className() const override { return "CustomAlertView"; }
    // The base line, then message="…" and content="…" with the texts the
    // content view shows, in drawing order.
    std::string describe() const override;

protected:
    void runDidDismissBlock(long index) override;

private:
    CustomAlertView() = default;

    std::optional<std::string> m_message;
    std::shared_ptr<UIView> m_contentView;
    UIColor m_buttonTitleColor { accentColor() };
    Completion m_completion;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::CustomAlertView;
}
