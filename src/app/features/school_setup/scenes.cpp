#include "app/features/school_setup/scenes.h"

#include "app/features/school_setup/bind_class_view_controller.h"
#include "app/features/school_setup/school_dynamic_view_controller.h"
#include "app/features/school_setup/search_kindergarten_result_view_controller.h"
#include "app/features/school_setup/search_kindergarten_view_controller.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/storyboard.h"

#include <memory>
#include <string>

namespace sprout {

using platform::UIViewController;

namespace {

// A screen made in code, given its opener's values by key.
template<typename Screen>
ScreenRegistry::Factory screenWithArguments()
{
    return [](const nlohmann::json& arguments) -> std::shared_ptr<UIViewController> {
        auto screen = std::make_shared<Screen>();
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return screen;
    };
}

}

void registerSchoolSetupScenes()
{
    auto& screens = ScreenRegistry::shared();
    screens.registerScreen("SearchKindergartenViewController", screenWithArguments<SearchKindergartenViewController>());
    screens.registerScreen("SearchKindergartenReasultViewController", screenWithArguments<SearchKindergartenReasultViewController>());
    screens.registerScreen("BindClassViewController", screenWithArguments<BindClassViewController>());
    screens.registerScreen("SchoolDynamicViewController", screenWithArguments<SchoolDynamicViewController>());
}

}
