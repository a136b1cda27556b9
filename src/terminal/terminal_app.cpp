#include "terminal/terminal_app.h"

#include "terminal/command_interpreter.h"
#include "terminal/history_file.h"
#include "terminal/screen_text.h"
#include "terminal/server_address.h"

#include "app/common/media/audio_streamer.h"
#include "app/shell/app_entry.h"
#include "demo/demo_backend.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/utf8.h"
#include "platform/media/curl_handle_pool.h"
#include "platform/vendor/map_sdk.h"

#include <CLI/CLI.hpp>
#include <readline/history.h>
#include <readline/readline.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace sprout {

namespace {

using namespace std::chrono_literals;

constexpr auto kServerProbeTimeout = 5s;
// Longest a command's network work may run before the screen is shown
// anyway (the screen's own time-outs end it sooner).
constexpr auto kLongestSettle = 60s;

struct TerminalOptions {
    std::string script;
    std::string server;
    std::string home;
    bool version { false };
    bool resetDemo { false };
};

// Where the commands come from: a script file, standard input, or a person
// at a prompt with line editing and history.
class CommandSource {
public:
    explicit CommandSource(const std::string& script)
    {
        if (script.empty()) {
            m_interactive = ::isatty(STDIN_FILENO) != 0;
        } else if (script != "-") {
            m_file.open(script);
            m_ok = m_file.is_open();
        }
        if (m_interactive) {
            m_historyPath = platform::dataHome() / "terminal_history";
            std::string why;
            m_keepHistory = loadHistory(m_historyPath, why);
            if (!m_keepHistory)
                std::cerr << "sprout: " << platform::printableText(why) << "\n";
        }
    }
    ~CommandSource()
    {
        std::string why;
        if (m_interactive && m_keepHistory && !saveHistory(m_historyPath, why))
            std::cerr << "sprout: " << platform::printableText(why) << "\n";
    }
    CommandSource(const CommandSource&) = delete;
    CommandSource& operator=(const CommandSource&) = delete;

    bool isOpen() const { return m_ok; }
    bool isInteractive() const { return m_interactive; }
    // Keeps a line for the arrow keys and the next start.
    void remember(const std::string& line)
    {
        if (m_interactive && !line.empty())
            ::add_history(line.c_str());
    }

