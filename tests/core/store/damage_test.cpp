// Damage found in the middle of a database, by any statement after the file
// was opened: the file is set aside, a fresh one takes its place, nothing
// more is written into the damaged one and whoever listens hears of it once.
#include "core/store/db_manager.h"

#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/informations.h"
#include "core/model/login_result_info.h"
#include "store_test_support.h"

#include "platform/foundation/paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace sprout {
namespace {

using testing::execRaw;
using testing::queryRaw;

// Runs `write` in a child process, so that this process's store has never
// opened the files (nor kept any of their pages in memory) when the test
// damages them.
void damageInChildProcess(const std::function<void()>& write)
{
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        write();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Writes garbage over the root page of the table's tree, as a torn write or
// a bad sector leaves it; the rest of the file stays whole. Returns the
// file's bytes afterwards.
std::string damageTablePage(const std::filesystem::path& file, const std::string& table)
{
    // The log is folded into the file first, so the page on disk is the one
    // in use.
    execRaw(file, { "PRAGMA wal_checkpoint(TRUNCATE)" });
    auto root = queryRaw(file, "select rootpage from sqlite_master where type='table' and name='" + table + "'");
    auto pageSize = queryRaw(file, "pragma page_size");
    EXPECT_EQ(root.size(), 1u);
    EXPECT_EQ(pageSize.size(), 1u);
    if (root.size() != 1 || pageSize.size() != 1)
        return {};
    const long page = std::stol(root[0][0]);
    const long size = std::stol(pageSize[0][0]);
    EXPECT_GT(page, 1) << "the table's rows are not on the first page";
    {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp((page - 1) * size);
        const std::string garbage(static_cast<size_t>(size), '\xff');
        out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    return platform::readFileContents(file).value_or("");
}

std::vector<std::filesystem::path> damageSetAsideBeside(const std::filesystem::path& file)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(file.filename().string() + ".damaged-") && !name.ends_with("-wal"))
            found.push_back(entry.path());
    }
    return found;
}

// What the observer heard. The store outlives the test, so the observer
// is taken back with the notices it fills: a later test's write would call
// into them after they are gone.
struct DamageNotices {
    std::mutex mutex;
    std::vector<DBManager::SetAsideFile> heard;

    DamageNotices() = default;
    DamageNotices(const DamageNotices&) = delete;
    DamageNotices& operator=(const DamageNotices&) = delete;
    ~DamageNotices() { DBManager::sharedInstance().setSetAsideObserver(nullptr); }

    void listen()
    {
        DBManager::sharedInstance().setSetAsideObserver([this](const DBManager::SetAsideFile& file) {
            std::lock_guard lock(mutex);
            heard.push_back(file);
        });
    }
    std::vector<DBManager::SetAsideFile> taken()
    {
        std::lock_guard lock(mutex);
        return heard;
    }
};

std::shared_ptr<AccountInfo> damageAccount(int64_t userId, const std::string& sessionKey)
{
    auto account = std::make_shared<AccountInfo>();
    account->loginInfo = std::make_shared<LoginResultInfo>();
    account->loginInfo->userId = userId;
    account->loginInfo->isLogined = 1;
    account->loginInfo->account = "ann";
    account->loginInfo->sessionKey = sessionKey;
    return account;
}

std::vector<std::shared_ptr<ChatMsg>> damageMessages(int64_t firstId, int count, const std::string& text)
{
    std::vector<std::shared_ptr<ChatMsg>> list;
    for (int i = 0; i < count; ++i) {
        auto message = std::make_shared<ChatMsg>();
        message->msgId = firstId + i;
        message->receiverType = 1;
        message->receiverId = 101;
        message->contentType = 1;
        message->content = text + " " + std::to_string(i) + std::string(200, '.');
        message->sendTime = 1000 + firstId + i;
        list.push_back(message);
    }
    return list;
}

TEST(DamageInUse, ADamagedSignInPageIsSetAsideAndSigningInWorksAgain)
{
    damageInChildProcess([] {
        auto& db = DBManager::sharedInstance();
        db.saveAccountInfo(*damageAccount(42, "SK-old"));
        db.saveCurrentVersion("1.0");
    });
    const std::filesystem::path file = DBManager::systemDBPathFor();
    const std::string damaged = damageTablePage(file, "LoginResultInfo");
    DamageNotices notices;
    notices.listen();

    auto& db = DBManager::sharedInstance();
    EXPECT_EQ(db.tryLoadTableFirstData<LoginResultInfo>().status.kind(), StoreError::Damaged);
    // Without the reset every later sign-in failed on the same page.
    db.saveAccountInfo(*damageAccount(42, "SK-new"));
    auto row = db.loadLoginInfo();
    ASSERT_TRUE(row) << "the sign-in is stored again";
    EXPECT_EQ(row->sessionKey, "SK-new");
    EXPECT_EQ(queryRaw(file, "select sessionKey from LoginResultInfo"), (std::vector<std::vector<std::string>> { { "SK-new" } }));

    auto heard = notices.taken();
    ASSERT_EQ(heard.size(), 1u) << "told once";
    EXPECT_TRUE(heard[0].system);
    EXPECT_EQ(heard[0].original, file);
    auto aside = damageSetAsideBeside(file);
    ASSERT_EQ(aside.size(), 1u);
    ASSERT_TRUE(heard[0].aside);
    EXPECT_EQ(*heard[0].aside, aside[0]);
    EXPECT_EQ(platform::readFileContents(aside[0]), damaged) << "kept as it was found, for whoever rescues rows";
}

