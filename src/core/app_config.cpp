#include "core/app_config.h"

#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"

#include <mutex>

namespace sprout {

namespace {

bool isHostLabelCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The configured host when it is a host name, else the default. The web host
// also names the database files, so a value such as "../elsewhere" must never
// get through; a rejected value is logged once.
std::string configuredHost(const char* key, const char* fallback)
{
    std::string host = platform::Settings::shared().value(key, fallback);
    if (isHostName(host))
        return host;
    // Never destroyed, like the store that reads the host while the process
    // exits.
    static auto& s_loggedMutex = *new std::mutex;
    static auto& s_lastLogged = *new std::string;
    std::lock_guard lock(s_loggedMutex);
    if (s_lastLogged != host) {
        s_lastLogged = host;
        platform::NSLog("The setting %s is not a host name; %s is used instead.", key, fallback);
    }
    return fallback;
}

}

bool isHostName(std::string_view text)
{
    if (text.empty() || text.size() > 253)
        return false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view label = text.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label) {
            if (!isHostLabelCharacter(c))
                return false;
        }
        start = end + 1;
    }
    return true;
}

std::string webHostName() { return configuredHost(kWebHostKey, kDefaultWebHost); }

std::string apiHostName() { return configuredHost(kApiHostKey, kDefaultApiHost); }

namespace {

// The configured port when it is a number from 1 to 65535, else the default:
// the text goes into every address, where "80/../x" would change the path.
std::string configuredPort(const char* key)
{
    std::string port = platform::Settings::shared().value(key, kDefaultPort);
    const bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
    if (digits && std::stoi(port) >= 1 && std::stoi(port) <= 65535)
        return port;
    platform::NSLog("The setting %s is not a port; %s is used instead.", key, kDefaultPort);
    return kDefaultPort;
}

}

std::string apiPortText() { return configuredPort(kApiPortKey); }

std::string webPortText() { return configuredPort(kWebPortKey); }

}
