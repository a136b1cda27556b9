#pragma once

// The mains of the benchmarks. A benchmark that stops on its own check
// (SkipWithError: a bound passed, a reply missing) makes the program exit
// 1, so that the brief run CI makes of every benchmark fails on it; the
// library alone would print the error and exit 0.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace sprout::bench_main {

// The reporter the command line asks for, noting every run that stopped
// with an error.
template <class Reporter>
class ErrorNotingReporter final : public Reporter {
public:
    using Reporter::Reporter;

    void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override
    {
        for (const auto& run : runs)
            failed = failed || run.error_occurred;
        Reporter::ReportRuns(runs);
    }

    bool failed { false };
};

// Whether the command line holds the flag with that value.
inline bool hasFlag(int argc, char** argv, std::string_view flag)
{
    for (int i = 1; i < argc; ++i)
        if (flag == argv[i])
            return true;
    return false;
}

inline bool runReporting(auto& reporter)
{
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return !reporter.failed;
}

}

// Runs the benchmarks the command line names; 1 when any of them reported
// an error. The console format is the default, as the library's own main
// has it (colour on a terminal only); --benchmark_format=json is kept.
inline int runBenchmarks(int argc, char** argv)
{
    using sprout::bench_main::ErrorNotingReporter;
    using sprout::bench_main::hasFlag;
    using sprout::bench_main::runReporting;
    // Read before the library takes its flags off the command line.
    const bool json = hasFlag(argc, argv, "--benchmark_format=json");
    const bool color = ::isatty(STDOUT_FILENO) && !hasFlag(argc, argv, "--benchmark_color=false");
    const bool tabular = hasFlag(argc, argv, "--benchmark_counters_tabular=true");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bool passed = false;
    if (json) {
        ErrorNotingReporter<benchmark::JSONReporter> reporter;
        passed = runReporting(reporter);
    } else {
        int options = benchmark::ConsoleReporter::OO_None;
        if (color)
            options |= benchmark::ConsoleReporter::OO_Color;
        if (tabular)
            options |= benchmark::ConsoleReporter::OO_Tabular;
        ErrorNotingReporter<benchmark::ConsoleReporter> reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
        passed = runReporting(reporter);
    }
    return passed ? 0 : 1;
}

// The main of a benchmark that touches the store: a private data home that
// is removed afterwards, so runs never see each other's files.
inline int runBenchmarksInPrivateHome(int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sprout-bench-XXXXXX").string();
    if (char* dir = ::mkdtemp(pattern.data()))
        ::setenv("SPROUT_HOME", dir, 1);
    const int status = runBenchmarks(argc, argv);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return status;
}
