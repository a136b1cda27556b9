/*
 * Keeps registrations in one list and calls the matching handlers in turn on the posting thread. A
 * post copies the matching entries under m_mutex and runs them unlocked, so a handler can post,
 * add or remove without deadlock. Removal erases the entry and also clears its active flag, which
 * a post already under way checks before each call.
 */
#include "platform/foundation/notification_center.h"

#include <atomic>

namespace sprout::platform {

struct NotificationCenter::Observer {
    const void* owner;
    std::string name;
    Handler handler;
    // Atomic because posts read it without holding m_mutex.
    std::atomic<bool> active { true };
};

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(const void* owner, std::string name, Handler handler)
{
    // Calling an empty std::function would throw in the middle of a post.
    if (!handler)
        return;
    auto observer = std::make_shared<Observer>();
    observer->owner = owner;
    observer->name = std::move(name);
    observer->handler = std::move(handler);
    std::lock_guard lock(m_mutex);
    m_observers.push_back(std::move(observer));
}

template <typename Match>
void NotificationCenter::deactivate(Match match)
{
    std::vector<std::shared_ptr<Observer>> removed;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& observer) {
            if (!match(*observer))
                return false;
            observer->active = false;
            removed.push_back(observer);
            return true;
        });
    }
    // Handlers are released outside the lock: their captures may remove
    // observers of their own when destroyed.
}

void NotificationCenter::removeObserver(const void* owner)
{
    deactivate([&](const Observer& observer) { return observer.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, std::string_view name)
{
    deactivate([&](const Observer& observer) { return observer.owner == owner && observer.name == name; });
}

void NotificationCenter::postNotification(const Notification& notification)
{
    // Shared ownership keeps a handler alive while it runs, even if it removes its own
    // registration.
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& observer : m_observers) {
            if (observer->name.empty() || observer->name == notification.name)
                matching.push_back(observer);
        }
    }
    // If A, B and C match and A removes B, B is still in this copy but inactive, so only A and C
    // run.
    for (const auto& observer : matching) {
        if (observer->active)
            observer->handler(notification);
    }
}

void NotificationCenter::postNotificationName(std::string name, std::any object, UserInfo userInfo)
{
    postNotification(Notification { std::move(name), std::move(object), std::move(userInfo) });
}

}
