// Start-up as the loader sees it: `sprout` from process start to its first
// screen printed, against a program that does nothing but is linked with
// the shared libraries sprout's start needs, exactly those (checked first):
// the ones sprout loads before main and the ones it opens itself on the
// way to its first screen (the transfer library, opened on a thread of its
// own while the screen is built). Libraries only a later screen needs (the
// video stack, the drawing library) are opened when first used, so the two
// stay close (target: sprout within 1.5 times the do-nothing program); the
// counter "libraries" is how many shared objects each loaded before main,
// "opened" how many it opened itself.
// The application's start meets its back end the way it does on a phone,
// in another process: this one serves the demo school, and sprout is given
// its address. The start with the demo school inside sprout (what
// `scripts/run` does) is measured beside it: that adds the demo's own start
// and its serving every request of the first screen to sprout's time.
#include "bench_main.h"

#include "demo/demo_backend.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

extern char** environ;

using namespace sprout;

namespace {

// Runs the program with the arguments, its output thrown away (or, when
// given, its standard error kept in that file); true when it exited with 0.
bool runProgram(const std::string& program, std::vector<std::string> arguments, const std::vector<std::string>& environment = {},
    const char* errorFile = "/dev/null")
{
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (char** e = environ; *e; ++e)
        variables.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    bool ok = false;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

// The shared objects the loader mapped for a run, from its own account
// ("file=NAME [0];  needed by ..." before main, "dynamically loaded by"
// for those the program opened itself, and whatever is needed by those
// once control has passed to the program); empty when the run failed.
struct LoadedLibraries {
    std::set<std::string> needed;
    std::set<std::string> opened;
    bool ran { false };
};

LoadedLibraries librariesLoaded(const std::string& program, const std::vector<std::string>& arguments)
{
    LoadedLibraries loaded;
    // Named by this process, so two benchmarks running at once do not read
    // each other's account.
    std::string file = std::filesystem::temp_directory_path() / ("sprout-startup-bench-loader-" + std::to_string(::getpid()) + ".txt");
    loaded.ran = runProgram(program, arguments, { "LD_DEBUG=files" }, file.c_str());
    if (FILE* in = std::fopen(file.c_str(), "r")) {
        char line[1024];
        bool started = false;
        while (std::fgets(line, sizeof line, in)) {
            started = started || std::strstr(line, "transferring control:");
            const char* name = std::strstr(line, "file=");
            if (!name)
                continue;
            name += 5;
            std::string library(name, std::strcspn(name, " \t;["));
            if (std::strstr(line, "needed by") && !started)
                loaded.needed.insert(library);
            else if (std::strstr(line, "needed by") || std::strstr(line, "dynamically loaded by"))
                loaded.opened.insert(library);
        }
        std::fclose(in);
    }
    std::remove(file.c_str());
    return loaded;
}

void measure(benchmark::State& state, const std::string& program, const std::vector<std::string>& arguments,
    const std::vector<std::string>& environment = {})
{
    for (auto _ : state) {
        if (!runProgram(program, arguments, environment)) {
            state.SkipWithError("the program failed");
            return;
        }
    }
    LoadedLibraries loaded = librariesLoaded(program, arguments);
    state.counters["libraries"] = static_cast<double>(loaded.needed.size());
    state.counters["opened"] = static_cast<double>(loaded.opened.size());
}

// The floor is fair only when it loads what sprout loads on its way to the
// first screen (before main, or opened by itself), nothing more and nothing
// less; the difference is printed when not.
bool sameLibrariesAsSprout()
{
    static const bool s_same = [] {
        LoadedLibraries floor = librariesLoaded(SPROUT_STARTUP_BASELINE, {});
        LoadedLibraries sprout = librariesLoaded(SPROUT_BINARY, { "--script", "/dev/null" });
        std::set<std::string> started = sprout.needed;
        started.insert(sprout.opened.begin(), sprout.opened.end());
        bool same = floor.ran && sprout.ran && floor.needed == started && floor.opened.empty();
        for (const auto& library : floor.needed)
            if (!started.count(library))
                std::fprintf(stderr, "startup_bench: only the do-nothing program loads %s\n", library.c_str());
        for (const auto& library : started)
            if (!floor.needed.count(library))
                std::fprintf(stderr, "startup_bench: only sprout loads %s\n", library.c_str());
        return same;
    }();
    return s_same;
}

void BM_DoNothingWithStartUpLibraries(benchmark::State& state)
{
    if (!sameLibrariesAsSprout()) {
        state.SkipWithError("the do-nothing program does not load the libraries sprout loads");
        return;
    }
    measure(state, SPROUT_STARTUP_BASELINE, {});
}
BENCHMARK(BM_DoNothingWithStartUpLibraries)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The demo school served from this process for the whole run, so its
// address (and with it every picture's) stays the same from one start of
// sprout to the next, as a real server's does. Sprout is given the school's
// signing salt as anyone pointing it at a server gives it the server's: in
// the "signSalt" setting, here through its environment variable.
struct BackEnd {
    std::unique_ptr<DemoBackend> demo;
    std::vector<std::string> environment;
};

BackEnd& backEnd()
{
    static BackEnd s_backEnd = [] {
        BackEnd backEnd;
        std::string error;
        std::filesystem::path folder = platform::dataHome() / "back_end";
        std::filesystem::create_directories(folder);
        backEnd.demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(folder));
        if (!backEnd.demo) {
            std::fprintf(stderr, "startup_bench: the demo back end does not start: %s\n", error.c_str());
            return backEnd;
        }
        backEnd.demo->seedAreas();
        backEnd.environment = { platform::Settings::environmentName("signSalt") + "=" + backEnd.demo->salt() };
        return backEnd;
    }();
    return s_backEnd;
}

// A start watched from the server's side: the first screen's requests must
// arrive signed and be answered, or the figure would time a screen of
// refusals. (The first start in a new home shows the introduction, which
// asks nothing; the probe's HEAD and the pictures are unsigned by design.)
bool firstScreenIsServed()
{
    static const bool s_served = [] {
        LoopbackServer& server = backEnd().demo->server();
        const std::vector<std::string> arguments { "--server", backEnd().demo->baseUrl(), "--script", "/dev/null" };
        bool ran = runProgram(SPROUT_BINARY, arguments, backEnd().environment);
        server.clearRequests();
        ran = ran && runProgram(SPROUT_BINARY, arguments, backEnd().environment);
        size_t asked = 0;
        size_t refused = 0;
        for (const auto& request : server.requests()) {
            if (request.method == "HEAD" || request.target.rfind("/api/", 0) != 0)
                continue;
            ++asked;
            refused += !request.signatureValid || !request.reqtimeValid;
        }
        if (!ran || asked == 0 || refused > 0)
            std::fprintf(stderr, "startup_bench: sprout's first screen made %zu requests, %zu refused\n", asked, refused);
        server.setRecording(false);
        return ran && asked > 0 && refused == 0;
    }();
    return s_served;
}

// An empty script: start, first screen (its requests answered by the back
// end in this process), exit.
void measureToFirstScreen(benchmark::State& state, const std::string& program)
{
    if (!backEnd().demo || !firstScreenIsServed()) {
        state.SkipWithError("the back end does not serve sprout's first screen");
        return;
    }
    measure(state, program, { "--server", backEnd().demo->baseUrl(), "--script", "/dev/null" }, backEnd().environment);
}

void BM_SproutToFirstScreen(benchmark::State& state)
{
    measureToFirstScreen(state, SPROUT_BINARY);
}
BENCHMARK(BM_SproutToFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// As `scripts/run` starts: the demo school starts inside sprout and serves
// the first screen from there.
void BM_SproutWithTheDemoInsideToFirstScreen(benchmark::State& state)
{
    measure(state, SPROUT_BINARY, { "--script", "/dev/null" });
}
BENCHMARK(BM_SproutWithTheDemoInsideToFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Another build of sprout timed beside this one, when SPROUT_STARTUP_COMPARE
// names its binary: a change's effect on the start is often smaller than
// the start's spread from one run to the next on a busy machine, so two
// builds are told apart only when measured in turn, against the same back
// end (run with --benchmark_enable_random_interleaving=true and several
// repetitions).
void registerComparedBuild()
{
    const char* other = std::getenv("SPROUT_STARTUP_COMPARE");
    if (!other || !*other)
        return;
    benchmark::RegisterBenchmark("BM_ComparedSproutToFirstScreen",
        [program = std::string(other)](benchmark::State& state) { measureToFirstScreen(state, program); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2);
}

}

int main(int argc, char** argv)
{
    registerComparedBuild();
    return runBenchmarksInPrivateHome(argc, argv);
}
