// The store under a crash, a concurrent reader and a damaged file.
#include "core/store/db_manager.h"

#include "core/app_config.h"
#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/model/login_result_info.h"
#include "core/model/user_tables.h"
#include "store_test_support.h"
#include "support/failing_vfs.h"

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sprout {
namespace {

using testing::queryRaw;

// The stored sign-in of user 42 with the given session key.
std::shared_ptr<AccountInfo> accountWithSession(const std::string& sessionKey)
{
    // Builds the record in memory and stores nothing. User and account are the same on each call,
    // so the session key tells which write a row came from.
    auto account = std::make_shared<AccountInfo>();
    account->loginInfo = std::make_shared<LoginResultInfo>();
    account->loginInfo->userId = 42;
    account->loginInfo->isLogined = 1;
    account->loginInfo->account = "ann";
    account->loginInfo->sessionKey = sessionKey;
    return account;
}

// A child process that rewrites the stored sign-in again and again until it
// is killed; it writes one byte to the pipe once its first write is done.
pid_t startRewritingChild(int readyPipe)
{
    // The parent gets the process id back at once. The child does not return from this function:
    // it loops until it is killed, or leaves through _exit, which skips the exit handlers and
    // static destructors it inherited from the parent.
    pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    auto& db = DBManager::sharedInstance();
    for (long i = 0;; ++i) {
        db.saveAccountInfo(*accountWithSession("SK-" + std::to_string(i)));
        // The byte is sent after the first save, so the parent cannot kill the child before there
        // is a row to lose.
        if (i == 0 && ::write(readyPipe, "r", 1) != 1)
            ::_exit(2);
    }
}

TEST(Durability, TheSignInSurvivesAKillDuringItsReplacement)
{
    // The parent never opens the store itself before forking, so no SQLite
    // state is shared with the children; it reads the file directly.
    const std::filesystem::path file = DBManager::systemDBPathFor();
    // A fixed seed gives the same series of delays in each run of the test, though where a kill
    // lands still depends on timing.
    std::mt19937 random(7);
    // The rounds share one file, so each later child starts from what the killed one before it
    // left behind.
    for (int run = 0; run < 25; ++run) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = startRewritingChild(fds[1]);
        ASSERT_GT(child, 0);
        char ready = 0;
        ASSERT_EQ(::read(fds[0], &ready, 1), 1);
        // Waits between 200 and 5199 microseconds, so that kills land at different points of the
        // rewriting.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 5000));
        ::kill(child, SIGKILL);
        // Collecting the child's status makes sure it is gone, along with its locks on the file,
        // before the query below opens it.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);
        ::close(fds[1]);

        // One row must be left: none would mean the kill fell between a delete and its insert with
        // the delete already committed, two that an old row outlived its replacement. Which key it
        // holds depends on timing, so just the "SK-" at its start is checked.
        auto rows = queryRaw(file, "select userId, isLogined, sessionKey from LoginResultInfo");
        ASSERT_EQ(rows.size(), 1u) << "run " << run << " left " << rows.size() << " sign-in rows";
        EXPECT_EQ(rows[0][0], "42");
        EXPECT_EQ(rows[0][1], "1");
        EXPECT_EQ(rows[0][2].rfind("SK-", 0), 0u);
    }
}

TEST(Durability, AReaderNeverFindsTheSignInMissingWhileItIsReplaced)
{
    auto& db = DBManager::sharedInstance();
    // Stored before the writer starts, so from the first read on there is no moment at which a
    // missing row would be right.
    db.saveAccountInfo(*accountWithSession("SK-first"));
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int i = 0; i < 400; ++i)
            db.saveAccountInfo(*accountWithSession("SK-" + std::to_string(i)));
        done = true;
    });
    int reads = 0;
    int missing = 0;
    // Reads go on as long as the writer runs, and reach at least 100 even if it finishes early.
    while (!done || reads < 100) {
        ++reads;
        if (!db.loadLoginInfo())
            ++missing;
    }
    writer.join();
    EXPECT_EQ(missing, 0) << "of " << reads << " reads";
    EXPECT_EQ(db.getTableDataCount<LoginResultInfo>(), 1);
}

