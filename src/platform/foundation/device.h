#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

enum class DeviceFact {
    ModelIdentifier,
    SystemName,
    SystemVersion,
    Name,
    IdentifierForVendor,
    HostName,
};

struct InterfaceAddress {
    std::string interface;
    std::string address;
};

// The IPv4 address of the named interface among the machine's addresses (in
// the order the system lists them), by the rule of Device::ipv4Address.
std::optional<std::string> chooseIPv4Address(const std::vector<InterfaceAddress>& addresses, std::string_view interfaceName);

// Facts about the machine the application runs on, as a phone's system
// reports them about itself. Every fact can be replaced by a test. Every
// method may be called from any thread.
class Device {
public:
    static Device& current();

    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The hardware model identifier: the machine field of uname ("x86_64",
    // "aarch64").
    std::string modelIdentifier() const;
    // The system's name and version: uname's system name ("Linux") and the
    // leading numeric part of its release ("6.1.0" of "6.1.0-18-amd64").
    std::string systemName() const;
    std::string systemVersion() const;
    // The name the user gave the machine: its host name, "" when it has none.
    std::string name() const;
    // A random upper-case UUID made once per installation and kept in the
    // data home ("identifierForVendor", 0600); the same text on every call
    // and after a restart, a new one when the data home is new.
    std::string identifierForVendor() const;
    // The system host name; nullopt when it cannot be read.
    std::optional<std::string> hostName() const;

    // The IPv4 address (dotted text) of the named interface; when the
    // interface has several, the last one listed. A phone's interface name
    // that this machine lacks stands for the first interface of its kind:
    // "en0" for "en*", "eth*" or "wl*", "utun0" for "utun*", "tun*" or "wg*",
    // "pdp_ip0" for "wwan*" or "ppp*". nullopt when there is none.
    std::optional<std::string> ipv4Address(std::string_view interfaceName) const;

    // Replaces a fact until resetForTesting; nullopt makes an optional fact
    // absent and any other fact "".
    void setForTesting(DeviceFact fact, std::optional<std::string> value);
    void setIPv4AddressForTesting(std::string_view interfaceName, std::optional<std::string> address);
    void resetForTesting();

private:
    std::optional<std::optional<std::string>> overrideOf(DeviceFact fact) const;

    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::map<DeviceFact, std::optional<std::string>> m_overrides;
    std::map<std::string, std::optional<std::string>, std::less<>> m_addressOverrides;
    mutable std::filesystem::path m_vendorPath;
    mutable std::string m_vendorIdentifier;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::Device;
using platform::DeviceFact;
}
