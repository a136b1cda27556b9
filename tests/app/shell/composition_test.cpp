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
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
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

// The texts a named constant or variable is given ("NAME = \"text\"" or
// "NAME{ \"text\" }"), read where it is used, else where it is defined (a
// constant in a header). Empty when it cannot be read back to a text.
std::vector<std::pair<std::string, std::string>> textsGivenTo(const std::string& identifier, const std::string& file,
    const std::map<std::string, std::string>& sources)
{
    const std::regex given("\\b" + identifier + R"re(\b(?:\[\])?\s*(?:=|\{)\s*"(\w*)")re");
    std::vector<std::pair<std::string, std::string>> texts;
    auto readIn = [&](const std::string& source) {
        const std::string& text = sources.at(source);
        for (std::sregex_iterator it(text.begin(), text.end(), given), end; it != end; ++it)
            texts.emplace_back((*it)[1].str(), source);
        return !texts.empty();
    };
    bool found = readIn(file);
    for (auto it = sources.begin(); !found && it != sources.end(); ++it)
        if (it->first != file && it->second.find(identifier) != std::string::npos)
            found = readIn(it->first);
    return texts;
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
    for (const auto& [identifier, file] : identifiers) {
        auto texts = textsGivenTo(identifier, file, sources);
        for (const auto& [text, source] : texts)
            if (!text.empty())
                names.emplace(text, source);
        if (texts.empty())
            names.emplace("?" + identifier, file);
    }
    return names;
}

// The text from an opening brace to its closing one.
std::string bracedFrom(const std::string& text, size_t open)
{
    int depth = 0;
    for (size_t at = open; at < text.size(); ++at) {
        if (text[at] == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at)
                if (text[at] == '\\')
                    ++at;
        } else if (text[at] == '{') {
            ++depth;
        } else if (text[at] == '}' && --depth == 0) {
            return text.substr(open, at - open + 1);
        }
    }
    return {};
}

// The keys of a braced argument list: the pairs at its top level only, as
// a value may itself be an object with keys of its own.
std::set<std::string> topLevelKeys(const std::string& braced)
{
    std::set<std::string> keys;
    int depth = 0;
    for (size_t at = 0; at < braced.size(); ++at) {
        char c = braced[at];
        if (c == '"') {
            for (++at; at < braced.size() && braced[at] != '"'; ++at)
                if (braced[at] == '\\')
                    ++at;
        } else if (c == '{') {
            ++depth;
            static const std::regex pair(R"re(^\{\s*"(\w+)"\s*,)re");
            std::smatch match;
            const std::string rest = braced.substr(at, 80);
            if (depth == 2 && std::regex_search(rest, match, pair))
                keys.insert(match[1].str());
        } else if (c == '}') {
            --depth;
        }
    }
    return keys;
}

// Every screen asked for by class name with arguments, and the keys each
// such opener passes: a braced list given to `instantiate` or the routing
// table's `screen`, or a variable built in the same file as
// `NAME { { "key", ... } }` and widened with `NAME["key"] = ...`.
struct Opening {
    std::string className;
    std::string key;
    std::string file;
};

std::vector<Opening> argumentsPassedByOpeners()
{
    const auto sources = applicationSources();
    const std::regex asked(R"re((?:\binstantiate|[^\w.>:]screen)\(\s*(?:"(\w+)"|([A-Za-z_]\w*))\s*,\s*)re");
    std::vector<Opening> openings;
    for (const auto& [file, text] : sources) {
        for (std::sregex_iterator it(text.begin(), text.end(), asked), end; it != end; ++it) {
            std::vector<std::string> names;
            if ((*it)[1].matched) {
                names.push_back((*it)[1].str());
            } else if ((*it)[2].str() != "className") {
                for (const auto& [name, source] : textsGivenTo((*it)[2].str(), file, sources))
                    names.push_back(name);
            }
            const size_t after = static_cast<size_t>(it->position() + it->length());
            std::set<std::string> keys;
            if (after < text.size() && text[after] == '{') {
                keys = topLevelKeys(bracedFrom(text, after));
            } else {
                static const std::regex variable(R"re(^([A-Za-z_]\w*)\s*\))re");
                std::smatch match;
                const std::string rest = text.substr(after, 80);
                if (!std::regex_search(rest, match, variable))
                    continue;
                const std::string name = match[1].str();
                const std::regex built("\\b" + name + R"re(\s*\{\s*\{)re");
                for (std::sregex_iterator b(text.begin(), text.end(), built), bend; b != bend; ++b) {
                    auto more = topLevelKeys(bracedFrom(text, static_cast<size_t>(b->position() + b->length() - 1)));
                    keys.insert(more.begin(), more.end());
                }
                const std::regex widened("\\b" + name + R"re(\["(\w+)"\]\s*=)re");
                for (std::sregex_iterator w(text.begin(), text.end(), widened), wend; w != wend; ++w)
                    keys.insert((*w)[1].str());
            }
            for (const auto& className : names)
                for (const auto& key : keys)
                    openings.push_back({ className, key, file });
        }
    }
    return openings;
}

