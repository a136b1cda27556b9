/*
 * Maps pairs of storyboard and identifier to scene factories and segues, and makes controllers
 * from them. Registrations fill the maps under one mutex; instantiate() takes a factory out under
 * it, runs the factory after release and falls back to a placeholder. Whether placeholders may
 * appear is a separate process-wide flag that refusesToShow() consults. instantiate() does not
 * look at that flag, so its callers still receive placeholders while these are kept off the
 * screen.
 */
#include "platform/ui/storyboard.h"

#include "platform/foundation/log.h"
#include "platform/ui/navigation_controller.h"

#include <atomic>

namespace sprout::platform {

PlaceholderViewController::PlaceholderViewController(std::string storyboard, std::string identifier)
{
    setStoryboardIdentity(std::move(storyboard), std::move(identifier));
}

namespace {

// Atomic because it is read and set without the registry's mutex.
std::atomic<bool> gPlaceholdersShown { true };

}

void PlaceholderViewController::setShownOnScreen(bool shown)
{
    gPlaceholdersShown = shown;
}

bool PlaceholderViewController::isShownOnScreen()
{
    return gPlaceholdersShown;
}

bool PlaceholderViewController::refusesToShow(const UIViewController& controller)
{
    if (gPlaceholdersShown)
        return false;
    const PlaceholderViewController* placeholder = dynamic_cast<const PlaceholderViewController*>(&controller);
    if (!placeholder) {
        // One placeholder anywhere in the stack refuses the whole stack, and the first one found
        // is named in the log. Only the stack's own controllers are tested, not those of a stack
        // inside it. After a pass without a match the pointer is null again.
        if (const auto* stack = dynamic_cast<const UINavigationController*>(&controller)) {
            for (const auto& inner : stack->viewControllers())
                if ((placeholder = dynamic_cast<const PlaceholderViewController*>(inner.get())))
                    break;
        }
    }
    if (!placeholder)
        return false;
    const std::string& storyboard = placeholder->storyboardName();
    logLine("screens: nothing is registered as " + (storyboard.empty() ? std::string() : storyboard + "/")
            + placeholder->storyboardIdentifier() + "; it is not shown");
    return true;
}

StoryboardRegistry& StoryboardRegistry::shared()
{
    static StoryboardRegistry registry;
    return registry;
}

bool StoryboardRegistry::registerScene(const std::string& storyboard, const std::string& identifier, Factory factory)
{
    std::lock_guard lock(m_mutex);
    // try_emplace leaves a taken key untouched and reports false, so the first factory survives.
    if (!m_factories.try_emplace({ storyboard, identifier }, std::move(factory)).second) {
        m_refused.push_back("scene " + storyboard + "/" + identifier);
        logLine("storyboard: scene " + storyboard + "/" + identifier + " is registered twice; the second is refused");
        return false;
    }
    return true;
}

void StoryboardRegistry::replaceScene(const std::string& storyboard, const std::string& identifier, Factory factory)
{
    std::lock_guard lock(m_mutex);
    m_factories[{ storyboard, identifier }] = std::move(factory);
}

void StoryboardRegistry::unregisterScene(const std::string& storyboard, const std::string& identifier)
{
    std::lock_guard lock(m_mutex);
    m_factories.erase({ storyboard, identifier });
}

bool StoryboardRegistry::hasScene(const std::string& storyboard, const std::string& identifier) const
{
    std::lock_guard lock(m_mutex);
    return m_factories.count({ storyboard, identifier }) != 0;
}

std::vector<std::pair<std::string, std::string>> StoryboardRegistry::scenes() const
{
    // The keys come out sorted by storyboard, then by identifier, as the map holds them, not in
    // the order of registration.
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& [key, factory] : m_factories)
        keys.push_back(key);
    return keys;
}

std::shared_ptr<UIViewController> StoryboardRegistry::instantiate(const std::string& storyboard, const std::string& identifier) const
{
    // A copy, so the factory can still run if another thread replaces or unregisters the scene
    // meanwhile.
    Factory factory;
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_factories.find({ storyboard, identifier }); it != m_factories.end())
            factory = it->second;
    }
    // The factory runs unlocked: it may register or instantiate other scenes.
    std::shared_ptr<UIViewController> controller = factory ? factory() : nullptr;
    // An unknown key, an empty factory and a factory that returned null all end here, so
    // hasScene() can be true for a scene that still gives a placeholder.
    if (!controller)
        controller = std::make_shared<PlaceholderViewController>(storyboard, identifier);
    // A controller that already has an identifier keeps its identity; one without gets the key it
    // was asked for by. A placeholder for the initial scene has an empty identifier, so it is
    // merely given the same identity twice.
    if (controller->storyboardIdentifier().empty())
        controller->setStoryboardIdentity(storyboard, identifier);
    return controller;
}

bool StoryboardRegistry::registerSegue(const std::string& storyboard, const std::string& identifier, Segue segue)
{
    // Segues have their own map, so a scene and a segue may share a key without a refusal.
    std::lock_guard lock(m_mutex);
    if (!m_segues.try_emplace({ storyboard, identifier }, std::move(segue)).second) {
        m_refused.push_back("segue " + storyboard + "/" + identifier);
        logLine("storyboard: segue " + storyboard + "/" + identifier + " is registered twice; the second is refused");
        return false;
    }
    return true;
}

std::vector<StoryboardRegistry::SegueEntry> StoryboardRegistry::segues() const
{
    std::lock_guard lock(m_mutex);
    std::vector<SegueEntry> entries;
    for (const auto& [key, segue] : m_segues)
        entries.push_back({ key.first, key.second, segue });
    return entries;
}

std::vector<std::string> StoryboardRegistry::refusedRegistrations() const
{
    std::lock_guard lock(m_mutex);
    return m_refused;
}

void StoryboardRegistry::clearRefusedRegistrations()
{
    std::lock_guard lock(m_mutex);
    m_refused.clear();
}

void StoryboardRegistry::reset()
{
    // One lock covers all three, so no other thread sees a half-emptied registry. The placeholder
    // flag is not reset here.
    std::lock_guard lock(m_mutex);
    m_factories.clear();
    m_segues.clear();
    m_refused.clear();
}

std::optional<StoryboardRegistry::Segue> StoryboardRegistry::segue(const std::string& storyboard, const std::string& identifier) const
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_segues.find({ storyboard, identifier }); it != m_segues.end())
        return it->second;
    return std::nullopt;
}

}
