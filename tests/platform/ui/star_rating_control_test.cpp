/*
 * Checks a star rating control from its geometry and range through taps and drags to the
 * operations it draws. The fixture starts each test at a rating of 3 and logs two kinds of event,
 * a changed value and a finger lifted, in the order they come; the tests compare that log to tell
 * a real change from a touch that changed nothing. Touches come mostly through driver helpers that
 * find the control by its identifier, so the window has to be visible first.
 */
#include "platform/ui/application.h"
#include "platform/ui/drawing.h"
#include "platform/ui/driver.h"
#include "platform/ui/star_rating_control.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

// A five-star control at (80, 10) in a row of a key window, logging its
// events.
struct StarRow : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 480));
    std::shared_ptr<UIView> row = UIView::make(CGRect(0, 100, 320, 80));
    // Just an origin is given; the control works out its size from its stars and gaps.
    std::shared_ptr<StarRatingControl> stars = UIView::make<StarRatingControl>(CGPoint { 80, 10 });
    std::vector<std::string> events;

    StarRow()
    {
        stars->setAccessibilityIdentifier("stars");
        stars->setRating(3);
        // The cast holds because this handler is added to the star control alone.
        stars->addTarget([this](UIControl& c) { events.push_back("changed " + std::to_string(static_cast<StarRatingControl&>(c).rating())); },
            UIControlEventValueChanged);
        stars->addTarget([this](UIControl&) { events.push_back("up"); }, UIControlEventTouchUpInside);
        row->addSubview(stars);
        window->addSubview(row);
        window->makeKeyAndVisible();
    }
    ~StarRow() override { window->resignVisible(); }
};

}

TEST_F(StarRow, SizeTextAndRatingHeldToItsRange)
{
    // Pitch is one star and the gap after it. Five pitches count one gap too many, since none
    // follows the last star, so it is taken off the width.
    double pitch = StarRatingControl::kDefaultStarSize + StarRatingControl::kDefaultStarSpacing;
    EXPECT_EQ(stars->frame(), CGRect(80, 10, 5 * pitch - StarRatingControl::kDefaultStarSpacing, StarRatingControl::kDefaultStarSize));
    EXPECT_EQ(stars->starText(), "★★★☆☆");
    EXPECT_NE(stars->describe().find("★★★☆☆ rating=3/5"), std::string::npos) << stars->describe();

    struct Case {
        int set;
        int shown;
    };
    // Ratings are held between 1 and the maximum: 0 and −2 become 1, and 6 becomes 5.
    for (const auto& c : { Case { 0, 1 }, Case { -2, 1 }, Case { 5, 5 }, Case { 6, 5 }, Case { 1, 1 } }) {
        stars->setRating(c.set);
        EXPECT_EQ(stars->rating(), c.shown) << c.set;
    }
    EXPECT_TRUE(events.empty()) << "setting in code sends nothing";

    stars->setRating(5);
    // Lowering the maximum pulls a rating of 5 down to 3 at once.
    stars->setMaximumRating(3);
    EXPECT_EQ(stars->rating(), 3);
    EXPECT_EQ(stars->starText(), "★★★");
    stars->setStarSize(10, 2);
    // Three stars of 10 with two gaps of 2 make 34; the origin stays where it was.
    EXPECT_EQ(stars->frame(), CGRect(80, 10, 34, 10));
}

TEST_F(StarRow, StarsUnderAPointIncludeTheGapAfterThemAndHoldAtTheEnds)
{
    double size = StarRatingControl::kDefaultStarSize, gap = StarRatingControl::kDefaultStarSpacing;
    struct Case {
        double x;
        int star;
    };
    // The second star begins exactly at size + gap, and a point just short of that still belongs
    // to the first. Points outside the row count as its nearest end.
    const Case cases[] = { { -5, 1 }, { 0, 1 }, { size + gap - 0.01, 1 }, { size + gap, 2 }, { 4 * (size + gap) + 1, 5 }, { 500, 5 } };
    for (const auto& c : cases)
        EXPECT_EQ(stars->starAtPoint({ c.x, 5 }), c.star) << c.x;
}

