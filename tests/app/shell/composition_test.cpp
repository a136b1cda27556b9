// The composed application: every area under features/ takes part, no scene
// or screen is registered twice, every segue leads to a registered scene or
// to one whose area has not landed yet, and every class name the code asks
// the screen registry for is registered; one that is not opens nothing.
#include "shell_test_support.h"

#include "app/shell/area_list.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/open_hooks.h"
#include "platform/ui/navigation_controller.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

// The application's own code, where screens are asked for by class name;
// the terminal takes its names from the person and is left out.
std::map<std::string, std::string> applicationSources()
{
    std::map<std::string, std::string> sources;
    for (const char* layer : { "src/app", "src/core", "src/service", "src/kit" }) {
        const std::filesystem::path root = std::filesystem::path(SPROUT_SOURCE_DIR) / layer;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            if (auto text = platform::readFileContents(entry.path()))
                sources[std::filesystem::relative(entry.path(), SPROUT_SOURCE_DIR).string()] = std::move(*text);
        }
    }
    return sources;
}

// Every class name the code hands the screen registry: a text given to
// `instantiate`, `hasScreen`, `openByName` (which forwards to it) or the
// routing table's `screen`, and the texts given to a named constant or
// variable that `instantiate` takes. A parameter named className only
// forwards a name its callers give, and those are read at the callers.
// Names that cannot be read back to a text are returned as "?NAME (file)".
std::map<std::string, std::string> classNamesAskedFor()
{
    const auto sources = applicationSources();
    const std::regex asked(R"re((?:\binstantiate|\bhasScreen|\bopenByName|[^\w.>:]screen)\(\s*(?:"(\w+)"|([A-Za-z_]\w*))\s*[,)])re");
    std::map<std::string, std::string> names;
    std::set<std::pair<std::string, std::string>> identifiers;
    for (const auto& [file, text] : sources) {
        const bool mayAsk = text.find("instantiate(") != std::string::npos || text.find("hasScreen(") != std::string::npos
            || text.find("openByName(") != std::string::npos || text.find("screen(\"") != std::string::npos;
        if (!mayAsk)
            continue;
        for (std::sregex_iterator it(text.begin(), text.end(), asked), end; it != end; ++it) {
            if ((*it)[1].matched)
                names.emplace((*it)[1].str(), file);
            else if ((*it)[2].str() != "className" && it->str().find("screen(") == std::string::npos)
                identifiers.emplace((*it)[2].str(), file);
        }
    }
    // A name is read where it is asked for, else where it is defined (a
    // constant in a header).
    for (const auto& [identifier, file] : identifiers) {
        const std::regex given("\\b" + identifier + R"re(\b(?:\[\])?\s*(?:=|\{)\s*"(\w+)")re");
        auto readIn = [&](const std::string& source) {
            bool found = false;
            const std::string& text = sources.at(source);
            for (std::sregex_iterator it(text.begin(), text.end(), given), end; it != end; ++it) {
                names.emplace((*it)[1].str(), source);
                found = true;
            }
            return found;
        };
        bool found = readIn(file);
        for (auto it = sources.begin(); !found && it != sources.end(); ++it)
            if (it->first != file && it->second.find(identifier) != std::string::npos)
                found = readIn(it->first);
        if (!found)
            names.emplace("?" + identifier, file);
    }
    return names;
}

TEST_F(StartUpTest, EveryClassNameTheApplicationAsksForIsRegistered)
{
    setLastVersion(kShellTestVersion);
    launch();
    const auto asked = classNamesAskedFor();
    // The scan itself still finds what it must: a text, a constant and a
    // variable set before the call.
    for (const char* known : { "IntroductoryViewController", "TopicPostViewController", "AlbumDetailViewController" })
        EXPECT_TRUE(asked.contains(known)) << known << " is no longer found among the names asked for";
    std::vector<std::string> missing;
    for (const auto& [name, file] : asked)
        if (!ScreenRegistry::shared().hasScreen(name))
            missing.push_back(name + " (" + file + ")");
    EXPECT_EQ(missing, std::vector<std::string> {});
}

// A name nobody registered opens nothing, pushed or presented, rather
// than an empty screen.
TEST_F(StartUpTest, AScreenNobodyRegisteredIsNeitherPushedNorPresented)
{
    setLastVersion(kShellTestVersion);
    launch();
    auto root = platform::UIApplication::sharedApplication().keyWindow()->rootViewController();
    ASSERT_TRUE(root);
    auto missing = ScreenRegistry::shared().instantiate("NobodysViewController");
    root->presentViewController(missing, false);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    auto stack = platform::UINavigationController::make(std::make_shared<platform::UIViewController>());
    root->presentViewController(stack, false);
    ASSERT_EQ(root->presentedViewController(), stack);
    stack->pushViewController(ScreenRegistry::shared().instantiate("NobodysViewController"), false);
    stack->pushViewController(platform::StoryboardRegistry::shared().instantiate("Nobody", "NobodysScene"), false);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    stack->dismissViewControllerAnimated(false);
    auto wrapped = platform::UINavigationController::make(ScreenRegistry::shared().instantiate("NobodysViewController"));
    root->presentViewController(wrapped, false);
    EXPECT_EQ(root->presentedViewController(), nullptr) << "a stack around an empty screen is just as empty";
}

}
}
