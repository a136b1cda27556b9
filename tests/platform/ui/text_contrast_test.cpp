#include "platform/ui/text_contrast.h"

#include "platform/media/image.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen_picture.h"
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

// A 20-point glyph at scale 2: a disc of the colour on clear pixels, as the
// application's marks are drawn.
UIImagePtr glyph(PixelColor ink, std::string name = "glyph")
{
    Image picture = Image::filled(40, 40, PixelFormat::Rgba8, { 0, 0, 0, 0 });
    auto pixels = picture.mutablePixels();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x - 20) * (x - 20) + (y - 20) * (y - 20) <= 12 * 12) {
                auto* pixel = &pixels[size_t((y * 40 + x) * 4)];
                pixel[0] = ink.red;
                pixel[1] = ink.green;
                pixel[2] = ink.blue;
                pixel[3] = ink.alpha;
            }
    auto image = std::const_pointer_cast<UIImage>(UIImage::imageWithImage(picture.withScale(2, picture.orientation())));
    image->name = std::move(name);
    return image;
}

class TextContrastTest : public WhiteScreenTest {
protected:
    std::vector<std::string> unreadable() const
    {
        std::vector<std::string> texts;
        for (const auto& text : unreadableTextsOnScreen())
            texts.push_back(text.text);
        return texts;
    }
    std::vector<UnseenPicture> unseen() const { return unreadableOnScreen().pictures; }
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

TEST_F(TextContrastTest, APictureIsUnseenWhenEveryVisiblePixelIsTheColourBehindIt)
{
    const PixelColor white { 255, 255, 255, 255 };
    struct Case {
        const char* what;
        UIColor behind;  // the panel the picture stands on
        double panelAlpha;
        UIImagePtr picture;
        bool seen;
    };
    const Case cases[] = {
        { "white on white", UIColor::whiteColor(), 1, glyph(white), false },
        { "white on a dark overlay", UIColor::blackColor().colorWithAlphaComponent(0.6), 1, glyph(white), true },
        { "the accent on white", UIColor::whiteColor(), 1, glyph({ 248, 102, 66, 255 }), true },
        { "a pale grey mark on white", UIColor::whiteColor(), 1, glyph({ 238, 238, 238, 255 }), true },
        { "black nearly see-through on white", UIColor::whiteColor(), 1, glyph({ 0, 0, 0, 8 }), false },
        { "white on the accent", kAccent, 1, glyph(white), true },
        { "the accent on the accent", kAccent, 1, glyph({ 248, 102, 66, 255 }), false },
        { "a one-colour image of its ground's colour", kAccent, 1, UIImage::imageWithColor(kAccent, { 20, 20 }, 2), false },
        { "a one-colour image on another ground", UIColor::whiteColor(), 1, UIImage::imageWithColor(kAccent, { 20, 20 }, 2), true },
        // A see-through panel is drawn as a layer of its own, whose pixels
        // are read only once the picture is finished.
        { "white on a see-through white panel", UIColor::whiteColor(), 0.8, glyph(white), false },
        { "white on a see-through dark panel", UIColor::rgb(40, 40, 40), 0.8, glyph(white), true },
    };
    for (const auto& c : cases) {
        auto panel = UIView::make(CGRect(40, 200, 100, 60));
        panel->setBackgroundColor(c.behind);
        panel->setAlpha(c.panelAlpha);
        auto view = UIView::make<UIImageView>(CGRect(30, 10, 20, 20));
        view->setImage(c.picture);
        panel->addSubview(view);
        ground->addSubview(panel);
        const auto found = unseen();
        EXPECT_EQ(found.empty(), c.seen) << c.what;
        if (!found.empty()) {
            EXPECT_EQ(found.front().name, c.picture->name.empty() ? c.picture->describe() : c.picture->name) << c.what;
            EXPECT_NEAR(found.front().rect.minX(), 70, 0.5) << c.what << ": where the picture lies";
            EXPECT_NEAR(found.front().rect.minY(), 210, 0.5) << c.what;
            EXPECT_LT(contrastRatio(found.front().ground, c.behind), 1.05) << c.what << ": the ground is " << found.front().ground.hex();
        }
        panel->removeFromSuperview();
    }
}

TEST_F(TextContrastTest, AButtonsImageCountsAndAClearPictureOrOneOutsideTheClipDoesNot)
{
    // A white mark on a white bar's button, named with its colours and place.
    auto bar = UIView::make(CGRect(0, 518, 320, 50));
    bar->setBackgroundColor(UIColor::whiteColor());
    auto button = UIButton::buttonWithType(UIButtonType::Custom, CGRect(240, 5, 40, 40));
    button->setImage(glyph({ 255, 255, 255, 255 }, "toolbar_play_h"), UIControlStateNormal);
    bar->addSubview(button);
    ground->addSubview(bar);
    auto found = unseen();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().describe(), "picture \"toolbar_play_h\" #FFFFFF on #FFFFFF (250,533,20,20)");
    EXPECT_TRUE(unreadable().empty()) << "a picture is not a text";
    button->setImage(glyph({ 96, 96, 96, 255 }, "toolbar_play_h"), UIControlStateNormal);
    EXPECT_TRUE(unseen().empty()) << "a dark mark on the bar";
    bar->removeFromSuperview();

