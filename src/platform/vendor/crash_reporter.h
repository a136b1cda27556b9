#pragma once

#include "platform/vendor/vendor_call_log.h"

#include <string>

namespace sprout::platform {

// The crash-report client. The stand-in keeps the user identifier that a
// report would carry and logs every call. Thread-safe.
class CrashReporter {
public:
    static CrashReporter& shared();

    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    void start(const std::string& appId);
    void setUserIdentifier(const std::string& identifier);
    std::string userIdentifier() const;

    VendorCallLog& callLog() { return m_log; }
    void reset();

private:
    CrashReporter() = default;

    VendorCallLog m_log;
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::string m_userIdentifier;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::CrashReporter;
}
