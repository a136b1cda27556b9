/*
 * Derives a device serial from identifiers and answers questions about the hardware, the network
 * and the Documents folder. The serial takes the first identifier that is not empty, hashes it
 * with the user and device type and cuts the digest into groups. The link address and processor
 * frequency are read from Linux sysfs, where a missing file gives an empty text or zero rather
 * than an error. The class holds no state, so its calls need no order.
 */
#include "core/helpers/qor_device_manager.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/device.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/uuid.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace sprout {

namespace {

// Accepts names such as "enp3s0", "eth0" and "wlan0", and leaves out "lo".
bool isEthernetOrWireless(const std::string& name)
{
    return name.starts_with("en") || name.starts_with("eth") || name.starts_with("wl");
}

// A file that cannot be opened leaves the line empty; nothing is thrown.
std::string readFirstLine(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}

QorDeviceManager& QorDeviceManager::sharedInstance()
{
    static QorDeviceManager manager;
    return manager;
}

std::string QorDeviceManager::createSerialNumberForUser(std::string_view user, std::string_view deviceType) const
{
    std::string device = platform::Device::current().identifierForVendor();
    if (device.empty())
        device = getMacAddress();
    // Without either every installation would share the digest of the two
    // texts alone; a random identifier keeps serials apart.
    if (device.empty())
        device = platform::uuidString();
    platform::NSLog("Device uuid = %s", device.c_str());

    std::string input;
    // The order user, device, type is part of the serial: changing it would give the same device a
    // new one.
    input.append(user).append(device).append(deviceType);
    std::string digest = md5(input);
    std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return std::toupper(c); });

    std::string serial;
    size_t at = 0;
    // The lengths add up to the digest's 32 digits; the groups start at 0, 8, 12, 16 and 20.
    for (size_t length : { 8u, 4u, 4u, 4u, 12u }) {
        if (!serial.empty())
            serial += '-';
        serial += digest.substr(at, length);
        at += length;
    }
    return serial;
}

std::string QorDeviceManager::createSerialNumber() const
{
    return createSerialNumberForUser("", "");
}

std::string QorDeviceManager::deviceModel() const
{
    return platform::Device::current().modelIdentifier();
}

std::string QorDeviceManager::md5(std::string_view text)
{
    return platform::md5Hex(text);
}

std::string QorDeviceManager::getMacAddress() const
{
    std::error_code error;
    std::vector<std::string> names;
    // With the error code, a directory that cannot be opened yields no names instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", error)) {
        std::string name = entry.path().filename().string();
        if (isEthernetOrWireless(name))
            names.push_back(name);
    }
    if (names.empty())
        return {};
    // Directory order is unspecified; sorting makes repeated calls pick the same interface, "eth0"
    // before "wlan0".
    std::sort(names.begin(), names.end());
    std::string address = readFirstLine(std::filesystem::path("/sys/class/net") / names.front() / "address");
    std::transform(address.begin(), address.end(), address.begin(), [](unsigned char c) { return std::toupper(c); });
    return address;
}

std::string QorDeviceManager::currentNetworkIp() const
{
    auto& device = platform::Device::current();
    // The order is the preference: the first interface with an address wins.
    for (const char* interface : { "utun0", "en0", "pdp_ip0" }) {
        if (auto address = device.ipv4Address(interface))
            return *address;
    }
    return {};
}

std::uint32_t QorDeviceManager::cpuCores() const
{
    // The standard library may answer 0 when the count is unknown.
    return std::thread::hardware_concurrency();
}

std::uint64_t QorDeviceManager::cpuFreq() const
{
    std::string kilohertz = readFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    // The file holds kilohertz: "2400000" gives 2400000000. An empty text parses as 0 and stays 0.
    return std::strtoull(kilohertz.c_str(), nullptr, 10) * 1000;
}

float QorDeviceManager::OSVersion() const
{
    return std::strtof(platform::Device::current().systemVersion().c_str(), nullptr);
}

std::string QorDeviceManager::buildNumber() const
{
    return SPROUT_VERSION;
}

void QorDeviceManager::emptyDocumentsDirectory() const
{
    std::error_code error;
    // The paths are collected first, because deleting entries during the iteration would make what
    // the iterator sees unspecified.
    std::vector<std::filesystem::path> items;
    for (const auto& entry : std::filesystem::directory_iterator(platform::documentsDirectory(), error))
        items.push_back(entry.path());
    for (const auto& item : items)
        std::filesystem::remove_all(item, error);
}

}
