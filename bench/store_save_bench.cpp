// Saving and loading 10,000 chat-message-sized records through DBManager,
// beside the same rows written and read with raw prepared statements on one
// connection kept open with the store's settings (write-ahead log, normal
// sync), in the same file and table.
#include "core/store/db_manager.h"
#include "core/model/model_description_impl.h" // describes the benchmark's own record class

#include "bench_main.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace sprout {
namespace {

// The record both sides of the comparison store. Its table has twelve columns: the ten fields
// here, then updateTime and deleted, which come from BaseModel and which the raw statements have
// to name or read as well.
struct BenchChatMsg : BaseModel {
    int64_t msgId = 0;
    int64_t receiverType = 0;
    int64_t receiverId = 0;
    int64_t contentType = 0;
    std::string content;
    int64_t contentDuration = 0;
    int64_t senderId = 0;
    int64_t sendTime = 0;
    int64_t messageRevoked = 0;
    int64_t audioIsRead = 0;

    // Puts the table in the system database, the same file openFloorConnection opens; the raw
    // statements would not find the table otherwise.
    static bool isInSystemDB() { return true; }
    static std::string getPrimaryKey() { return "msgId"; }
};
// The raw load reads "select *" by position and counts on the columns coming in this order, with
// updateTime and deleted after them. A field added, removed or moved here needs the same change in
// the raw insert's column list, its binds and the raw load's column numbers.
BOOST_DESCRIBE_STRUCT(BenchChatMsg, (BaseModel),
                      (msgId, receiverType, receiverId, contentType, content, contentDuration, senderId, sendTime, messageRevoked, audioIsRead))

constexpr int kRecords = 10'000;

// Builds the same records on every call, each with its own msgId (1,000,000 to 1,009,999), so no
// row replaces another and a full load has to return exactly kRecords rows.
std::vector<std::shared_ptr<BenchChatMsg>> makeRecords()
{
    std::vector<std::shared_ptr<BenchChatMsg>> records;
    for (int i = 0; i < kRecords; ++i) {
        auto msg = std::make_shared<BenchChatMsg>();
        msg->msgId = 1'000'000 + i;
        msg->receiverType = 1 + i % 3;
        msg->receiverId = 4242;
        msg->contentType = 1;
        msg->content = "今天孩子们在户外活动中玩得很开心, photo #" + std::to_string(i);
        msg->senderId = 77 + i % 20;
        msg->sendTime = 1'702'000'000'000 + i * 1000;
        msg->updateTime = msg->sendTime;
        records.push_back(std::move(msg));
    }
    return records;
}

// Goes before openFloorConnection in the raw benchmarks, since that connection does not create a
// missing file and the raw statements need the table to exist.
void ensureTable()
{
    Connection connection = DBManager::sharedInstance().getSystemDB();
    connection.exec(describeModel<BenchChatMsg>().getCreateTableSQL());
}

void emptyTable() { (void)DBManager::sharedInstance().cleanTableData<BenchChatMsg>(); }

// A connection to the store's file opened as the store opens its own.
sqlite3* openFloorConnection()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(DBManager::systemDBPathFor().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        std::abort();
    // The store may hold a lock on the same file, so a statement waits up to five seconds for it
    // instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    // The synchronous setting belongs to a connection, not to the file, so the store's own choice
    // does not carry over to this one.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    return db;
}

void BM_SaveData(benchmark::State& state)
{
    ensureTable();
    auto records = makeRecords();
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied outside the timed part, so each save inserts 10,000 new rows rather than
        // replacing those of the iteration before.
        emptyTable();
        state.ResumeTiming();
        if (!DBManager::sharedInstance().saveData(records))
            state.SkipWithError("saveData failed");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RawPreparedSave(benchmark::State& state)
{
    ensureTable();
    auto records = makeRecords();
    sqlite3* db = openFloorConnection();
    for (auto _ : state) {
        // Emptied on the floor's own connection, so its page cache stays as
        // warm as the store's own connection's is.
        state.PauseTiming();
        sqlite3_exec(db, "delete from BenchChatMsg", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // One transaction holds all the rows; without it SQLite would commit after every single
        // insert, and the floor would mostly measure commits.
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "replace into BenchChatMsg(msgId,receiverType,receiverId,contentType,content,contentDuration,senderId,"
                           "sendTime,messageRevoked,audioIsRead,updateTime,deleted) values (?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &stmt, nullptr);
        for (const auto& m : records) {
            sqlite3_bind_int64(stmt, 1, m->msgId);
            sqlite3_bind_int64(stmt, 2, m->receiverType);
            sqlite3_bind_int64(stmt, 3, m->receiverId);
            sqlite3_bind_int64(stmt, 4, m->contentType);
            // SQLITE_STATIC makes SQLite read the text in place without copying it, which holds
            // because records outlives the statement. The length is in bytes, not characters.
            sqlite3_bind_text(stmt, 5, m->content.data(), static_cast<int>(m->content.size()), SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 6, m->contentDuration);
            sqlite3_bind_int64(stmt, 7, m->senderId);
            sqlite3_bind_int64(stmt, 8, m->sendTime);
            sqlite3_bind_int64(stmt, 9, m->messageRevoked);
            sqlite3_bind_int64(stmt, 10, m->audioIsRead);
            sqlite3_bind_int64(stmt, 11, m->updateTime);
            sqlite3_bind_int64(stmt, 12, m->deleted);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError("raw insert failed");
            // A statement that has been stepped must be reset before new values can be bound to it
            // for the next record.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Leaves exactly kRecords rows whatever an earlier benchmark left behind, which the row count
// checks of both loads rely on.
void fillTable()
{
    emptyTable();
    (void)DBManager::sharedInstance().saveData(makeRecords());
}

void BM_LoadTableData(benchmark::State& state)
{
    ensureTable();
    fillTable();
    for (auto _ : state) {
        auto rows = DBManager::sharedInstance().loadTableData<BenchChatMsg>({ "", {} });
        if (rows.size() != kRecords)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RawPreparedLoad(benchmark::State& state)
{
    ensureTable();
    fillTable();
    sqlite3* db = openFloorConnection();
    for (auto _ : state) {
        std::vector<std::shared_ptr<BenchChatMsg>> rows;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "select * from BenchChatMsg", -1, &stmt, nullptr);
        // The loop ends on an error as well as on the last row; the count check below then catches
        // a load cut short.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            auto m = std::make_shared<BenchChatMsg>();
            // Result columns count from 0 while the parameters bound in the save count from 1, so
            // msgId is 0 here and 1 there.
            m->msgId = sqlite3_column_int64(stmt, 0);
            m->receiverType = sqlite3_column_int64(stmt, 1);
            m->receiverId = sqlite3_column_int64(stmt, 2);
            m->contentType = sqlite3_column_int64(stmt, 3);
            // Copied into the record, as SQLite's pointer is good only until the next step or the
            // finalize.
            m->content.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4)), sqlite3_column_bytes(stmt, 4));
            m->contentDuration = sqlite3_column_int64(stmt, 5);
            m->senderId = sqlite3_column_int64(stmt, 6);
            m->sendTime = sqlite3_column_int64(stmt, 7);
            m->messageRevoked = sqlite3_column_int64(stmt, 8);
            m->audioIsRead = sqlite3_column_int64(stmt, 9);
            m->updateTime = sqlite3_column_int64(stmt, 10);
            m->deleted = sqlite3_column_int64(stmt, 11) != 0;
            rows.push_back(std::move(m));
        }
        sqlite3_finalize(stmt);
        if (rows.size() != kRecords)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    // Every statement is finalized by now; sqlite3_close refuses to close a connection that still
    // has one open.
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_SaveData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPreparedSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTableData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPreparedLoad)->Unit(benchmark::kMillisecond);

}
}

int main(int argc, char** argv) { return runBenchmarksInPrivateHome(argc, argv); }
