/*
 * Checks a key-value store kept in a JSON file: what survives a restart, how typed reads convert,
 * and what happens when the file is damaged, cannot be written or is changed by someone else. A
 * restart is played by destroying one store and opening another on the same path, so whatever the
 * second one reads has passed through the file. The fixture deletes the preferences folder before
 * and after each test and reloads the shared standard store, which would otherwise carry values
 * from one test into the next.
 */
#include "platform/foundation/paths.h"
#include "platform/foundation/user_defaults.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace sprout::platform;
using nlohmann::json;

namespace {

class UserDefaultsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureDataHome());
        forgetPreferences();
    }
    void TearDown() override { forgetPreferences(); }

    // Every test starts without a preferences file (nor one kept aside), and
    // the standard store, which reads that same file, forgets what an
    // earlier test left in it.
    void forgetPreferences()
    {
        std::error_code ec;
        // The whole folder goes, which also removes damaged files set aside next to the main one.
        // The error code form keeps a failed removal from throwing.
        fs::remove_all(m_path.parent_path(), ec);
        UserDefaults::standard().reload();
    }

    // Each call builds an independent store on the same path, with nothing shared in memory with
    // earlier ones.
    std::unique_ptr<UserDefaults> open() { return std::make_unique<UserDefaults>(m_path); }

    // Worked out once when the fixture is built, so it keeps naming the first data home even if a
    // test moves the home later.
    fs::path m_path { dataHome() / "Library" / "Preferences" / "defaults.json" };
};

}

