/*
 * Puts factories into two shared registries, so a screen is built when it is asked for by class
 * name or by storyboard and scene, not at registration.
 */
#include "app/features/media/scenes.h"

#include "app/features/media/audio_book_home_view_controller.h"
#include "app/features/media/video_play_view_controller.h"
#include "app/features/media/video_record_view_controller.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/storyboard.h"

#include <memory>

namespace sprout {

void registerMediaScenes()
{
    auto& registry = ScreenRegistry::shared();
    // Arguments that are no JSON object, null included, give a screen without values. Entries of
    // an object go through setValue, which takes texts for the two known keys and leaves the rest
    // to its base class.
    registry.registerScreen(LumoVideoPlayViewController::kClassName, [](const nlohmann::json& arguments) {
        auto screen = std::make_shared<LumoVideoPlayViewController>();
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return screen;
    }, { "videoURL", "content" });
    registry.registerScreen(LumoRecordVideoViewController::kClassName,
        [](const nlohmann::json&) { return std::make_shared<LumoRecordVideoViewController>(); });
    platform::StoryboardRegistry::shared().registerScene(AudioBookHomeViewController::kStoryboard,
        AudioBookHomeViewController::kScene, [] { return std::make_shared<AudioBookHomeViewController>(); });
}

}
