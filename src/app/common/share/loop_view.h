#pragma once

#include "platform/foundation/timer.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The banner strip of the show tab, the topic columns and the class-group
// menu: pictures side by side in a paging strip that turns every 5 s and
// wraps around, with page dots. With n >= 2 banners the strip holds a copy
// of the last banner, the n banners and a copy of the first, and starts on
// the first; one banner stands still; none shows nothing. A tap reports the
// banner's index (index form) or, in record form, the screen its location
// opens: a native-call link's show, topic post, topic column or composer,
// or the in-app browser for a web address (null when there is nothing to
// open). The timer waits while a finger drags the strip, stops when the
// carousel leaves its window and starts again when it comes back. Main
// thread only.
class LoopView : public platform::UIView, public platform::UIScrollViewDelegate {
public:
    using IndexHandler = std::function<void(std::int64_t index)>;
    using ScreenHandler = std::function<void(const platform::UIViewControllerPtr& screen)>;

    static constexpr double kTurnSeconds = 5;
    static constexpr double kTurnAnimationSeconds = 0.5;
    static constexpr const char* kPlaceholder = "banner_plaveholder.jpg";
    static constexpr const char* kNativeCallPrefix = "corvil_native_call:";

    // Index form.
    static std::shared_ptr<LoopView> create(const platform::CGRect& frame, const std::vector<std::string>& urls,
                                            IndexHandler handler);
    // Record form: one location (web address or native-call link) per banner.
    static std::shared_ptr<LoopView> create(const platform::CGRect& frame, const std::vector<std::string>& imageUrls,
                                            const std::vector<std::string>& locations, ScreenHandler handler);
    LoopView() = default;
    ~LoopView() override;

    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;
    void timerLoop();
    void clickAction(std::int64_t tag);
    void clickActionReturnVc(std::int64_t tag);
    void stopLoop();

    // The screen a banner location opens, or null (see the class comment).
    static platform::UIViewControllerPtr screenForLocation(const std::string& location);

    const std::shared_ptr<platform::UIScrollView>& scrollView() const { return m_sc; }
    const std::shared_ptr<platform::UIPageControl>& pageControl() const { return m_pageControl; }
    const std::vector<std::shared_ptr<platform::UIButton>>& pages() const { return m_pages; }
    // The picture view of each page, filling it.
    const std::vector<std::shared_ptr<platform::UIImageView>>& pictures() const { return m_pictures; }
    bool isTurning() const { return m_timer && m_timer->isValid(); }

    std::string className() const override { return "LoopView"; }

protected:
    void didMoveToWindow() override;

private:
    void initialize();
    void startLoop();
    double pageWidth() const { return bounds().size.width; }
    std::int64_t bannerCount() const { return static_cast<std::int64_t>(m_dataSource.size()); }

    std::shared_ptr<platform::UIScrollView> m_sc;
    std::shared_ptr<platform::UIPageControl> m_pageControl;
    std::vector<std::string> m_dataSource;
    std::vector<std::string> m_loopPicturesArray;
    std::shared_ptr<platform::Timer> m_timer;
    IndexHandler m_callBack;
    ScreenHandler m_callBackViewController;
    std::vector<std::shared_ptr<platform::UIButton>> m_pages;
    std::vector<std::shared_ptr<platform::UIImageView>> m_pictures;
};

}
