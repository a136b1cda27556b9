// Start-up as the loader sees it: `sprout` from process start to its first
// screen printed, against a program that does nothing but is linked with
// the same shared libraries. Libraries only a later screen needs (the video
// stack) are opened when first used, so the two stay close (target: sprout
// within 1.5 times the do-nothing program); the counter "libraries" is how
// many shared objects each loaded.
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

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

// The number of shared objects the loader mapped for the run, from its own
// account ("generating link map" once per object).
double librariesLoaded(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string file = std::filesystem::temp_directory_path() / "sprout-startup-bench-loader.txt";
    if (!runProgram(program, arguments, { "LD_DEBUG=files" }, file.c_str()))
        return -1;
    double loaded = 0;
    if (FILE* in = std::fopen(file.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, in))
            if (std::strstr(line, "generating link map"))
                ++loaded;
        std::fclose(in);
    }
    std::remove(file.c_str());
    return loaded;
}

void measure(benchmark::State& state, const std::string& program, const std::vector<std::string>& arguments)
{
    for (auto _ : state) {
        if (!runProgram(program, arguments)) {
            state.SkipWithError("the program failed");
            return;
        }
    }
    state.counters["libraries"] = librariesLoaded(program, arguments);
}

void BM_DoNothingWithStartUpLibraries(benchmark::State& state)
{
    measure(state, SPROUT_STARTUP_BASELINE, {});
}
BENCHMARK(BM_DoNothingWithStartUpLibraries)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// An empty script: start, demo, first screen, exit.
void BM_SproutToFirstScreen(benchmark::State& state)
{
    measure(state, SPROUT_BINARY, { "--script", "/dev/null" });
}
BENCHMARK(BM_SproutToFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}

int main(int argc, char** argv)
{
    return runBenchmarksInPrivateHome(argc, argv);
}
