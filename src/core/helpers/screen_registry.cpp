/*
 * Maps class names to screen factories and makes screens from them, with a placeholder when no
 * factory delivers one. Registration stores a factory together with the argument keys it reads;
 * instantiate() looks the entry up, notes the passed keys that are not among them and runs the
 * factory. One mutex guards the map and the lists of refusals and untaken keys, and it is released
 * before a factory runs.
 */
#include "core/helpers/screen_registry.h"

#include "platform/foundation/log.h"
#include "platform/ui/storyboard.h"

#include <algorithm>

namespace sprout {

ScreenRegistry& ScreenRegistry::shared()
{
    static ScreenRegistry registry;
    return registry;
}

bool ScreenRegistry::registerScreen(const std::string& className, Factory factory, std::vector<std::string> arguments)
{
    std::lock_guard lock(m_mutex);
    // try_emplace leaves the first entry untouched when the name is taken, and its flag is then
    // false.
    if (!m_factories.try_emplace(className, Maker { std::move(factory), std::move(arguments) }).second) {
        m_refused.push_back("screen " + className);
        platform::logLine("screens: " + className + " is registered twice; the second is refused");
        return false;
    }
    return true;
}

void ScreenRegistry::replaceScreen(const std::string& className, Factory factory, std::vector<std::string> arguments)
{
    std::lock_guard lock(m_mutex);
    // Also works for a name not registered yet, and records no refusal.
    m_factories[className] = Maker { std::move(factory), std::move(arguments) };
}

std::vector<std::string> ScreenRegistry::refusedRegistrations() const
{
    std::lock_guard lock(m_mutex);
    return m_refused;
}

void ScreenRegistry::clearRefusedRegistrations()
{
    std::lock_guard lock(m_mutex);
    m_refused.clear();
}

void ScreenRegistry::reset()
{
    std::lock_guard lock(m_mutex);
    m_factories.clear();
    m_refused.clear();
    m_untaken.clear();
}

void ScreenRegistry::unregisterScreen(const std::string& className)
{
    std::lock_guard lock(m_mutex);
    // Earlier refusals and untaken keys stay recorded; only the factory entry goes.
    m_factories.erase(className);
}

bool ScreenRegistry::hasScreen(const std::string& className) const
{
    std::lock_guard lock(m_mutex);
    return m_factories.contains(className);
}

std::vector<std::string> ScreenRegistry::classNames() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& [name, factory] : m_factories)
        names.push_back(name);
    return names;
}

std::optional<std::vector<std::string>> ScreenRegistry::argumentsOf(const std::string& className) const
{
    std::lock_guard lock(m_mutex);
    // An empty list means a registered screen that reads no arguments; nullopt means the name is
    // not registered.
    if (auto found = m_factories.find(className); found != m_factories.end())
        return found->second.arguments;
    return std::nullopt;
}

std::vector<std::string> ScreenRegistry::untakenArguments() const
{
    std::lock_guard lock(m_mutex);
    return m_untaken;
}

platform::UIViewControllerPtr ScreenRegistry::instantiate(const std::string& className, const nlohmann::json& arguments) const
{
    // Copied out so that the factory runs without the lock: one that called back into the registry
    // would otherwise block on this non-recursive mutex.
    Factory factory;
    std::vector<std::string> untaken;
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_factories.find(className); found != m_factories.end()) {
            factory = found->second.factory;
            // Only a JSON object has keys to check; other values still reach the factory as they
            // are.
            if (arguments.is_object()) {
                const auto& taken = found->second.arguments;
                for (const auto& [key, value] : arguments.items()) {
                    if (std::find(taken.begin(), taken.end(), key) != taken.end())
                        continue;
                    // Added at every call, so opening a screen twice with the same unread key
                    // records it twice.
                    m_untaken.push_back(className + " " + key);
                    untaken.push_back(key);
                }
            }
        }
    }
    for (const auto& key : untaken)
        platform::logLine("screens: " + className + " takes no argument " + key);
    // An empty std::function would throw when called. It falls through to the placeholder, as does
    // a factory that returns null.
    if (factory) {
        if (auto screen = factory(arguments))
            return screen;
    }
    auto placeholder = std::make_shared<platform::PlaceholderViewController>("", className);
    if (arguments.is_object()) {
        for (const auto& [key, value] : arguments.items())
            placeholder->setValue(key, value);
    }
    return placeholder;
}

}