TEST_F(StarRow, ATapSetsTheRatingAndSendsValueChangedOnlyOnAChange)
{
    EXPECT_TRUE(tapStar("stars", 4));
    EXPECT_EQ(stars->rating(), 4);
    EXPECT_TRUE(tapStar("stars", 4));
    // The second tap lands on the rating already set, so it adds "up" but no "changed".
    EXPECT_EQ(events, (std::vector<std::string> { "changed 4", "up", "up" }));
    EXPECT_FALSE(tapStar("stars", 6));

    // A tap without a finger position (a script tapping the control) rates
    // the star in the middle.
    events.clear();
    EXPECT_TRUE(stars->tap());
    // The middle of five stars is the third. The rating was 4 before, which is why a change is
    // logged too.
    EXPECT_EQ(stars->rating(), 3);
    EXPECT_EQ(events, (std::vector<std::string> { "changed 3", "up" }));
}

TEST_F(StarRow, ADragRatesEachStarItCrosses)
{
    EXPECT_TRUE(dragStars("stars", 1, 5));
    // The touch down on star 1 already changes the rating from 3, and each star crossed adds one
    // change; lifting the finger sends a single "up".
    EXPECT_EQ(events, (std::vector<std::string> { "changed 1", "changed 2", "changed 3", "changed 4", "changed 5", "up" }));
    events.clear();
    EXPECT_TRUE(dragStars("stars", 5, 4));
    // The rating is already 5 where this drag begins, so its first event is the change to 4.
    EXPECT_EQ(events, (std::vector<std::string> { "changed 4", "up" }));
}

TEST_F(StarRow, AReadOnlyControlIgnoresTouches)
{
    stars->setEnabled(false);
    EXPECT_FALSE(tapStar("stars", 5));
    EXPECT_FALSE(dragStars("stars", 1, 5));
    EXPECT_FALSE(stars->tap());
    // These touches go to the control directly, without the driver that refused the earlier ones,
    // so they show that the control itself ignores them.
    stars->touchesBegan({ { stars, stars->centreOfStar(1), 1 } });
    stars->touchesEnded({ { stars, stars->centreOfStar(1), 1 } });
    EXPECT_EQ(stars->rating(), 3);
    EXPECT_TRUE(events.empty());
    EXPECT_NE(stars->describe().find("disabled"), std::string::npos);

    stars->setEnabled(true);
    // The control is enabled again here, so what stops the tap is the parent: a view that takes no
    // touches keeps them from its subviews too.
    row->setUserInteractionEnabled(false);
    EXPECT_FALSE(tapStar("stars", 5)) << "the row does not take touches";
    EXPECT_EQ(stars->rating(), 3);
}

TEST_F(StarRow, DrawingFillsFullThenEmptyStars)
{
    stars->setEmptyColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
    stars->setFullColor(UIColor::rgb(248, 102, 66));
    // The drawing is made on display, so this has to come before its operations are read.
    stars->displayIfNeeded();
    ASSERT_TRUE(stars->drawing());
    std::vector<UIColor> fills;
    int fillsDone = 0;
    for (const auto& op : stars->drawing()->operations()) {
        if (op.name == "fillColor")
            fills.push_back(*op.color);
        // The comparison adds 1 for a fill and 0 for any other operation.
        fillsDone += op.name == "fill";
    }
    const UIColor full = UIColor::rgb(248, 102, 66), empty = UIColor::blackColor().colorWithAlphaComponent(0.5);
    // A rating of 3 out of 5 gives three full stars and then two empty ones, each with its own
    // colour set.
    EXPECT_EQ(fills, (std::vector<UIColor> { full, full, full, empty, empty }));
    EXPECT_EQ(fillsDone, 5);

    tapStar("stars", 1);
    stars->displayIfNeeded();
    // The lowest rating is 1, so the first star is full here as well.
    EXPECT_EQ(stars->drawing()->operations()[0].color, full);
    EXPECT_EQ(stars->drawing()->operations().back().name, "fill");
}