    std::optional<std::string> next()
    {
        if (m_interactive) {
            char* raw = ::readline("sprout> ");
            if (!raw)
                return std::nullopt;
            std::string line(raw);
            std::free(raw);
            return line;
        }
        std::string line;
        std::istream& in = m_file.is_open() ? static_cast<std::istream&>(m_file) : std::cin;
        if (!std::getline(in, line))
            return std::nullopt;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

private:
    std::ifstream m_file;
    std::filesystem::path m_historyPath;
    bool m_keepHistory { false };
    bool m_interactive { false };
    bool m_ok { true };
};

// True when the person has finished typing a line that waits to be read.
bool lineWaiting()
{
    pollfd input { STDIN_FILENO, POLLIN, 0 };
    return ::poll(&input, 1, 0) == 1 && (input.revents & POLLIN) != 0;
}

// A script's `quit` (or `q`): it ends the wait for the step before it.
bool isQuitLine(const std::string& line)
{
    auto words = splitCommandLine(line);
    return !words.empty() && (words.front() == "quit" || words.front() == "q");
}

// Lets the work a command started run to its end, showing a HUD's text
// (and progress) meanwhile as one line that updates. A person who types the
// next line, or a script whose next step is to quit, waits no longer.
void settleAfterCommand(bool interactive, const std::atomic<bool>& quitNext)
{
    auto deadline = std::chrono::steady_clock::now() + kLongestSettle;
    std::string shown;
    while (!platform::runUntilQuiet(100ms) && std::chrono::steady_clock::now() < deadline && !quitNext.load()
           && !(interactive && lineWaiting())) {
        std::string hud = platform::printableText(visibleHudLine());
        if (hud.empty() || hud == shown)
            continue;
        if (interactive)
            std::cout << "\r\033[K" << hud << std::flush;
        else
            std::cout << "... " << hud << "\n";
        shown = hud;
    }
    if (interactive && !shown.empty())
        std::cout << "\r\033[K" << std::flush;
}

void printScreen()
{
    // What screens show comes from other people and the server: escape
    // sequences in it must not reach the person's terminal.
    std::cout << platform::printableText(renderScreen(screenTargets())) << std::flush;
}

// This machine has no position of its own: unless the settings name a
// place, the map stand-in answers the demo school's street, 上海市徐汇区
// (area code 310104 of the area list), so a run stores a place as a phone
// would.
void giveTheMapADefaultPlace()
{
    platform::MapSdk::shared().setDefaultPlace(platform::CLLocationCoordinate2D { 31.1880, 121.4370 },
                                               platform::MapReGeocode { "上海市", "", "徐汇区", "徐家汇街道", "漕溪北路88号" });
}

// This machine has no sound card: books and music play into a sink at real
// speed, unless the setting `audioOutputSpeed` says "virtual" (as fast as
// they decode) or "held" (the output takes nothing, so a started book plays
// on at its start: a tour looks at a playing book however long the machine
// takes over its steps). False, with the reason, for any other value.
bool chooseAudioOutputSpeed(std::string& error)
{
    const auto value = platform::Settings::shared().value("audioOutputSpeed");
    if (!value)
        return true;
    static const std::pair<std::string_view, platform::AudioOutputQueue::Speed> speeds[] {
        { "real", platform::AudioOutputQueue::Speed::Real },
        { "virtual", platform::AudioOutputQueue::Speed::Virtual },
        { "held", platform::AudioOutputQueue::Speed::Held },
    };
    for (const auto& [name, speed] : speeds) {
        if (*value == name) {
            AudioStreamer::setDefaultOutputSpeed(speed);
            return true;
        }
    }
    error = "the setting audioOutputSpeed is real, virtual or held, not \"" + *value + "\"";
    return false;
}

// Points the application at the configured server, or starts the demo.
// Returns the demo when one was started; sets `error` on failure.
std::unique_ptr<DemoBackend> chooseServer(const std::string& serverUrl, bool resetDemo, std::string& error)
{
    if (!serverUrl.empty()) {
        auto address = parseServerAddress(serverUrl, &error);
        if (!address)
            return nullptr;
        std::string reason;
        if (!probeServer(*address, kServerProbeTimeout, &reason)) {
            error = "cannot reach the server " + serverUrl + ": " + reason;
            return nullptr;
        }
        useServerAddress(*address);
        return nullptr;
    }
    // The demo school lives in the data home, so what a person did in it
    // (and a signed-in session) is there at the next start.
    const auto kept = DemoBackend::keptFileIn(platform::dataHome());
    std::error_code ec;
    if (resetDemo && std::filesystem::exists(kept, ec) && !std::filesystem::remove(kept, ec)) {
        error = "cannot remove the demo school " + kept.string() + ": " + ec.message();
        return nullptr;
    }
    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, kept);
    if (!demo)
        return nullptr;
    demo->server().setRecording(false);
    demo->useAsServer();
    demo->seedAreas();
    std::cout << "No server configured: the demo school runs at " << demo->baseUrl() << ".\n"
              << (demo->resumed() ? "It is as you left it (kept in " : "It starts afresh (kept in ") << kept.string()
              << "; --reset-demo starts it afresh).\n"
              << "Sign in with one of its accounts:\n";
    for (const auto& account : demo->accounts())
        std::cout << "  " << account.role << "  phone " << account.account << "  password " << account.password << "\n";
    std::cout << "\n";
    return demo;
}

// Feeds the commands to the main run loop one at a time from a thread of
// its own (the prompt may wait for a person while timers run).
int runCommands(CommandSource& source, bool scripted)
{
    CommandInterpreter interpreter;
    int exitCode = 0;
    int lineNumber = 0;
    std::atomic<bool> quitNext { false };
    std::thread reader([&] {
        for (auto line = source.next(); line;) {
            ++lineNumber;
            std::promise<bool> goOn;
            auto answered = goOn.get_future();
            platform::RunLoop::main().post([&, text = *line] {
                std::string recordable = interpreter.recordable(text);
                source.remember(recordable);
                if (scripted && !text.empty())
                    std::cout << "> " << platform::printableText(recordable) << "\n";
                CommandOutcome outcome = interpreter.execute(text);
                if (!outcome.message.empty())
                    std::cout << (outcome.done ? "" : "error: ") << platform::printableText(outcome.message)
                              << (outcome.message.back() == '\n' ? "" : "\n");
                if (outcome.quit) {
                    goOn.set_value(false);
                    return;
                }
                if (outcome.done)
                    settleAfterCommand(source.isInteractive(), quitNext);
                if (!outcome.done && scripted) {
                    std::cerr << "sprout: script line " << lineNumber << " could not be done: " << platform::printableText(outcome.message) << "\n";
                    printScreen();
                    exitCode = 1;
                    goOn.set_value(false);
                    return;
                }
                if (outcome.showScreen)
                    printScreen();
                goOn.set_value(true);
            });
            // A script's next line is read while this one runs, so that a
            // quit right after a step that waits on the network ends it.
            std::optional<std::string> following;
            if (!source.isInteractive()) {
                following = source.next();
                quitNext = following && isQuitLine(*following);
            }
            if (!answered.get())
                break;
            line = source.isInteractive() ? source.next() : std::move(following);
        }
        platform::RunLoop::main().quit();
    });
    platform::RunLoop::main().run();
    reader.join();
    return exitCode;
}

}

