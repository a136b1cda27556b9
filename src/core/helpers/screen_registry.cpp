#include "core/helpers/screen_registry.h"

#include "platform/foundation/log.h"
#include "platform/ui/storyboard.h"

namespace sprout {

ScreenRegistry& ScreenRegistry::shared()
{
    static ScreenRegistry registry;
    return registry;
}

bool ScreenRegistry::registerScreen(const std::string& className, Factory factory)
{
    std::lock_guard lock(m_mutex);
    if (!m_factories.try_emplace(className, std::move(factory)).second) {
        m_refused.push_back("screen " + className);
        platform::logLine("screens: " + className + " is registered twice; the second is refused");
        return false;
    }
    return true;
}

void ScreenRegistry::replaceScreen(const std::string& className, Factory factory)
{
    std::lock_guard lock(m_mutex);
    m_factories[className] = std::move(factory);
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
}

void ScreenRegistry::unregisterScreen(const std::string& className)
{
    std::lock_guard lock(m_mutex);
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

platform::UIViewControllerPtr ScreenRegistry::instantiate(const std::string& className, const nlohmann::json& arguments) const
{
    Factory factory;
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_factories.find(className); found != m_factories.end())
            factory = found->second;
    }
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
