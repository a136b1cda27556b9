#pragma once

#include "platform/foundation/timer.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Pictures falling over a view like snow: a pool of ten image views of the
// animated picture "teachers_day" waits above the top edge; every 0.3 s the
// next one falls to the bottom of the screen in 6 s, at a random x and in a
// random size, and climbs back into the pool. Main thread only.
class FallAnimation : public std::enable_shared_from_this<FallAnimation> {
public:
    static constexpr int kPoolSize = 10;
    static constexpr int64_t kTagStep = 568;

    FallAnimation() = default;
    FallAnimation(const FallAnimation&) = delete;
    FallAnimation& operator=(const FallAnimation&) = delete;

    const std::shared_ptr<platform::UIView>& view() const { return m_view; }
    const std::vector<std::shared_ptr<platform::UIImageView>>& imagesArray() const { return m_imagesArray; }
    const std::shared_ptr<platform::Timer>& timer() const { return m_timer; }

    // Fills the pool over the view and starts the timer.
    void beginAnimationOnView(const std::shared_ptr<platform::UIView>& view);
    // The timer's tick: raises the shared counter, lets the next picture fall.
    void makeSnow();
    void snowFall(const std::shared_ptr<platform::UIImageView>& imageView);
    // A fall named by the picture's tag ended: the picture goes back up.
    void animationDidStop(const std::string& animationName, bool finished);
    // No more falls; the waiting pictures leave the view. Falling ones end
    // their fall and wait above the top edge.
    void stopAnimation();

    // The counter shared by every instance (the tags of the falls).
    static int64_t sharedCounter();
    static void resetSharedCounterForTesting();

private:
    void placeRandomly(platform::UIImageView& imageView) const;

    std::shared_ptr<platform::UIView> m_view;
    std::vector<std::shared_ptr<platform::UIImageView>> m_imagesArray;
    std::shared_ptr<platform::Timer> m_timer;
};

}
