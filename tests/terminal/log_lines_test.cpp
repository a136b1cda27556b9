// The terminal shows what a person sees: what the application logs while it
// starts (a store it reads afresh, the keychain) goes to the log file of the
// data home, also on the second start with the same data home.
#include "terminal/sprout_process.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace sprout {
namespace {

std::string outputOf(const std::string& command)
{
    std::string output;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer {};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    ::pclose(pipe);
    return output;
}

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}

TEST(TerminalLog, LogLinesStayOffTheTerminalAtEveryStart)
{
    const auto home = std::filesystem::temp_directory_path() / ("sprout-log-lines-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const auto script = home / "script.txt";
    {
        std::ofstream out(script);
        out << "screen\n";
    }
    const std::string command
        = std::string(SPROUT_BINARY) + " --home " + shellQuoted(home.string()) + " --script " + shellQuoted(script.string()) + " 2>&1";
    for (int start = 1; start <= 2; ++start) {
        const std::string output = outputOf(command);
        EXPECT_NE(output.find("> screen"), std::string::npos) << "start " << start << ":\n" << output;
        // A log line carries the process and thread ids: "sprout[4242:4243]".
        EXPECT_EQ(output.find(" sprout["), std::string::npos) << "start " << start << ":\n" << output;
        EXPECT_EQ(output.find("loadUsers fail"), std::string::npos) << "start " << start;
        EXPECT_EQ(output.find("[UI 3]"), std::string::npos) << "start " << start;
    }
    // The lines are in the log file instead, the first ones included.
    const std::string log = fileText(home / "Library" / "Caches" / "corvil.log");
    EXPECT_NE(log.find("[UI 3]"), std::string::npos);
    std::filesystem::remove_all(home);
}

}
