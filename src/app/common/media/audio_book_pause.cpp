#include "app/common/media/audio_book_pause.h"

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
