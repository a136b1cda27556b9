#include "platform/vendor/push_client.h"

namespace sprout::platform {

PushClient& PushClient::shared()
{
    static PushClient* s_instance = new PushClient();
    return *s_instance;
}

void PushClient::start(const std::string& appId, const std::string&, const std::string&)
{
    // The credentials never reach the log.
    m_log.add("start:" + appId);
}

void PushClient::bindAlias(const std::string& alias)
{
    {
        std::lock_guard lock(m_mutex);
        m_alias = alias;
    }
    m_log.add("bindAlias:" + alias);
}

void PushClient::unbindAlias(const std::string& alias)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_alias == alias)
            m_alias.reset();
    }
    m_log.add("unbindAlias:" + alias);
}

bool PushClient::setTags(const std::vector<std::string>& tags)
{
    std::string line = "setTags:";
    for (size_t i = 0; i < tags.size(); ++i)
        line += (i ? "," : "") + tags[i];
    m_log.add(line);
    std::lock_guard lock(m_mutex);
    if (!m_acceptsTags)
        return false;
    m_tags = tags;
    return true;
}

std::optional<std::string> PushClient::boundAlias() const
{
    std::lock_guard lock(m_mutex);
    return m_alias;
}

std::vector<std::string> PushClient::tags() const
{
    std::lock_guard lock(m_mutex);
    return m_tags;
}

void PushClient::setOnClientId(std::function<void(const std::string&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_onClientId = std::move(handler);
}

void PushClient::reportClientId(const std::string& clientId)
{
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_onClientId;
    }
    m_log.add("clientId:" + clientId);
    if (handler)
        handler(clientId);
}

void PushClient::setAcceptsTags(bool accepts)
{
    std::lock_guard lock(m_mutex);
    m_acceptsTags = accepts;
}

void PushClient::reset()
{
    m_log.clear();
    std::lock_guard lock(m_mutex);
    m_alias.reset();
    m_tags.clear();
    m_acceptsTags = true;
    m_onClientId = nullptr;
}

}
