#pragma once

// Runs the `sprout` binary as a process, on a data home of its own, against
// a demo back end: what the terminal's tests and the tour runner share.

#include "demo/demo_backend.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace sprout {

struct RunResult {
    int exitCode { -1 };
    std::string output;  // standard output and standard error together
    std::string log;     // what the run wrote to its data home's log
};

inline std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A data home no run used yet.
inline std::filesystem::path freshSproutHome()
{
    static int runs = 0;
    auto home = std::filesystem::temp_directory_path() / ("sprout-terminal-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    std::filesystem::create_directories(home);
    return home;
}

// Runs the binary with the arguments and the script on standard input;
// `environment` ("NAME=value ...") goes before the command. Without a
// `keptHome` every run starts on a data home of its own, as a newcomer
// does, removed afterwards; with one, the run finds what earlier runs left
// there, as a restart does, and leaves it for the caller.
inline RunResult runSprout(const std::string& arguments, const std::string& script = "", const std::string& environment = "",
                           const std::filesystem::path& keptHome = {})
{
    const auto home = keptHome.empty() ? freshSproutHome() : keptHome;
    auto input = home / "input.txt";
    {
        std::FILE* file = std::fopen(input.c_str(), "w");
        std::fputs(script.c_str(), file);
        std::fclose(file);
    }
    std::string command = environment + " " + std::string(SPROUT_BINARY) + " --home " + shellQuoted(home.string()) + " " + arguments + " < "
        + shellQuoted(input.string()) + " 2>&1";
    RunResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer {};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.output.append(buffer.data(), n);
    int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read before the home goes, and before a next run on a kept home sets
    // this log aside.
    {
        std::ifstream log(home / "Library" / "Caches" / "corvil.log");
        result.log.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    if (keptHome.empty())
        std::filesystem::remove_all(home, ignored);
    else
        std::filesystem::remove(input, ignored);
    return result;
}

// Runs the binary against a demo back end of the test's own, so the test
// can look into its database afterwards (what a script sent, say).
inline RunResult runAgainst(const DemoBackend& demo, const std::string& arguments, const std::string& script = "",
                            const std::string& environment = "", const std::filesystem::path& keptHome = {})
{
    // As in a demo run of its own, the recorder stand-in finishes with the
    // demo's clip and its thumbnail.
    const auto video = DemoBackend::defaultFixture().parent_path() / "video";
    return runSprout("--server " + demo.baseUrl() + " " + arguments, script,
        "SPROUT_SIGN_SALT=" + demo.salt() + " SPROUT_SHORT_VIDEO_INPUT_FILE=" + shellQuoted((video / "clip.mp4").string())
            + " SPROUT_SHORT_VIDEO_THUMBNAIL_FILE=" + shellQuoted((video / "clip_thumb.jpg").string()) + environment,
        keptHome);
}

// The temporary number of the family invitation the demo drew at start,
// read where a person reads it: the accounts it shows ("临时编号 <number>").
// Empty when it shows none.
inline std::string demoInvitationNumber(const DemoBackend& demo)
{
    const std::string prefix = "临时编号 ";
    for (const auto& account : demo.accounts())
        if (account.password.starts_with(prefix))
            return account.password.substr(prefix.size());
    return {};
}

// How many times as long a tour's waits last: SPROUT_TOUR_WAIT_SCALE, set
// for the tests of a sanitizer build, where the binary and the demo that
// answers it run several times slower while a script's `wait` lets a fixed
// time pass (a reply would land after the step that looks for it). 1 when
// unset or not a number of at least 1.
inline double tourWaitScale()
{
    const char* value = std::getenv("SPROUT_TOUR_WAIT_SCALE");
    if (!value)
        return 1;
    double scale = 1;
    const char* end = value + std::strlen(value);
    auto [stop, ec] = std::from_chars(value, end, scale);
    return ec == std::errc() && stop == end && scale >= 1 ? scale : 1;
}

// A tour's mark on the wait that follows it: that wait lets a screen's own
// timer run (a slideshow that ends by itself, controls that hide after a
// few seconds), which a slower build does not slow down, so lengthening it
// would let the timer end what the next step looks for.
inline constexpr std::string_view kTimedWaitMark = "# timed:";

// The script with each "wait [SECONDS]" line (or "w") lasting `scale` times
// as long, up to the longest wait the terminal takes, except a wait marked
// timed (kTimedWaitMark on a line before it); every other line as it was,
// so the script's line numbers stay.
inline std::string withLongerWaits(const std::string& text, double scale)
{
    if (scale == 1)
        return text;
    std::istringstream lines(text);
    std::string result;
    std::string line;
    bool timed = false;
    while (std::getline(lines, line)) {
        if (line.starts_with(kTimedWaitMark)) {
            timed = true;
            result += line + "\n";
            continue;
        }
        std::istringstream words(line);
        std::string command;
        std::string seconds;
        std::string more;
        words >> command >> seconds >> more;
        double value = 1;
        bool isWait = (command == "wait" || command == "w") && more.empty();
        if (isWait && !seconds.empty()) {
            auto [stop, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), value);
            isWait = ec == std::errc() && stop == seconds.data() + seconds.size();
        }
        if (isWait && !timed) {
            std::ostringstream longer;
            longer << command << " " << std::min(value * scale, 600.0);
            line = longer.str();
        }
        if (isWait)
            timed = false;
        result += line + "\n";
    }
    return result;
}

// A tour's line that ends the run there and starts the binary again on the
// same data home (the demo stays as it was): a person quitting and coming
// back.
inline constexpr std::string_view kRestartMark = "# restart";
// A tour's line "# setting: KEY=VALUE": the setting every run of the tour
// starts with, as SPROUT_<KEY> in its environment (a phone's state that no
// command changes: its location permission, say).
inline constexpr std::string_view kSettingMark = "# setting: ";

// The settings a tour names, as the names and values of the environment
// that carries them.
inline std::vector<std::pair<std::string, std::string>> tourSettings(const std::string& text)
{
    std::istringstream lines(text);
    std::vector<std::pair<std::string, std::string>> settings;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(kSettingMark))
            continue;
        const std::string setting = line.substr(kSettingMark.size());
        const size_t equals = setting.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        std::string name = "SPROUT_";
        for (char c : setting.substr(0, equals)) {
            if (std::isupper(static_cast<unsigned char>(c)))
                name += '_';
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        settings.emplace_back(name, setting.substr(equals + 1));
    }
    return settings;
}

