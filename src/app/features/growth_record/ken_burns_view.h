#pragma once

// Shows pictures one after another, each slowly drifting and zooming over
// the view and fading in over the previous one. Pictures come as images or
// as addresses; addresses are downloaded off the main thread, a few
// pictures ahead of the one on screen. The pace is kept by timers on the
// main run loop, so a test's virtual clock drives it. Main thread.

#include "platform/foundation/timer.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class KenBurnsViewDelegate {
public:
    virtual ~KenBurnsViewDelegate() = default;
    virtual void didShowImageAtIndex(std::uint64_t /*index*/) { }
    virtual void didFinishAllAnimations() { }
};

class KenBurnsView : public platform::UIView {
public:
    static constexpr std::size_t kPicturesAhead = 3;
    static constexpr double kEnlargeRatio = 1.2;
    static constexpr double kFadeSeconds = 1;
    static constexpr double kExtraMoveSeconds = 2;
    static constexpr double kPausedStepSeconds = 1;

    explicit KenBurnsView(const platform::CGRect& frame = {});
    ~KenBurnsView() override;
    std::string className() const override { return "KenBurnsView"; }

    // Starts with the addresses (http or https; others are skipped like a
    // failed download). The first pictures are fetched off the main thread;
    // the slideshow starts when at least one arrived.
    void animateWithURLs(const std::vector<std::string>& urls, double transitionDuration, bool loop, bool isLandscape);
    void animateWithImages(const std::vector<platform::UIImagePtr>& images, double transitionDuration, bool loop,
        bool isLandscape);
    void pause() { m_isPaused = true; }
    void resume() { m_isPaused = false; }
    // Ends before the next picture and sends nothing more; a later start
    // runs again.
    void stop();

    std::weak_ptr<KenBurnsViewDelegate> delegate;

    const std::vector<platform::UIImagePtr>& imagesArray() const { return m_imagesArray; }
    double timeTransition() const { return m_timeTransition; }
    bool isLoop() const { return m_isLoop; }
    bool isLandscape() const { return m_isLandscape; }
    bool isPaused() const { return m_isPaused; }
    bool isStoped() const { return m_isStoped; }
    // The picture view on screen, if any.
    std::shared_ptr<platform::UIImageView> currentImageView() const { return m_currentImageView; }

    // The fitted, enlarged size of a picture and its start, move and final
    // zoom for one of the four movements (0 to 3).
    struct Movement {
        platform::CGSize size;
        platform::CGPoint start;
        platform::CGPoint move;
        double zoom { 1 };
    };
    Movement movementFor(platform::CGSize picture, unsigned choice) const;

private:
    void start(std::uint64_t generation, std::size_t ahead);
    void step(std::uint64_t generation, std::size_t index);
    void nextStep(std::uint64_t generation, std::size_t index);
    void animate(std::size_t index);
    void notifyDelegate(std::size_t index);
    void download(std::uint64_t generation, std::size_t index, std::function<void()> then);
    void schedule(double seconds, std::function<void()> task);
    std::weak_ptr<KenBurnsView> weakSelf();

    std::vector<platform::UIImagePtr> m_imagesArray;
    std::vector<std::string> m_urls;
    double m_timeTransition { 0 };
    bool m_isLoop { false };
    bool m_isLandscape { false };
    bool m_isPaused { false };
    bool m_isStoped { false };
    std::int64_t m_index { 0 };
    std::int64_t m_allCount { 0 };
    std::size_t m_ahead { 0 };
    std::uint64_t m_generation { 0 };
    std::uint64_t m_random { 0x9e3779b97f4a7c15ull };
    std::shared_ptr<platform::UIImageView> m_currentImageView;
    std::vector<std::shared_ptr<platform::Timer>> m_timers;
};

}
