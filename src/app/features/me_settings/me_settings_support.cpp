/*
 * Small helpers shared by the settings screens: building rows, opening scenes, dialling, cutting
 * text and showing a plain alert. They keep no state, and the dialling and cutting ones only
 * forward to shared functions.
 */
#include "app/features/me_settings/me_settings_support.h"

#include "app/common/phone/dial.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/application.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"

namespace sprout {

using namespace platform;

std::shared_ptr<UITableViewCell> makeSettingRow(const std::string& title, const std::string& detail, bool disclosure)
{
    // The style decides whether a detail label exists: Default has none, Value1 puts it on the
    // right. That is why the label is tested before it is filled.
    auto cell = std::make_shared<UITableViewCell>(detail.empty() ? UITableViewCellStyle::Default : UITableViewCellStyle::Value1,
        std::string());
    cell->textLabel()->setText(title);
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setText(detail);
    if (disclosure)
        cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::shared_ptr<UIViewController> viewControllerWithStoryboardName(const std::string& storyboard, const std::string& identifier)
{
    // A missing scene is returned as null, which pushHidingBottomBar accepts and ignores.
    auto screen = UIStoryboard::storyboardWithName(storyboard).instantiateViewControllerWithIdentifier(identifier);
    if (screen)
        screen->setHidesBottomBarWhenPushed(true);
    return screen;
}

void pushHidingBottomBar(UIViewController& opener, const std::shared_ptr<UIViewController>& screen)
{
    auto navigation = opener.navigationController();
    if (!navigation || !screen)
        return;
    // Must be set before the push, because the navigation controller reads it while pushing.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

bool dialTelephone(std::string_view number)
{
    return dialPhoneNumber(number);
}

std::string cutToUtf16Units(const std::string& text, size_t limit)
{
    return platform::prefixWithinUtf16Units(text, limit);
}

void showSettingAlert(const std::string& message, const std::string& button)
{
    CustomAlertView::make(std::nullopt, message, button, std::nullopt, nullptr)->show();
}

}
