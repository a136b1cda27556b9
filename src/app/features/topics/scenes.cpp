/*
 * Makes the topic screens reachable by name: two factories go to the storyboard registry, and the
 * other screens enter themselves through their own registerScreen. A factory returns a new
 * controller each time it runs, and registerTopicsScenes has to run before one of these screens is
 * looked up.
 */
#include "app/features/topics/scenes.h"

#include "app/features/topics/discover_view_controller.h"
#include "app/features/topics/topic_cicle_cloumn_view_controller.h"
#include "app/features/topics/topic_post_view_controller.h"

#include "app/common/compose/publish_topic_post_view_controller.h"
#include "app/features/topics/topic_post_edit_view_controller.h"

#include "app/common/app_image.h"

#include "platform/ui/storyboard.h"

#include <memory>

namespace sprout {

void registerTopicsScenes()
{
    auto& registry = platform::StoryboardRegistry::shared();
    registry.registerScene(DiscoverCloumnRootViewController::kStoryboard, platform::UIStoryboard::kInitialSceneIdentifier, [] {
        auto discover = std::make_shared<DiscoverViewController>();
        // The tab item is filled in by the factory, so its title and image are there before the
        // controller's view loads.
        discover->tabBarItem().title = "探索";
        discover->tabBarItem().image = appImageNamed("底部导航_探索");
        return discover;
    });
    registry.registerScene(DiscoverCloumnRootViewController::kStoryboard, DiscoverCloumnRootViewController::kScene,
        [] { return std::make_shared<DiscoverCloumnRootViewController>(); });
    TopicCicleCloumnViewController::registerScreen();
    TopicCicleCloumnDetailViewController::registerScreen();
    TopicPostViewController::registerScreen();
    // "发帖" and the post's "编辑" open the composers of common by class name.
    PublishTopicPostViewController::registerScreen();
    TopicPostEditViewController::registerScreen();
}

}
