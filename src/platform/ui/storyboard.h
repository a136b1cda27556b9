#pragma once

#include "platform/ui/view_controller.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace sprout::platform {

// A scene that is not built yet: it records every value set on it, so the
// code that opens it can be tested before the screen exists.
class PlaceholderViewController : public UIViewController {
public:
    PlaceholderViewController(std::string storyboard, std::string identifier);
    std::string className() const override { return "PlaceholderViewController"; }
};

// Scenes by (storyboard name, scene identifier). Screens register a factory
// at start-up; instantiating a scene nobody registered gives a placeholder.
// Every controller made here knows its storyboard and identifier.
class StoryboardRegistry {
public:
    using Factory = std::function<std::shared_ptr<UIViewController>()>;

    static StoryboardRegistry& shared();

    void registerScene(const std::string& storyboard, const std::string& identifier, Factory factory);
    void unregisterScene(const std::string& storyboard, const std::string& identifier);
    bool hasScene(const std::string& storyboard, const std::string& identifier) const;
    std::shared_ptr<UIViewController> instantiate(const std::string& storyboard, const std::string& identifier) const;

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::map<std::pair<std::string, std::string>, Factory> m_factories;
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

private:
    explicit UIStoryboard(std::string name)
        : m_name(std::move(name))
    {
    }
    std::string m_name;
};

}
