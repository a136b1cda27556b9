// The chat fetch reply taken end to end (parse, map, store, tip counts,
// previews) beside the floor of the same JSON parsed with nlohmann and the
// same rows inserted with raw prepared statements in one transaction; and
// opening a conversation with few or many messages stored.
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

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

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
    DBManager& db = DBManager::sharedInstance();
    auto account = std::make_shared<AccountInfo>();
    account->loginInfo = std::make_shared<LoginResultInfo>();
    account->loginInfo->sessionKey = "BENCH";
    account->loginInfo->userId = kMe;
    account->loginInfo->isLogined = 1;
    UserProfile profile;
    profile.userId = kMe;
    profile.displayName = "我自己";
    account->loginInfo->userProfileJson = JSONString(profile);
    db.saveAccountInfo(*account);
    account->userProfile = std::make_shared<UserProfile>(profile);
    for (int classId = 1; classId <= kClasses; ++classId) {
        auto cls = std::make_shared<SimpleClassModel>();
        cls->classId = classId;
        cls->schoolId = 900;
        account->classes.push_back(cls);
    }
    CloudManager& manager = CloudManager::sharedInstance();
    manager.setCurrentAccount(account);
    manager.changeCurrentClass(1);
    db.saveInformationItem(KEY_DB_CREATE_TIMESTAMP, "1000");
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

void BM_ChatFetchReplyFloor(benchmark::State& state)
{
    signIn();
    const int count = static_cast<int>(state.range(0));
    const std::string body = fetchReply(count, 1);
    const std::filesystem::path path = std::filesystem::path(std::getenv("SPROUT_HOME")) / "floor.db";
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "create table if not exists ChatMsg (msgId integer primary key, receiverType integer, receiverId integer, "
                     "contentType integer, content text, contentDuration integer, senderId integer, sendTime integer, "
                     "messageRevoked integer, audioIsRead integer, updateTime integer, deleted integer)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    for (auto _ : state) {
        state.PauseTiming();
        {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            sqlite3_exec(db, "delete from ChatMsg", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        state.ResumeTiming();
        nlohmann::json parsed = nlohmann::json::parse(body);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "insert or replace into ChatMsg(msgId,receiverType,receiverId,contentType,content,contentDuration,"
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
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Stores `total` messages over many conversations, 100 of them in class 1's.
void fillConversations(int total)
{
    emptyChat();
    RecordList<ChatMsg> rows;
    rows.reserve(total);
    for (int i = 0; i < total; ++i) {
        auto message = std::make_shared<ChatMsg>();
        message->msgId = i + 1;
        message->receiverType = 1;
        // Class 1 gets every (total / 100)-th message, so it always holds 100.
        message->receiverId = i % (total / 100) == 0 ? 1 : 2 + i % 997;
        message->contentType = 1;
        message->content = "message " + std::to_string(i);
        message->senderId = 1000 + i % kSenders;
        message->sendTime = 1'702'000'000'000 + i * 1000;
        message->updateTime = message->sendTime;
        rows.push_back(std::move(message));
    }
    if (!DBManager::sharedInstance().saveData(rows))
        std::abort();
}

void BM_OpenConversation(benchmark::State& state)
{
    signIn();
    fillConversations(static_cast<int>(state.range(0)));
    CloudManager& manager = CloudManager::sharedInstance();
    for (auto _ : state) {
        auto page = manager.loadChatMsg(1, 1);
        if (page.size() != 10)
            state.SkipWithError("the page is not 10 messages");
        benchmark::DoNotOptimize(page);
    }
}

}
}

// The conversation is opened first, on a file no other benchmark has
// written to, so both counts see the same kind of file.
BENCHMARK(sprout::BM_OpenConversation)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(sprout::BM_ChatFetchReplyEndToEnd)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(sprout::BM_ChatFetchReplyFloor)->Arg(10'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runBenchmarksInPrivateHome(argc, argv); }
