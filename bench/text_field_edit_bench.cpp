// Deleting in a long text field: the sign-in's account field, on the real
// screen reached as a person reaches it, holding a text of digits, Chinese
// and emoji families (grapheme clusters of several code points).
//   - BM_DeleteKeyInSigninAccount/N: one press of the delete key in a
//     field of N bytes. A press costs what the character it takes does,
//     so the 1 MB field's figure is the 1 KB one's.
//   - BM_EraseSigninAccount/N: `erase accountTF`, the terminal's delete
//     key held until the field is empty, as one edit. Target: a 1 MB field
//     cleared within a second (Release); the run stops on its own check
//     past that.
//   - BM_EraseCharactersFromSigninAccount/N: `erase accountTF 1000`, a
//     thousand presses as one edit, with the reply that prints the text
//     left.
//
// Release, `text_field_edit_bench --benchmark_min_time=0.5`, on a shared
// machine of 15 cores at a load of 12 to 16:
//   before (every press rebuilt the text, its delegate was handed a copy,
//   and the held key was one press per character): one press 4.6 us at
//   1 KB, 4,700 us at 1 MB; clearing 1 KB 1,007 us; clearing 1 MB (413,925
//   characters) not run to its end: about 16 minutes by the cost of its
//   presses.
//   after: one press 0.53 us at 1 KB, 0.48 us at 1 MB; clearing 1 KB
//   2.5 us, 1 MB 0.76 ms; a thousand presses from 1 MB 3.2 ms, most of it
//   the reply that prints the megabyte left.
#include "terminal_walk.h"

#include "platform/ui/driver.h"
#include "platform/ui/text_field.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// The sign-in screen, reached past the welcome pages as a guest reaches
// it; made once for the process.
TerminalWalk* signinOpen()
{
    static TerminalWalk* s_bench
        = startTerminalWalk("text_field_edit_bench", { "swipe left", "swipe left", "tap 进入", "tab 3", "type accountTF 1" });
    return s_bench;
}

// The sign-in's account field, or null with the case stopped.
std::shared_ptr<platform::UITextField> accountField(benchmark::State& state)
{
    auto field = signinOpen() ? std::dynamic_pointer_cast<platform::UITextField>(platform::textInputNamed("accountTF")) : nullptr;
    if (!field)
        state.SkipWithError("the sign-in's account field could not be reached");
    return field;
}

// About `bytes` bytes of digits, Chinese and families of three joined by
// joiners, whole characters only.
std::string longAccountText(size_t bytes)
{
    const std::string part = "13800000001小一班\U0001F468\u200D\U0001F469\u200D\U0001F467";
    std::string text;
    text.reserve(bytes + part.size());
    while (text.size() < bytes)
        text += part;
    return text;
}

void BM_DeleteKeyInSigninAccount(benchmark::State& state)
{
    auto field = accountField(state);
    if (!field)
        return;
    const std::string full = longAccountText(static_cast<size_t>(state.range(0)));
    // Filled again before it is a tenth shorter, so every press is made on
    // a text of about the size named.
    const size_t refill = full.size() - full.size() / 10;
    field->typeText(full);
    int64_t presses = 0;
    for (auto _ : state) {
        if (field->text().size() < refill) {
            state.PauseTiming();
            field->typeText(full);
            state.ResumeTiming();
        }
        if (!field->deleteBackward()) {
            state.SkipWithError("a press took nothing");
            return;
        }
        ++presses;
    }
    state.SetItemsProcessed(presses);
    field->setText("");
}
BENCHMARK(BM_DeleteKeyInSigninAccount)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void eraseFromSigninAccount(benchmark::State& state, const std::string& command, bool clears)
{
    auto field = accountField(state);
    if (!field)
        return;
    const std::string full = longAccountText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        field->typeText(full);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        CommandOutcome outcome = signinOpen()->interpreter.execute(command);
        const auto took = std::chrono::steady_clock::now() - start;
        if (!outcome.done || field->text().empty() != clears) {
            state.SkipWithError("the erase did not leave the field as it should");
            return;
        }
        if (took > 1s) {
            state.SkipWithError("the erase took over a second");
            return;
        }
    }
    field->setText("");
}

void BM_EraseSigninAccount(benchmark::State& state)
{
    eraseFromSigninAccount(state, "erase accountTF", true);
}
BENCHMARK(BM_EraseSigninAccount)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void BM_EraseCharactersFromSigninAccount(benchmark::State& state)
{
    eraseFromSigninAccount(state, "erase accountTF 1000", false);
}
BENCHMARK(BM_EraseCharactersFromSigninAccount)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}
}

int main(int argc, char** argv) { return runBenchmarksInPrivateHome(argc, argv); }