// Every storyboard scene the code asks for by its storyboard's and its own
// name: `storyboardWithName(S).instantiateViewControllerWithIdentifier(I)`,
// `storyboardWithName(S).instantiateInitialViewController()` and the
// routing table's `scene(S, I)`, each name a text or a constant ("kName")
// read back to one. A name a variable or parameter holds comes from its
// callers, so such an opener is left out.
std::map<std::string, std::string> scenesAskedFor()
{
    const auto sources = applicationSources();
    const std::regex asked(R"re(storyboardWithName\(\s*(?:"(\w+)"|([A-Za-z_]\w*))\s*\)\s*\.\s*instantiate(?:ViewControllerWithIdentifier\(\s*(?:"(\w*)"|([A-Za-z_][\w:]*))\s*\)|InitialViewController\(\)))re");
    const std::regex routed(R"re([^\w.>:]scene\(\s*"(\w+)"\s*,\s*"(\w*)"\s*\))re");
    std::map<std::string, std::string> scenes;
    auto read = [&](const std::ssub_match& text, const std::ssub_match& identifier, const std::string& file) -> std::optional<std::string> {
        if (text.matched)
            return text.str();
        if (!identifier.matched)
            return std::string();
        std::string name = identifier.str();
        if (name == "UIStoryboard::kInitialSceneIdentifier")
            return std::string();
        if (auto colons = name.rfind("::"); colons != std::string::npos)
            name = name.substr(colons + 2);
        // Only a constant ("kName") holds one name; a variable or parameter
        // is given its name by callers.
        if (name.size() < 2 || name[0] != 'k' || !std::isupper(static_cast<unsigned char>(name[1])))
            return std::nullopt;
        auto texts = textsGivenTo(name, file, sources);
        if (texts.size() != 1)
            return std::nullopt;
        return texts.front().first;
    };
    for (const auto& [file, text] : sources) {
        for (std::sregex_iterator it(text.begin(), text.end(), asked), end; it != end; ++it) {
            auto storyboard = read((*it)[1], (*it)[2], file);
            auto scene = read((*it)[3], (*it)[4], file);
            if (storyboard && scene)
                scenes.emplace(*storyboard + "/" + *scene, file);
        }
        for (std::sregex_iterator it(text.begin(), text.end(), routed), end; it != end; ++it)
            scenes.emplace((*it)[1].str() + "/" + (*it)[2].str(), file);
    }
    return scenes;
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

// Registered is not enough: a maker that reads other keys than its opener
// passes makes a screen that ignores what it was asked to show (or none).
// Every key an opener in the code passes is one its maker names as read.
TEST_F(StartUpTest, EveryArgumentAnOpenerPassesIsOneItsMakerReads)
{
    setLastVersion(kShellTestVersion);
    launch();
    const auto openings = argumentsPassedByOpeners();
    // The scan still finds what it must: a braced list, a list built in a
    // variable and widened, and a routing table's row.
    auto found = [&](const std::string& className, const std::string& key) {
        return std::any_of(openings.begin(), openings.end(),
            [&](const Opening& opening) { return opening.className == className && opening.key == key; });
    };
    EXPECT_TRUE(found("BabyShowDetailController", "oldData"));
    EXPECT_TRUE(found("BookDetailNewViewController", "bookDetailFromAppBuild"));
    EXPECT_TRUE(found("TopicPostViewController", "toolViewFoucs"));
    EXPECT_TRUE(found("MyWebViewController", "address"));
    std::set<std::string> unread;
    for (const auto& opening : openings) {
        auto taken = ScreenRegistry::shared().argumentsOf(opening.className);
        if (taken && std::find(taken->begin(), taken->end(), opening.key) == taken->end())
            unread.insert(opening.className + " " + opening.key + " (" + opening.file + ")");
    }
    EXPECT_EQ(unread, std::set<std::string> {});
}

// The same for storyboard scenes asked for by name in code: each is
// registered, so none opens nothing.
TEST_F(StartUpTest, EverySceneTheApplicationAsksForIsRegistered)
{
    setLastVersion(kShellTestVersion);
    launch();
    const auto asked = scenesAskedFor();
    for (const char* known : { "ClassGroup/Chat", "Setting/", "ChildRecord/BabyMessage", "PictureBooks/PictrueBooksParents" })
        EXPECT_TRUE(asked.contains(known)) << known << " is no longer found among the scenes asked for";
    std::vector<std::string> missing;
    for (const auto& [scene, file] : asked) {
        const auto slash = scene.find('/');
        if (!platform::StoryboardRegistry::shared().hasScene(scene.substr(0, slash), scene.substr(slash + 1)))
            missing.push_back(scene + " (" + file + ")");
    }
    EXPECT_EQ(missing, std::vector<std::string> {});
}

// An opener passing a key its maker does not read is named in the log.
TEST_F(StartUpTest, AnArgumentNoMakerReadsIsLogged)
{
    setLastVersion(kShellTestVersion);
    launch();
    auto screen = ScreenRegistry::shared().instantiate("BabyShowDetailController", { { "recordIds", { 7 } }, { "showId", 7 } });
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<platform::PlaceholderViewController>(screen), nullptr) << "the show is still opened";
    const auto untaken = ScreenRegistry::shared().untakenArguments();
    EXPECT_NE(std::find(untaken.begin(), untaken.end(), "BabyShowDetailController recordIds"), untaken.end());
    EXPECT_EQ(std::find(untaken.begin(), untaken.end(), "BabyShowDetailController showId"), untaken.end());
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
