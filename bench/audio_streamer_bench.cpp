// The application's streamer playing a 1-hour MP3 (128 kbit/s, 57.6 MB)
// from the local loopback server into a null sink at virtual speed: the
// whole streamer (worker, ranged read stream, frame parser, ring of 16
// output buffers), not its parts alone. Counters: "audio_seconds" played,
// "ahead_of_real_time" (audio seconds per wall-clock second),
// "output_buffer_bytes" (the ring) and "rss_growth_while_playing_kb" (resident memory
// the run added beyond the server's copy of the file). A 1-minute run is
// the baseline: the ring and the growth must not grow with the length.
//
// Recorded on the build machine (debug build, shared with other builds):
//   60 s:   ahead_of_real_time 672, output_buffer_bytes 32768,
//           rss_growth_while_playing_kb 128
//   3600 s: ahead_of_real_time 570 (6.3 s for the hour), output_buffer_bytes
//           32768, rss_growth_while_playing_kb 80

#include "app/common/media/audio_streamer.h"
#include "demo/loopback_server.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/audio_sink.h"

#include "../tests/support/media_fixtures.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

using sprout::AudioStreamer;
using sprout::LoopbackServer;
using sprout::ScriptedReply;

const std::vector<std::uint8_t>& streamerBenchClip()
{
    static const std::vector<std::uint8_t> clip = sprout::fixtures::encodeToneMp3(10.0, 44100, 2, 128000);
    return clip;
}

long streamerBenchRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void BM_StreamerPlaysFromTheLoopbackServer(benchmark::State& state)
{
    const auto& clip = streamerBenchClip();
    if (clip.empty()) {
        state.SkipWithError("no MP3 encoder to make the fixture");
        return;
    }
    std::string body;
    for (long i = 0; i < state.range(0) / 10; ++i)
        body.append(clip.begin(), clip.end());
    LoopbackServer server("salt", [&](const sprout::RecordedRequest&) {
        return std::optional<ScriptedReply>(ScriptedReply::text(body, 200, "audio/mpeg"));
    });
    server.setRejectUnsigned(false);
    server.setRecording(false);

    double seconds = 0;
    double wall = 0;
    std::size_t ring = 0;
    long growth = 0;
    for (auto _ : state) {
        auto sink = std::make_shared<sprout::platform::NullAudioSink>();
        auto streamer = AudioStreamer::initWithURL(server.baseUrl() + "/long.mp3");
        streamer->setOutput(sink, sprout::platform::AudioOutputQueue::Speed::Virtual);
        // The server copies the whole reply before it sends it; the
        // streamer's own memory is what grows after playing has begun.
        long before = 0;
        long peak = 0;
        auto began = std::chrono::steady_clock::now();
        streamer->start();
        sprout::platform::RunLoop::main().runUntil([&] {
            if (before == 0 && streamer->isPlaying())
                before = peak = streamerBenchRssKb();
            if (before != 0)
                peak = std::max(peak, streamerBenchRssKb());
            ring = std::max(ring, streamer->outputBufferBytes());
            return streamer->isIdle() && streamer->stopReason() != sprout::AS_NO_STOP;
        }, std::chrono::hours(1));
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        seconds = sink->secondsWritten();
        growth = peak - before;
    }
    state.counters["audio_seconds"] = seconds;
    state.counters["ahead_of_real_time"] = wall > 0 ? seconds / wall : 0;
    state.counters["output_buffer_bytes"] = static_cast<double>(ring);
    state.counters["rss_growth_while_playing_kb"] = static_cast<double>(growth);
}

}

BENCHMARK(BM_StreamerPlaysFromTheLoopbackServer)->Arg(60)->Arg(3600)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
