#include "platform/ui/text_contrast.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include "white_screen_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

const UIColor kAccent = UIColor::rgb(248, 102, 66);

class TextContrastTest : public WhiteScreenTest {
protected:
    std::vector<std::string> unreadable() const
    {
        std::vector<std::string> texts;
        for (const auto& text : unreadableTextsOnScreen())
            texts.push_back(text.text);
        return texts;
    }
};

}

TEST(TextContrast, RatioRunsFromOneForTheSameColourToTwentyOneForBlackOnWhite)
{
    EXPECT_DOUBLE_EQ(contrastRatio(UIColor::whiteColor(), UIColor::whiteColor()), 1);
    EXPECT_NEAR(contrastRatio(UIColor::blackColor(), UIColor::whiteColor()), 21, 1e-9);
    EXPECT_DOUBLE_EQ(contrastRatio(kAccent, UIColor::whiteColor()), contrastRatio(UIColor::whiteColor(), kAccent));
    EXPECT_GT(contrastRatio(UIColor::whiteColor(), kAccent), kReadableContrast) << "white on the accent reads";
    EXPECT_LT(contrastRatio(UIColor::systemBlueColor(), kAccent), kReadableContrast) << "the system blue on the accent does not";
}

TEST_F(TextContrastTest, ATextIsJudgedAgainstWhatLiesBehindItInThePicture)
{
    struct Case {
        const char* what;
        std::optional<UIColor> behind; // a panel under the text
        UIColor ink;
        bool readable;
    };
    const Case cases[] = {
        { "white on the white screen", {}, UIColor::whiteColor(), false },
        { "dark on the white screen", {}, UIColor::rgb(34, 34, 34), true },
        { "a grey hint on the white screen", {}, UIColor::rgb(153, 153, 153), true },
        { "white on an accent panel", kAccent, UIColor::whiteColor(), true },
        { "the system blue on an accent panel", kAccent, UIColor::systemBlueColor(), false },
        { "black nearly see-through on white", {}, UIColor::blackColor().colorWithAlphaComponent(0.05), false },
    };
    for (const auto& c : cases) {
        auto panel = UIView::make(CGRect(20, 100, 200, 40));
        panel->setBackgroundColor(c.behind);
        auto label = UIView::make<UILabel>(CGRect(10, 5, 180, 30));
        label->setText("明天记得带水杯");
        label->setTextColor(c.ink);
        panel->addSubview(label);
        ground->addSubview(panel);
        const auto found = unreadableTextsOnScreen();
        EXPECT_EQ(found.empty(), c.readable) << c.what;
        if (!found.empty()) {
            EXPECT_EQ(found.front().text, "明天记得带水杯") << c.what;
            EXPECT_LT(contrastRatio(found.front().ground, c.behind.value_or(UIColor::whiteColor())), 1.05)
                << c.what << ": the ground is " << found.front().ground.hex();
            EXPECT_GE(found.front().rect.minX(), 30) << c.what << ": where the label lies";
            EXPECT_GE(found.front().rect.minY(), 105) << c.what;
        }
        panel->removeFromSuperview();
    }
}

TEST_F(TextContrastTest, ButtonTitlesCountAndTextsOutsideTheClipDoNot)
{
    auto custom = UIView::make<UIButton>(CGRect(170, 320, 120, 30));
    custom->setTitle(std::string("忘记密码?"), UIControlStateNormal);
    ground->addSubview(custom);
    EXPECT_EQ(unreadable(), std::vector<std::string> { "忘记密码?" }) << "a custom button's white title on the white screen";
    auto system = UIButton::buttonWithType(UIButtonType::System, custom->frame());
    system->setTitle(std::string("忘记密码?"), UIControlStateNormal);
    custom->removeFromSuperview();
    ground->addSubview(system);
    EXPECT_TRUE(unreadable().empty()) << "a system button's title in its tint";

    // A white text scrolled out of a clipping box is not on screen at all.
    auto box = UIView::make(CGRect(0, 400, 320, 40));
    box->setClipsToBounds(true);
    auto hidden = UIView::make<UILabel>(CGRect(0, 60, 320, 30));
    hidden->setText("看不见");
    hidden->setTextColor(UIColor::whiteColor());
    box->addSubview(hidden);
    ground->addSubview(box);
    EXPECT_TRUE(unreadable().empty());
}

TEST_F(TextContrastTest, EmojiAreDrawnInTheirOwnColoursWhateverTheTitleColour)
{
    struct Case {
        const char* title;
        bool judged;
    };
    const Case cases[] = {
        { "😀", false },
        { "☺️", false },            // a text-style glyph made colour by its selector
        { "👨‍👩‍👧", false },       // joined into one glyph
        { "1️⃣", true },             // a keycap starts with a plain digit
        { "好😀", true },           // a text beside an emoji is still a text
    };
    for (const auto& c : cases) {
        // Wide enough for the joined glyph, which the text measure counts
        // as its parts: a title wider than its button is cut.
        auto key = UIView::make<UIButton>(CGRect(20, 300, 80, 42));
        key->setTitle(std::string(c.title), UIControlStateNormal);
        ground->addSubview(key);
        EXPECT_EQ(!unreadable().empty(), c.judged) << c.title << ": a custom button's white title on the white screen";
        key->removeFromSuperview();
    }
}
