#pragma once

// Registering a screen class that is opened by its class name with keyed
// arguments, the way most screens are.

#include "core/helpers/screen_registry.h"

#include "platform/ui/view_controller.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Each screen made has storyboard "" and the class name as its identifier,
// and takes every argument as a keyed value (setValue); arguments names the
// keys its setValue reads. False when the name was registered already (see
// ScreenRegistry::registerScreen).
template<typename Screen>
bool registerScreenByClassName(const std::string& className, std::vector<std::string> arguments = {})
{
    return ScreenRegistry::shared().registerScreen(className, [className](const nlohmann::json& arguments) -> platform::UIViewControllerPtr {
        auto screen = std::make_shared<Screen>();
        screen->setStoryboardIdentity("", className);
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return screen;
    }, std::move(arguments));
}

}
