// One chat message sent in the terminal, end to end: `type chatInput …` and
// `return` run through the terminal's commands against the in-process demo,
// each followed by what the terminal does after a command (the work it
// started is let run to its end, then the screen is rendered). The request
// crosses the loopback server as it does for a person at the prompt.
// Target: at most 1.5 ms per message (Release).
//
// BM_RenderChatScreen is the screen's own share: rendering the chat screen
// twice, as the two commands do, with no request.
//
// Release, `message_send_bench --benchmark_min_time=1`, medians of 5 runs
// interleaved with the build before the change, on a shared machine with a
// load average of 10-12 on 8 cores (wall time there swings by half):
//   before (screen described twice, statements compiled per request):
//     send 2264 us (main thread CPU 791 us), render 512 us
//   after (screen described once, plain-text numbers and colours, kept
//   statements): send 1730 us (main thread CPU 517 us), render 206 us
// Where a send's CPU still goes (samples over every thread, after): the
// main thread 45% (half of it the two screen prints), the request's thread
// 27% (curl and the loopback exchange 10%, the store's write of the sent
// message 8%), the demo server 23% (the handler with its insert and commit
// 9%, sending the reply and handing the connection between its threads the
// rest); the remaining wall time is waiting for those threads to be run.
#include "terminal_walk.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <string>

namespace sprout {
namespace {

// The class group of the demo teacher's first class, as the tour reaches it.
constexpr int64_t kClassGroupType = 1;
constexpr int64_t kClassGroupId = 101;

// A teacher in her class group's chat; made once for the process, as a
// person's session is.
TerminalWalk* chatOpenAsTeacher()
{
    static TerminalWalk* s_bench = startTerminalWalk("message_send_bench",
        { "swipe left", "swipe left", "tap 进入", "open Login login", "type accountTF 13800000001", "type pwdTF sprout2026", "tap 登录",
            "wait 1.5", "alert 以后再说", "tab 2", "row 班级群" });
    return s_bench;
}

void BM_SendMessageInTerminal(benchmark::State& state)
{
    TerminalWalk* bench = chatOpenAsTeacher();
    if (!bench) {
        state.SkipWithError("the chat could not be opened");
        return;
    }
    size_t before = bench->demo->messageContents(kClassGroupType, kClassGroupId).size();
    // Numbered across every run of the process: the same words again while
    // they are still the conversation's newest are what a resend after a
    // lost answer brings, and the demo answers them with the message it
    // kept, so the first text of a run must differ from the last of the
    // run before.
    static int64_t s_numbered = 0;
    int64_t sent = 0;
    for (auto _ : state) {
        if (!runWalkCommand(*bench, "type chatInput 明天记得带水杯" + std::to_string(s_numbered++)) || !runWalkCommand(*bench, "return")) {
            state.SkipWithError("a step could not be done");
            return;
        }
        ++sent;
    }
    size_t after = bench->demo->messageContents(kClassGroupType, kClassGroupId).size();
    if (after - before != static_cast<size_t>(sent))
        state.SkipWithError("not every message reached the demo");
    state.SetItemsProcessed(sent);
}

void BM_RenderChatScreen(benchmark::State& state)
{
    TerminalWalk* bench = chatOpenAsTeacher();
    if (!bench) {
        state.SkipWithError("the chat could not be opened");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i)
            benchmark::DoNotOptimize(platform::printableText(renderScreen(screenTargets())));
    }
}

}
}

BENCHMARK(sprout::BM_SendMessageInTerminal)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(sprout::BM_RenderChatScreen)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) { return runBenchmarksInPrivateHome(argc, argv); }
