#pragma once

#include "platform/ui/alert.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>

namespace sprout::platform {
class Timer;
}

namespace sprout {

// Small views that give screens the application's rounded look, a spinner
// drawn from a picture, a view that lets touches through, an action sheet in
// the accent colour and a page control with pictured dots. Main thread.
// Views that storyboards would make call awakeFromNib after building them.

// A picture in a circle (for a square view): rounded to half its width when
// made with a frame or woken.
class RoundImageView : public platform::UIImageView {
public:
    RoundImageView();
    explicit RoundImageView(const platform::CGRect& frame);
    void awakeFromNib();
    void configCornerRadius(double radius);
    std::string className() const override { return "RoundImageView"; }
};

// A button with corners of 5 once woken.
class RoundCornerButton : public platform::UIButton {
public:
    using UIButton::UIButton;
    void awakeFromNib() { configCornerRadius(5); }
    void configCornerRadius(double radius);
    std::string className() const override { return "RoundCornerButton"; }
};

// A pill-shaped label: its corners follow half its height at every draw, so
// a label that grows to more lines gets rounder ends at its next draw.
class RoundCornerLabel : public platform::UILabel {
public:
    using UILabel::UILabel;
    void awakeFromNib();
    void setFrame(const platform::CGRect& frame) override;
    void drawRect(const platform::CGRect& rect) override;
    std::string className() const override { return "RoundCornerLabel"; }
};

// A view rounded to half its width once woken, or to a given radius.
class RoundCornerView : public platform::UIView {
public:
    using UIView::UIView;
    void awakeFromNib();
    void configCornerRadius(double radius);
    std::string className() const override { return "RoundCornerView"; }
};

// An action sheet whose button views take the accent colour (RGB 249, 101,
// 86) and 18-point titles, bold for the last one. The headless sheet has
// its buttons as entries, not views; the look applies to button views a
// sheet carries.
class customActionSheet : public platform::UIActionSheet {
public:
    static std::shared_ptr<customActionSheet> make(std::optional<std::string> title);
    void showInView(const std::shared_ptr<platform::UIView>& view) override;
    std::string className() const override { return "customActionSheet"; }
};

// A spinner: turns its picture by an eighth of a turn every 0.125 s while
// animating (one turn a second).
class customActivityIndicator : public RoundImageView {
public:
    using RoundImageView::RoundImageView;
    ~customActivityIndicator() override;
    // Starts the turning unless a timer runs already.
    void startAnimating();
    // Stops a running timer and puts the picture upright again.
    void stopAnimating();
    bool isAnimating() const;
    void rotateIndicatorImage();
    std::string className() const override { return "customActivityIndicator"; }

private:
    std::shared_ptr<platform::Timer> m_indicatorTimer;
};

// A view whose own empty area lets touches through to the views behind it;
// its subviews still take theirs.
class TransparentView : public platform::UIView {
public:
    using UIView::UIView;
    std::shared_ptr<platform::UIView> hitTest(const platform::CGPoint& point) override;
    std::string className() const override { return "TransparentView"; }
};

// A page control that draws its dots from two pictures on systems older
// than version 6; newer systems keep their own dots.
class QuibPageControl : public platform::UIPageControl {
public:
    explicit QuibPageControl(const platform::CGRect& frame = {});
    void awakeFromNib();
    platform::UIImagePtr imagePageStateNormal;
    platform::UIImagePtr imagePageStateHighlighted;
    void setNumberOfPages(int64_t pages);
    void setCurrentPage(int64_t page);
    void updateDots();
    std::string className() const override { return "QuibPageControl"; }
};

}
