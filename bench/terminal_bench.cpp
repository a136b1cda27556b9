// The binary as a person meets it: from process start to the first screen
// printed, and a scripted tour of twenty steps, each a whole `sprout`
// process against the in-process demo. The tour reports its peak resident
// memory (target: under 100 MB) as the counter "peak_MB". The tour is
// written for a newcomer's first start (it begins on the introduction,
// which a data home shows once), so each of its runs has a data home of
// its own; the start runs again in the one home, as a returning person's.
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

struct SproutRun {
    bool ok { false };
    long peakKilobytes { 0 };
};

// Runs sprout with the arguments, its output thrown away, and waits for it.
SproutRun runSprout(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), SPROUT_BINARY);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    SproutRun run;
    if (posix_spawn(&pid, SPROUT_BINARY, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage {};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.peakKilobytes = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

enum class Home { Shared, FreshEachRun };

// A data home inside the benchmark's own, not used by any run before.
std::filesystem::path freshHome()
{
    static int made = 0;
    auto home = std::filesystem::path(std::getenv("SPROUT_HOME")) / ("run-" + std::to_string(++made));
    std::filesystem::create_directories(home);
    return home;
}

void runAndReport(benchmark::State& state, const std::vector<std::string>& arguments, Home home = Home::Shared)
{
    long peak = 0;
    for (auto _ : state) {
        std::vector<std::string> withHome = arguments;
        std::filesystem::path ownHome;
        if (home == Home::FreshEachRun) {
            state.PauseTiming();
            ownHome = freshHome();
            withHome.insert(withHome.begin(), { "--home", ownHome.string() });
            state.ResumeTiming();
        }
        SproutRun run = runSprout(withHome);
        if (!run.ok) {
            state.SkipWithError("sprout failed");
            return;
        }
        peak = std::max(peak, run.peakKilobytes);
        if (!ownHome.empty()) {
            state.PauseTiming();
            std::error_code ec;
            std::filesystem::remove_all(ownHome, ec);
            state.ResumeTiming();
        }
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

// An empty script: start, demo, first screen, exit.
void BM_StartToFirstScreen(benchmark::State& state)
{
    runAndReport(state, { "--script", "/dev/null" });
}
BENCHMARK(BM_StartToFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwentyStepTour(benchmark::State& state)
{
    runAndReport(state, { "--script", std::string(SPROUT_TERMINAL_SCRIPTS) + "/tour.txt" }, Home::FreshEachRun);
}
BENCHMARK(BM_TwentyStepTour)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    return runBenchmarksInPrivateHome(argc, argv);
}
