// Runs one tour (a terminal script under scripts/) against a fresh demo and
// checks what the script itself expects, from its comment lines:
//   # expect: TEXT        the run's output contains TEXT
//   # expect-not: TEXT    it does not
//   # expect-last: TEXT   the last screen the script printed contains TEXT
//   # expect-last-not: TEXT  and does not (what an earlier screen showed
//                         and has to be gone by the end)
//   # expect-exit: N      the binary exits with N (0 when not said)
// where {date-N} in TEXT stands for the day N days before the run, as the
// screens write a day ("12月8日"), and {year-date-N} for the same day with
// its year ("2025年11月11日"): the demo dates its history relative to now;
// and {A..B} for any number from A to B, written with at least as many
// digits as A ("{01..90}" is "01" to "90"): a count-down that runs while
// the tour waits on the machine shows one of them.
// and two that shape the run:
//   # setting: KEY=VALUE  every run starts with that setting, and so does
//                         the demo it runs against (its bounds of uploads)
//   # restart             the binary quits there and starts again on the
//                         same data home, against the same demo
// and that every request the application made to the REST API was signed,
// none made without a session was refused for want of one (answered 401:
// a screen a guest reaches asked for what only an account has), and none
// was answered 404 (the log's "response code:404"), unless the tour says it
// deletes that item on purpose:
//   # expect-404: PATH    a request whose path contains PATH may be 404
// and, counted on the wire as the demo received them:
//   # expect-requests: N TARGET  exactly N requests whose target (path and
//                         query as sent) contains TARGET: a pull that asks
//                         once, a list that pages once per item
// A sanitizer build lengthens the script's waits (SPROUT_TOUR_WAIT_SCALE),
// but not one after a "# timed: WHY" line: a wait that lets a screen's own
// timer run.
// Each tour is a test of its own (tour.<name>), so a new tour is a new file.
#include "terminal/sprout_process.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Expectations {
    std::vector<std::string> present;
    std::vector<std::string> absent;
    std::vector<std::string> lastScreen;
    std::vector<std::string> notOnLastScreen;
    std::vector<std::string> notFound;
    std::vector<std::pair<size_t, std::string>> requestCounts;
    int exitCode { 0 };
};

std::string dayBefore(int days, bool withYear)
{
    const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    std::tm local {};
    localtime_r(&then, &local);
    std::string day = std::to_string(local.tm_mon + 1) + "月" + std::to_string(local.tm_mday) + "日";
    return withYear ? std::to_string(local.tm_year + 1900) + "年" + day : day;
}

// Replaces each {date-N} and {year-date-N} of an expectation by that day.
std::string withDays(std::string text)
{
    for (const auto& [token, withYear] : { std::pair { std::string("{date-"), false }, std::pair { std::string("{year-date-"), true } }) {
        size_t at;
        while ((at = text.find(token)) != std::string::npos) {
            const size_t end = text.find('}', at);
            if (end == std::string::npos)
                break;
            const int days = std::atoi(text.substr(at + token.size(), end - at - token.size()).c_str());
            text.replace(at, end - at + 1, dayBefore(days, withYear));
        }
    }
    return text;
}

// Whether the text shows the expectation, each {A..B} in it standing for
// any number from A to B (zero-padded to the width A is written with).
bool shows(const std::string& text, const std::string& expectation)
{
    const auto digits = [](const std::string& word) {
        return !word.empty() && word.size() <= 6 && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    for (size_t open = expectation.find('{'); open != std::string::npos; open = expectation.find('{', open + 1)) {
        const size_t close = expectation.find('}', open);
        if (close == std::string::npos)
            break;
        const std::string inside = expectation.substr(open + 1, close - open - 1);
        const size_t dots = inside.find("..");
        if (dots == std::string::npos || !digits(inside.substr(0, dots)) || !digits(inside.substr(dots + 2)))
            continue;
        const std::string from = inside.substr(0, dots);
        for (int number = std::stoi(from); number <= std::stoi(inside.substr(dots + 2)); ++number) {
            std::string written = std::to_string(number);
            if (written.size() < from.size())
                written.insert(0, from.size() - written.size(), '0');
            if (shows(text, expectation.substr(0, open) + written + expectation.substr(close + 1)))
                return true;
        }
        return false;
    }
    return sprout::contains(text, expectation);
}

// The addresses (without host, with their query) of the requests the log
// says were answered with the status.
std::vector<std::string> answeredAddresses(const std::string& log, int status)
{
    const std::string uri = "URI:";
    const std::string answered = ", response code:" + std::to_string(status) + ".";
    std::vector<std::string> addresses;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t end = line.find(answered);
        const size_t start = line.rfind(uri, end);
        if (end == std::string::npos || start == std::string::npos)
            continue;
        std::string address = line.substr(start + uri.size(), end - start - uri.size());
        if (const size_t host = address.find("://"); host != std::string::npos)
            address = address.substr(std::min(address.find('/', host + 3), address.size()));
        addresses.push_back(address);
    }
    return addresses;
}

std::string pathOf(const std::string& address) { return address.substr(0, address.find('?')); }

