/*
 * Acts as a push service client inside the process: it remembers the alias, tags and device token
 * it was given and hands simulated service events to registered handlers. State sits behind one
 * mutex, while the call log locks itself and is written outside that mutex. The service side
 * enters through the report and deliver methods, which copy the matching handler under the lock,
 * log, and then call it with the lock released. Handlers therefore have to be set before an event
 * is reported, since events are logged but not queued for later.
 */
#include "platform/vendor/push_client.h"

namespace sprout::platform {

PushClient& PushClient::shared()
{
    // Created on first use and not deleted, so the reference stays valid even while other static
    // objects are being destroyed at exit.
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
        // Only the alias bound now can be cleared: after binding "b", unbinding "a" leaves "b" in
        // place, though the log still gets its line.
        if (m_alias == alias)
            m_alias.reset();
    }
    m_log.add("unbindAlias:" + alias);
}

bool PushClient::setTags(const std::vector<std::string>& tags)
{
    std::string line = "setTags:";
    // The comma goes before every tag but the first: {"a","b"} gives "setTags:a,b" and an empty
    // list gives "setTags:".
    for (size_t i = 0; i < tags.size(); ++i)
        line += (i ? "," : "") + tags[i];
    m_log.add(line);
    std::lock_guard lock(m_mutex);
    // A refused call is already in the log, but the tags accepted earlier stay as they were.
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
    // The copy lets the handler run without m_mutex held. The mutex is not recursive, so a handler
    // that calls back into this client, for example to bind an alias, would otherwise deadlock.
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

void PushClient::setOnPayload(std::function<void(const Payload&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_onPayload = std::move(handler);
}

void PushClient::deliverPayload(const Payload& payload)
{
    std::function<void(const Payload&)> handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_onPayload;
    }
    m_log.add("payload:" + payload.taskId + "," + payload.messageId);
    if (handler)
        handler(payload);
}

void PushClient::setOnError(std::function<void(const std::string&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_onError = std::move(handler);
}

void PushClient::reportError(const std::string& description)
{
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_onError;
    }
    m_log.add("error:" + description);
    if (handler)
        handler(description);
}

void PushClient::sendFeedbackMessage(int actionId, const std::string& taskId, const std::string& messageId)
{
    m_log.add("sendFeedbackMessage:" + std::to_string(actionId) + "," + taskId + "," + messageId);
}

void PushClient::registerDeviceToken(const std::string& token)
{
    {
        std::lock_guard lock(m_mutex);
        m_deviceToken = token;
    }
    m_log.add("registerDeviceToken:" + token);
}

std::optional<std::string> PushClient::deviceToken() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceToken;
}

void PushClient::runBackgroundEnable(bool enable)
{
    m_log.add(std::string("runBackgroundEnable:") + (enable ? "1" : "0"));
}

void PushClient::resume()
{
    m_log.add("resume");
}

void PushClient::reset()
{
    m_log.clear();
    // Taken after the log was cleared, as the log has its own lock. Handlers are dropped too, so
    // they must be set again before the next event.
    std::lock_guard lock(m_mutex);
    m_alias.reset();
    m_tags.clear();
    m_acceptsTags = true;
    m_onClientId = nullptr;
    m_onPayload = nullptr;
    m_onError = nullptr;
    m_deviceToken.reset();
}

}
