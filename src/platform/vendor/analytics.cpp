/*
 * Appends events to a list in memory under a mutex; readers get a copy, so later events or a reset
 * do not change what they hold.
 */
#include "platform/vendor/analytics.h"

namespace sprout::platform {

Analytics& Analytics::shared()
{
    static Analytics* s_instance = new Analytics();
    return *s_instance;
}

void Analytics::event(const std::string& name, const std::vector<std::string>& arguments)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back({ name, arguments });
}

std::vector<Analytics::RecordedEvent> Analytics::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

void Analytics::reset()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

}
