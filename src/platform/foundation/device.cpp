/*
 * Answers what machine the program runs on: model, system, names, vendor identifier and IPv4
 * addresses. Each getter first looks for a replacement set by a test and asks the system only when
 * there is none. Replacements are nested optionals: the outer one says whether a test set the
 * fact, the inner one whether the fact has a value. One mutex guards the replacements and the
 * cached vendor identifier.
 */
#include "platform/foundation/device.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/uuid.h"

#include <algorithm>
#include <array>
#include <regex>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace sprout::platform {

namespace {

// Every IPv4 address of the machine, in the order the system lists them.
std::vector<InterfaceAddress> ipv4Addresses()
{
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    // A failed query looks the same as a machine without addresses.
    if (::getifaddrs(&list) != 0)
        return out;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // The system may list an interface with no address at all, so the pointer is tested before
        // its family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name)
            continue;
        std::array<char, INET_ADDRSTRLEN> text {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size()))
            out.push_back({ entry->ifa_name, text.data() });
    }
    ::freeifaddrs(list);
    return out;
}

// Maps a phone's interface name to the prefixes of similar interfaces elsewhere, so "en0" also
// covers "eth0" and "wlan0". An unknown name gives no prefixes and can then be matched exactly or
// not at all.
std::vector<std::string_view> prefixesStandingFor(std::string_view phoneInterface)
{
    if (phoneInterface == "en0")
        return { "en", "eth", "wl" };
    if (phoneInterface == "utun0")
        return { "utun", "tun", "wg" };
    if (phoneInterface == "pdp_ip0")
        return { "wwan", "ppp" };
    return {};
}

utsname systemInfo()
{
    // Zeroed first, so the fields read as empty texts if the call fails.
    utsname info {};
    ::uname(&info);
    return info;
}

bool looksLikeUuid(const std::string& text)
{
    // Built once, as compiling a regex is costly. The whole text must match, and lower-case digits
    // do not.
    static const std::regex kShape("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    return std::regex_match(text, kShape);
}

}

std::optional<std::string> chooseIPv4Address(const std::vector<InterfaceAddress>& addresses, std::string_view interfaceName)
{
    std::optional<std::string> found;
    for (const InterfaceAddress& entry : addresses) {
        // No early exit: when an interface has several addresses, the last one listed wins.
        if (entry.interface == interfaceName)
            found = entry.address;
    }
    if (found)
        return found;

    // The first interface of the kind stands in; its last address counts, as
    // for an interface named exactly.
    std::optional<std::string> standIn;
    for (const InterfaceAddress& entry : addresses) {
        bool ofKind = std::ranges::any_of(prefixesStandingFor(interfaceName),
                                          [&entry](std::string_view prefix) { return entry.interface.starts_with(prefix); });
        if (!ofKind)
            continue;
        // Fixes the choice on the first matching interface. With eth0 at A, wlan0 at B and eth0 at
        // C, asking for "en0" gives C: wlan0 is of the kind but is passed over.
        if (!standIn)
            standIn = entry.interface;
        if (entry.interface == *standIn)
            found = entry.address;
    }
    return found;
}

Device& Device::current()
{
    static Device device;
    return device;
}

std::string Device::modelIdentifier() const
{
    // A fact replaced by "no value" reads as an empty text here.
    if (auto replaced = overrideOf(DeviceFact::ModelIdentifier))
        return replaced->value_or("");
    return systemInfo().machine;
}

std::string Device::systemName() const
{
    if (auto replaced = overrideOf(DeviceFact::SystemName))
        return replaced->value_or("");
    return systemInfo().sysname;
}

std::string Device::systemVersion() const
{
    if (auto replaced = overrideOf(DeviceFact::SystemVersion))
        return replaced->value_or("");
    std::string release = systemInfo().release;
    // Keeps the leading digits and dots: "6.8.0-45-generic" becomes "6.8.0". When nothing else
    // follows, end is npos and the whole text stays.
    size_t end = release.find_first_not_of("0123456789.");
    return release.substr(0, end);
}

std::string Device::name() const
{
    if (auto replaced = overrideOf(DeviceFact::Name))
        return replaced->value_or("");
    // Goes through hostName, so a replaced HostName shows here too unless Name has its own
    // replacement.
    return hostName().value_or("");
}

std::string Device::identifierForVendor() const
{
    if (auto replaced = overrideOf(DeviceFact::IdentifierForVendor))
        return replaced->value_or("");

    std::filesystem::path path = dataHome() / "identifierForVendor";
    // Held through the read and the write, so two threads asking first cannot create two different
    // identifiers. overrideOf takes the same mutex, which is why it is called before this point.
    std::lock_guard lock(m_mutex);
    // The cache counts only for the path it came from; if dataHome changes, the file there is read
    // instead.
    if (!m_vendorIdentifier.empty() && path == m_vendorPath)
        return m_vendorIdentifier;

    std::string stored = readFileContents(path).value_or("");
    while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r'))
        stored.pop_back();
    // A missing, empty or damaged file ends up here and is replaced by a new identifier.
    if (!looksLikeUuid(stored)) {
        stored = uuidString();
        if (!writeFileAtomically(path, stored + "\n"))
            NSLog("device: cannot keep the vendor identifier in %s; it holds for this run only", path.c_str());
    }
    // Cached even when the write failed, so the identifier stays the same for the rest of the run.
    m_vendorPath = path;
    m_vendorIdentifier = stored;
    return stored;
}

std::optional<std::string> Device::hostName() const
{
    // Returns the inner optional, so a test can also make the host name missing.
    if (auto replaced = overrideOf(DeviceFact::HostName))
        return *replaced;
    // Zero-filled, with the last byte withheld from the call, so the text is terminated even when
    // a long name is cut.
    std::array<char, 256> buffer {};
    if (::gethostname(buffer.data(), buffer.size() - 1) != 0 || buffer[0] == '\0')
        return std::nullopt;
    return std::string(buffer.data());
}

std::optional<std::string> Device::ipv4Address(std::string_view interfaceName) const
{
    {
        // The inner scope frees the lock before the slower system query.
        std::lock_guard lock(m_mutex);
        if (auto it = m_addressOverrides.find(interfaceName); it != m_addressOverrides.end())
            return it->second;
    }
    return chooseIPv4Address(ipv4Addresses(), interfaceName);
}

void Device::setForTesting(DeviceFact fact, std::optional<std::string> value)
{
    std::lock_guard lock(m_mutex);
    m_overrides.insert_or_assign(fact, std::move(value));
}

void Device::setIPv4AddressForTesting(std::string_view interfaceName, std::optional<std::string> address)
{
    std::lock_guard lock(m_mutex);
    m_addressOverrides.insert_or_assign(std::string(interfaceName), std::move(address));
}

void Device::resetForTesting()
{
    std::lock_guard lock(m_mutex);
    m_overrides.clear();
    m_addressOverrides.clear();
    // Drops the cached copy but not the file, so the next call reads the stored identifier again.
    m_vendorIdentifier.clear();
}

std::optional<std::optional<std::string>> Device::overrideOf(DeviceFact fact) const
{
    std::lock_guard lock(m_mutex);
    // Wraps the stored optional in an outer one that is set even if the stored one is empty, which
    // keeps "replaced by nothing" apart from "not replaced".
    if (auto it = m_overrides.find(fact); it != m_overrides.end())
        return it->second;
    return std::nullopt;
}

}