TEST_F(UserDefaultsFile, EveryKindOfValueSurvivesARestart)
{
    // Bytes that plain JSON text cannot carry as they are: a zero, one that is never valid in
    // UTF-8, a quote and a backslash.
    const std::vector<std::uint8_t> bytes { 0x00, 0xFF, 0x10, '"', '\\' };
    {
        // The inner scope destroys this store before the next one opens the file.
        auto defaults = open();
        defaults->setString("lastVersion", "1.4.2");
        defaults->setString("LATESTUSERIDENTIFIER", "13800000000");
        defaults->setString("device_token", "<a1b2 c3d4>");
        defaults->setString("VisitorUUIDString", "E621E1F8_C36C_495A_93FC_0C247A3E6E5F");
        defaults->setInteger("SegmentControlKey", 2);
        // This is 2^53 + 1, the first whole number a double cannot hold. It comes back intact only
        // if integers are never passed through floating point.
        defaults->setInteger("big", 9007199254740993);
        defaults->setFloat("kLocation_Latitude", 31.2304f);
        defaults->setDouble("ratio", 0.1);
        defaults->setBool("isMore", true);
        defaults->setData("kLocation_CityCode", bytes);
        // JSON text has no type for bytes, so the store has to encode them on writing and restore
        // them on reading, inside arrays as well as at the top level.
        defaults->setObject("list", json::array({ 1, "two", json::binary(bytes), json::object({ { "k", 3.5 } }) }));
        // A key of the caller's own that begins with a dollar sign is ordinary data and must come
        // back unchanged.
        defaults->setObject("dict", json::object({ { "nested", json::object({ { "$other", "x" } }) } }));
    }

    auto defaults = open();
    EXPECT_EQ(defaults->stringForKey("lastVersion"), "1.4.2");
    EXPECT_EQ(defaults->stringForKey("LATESTUSERIDENTIFIER"), "13800000000");
    EXPECT_EQ(defaults->stringForKey("device_token"), "<a1b2 c3d4>");
    EXPECT_EQ(defaults->stringForKey("VisitorUUIDString"), "E621E1F8_C36C_495A_93FC_0C247A3E6E5F");
    EXPECT_EQ(defaults->integerForKey("SegmentControlKey"), 2);
    EXPECT_EQ(defaults->integerForKey("big"), 9007199254740993);
    EXPECT_EQ(defaults->floatForKey("kLocation_Latitude"), 31.2304f);
    EXPECT_EQ(defaults->doubleForKey("ratio"), 0.1);
    EXPECT_TRUE(defaults->boolForKey("isMore"));
    EXPECT_EQ(defaults->dataForKey("kLocation_CityCode"), bytes);
    EXPECT_EQ(defaults->arrayForKey("list"),
              json::array({ 1, "two", json::binary(bytes), json::object({ { "k", 3.5 } }) }));
    EXPECT_EQ(defaults->dictionaryForKey("dict"), json::object({ { "nested", json::object({ { "$other", "x" } }) } }));

    // Only the owner may read or write the file, mode 0600; the mask limits the comparison to the
    // ordinary permission bits.
    EXPECT_EQ(fs::status(m_path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // If the file cannot be read, an empty object takes its place, so the key checks below fail
    // one by one instead of the parse throwing.
    json file = json::parse(readFileContents(m_path).value_or("{}"));
    for (const char* key : { "lastVersion", "LATESTUSERIDENTIFIER", "device_token", "VisitorUUIDString" })
        EXPECT_TRUE(file.contains(key)) << key;
}

TEST_F(UserDefaultsFile, RemovalSurvivesARestart)
{
    {
        auto defaults = open();
        defaults->setString("a", "1");
        defaults->setString("b", "2");
        defaults->setString("c", "3");
        defaults->removeObjectForKey("a");
        // Storing null counts as removal, so b has to be gone after the restart just like a.
        defaults->setObject("b", json());
    }
    auto defaults = open();
    EXPECT_FALSE(defaults->objectForKey("a"));
    EXPECT_FALSE(defaults->objectForKey("b"));
    EXPECT_EQ(defaults->stringForKey("c"), "3");
}

TEST_F(UserDefaultsFile, TypedReadsConvertLikeThePlatform)
{
    struct Case {
        const char* name;
        json stored;
        std::optional<std::string> text;
        std::int64_t integer;
        double real;
        bool flag;
    };
    // Numbers are read from the start of a text, skipping leading blanks and stopping at the first
    // character that does not fit, so \" 12abc\" gives 12. Whole-number reads drop the fraction:
    // 31.75 gives 31. YES and true are true as flags yet 0 as numbers, and a stored Boolean reads
    // as the text 1 or 0. Arrays, dictionaries and bytes convert to nothing.
    const Case cases[] = {
        { "text YES", "YES", "YES", 0, 0, true },
        { "text NO", "NO", "NO", 0, 0, false },
        { "text true", "true", "true", 0, 0, true },
        { "integer text", "42", "42", 42, 42, true },
        { "text with trailing letters", " 12abc", " 12abc", 12, 12, true },
        { "zero-padded text", "007", "007", 7, 7, true },
        { "decimal text", "31.75", "31.75", 31, 31.75, true },
        { "zero text", "0", "0", 0, 0, false },
        { "empty text", "", "", 0, 0, false },
        { "integer", 7, "7", 7, 7, true },
        { "negative integer", -3, "-3", -3, -3, true },
        { "zero", 0, "0", 0, 0, false },
        { "real", 2.5, "2.5", 2, 2.5, true },
        { "Boolean true", true, "1", 1, 1, true },
        { "Boolean false", false, "0", 0, 0, false },
        { "array", json::array({ 1 }), std::nullopt, 0, 0, false },
        { "dictionary", json::object({ { "a", 1 } }), std::nullopt, 0, 0, false },
        { "bytes", json::binary({ 1, 2 }), std::nullopt, 0, 0, false },
    };
    auto defaults = open();
    for (const Case& c : cases) {
        // Every case reuses one key, so each store also replaces a value that may be of another
        // kind.
        defaults->setObject("key", c.stored);
        EXPECT_EQ(defaults->stringForKey("key"), c.text) << c.name;
        EXPECT_EQ(defaults->integerForKey("key"), c.integer) << c.name;
        EXPECT_DOUBLE_EQ(defaults->doubleForKey("key"), c.real) << c.name;
        EXPECT_EQ(defaults->boolForKey("key"), c.flag) << c.name;
    }

    // Missing keys and values of the wrong kind.
    EXPECT_FALSE(defaults->stringForKey("missing"));
    EXPECT_EQ(defaults->integerForKey("missing"), 0);
    EXPECT_EQ(defaults->floatForKey("missing"), 0.0f);
    EXPECT_FALSE(defaults->boolForKey("missing"));
    defaults->setString("text", "abc");
    // Unlike numbers and flags, these reads do not convert: a text is neither bytes, an array nor
    // a dictionary.
    EXPECT_FALSE(defaults->dataForKey("text"));
    EXPECT_FALSE(defaults->arrayForKey("text"));
    EXPECT_FALSE(defaults->dictionaryForKey("text"));
}

TEST_F(UserDefaultsFile, RegisteredDefaultsAreFallbacksThatAreNeverWritten)
{
    {
        auto defaults = open();
        defaults->registerDefaults(json::object({ { "UserAgent", "Mozilla ios_lumokin" }, { "isMore", true } }));
        EXPECT_EQ(defaults->stringForKey("UserAgent"), "Mozilla ios_lumokin");
        EXPECT_TRUE(defaults->boolForKey("isMore"));

        // A stored false must win over the registered true, so the lookup goes by whether a value
        // is stored, not by whether it is true. Removing it uncovers the registered value again.
        defaults->setBool("isMore", false);
        EXPECT_FALSE(defaults->boolForKey("isMore"));
        defaults->removeObjectForKey("isMore");
        EXPECT_TRUE(defaults->boolForKey("isMore"));
        defaults->setString("written", "yes");
    }
    auto defaults = open();
    // The new store registered nothing, so a value found here could only have come from the file.
    EXPECT_FALSE(defaults->objectForKey("UserAgent"));
    EXPECT_FALSE(defaults->objectForKey("isMore"));
    EXPECT_EQ(defaults->stringForKey("written"), "yes");
}

TEST_F(UserDefaultsFile, DamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // The closing brace is missing, so the text does not parse as JSON.
    ASSERT_TRUE(writeFileAtomically(m_path, "{\"lastVersion\": \"1.0\""));
    auto defaults = open();
    EXPECT_FALSE(defaults->objectForKey("lastVersion"));

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(m_path.parent_path())) {
        if (entry.path().filename().string().starts_with("defaults.json.damaged-"))
            aside.push_back(entry.path());
    }
    // A fatal check, because the next line reads the first entry. Exactly one copy is expected,
    // holding the damaged text unchanged.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFileContents(aside[0]), "{\"lastVersion\": \"1.0\"");

    defaults->setString("lastVersion", "2.0");
    // The first store is still open here, so the new value reached the file without a restart or a
    // call to synchronize().
    EXPECT_EQ(open()->stringForKey("lastVersion"), "2.0");
}

TEST_F(UserDefaultsFile, UnwritableFileKeepsValuesInMemoryAndSynchronizeReportsIt)
{
    // An ordinary file stands where the store needs a folder, so writing fails whatever rights the
    // test runs with.
    fs::path blocker = dataHome() / "not-a-folder";
    ASSERT_TRUE(writeFileAtomically(blocker, "x"));
    UserDefaults defaults(blocker / "defaults.json");
    defaults.setString("device_token", "abc");
    EXPECT_EQ(defaults.stringForKey("device_token"), "abc");
    EXPECT_FALSE(defaults.synchronize());

    auto healthy = open();
    healthy->setString("k", "v");
    EXPECT_TRUE(healthy->synchronize());
}

TEST_F(UserDefaultsFile, StandardStoreLivesInPreferencesAndReloadsFromTheFile)
{
    UserDefaults& standard = UserDefaults::standard();
    EXPECT_EQ(UserDefaults::standardPath(), m_path);
    standard.setString("lastVersion", "3.1");
    // The value must be in the file before the second store opens it; if the write failed, the
    // checks below would mean nothing.
    ASSERT_TRUE(standard.synchronize());

    // Another writer of the same file; the store sees it after a reload and
    // forgets what it held.
    {
        auto other = open();
        EXPECT_EQ(other->stringForKey("lastVersion"), "3.1");
        other->setString("lastVersion", "3.2");
    }
    // Until it reloads, the store answers from memory and does not notice the other writer's
    // change.
    EXPECT_EQ(standard.stringForKey("lastVersion"), "3.1");
    standard.reload();
    EXPECT_EQ(standard.stringForKey("lastVersion"), "3.2");
}

TEST_F(UserDefaultsFile, StandardStoreFollowsTheDataHomeWhenItMoves)
{
    // Registered values belong to the store rather than to a file, so this one must outlive the
    // move, while lastVersion must stay behind in the old home.
    UserDefaults::standard().registerDefaults({ { "registeredKey", "kept" } });
    UserDefaults::standard().setString("lastVersion", "3.1");
    const fs::path firstFile = m_path;

    const fs::path moved = sprout::testScratchFolder() / "moved-home";
    fs::remove_all(moved);
    fs::create_directories(moved);
    ::setenv("SPROUT_HOME", moved.c_str(), 1);
    UserDefaults& standard = UserDefaults::standard();
    EXPECT_EQ(standard.stringForKey("lastVersion"), std::nullopt) << "the old home's value is not the new one's";
    EXPECT_EQ(standard.stringForKey("registeredKey"), "kept");
    standard.setString("lastVersion", "4.0");
    // Fresh stores on explicit paths read what is really on disk in each home: 4.0 in the new one
    // and still 3.1 in the old one.
    EXPECT_EQ(UserDefaults(moved / "Library" / "Preferences" / "defaults.json").stringForKey("lastVersion"), "4.0");
    EXPECT_EQ(UserDefaults(firstFile).stringForKey("lastVersion"), "3.1") << "nothing more is written into the old file";
}

TEST_F(UserDefaultsFile, ConcurrentWritersLoseNothing)
{
    {
        auto defaults = open();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // The thread number is copied into the lambda because the loop changes it while the
            // threads run; the store is shared by reference. Four threads with 50 keys each write
            // 200 different keys, so no write may replace another.
            threads.emplace_back([&defaults, t] {
                for (int i = 0; i < 50; ++i)
                    defaults->setInteger("t" + std::to_string(t) + "_" + std::to_string(i), i);
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    // Read through a new store once the writers have joined and the first store is gone, so the
    // values checked are those that reached the file.
    auto defaults = open();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(defaults->integerForKey("t" + std::to_string(t) + "_" + std::to_string(i)), i);
    }
}