int runTerminal(int argc, char** argv)
{
    TerminalOptions options;
    CLI::App cli("sprout - the kindergarten-and-family application, in the terminal.\n"
                 "Without a server it runs against the built-in demo school.",
                 "sprout");
    cli.add_option("--script", options.script, "Run the commands in FILE (- for standard input) without a prompt; "
                                               "exit non-zero at the first step that cannot be done")
        ->type_name("FILE");
    cli.add_option("--server", options.server, "The back end, http://HOST[:PORT] (else the setting serverURL, else the demo)")
        ->type_name("URL");
    cli.add_option("--home", options.home, "The data home (else SPROUT_HOME, else ~/.local/share/sprout)")->type_name("DIR");
    cli.add_flag("--reset-demo", options.resetDemo, "Start the demo school afresh from its fixtures (it is kept in the data home)");
    cli.add_flag("--version", options.version, "Print the version and exit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 2;
    }
    if (options.version) {
        std::cout << "sprout " << platform::appVersion() << "\n";
        return 0;
    }
    // The transfer library is opened here rather than by the loader before
    // main (with what it pulls in, about thirty shared objects) and sets up
    // its TLS stack (its config file, error strings, ciphers): milliseconds
    // the first screen's requests would wait for. Started as soon as the
    // options say a screen is wanted, it overlaps the probe's round trip (or
    // the demo's start), the store's opening and the building of the first
    // screen up to its first background task (whose new pool thread waits
    // for the library); so does what the first screen needs of ICU. That
    // thread starts first, as no thread can start while a library is being
    // opened.
    std::thread(prepareFirstScreen).detach();
    std::thread([] { (void)platform::CurlHandlePool::shared(); }).detach();
    if (!options.home.empty())
        ::setenv("SPROUT_HOME", options.home.c_str(), 1);
    if (!platform::ensureDataHome()) {
        std::cerr << "sprout: cannot create the data home " << platform::dataHome().string() << "\n";
        return 1;
    }
    // The terminal shows what a person sees; what the application logs while
    // it starts waits for its log file.
    platform::holdLogUntilRedirected();
    CommandSource source(options.script);
    if (!source.isOpen()) {
        std::cerr << "sprout: cannot read the script " << options.script << "\n";
        return 1;
    }

    std::string error;
    if (!chooseAudioOutputSpeed(error)) {
        std::cerr << "sprout: " << platform::printableText(error) << "\n";
        return 1;
    }

    std::string serverUrl = options.server.empty() ? platform::Settings::shared().value("serverURL", "") : options.server;
    std::unique_ptr<DemoBackend> demo = chooseServer(serverUrl, options.resetDemo, error);
    if (!error.empty()) {
        std::cerr << "sprout: " << platform::printableText(error) << "\n";
        return 1;
    }

    if (auto unavailable = storeUnavailable()) {
        std::cerr << "sprout: " << platform::printableText(*unavailable) << "\n";
        return 1;
    }

    giveTheMapADefaultPlace();

    auto delegate = startApplication();
    settleAfterCommand(source.isInteractive(), std::atomic<bool> { false });
    printScreen();
    if (source.isInteractive())
        std::cout << "Type help for the commands.\n";
    int exitCode = runCommands(source, !options.script.empty());
    // Leaving waits for no transfer: each ends at once (a download removes
    // its partial file) and the work behind it finishes with the failure.
    // Background work still running must not outlive what it uses.
    platform::CurlHandlePool::shared().cancelEveryTransfer();
    platform::runUntilQuiet(10s);
    return exitCode;
}

}
