/*
 * Converts bytes to and from Base64 and supplies the texts that identify this device and
 * installation. The serial lives in the keychain and the visitor identifier in the user defaults;
 * both are created by the first getter call that finds none and are read back afterwards. The
 * keychain methods share one query, so that storing, reading and deleting address the same item.
 * The remaining methods read the device or the clock anew on each call and keep nothing.
 */
#include "service/public_util.h"

#include "core/helpers/qor_device_manager.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/device.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cstdint>

namespace sprout {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet at compile time: the entry for a character is its 6-bit value ('A' 0, 'a' 26,
// '0' 52, '/' 63), and -1 marks every byte outside the alphabet. The loop stops at 64 to leave out
// the terminating NUL.
constexpr std::array<int8_t, 256> decodingTable()
{
    std::array<int8_t, 256> table {};
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr auto kDecoding = decodingTable();

constexpr const char* kDeviceSNAttribute = "DeviceSN";
constexpr const char* kVisitorUUIDKey = "VisitorUUIDString";

// Must name the same generic attribute that setDeviceSNToKeyChain writes, or the stored serial is
// no longer found.
platform::KeychainQuery deviceSNQuery()
{
    platform::KeychainQuery query;
    query.generic = kDeviceSNAttribute;
    query.caseInsensitive = true;
    return query;
}

bool isSkipped(unsigned char c)
{
    return c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}

std::string PublicUtil::base64StringFromData(std::string_view data)
{
    return platform::base64Encode(data);
}

std::optional<std::string> PublicUtil::dataFromBase64String(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::string out;
    // Upper bound of the output: three bytes per full group of four characters, plus at most two
    // from a shorter last group.
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80)
            return std::nullopt;
        if (isSkipped(c))
            continue;
        int8_t value = kDecoding[c];
        if (value < 0)
            return std::nullopt;
        // Each character adds 6 bits at the low end, so four make 24 bits, taken out as three
        // bytes from the top. "TWFu" has the values 19, 22, 5, 46 and gives "Man".
        group = group << 6 | static_cast<uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<char>(group >> 16 & 0xFF));
            out.push_back(static_cast<char>(group >> 8 & 0xFF));
            out.push_back(static_cast<char>(group & 0xFF));
            group = 0;
            count = 0;
        }
    }
    // One leftover character holds only 6 bits, too few for a byte. With none left over the bytes
    // are complete, and a text of only "=" or whitespace yields an empty string, not nullopt.
    if (count == 1)
        return std::nullopt;
    // Two characters hold 12 bits: one byte and 4 spare bits, which are dropped. "TQ==" gives 19 *
    // 64 + 16 = 1232, and 1232 >> 4 is 77, "M".
    if (count == 2) {
        out.push_back(static_cast<char>(group >> 4 & 0xFF));
    } else if (count == 3) {
        // Three characters hold 18 bits: two bytes and 2 spare bits, so "TWE=" gives "Ma".
        out.push_back(static_cast<char>(group >> 10 & 0xFF));
        out.push_back(static_cast<char>(group >> 2 & 0xFF));
    }
    return out;
}

bool PublicUtil::setDeviceSNToKeyChain(std::string_view serial)
{
    auto& keychain = platform::Keychain::shared();
    // Clears the old serial so that the add does not meet an existing item. The status is ignored
    // because on first use there is nothing to delete.
    keychain.deleteItem(deviceSNQuery());
    platform::KeychainItem item;
    item.generic = kDeviceSNAttribute;
    item.data.assign(serial.begin(), serial.end());
    platform::OSStatus status = keychain.addItem(item);
    if (status != platform::errSecSuccess) {
        platform::NSLog("Add KeyChain Item Error!!! Error Code:%d", static_cast<int>(status));
        return false;
    }
    platform::NSLog("Add KeyChain Item Success!!!");
    return true;
}

void PublicUtil::deleteDeviceSNFromKeyChain()
{
    platform::OSStatus status = platform::Keychain::shared().deleteItem(deviceSNQuery());
    if (status != platform::errSecSuccess)
        platform::NSLog("delete KeyChain Item Error!!! Error code:%d", static_cast<int>(status));
}

std::optional<std::string> PublicUtil::storedDeviceSN()
{
    std::vector<std::uint8_t> data;
    platform::OSStatus status = platform::Keychain::shared().copyMatching(deviceSNQuery(), &data);
    if (status == platform::errSecItemNotFound) {
        platform::NSLog("get KeyChain Item: %s not found!!!", kDeviceSNAttribute);
        return std::nullopt;
    }
    if (status != platform::errSecSuccess) {
        platform::NSLog("get KeyChain Item Error!!! Error code:%d", static_cast<int>(status));
        return std::nullopt;
    }
    // An item without bytes counts as no serial, so getDeviceSNFromKeyChain makes a new one.
    if (data.empty())
        return std::nullopt;
    return std::string(data.begin(), data.end());
}

std::string PublicUtil::getDeviceSNFromKeyChain()
{
    if (auto stored = storedDeviceSN())
        return *stored;
    // Also reached when the keychain could not be read. The serial is returned even if storing it
    // fails; the next call then finds none and asks the device manager again.
    std::string serial = QorDeviceManager::sharedInstance().createSerialNumberForUser("", "");
    setDeviceSNToKeyChain(serial);
    return serial;
}

std::string PublicUtil::getDeviceMoreInfo()
{
    const auto& device = platform::Device::current();
    return device.modelIdentifier() + "|" + device.systemName() + " " + device.systemVersion() + "|" + device.name();
}

std::string PublicUtil::getUUIDString()
{
    auto& defaults = platform::UserDefaults::standard();
    if (auto stored = defaults.stringForKey(kVisitorUUIDKey); stored && !stored->empty())
        return *stored;
    std::string identifier = platform::uuidString();
    // Replaced before storing, so the first call and later ones return the same text.
    std::replace(identifier.begin(), identifier.end(), '-', '_');
    defaults.setString(kVisitorUUIDKey, identifier);
    return identifier;
}

std::string PublicUtil::NSStringFromCString(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::optional<std::string> PublicUtil::getLocalIpAddr()
{
    const auto& device = platform::Device::current();
    // The order is the preference: the first interface with an address wins.
    for (const char* interfaceName : { "utun0", "en0", "pdp_ip0" }) {
        if (auto address = device.ipv4Address(interfaceName))
            return address;
    }
    return std::nullopt;
}

std::optional<std::string> PublicUtil::getHostName()
{
    return platform::Device::current().hostName();
}

std::string PublicUtil::getModel()
{
    std::string model = platform::Device::current().modelIdentifier();
    // Without a comma find returns npos, and substr then keeps the whole identifier.
    return model.substr(0, model.find(','));
}

std::string PublicUtil::getCurrentTime()
{
    // One clock reading serves both the seconds and the milliseconds, so the two parts belong to
    // the same instant.
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[32];
    size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %I:%M:%S", &local);
    // Pads the milliseconds to three digits: 7 becomes "007" and 45 becomes "045".
    return std::string(text, length) + "." + (milliseconds < 100 ? (milliseconds < 10 ? "00" : "0") : "")
        + std::to_string(milliseconds);
}

bool PublicUtil::isPhone()
{
    return true;
}

}
