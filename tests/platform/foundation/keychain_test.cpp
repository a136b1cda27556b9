/*
 * Drives Keychain instances on a file in the data home and checks the status codes, the matching
 * rules and what ends up on disk. Opening a second instance on the same path plays the part of a
 * restart, since it can know only what the first one wrote. The shared instance uses the same
 * file, so the fixture deletes the files first and then makes the shared instance reload.
 */
#include "platform/foundation/keychain.h"
#include "platform/foundation/paths.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace sprout::platform;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return { text.begin(), text.end() }; }

// The account stays empty and the generic attribute is the same each time, so two such items
// differ as items only by their service.
KeychainItem deviceSerial(std::string_view serial, std::string service = "")
{
    return KeychainItem { std::move(service), "", "DeviceSN", bytesOf(serial) };
}

// Service and account are left unset, which places no condition on them; an item with any service
// or account can match.
KeychainQuery byGeneric(std::string generic, bool caseInsensitive = false)
{
    KeychainQuery query;
    query.generic = std::move(generic);
    query.caseInsensitive = caseInsensitive;
    return query;
}

class KeychainFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureDataHome());
        forgetKeychain();
    }
    void TearDown() override { forgetKeychain(); }

    // Every test starts without a keychain file (nor one kept aside), and the
    // shared keychain, which reads that same file, forgets what an earlier
    // test left in it.
    void forgetKeychain()
    {
        std::error_code ec;
        // Matching by prefix also catches the copies of damaged files, whose names begin with the
        // keychain's own. Errors go into the code, so a missing folder just ends the loop.
        for (auto it = fs::directory_iterator(m_path.parent_path(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            if (it->path().filename().string().starts_with(m_path.filename().string()))
                fs::remove(it->path(), ec);
        }
        fs::remove_all(dataHome() / "kc", ec);
        // Comes last: a reload before the files are gone would read the old items back into
        // memory.
        Keychain::shared().reload();
    }

    std::unique_ptr<Keychain> open() { return std::make_unique<Keychain>(m_path); }

    // Fixed when the fixture is built, so it still names the first data home after a test has
    // changed SPROUT_HOME.
    fs::path m_path { dataHome() / "keychain.json" };
};

}

TEST_F(KeychainFile, StatusCodesFollowEachOperation)
{
    auto keychain = open();
    std::vector<std::uint8_t> data;
    EXPECT_EQ(keychain->copyMatching(byGeneric("DeviceSN"), &data), errSecItemNotFound);
    EXPECT_EQ(keychain->deleteItem(byGeneric("DeviceSN")), errSecItemNotFound);
    EXPECT_EQ(keychain->updateItem(byGeneric("DeviceSN"), bytesOf("x")), errSecItemNotFound);

    EXPECT_EQ(keychain->addItem(deviceSerial("SERIAL-1")), errSecSuccess);
    // The data differs but the attributes are the same, which makes it a duplicate. The item
    // already stored stays as it was, as the next lookup shows.
    EXPECT_EQ(keychain->addItem(deviceSerial("SERIAL-2")), errSecDuplicateItem);
    EXPECT_EQ(keychain->copyMatching(byGeneric("DeviceSN"), &data), errSecSuccess);
    EXPECT_EQ(data, bytesOf("SERIAL-1"));
    // A null output pointer only asks whether a match exists.
    EXPECT_EQ(keychain->copyMatching(byGeneric("DeviceSN"), nullptr), errSecSuccess);

    EXPECT_EQ(keychain->updateItem(byGeneric("DeviceSN"), bytesOf("SERIAL-3")), errSecSuccess);
    EXPECT_EQ(keychain->copyMatching(byGeneric("DeviceSN"), &data), errSecSuccess);
    EXPECT_EQ(data, bytesOf("SERIAL-3"));

    EXPECT_EQ(keychain->deleteItem(byGeneric("DeviceSN")), errSecSuccess);
    EXPECT_EQ(keychain->deleteItem(byGeneric("DeviceSN")), errSecItemNotFound);
    EXPECT_EQ(keychain->copyMatching(byGeneric("DeviceSN"), &data), errSecItemNotFound);
    // Adding works again after the delete, so no trace of the old item may count as a duplicate.
    EXPECT_EQ(keychain->addItem(deviceSerial("SERIAL-4")), errSecSuccess);
}