// The settings a tour names, as environment assignments (" NAME=value"...).
inline std::string tourEnvironment(const std::string& text)
{
    std::string environment;
    for (const auto& [name, value] : tourSettings(text))
        environment += " " + name + "=" + shellQuoted(value);
    return environment;
}

// The tour's script split at its restart lines, each part one run.
inline std::vector<std::string> tourRuns(const std::string& text)
{
    std::vector<std::string> runs(1);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(kRestartMark)) {
            runs.emplace_back();
            continue;
        }
        runs.back() += line + "\n";
    }
    return runs;
}

// Runs a tour script (a path, or a name under the tours' folder) against
// the demo. "{invitation}" in the script stands for the invitation number
// the demo shows (drawn afresh each run), as a person would type it. A
// tour with restart lines is several runs on one data home, their output
// joined; the first run that fails ends it.
inline RunResult runTour(const DemoBackend& demo, const std::string& script)
{
    std::string path = script.find('/') == std::string::npos ? std::string(SPROUT_TERMINAL_SCRIPTS) + "/" + script : script;
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string placeholder = "{invitation}";
    const double waitScale = tourWaitScale();
    const std::string environment = tourEnvironment(text);
    const auto runs = tourRuns(text);
    if (text.find(placeholder) == std::string::npos && waitScale == 1 && environment.empty() && runs.size() == 1)
        return runAgainst(demo, "--script " + path);
    text = withLongerWaits(text, waitScale);
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
        text.replace(at, placeholder.size(), demoInvitationNumber(demo));
    // The script goes on standard input, as "-" takes it.
    if (runs.size() == 1)
        return runAgainst(demo, "--script -", text, environment);
    const auto home = freshSproutHome();
    RunResult joined;
    for (const auto& run : tourRuns(text)) {
        RunResult result = runAgainst(demo, "--script -", run, environment, home);
        joined.output += result.output;
        joined.log += result.log;
        joined.exitCode = result.exitCode;
        if (result.exitCode != 0)
            break;
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return joined;
}

// What the run's last "screen" step printed; empty when it printed none.
inline std::string lastScreen(const std::string& output)
{
    auto last = output.rfind("> screen");
    return last == std::string::npos ? std::string() : output.substr(last);
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A fresh demo of the default school; null, with the reason in error, when
// it cannot start.
inline std::unique_ptr<DemoBackend> startDemo(std::string* error = nullptr)
{
    std::string reason;
    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &reason);
    if (!demo && error)
        *error = reason;
    return demo;
}

}
