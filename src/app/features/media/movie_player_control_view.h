#pragma once

// The overlay the movie player lays over its picture: a top bar with the
// close button, a bottom bar with play/pause, the progress slider, the time
// and full screen/shrink, and an activity indicator. A tap toggles the bars;
// once playing they fade out by themselves after 5 s. It only draws and
// animates: the player is the target of every control. Main thread.

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>

namespace sprout {

class LumoVideoPlayerControlView : public platform::UIView {
public:
    static constexpr double kFadeSeconds = 0.3;
    static constexpr double kAutoHideSeconds = 5.0;

    explicit LumoVideoPlayerControlView(const platform::CGRect& frame = {});
    ~LumoVideoPlayerControlView() override;
    std::string className() const override { return "LumoVideoPlayerControlView"; }

    void animateShow();
    void animateHide();
    void autoFadeOutControlBar();
    void cancelAutoFadeOutControlBar();
    void onTap(platform::UIGestureRecognizerState state);

    void layoutSubviews() override;

    bool isBarShowing() const { return m_isBarShowing; }
    const std::shared_ptr<platform::UIView>& topBar() const { return m_topBar; }
    const std::shared_ptr<platform::UIView>& bottomBar() const { return m_bottomBar; }
    const std::shared_ptr<platform::UIButton>& playButton() const { return m_playButton; }
    const std::shared_ptr<platform::UIButton>& pauseButton() const { return m_pauseButton; }
    const std::shared_ptr<platform::UIButton>& fullScreenButton() const { return m_fullScreenButton; }
    const std::shared_ptr<platform::UIButton>& shrinkScreenButton() const { return m_shrinkScreenButton; }
    const std::shared_ptr<platform::UISlider>& progressSlider() const { return m_progressSlider; }
    const std::shared_ptr<platform::UIButton>& closeButton() const { return m_closeButton; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UIActivityIndicatorView>& indicatorView() const { return m_indicatorView; }

private:
    static std::shared_ptr<platform::UIButton> makeImageButton(const char* image, double size, const char* identifier);

    bool m_isBarShowing { false };
    std::shared_ptr<platform::UIView> m_topBar;
    std::shared_ptr<platform::UIView> m_bottomBar;
    std::shared_ptr<platform::UIButton> m_playButton;
    std::shared_ptr<platform::UIButton> m_pauseButton;
    std::shared_ptr<platform::UIButton> m_fullScreenButton;
    std::shared_ptr<platform::UIButton> m_shrinkScreenButton;
    std::shared_ptr<platform::UISlider> m_progressSlider;
    std::shared_ptr<platform::UIButton> m_closeButton;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UIActivityIndicatorView> m_indicatorView;
};

}
