/*
 * Fills two shared registries so that other code can open the school set-up screens by name.
 * ScreenRegistry gets factories that build a screen and pass it the opener's JSON values through
 * setValue; StoryboardRegistry gets scene factories and the segues that lead to them. Registration
 * only stores factories, and the screens are built when one is called. The names are the contract:
 * a segue reaches its scene only if both use the same string.
 */
#include "app/features/school_setup/scenes.h"

#include "app/features/school_setup/add_teacher_view_controller.h"
#include "app/features/school_setup/bind_class_view_controller.h"
#include "app/features/school_setup/create_kindergarten_controller.h"
#include "app/features/school_setup/input_teacher_info_view_controller.h"
#include "app/features/school_setup/modify_class_view_controller.h"
#include "app/features/school_setup/school_dynamic_view_controller.h"
#include "app/features/school_setup/search_kindergarten_result_view_controller.h"
#include "app/features/school_setup/search_kindergarten_view_controller.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"

#include <memory>
#include <string>

namespace sprout {

namespace {

// A screen made in code, given its opener's values by key.
template<typename Screen>
ScreenRegistry::Factory screenWithArguments()
{
    // Each call makes a new screen, so values from one opening do not carry over to the next.
    // Arguments that are not an object, null included, give a screen with its defaults. The JSON
    // object is walked in key order, not in the order the opener wrote, so setValue must not rely
    // on one key coming before another.
    return [](const nlohmann::json& arguments) -> std::shared_ptr<UIViewController> {
        auto screen = std::make_shared<Screen>();
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return screen;
    };
}

constexpr const char* kLoginStoryboard = "Login";

template<typename Screen>
StoryboardRegistry::Factory sceneFactory()
{
    // Scenes take no arguments; whoever opens one sets its values afterwards, before the view
    // loads.
    return [] { return std::make_shared<Screen>(); };
}

}

void registerSchoolSetupScenes()
{
    auto& screens = ScreenRegistry::shared();
    screens.registerScreen("SearchKindergartenViewController", screenWithArguments<SearchKindergartenViewController>(), { "childId" });
    // The name repeats the class's own spelling, "Reasult", and callers have to use it exactly.
    screens.registerScreen("SearchKindergartenReasultViewController", screenWithArguments<SearchKindergartenReasultViewController>(), { "childId", "keyCode", "placeHolder" });
    screens.registerScreen("BindClassViewController", screenWithArguments<BindClassViewController>(), { "childId", "fullName", "schoolId" });
    screens.registerScreen("SchoolDynamicViewController", screenWithArguments<SchoolDynamicViewController>());
    // The manager in management mode, opened from the principal's
    // kindergarten page ("isManage", "sessionKey"). It is the scene of the
    // wizard, so the class editor and the teacher entry follow its segues.
    screens.registerScreen("AddTeacherViewController", [](const nlohmann::json& arguments) -> std::shared_ptr<UIViewController> {
        auto screen = std::make_shared<AddTeacherViewController>();
        // The shared factory cannot be used here because it sets no storyboard identity. The pair
        // must match the "AddTeacherVC" scene registered below.
        screen->setStoryboardIdentity(kLoginStoryboard, "AddTeacherVC");
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return screen;
    }, { "isManage", "sessionKey" });

    // Opening a kindergarten: a wizard presented in a stack of its own.
    auto& scenes = StoryboardRegistry::shared();
    // This scene is the navigation controller around the first page, while "CreateKindergartenVC"
    // below is the page alone. The root is built directly and not through the registry, so its
    // identity is set by hand.
    scenes.registerScene(kLoginStoryboard, "CreateKindergarten", [] {
        auto root = std::make_shared<CreateKindergartenController>();
        root->setStoryboardIdentity(kLoginStoryboard, "CreateKindergartenVC");
        auto navigation = std::make_shared<UINavigationController>();
        navigation->setViewControllers({ root }, false);
        return std::static_pointer_cast<UIViewController>(navigation);
    });
    scenes.registerScene(kLoginStoryboard, "CreateKindergartenVC", sceneFactory<CreateKindergartenController>());
    scenes.registerScene(kLoginStoryboard, "CreateClassVC", sceneFactory<CreateClassViewController>());
    scenes.registerScene(kLoginStoryboard, "AddTeacherVC", sceneFactory<AddTeacherViewController>());
    scenes.registerScene(kLoginStoryboard, "InputTeacherInfoVC", sceneFactory<InputTeacherInfoViewController>());
    scenes.registerScene(kLoginStoryboard, "ModifyClassVC", sceneFactory<ModifyClassViewController>());
    using Kind = UIStoryboardSegueKind;
    // Only the wizard's entry is presented, since it brings its own navigation stack. The others
    // are shown from a screen already in a stack, so they point at bare screens.
    scenes.registerSegue(kLoginStoryboard, "CreateKindergartenSegue", { "CreateKindergarten", Kind::Present, {} });
    scenes.registerSegue(kLoginStoryboard, "createClassSegue", { "CreateClassVC", Kind::Show, {} });
    scenes.registerSegue(kLoginStoryboard, "addTeacherSegue", { "AddTeacherVC", Kind::Show, {} });
    scenes.registerSegue(kLoginStoryboard, "inputTeacherInfoSegue", { "InputTeacherInfoVC", Kind::Show, {} });
    scenes.registerSegue(kLoginStoryboard, "ModifyClassSegue", { "ModifyClassVC", Kind::Show, {} });
}

}
