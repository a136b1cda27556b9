// The composed application: every area under features/ takes part, no scene
// or screen is registered twice, and every segue leads to a registered
// scene or to one whose area has not landed yet.
#include "shell_test_support.h"

#include "app/shell/area_list.h"

#include "platform/foundation/open_hooks.h"


#include <algorithm>
#include <filesystem>
#include <set>

namespace sprout {
namespace {

// Scenes that segues of built screens lead to while the screens behind them
// are still to be written. An area that lands takes its scenes off; the list
// ends empty.
const std::set<std::string> kPendingScenes {
};

TEST_F(StartUpTest, EveryAreaFolderIsComposed)
{
    std::set<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(SPROUT_SOURCE_DIR "/src/app/features"))
        if (entry.is_directory())
            folders.insert(entry.path().filename().string());
    auto composed = areaFolders();
    EXPECT_EQ(std::set<std::string>(composed.begin(), composed.end()), folders)
        << "configure the build again: the list of areas is made when it is configured";
}

// The hooks filled from outside the composition root's own code are among
// those the unset-hooks check sees.
TEST_F(StartUpTest, EveryOpenHookIsKnownToTheUnsetCheck)
{
    auto names = platform::OpenHooks::shared().names();
    for (const char* hook : { "audioBook.pause", "audioBook.resume", "audioBook.photoViewerDismiss", "pay.wechatAppIdSource",
                              "error.onSignOut", "rest.sessionKey" })
        EXPECT_NE(std::find(names.begin(), names.end(), hook), names.end()) << hook;
    setLastVersion(kShellTestVersion);
    launch();
    EXPECT_EQ(unsetApplicationHooks(), std::vector<std::string> {});
}

TEST_F(StartUpTest, ComposingRegistersNothingTwiceAndEverySegueLeadsSomewhere)
{
    setLastVersion(kShellTestVersion);
    launch();
    EXPECT_EQ(platform::StoryboardRegistry::shared().refusedRegistrations(), std::vector<std::string> {});
    EXPECT_EQ(ScreenRegistry::shared().refusedRegistrations(), std::vector<std::string> {});

    auto& registry = platform::StoryboardRegistry::shared();
    std::set<std::string> unresolved;
    for (const auto& entry : registry.segues()) {
        const std::string& storyboard = entry.segue.destinationStoryboard.empty() ? entry.storyboard : entry.segue.destinationStoryboard;
        if (!registry.hasScene(storyboard, entry.segue.destinationIdentifier))
            unresolved.insert(storyboard + "/" + entry.segue.destinationIdentifier);
    }
    EXPECT_EQ(unresolved, kPendingScenes);
}

}
}
