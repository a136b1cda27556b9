#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace sprout::platform {

// What the user answered for access to a protected resource.
enum class AuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

enum class PermissionKind {
    PhotoLibrary,
    Camera,
    Microphone,
};

// Kinds of notification the user allows, as bits.
enum UserNotificationType : unsigned {
    UserNotificationTypeNone = 0,
    UserNotificationTypeBadge = 1 << 0,
    UserNotificationTypeSound = 1 << 1,
    UserNotificationTypeAlert = 1 << 2,
};

// The system's privacy switches for the photo library, the camera, the
// microphone and notifications. Nothing here asks a real person: statuses
// start undetermined (notifications: none allowed) and tests or scripts set
// them. Every query and request is logged so tests can see what was asked.
// Any thread.
class Permissions {
public:
    using RecordCompletion = std::function<void(bool granted)>;

    static Permissions& shared();

    Permissions() = default;
    Permissions(const Permissions&) = delete;
    Permissions& operator=(const Permissions&) = delete;

    AuthorizationStatus authorizationStatus(PermissionKind kind) const;
    void setAuthorizationStatus(PermissionKind kind, AuthorizationStatus status);

    // Asks for the microphone. An answer the user already gave (authorised,
    // or denied / restricted) reaches the completion before this returns;
    // an undetermined status leaves the request pending until
    // answerPendingRecordRequests.
    void requestRecordPermission(RecordCompletion completion);
    // The user's answer to every pending microphone request: sets the status
    // and calls the completions in order on the calling thread.
    void answerPendingRecordRequests(bool granted);
    std::size_t pendingRecordRequestCount() const;

    // The notification types the user allows (UserNotificationType bits).
    unsigned enabledNotificationTypes() const;
    void setEnabledNotificationTypes(unsigned types);

    // Every status read and request, in order.
    std::vector<PermissionKind> callLog() const;
    void clearCallLog();

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::map<PermissionKind, AuthorizationStatus> m_statuses;
    std::vector<RecordCompletion> m_pendingRecord;
    unsigned m_notificationTypes { UserNotificationTypeNone };
    mutable std::vector<PermissionKind> m_log;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::AuthorizationStatus;
using platform::PermissionKind;
using platform::Permissions;
using platform::UserNotificationTypeAlert;
using platform::UserNotificationTypeBadge;
using platform::UserNotificationTypeNone;
using platform::UserNotificationTypeSound;
}