// Three threads replace the one row of two tables at the same time. If deleting and inserting were
// separate steps, two threads could both delete and then both insert, leaving two rows.
TEST(Durability, OverlappingWritersKeepOneRowInSingleRowTables)
{
    testing::signIn(42);
    auto& db = DBManager::sharedInstance();
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w) {
        writers.emplace_back([&db, w] {
            for (int i = 0; i < 50; ++i) {
                // The record has no row id, so inserting it adds a row. The empty clause passed to
                // replaceData matches the whole table, which is what keeps the count at one.
                UserDataSum sum;
                sum.myFansCount = w * 100 + i;
                (void)db.replaceData<UserDataSum>({}, sum);
                db.saveLatestVersion(VersionInfo {});
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(db.getTableDataCount<UserDataSum>(), 1);
    EXPECT_EQ(db.getTableDataCount<VersionInfo>(), 1);
}

TEST(Durability, AFailedReplacementKeepsTheOldRows)
{
    auto& db = DBManager::sharedInstance();
    db.saveAccountInfo(*accountWithSession("SK-kept"));
    // A clause that does not compile fails the delete: nothing is inserted
    // and the old row stays.
    LoginResultInfo other = *accountWithSession("SK-new")->loginInfo;
    EXPECT_FALSE(db.replaceData<LoginResultInfo>({ " where no_such_column = 1", {} }, other));
    auto rows = db.loadTableData<LoginResultInfo>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->sessionKey, "SK-kept");
}

TEST(FailingDisk, AWriteThatFailsLeavesTheStoredSignInAndTheStoreRecovers)
{
    // Installed before the store is first used in this test, so that the files it opens go through
    // the disk that can be told to fail.
    testing::FailingVfs& disk = testing::FailingVfs::install();
    auto& db = DBManager::sharedInstance();
    db.saveAccountInfo(*accountWithSession("SK-kept"));
    const LoginResultInfo replacement = *accountWithSession("SK-new")->loginInfo;

    struct Case {
        const char* name;
        int after;
    };
    // The number is how many writes still succeed before the failures begin. With 1 the
    // replacement breaks after part of it has been written, which is where a half-done change
    // could be left behind.
    for (const Case c : { Case { "the first write", 0 }, Case { "a later write", 1 } }) {
        SCOPED_TRACE(c.name);
        disk.failFrom(testing::FailingVfs::Operation::Write, c.after);
        EXPECT_FALSE(db.replaceData<LoginResultInfo>({}, replacement));
        disk.disarm();
        // Makes sure a write really failed. Without it the test would also pass if the replacement
        // had been refused for some other reason.
        EXPECT_GT(disk.failures(), 0);
        auto rows = db.loadTableData<LoginResultInfo>();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]->sessionKey, "SK-kept");
    }

    EXPECT_TRUE(db.replaceData<LoginResultInfo>({}, replacement)) << "writes work again once the disk does";
    EXPECT_EQ(db.loadLoginInfo()->sessionKey, "SK-new");
}

// The record-shaped answers (empty, null, false) look alike; the `try`
// forms say what happened.
TEST(StoreStatusKinds, EachOutcomeHasItsKind)
{
    testing::FailingVfs& disk = testing::FailingVfs::install();
    auto& db = DBManager::sharedInstance();
    Informations item;
    item.itemName = "k";
    item.itemValue = "v";

    // NoFile and NotFound are separate answers: before sign-in there is no file to look in, while
    // after it the file is there and the item isn't.
    EXPECT_EQ(db.trySaveData(item).kind(), StoreError::NoFile) << "no user file before sign-in";
    EXPECT_EQ(db.tryLoadTableFirstData<Informations>().status.kind(), StoreError::NoFile);

    testing::signIn(5);
    EXPECT_EQ(db.tryLoadTableFirstData<Informations>({ " where itemName = ?", { std::string("k") } }).status.kind(), StoreError::NotFound);
    EXPECT_TRUE(db.trySaveData(item).ok());
    auto found = db.tryLoadTableFirstData<Informations>({ " where itemName = ?", { std::string("k") } });
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value->itemValue, "v");

    // An unknown column makes SQLite refuse the statement, and its own error code is passed on
    // beside the store's kind.
    auto badClause = db.tryLoadTableData<Informations>({ " where noSuchColumn = ?", { int64_t(1) } });
    EXPECT_EQ(badClause.status.kind(), StoreError::Failed);
    EXPECT_EQ(badClause.status.sqliteCode(), SQLITE_ERROR);
    // Two placeholders but one value. The count is 0 here as it would be for an empty table, so
    // callers have to look at the status to tell them apart.
    auto unpaired = db.tryCount(describeModel<Informations>(), { "itemName = ? and itemValue = ?", { std::string("k") } });
    EXPECT_EQ(unpaired.status.kind(), StoreError::Failed);
    EXPECT_EQ(unpaired.value, 0);

    // A failing disk is reported as Io and not as Failed, so a caller can tell it from a bad
    // statement. The same save succeeds once the disk works again.
    disk.failFrom(testing::FailingVfs::Operation::Write);
    EXPECT_EQ(db.trySaveData(item).kind(), StoreError::Io);
    disk.disarm();
    EXPECT_TRUE(db.trySaveData(item).ok());
}

