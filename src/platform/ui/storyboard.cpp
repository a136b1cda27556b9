#include "platform/ui/storyboard.h"

namespace sprout::platform {

PlaceholderViewController::PlaceholderViewController(std::string storyboard, std::string identifier)
{
    setStoryboardIdentity(std::move(storyboard), std::move(identifier));
}

StoryboardRegistry& StoryboardRegistry::shared()
{
    static StoryboardRegistry registry;
    return registry;
}

void StoryboardRegistry::registerScene(const std::string& storyboard, const std::string& identifier, Factory factory)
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

std::shared_ptr<UIViewController> StoryboardRegistry::instantiate(const std::string& storyboard, const std::string& identifier) const
{
    Factory factory;
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_factories.find({ storyboard, identifier }); it != m_factories.end())
            factory = it->second;
    }
    // The factory runs unlocked: it may register or instantiate other scenes.
    std::shared_ptr<UIViewController> controller = factory ? factory() : nullptr;
    if (!controller)
        controller = std::make_shared<PlaceholderViewController>(storyboard, identifier);
    if (controller->storyboardIdentifier().empty())
        controller->setStoryboardIdentity(storyboard, identifier);
    return controller;
}

void StoryboardRegistry::registerSegue(const std::string& storyboard, const std::string& identifier, Segue segue)
{
    std::lock_guard lock(m_mutex);
    m_segues[{ storyboard, identifier }] = std::move(segue);
}

std::optional<StoryboardRegistry::Segue> StoryboardRegistry::segue(const std::string& storyboard, const std::string& identifier) const
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_segues.find({ storyboard, identifier }); it != m_segues.end())
        return it->second;
    return std::nullopt;
}

}
