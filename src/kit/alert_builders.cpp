/*
 * Assembles action sheets and alerts in one call, adding the buttons in a fixed order because that
 * order decides the index the dismiss block is given. The sheet is returned for the caller to
 * show, while the alert is shown before it is returned.
 */
#include "kit/alert_builders.h"

#include "platform/ui/localized.h"

namespace sprout {

using namespace platform;

std::shared_ptr<UIActionSheet> UIActionSheetBuilder::pelk_actionSheetWithTitle(const std::optional<std::string>& title,
    const std::optional<std::string>& destructiveTitle, const std::vector<std::string>& otherButtonTitles,
    const std::optional<std::string>& cancelButtonTitle, UIActionSheet::DidDismissBlock didDismissBlock)
{
    auto sheet = UIActionSheet::make(title);
    if (destructiveTitle)
        sheet->setDestructiveButtonWithTitle(*destructiveTitle);
    // With a destructive title, two others and a cancel title, the others get 1 and 2 and cancel
    // gets 3; without the destructive one they all move down by one.
    for (const auto& other : otherButtonTitles)
        sheet->addButtonWithTitle(other);
    if (cancelButtonTitle)
        sheet->setCancelButtonWithTitle(*cancelButtonTitle);
    sheet->setDidDismissBlock(std::move(didDismissBlock));
    return sheet;
}

std::shared_ptr<UIAlertView> UIAlertViewBuilder::pelk_showAlertViewWithTitle(const std::optional<std::string>& title,
    const std::optional<std::string>& message, UIAlertViewStyle style, const std::optional<std::string>& cancelButtonTitle,
    const std::vector<std::string>& otherButtonTitles, UIAlertView::DidDismissBlock handler)
{
    std::optional<std::string> cancel = cancelButtonTitle;
    // An empty cancel title makes no blank button; without any other button
    // the alert still gets one to close it.
    if (cancel && cancel->empty())
        cancel.reset();
    // Tested after the reset above, so an empty cancel title with no other buttons also ends up as
    // "Dismiss".
    if (!cancel && otherButtonTitles.empty())
        cancel = localizedString("Dismiss");
    auto alert = UIAlertView::make(title, message, cancel);
    alert->setAlertViewStyle(style);
    for (const auto& other : otherButtonTitles)
        alert->addButtonWithTitle(other);
    if (handler)
        alert->setDidDismissBlock(std::move(handler));
    alert->show();
    return alert;
}

}
