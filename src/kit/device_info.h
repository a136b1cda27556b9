#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// The one-line description of the device and the installation sent with
// feedback and customer-service messages:
// "平台:IOS, 设备:<model>, 版本:<system>, App版本:<app>, CID: <push id>".
struct UIDeviceInfo {
    // Made on the first call in the process and the same text afterwards,
    // from any thread. A push client id still missing at that first call
    // reads "(null)" for the rest of the process.
    static std::string deviceInfo();
    // Forgets the text, so the next call makes it again: a test leaves
    // nothing for the next one in the same process.
    static void resetForTesting();

    // The model name of this machine's identifier, "" when unknown.
    static std::string deviceName();
    // The model name for a machine identifier (exact, case-sensitive).
    static std::string modelNameForMachine(std::string_view machine);

    // Where the push client id comes from; the service layer sets it at
    // start-up. Unset, the id is missing.
    static void setPushClientIdSource(std::function<std::optional<std::string>()> source);
    static bool hasPushClientIdSource();
};

}
