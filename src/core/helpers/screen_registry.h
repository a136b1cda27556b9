#pragma once

#include "platform/ui/forward.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// Screens made in code rather than from a storyboard, by class name
// ("TopicPostViewController"). The layer that owns a screen registers its
// factory at start-up, so lower layers can open it without its header. A
// factory receives the arguments its maker takes ({"address": ...} for a web
// page, {"showId": ...} for a show); a screen nobody registered yet comes
// back as a PlaceholderViewController of storyboard "" and identifier the
// class name, holding the arguments as its keyed values. Any thread may
// register; screens are made on the main thread.
//
// Each registration names the argument keys its maker reads. An opener that
// passes a key the maker does not name would open a screen that ignores what
// it was asked to show, so instantiate logs it ("screens: NAME takes no
// argument KEY") and keeps it in untakenArguments(); the composition test
// reads every opener in the code against these names.
class ScreenRegistry {
public:
    using Factory = std::function<platform::UIViewControllerPtr(const nlohmann::json& arguments)>;

    static ScreenRegistry& shared();

    // As with storyboard scenes, a second registration of a class name is
    // refused (and logged); replaceScreen takes a screen over on purpose.
    bool registerScreen(const std::string& className, Factory factory, std::vector<std::string> arguments = {});
    void replaceScreen(const std::string& className, Factory factory, std::vector<std::string> arguments = {});
    std::vector<std::string> refusedRegistrations() const;
    void clearRefusedRegistrations();
    // Forgets every screen and refusal, for tests that compose twice.
    void reset();
    void unregisterScreen(const std::string& className);
    bool hasScreen(const std::string& className) const;
    // Every registered class name, in order.
    std::vector<std::string> classNames() const;
    // The argument keys the maker of a registered screen reads.
    std::optional<std::vector<std::string>> argumentsOf(const std::string& className) const;
    // "NAME KEY" for each key an opener passed that its maker does not read,
    // in the order they came; forgotten by reset().
    std::vector<std::string> untakenArguments() const;

    platform::UIViewControllerPtr instantiate(const std::string& className,
        const nlohmann::json& arguments = nlohmann::json::object()) const;

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    struct Maker {
        Factory factory;
        std::vector<std::string> arguments;
    };
    std::map<std::string, Maker, std::less<>> m_factories;
    std::vector<std::string> m_refused;
    mutable std::vector<std::string> m_untaken;
};

}
