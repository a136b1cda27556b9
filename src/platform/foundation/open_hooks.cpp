#include "platform/foundation/open_hooks.h"

#include <algorithm>
#include <cstring>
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
    // Never destroyed: a declaration may come from any unit's static
    // initialiser, and there is nothing to release at exit.
    static OpenHooks* hooks = new OpenHooks;
    return *hooks;
}

bool OpenHooks::add(const char* name, bool (*isSet)())
{
    std::lock_guard lock(openHooksMutex());
    if (m_hooks.empty())
        m_hooks.reserve(32);
    m_hooks.push_back({ name, isSet });
    return true;
}

std::vector<OpenHooks::Hook> OpenHooks::hooks() const
{
    std::vector<Hook> hooks;
    {
        std::lock_guard lock(openHooksMutex());
        hooks = m_hooks;
    }
    std::sort(hooks.begin(), hooks.end(), [](const Hook& a, const Hook& b) { return std::strcmp(a.name, b.name) < 0; });
    return hooks;
}

std::vector<std::string> OpenHooks::names() const
{
    std::vector<std::string> names;
    for (const auto& hook : hooks())
        names.emplace_back(hook.name);
    return names;
}

std::vector<std::string> OpenHooks::unset() const
{
    // The checks run unlocked: they take the hook holders' own locks.
    std::vector<std::string> unset;
    for (const auto& hook : hooks())
        if (!hook.isSet())
            unset.emplace_back(hook.name);
    return unset;
}

}
