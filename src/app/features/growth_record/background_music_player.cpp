/*
 * Plays one stream and keeps a round button in step with it. The first play() creates the
 * streamer, a repeating timer and a status observer; the timer then feeds the played fraction to
 * the ring, while status notifications choose the picture, the spinner and the ring colour. stop()
 * takes all three down and releases the button, so the owner has to assign a button again before
 * another play() can show anything.
 */
#include "app/features/growth_record/background_music_player.h"

#include "app/common/app_image.h"

#include "platform/foundation/notification_center.h"

#include <algorithm>
#include <cmath>

namespace sprout {

AudioButton::AudioButton(const CGRect& frame)
    : UIButton(frame)
{
    setBackgroundColor(platform::UIColor::clearColor());
    setAlpha(1);
    setImage(appImageNamed(m_imageName), platform::UIControlStateNormal);
    setAccessibilityIdentifier("musicButton");
}

void AudioButton::setProgress(double progress)
{
    m_progress = progress;
    setNeedsDisplay();
}

void AudioButton::setColour(double r, double g, double b, double a)
{
    m_r = r;
    m_g = g;
    m_b = b;
    m_a = a;
    setNeedsDisplay();
}

void AudioButton::setImageName(std::string name)
{
    m_imageName = std::move(name);
    setImage(appImageNamed(m_imageName), platform::UIControlStateNormal);
    setNeedsDisplay();
}

// The largest whole-number square that fits the frame, centred along the longer side. A 50 by 40
// frame gives side 40 and offset 5, so the rectangle is (5, 0, 40, 40).
CGRect AudioButton::outerCircleRect() const
{
    auto size = frame().size;
    double side = std::floor(std::min(size.width, size.height));
    double offset = std::floor((std::max(size.width, size.height) - side) / 2);
    return size.width > size.height ? CGRect(offset, 0, side, side) : CGRect(0, offset, side, side);
}

CGRect AudioButton::innerCircleRect() const
{
    auto outer = outerCircleRect();
    return CGRect(outer.origin.x + 3, outer.origin.y + 3, outer.size.width - 6, outer.size.height - 6);
}

void AudioButton::drawRect(const CGRect&)
{
    // The ring band is clipped from -90° to progress × 360° - 90°; with no
    // drawing surface here, the geometry above is what a test reads.
}

void AudioButton::startSpin()
{
    auto size = frame().size;
    if (!m_loadingView) {
        m_loadingView = std::make_shared<platform::UIImageView>(CGRect(3, 3, size.width - 6, size.height - 6));
        m_loadingView->setImage(appImageNamed("loading"));
        addSubview(m_loadingView);
    }
    m_loadingView->setHidden(false);
    // A transparent ring leaves just the loading picture visible; stopSpin() brings the green
    // back.
    setColour(0, 0, 0, 0);
    // One turn every 2 s until stopped.
    if (!m_spinTimer || !m_spinTimer->isValid()) {
        std::weak_ptr<platform::UIImageView> view = m_loadingView;
        // The angle sits on the heap because a lambda's by-value captures are const. Each tick
        // adds 2π / 20, or 18°, so 20 ticks of 100 ms make one turn in 2 s.
        auto angle = std::make_shared<double>(0);
        m_spinTimer = platform::Timer::repeating(std::chrono::milliseconds(100), [view, angle] {
            auto spinning = view.lock();
            if (!spinning)
                return;
            *angle = std::fmod(*angle + 2 * M_PI / (kSpinSeconds * 10), 2 * M_PI);
            spinning->setTransform(platform::CGAffineTransform::rotation(*angle));
        });
    }
}

void AudioButton::stopSpin()
{
    if (m_spinTimer)
        m_spinTimer->invalidate();
    m_spinTimer.reset();
    if (m_loadingView) {
        m_loadingView->setTransform(platform::CGAffineTransform::identity());
        m_loadingView->setHidden(true);
    }
    setColour(0.1, 1.0, 0.1, 1.0);
}

// The timer and the observer both hold a raw this, so they have to go before the object does. A
// streamer exists exactly while the observer is registered.
AudioPlayer::~AudioPlayer()
{
    if (m_timer)
        m_timer->invalidate();
    if (m_streamer)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void AudioPlayer::play()
{
    // url is read just here. While a streamer exists a changed url has no effect until stop() has
    // dropped it.
    if (!m_streamer) {
        m_streamer = AudioStreamer::initWithURL(url);
        m_timer = platform::Timer::repeating(platform::secondsToDuration(kProgressSeconds), [this] { updateProgress(); });
        std::weak_ptr<AudioStreamer> weak = m_streamer;
        platform::NotificationCenter::defaultCenter().addObserver(this, ASStatusChangedNotification,
            [this, weak](const platform::Notification& note) {
                // The pointer form of any_cast gives null for a sender of another type instead of
                // throwing. Notifications from other streamers are dropped by the comparison
                // below.
                auto sender = std::any_cast<std::shared_ptr<AudioStreamer>>(&note.object);
                if (sender && *sender == weak.lock() && *sender == m_streamer)
                    playbackStateChanged();
            });
    }
    if (m_streamer->isPlaying())
        m_streamer->pause();
    else
        m_streamer->start();
}

void AudioPlayer::stop()
{
    if (button) {
        button->setProgress(0);
        button->stopSpin();
        button->setImageName("play.png");
    }
    // Released before the streamer is stopped, so a status change reported during the stop finds
    // no button to alter.
    button.reset();
    if (m_streamer) {
        // The streamer's stop waits (bounded) for its worker.
        m_streamer->stop();
        m_streamer.reset();
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    }
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

void AudioPlayer::updateProgress()
{
    if (!m_streamer || !button)
        return;
    double duration = m_streamer->duration();
    double position = m_streamer->progress();
    // 30 s of 120 s gives 0.25. An unknown duration of 0, or a position past the end, gives an
    // empty ring rather than a division by zero or a fraction above 1.
    button->setProgress(duration > 0 && position <= duration ? position / duration : 0);
}

void AudioPlayer::playbackStateChanged()
{
    if (!m_streamer)
        return;
    if (m_streamer->isWaiting()) {
        if (button) {
            button->setImageName("stop.png");
            button->startSpin();
        }
    } else if (m_streamer->isIdle()) {
        if (button)
            button->setImageName("play.png");
        // stop() also releases the button, which is why the pointer is tested again at the end of
        // this method.
        stop();
    } else if (m_streamer->isPaused()) {
        if (button) {
            button->setImageName("play.png");
            button->stopSpin();
            // Has to follow stopSpin(), which paints the ring green; a paused stream shows no
            // ring.
            button->setColour(0, 0, 0, 0);
        }
    } else if (m_streamer->isPlaying() || m_streamer->isFinishing()) {
        if (button) {
            button->setImageName("stop.png");
            button->stopSpin();
        }
    }
    if (button) {
        button->setNeedsLayout();
        button->setNeedsDisplay();
    }
}

bool AudioPlayer::isProcessing() const
{
    return m_streamer && (m_streamer->isPlaying() || m_streamer->isWaiting() || m_streamer->isFinishing());
}

}
