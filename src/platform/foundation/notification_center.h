#pragma once

#include <nlohmann/json.hpp>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

using UserInfo = std::map<std::string, nlohmann::json>;

struct Notification {
    std::string name;
    // The sender or a value it hands along (often a std::shared_ptr).
    std::any object;
    UserInfo userInfo;
};

// In-process notifications by name. Delivery is synchronous, on the posting
// thread, in the order the observers were added. An observer may add or
// remove observers (itself included) while a notification is delivered: one
// removed before its turn is skipped, one added is not called for the
// notification under way. Removal from another thread cannot stop a call
// that has already begun.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Calls the handler for every notification of that name, or of every
    // name when the name is empty. The owner (usually the observer's `this`)
    // identifies the registration for removeObserver and is never
    // dereferenced; the handler should hold its object weakly.
    void addObserver(const void* owner, std::string name, Handler handler);
    // Removes every registration of the owner.
    void removeObserver(const void* owner);
    // Removes the owner's registrations for that name.
    void removeObserver(const void* owner, std::string_view name);

    void postNotification(const Notification& notification);
    void postNotificationName(std::string name, std::any object = {}, UserInfo userInfo = {});

private:
    struct Observer;
    template <typename Match>
    void deactivate(Match match);

    // guarded by m_mutex
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Observer>> m_observers;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::Notification;
using platform::NotificationCenter;
}
