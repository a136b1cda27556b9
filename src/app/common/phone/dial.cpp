#include "app/common/phone/dial.h"

#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/localized.h"

namespace sprout {

std::optional<std::string> dialableNumber(std::string_view number)
{
    std::string digits;
    bool sawDigit = false;
    for (size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
            sawDigit = true;
        } else if (c == '+' && digits.empty() && !sawDigit) {
            digits.push_back(c);
        } else if (c != ' ' && c != '-') {
            return std::nullopt;
        }
    }
    if (!sawDigit)
        return std::nullopt;
    return digits;
}

bool dialPhoneNumber(std::string_view number)
{
    auto dialable = dialableNumber(number);
    if (!dialable) {
        platform::NSLog("dial: not dialled, the number holds more than digits");
        return false;
    }
    return platform::UIApplication::sharedApplication().openURL("tel://" + *dialable);
}

void askBeforeDialling(const std::string& number)
{
    auto dialable = dialableNumber(number);
    if (!dialable) {
        platform::NSLog("dial: not offered, the link is no phone number");
        return;
    }
    auto alert = platform::CustomAlertView::make(std::nullopt, number, platform::localizedString("Cancel"), platform::localizedString("Call"),
        [dialable = *dialable](bool cancelled, long index) {
            if (!cancelled && index == 1)
                platform::UIApplication::sharedApplication().openURL("tel://" + dialable);
        });
    alert->show();
}

}
