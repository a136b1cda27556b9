#pragma once

// The main of a benchmark that touches the store: a private data home that
// is removed afterwards, so runs never see each other's files.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline int runBenchmarksInPrivateHome(int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sprout-bench-XXXXXX").string();
    if (char* dir = ::mkdtemp(pattern.data()))
        ::setenv("SPROUT_HOME", dir, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return 0;
}
