#pragma once

#include <functional>

namespace sprout {

// The process-wide audio-book player as the screens that play or record
// sound of their own see it: they pause it first and give it back after.
// The player's area installs the two hooks at start-up; until then both
// calls do nothing. Resuming gives back only what a pause stopped (the
// player's own rule). Main thread only.
class AudioBookPause {
public:
    AudioBookPause() = delete;

    static void setHooks(std::function<void()> pause, std::function<void()> resume);
    static void pauseCurrentAudio();
    static void resumeCurrentAudio();
};

}