TEST(DamageInUse, ADamagedChatPageIsSetAsideAndNewMessagesAreKept)
{
    damageInChildProcess([] {
        testing::signIn(42);
        ASSERT_TRUE(DBManager::sharedInstance().saveData(damageMessages(1, 60, "old")));
    });
    const std::filesystem::path file = DBManager::userDBPathFor(kUserDBName, 42);
    damageTablePage(file, "ChatMsg");
    DamageNotices notices;
    notices.listen();

    auto& db = DBManager::sharedInstance();
    auto found = db.tryLoadTableData<ChatMsg>({ " where receiverId = ?", { int64_t(101) } });
    EXPECT_EQ(found.status.kind(), StoreError::Damaged);
    // Before, every new message was dropped with only a log line.
    ASSERT_TRUE(db.saveData(damageMessages(100, 3, "new")));
    auto kept = db.loadTableData<ChatMsg>({ " where receiverId = ? order by msgId", { int64_t(101) } });
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0]->msgId, 100);
    EXPECT_EQ(db.loadLoginInfo()->userId, 42) << "the other file is untouched: still signed in";

    auto heard = notices.taken();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].system);
    EXPECT_EQ(heard[0].original, file);
    EXPECT_EQ(damageSetAsideBeside(file).size(), 1u);
}

TEST(DamageInUse, AWriteThatFindsTheDamageWritesNothingIntoTheDamagedFile)
{
    damageInChildProcess([] {
        testing::signIn(42);
        ASSERT_TRUE(DBManager::sharedInstance().saveData(damageMessages(1, 60, "old")));
    });
    const std::filesystem::path file = DBManager::userDBPathFor(kUserDBName, 42);
    const std::string damaged = damageTablePage(file, "ChatMsg");

    auto& db = DBManager::sharedInstance();
    EXPECT_FALSE(db.saveData(damageMessages(30, 1, "overwrite")));
    auto aside = damageSetAsideBeside(file);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(platform::readFileContents(aside[0]), damaged);
    std::error_code ec;
    const auto log = std::filesystem::path(aside[0].string() + "-wal");
    EXPECT_TRUE(!std::filesystem::exists(log, ec) || std::filesystem::file_size(log, ec) == 0) << "no frame was logged for it either";

    ASSERT_TRUE(db.saveData(damageMessages(30, 1, "again")));
    EXPECT_EQ(db.getTableDataCount<ChatMsg>(), 1);
}

TEST(DamageInUse, WritersWaitingWhileTheFileIsSetAsideLandInTheFreshOne)
{
    damageInChildProcess([] {
        testing::signIn(42);
        ASSERT_TRUE(DBManager::sharedInstance().saveData(damageMessages(1, 60, "old")));
    });
    const std::filesystem::path file = DBManager::userDBPathFor(kUserDBName, 42);
    damageTablePage(file, "ChatMsg");

    // Every save queues on the file's mutex; the first to reach the table
    // finds the damage, and those waiting behind it must go to the fresh
    // file, not to an empty one made at the old path.
    auto& db = DBManager::sharedInstance();
    ASSERT_EQ(db.getTableDataCount<Informations>(), 1) << "the file is open, and whole but for the chat's page";
    constexpr int kThreads = 8;
    constexpr int kEach = 12;
    std::atomic<int> failed { 0 };
    std::atomic<int> ready { 0 };
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&db, &failed, &ready, t] {
            // All start together, so some wait while the first finds the
            // damage.
            ++ready;
            while (ready < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                if (!db.saveData(damageMessages(1000 + t * kEach + i, 1, "new")))
                    ++failed;
        });
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(failed.load(), 1) << "only the save that found the damage";
    EXPECT_EQ(db.getTableDataCount<ChatMsg>(), kThreads * kEach - 1);
    EXPECT_EQ(damageSetAsideBeside(file).size(), 1u);
}

TEST(DamageInUse, AFileSetAsideBeforeAnyoneListenedIsToldWhenSomeoneDoes)
{
    ASSERT_TRUE(platform::ensureDataHome());
    const std::filesystem::path file = DBManager::systemDBPathFor();
    {
        std::ofstream out(file, std::ios::binary);
        out << std::string(4096, 'x');
    }
    auto& db = DBManager::sharedInstance();
    db.saveCurrentVersion("1.0"); // opening finds the file unreadable

    DamageNotices notices;
    notices.listen();
    auto heard = notices.taken();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].system);
    db.saveCurrentVersion("1.1");
    EXPECT_EQ(notices.taken().size(), 1u) << "a healthy file is not reported";
    EXPECT_EQ(db.getCurrentVersion(), "1.1");
}

}
}
