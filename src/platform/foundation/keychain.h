#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sprout::platform {

// Status codes of the keychain functions, with the platform's values.
using OSStatus = std::int32_t;
inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecIO = -36;
inline constexpr OSStatus errSecDuplicateItem = -25299;
inline constexpr OSStatus errSecItemNotFound = -25300;

// A generic-password item. Its identity is the service, the account and the
// generic attribute together; the data is what is kept secret.
struct KeychainItem {
    std::string service;
    std::string account;
    std::string generic;
    std::vector<std::uint8_t> data;
};

// Selects items: every attribute that is set must match (exactly, or
// ignoring the letter case of ASCII letters when caseInsensitive is set); a
// query with no attribute set selects every item.
struct KeychainQuery {
    std::optional<std::string> service;
    std::optional<std::string> account;
    std::optional<std::string> generic;
    bool caseInsensitive { false };
};

// The keychain: generic-password items kept in a private (0600) JSON file,
// rewritten atomically by every change. A change that cannot be written is
// undone and reported as errSecIO, so what the functions answer is always
// what the file holds. Every method may be called from any thread.
class Keychain {
public:
    // The keychain of the data home (keychain.json), created on first use.
    // When the data home has moved since (each test has its own), it reads
    // the file of the new one and forgets the items of the old.
    static Keychain& shared();
    static std::filesystem::path sharedPath();

    // A keychain over the file at path, read now. A file that cannot be
    // understood is moved aside (see setAsideDamagedFile) and the keychain
    // starts empty; both are logged.
    explicit Keychain(std::filesystem::path path);
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    // Adds the item: errSecSuccess, errSecDuplicateItem when an item with the
    // same service, account and generic attribute exists, errSecIO.
    OSStatus addItem(const KeychainItem& item);
    // The data of the first item that matches (in the order they were added)
    // into *data when data is not null: errSecSuccess or errSecItemNotFound.
    OSStatus copyMatching(const KeychainQuery& query, std::vector<std::uint8_t>* data) const;
    // Replaces the data of every matching item: errSecSuccess,
    // errSecItemNotFound, errSecIO.
    OSStatus updateItem(const KeychainQuery& query, std::span<const std::uint8_t> data);
    // Deletes every matching item: errSecSuccess, errSecItemNotFound,
    // errSecIO.
    OSStatus deleteItem(const KeychainQuery& query);

    // Drops what is held in memory and reads the file again.
    void reload();

private:
    bool writeLocked() const;
    void loadLocked();

    // Points the keychain at the file, reading it, when it is another one.
    void follow(const std::filesystem::path& path);

    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::filesystem::path m_path;
    std::vector<KeychainItem> m_items;
};

}
