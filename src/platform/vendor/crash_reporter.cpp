/*
 * Keeps the latest user identifier under a mutex and writes starts and identifier changes to a
 * call log.
 */
#include "platform/vendor/crash_reporter.h"

namespace sprout::platform {

CrashReporter& CrashReporter::shared()
{
    static CrashReporter* s_instance = new CrashReporter();
    return *s_instance;
}

void CrashReporter::start(const std::string& appId)
{
    m_log.add("start:" + appId);
}

void CrashReporter::setUserIdentifier(const std::string& identifier)
{
    {
        // The inner scope releases the mutex before the log is written, so the two are not held
        // together.
        std::lock_guard lock(m_mutex);
        m_userIdentifier = identifier;
    }
    m_log.add("setUserIdentifier:" + identifier);
}

std::string CrashReporter::userIdentifier() const
{
    std::lock_guard lock(m_mutex);
    return m_userIdentifier;
}

void CrashReporter::reset()
{
    m_log.clear();
    std::lock_guard lock(m_mutex);
    m_userIdentifier.clear();
}

}
