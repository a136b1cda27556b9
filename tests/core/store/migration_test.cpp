/*
 * Builds system database files with raw SQL in shapes that differ from the current models, then
 * lets the store open them and compares the schema and rows that result. The raw writes come
 * before the first DBManager query of a case, because that query is what brings the table up to
 * date. Calls on the store show what a caller gets, while tableSQL and queryRaw look into the file
 * itself and tell a migrated table from an untouched one.
 */
#include "core/store/db_manager.h"

#include "core/model/login_result_info.h"
#include "core/model/system_info.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

using testing::execRaw;
using testing::queryRaw;
using testing::tableSQL;

// Each case writes the system file as an earlier build left it, then lets the
// store open it for the first time in this process.

TEST(Migration, ANewFieldGetsItsColumnAndTheRowsStay)
{
    auto path = DBManager::systemDBPathFor();
    // SQLite reports declared types as written; upper case must not count as
    // a changed type.
    execRaw(path, { "CREATE TABLE SystemInfo(currentVersion TEXT,lastVersionCheckTime INTEGER,updateTime integer,deleted "
                    "integer,rowid integer PRIMARY KEY)",
                    "insert into SystemInfo(currentVersion, lastVersionCheckTime, rowid) values ('1.2', 9, 5)" });

    auto& db = DBManager::sharedInstance();
    auto info = db.loadTableFirstData<SystemInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->currentVersion, "1.2");
    EXPECT_EQ(info->lastVersionCheckTime, 9);
    EXPECT_EQ(info->rowid, 5);
    // Only latestVersion was missing. SQLite's ADD COLUMN appends to the stored text, so the
    // upper-case TEXT that survives shows the table was extended in place, not rebuilt.
    EXPECT_EQ(tableSQL(path, "SystemInfo"),
              "CREATE TABLE SystemInfo(currentVersion TEXT,lastVersionCheckTime INTEGER,updateTime integer,deleted integer,rowid integer "
              "PRIMARY KEY, latestVersion text)");

    db.saveCurrentVersion("1.3");
    // The save has to land on the row loaded above; a count of 2 would mean a second row had been
    // inserted beside it.
    EXPECT_EQ(db.getTableDataCount<SystemInfo>(), 1);
    EXPECT_EQ(db.getCurrentVersion(), "1.3");
}

TEST(Migration, AChangedTypeRebuildsTheTableWithItsKeyClause)
{
    auto path = DBManager::systemDBPathFor();
    // VersionInfo differs by an integer revision and a rowid without its key clause,
    // LoginResultInfo by the extra legacy column. 'it''s' is SQL for it's, so the copy has to
    // carry a quote intact.
    execRaw(path, { "CREATE TABLE VersionInfo(version text,minSupport text,revision integer,buildTime integer,relativePath "
                    "text,releaseNote text,updateTime integer,deleted integer,rowid integer)",
                    "insert into VersionInfo(version, revision, rowid) values ('it''s', 12, 1)",
                    "CREATE TABLE LoginResultInfo(account text,legacy text,userId integer,isLogined integer,rowid integer PRIMARY KEY)",
                    "insert into LoginResultInfo(account, legacy, userId, isLogined, rowid) values ('ann', 'x', 42, 1, 3)" });

    auto& db = DBManager::sharedInstance();
    auto version = db.getLatestVersion();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->version, "it's");
    EXPECT_EQ(version->revision, ""); // a changed column is not carried over
    EXPECT_EQ(version->rowid, 1);
    // SQLite stores CREATE TABLE plus the text from the table name on. The length of "create table
    // if not exists " is 27, so the cut leaves just the part to compare.
    EXPECT_EQ(tableSQL(path, "VersionInfo"), "CREATE TABLE " + describeModel<VersionInfo>().getCreateTableSQL().substr(27));
    // A leftover temp table would block the next rebuild, as the following case shows.
    EXPECT_TRUE(tableSQL(path, "VersionInfo_temp").empty());

    // With the key clause back, saving the loaded record replaces its row.
    version->revision = "13";
    ASSERT_TRUE(db.saveData(*version));
    EXPECT_EQ(db.getTableDataCount<VersionInfo>(), 1);

    // A removed column rebuilds too, keeping the shared columns.
    auto login = db.loadLoginInfo();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->account, "ann");
    EXPECT_EQ(login->userId, 42);
    EXPECT_EQ(login->rowid, 3);
    EXPECT_EQ(tableSQL(path, "LoginResultInfo").find("legacy"), std::string::npos);
}

TEST(Migration, AFailedRebuildLeavesTheTableAsItWas)
{
    auto path = DBManager::systemDBPathFor();
    // The integer version column calls for a rebuild, but the name VersionInfo_temp is already
    // taken, so the rebuild cannot finish.
    execRaw(path, { "CREATE TABLE VersionInfo(version integer,rowid integer)", "insert into VersionInfo values (7, 1)",
                    "CREATE TABLE VersionInfo_temp(x)" });

    auto& db = DBManager::sharedInstance();
    (void)db.getLatestVersion();
    EXPECT_EQ(queryRaw(path, "select version, rowid from VersionInfo"), (std::vector<std::vector<std::string>> { { "7", "1" } }));
    EXPECT_EQ(tableSQL(path, "VersionInfo"), "CREATE TABLE VersionInfo(version integer,rowid integer)");
}

TEST(Migration, ColumnsAllChangedLeaveTheTableUnchanged)
{
    auto path = DBManager::systemDBPathFor();
    // No column is shared with the model, so a rebuild would have nothing to copy.
    execRaw(path, { "CREATE TABLE SystemInfo(other text)" });
    (void)DBManager::sharedInstance().getCurrentVersion();
    EXPECT_EQ(tableSQL(path, "SystemInfo"), "CREATE TABLE SystemInfo(other text)");
}

}
}
