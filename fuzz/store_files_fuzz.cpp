// Arbitrary bytes as the local settings, keychain, user-defaults and
// settings-store files. Reading any of them must not crash, hang or leak;
// whatever the file held, the store must then take a change and read it back
// from the file it wrote. Run with -close_fd_mask=2: a damaged file is logged.
#include "core/helpers/settings_data.h"

#include "platform/foundation/keychain.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The lambda runs on the first call only, so one folder serves the whole process. SPROUT_HOME is
// set here, so the call must come before anything that reads the variable.
const fs::path& scratchFolder()
{
    static const fs::path folder = [] {
        // Kept in a writable string because mkdtemp overwrites the X's in place; the lines below
        // read the finished path from it.
        std::string pattern = (fs::temp_directory_path() / "sprout-store-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        ::setenv("SPROUT_HOME", pattern.c_str(), 1);
        return fs::path(pattern);
    }();
    return folder;
}

void writeBytes(const fs::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void keychain(const fs::path& path)
{
    using namespace sprout::platform;
    const KeychainItem item { "fuzz.service", "account", "", { 1, 2, 3 } };
    {
        // Scoped so that this store is gone before `again` opens the same path; what is read back
        // cannot come from the first object's memory.
        Keychain store(path);
        (void)store.deleteItem({ item.service, item.account, std::nullopt, false });
        // The delete above may find nothing, so its result is ignored; it is there for a file that
        // already holds this service and account.
        if (store.addItem(item) != errSecSuccess)
            std::abort();
    }
    Keychain again(path);
    std::vector<uint8_t> data;
    if (again.copyMatching({ item.service, item.account, std::nullopt, false }, &data) != errSecSuccess || data != item.data)
        std::abort();
}

void userDefaults(const fs::path& path)
{
    using sprout::platform::UserDefaults;
    {
        UserDefaults store(path);
        (void)store.objectForKey("device_token");
        store.setString("fuzz", "value");
    }
    UserDefaults again(path);
    if (again.stringForKey("fuzz") != "value")
        std::abort();
}

void settingsStore(const fs::path& path)
{
    {
        sprout::SettingsData store(path);
        (void)store.items();
        // The value comes first and the key second: this stores "value" under "fuzz", the item
        // read back below.
        store.setValue("value", "fuzz");
        if (!store.save())
            std::abort();
    }
    sprout::SettingsData again(path);
    if (again.getStringForItem("fuzz") != "value")
        std::abort();
}

void settingsFile()
{
    // One object for the whole process, so it is reset before each input's reads. Here the value
    // is read back from the same object, not from a reopened file.
    auto& settings = sprout::platform::Settings::shared();
    settings.reset();
    (void)settings.value("apiHost");
    (void)settings.loggableValue("signSalt");
    settings.set("fuzz", "value");
    if (settings.value("fuzz") != "value")
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const fs::path& folder = scratchFolder();
    std::error_code ec;
    // Removes what earlier inputs left on disk, so the chosen store meets only this input's file.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        fs::remove_all(entry.path(), ec);
    // The first byte picks the store and the rest is its file: 6 gives 6 % 4 = 2, the settings.xml
    // case. A one-byte input makes an empty file.
    switch (data[0] % 4) {
    case 0:
        writeBytes(folder / "keychain.json", data + 1, size - 1);
        keychain(folder / "keychain.json");
        break;
    case 1:
        writeBytes(folder / "defaults.json", data + 1, size - 1);
        userDefaults(folder / "defaults.json");
        break;
    case 2:
        writeBytes(folder / "settings.xml", data + 1, size - 1);
        settingsStore(folder / "settings.xml");
        break;
    default:
        writeBytes(folder / "settings.json", data + 1, size - 1);
        settingsFile();
        break;
    }
    return 0;
}