TEST(DamagedDatabase, AFileThatIsNotADatabaseIsSetAsideOnceAndAFreshOneStarted)
{
    // The folder has to exist first, because the test writes the file itself before the store is
    // used.
    ASSERT_TRUE(platform::ensureDataHome());
    const std::filesystem::path file = DBManager::systemDBPathFor();
    // Two 4096-byte blocks of the letter x, without the header that a SQLite file begins with.
    const std::string garbage(8192, 'x');
    {
        std::ofstream out(file, std::ios::binary);
        out << garbage;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
    // Keeps just the lines about an unreadable file, so other log output doesn't change the count.
    // The lock covers lines in case the observer is called from another thread.
    platform::setLogObserver([&](std::string_view line) {
        std::lock_guard lock(mutex);
        if (line.find("could not be read") != std::string_view::npos)
            lines.emplace_back(line);
    });

    auto& db = DBManager::sharedInstance();
    db.saveAccountInfo(*accountWithSession("SK-after"));
    db.saveCurrentVersion("1.2");
    auto row = db.loadLoginInfo();
    // Removed before the checks, since the observer refers to local variables and an ASSERT that
    // fails would leave the test with it still set.
    platform::setLogObserver({});

    ASSERT_TRUE(row) << "the sign-in can be stored again";
    EXPECT_EQ(row->sessionKey, "SK-after");
    EXPECT_EQ(db.getCurrentVersion(), "1.2");
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            aside.push_back(entry.path());
    }
    // Several store calls have run by now, yet one file was set aside and one line logged: the
    // fresh file is used from then on and not replaced again.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(platform::readFileContents(aside[0]), garbage) << "nothing of the old file is lost";
    std::lock_guard lock(mutex);
    EXPECT_EQ(lines.size(), 1u);
}

// A link in the system file's place is not opened, narrowed or written
// through: it is set aside as it is, and a file of the store's own starts.
TEST(DamagedDatabase, ALinkInTheFilesPlaceIsSetAsideUntouched)
{
    ASSERT_TRUE(platform::ensureDataHome());
    const std::filesystem::path file = DBManager::systemDBPathFor();
    const std::filesystem::path target = platform::dataHome() / "someone-elses.db";
    {
        std::ofstream out(target, std::ios::binary);
        out << "not the store's";
    }
    using std::filesystem::perms;
    // Mode 0644, which differs from the 0600 the store gives its own file. Had the store changed
    // the mode through the link, the comparison below would show it.
    const perms theirs = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
    std::filesystem::permissions(target, theirs, std::filesystem::perm_options::replace);
    std::filesystem::create_symlink(target, file);

    auto& db = DBManager::sharedInstance();
    db.saveCurrentVersion("1.2");
    EXPECT_EQ(db.getCurrentVersion(), "1.2");

    EXPECT_EQ(platform::readFileContents(target), "not the store's");
    EXPECT_EQ(std::filesystem::status(target).permissions() & perms::all, theirs);
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    // status follows links, but the line above has shown that this is no longer one, so the mode
    // read here belongs to the new file.
    EXPECT_EQ(std::filesystem::status(file).permissions() & perms::all, perms::owner_read | perms::owner_write);
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_symlink(aside[0]));
    EXPECT_EQ(std::filesystem::read_symlink(aside[0]), target);
}

