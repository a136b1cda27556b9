// A school kept in a file is opened as it was left only while its fixtures
// are the ones it was made from: an edited, added or removed fixture makes
// it afresh, even when the edit keeps the file's size, and even when it
// comes right after the school was made. Passwords such a school kept
// unsalted still sign in, and are kept salted from then on.
#include "demo/demo_backend.h"

#include "service/http_util.h"

#include "support/scratch.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;

class DemoKeptSchoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testScratchFolder() / ("kept-school-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "demo");
        for (const auto& entry : std::filesystem::directory_iterator(DemoBackend::defaultFixture().parent_path()))
            if (entry.path().extension() == ".sql")
                std::filesystem::copy_file(entry.path(), folder / "demo" / entry.path().filename());
        settle();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Dates every fixture an hour back, as fixtures installed a while ago are.
    void settle()
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder / "demo"))
            std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type::clock::now() - 1h);
    }

    std::filesystem::path fixture() const { return folder / "demo" / "school.sql"; }
    std::filesystem::path kept() const { return folder / "school.sqlite"; }

    // Starts the demo on the kept file; whether it was opened as left.
    bool resumes()
    {
        std::string error;
        auto demo = DemoBackend::start(fixture(), &error, kept());
        EXPECT_TRUE(demo) << error;
        return demo && demo->resumed();
    }

    static void write(const std::filesystem::path& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    std::filesystem::path folder;
};

TEST_F(DemoKeptSchoolTest, AChangedFixtureMakesTheSchoolAfresh)
{
    // The area fixture's comment, turned into another of the same length.
    const std::string before = "-- the kept school's marker: aaaa\n";
    const std::string after = "-- the kept school's marker: bbbb\n";
    const auto area = folder / "demo" / "zz_marker.sql";
    const auto old = std::filesystem::file_time_type::clock::now() - 1h;
    const auto unsettled = std::filesystem::file_time_type::clock::now() + 1h;
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes {
        { "a fixture edited long after, its size kept", [&] {
             write(area, after);
             std::filesystem::last_write_time(area, old + 1min);
         } },
        { "a fixture edited right after the school was made, its size kept", [&] { write(area, before); } },
        // The file system's clock ticks coarsely: two edits in one tick
        // carry the same time, as a time pinned where the clock has not
        // yet passed does.
        { "a fixture edited twice within one tick of the clock, its size kept", [&] {
             write(area, after);
             std::filesystem::last_write_time(area, unsettled);
         } },
        { "the same fixture edited again within that tick", [&] {
             write(area, before);
             std::filesystem::last_write_time(area, unsettled);
         } },
        { "a fixture added", [&] {
             write(folder / "demo" / "zz_more.sql", "-- nothing\n");
             std::filesystem::last_write_time(folder / "demo" / "zz_more.sql", old);
         } },
        { "a fixture removed", [&] { std::filesystem::remove(folder / "demo" / "zz_more.sql"); } },
        { "the school's own fixture edited, dated back to the same time", [&] {
             auto time = std::filesystem::last_write_time(fixture());
             std::ofstream(fixture(), std::ios::binary | std::ios::app) << "\n";
             std::filesystem::last_write_time(fixture(), time);
         } },
    };
    write(area, before);
    settle();
    EXPECT_FALSE(resumes()) << "made from the fixtures the first time";
    EXPECT_TRUE(resumes()) << "opened as left while nothing changed";
    for (const auto& change : changes) {
        change.make();
        EXPECT_FALSE(resumes()) << change.what;
        EXPECT_TRUE(resumes()) << "opened as left again after " << change.what;
    }
}

TEST_F(DemoKeptSchoolTest, TheKeptSchoolIsReadableByItsOwnerOnly)
{
    ASSERT_FALSE(resumes());
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(kept()).permissions() & perms::all, perms::owner_read | perms::owner_write);
}

TEST_F(DemoKeptSchoolTest, AMissingSchoolFixtureIsRefusedWithItsName)
{
    ASSERT_FALSE(resumes());
    std::filesystem::remove(fixture());
    std::string error;
    EXPECT_FALSE(DemoBackend::start(fixture(), &error, kept()));
    EXPECT_NE(error.find(fixture().string()), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(kept())) << "the kept school stays";
}

TEST_F(DemoKeptSchoolTest, AKeptSchoolListensWhereItListenedLastWhileThatPortIsFree)
{
    std::string error;
    int first = 0;
    {
        auto demo = DemoBackend::start(fixture(), &error, kept());
        ASSERT_TRUE(demo) << error;
        first = demo->port();
    }
    {
        auto again = DemoBackend::start(fixture(), &error, kept());
        ASSERT_TRUE(again) << error;
        EXPECT_EQ(again->port(), first) << "the pictures' addresses stay the same from run to run";

        // The port is taken now: the next start listens elsewhere, and
        // keeps that port for the start after.
        auto other = DemoBackend::start(fixture(), &error, kept());
        ASSERT_TRUE(other) << error;
        EXPECT_NE(other->port(), first);
        const int moved = other->port();
        other.reset();
        again.reset();
        auto last = DemoBackend::start(fixture(), &error, kept());
        ASSERT_TRUE(last) << error;
        EXPECT_EQ(last->port(), moved);
    }
    auto inMemory = DemoBackend::start(fixture(), &error);
    ASSERT_TRUE(inMemory) << error;
    EXPECT_NE(inMemory->port(), 0);
}

