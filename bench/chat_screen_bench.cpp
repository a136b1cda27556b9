// Opening the chat screen on a conversation with few or many stored
// messages: the stored page read, its rows built and the table's first
// layout. The cost must not grow with the stored history (100,000 within
// 1.2 times of 100).
#include "app/features/class_chat/chat_view_controller.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/login_result_info.h"
#include "core/model/member_records.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"

#include "bench_main.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace sprout {
namespace {

constexpr int64_t kScreenBenchMe = 500;
constexpr int64_t kScreenBenchClass = 1;

void signInForChatScreen()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The screen's own requests (the mute settings) are queued and never
    // run, so no network time enters the measure.
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    signInBenchAccount({ .userId = kScreenBenchMe, .classIds = { kScreenBenchClass } });
    // The senders' cards, as a synchronised device holds them.
    for (int64_t userId = 1000; userId < 1040; ++userId) {
        SimpleUserModel sender;
        sender.userId = userId;
        sender.userName = "家长" + std::to_string(userId);
        if (!DBManager::sharedInstance().saveData(sender))
            std::abort();
    }
}

// Stores `count` messages of class 1's group, a minute apart.
void fillClassConversation(int count)
{
    DBManager& db = DBManager::sharedInstance();
    if (!db.cleanTableData<ChatMsg>())
        std::abort();
    RecordList<ChatMsg> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto message = std::make_shared<ChatMsg>();
        message->msgId = i + 1;
        message->receiverType = 1;
        message->receiverId = kScreenBenchClass;
        message->contentType = 1;
        message->content = "message " + std::to_string(i);
        message->senderId = 1000 + i % 40;
        message->sendTime = 1'702'000'000'000 + int64_t { i } * 60'000;
        message->updateTime = message->sendTime;
        rows.push_back(std::move(message));
    }
    if (!db.saveData(rows))
        std::abort();
}

void BM_OpenChatScreen(benchmark::State& state)
{
    signInForChatScreen();
    fillClassConversation(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto chat = std::make_shared<ChatViewController>();
        chat->setValue("receiverType", "1");
        chat->setValue("receiverId", kScreenBenchClass);
        chat->view()->layoutIfNeeded();
        chat->tableView()->layoutIfNeeded();
        if (chat->chatMsgDataSource().size() != 10)
            state.SkipWithError("the first page is not 10 messages");
        benchmark::DoNotOptimize(chat->tableView()->visibleCells().size());
        CloudManager::sharedInstance().removeDelegate(chat.get());
    }
}

// The floor: only the stored page the screen opens on.
void BM_ChatScreenStoredPage(benchmark::State& state)
{
    signInForChatScreen();
    fillClassConversation(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CloudManager::sharedInstance().loadChatMsg(1, kScreenBenchClass));
}

}
}

BENCHMARK(sprout::BM_ChatScreenStoredPage)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(sprout::BM_OpenChatScreen)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return runBenchmarksInPrivateHome(argc, argv); }
