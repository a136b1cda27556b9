#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sprout {

// Device identity and a few device questions. Any thread.
class QorDeviceManager {
public:
    static QorDeviceManager& sharedInstance();

    QorDeviceManager() = default;
    QorDeviceManager(const QorDeviceManager&) = delete;
    QorDeviceManager& operator=(const QorDeviceManager&) = delete;

    // The device serial: the upper-case MD5 of user + device identifier +
    // device type, laid out as 8-4-4-4-12 characters joined by "-". The
    // device identifier is the vendor identifier, else the "en0" link
    // address, else a fresh random identifier, so that no two installations
    // share a serial (callers keep the serial once made).
    std::string createSerialNumberForUser(std::string_view user, std::string_view deviceType) const;
    std::string createSerialNumber() const;

    // The hardware model identifier.
    std::string deviceModel() const;
    // 32 lower-case hexadecimal digits of the MD5 of the UTF-8 bytes.
    static std::string md5(std::string_view text);
    // The link-layer address of "en0" (the first Ethernet or wireless
    // interface here) as upper-case pairs joined by ":", "" when missing.
    std::string getMacAddress() const;
    // The IPv4 address of the VPN, else the Wi-Fi, else the cellular
    // interface; "" when none has one.
    std::string currentNetworkIp() const;
    std::string cpuDescription() const { return {}; }
    std::uint32_t cpuCores() const;
    // The processor's maximum frequency in hertz, 0 when unknown.
    std::uint64_t cpuFreq() const;
    // The system version read as a number ("6.1.0" gives 6.1).
    float OSVersion() const;
    // The application's build version.
    std::string buildNumber() const;
    // Deletes everything in the Documents directory; errors are ignored.
    void emptyDocumentsDirectory() const;
};

}