// Whether the address's query names no session ("sessionKey=" with nothing
// after it).
bool withoutSession(const std::string& address)
{
    for (size_t at = address.find("sessionKey="); at != std::string::npos; at = address.find("sessionKey=", at + 1)) {
        const char before = at == 0 ? '?' : address[at - 1];
        const size_t after = at + std::string("sessionKey=").size();
        if ((before == '?' || before == '&') && (after == address.size() || address[after] == '&'))
            return true;
    }
    return false;
}

bool readExpectations(const std::string& path, Expectations& expectations, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the tour " + path;
        return false;
    }
    struct Kind {
        const char* prefix;
        std::vector<std::string>* into;
    };
    const Kind kinds[] = {
        { "# expect: ", &expectations.present },
        { "# expect-not: ", &expectations.absent },
        { "# expect-last: ", &expectations.lastScreen },
        { "# expect-last-not: ", &expectations.notOnLastScreen },
        { "# expect-404: ", &expectations.notFound },
    };
    std::string line;
    while (std::getline(file, line)) {
        for (const auto& kind : kinds)
            if (line.starts_with(kind.prefix))
                kind.into->push_back(withDays(line.substr(std::string(kind.prefix).size())));
        if (line.starts_with("# expect-requests: ")) {
            const std::string rest = line.substr(19);
            const size_t space = rest.find(' ');
            size_t count = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + std::min(space, rest.size()), count);
            if (space == std::string::npos || space + 1 >= rest.size() || ec != std::errc() || end != rest.data() + space) {
                error = "the tour's request count reads \"# expect-requests: N TARGET\": " + line;
                return false;
            }
            expectations.requestCounts.emplace_back(count, rest.substr(space + 1));
        }
        if (line.starts_with("# expect-exit: ")) {
            try {
                expectations.exitCode = std::stoi(line.substr(15));
            } catch (const std::exception&) {
                error = "the tour's expected exit code is not a number: " + line;
                return false;
            }
        }
    }
    return true;
}

}

int main(int argc, char** argv)
{
    using namespace sprout;
    if (argc != 2) {
        std::cerr << "usage: tour_runner SCRIPT\n";
        return 2;
    }
    const std::string script = argv[1];
    Expectations expectations;
    std::string error;
    if (!readExpectations(script, expectations, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    {
        std::ifstream file(script);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const auto& [name, value] : tourSettings(text))
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    auto demo = startDemo(&error);
    if (!demo) {
        std::cerr << "the demo back end does not start: " << error << "\n";
        return 1;
    }
    auto result = runTour(*demo, script);
    // The binary echoes each line of the script, its comments too: the
    // expectations are read against what it showed, not against their echo.
    std::string shown;
    {
        std::istringstream lines(result.output);
        std::string line;
        while (std::getline(lines, line))
            if (!line.starts_with("> #"))
                shown += line + "\n";
    }

    std::vector<std::string> failures;
    if (result.exitCode != expectations.exitCode)
        failures.push_back("exit code " + std::to_string(result.exitCode) + ", expected " + std::to_string(expectations.exitCode));
    for (const auto& text : expectations.present)
        if (!shows(shown, text))
            failures.push_back("the output does not show: " + text);
    for (const auto& text : expectations.absent)
        if (shows(shown, text))
            failures.push_back("the output shows what it must not: " + text);
    const std::string last = lastScreen(shown);
    for (const auto& text : expectations.lastScreen)
        if (!shows(last, text))
            failures.push_back("the last screen does not show: " + text);
    for (const auto& text : expectations.notOnLastScreen)
        if (shows(last, text))
            failures.push_back("the last screen shows what it must not: " + text);
    for (const auto& address : answeredAddresses(result.log, 401))
        if (withoutSession(address))
            failures.push_back("a request without a session answered 401: " + pathOf(address));
    for (const auto& address : answeredAddresses(result.log, 404)) {
        const std::string path = pathOf(address);
        const bool meant = std::any_of(expectations.notFound.begin(), expectations.notFound.end(),
            [&](const std::string& expected) { return contains(path, expected); });
        if (!meant)
            failures.push_back("a request answered 404: " + path);
    }
    // A screen asked for by a name nothing answers to is a tap that did
    // nothing a person could see.
    if (contains(result.log, "nothing is registered as"))
        failures.push_back("the log says a screen or scene was asked for that nothing is registered as");
    for (const auto& [count, target] : expectations.requestCounts) {
        size_t seen = 0;
        for (const auto& request : demo->server().requests())
            seen += contains(request.target, target) ? 1 : 0;
        if (seen != count)
            failures.push_back(std::to_string(seen) + " requests to " + target + ", expected " + std::to_string(count));
    }
    for (const auto& request : demo->server().requests()) {
        // The start-up probe and the demo's own pictures go unsigned.
        if (request.method != "HEAD" && request.path.rfind("/api/rest", 0) == 0 && !request.signatureValid)
            failures.push_back("an unsigned request: " + request.method + " " + request.target);
    }

    if (failures.empty()) {
        std::cout << "tour " << script << ": passed\n";
        return 0;
    }
    std::cout << result.output << "\n";
    for (const auto& failure : failures)
        std::cout << "FAILED: " << failure << "\n";
    return 1;
}
