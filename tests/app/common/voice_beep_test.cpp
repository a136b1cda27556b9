// The beep the chat sounds after an unplayed voice: the resource the chat's
// beep player opens ("voicemsg_beep.mp3" in the resources folder) must
// decode with our own MP3 decoder into a short, clean tone.

#include "platform/foundation/ns_error.h"
#include "platform/media/audio_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace sprout::platform;

namespace {

std::filesystem::path beepSourceResources()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "resources";
}

int beepPeak(const PcmAudio& audio, std::int64_t from, std::int64_t to)
{
    int peak = 0;
    for (std::int64_t i = std::max<std::int64_t>(from, 0); i < std::min<std::int64_t>(to, audio.frameCount()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(audio.samples[static_cast<size_t>(i)])));
    return peak;
}

}

TEST(VoiceBeep, TheChatsBeepFileDecodesToAShortToneThatStartsAndEndsQuietly)
{
    NSError error;
    auto player = AVAudioPlayer::initWithContentsOfURL(beepSourceResources() / "voicemsg_beep.mp3", &error);
    ASSERT_TRUE(player) << error.localizedDescription;
    const PcmAudio& audio = player->audio();
    ASSERT_EQ(audio.channels, 1);
    // 0.2 s of tone; the encoder's padding adds a few frames of silence.
    EXPECT_GT(player->duration(), 0.15);
    EXPECT_LT(player->duration(), 0.5);

    // Where the tone is: from the first to the last loud sample.
    const int loud = 32767 / 4;
    std::int64_t first = -1;
    std::int64_t last = -1;
    for (std::int64_t i = 0; i < audio.frameCount(); ++i) {
        if (std::abs(static_cast<int>(audio.samples[static_cast<size_t>(i)])) >= loud) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    ASSERT_GE(first, 0) << "the beep is silent";
    const double toneSeconds = static_cast<double>(last - first) / audio.sampleRate;
    EXPECT_NEAR(toneSeconds, 0.2, 0.03);

    // A 1 kHz tone: two sign changes per cycle over the loud stretch.
    int crossings = 0;
    for (std::int64_t i = first + 1; i <= last; ++i)
        if ((audio.samples[static_cast<size_t>(i - 1)] < 0) != (audio.samples[static_cast<size_t>(i)] < 0))
            ++crossings;
    EXPECT_NEAR(crossings / 2.0 / toneSeconds, 1000.0, 50.0);

    // Faded in and out: no click at either end of the file.
    const std::int64_t edge = audio.sampleRate / 500;  // 2 ms
    EXPECT_LT(beepPeak(audio, 0, edge), loud);
    EXPECT_LT(beepPeak(audio, audio.frameCount() - edge, audio.frameCount()), loud);
}
