// Decoding a 3-minute 128 kbit/s stereo MP3 with the platform's decoder, as
// the player does for a picture-book track. The target is at least 200x
// faster than the music plays: see the "x_realtime" counter.

#include "platform/media/pcm_audio.h"

#include "../tests/support/media_fixtures.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kMp3BenchSeconds = 180.0;

const std::vector<std::uint8_t>& threeMinuteMp3()
{
    static const std::vector<std::uint8_t> bytes = sprout::fixtures::encodeToneMp3(kMp3BenchSeconds, 44100, 2, 128000);
    return bytes;
}

void BM_DecodeThreeMinuteMp3(benchmark::State& state)
{
    const auto& mp3 = threeMinuteMp3();
    if (mp3.empty()) {
        state.SkipWithError("no MP3 encoder to make the fixture");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        sprout::platform::NSError error;
        auto audio = sprout::platform::decodeMp3(mp3, &error);
        if (!audio) {
            state.SkipWithError(error.localizedDescription.c_str());
            return;
        }
        seconds = audio->duration();
        benchmark::DoNotOptimize(audio->samples.data());
    }
    state.counters["audio_seconds"] = seconds;
    // Audio seconds decoded per second of work.
    state.counters["x_realtime"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(mp3.size()) * state.iterations());
}

}

BENCHMARK(BM_DecodeThreeMinuteMp3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
