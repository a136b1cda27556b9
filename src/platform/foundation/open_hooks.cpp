#include "platform/foundation/open_hooks.h"

#include <algorithm>
#include <mutex>

namespace sprout::platform {

namespace {

// Declarations run during static initialisation, before any thread starts;
// the lock keeps a late declaration (a library loaded later) safe too.
std::mutex& openHooksMutex()
{
    static std::mutex mutex;
    return mutex;
}

}

OpenHooks& OpenHooks::shared()
{
    static OpenHooks hooks;
    return hooks;
}

bool OpenHooks::declare(std::string name, std::function<bool()> isSet)
{
    std::lock_guard lock(openHooksMutex());
    m_hooks.push_back({ std::move(name), std::move(isSet) });
    std::sort(m_hooks.begin(), m_hooks.end(), [](const Hook& a, const Hook& b) { return a.name < b.name; });
    return true;
}

std::vector<std::string> OpenHooks::names() const
{
    std::lock_guard lock(openHooksMutex());
    std::vector<std::string> names;
    for (const auto& hook : m_hooks)
        names.push_back(hook.name);
    return names;
}

std::vector<std::string> OpenHooks::unset() const
{
    std::vector<Hook> hooks;
    {
        std::lock_guard lock(openHooksMutex());
        hooks = m_hooks;
    }
    // The checks run unlocked: they take the hook holders' own locks.
    std::vector<std::string> unset;
    for (const auto& hook : hooks)
        if (!hook.isSet())
            unset.push_back(hook.name);
    return unset;
}

}
