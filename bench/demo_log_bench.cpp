// The demo school's write-ahead log beside more readers than the server has
// workers. A kept school whose class chat holds a page of about 0.9 MB (500
// texts of 500 characters); 16 clients ask for that page again as soon as
// they have read it, and 4 writers send chat texts one after another, for
// 60 seconds. Some read transaction is then always open, so the log never
// starts over by itself: it grew about 2 MB a second without end (44 MB
// after 10 s, 144 MB after the minute) and its file stayed at its largest
// after the readers stopped. The log's file must stay within 16 MB (the demo folds it
// into the school and cuts it back at 8 MB; twice that allows one fold
// that finds reads not ending), the readers and writers must be served
// meanwhile, and every text the demo answered for must be kept once.
// Measured: the log's largest size and its size after the crowd, the
// writes and pages a second, and the slowest write.
#include "../tests/support/chat_writers.h"
#include "../tests/support/kept_class_chat.h"
#include "../tests/support/reading_clients.h"

#include "demo/demo_backend.h"

#include "platform/foundation/settings.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sprout {
namespace {

using LogClock = std::chrono::steady_clock;

constexpr auto kCrowdTime = std::chrono::seconds(60);
constexpr size_t kReaders = 16;
constexpr int kWriters = 4;
constexpr double kLogBoundMB = 16;

double megabytes(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<double>(size) / (1024.0 * 1024.0);
}

void BM_LogBesideSixteenLongReadersAndFourWriters(benchmark::State& state)
{
    const char* home = std::getenv("SPROUT_HOME");
    if (!home) {
        state.SkipWithError("no private home");
        return;
    }
    const std::filesystem::path school = DemoBackend::keptFileIn(home);
    const std::filesystem::path log = school.string() + "-wal";
    std::string error;
    if (!DemoBackend::start(DemoBackend::defaultFixture(), &error, school) || !fillTheKeptClassChat(home)) {
        state.SkipWithError(("the kept school could not be made: " + error).c_str());
        return;
    }
    double largest = 0;
    double after = 0;
    double writesPerSecond = 0;
    double pagesPerSecond = 0;
    double slowestWriteMs = 0;
    int failedWrites = 0;
    size_t lost = 0;
    for (auto _ : state) {
        auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, school);
        if (!demo) {
            state.SkipWithError(error.c_str());
            return;
        }
        demo->server().setRecording(false);
        platform::Settings::shared().set("signSalt", demo->salt());
        // The readers share one session, each writer has one of its own
        // (five in all, as many as one person keeps), so the writes wait in
        // no queue behind the pages.
        const std::string session = wireSignIn(demo->port());
        std::vector<std::string> writerSessions;
        for (int i = 0; i < kWriters; ++i)
            writerSessions.push_back(wireSignIn(demo->port()));
        if (session.empty() || std::count(writerSessions.begin(), writerSessions.end(), std::string()) != 0) {
            state.SkipWithError("the person could not sign in");
            return;
        }
        const std::string page = signedWireRequest("GET", "/api/rest/v1/chat/fetch/update/0/profile?syncTime=0&sessionKey=" + session, "");
        std::vector<std::string> acknowledged;
        size_t pages = 0;
        {
            ReadingClients readers(demo->port(), kReaders, page, ReadingClients::Asking::Again);
            ChatWriters writers(demo->port(), writerSessions, "日志有界");
            const auto started = LogClock::now();
            while (LogClock::now() - started < kCrowdTime) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                largest = std::max(largest, megabytes(log));
            }
            writers.stop();
            pages = readers.replies();
            acknowledged = writers.acknowledged();
            slowestWriteMs = writers.slowestMs();
            failedWrites = writers.failed();
        }
        const double seconds = std::chrono::duration<double>(kCrowdTime).count();
        writesPerSecond = static_cast<double>(acknowledged.size()) / seconds;
        pagesPerSecond = static_cast<double>(pages) / seconds;
        std::map<std::string, int> left;
        for (const std::string& text : acknowledged)
            ++left[text];
        for (const std::string& text : demo->messageContents(1, 101))
            if (auto found = left.find(text); found != left.end())
                --found->second;
        for (const auto& [text, count] : left)
            lost += count != 0 ? 1 : 0;
        // A few more writes with no one reading: the log starts over and
        // its file is cut back.
        for (int i = 0; i < 3; ++i) {
            std::string body;
            wireExchange(demo->port(), signedWireRequest("PUT", "/api/rest/v1/chat/send/1/101?type=1&sessionKey=" + session, "读完了 " + std::to_string(i)), body);
        }
        after = megabytes(log);
    }
    platform::Settings::shared().reset();
    state.counters["largest_log_MB"] = largest;
    state.counters["log_after_crowd_MB"] = after;
    state.counters["writes_per_s"] = writesPerSecond;
    state.counters["pages_per_s"] = pagesPerSecond;
    state.counters["slowest_write_ms"] = slowestWriteMs;
    if (largest > kLogBoundMB)
        state.SkipWithError("the write-ahead log grew past its bound");
    else if (after > kLogBoundMB / 2)
        state.SkipWithError("the log's file stayed large after the crowd");
    else if (writesPerSecond < 1 || pagesPerSecond < 1)
        state.SkipWithError("the crowd was not served");
    else if (failedWrites != 0)
        state.SkipWithError("a write beside the readers was not answered");
    else if (lost != 0)
        state.SkipWithError("a text the demo answered for was not kept once");
}
BENCHMARK(BM_LogBesideSixteenLongReadersAndFourWriters)->Unit(benchmark::kMillisecond)->Iterations(1);

}
}

int main(int argc, char** argv) { return runBenchmarksInPrivateHome(argc, argv); }
