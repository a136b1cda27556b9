/*
 * Keeps the privacy answers in memory and hands microphone requests their result, at once or
 * later. With an undetermined status a request waits in a list; answerPendingRecordRequests()
 * records the answer, empties the list and runs the completions. One mutex guards the statuses,
 * the list, the notification bits and the log, and completions run only after it is released.
 */
#include "platform/foundation/permissions.h"

namespace sprout::platform {

Permissions& Permissions::shared()
{
    static Permissions permissions;
    return permissions;
}

AuthorizationStatus Permissions::authorizationStatus(PermissionKind kind) const
{
    std::lock_guard lock(m_mutex);
    m_log.push_back(kind);
    auto found = m_statuses.find(kind);
    return found == m_statuses.end() ? AuthorizationStatus::NotDetermined : found->second;
}

// Changes later answers only: microphone requests already waiting stay in the list until
// answerPendingRecordRequests().
void Permissions::setAuthorizationStatus(PermissionKind kind, AuthorizationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_statuses[kind] = status;
}

void Permissions::requestRecordPermission(RecordCompletion completion)
{
    AuthorizationStatus status;
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(PermissionKind::Microphone);
        auto found = m_statuses.find(PermissionKind::Microphone);
        status = found == m_statuses.end() ? AuthorizationStatus::NotDetermined : found->second;
        if (status == AuthorizationStatus::NotDetermined) {
            m_pendingRecord.push_back(std::move(completion));
            return;
        }
    }
    // Called outside the lock: the completion may ask again.
    if (completion)
        completion(status == AuthorizationStatus::Authorized);
}

void Permissions::answerPendingRecordRequests(bool granted)
{
    std::vector<RecordCompletion> pending;
    {
        std::lock_guard lock(m_mutex);
        m_statuses[PermissionKind::Microphone] = granted ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
        // Swapped out with the status already set: a completion that asks again finds the answer
        // and does not touch the list being walked. A second call finds the list empty, so no
        // request is answered twice.
        pending.swap(m_pendingRecord);
    }
    for (auto& completion : pending) {
        if (completion)
            completion(granted);
    }
}

std::size_t Permissions::pendingRecordRequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingRecord.size();
}

unsigned Permissions::enabledNotificationTypes() const
{
    std::lock_guard lock(m_mutex);
    return m_notificationTypes;
}

void Permissions::setEnabledNotificationTypes(unsigned types)
{
    std::lock_guard lock(m_mutex);
    m_notificationTypes = types;
}

std::vector<PermissionKind> Permissions::callLog() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void Permissions::clearCallLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

}
