/*
 * Makes the kindergarten screens reachable by name. One call fills two shared registries: the
 * storyboard registry gets a factory for each scene and the segues that lead to two of them, and
 * the screen registry gets the detail page under its class name. Screens are built only when a
 * factory runs, so this call has to come before anything opens them by name.
 */
#include "app/features/school_admin/scenes.h"
#include "app/features/school_admin/kindergarten_support.h"

#include "app/features/school_admin/description_page_view_controller.h"
#include "app/features/school_admin/kindergarten_detail_view_controller.h"
#include "app/features/school_admin/material_view_controllers.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/storyboard.h"

#include <memory>

namespace sprout {

namespace {


// Returns a factory rather than a screen: each call default-constructs a new one, so whoever opens
// it must set its values afterwards.
template<typename Screen>
platform::StoryboardRegistry::Factory kindergartenSceneOf()
{
    return [] { return std::make_shared<Screen>(); };
}

}

void registerKindergartenScenes()
{
    auto& scenes = platform::StoryboardRegistry::shared();
    scenes.registerScene(kKindergartenStoryboard, "KindergartenDetailVCID", kindergartenSceneOf<KindergartenDetailViewController>());
    scenes.registerScene(kKindergartenStoryboard, "KinderArchivesHeaderDetailVCSBID", kindergartenSceneOf<KinderArchivesHeaderDetailViewController>());
    scenes.registerScene(kKindergartenStoryboard, "KindergartenMaterialSBID", kindergartenSceneOf<KingdergartenMaterialViewController>());
    scenes.registerScene(kKindergartenStoryboard, "EditKinderMaterialVCID", kindergartenSceneOf<EditKinderMaterialViewController>());
    using Kind = platform::UIStoryboardSegueKind;
    scenes.registerSegue(kKindergartenStoryboard, "KindergartenDetailVCSegue", { "KindergartenDetailVCID", Kind::Show, {} });
    scenes.registerSegue(kKindergartenStoryboard, "EditKinderMaterialVCSegue", { "EditKinderMaterialVCID", Kind::Show, {} });

    // The Me tab and a chat's "kinderArchive" card open the page by class
    // name, with "schoolId" and, for a parent, "tempChildId" and "isInClass".
    ScreenRegistry::shared().registerScreen("KindergartenDetailViewController", [](const nlohmann::json& arguments) {
        auto page = std::make_shared<KindergartenDetailViewController>();
        // Arguments that are not an object are skipped, and the page keeps its defaults, such as a
        // school id of 0.
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                page->setValue(key, value);
        return std::static_pointer_cast<platform::UIViewController>(page);
    }, { "schoolId", "tempChildId", "isInClass" });
}

}