TEST_F(KeychainFile, ItemsSurviveARestartInAPrivateFile)
{
    // A zero byte, a byte that is not valid UTF-8, a quote and a newline: each would be lost or
    // broken if data were put into the JSON text as it is.
    std::vector<std::uint8_t> binary { 0x00, 0xFF, '"', '\n' };
    {
        // The scope ends this instance before the file is read again. No save is called, so each
        // change has to be on disk by itself.
        auto keychain = open();
        ASSERT_EQ(keychain->addItem(deviceSerial("9E107D9D-372B-B682-6B81-B4C5D7A1C2F3")), errSecSuccess);
        ASSERT_EQ(keychain->addItem(KeychainItem { "svc", "acct", "blob", binary }), errSecSuccess);
        ASSERT_EQ(keychain->addItem(KeychainItem { "gone", "", "temporary", bytesOf("x") }), errSecSuccess);
        ASSERT_EQ(keychain->deleteItem(byGeneric("temporary")), errSecSuccess);
    }
    EXPECT_EQ(fs::status(m_path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    auto keychain = open();
    std::vector<std::uint8_t> data;
    ASSERT_EQ(keychain->copyMatching(byGeneric("devicesn", true), &data), errSecSuccess);
    EXPECT_EQ(data, bytesOf("9E107D9D-372B-B682-6B81-B4C5D7A1C2F3"));
    ASSERT_EQ(keychain->copyMatching(byGeneric("blob"), &data), errSecSuccess);
    EXPECT_EQ(data, binary);
    // The deletion must have been saved too, or the item would come back with the restart.
    EXPECT_EQ(keychain->copyMatching(byGeneric("temporary"), &data), errSecItemNotFound);
}

TEST_F(KeychainFile, QueriesSelectByEveryAttributeGiven)
{
    auto keychain = open();
    ASSERT_EQ(keychain->addItem(deviceSerial("first", "com.example.a")), errSecSuccess);
    ASSERT_EQ(keychain->addItem(deviceSerial("second", "com.example.b")), errSecSuccess);
    ASSERT_EQ(keychain->addItem(KeychainItem { "com.example.b", "me", "DeviceSN", bytesOf("third") }), errSecSuccess);

    // Three queries, each narrower than the last: the generic attribute alone fits all three
    // items, adding the service leaves two, and adding the account leaves one. Where several fit,
    // the lookup returns the one added first.
    KeychainQuery serviceB = byGeneric("DeviceSN");
    serviceB.service = "com.example.b";
    KeychainQuery mine = serviceB;
    mine.account = "me";
    std::vector<std::uint8_t> data;

    ASSERT_EQ(keychain->copyMatching(byGeneric("DeviceSN"), &data), errSecSuccess);
    EXPECT_EQ(data, bytesOf("first"));
    ASSERT_EQ(keychain->copyMatching(serviceB, &data), errSecSuccess);
    EXPECT_EQ(data, bytesOf("second"));
    ASSERT_EQ(keychain->copyMatching(mine, &data), errSecSuccess);
    EXPECT_EQ(data, bytesOf("third"));

    // Letter case counts unless the query says otherwise.
    EXPECT_EQ(keychain->copyMatching(byGeneric("DEVICESN"), &data), errSecItemNotFound);
    EXPECT_EQ(keychain->copyMatching(byGeneric("DEVICESN", true), &data), errSecSuccess);

    // An update changes every item that matches, not just the one a lookup would return, so the
    // third item now reads "both" as well.
    ASSERT_EQ(keychain->updateItem(serviceB, bytesOf("both")), errSecSuccess);
    ASSERT_EQ(keychain->copyMatching(mine, &data), errSecSuccess);
    EXPECT_EQ(data, bytesOf("both"));

    // A delete also takes every match. The two items of service b go, and the one of service a is
    // left.
    ASSERT_EQ(keychain->deleteItem(serviceB), errSecSuccess);
    ASSERT_EQ(keychain->copyMatching(byGeneric("DeviceSN"), &data), errSecSuccess);
    EXPECT_EQ(data, bytesOf("first"));
    // A query with nothing set matches everything, so this empties the keychain.
    ASSERT_EQ(keychain->deleteItem(KeychainQuery {}), errSecSuccess);
    EXPECT_EQ(keychain->copyMatching(KeychainQuery {}, &data), errSecItemNotFound);
}

TEST_F(KeychainFile, ChangeThatCannotBeWrittenIsUndone)
{
    // A plain file stands where the folder should be, so nothing can be created beneath it,
    // whatever rights the test runs with.
    fs::path blocker = dataHome() / "not-a-folder";
    ASSERT_TRUE(writeFileAtomically(blocker, "x"));
    Keychain keychain(blocker / "keychain.json");

    EXPECT_EQ(keychain.addItem(deviceSerial("lost")), errSecIO);
    // The item must be gone from memory too; otherwise the keychain would report something that a
    // restart could not find.
    EXPECT_EQ(keychain.copyMatching(byGeneric("DeviceSN"), nullptr), errSecItemNotFound);
}

TEST_F(KeychainFile, DamagedFileIsKeptAsideAndTheKeychainStartsEmpty)
{
    // Four kinds of damage: text that breaks off, data that is not Base64, an item with attributes
    // missing, and valid JSON that is not an object at the top.
    const char* damaged[] = {
        "{\"items\": [",
        "{\"items\": [{\"service\": \"\", \"account\": \"\", \"generic\": \"DeviceSN\", \"data\": \"not base64!\"}]}",
        "{\"items\": [{\"generic\": \"DeviceSN\"}]}",
        "[]",
    };
    for (const char* text : damaged) {
        // Each round starts without the folder, so the copy counted below can only come from this
        // round.
        fs::remove_all(dataHome() / "kc");
        fs::path path = dataHome() / "kc" / "keychain.json";
        ASSERT_TRUE(writeFileAtomically(path, text));
        Keychain keychain(path);
        EXPECT_EQ(keychain.copyMatching(KeychainQuery {}, nullptr), errSecItemNotFound) << text;
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(path.parent_path())) {
            if (entry.path().filename().string().starts_with("keychain.json.damaged-")) {
                ++aside;
                // The copy must hold the damaged text unchanged, so that nothing in it is lost.
                EXPECT_EQ(readFileContents(entry.path()), text);
            }
        }
        EXPECT_EQ(aside, 1) << text;
        // A damaged file must not block later writes at the same path.
        EXPECT_EQ(keychain.addItem(deviceSerial("fresh")), errSecSuccess) << text;
    }
}

TEST_F(KeychainFile, SharedKeychainFollowsTheDataHomeWhenItMoves)
{
    ASSERT_EQ(Keychain::shared().addItem(deviceSerial("S")), errSecSuccess);

    const fs::path moved = sprout::testScratchFolder() / "moved-home";
    // Leftovers from an earlier run could hold an item and spoil the first check on the new home.
    fs::remove_all(moved);
    fs::create_directories(moved);
    ::setenv("SPROUT_HOME", moved.c_str(), 1);
    // No reload is called: the shared keychain has to notice by itself that its path has changed.
    EXPECT_EQ(Keychain::shared().copyMatching(byGeneric("DeviceSN"), nullptr), errSecItemNotFound)
        << "the old home's item is not the new one's";
    ASSERT_EQ(Keychain::shared().addItem(deviceSerial("T")), errSecSuccess);
    // A new instance reads the file itself, which shows that the item was written to the new home
    // and not merely kept in memory.
    EXPECT_EQ(Keychain(moved / "keychain.json").copyMatching(byGeneric("DeviceSN"), nullptr), errSecSuccess);
    std::vector<std::uint8_t> kept;
    EXPECT_EQ(Keychain(m_path).copyMatching(byGeneric("DeviceSN"), &kept), errSecSuccess);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "S") << "nothing more is written into the old file";
}

TEST_F(KeychainFile, SharedKeychainLivesInTheDataHomeAndReloads)
{
    EXPECT_EQ(Keychain::sharedPath(), m_path);
    ASSERT_EQ(Keychain::shared().addItem(deviceSerial("S")), errSecSuccess);
    // This goes through another instance on the same file, so the shared one is not told of the
    // deletion.
    ASSERT_EQ(open()->deleteItem(byGeneric("DeviceSN")), errSecSuccess);

    // The shared keychain answers from memory and still finds the item; only the reload makes it
    // read the file again.
    EXPECT_EQ(Keychain::shared().copyMatching(byGeneric("DeviceSN"), nullptr), errSecSuccess);
    Keychain::shared().reload();
    EXPECT_EQ(Keychain::shared().copyMatching(byGeneric("DeviceSN"), nullptr), errSecItemNotFound);
}