    // Nothing drawn is meant: a clear picture shows nothing and is no fault.
    auto clear = UIView::make<UIImageView>(CGRect(20, 100, 20, 20));
    clear->setImage(glyph({ 255, 255, 255, 0 }));
    ground->addSubview(clear);
    EXPECT_TRUE(unseen().empty());
    clear->removeFromSuperview();

    // A white picture scrolled out of a clipping box is not on screen at all.
    auto box = UIView::make(CGRect(0, 400, 320, 40));
    box->setClipsToBounds(true);
    auto hidden = UIView::make<UIImageView>(CGRect(0, 60, 20, 20));
    hidden->setImage(glyph({ 255, 255, 255, 255 }));
    box->addSubview(hidden);
    ground->addSubview(box);
    EXPECT_TRUE(unseen().empty());
}

// Two texts drawn over each other cannot be read whatever their colours;
// texts side by side, one drawn again over itself, or one covered by a
// panel before another is drawn there are read as they are.
TEST_F(TextContrastTest, TextsDrawnOverEachOtherAreFoundWhereBothShow)
{
    struct Case {
        const char* what;
        CGRect second;      // where the second label lies (the first at 20,100)
        UIColor ink;        // the second label's colour (the first is black)
        std::string text;   // the second label's text
        std::optional<UIColor> cover;  // an opaque panel between the two
        bool found;
        UIColor firstInk = UIColor::blackColor();
    };
    const UIColor keyGrey = UIColor::rgb(173, 180, 190);
    const Case cases[] = {
        { "black over black, shifted half a title", { 60, 100, 120, 20 }, UIColor::blackColor(), "亲子手工", std::nullopt, true },
        { "accent over black, as a selected segment over its neighbour", { 50, 100, 120, 20 }, kAccent, "幼儿园生活", std::nullopt, true },
        { "side by side, 10 points apart", { 90, 100, 120, 20 }, UIColor::blackColor(), "亲子手工", std::nullopt, false },
        { "the line under it, touching", { 20, 118, 120, 20 }, UIColor::blackColor(), "亲子手工", std::nullopt, false },
        { "the same words again over them", { 21, 100, 120, 20 }, UIColor::blackColor(), "育儿交流", std::nullopt, false },
        { "over a white panel that covers the first", { 60, 100, 120, 20 }, UIColor::blackColor(), "亲子手工", UIColor::whiteColor(), false },
        // A key of the keyboard over a grey title under it.
        { "over a panel of the first's own grey", { 60, 100, 120, 20 }, UIColor::blackColor(), "搜索", keyGrey, false, keyGrey },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto first = UIView::make<UILabel>(CGRect(20, 100, 120, 20));
        first->setText("育儿交流");
        first->setFont(UIFont::systemFontOfSize(15));
        first->setTextColor(c.firstInk);
        ground->addSubview(first);
        std::shared_ptr<UIView> panel;
        if (c.cover) {
            panel = UIView::make(CGRect(0, 90, 320, 40));
            panel->setBackgroundColor(*c.cover);
            ground->addSubview(panel);
        }
        auto second = UIView::make<UILabel>(c.second);
        second->setText(c.text);
        second->setFont(UIFont::systemFontOfSize(15));
        second->setTextColor(c.ink);
        ground->addSubview(second);

        const auto overlapping = unreadableOnScreen().overlapping;
        EXPECT_EQ(!overlapping.empty(), c.found);
        if (!overlapping.empty()) {
            EXPECT_EQ(overlapping.front().text, c.text);
            EXPECT_EQ(overlapping.front().under, "育儿交流");
            EXPECT_NE(overlapping.front().describe().find("over \"育儿交流\""), std::string::npos) << overlapping.front().describe();
        }
        EXPECT_TRUE(unreadable().empty()) << "both stand out from the screen";
        // Painted without the search (as `snap` and `inside` paint), the
        // picture and the texts noted are the same, none marked over another.
        const ScreenPictureTexts looked = pictureOfScreenWithTexts();
        const ScreenPictureTexts plain = pictureOfScreenWithTexts(DrawnOverlaps::NotLookedFor);
        ASSERT_TRUE(looked.picture && looked.picture->bitmap && plain.picture && plain.picture->bitmap);
        EXPECT_TRUE(*plain.picture->bitmap == *looked.picture->bitmap);
        ASSERT_EQ(plain.texts.size(), looked.texts.size());
        for (size_t i = 0; i < plain.texts.size(); ++i) {
            EXPECT_EQ(plain.texts[i].text, looked.texts[i].text);
            EXPECT_FALSE(plain.texts[i].drawnOver) << plain.texts[i].text;
        }
        for (const std::shared_ptr<UIView>& view : { std::shared_ptr<UIView>(first), panel, std::shared_ptr<UIView>(second) })
            if (view)
                view->removeFromSuperview();
    }
}
