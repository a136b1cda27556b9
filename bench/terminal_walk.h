#pragma once

// What the benchmarks that drive the terminal's commands set up alike: the
// demo serving the application, started in the process, and the commands
// that walk it to the screen measured, as a person's session does.
// Header-only; the benchmark links the demo and the terminal.

#include "terminal/command_interpreter.h"
#include "terminal/screen_text.h"

#include "app/shell/app_entry.h"
#include "demo/demo_backend.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/utf8.h"

#include <chrono>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <string>

namespace sprout {

struct TerminalWalk {
    // The benchmark's name, for what it says went wrong.
    std::string name;
    std::unique_ptr<DemoBackend> demo;
    std::shared_ptr<platform::UIApplicationDelegate> delegate;
    CommandInterpreter interpreter;
    // The bytes of the screens the commands printed.
    size_t rendered { 0 };
};

// What the terminal does after a command: settles (the work it started is
// let run to its end), then renders the screen when the command shows it.
inline bool runWalkCommand(TerminalWalk& walk, const std::string& line)
{
    using namespace std::chrono_literals;
    CommandOutcome outcome = walk.interpreter.execute(line);
    if (!outcome.done) {
        std::cerr << walk.name << ": \"" << line << "\" could not be done: " << outcome.message << "\n";
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!platform::runUntilQuiet(100ms) && std::chrono::steady_clock::now() < deadline) {
    }
    if (outcome.showScreen)
        walk.rendered += platform::printableText(renderScreen(screenTargets())).size();
    return true;
}

// The demo, the application and the steps walked; null (and said why) when
// one of them fails. The caller keeps it for the process.
inline TerminalWalk* startTerminalWalk(std::string name, std::initializer_list<const char*> steps)
{
    using namespace std::chrono_literals;
    auto* walk = new TerminalWalk;
    walk->name = std::move(name);
    std::string error;
    walk->demo = DemoBackend::start(DemoBackend::defaultFixture(), &error);
    if (!walk->demo) {
        std::cerr << walk->name << ": the demo did not start: " << error << "\n";
        return nullptr;
    }
    walk->demo->server().setRecording(false);
    walk->demo->useAsServer();
    walk->delegate = startApplication();
    platform::runUntilQuiet(10s);
    for (const char* step : steps) {
        if (!runWalkCommand(*walk, step))
            return nullptr;
    }
    return walk;
}

}
