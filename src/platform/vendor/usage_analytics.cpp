/*
 * Collects custom events and page views in two separate lists, in arrival order and under one
 * mutex, and hands out copies of them.
 */
#include "platform/vendor/usage_analytics.h"

namespace sprout::platform {

UsageAnalytics& UsageAnalytics::shared()
{
    static UsageAnalytics analytics;
    return analytics;
}

void UsageAnalytics::event(std::string_view eventId, nlohmann::json arguments)
{
    std::lock_guard lock(m_mutex);
    // The id is copied out of the view, so the caller's buffer need not outlive the call.
    m_events.push_back({ std::string(eventId), std::move(arguments) });
}

std::vector<UsageAnalytics::Event> UsageAnalytics::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

void UsageAnalytics::beginLogPageView(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    m_pageViews.push_back({ std::string(name), true });
}

void UsageAnalytics::endLogPageView(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    // An end is an entry of its own, not matched against an earlier begin: opening and leaving
    // "Home" gives two entries, true then false.
    m_pageViews.push_back({ std::string(name), false });
}

std::vector<UsageAnalytics::PageView> UsageAnalytics::pageViews() const
{
    std::lock_guard lock(m_mutex);
    return m_pageViews;
}

void UsageAnalytics::clearEvents()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_pageViews.clear();
}

}
