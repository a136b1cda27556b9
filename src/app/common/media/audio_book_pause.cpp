/*
 * Forwards pause and resume to two replaceable callbacks, so callers need no dependency on the
 * player itself.
 */
#include "app/common/media/audio_book_pause.h"

#include "platform/foundation/open_hooks.h"

#include <utility>

namespace sprout {

namespace {

std::function<void()>& audioBookPauseHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& audioBookResumeHook()
{
    static std::function<void()> hook;
    return hook;
}

// Runs during static initialisation, which works because the hooks are function-local statics
// built on first use. The probes read the hooks when called, so they notice a later setHooks.
[[maybe_unused]] const bool kAudioBookPauseDeclared
    = platform::OpenHooks::shared().declare("audioBook.pause", [] { return bool(audioBookPauseHook()); })
    && platform::OpenHooks::shared().declare("audioBook.resume", [] { return bool(audioBookResumeHook()); });

}

void AudioBookPause::setHooks(std::function<void()> pause, std::function<void()> resume)
{
    audioBookPauseHook() = std::move(pause);
    audioBookResumeHook() = std::move(resume);
}

void AudioBookPause::pauseCurrentAudio()
{
    if (auto& hook = audioBookPauseHook())
        hook();
}

void AudioBookPause::resumeCurrentAudio()
{
    if (auto& hook = audioBookResumeHook())
        hook();
}

}
