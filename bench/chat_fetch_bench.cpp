// The chat fetch reply taken end to end (parse, map, store, tip counts,
// previews) beside its floor: the same JSON parsed with nlohmann and the same
// rows replaced with one raw prepared statement in one transaction, on one
// connection kept open with the store's settings, into a table and indexes
// defined exactly as the store defines them. And opening a class or a
// private conversation of 100 messages with few or many messages stored.
#include "service/cloud_manager.h"
#include "service/http_util.h"

#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/member_records.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"
#include "core/store/table_list.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"

#include "bench_main.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace sprout {
namespace {

constexpr int64_t kMe = 500;
constexpr int kClasses = 20;
constexpr int kSenders = 60;

void signIn()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::vector<int64_t> classIds;
    for (int classId = 1; classId <= kClasses; ++classId)
        classIds.push_back(classId);
    signInBenchAccount({ .userId = kMe, .displayName = "我自己", .classIds = classIds, .schoolId = 900 });
    CloudManager::sharedInstance().changeCurrentClass(1);
    DBManager::sharedInstance().saveInformationItem(KEY_DB_CREATE_TIMESTAMP, "1000");
}

// A fetch reply of `count` class-chat messages spread over the classes, each
// with its sender's card, as the service sends them.
std::string fetchReply(int count, int64_t firstId)
{
    nlohmann::json messages = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        int64_t sender = 1000 + i % kSenders;
        messages.push_back({
            { "id", firstId + i },
            { "receiverType", 1 },
            { "receiverId", 1 + i % kClasses },
            { "contentType", i % 7 == 0 ? 2 : 1 },
            { "content", "今天孩子们在户外活动中玩得很开心, message " + std::to_string(i) },
            { "contentDuration", 0 },
            { "senderId", sender },
            { "sendTime", 1'702'000'000'000 + i * 1000 },
            { "updateTime", 1'702'000'000'000 + i * 1000 },
            { "sender", { { "userId", sender }, { "userType", 1 }, { "userName", "家长" + std::to_string(sender) },
                          { "userPicture", "/files/u" + std::to_string(sender) + ".jpg" }, { "updateTime", 5 } } },
        });
    }
    return nlohmann::json { { "syncTime", 1'702'100'000'000 }, { "chatMsgs", messages } }.dump();
}

void emptyChat()
{
    DBManager& db = DBManager::sharedInstance();
    (void)db.cleanTableData<ChatMsg>({ "", {} });
    (void)db.cleanTableData<ClassGroupMenu>({ "", {} });
}

void BM_ChatFetchReplyEndToEnd(benchmark::State& state)
{
    signIn();
    const int count = static_cast<int>(state.range(0));
    const std::string body = fetchReply(count, 1);
    CloudManager& manager = CloudManager::sharedInstance();
    for (auto _ : state) {
        state.PauseTiming();
        emptyChat();
        state.ResumeTiming();
        HttpResult reply = HttpUtil::processReply(HttpUtil::Worker::Json, 200, body).result;
        auto stored = manager.storeChatMsgReply(reply);
        if (!stored || static_cast<int>(stored->size()) != count)
            state.SkipWithError("the reply was not stored");
        benchmark::DoNotOptimize(stored);
    }
    // Events posted to the main queue are not part of the work measured.
    platform::RunLoop::main().runUntilIdle();
    state.SetItemsProcessed(state.iterations() * count);
}

// A connection as the store keeps one: opened once, write-ahead log,
// normal sync, the store's table definition and indexes.
sqlite3* openFloorDatabase(const std::filesystem::path& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, describeModel<ChatMsg>().getCreateTableSQL().c_str(), nullptr, nullptr, nullptr);
    for (const std::string& sql : userIndexes())
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    return db;
}

