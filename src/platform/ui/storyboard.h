#pragma once

#include "platform/ui/view_controller.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sprout::platform {

// A scene that is not built yet: it records every value set on it, so the
// code that opens it can be tested before the screen exists.
class PlaceholderViewController : public UIViewController {
public:
    PlaceholderViewController(std::string storyboard, std::string identifier);
    std::string className() const override { return "PlaceholderViewController"; }

    // Whether a placeholder may be pushed or presented (the default, so an
    // area's screens can be tested alone). The composed application turns
    // it off: a person is never shown an empty screen; the push or
    // presentation does nothing and a log line names what was asked for.
    static void setShownOnScreen(bool shown);
    static bool isShownOnScreen();
    // True, with that log line, when the controller is a placeholder, or a
    // stack holding one, that must not be shown.
    static bool refusesToShow(const UIViewController& controller);
};

// How a segue shows its destination: pushed on the source's navigation
// stack, or presented modally over it.
enum class UIStoryboardSegueKind { Show, Present };

// A named transition from one scene to another, as the storyboard draws it.
class UIStoryboardSegue {
public:
    UIStoryboardSegue(std::string identifier, std::shared_ptr<UIViewController> source,
        std::shared_ptr<UIViewController> destination)
        : m_identifier(std::move(identifier))
        , m_source(std::move(source))
        , m_destination(std::move(destination))
    {
    }
    const std::string& identifier() const { return m_identifier; }
    const std::shared_ptr<UIViewController>& sourceViewController() const { return m_source; }
    const std::shared_ptr<UIViewController>& destinationViewController() const { return m_destination; }

private:
    std::string m_identifier;
    std::shared_ptr<UIViewController> m_source;
    std::shared_ptr<UIViewController> m_destination;
};

// Scenes by (storyboard name, scene identifier). Screens register a factory
// at start-up; instantiating a scene nobody registered gives a placeholder.
// Every controller made here knows its storyboard and identifier.
class StoryboardRegistry {
public:
    using Factory = std::function<std::shared_ptr<UIViewController>()>;

    static StoryboardRegistry& shared();

    // A key registered twice is a mistake between areas: the second
    // registration is refused (logged, kept in refusedRegistrations() for
    // the composition test) and the first stays. An area that means to take
    // over a scene says so with replaceScene.
    bool registerScene(const std::string& storyboard, const std::string& identifier, Factory factory);
    void replaceScene(const std::string& storyboard, const std::string& identifier, Factory factory);
    void unregisterScene(const std::string& storyboard, const std::string& identifier);
    bool hasScene(const std::string& storyboard, const std::string& identifier) const;
    // (storyboard name, scene identifier) of every registered scene, in order.
    std::vector<std::pair<std::string, std::string>> scenes() const;
    std::shared_ptr<UIViewController> instantiate(const std::string& storyboard, const std::string& identifier) const;

    // Segues by (storyboard name, segue identifier): any scene of that
    // storyboard may perform it. The destination is a scene of the same
    // storyboard unless one is named.
    struct Segue {
        std::string destinationIdentifier;
        UIStoryboardSegueKind kind { UIStoryboardSegueKind::Show };
        std::string destinationStoryboard;
    };
    bool registerSegue(const std::string& storyboard, const std::string& identifier, Segue segue);
    std::optional<Segue> segue(const std::string& storyboard, const std::string& identifier) const;

    struct SegueEntry {
        std::string storyboard;
        std::string identifier;
        Segue segue;
    };
    std::vector<SegueEntry> segues() const;
    // "scene Login/DashBoard" or "segue ClassGroup/ChatSegue" for each
    // refused registration, in the order they came.
    std::vector<std::string> refusedRegistrations() const;
    void clearRefusedRegistrations();
    // Forgets every scene, segue and refusal: for tests that compose the
    // application more than once in one process.
    void reset();

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::map<std::pair<std::string, std::string>, Factory> m_factories;
    std::map<std::pair<std::string, std::string>, Segue> m_segues;
    std::vector<std::string> m_refused;
};

// The storyboard of a name, as screens ask for it.
class UIStoryboard {
public:
    static UIStoryboard storyboardWithName(std::string name) { return UIStoryboard(std::move(name)); }
    const std::string& name() const { return m_name; }
    std::shared_ptr<UIViewController> instantiateViewControllerWithIdentifier(const std::string& identifier) const
    {
        return StoryboardRegistry::shared().instantiate(m_name, identifier);
    }
    // The scene the storyboard starts with: the one registered under
    // kInitialSceneIdentifier.
    std::shared_ptr<UIViewController> instantiateInitialViewController() const
    {
        return StoryboardRegistry::shared().instantiate(m_name, kInitialSceneIdentifier);
    }
    static constexpr const char* kInitialSceneIdentifier = "";

private:
    explicit UIStoryboard(std::string name)
        : m_name(std::move(name))
    {
    }
    std::string m_name;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::StoryboardRegistry;
using platform::UIStoryboard;
using platform::UIStoryboardSegue;
using platform::UIStoryboardSegueKind;
}