// The fixtures date their rows from SQLite's 'now', read afresh by each
// statement: rows of two inserts meant to share a time share it only when
// the whole seed reads one instant, however long a statement between them
// takes (on a busy machine, a list paged by time would cut its pages
// differently from run to run).
TEST_F(DemoKeptSchoolTest, EveryFixtureStatementReadsTheSameNow)
{
    write(folder / "demo" / "zz_clock.sql",
        "create table zz_times (at integer not null, seconds integer not null);\n"
        "insert into zz_times values (cast((julianday('now') - 2440587.5) * 86400000 as integer), strftime('%s', 'now'));\n"
        "create table zz_slow (n integer);\n"
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 400000) insert into zz_slow select count(*) from n;\n"
        "insert into zz_times values (cast((julianday('now') - 2440587.5) * 86400000 as integer), strftime('%s', 'now'));\n");
    settle();
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    ASSERT_FALSE(resumes());
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(kept().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* times = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select min(at), max(at), min(seconds), max(seconds), count(*) from zz_times", -1, &times, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(times), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(times, 4), 2);
    EXPECT_EQ(sqlite3_column_int64(times, 0), sqlite3_column_int64(times, 1)) << "both inserts read the same millisecond";
    EXPECT_EQ(sqlite3_column_int64(times, 2), sqlite3_column_int64(times, 3)) << "and the same second";
    // julianday() is a floating day count: turned back into milliseconds
    // it can fall one short of the instant it was read from.
    EXPECT_GE(sqlite3_column_int64(times, 0), before - 1) << "the instant is the time of the start";
    EXPECT_LE(sqlite3_column_int64(times, 0), after);
    sqlite3_finalize(times);
    sqlite3_close(db);
}

// The fixture keeps its passwords as schools of earlier versions kept
// every one, an unsalted SHA-256 digest; such a school may also hold a
// password changed back then. Each still signs in, and that sign-in keeps
// it salted, as the school finds it when resumed; a wrong password, or an
// account nobody signed in to, leaves its text as it was.
TEST_F(DemoKeptSchoolTest, AnUnsaltedPasswordSignsInAndIsKeptSaltedFromThen)
{
    ASSERT_FALSE(resumes());
    auto database = [&](const std::string& sql, const std::string& account, const std::string& value = {}) {
        sqlite3* db = nullptr;
        std::string found;
        if (sqlite3_open_v2(kept().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
            int at = 1;
            if (!value.empty())
                sqlite3_bind_text(statement, at++, value.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, at, account.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                found = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return found;
    };
    auto stored = [&](const std::string& account) { return database("select passwordHash from users where account = ?", account); };
    const auto isOldForm = [](const std::string& text) { return text.size() == 64 && text.find('$') == std::string::npos; };
    // A password changed by an earlier version, "oldpass1", as it kept it.
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>("oldpass1"), 8, digest);
    std::string oldDigest;
    for (unsigned char byte : digest) {
        oldDigest += "0123456789abcdef"[byte >> 4];
        oldDigest += "0123456789abcdef"[byte & 0xF];
    }
    database("update users set passwordHash = ? where account = ?", "13900000002", oldDigest);

    auto signIns = [&](const std::vector<std::pair<const char*, const char*>>& tries) {
        std::string error;
        auto demo = DemoBackend::start(fixture(), &error, kept());
        EXPECT_TRUE(demo && demo->resumed()) << error;
        std::vector<int32_t> statuses;
        if (!demo)
            return statuses;
        demo->useAsServer();
        for (const auto& [account, password] : tries) {
            int32_t status = 0;
            HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {}, nlohmann::json { { "account", account }, { "password", password } },
                &status);
            statuses.push_back(status);
        }
        platform::Settings::shared().reset();
        return statuses;
    };
    const std::string fixtureDigest = stored("13900000001");
    ASSERT_TRUE(isOldForm(fixtureDigest)) << "the fixture's form";

    EXPECT_EQ(signIns({ { "13900000001", "wrongpass" }, { "13900000002", "sprout2026" } }), (std::vector<int32_t> { 400, 400 }));
    EXPECT_EQ(stored("13900000001"), fixtureDigest) << "a wrong password rewrites nothing";
    EXPECT_EQ(stored("13900000002"), oldDigest);

    EXPECT_EQ(signIns({ { "13900000001", "sprout2026" }, { "13900000002", "oldpass1" } }), (std::vector<int32_t> { 200, 200 }));
    for (const char* account : { "13900000001", "13900000002" }) {
        EXPECT_TRUE(stored(account).starts_with("pbkdf2-sha256$")) << account;
    }
    EXPECT_EQ(stored("13800000001"), fixtureDigest) << "an account nobody signed in to keeps its text";

    EXPECT_EQ(signIns({ { "13900000001", "sprout2026" }, { "13900000002", "oldpass1" }, { "13900000002", "sprout2026" } }),
        (std::vector<int32_t> { 200, 200, 400 }))
        << "the salted form signs in when the school is resumed";
}

}
}
