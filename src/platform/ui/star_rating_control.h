#pragma once

#include "platform/ui/color.h"
#include "platform/ui/control.h"

#include <string>

namespace sprout::platform {

// A row of stars showing a whole rating from 1 to the maximum: stars up to
// the rating in the full colour, the rest in the empty colour. Its size
// follows from the star size and the spacing (it keeps its origin). When
// enabled it takes touches: the star under a finger going down or moving
// becomes the rating, and each change sends value-changed; lifting the
// finger sends touch-up-inside. A disabled control (read-only) ignores
// touches. Setting the rating in code sends nothing.
class StarRatingControl : public UIControl {
public:
    static constexpr int kDefaultMaximumRating = 5;
    static constexpr double kDefaultStarSize = 25;
    static constexpr double kDefaultStarSpacing = 5;

    explicit StarRatingControl(const CGPoint& origin = {}, int maximumRating = kDefaultMaximumRating);

    int rating() const { return m_rating; }
    // Held to 1 ... maximum.
    void setRating(int rating);
    int maximumRating() const { return m_maximumRating; }
    // At least 1; the rating is held to the new maximum.
    void setMaximumRating(int maximum);
    const UIColor& emptyColor() const { return m_emptyColor; }
    void setEmptyColor(const UIColor& color);
    const UIColor& fullColor() const { return m_fullColor; }
    void setFullColor(const UIColor& color);
    double starSize() const { return m_starSize; }
    double starSpacing() const { return m_starSpacing; }
    // Resizes the control to fit the stars.
    void setStarSize(double size, double spacing);

    // The star (1 ... maximum) under a point in the control's coordinates;
    // points before the first star give 1, past the last the maximum.
    int starAtPoint(const CGPoint& point) const;
    // The centre of the star (1 ... maximum) in the control's coordinates.
    CGPoint centreOfStar(int star) const;
    // "★★★☆☆" for 3 of 5.
    std::string starText() const;

    CGSize sizeThatFits(const CGSize& size) const override;
    CGSize intrinsicContentSize() const override { return sizeThatFits({}); }
    void touchesBegan(const std::vector<UITouch>& touches) override;
    void touchesMoved(const std::vector<UITouch>& touches) override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    void touchesCancelled(const std::vector<UITouch>& touches) override;
    void drawRect(const CGRect& rect) override;

    std::string className() const override { return "StarRatingControl"; }
    std::string displayedText() const override { return starText(); }
    std::string describe() const override;

protected:
    bool handleTap() override;

private:
    bool takesTouches() const;
    void trackTo(const CGPoint& point);
    void fitSize();

    int m_rating { 1 };
    int m_maximumRating { kDefaultMaximumRating };
    UIColor m_emptyColor { UIColor::blackColor().colorWithAlphaComponent(0.5) };
    UIColor m_fullColor { UIColor::rgb(248, 102, 66) };
    double m_starSize { kDefaultStarSize };
    double m_starSpacing { kDefaultStarSpacing };
    bool m_tracking { false };
    // Set when lifted touches already sent touch-up-inside, so the tap that
    // follows them is not sent twice.
    bool m_tapSentByTouches { false };
};

}