// A Documents folder that is a link to a folder elsewhere is used where it
// leads, as a linked Library/ is: both files open there and keep what is
// saved, and no file is made beside the link.
TEST(DBManagerFiles, ALinkedDocumentsFolderIsUsedWhereItLeads)
{
    // Placed next to the data home and not inside it, so the link leads out of the folder the
    // store normally works in.
    const std::filesystem::path elsewhere = platform::dataHome().parent_path() / (platform::dataHome().filename().string() + "-documents");
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(platform::dataHome());
    // An existing Documents folder has to go first, as a link can't be created over it.
    std::filesystem::remove_all(platform::documentsDirectory());
    std::filesystem::create_directory_symlink(elsewhere, platform::documentsDirectory());
    ASSERT_TRUE(platform::ensureDataHome());

    auto& db = DBManager::sharedInstance();
    db.saveCurrentVersion("2.5");
    testing::signIn(42);
    db.saveLongInformationItem("k", 7);
    // Lets go of the files so that the reads below open them again through the link instead of
    // using connections that are already open.
    db.letGoOfFiles();
    EXPECT_EQ(db.getCurrentVersion(), "2.5");
    EXPECT_EQ(db.getLongInformationItem("k"), 7);

    for (const auto& file : { DBManager::systemDBPathFor(), DBManager::userDBPathFor(kUserDBName, 42) }) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_TRUE(std::filesystem::is_regular_file(elsewhere / file.filename()));
        EXPECT_FALSE(std::filesystem::is_symlink(elsewhere / file.filename()));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(platform::documentsDirectory())) << "the link stays as the person made it";
    db.letGoOfFiles();
    // Removes the link itself, not the folder it leads to; that folder is deleted on the next
    // line, after the store has let go of its files.
    std::filesystem::remove(platform::documentsDirectory());
    std::filesystem::remove_all(elsewhere);
}

TEST(DBManagerFiles, PreparedFilesAreExcludedFromBackups)
{
    auto& db = DBManager::sharedInstance();
    db.saveCurrentVersion("1.0");
    testing::signIn(42);
    db.saveLongInformationItem("k", 1);
    for (const auto& file : { DBManager::systemDBPathFor(), DBManager::userDBPathFor(kUserDBName, 42) }) {
        SCOPED_TRACE(file.filename().string());
        ASSERT_TRUE(std::filesystem::exists(file));
        char value[16] = {};
        // getxattr returns the length of the value and adds no closing zero, so the string is
        // built from that length. A result below 0 is a failure; ENOTSUP skips the test, and
        // others give an empty string that fails the comparison.
        ssize_t size = ::getxattr(file.c_str(), platform::kBackupAttributeName, value, sizeof value);
        if (size < 0 && errno == ENOTSUP)
            GTEST_SKIP() << "this file system keeps no user attributes";
        EXPECT_EQ(std::string(value, size > 0 ? size_t(size) : 0), platform::kBackupAttributeValue);
    }
}

TEST(DBManagerFiles, OnlyAHostNameFromTheSettingsNamesTheFiles)
{
    struct Case {
        const char* setting;
        bool accepted;
    };
    const Case cases[] = {
        { "pages.example.org", true },
        { "127.0.0.1", true },
        { "localhost", true },
        { "a-b.c", true },
        { "../../outside", false },
        { "/etc/passwd", false },
        { "host/name", false },
        { "host name", false },
        { "-lead.example", false },
        { "trail-.example", false },
        { "double..dot", false },
        { "host:80", false },
        { "", false },
        { "evil.example%2f..", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        platform::Settings::shared().set("webHost", c.setting);
        EXPECT_EQ(isHostName(c.setting), c.accepted);
        // A refused setting is not an error for the caller: the file gets the default host's name
        // instead, so there is still a usable path.
        std::string expected = std::string(c.accepted ? c.setting : kDefaultWebHost) + "_corvil_system.db";
        EXPECT_EQ(DBManager::systemDBPathFor().filename(), expected);
        // The folder must be the same for each case. A setting such as "../../outside" would
        // otherwise move the file when joined to the path.
        EXPECT_EQ(DBManager::systemDBPathFor().parent_path(), platform::documentsDirectory());
        EXPECT_EQ(DBManager::userDBPathFor(kUserDBName, 5).parent_path(), platform::documentsDirectory());
    }
    platform::Settings::shared().clear("webHost");
    // A label may have 63 characters, so 64 is the shortest length that has to be refused.
    EXPECT_FALSE(isHostName(std::string(64, 'a') + ".example")) << "a label longer than 63";
    EXPECT_FALSE(isHostName(std::string(254, 'a'))) << "a name longer than 253";
}

}
}
