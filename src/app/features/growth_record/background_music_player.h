#pragma once

// The slideshow's background music: AudioPlayer plays one address through
// an AudioStreamer and mirrors the stream on an AudioButton, a round
// play/stop button that draws the played fraction as a ring and spins a
// loading picture while the stream waits. Main thread.

#include "app/common/media/audio_streamer.h"

#include "platform/foundation/timer.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"

#include <array>
#include <memory>
#include <string>

namespace sprout {

class AudioButton : public platform::UIButton {
public:
    static constexpr double kSpinSeconds = 2;

    explicit AudioButton(const platform::CGRect& frame);
    std::string className() const override { return "AudioButton"; }

    double progress() const { return m_progress; }
    void setProgress(double progress);
    void setColour(double r, double g, double b, double a);
    // The ring colour as (r, g, b, a).
    std::array<double, 4> colour() const { return { m_r, m_g, m_b, m_a }; }
    // The picture drawn over the whole button ("play.png", "stop.png").
    const std::string& imageName() const { return m_imageName; }
    void setImageName(std::string name);

    void startSpin();
    void stopSpin();
    bool isSpinning() const { return m_loadingView && !m_loadingView->isHidden(); }

    // Computed by drawRect: the square of the ring and its inner edge.
    platform::CGRect outerCircleRect() const;
    platform::CGRect innerCircleRect() const;
    void drawRect(const platform::CGRect& rect) override;

private:
    double m_r { 0.1 }, m_g { 1.0 }, m_b { 0.1 }, m_a { 1.0 };
    double m_progress { 0 };
    std::string m_imageName { "play.png" };
    std::shared_ptr<platform::UIImageView> m_loadingView;
    std::shared_ptr<platform::Timer> m_spinTimer;
};

class AudioPlayer {
public:
    static constexpr double kProgressSeconds = 0.1;

    AudioPlayer() = default;
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    std::shared_ptr<AudioButton> button;
    std::string url;

    // Starts (or resumes) the music; pauses it while it plays.
    void play();
    // Stops the music, resets the button and lets go of it.
    void stop();
    void updateProgress();
    void playbackStateChanged();
    bool isProcessing() const;

    const std::shared_ptr<AudioStreamer>& streamer() const { return m_streamer; }

private:
    std::shared_ptr<AudioStreamer> m_streamer;
    std::shared_ptr<platform::Timer> m_timer;
};

}
