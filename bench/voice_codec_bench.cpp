// Encoding and decoding one minute of speech-like audio with the voice
// codec, as the chat does for every voice message it sends or plays. The
// target is at least 100x faster than the speech lasts: see the
// "x_realtime" counter.

#include "app/features/class_chat/voice/amr_file_codec.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kVoiceBenchSeconds = 60.0;

// Voiced stretches (a gliding fundamental with harmonics under a syllable
// envelope, plus breath noise) between short pauses: what a recorder hears
// from a person speaking.
const std::string& speechLikePcm()
{
    static const std::string bytes = [] {
        const size_t count = static_cast<size_t>(kVoiceBenchSeconds * 8000);
        std::vector<int16_t> samples(count);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0, 300);
        double phase = 0;
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / 8000;
            const double syllable = std::fmod(t, 0.25) / 0.25;
            const double envelope = std::fmod(t, 3.0) > 2.6 ? 0 : std::sin(std::numbers::pi * syllable);
            const double pitch = 120 + 40 * std::sin(2 * std::numbers::pi * 0.7 * t);
            phase += 2 * std::numbers::pi * pitch / 8000;
            double voice = 0;
            for (int harmonic = 1; harmonic <= 6; ++harmonic)
                voice += std::sin(harmonic * phase) / harmonic;
            samples[i] = static_cast<int16_t>(std::clamp(6000 * envelope * voice + noise(random), -32768.0, 32767.0));
        }
        return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    }();
    return bytes;
}

void reportRealtime(benchmark::State& state)
{
    state.counters["audio_seconds"] = kVoiceBenchSeconds;
    // Audio seconds handled per second of work.
    state.counters["x_realtime"] = benchmark::Counter(kVoiceBenchSeconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

void BM_EncodeMinuteOfSpeech(benchmark::State& state)
{
    const std::string& pcm = speechLikePcm();
    for (auto _ : state) {
        auto amr = sprout::EncodeWAVEToAMR(pcm, 1, 16);
        if (!amr || amr->size() != 96006) {
            state.SkipWithError("unexpected AMR size");
            return;
        }
        benchmark::DoNotOptimize(amr->data());
    }
    reportRealtime(state);
}

void BM_DecodeMinuteOfSpeech(benchmark::State& state)
{
    const auto amr = sprout::EncodeWAVEToAMR(speechLikePcm(), 1, 16);
    for (auto _ : state) {
        auto wav = sprout::DecodeAMRToWAVE(*amr);
        if (!wav || wav->size() != 960048) {
            state.SkipWithError("unexpected WAV size");
            return;
        }
        benchmark::DoNotOptimize(wav->data());
    }
    reportRealtime(state);
}

}

BENCHMARK(BM_EncodeMinuteOfSpeech)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeMinuteOfSpeech)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
