// Opening the message inbox with few or many read messages stored: the
// first load (no unread message, so the newest page) and one older page
// read from the store, with the table's first layout. The cost must not
// grow with the stored history (100,000 within 1.2 times of 100): the
// newest-page, older-page and unread reads use the store's indexes.
#include "app/features/profiles_inbox/message_notification_view_controller.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"
#include "core/model/topic_records.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"

#include "bench_main.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace sprout {
namespace {

constexpr int64_t kInboxBenchMe = 500;

void signInForInbox()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    signInBenchAccount({ .userId = kInboxBenchMe });
}

// Stores `count` read messages, nine in ten ordinary and one in ten of the
// picture-book inbox, an hour apart.
void fillInbox(int count)
{
    DBManager& db = DBManager::sharedInstance();
    if (!db.cleanTableData<UserMessage>())
        std::abort();
    RecordList<UserMessage> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto message = std::make_shared<UserMessage>();
        message->userMessageId = i + 1;
        message->type = i % 2 ? "LIKE_TOPIC_POST" : "REPLY_CHILD_RECORD";
        message->category = i % 10 ? kUserMessageCategory : kPictureBookMessageCategory;
        message->content = "谢谢分享 " + std::to_string(i);
        message->dataContent = "孩子不爱吃青菜怎么办？";
        message->senderName = "家长";
        message->createTime = 1'702'000'000'000 + int64_t { i } * 3'600'000;
        rows.push_back(std::move(message));
    }
    if (!db.saveData(rows))
        std::abort();
}

void BM_OpenInbox(benchmark::State& state)
{
    signInForInbox();
    fillInbox(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto inbox = std::make_shared<MessageNotificationViewController>();
        inbox->view()->layoutIfNeeded();
        platform::runUntilQuiet(std::chrono::seconds(10));
        inbox->footerRefresh();
        platform::runUntilQuiet(std::chrono::seconds(10));
        inbox->tableView()->layoutIfNeeded();
        if (inbox->dataSourceM().size() < 90)
            state.SkipWithError("the inbox did not show two pages");
        benchmark::DoNotOptimize(inbox->tableView()->visibleCells().size());
    }
}

}
}

BENCHMARK(sprout::BM_OpenInbox)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return runBenchmarksInPrivateHome(argc, argv); }
