#pragma once

#include "platform/ui/view.h"

namespace sprout::platform {

// A ring that fills clockwise from the top with a 0..1 progress: a track
// circle and a progress arc as thick as the thickness ratio times the
// radius, with rounded or square ends. Draws in the display pass.
class CircularProgressView : public UIView {
public:
    CircularProgressView();
    explicit CircularProgressView(const CGRect& frame);

    double progress() const { return m_progress; }
    // Clamped to 0..1; marks the ring for drawing.
    void setProgress(double progress);
    double thicknessRatio() const { return m_thicknessRatio; }
    void setThicknessRatio(double ratio);
    bool roundedCorners() const { return m_roundedCorners; }
    void setRoundedCorners(bool rounded);
    UIColor trackTintColor() const { return m_trackTint; }
    void setTrackTintColor(const UIColor& color);
    UIColor progressTintColor() const { return m_progressTint; }
    void setProgressTintColor(const UIColor& color);

    void drawRect(const CGRect& rect) override;
    std::string className() const override { return "CircularProgressView"; }
    std::string describe() const override;

private:
    double m_progress { 0 };
    double m_thicknessRatio { 0.3 };
    bool m_roundedCorners { false };
    UIColor m_trackTint { UIColor::white(1.0, 0.3) };
    UIColor m_progressTint { UIColor::whiteColor() };
};

}
