// The customer-service chat over a conversation of 100 messages and of
// 100,000, served by the demo back end on a loopback port: opening the chat
// (its newest page read, inserted and laid out at the bottom) and paging one
// older page in at the top, as a person scrolling to the top does. The cost
// must not grow with the conversation: the pages are read through the
// demo's index on (user, send time) and only the page's rows are measured.
#include "app/features/me_settings/online_customer_service_view_controller.h"

#include "demo/demo_backend.h"

#include "service/cloud_manager.h"

#include "platform/foundation/run_loop.h"
#include "platform/ui/table_view.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace sprout {
namespace {

constexpr const char* kServiceBenchTeacher = "13800000001";
constexpr const char* kServiceBenchPassword = "sprout2026";
constexpr int64_t kServiceBenchUser = 1001;

class ServiceBenchSignIn : public CloudManagerDelegate {
public:
    std::atomic<bool> answered { false };
    bool signedIn { false };
    void didLoginWithLoginResponse(const std::shared_ptr<LoginResponse>& response, const CMErrorPtr& error) override
    {
        signedIn = response && !error;
        answered = true;
    }
};

// The demo's fixtures in a folder of their own, with one more file that
// gives the teacher's conversation with the desk `count` messages.
std::filesystem::path serviceBenchFixture(int64_t count)
{
    const auto source = DemoBackend::defaultFixture();
    const auto folder = std::filesystem::path(std::getenv("SPROUT_HOME")) / ("demo-" + std::to_string(count));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& entry : std::filesystem::directory_iterator(source.parent_path(), ec))
        if (entry.path().extension() == ".sql")
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename(), std::filesystem::copy_options::overwrite_existing, ec);
    std::ofstream extra(folder / "zz_service_chat_bench.sql");
    extra << "DELETE FROM me_settings_service_messages WHERE userId = " << kServiceBenchUser << ";\n"
          << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " << count << ")\n"
          << "INSERT INTO me_settings_service_messages (userId, senderId, senderName, content, type, sendTime)\n"
          << "SELECT " << kServiceBenchUser << ", CASE WHEN i % 2 THEN 13500 ELSE " << kServiceBenchUser << " END,\n"
          << "       CASE WHEN i % 2 THEN '芽芽客服' ELSE '王丽' END,\n"
          << "       '第' || i || '条：请问孩子的作息表在哪里可以看到？', 1, 1700000000000 + i * 90000 FROM n;\n";
    return folder / source.filename();
}

// One demo at a time, seeded for the size asked, with the teacher signed in.
bool serveConversationOf(int64_t count, std::string* error)
{
    static std::unique_ptr<DemoBackend> demo;
    static int64_t served = -1;
    if (served == count)
        return true;
    demo.reset();
    served = -1;
    demo = DemoBackend::start(serviceBenchFixture(count), error);
    if (!demo)
        return false;
    demo->useAsServer();
    auto signIn = std::make_shared<ServiceBenchSignIn>();
    CloudManager& manager = CloudManager::sharedInstance();
    manager.addDelegate(signIn);
    manager.asyncUserLoginWithAccountName(kServiceBenchTeacher, kServiceBenchPassword, "SN-BENCH", 1);
    for (int i = 0; i < 200 && !signIn->answered; ++i)
        platform::runUntilQuiet(std::chrono::milliseconds(100));
    platform::runUntilQuiet(std::chrono::seconds(20));
    manager.removeDelegate(signIn.get());
    if (!signIn->signedIn) {
        *error = "the teacher could not sign in to the demo";
        return false;
    }
    served = count;
    return true;
}

void BM_ServiceChatOpenAndPageOlder(benchmark::State& state)
{
    std::string error;
    if (!serveConversationOf(state.range(0), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        auto chat = std::make_shared<OnlineCustomerServiceViewController>();
        chat->view()->layoutIfNeeded();
        platform::runUntilQuiet(std::chrono::seconds(10));
        auto table = chat->tableView();
        table->layoutIfNeeded();
        const size_t opened = chat->dataSource().size();
        // At the very top the next older page is asked for.
        table->setContentOffset({ 0, 0 });
        chat->scrollViewDidScroll(*table);
        platform::runUntilQuiet(std::chrono::seconds(10));
        table->layoutIfNeeded();
        if (opened == 0 || chat->dataSource().size() <= opened)
            state.SkipWithError("the chat did not show its newest page and one older page");
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
}
BENCHMARK(BM_ServiceChatOpenAndPageOlder)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}
}

int main(int argc, char** argv) { return runBenchmarksInPrivateHome(argc, argv); }
