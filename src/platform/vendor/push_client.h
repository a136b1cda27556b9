#pragma once

#include "platform/vendor/vendor_call_log.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

// The push client: a connection of its own to the push service, which
// delivers messages to the installation by alias and by tags. This stand-in
// keeps what it was told and logs every call. Thread-safe.
class PushClient {
public:
    static PushClient& shared();

    PushClient(const PushClient&) = delete;
    PushClient& operator=(const PushClient&) = delete;

    // Starts the client with its credentials; it reports a client id later
    // through onClientId (reportClientId stands for the service's answer).
    void start(const std::string& appId, const std::string& appKey, const std::string& appSecret);
    void bindAlias(const std::string& alias);
    void unbindAlias(const std::string& alias);
    // Whether the service accepted the tags; the stand-in accepts unless told
    // otherwise with setAcceptsTags.
    bool setTags(const std::vector<std::string>& tags);

    // The alias bound now, if any, and the tags last accepted.
    std::optional<std::string> boundAlias() const;
    std::vector<std::string> tags() const;

    // Called with the client id once the service registered the
    // installation. Set by the application shell.
    void setOnClientId(std::function<void(const std::string&)> handler);
    void reportClientId(const std::string& clientId);

    void setAcceptsTags(bool accepts);

    // A transparent message as the service delivers it: its bytes (none for
    // an empty delivery), the task and message ids, and whether it was held
    // while the device was offline. deliverPayload stands for the service;
    // the handler runs on the calling thread.
    struct Payload {
        std::optional<std::string> bytes;
        std::string taskId;
        std::string messageId;
        bool offline { false };
    };
    void setOnPayload(std::function<void(const Payload&)> handler);
    void deliverPayload(const Payload& payload);
    // The client's failures (reportError stands for the service).
    void setOnError(std::function<void(const std::string& description)> handler);
    void reportError(const std::string& description);
    // Tells the service that a message arrived (action, task id, message id).
    void sendFeedbackMessage(int actionId, const std::string& taskId, const std::string& messageId);
    // The device token the service reaches the device by ("" when the
    // system gave none).
    void registerDeviceToken(const std::string& token);
    std::optional<std::string> deviceToken() const;
    // Whether the client keeps its connection while the app is in the
    // background, and its wake-up from a background fetch.
    void runBackgroundEnable(bool enable);
    void resume();
    VendorCallLog& callLog() { return m_log; }
    // Forgets everything (tests).
    void reset();

private:
    PushClient() = default;

    VendorCallLog m_log;
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::optional<std::string> m_alias;
    std::vector<std::string> m_tags;
    bool m_acceptsTags { true };
    std::function<void(const std::string&)> m_onClientId;
    std::function<void(const Payload&)> m_onPayload;
    std::function<void(const std::string&)> m_onError;
    std::optional<std::string> m_deviceToken;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::PushClient;
}
