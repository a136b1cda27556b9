#include "app/common/phone_dial.h"

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/localized.h"

namespace sprout {

std::optional<std::string> dialableNumber(std::string_view text)
{
    std::string number;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            number += c;
        else if (c == '+' && number.empty())
            number += c;
        else if (c != ' ' && c != '-')
            return std::nullopt;
    }
    if (number.empty() || number == "+")
        return std::nullopt;
    return number;
}

void confirmCall(const std::string& number)
{
    auto dial = dialableNumber(number);
    if (!dial)
        return;
    auto alert = platform::UIAlertView::make(std::nullopt, number, platform::localizedString("Cancel"));
    alert->addButtonWithTitle(platform::localizedString("Call"));
    const std::string address = "tel://" + *dial;
    alert->setDidDismissBlock([address](platform::UIAlertView&, long index) {
        if (index == 1)
            platform::UIApplication::sharedApplication().openURL(address);
    });
    alert->show();
}

}
