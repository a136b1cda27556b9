/*
 * Checks the settings store against real files: loading a property list over built-in defaults,
 * writing the merged items back, typed reads and writes, and recovery from a file that can't be
 * parsed. Constructing a SettingsData already reads and writes its file, so a test that needs
 * certain content puts it there first. The file is then examined through storedItemCount, which
 * parses it without going through the store, so memory and disk can be told apart. Most tests use
 * a directory of their own under the data home to keep their files separate.
 */
#include "core/helpers/settings_data.h"

#include "platform/foundation/paths.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace sprout {
namespace {

// Wraps ready-made key and value elements in a complete XML property list. The entries go in
// unescaped, so the caller must pass valid markup.
std::string plistWith(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>"
        + entries + "</dict></plist>\n";
}

// Creates missing parent directories first, because opening an output stream doesn't.
void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The file's dictionary size, or -1 when it is no dictionary property list.
int storedItemCount(const std::filesystem::path& file)
{
    // The parser gets an explicit length, so the text needs no terminator. If parsing fails, root
    // keeps its null value and the count becomes -1; the type is tested before the size because a
    // valid property list may have another kind of root.
    std::string text = readText(file);
    plist_t root = nullptr;
    plist_from_memory(text.data(), uint32_t(text.size()), &root);
    int count = root && plist_get_node_type(root) == PLIST_DICT ? int(plist_dict_get_size(root)) : -1;
    plist_free(root);
    return count;
}

TEST(SettingsData, FileEntriesOverrideDefaultsAndAllItemsAreWrittenBack)
{
    std::filesystem::path file = SettingsData::getFilePath();
    EXPECT_EQ(file.filename(), "settings.xml");
    writeText(file,
        plistWith("<key>SETTINGS_ITEM_LOGLEVEL</key><string>5</string>"
                  "<key>CUSTOM_NUMBER</key><integer>7</integer>"
                  "<key>CUSTOM_FLAG</key><true/>"));

    // Loaded as the shared store is on first use, which was the first test's
    // data home when several tests share the process.
    SettingsData settings(file);
    EXPECT_EQ(settings.getIntegerForItem("SETTINGS_ITEM_LOGLEVEL"), 5);
    EXPECT_EQ(settings.getIntegerForItem("SETTINGS_ITEM_CALL_RATE"), 512);
    // Typed nodes are readable as text too: the integer 7 comes back as "7".
    EXPECT_EQ(settings.getStringForItem("CUSTOM_NUMBER"), "7");
    EXPECT_TRUE(settings.getBoolForItem("CUSTOM_FLAG"));
    // Fifteen defaults plus the two custom keys make 17. SETTINGS_ITEM_LOGLEVEL replaces a default
    // and adds nothing.
    EXPECT_EQ(storedItemCount(file), 17);
}

TEST(SettingsData, FreshStoreWritesTheFifteenDefaults)
{
    std::filesystem::path file = platform::dataHome() / "fresh" / "settings.xml";
    SettingsData settings(file);
    EXPECT_EQ(storedItemCount(file), 15);
    EXPECT_TRUE(settings.getBoolForItem("SETTINGS_ITEM_ENBALE_DEBUGING"));
    EXPECT_FALSE(settings.getBoolForItem("SETTINGS_ITEM_AUTO_ANSWER"));
    EXPECT_EQ(settings.getIntegerForItem("SETTINGS_ITEM_ICE_RTO"), 500);
    EXPECT_TRUE(settings.hasItem("SETTINGS_ITEM_STUN_SERVER"));
    // Masks out the read bit for other users, which must be clear on a newly written settings
    // file.
    EXPECT_EQ((std::filesystem::status(file).permissions() & std::filesystem::perms::others_read),
        std::filesystem::perms::none);
}

TEST(SettingsData, SettersChangeMemoryUntilSaved)
{
    std::filesystem::path file = platform::dataHome() / "setters" / "settings.xml";
    {
        SettingsData settings(file);
        EXPECT_TRUE(settings.setBool(true, "flag"));
        EXPECT_TRUE(settings.setInteger(-42, "number"));
        EXPECT_TRUE(settings.setString("text", "name"));
        // The typed setters refuse an empty key and report it, whereas setValue below accepts one.
        // The lookup between them shows that the refused calls stored nothing.
        EXPECT_FALSE(settings.setBool(true, ""));
        EXPECT_FALSE(settings.setInteger(1, ""));
        EXPECT_FALSE(settings.setString("x", ""));
        EXPECT_FALSE(settings.getValueForItem("").has_value());
        settings.setValue("anything", "");
        EXPECT_EQ(settings.getValueForItem(""), "anything");
        // Flags are kept as text, with true stored as "YES".
        EXPECT_EQ(settings.getStringForItem("flag"), "YES");
        EXPECT_EQ(settings.getIntegerForItem("number"), -42);
        // The file still holds what the constructor wrote; the new items reach it only through
        // save().
        EXPECT_EQ(storedItemCount(file), 15);
        ASSERT_TRUE(settings.save());
    }
    SettingsData reloaded(file);
    EXPECT_TRUE(reloaded.getBoolForItem("flag"));
    EXPECT_EQ(reloaded.getIntegerForItem("number"), -42);
    EXPECT_EQ(reloaded.getStringForItem("name"), "text");
}

TEST(SettingsData, TextsReadAsFlagsAndIntegers)
{
    std::filesystem::path file = platform::dataHome() / "reading" / "settings.xml";
    SettingsData settings(file);
    struct Case {
        std::string text;
        bool flag;
        std::int64_t integer;
    };
    // Integers skip leading spaces, take an optional sign and stop at the first non-digit, so "
    // -42abc" gives -42; text without leading digits gives 0, and a value too large is clamped to
    // INT64_MAX. Flags are a separate reading: "YES" and "true" are true though their integer is
    // 0, and "007" is true because a non-zero digit follows the zeros.
    const std::vector<Case> cases = {
        { "YES", true, 0 },     { "NO", false, 0 },     { "true", true, 0 },   { "0", false, 0 },
        { "12", true, 12 },     { "  -42abc", true, -42 }, { "+7", true, 7 }, { "007", true, 7 },
        { "", false, 0 },       { "abc", false, 0 },
        { "99999999999999999999", true, INT64_MAX },
    };
    for (const Case& c : cases) {
        settings.setValue(c.text, "item");
        EXPECT_EQ(settings.getBoolForItem("item"), c.flag) << '"' << c.text << '"';
        EXPECT_EQ(settings.getIntegerForItem("item"), c.integer) << '"' << c.text << '"';
    }
    // hasItem treats an empty value like a key that was never set, so storing one hides the item
    // set by the loop.
    settings.setValue("", "item");
    EXPECT_FALSE(settings.hasItem("item"));
    EXPECT_FALSE(settings.hasItem("never-set"));
}

TEST(SettingsData, UnreadableFileIsSetAsideAndDefaultsServe)
{
    std::filesystem::path file = platform::dataHome() / "broken" / "settings.xml";
    // Cut off inside a key, so the parser can't produce a dictionary from it.
    const std::string broken = "<plist><dict><key>half";
    writeText(file, broken);
    SettingsData settings(file);
    EXPECT_EQ(settings.getIntegerForItem("SETTINGS_ITEM_LOGLEVEL"), 3);
    EXPECT_EQ(storedItemCount(file), 15);

    std::vector<std::string> kept;
    // The set-aside copy has a varying ending, so it is found by prefix. Comparing the whole list
    // also demands that there is exactly one copy, with the damaged bytes unchanged.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with("settings.xml.damaged-"))
            kept.push_back(readText(entry.path()));
    }
    EXPECT_EQ(kept, std::vector<std::string> { broken });
}

}
}
