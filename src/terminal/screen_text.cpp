#include "terminal/screen_text.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/dump.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <cmath>

namespace sprout {

namespace {

bool screenTakesTaps(const platform::UIView& view)
{
    if (auto control = dynamic_cast<const platform::UIControl*>(&view))
        return control->isEnabled();
    if (view.onTap)
        return true;
    for (const auto& recognizer : view.gestureRecognizers())
        if (recognizer->isEnabled())
            return true;
    return false;
}

std::string screenQuoted(const std::string& text)
{
    return "\"" + text + "\"";
}

}

std::vector<ScreenTarget> screenTargets()
{
    std::vector<ScreenTarget> targets;
    auto window = platform::UIApplication::sharedApplication().keyWindow();
    if (!window)
        return targets;
    window->layoutIfNeeded();
    auto views = platform::findViews(window, [](const platform::UIView& v) {
        return v.isReachable() && (dynamic_cast<const platform::UITextField*>(&v) || screenTakesTaps(v));
    });
    int number = 0;
    for (const auto& view : views)
        targets.push_back({ ++number, view, dynamic_cast<const platform::UITextField*>(view.get()) != nullptr });
    return targets;
}

std::string describeTarget(const ScreenTarget& target)
{
    std::string line = "[" + std::to_string(target.number) + "] " + target.view->className();
    if (target.typeable) {
        auto field = std::static_pointer_cast<platform::UITextField>(target.view);
        if (field->placeholder())
            line += " placeholder " + screenQuoted(*field->placeholder());
        line += " text " + screenQuoted(field->text());
    } else if (!target.view->displayedText().empty()) {
        line += " " + screenQuoted(target.view->displayedText());
    }
    if (!target.view->accessibilityIdentifier().empty())
        line += " #" + target.view->accessibilityIdentifier();
    return line;
}

std::string visibleHudLine()
{
    for (const auto& hud : platform::ProgressHUD::visibleHUDs()) {
        std::string line = hud->labelText();
        if (!hud->detailsLabelText().empty())
            line += (line.empty() ? "" : " ") + hud->detailsLabelText();
        if (hud->mode() != platform::ProgressHUDMode::Indeterminate && hud->mode() != platform::ProgressHUDMode::Text
            && hud->mode() != platform::ProgressHUDMode::CustomView)
            line += " " + std::to_string(static_cast<int>(std::lround(hud->progress() * 100))) + "%";
        if (!line.empty())
            return line;
        return "…";
    }
    return {};
}

std::string renderScreen(const std::vector<ScreenTarget>& targets)
{
    std::string out = platform::dumpScreen();
    if (std::string hud = visibleHudLine(); !hud.empty())
        out += "hud: " + hud + "\n";
    if (!targets.empty()) {
        out += "actions:\n";
        for (const auto& target : targets)
            out += "  " + describeTarget(target) + "\n";
    }
    return out;
}

}