void BM_ChatFetchReplyFloor(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string body = fetchReply(count, 1);
    sqlite3* db = openFloorDatabase(std::filesystem::path(std::getenv("SPROUT_HOME")) / "floor.db");
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "delete from ChatMsg", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        nlohmann::json parsed = nlohmann::json::parse(body);
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "replace into ChatMsg(msgId,receiverType,receiverId,contentType,content,contentDuration,"
                           "senderId,sendTime,messageRevoked,audioIsRead,updateTime,deleted) values (?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &stmt, nullptr);
        for (const auto& m : parsed["chatMsgs"]) {
            const std::string& content = m["content"].get_ref<const std::string&>();
            sqlite3_bind_int64(stmt, 1, m["id"].get<int64_t>());
            sqlite3_bind_int64(stmt, 2, m["receiverType"].get<int64_t>());
            sqlite3_bind_int64(stmt, 3, m["receiverId"].get<int64_t>());
            sqlite3_bind_int64(stmt, 4, m["contentType"].get<int64_t>());
            sqlite3_bind_text(stmt, 5, content.data(), static_cast<int>(content.size()), SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 6, m["contentDuration"].get<int64_t>());
            sqlite3_bind_int64(stmt, 7, m["senderId"].get<int64_t>());
            sqlite3_bind_int64(stmt, 8, m["sendTime"].get<int64_t>());
            sqlite3_bind_int64(stmt, 9, 0);
            sqlite3_bind_int64(stmt, 10, 0);
            sqlite3_bind_int64(stmt, 11, m["updateTime"].get<int64_t>());
            sqlite3_bind_int64(stmt, 12, 0);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError("raw insert failed");
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * count);
}

// Stores `total` messages over many conversations, 100 of them in the one
// opened: class 1's, or the private conversation with user 1.
void fillConversations(int total, ChatReceiverType type)
{
    emptyChat();
    RecordList<ChatMsg> rows;
    rows.reserve(total);
    for (int i = 0; i < total; ++i) {
        auto message = std::make_shared<ChatMsg>();
        message->msgId = i + 1;
        message->receiverType = static_cast<int64_t>(type);
        // The opened conversation gets every (total / 100)-th message, so it
        // always holds 100.
        const int64_t other = i % (total / 100) == 0 ? 1 : 2 + i % 997;
        if (type == ChatReceiverType::Private) {
            // Both directions: to the other user and from them to me.
            message->receiverId = i % 2 == 0 ? other : kMe;
            message->senderId = i % 2 == 0 ? kMe : other;
        } else {
            message->receiverId = other;
            message->senderId = 1000 + i % kSenders;
        }
        message->contentType = 1;
        message->content = "message " + std::to_string(i);
        message->sendTime = 1'702'000'000'000 + i * 1000;
        message->updateTime = message->sendTime;
        rows.push_back(std::move(message));
    }
    if (!DBManager::sharedInstance().saveData(rows))
        std::abort();
}

void openConversation(benchmark::State& state, ChatReceiverType type)
{
    signIn();
    fillConversations(static_cast<int>(state.range(0)), type);
    CloudManager& manager = CloudManager::sharedInstance();
    for (auto _ : state) {
        auto page = manager.loadChatMsg(static_cast<int64_t>(type), 1);
        if (page.size() != 10)
            state.SkipWithError("the page is not 10 messages");
        benchmark::DoNotOptimize(page);
    }
}

void BM_OpenConversation(benchmark::State& state) { openConversation(state, ChatReceiverType::ClassGroup); }
void BM_OpenPrivateConversation(benchmark::State& state) { openConversation(state, ChatReceiverType::Private); }

}
}

// The conversations are opened first, on a file no other benchmark has
// written to, so every count sees the same kind of file.
BENCHMARK(sprout::BM_OpenConversation)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(sprout::BM_OpenPrivateConversation)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(sprout::BM_ChatFetchReplyEndToEnd)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(sprout::BM_ChatFetchReplyFloor)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runBenchmarksInPrivateHome(argc, argv); }
