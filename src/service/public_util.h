#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// Small stateless helpers: the Base64 coder of the request signature and
// the device identity sent at sign-in. Byte buffers are std::string. Any
// thread may call every method.
class PublicUtil {
public:
    PublicUtil() = delete;

    // Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks); an
    // empty text for empty bytes.
    static std::string base64StringFromData(std::string_view data);
    // Decodes Base64 leniently: whitespace and "=" are skipped wherever they
    // stand. Returns nullopt for an empty text, a text that is not ASCII, a
    // character outside the alphabet, or a single character left over at the
    // end.
    static std::optional<std::string> dataFromBase64String(std::string_view text);

    // The device serial kept in the keychain (generic attribute "DeviceSN").
    // Stores the text as the serial, replacing any stored one; true when the
    // keychain accepted it.
    static bool setDeviceSNToKeyChain(std::string_view serial);
    static void deleteDeviceSNFromKeyChain();
    // The stored serial; nullopt when none is stored.
    static std::optional<std::string> storedDeviceSN();
    // The stored serial; without one a new serial is made by the device
    // manager, stored and returned.
    static std::string getDeviceSNFromKeyChain();

    // "model|system name version|device name", sent at sign-in as
    // "moreinfo".
    static std::string getDeviceMoreInfo();
    // The installation identifier sent at sign-in: a random UUID text with
    // "_" for "-", made on first use and kept in the user defaults
    // ("VisitorUUIDString").
    static std::string getUUIDString();
    // The text of a NUL-terminated UTF-8 string; "" for null.
    static std::string NSStringFromCString(const char* text);
    // The IPv4 address of the VPN, else the Wi-Fi, else the cellular
    // interface; nullopt when none has one.
    static std::optional<std::string> getLocalIpAddr();
    static std::optional<std::string> getHostName();
    // The hardware identifier up to its first ",".
    static std::string getModel();
    // The local time as "yyyy-MM-dd hh:mm:ss.SSS" (12-hour clock).
    static std::string getCurrentTime();
    static bool isPhone();
};

}
