// Texts drawn inside their own views: a text view wraps its text line
// after line, a growing input shows its placeholder and, while edited, the
// lines up to the caret, a one-line field shows the end of a long text
// while edited and its start cut with "…" at rest, and the keyboard's
// return key reads what Return does there. The `inside` check finds a text
// drawn past its view.
#include "platform/ui/text_placement.h"

#include "platform/ui/application.h"
#include "platform/ui/drawing.h"
#include "platform/ui/dump.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include "drawn_texts_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

// Compares the texts a drawn picture records with where the layout says they belong. The fixture's
// tests put a view in a visible window, change its text, caret or focus, then ask textsOf for what
// was drawn under a class name and check words and rectangles. Each drawn text carries two
// rectangles: `whole`, where it is laid out, and `rect`, the part its view shows. Tests that
// include a stray check also end with the screen holding no text past its view. The StrayTexts
// tests need no window: they record into a bare context and hand its texts to strayTexts directly.
class TextPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The picture's ground is white where no view is.
        window = std::make_shared<UIWindow>();
        window->makeKeyAndVisible();
    }
    // The keyboard and the application are shared by the whole process, so what one test focused
    // or put on screen would otherwise reach the next.
    void TearDown() override
    {
        UIKeyboard::reset();
        UIApplication::sharedApplication().reset();
    }

    // The texts the picture draws for views of the class, top to bottom.
    static std::vector<DrawnText> textsOf(const std::string& owner) { return textsDrawnFor(owner); }
    // Both overloads reduce their input to plain strings in the same order, so lines drawn and
    // lines computed compare as equal vectors, and a failure prints readable text.
    static std::vector<std::string> wordsOf(const std::vector<DrawnText>& texts)
    {
        std::vector<std::string> words;
        for (const auto& text : texts)
            words.push_back(text.text);
        return words;
    }
    static std::vector<std::string> wordsOf(const std::vector<WrappedLine>& lines)
    {
        std::vector<std::string> words;
        for (const auto& line : lines)
            words.push_back(line.text);
        return words;
    }

    std::shared_ptr<UIWindow> window;
};

// 44 characters without a space: at 15 points each it is about 660 points long, so a view 200 wide
// needs at least four lines and must break between characters.
const std::string kLongChinese = "今天的手工课上孩子们做了纸风筝，每个人都画上了自己喜欢的图案，明天我们一起去操场放风筝吧";

}

TEST_F(TextPlacementTest, ATextViewDrawsItsTextWrappedLineAfterLineInsideItsFrame)
{
    auto text = UIView::make<UITextView>(CGRect(10, 100, 200, 120));
    text->setFont(UIFont::systemFontOfSize(15)); // lines of 18 points from the top inset of 8
    text->setText(kLongChinese + " Please bring a warm coat tomorrow");
    window->addSubview(text);

    const auto lines = text->textLines();
    // Guards the premise: with a text that fitted one line, the checks below would say nothing
    // about wrapping.
    ASSERT_GE(lines.size(), 4u);
    const auto drawn = textsOf("UITextView");
    // Equal vectors mean equal count and order, which lets the loop below take drawn[i] as line i.
    EXPECT_EQ(wordsOf(drawn), wordsOf(lines)) << "every line is drawn, none run on past the edge";
    for (size_t i = 0; i < drawn.size(); ++i) {
        // The tops are 108, 126, 144 and so on: the frame's 100, the inset of 8, then 18 for each
        // line above.
        EXPECT_DOUBLE_EQ(drawn[i].whole.minY(), 100 + 8 + 18 * double(i)) << drawn[i].text;
        EXPECT_GE(drawn[i].whole.minX(), 10) << drawn[i].text;
        EXPECT_LE(drawn[i].whole.maxX(), 210) << drawn[i].text;
    }
    // Each line is searched by itself, so a word split over two lines is found in neither and
    // fails.
    for (const char* word : { "Please", "bring", "warm", "tomorrow" })
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const WrappedLine& line) { return line.text.find(word) != std::string::npos; }))
            << word << " stays whole";
    EXPECT_TRUE(strayTextsOnScreen().empty());
}

TEST_F(TextPlacementTest, AGrowingInputShowsItsPlaceholderWhileEmptyAndTheCaretsLinesWhileEdited)
{
    auto input = UIView::make<GrowingTextView>(CGRect(10, 300, 200, 34));
    input->setFont(UIFont::systemFontOfSize(15));
    input->setMaxHeight(80); // four lines of 18 below the top inset
    input->setPlaceholder("回复 公告:");
    window->addSubview(input);
    auto drawn = textsOf("UITextView");
    // Must hold before front() is used below, and shows that the placeholder is drawn under the
    // inner text view's class.
    ASSERT_EQ(wordsOf(drawn), std::vector<std::string> { "回复 公告:" });
    EXPECT_TRUE(drawn.front().whole.minX() >= 10 && drawn.front().whole.maxY() <= 334) << "on the input's first line";

    auto inner = input->internalTextView();
    // Text goes in through the inner view, while the height and its limit belong to the outer
    // input. The doubled text is about 1320 points long, at least seven lines at this width.
    ASSERT_TRUE(inner->insertText(kLongChinese + kLongChinese));
    const auto lines = wordsOf(inner->textLines());
    // With four lines or fewer, the first four and the last four would be the same and the checks
    // below could not tell start from end.
    ASSERT_GT(lines.size(), 4u);
    // The input has grown from 34 and stopped at its limit. 80 less the inset of 8 leaves 72,
    // which is four lines of 18.
    ASSERT_DOUBLE_EQ(input->frame().height(), 80);
    EXPECT_EQ(wordsOf(textsOf("UITextView")), std::vector<std::string>(lines.end() - 4, lines.end()))
        << "the caret stands at the end: the last lines show, not the placeholder";

    inner->setSelectedRange({ 0, 0 });
    EXPECT_EQ(wordsOf(textsOf("UITextView")), std::vector<std::string>(lines.begin(), lines.begin() + 4)) << "the caret at the start";
    // The caret goes back to the end before focus is given up, so the start showing afterwards
    // comes from being at rest and not from where the caret stands. Ranges count UTF-16 units,
    // hence utf16Length and not the byte size.
    inner->setSelectedRange({ utf16Length(inner->text()), 0 });
    inner->resignFirstResponder();
    EXPECT_EQ(wordsOf(textsOf("UITextView")), std::vector<std::string>(lines.begin(), lines.begin() + 4)) << "at rest it shows its start";
    EXPECT_TRUE(strayTextsOnScreen().empty());
}

TEST_F(TextPlacementTest, AFieldsTextOfALineBreakStaysOnItsOneLine)
{
    // A name typed with a line separator in it (which the service then
    // refuses) is drawn on the field's line, not lifted as for two lines.
    auto field = UIView::make<UITextField>(CGRect(20, 100, 200, 40));
    window->addSubview(field);
    // Returns where the field draws the text once it is set. When nothing is drawn it returns an
    // empty rectangle, whose position fails the comparisons below.
    auto placed = [&](const std::string& text) {
        field->setText(text);
        const auto drawn = textsOf("UITextField");
        return drawn.empty() ? CGRect {} : drawn.front().whole;
    };
    const CGRect joined = placed("张伟Sunflower");
    // The field runs from 100 to 140, so one line centred in it has its middle at 120.
    EXPECT_NEAR(joined.center().y, 120, 1e-9);
    // Only the top is compared with the unbroken text's: a block of two lines centred in the same
    // field would begin higher.
    for (const std::string lineBreak : { "\u2028", "\u2029", "\n" })
        EXPECT_EQ(placed("张伟" + lineBreak + "Sunflower").minY(), joined.minY()) << lineBreak;
}

TEST_F(TextPlacementTest, AOneLineFieldShowsTheEndOfALongTextWhileEditedAndItsStartCutAtRest)
{
    auto field = UIView::make<UITextField>(CGRect(20, 100, 120, 30));
    field->setFont(UIFont::systemFontOfSize(15));
    window->addSubview(field);
    // 15 characters of 15 points make about 225, more than twice the 108 left between the field's
    // insets of 6.
    const std::string name = "欧阳小明明和欧阳小红红是好朋友";
    ASSERT_TRUE(field->typeText(name));
    ASSERT_TRUE(field->isFirstResponder());

    auto drawn = textsOf("UITextField");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.front().text, name) << "the whole text is laid out, and scrolled";
    // Laid out whole, the text ends at 134 and so begins near -91, far left of the field. `rect`
    // keeps only the part from 26 to 134.
    EXPECT_NEAR(drawn.front().whole.maxX(), 140 - 6, 1e-9) << "the end where the caret is, at the right edge";
    EXPECT_NEAR(drawn.front().rect.minX(), 20 + 6, 1e-9) << "what the room shows of it";
    EXPECT_NEAR(drawn.front().rect.maxX(), 140 - 6, 1e-9);

    field->resignFirstResponder();
    drawn = textsOf("UITextField");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.front().text, truncatedToWidth(name, UIFont::systemFontOfSize(15), 120 - 12));
    // Checked apart from truncatedToWidth, so a fault in that function cannot pass by agreeing
    // with itself.
    EXPECT_TRUE(drawn.front().text.starts_with("欧阳") && drawn.front().text.ends_with("…")) << drawn.front().text;
    EXPECT_TRUE(strayTextsOnScreen().empty());

    // A short text or the placeholder stays as it is.
    field->setText("张伟");
    EXPECT_EQ(wordsOf(textsOf("UITextField")), std::vector<std::string> { "张伟" });
}

TEST_F(TextPlacementTest, AScrolledFieldLaysOutItsWholeTextInItsParagraphsDirectionAndShowsTheCaretsEnd)
{
    auto field = UIView::make<UITextField>(CGRect(20, 100, 200, 30));
    field->setFont(UIFont::systemFontOfSize(15));
    window->addSubview(field);
    constexpr double kLeft = 20 + 6;
    constexpr double kRight = 220 - 6;

    // A paragraph that begins with a Cyrillic name runs left to right: the
    // emoji typed last stands at the room's right end, where the caret is,
    // with the Hebrew words before it, and nothing is drawn right of it.
    const std::string sentence = "Дмитрий קוראים ספר עם ילדים בכל ערב ובכל בוקר 👍🏽";
    // The room is 188 points, from 26 to 214. A sentence that fitted it would not scroll and would
    // prove nothing here.
    ASSERT_GT(measureText(sentence, field->font()).width, kRight - kLeft);
    ASSERT_TRUE(field->typeText(sentence));
    auto drawn = textsOf("UITextField");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.front().text, sentence);
    EXPECT_NEAR(drawn.front().whole.maxX(), kRight, 1e-9);
    EXPECT_TRUE(strayTextsOnScreen().empty()) << "what is scrolled out of the room is hidden";

    // The recorded rectangles give only the extent of the whole text. The order of the scripts
    // inside it has to be read from the pixels.
    const UIImagePtr picture = pictureOfScreenWithTexts().picture;
    ASSERT_TRUE(picture && picture->bitmap);
    const Image& bitmap = *picture->bitmap;
    // Pixels per point: the loops below walk the field's own area in pixels, and the bounds found
    // are turned back into points.
    const double scale = bitmap.width() / window->frame().width();
    // The left bounds start far right and the right bounds at -1, so the first matching pixel
    // replaces them. A right bound still at -1 means no such pixel was found.
    double colourLeft = 1e9, colourRight = -1, blackRight = -1, blackLeft = 1e9;
    for (int y = int(100 * scale); y < int(130 * scale); ++y)
        for (int x = int(20 * scale); x < int(220 * scale); ++x) {
            const PixelColor pixel = bitmap.pixel(x, y);
            const int darkest = std::min({ pixel.red, pixel.green, pixel.blue });
            const int brightest = std::max({ pixel.red, pixel.green, pixel.blue });
            // A wide spread between channels is colour, and a narrow one that is dark is letter
            // ink. White ground has a spread of 0 but is bright, so it counts as neither, as do
            // the pale grey edges of letters.
            if (brightest - darkest > 60) {
                colourLeft = std::min(colourLeft, x / scale);
                colourRight = std::max(colourRight, x / scale);
            } else if (brightest < 100) {
                blackLeft = std::min(blackLeft, x / scale);
                blackRight = std::max(blackRight, x / scale);
            }
        }
    const double emoji = measureText("👍🏽", field->font()).width;
    ASSERT_GE(colourRight, 0) << "the emoji is drawn in colour";
    // The emoji should begin its own width left of 214; one point is allowed for its edge.
    EXPECT_GT(colourLeft, kRight - emoji - 1) << "the emoji stands at the caret, at the room's right end";
    EXPECT_LT(blackRight, colourLeft) << "the Hebrew stands before the emoji";
    EXPECT_LT(blackLeft, kLeft + 2) << "the room is filled from its left";

    // A long Arabic name runs right to left: its end, where the caret is,
    // stands at the room's left, as the short one does while it fits.
    const std::string name = "عبد الرحمن بن محمد بن عبد الله الخطيب";
    ASSERT_GT(measureText(name, field->font()).width, kRight - kLeft);
    // The field has not given up focus, so this is still the edited state, now with a paragraph of
    // the other direction.
    field->setText(name);
    drawn = textsOf("UITextField");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.front().text, name);
    // The mirror of the case above: the text's left end is held at 26 and the part past 214 on the
    // right is what is hidden.
    EXPECT_NEAR(drawn.front().whole.minX(), kLeft, 1e-9);
    EXPECT_NEAR(drawn.front().rect.maxX(), kRight, 1e-9);
    EXPECT_TRUE(strayTextsOnScreen().empty());
}

TEST_F(TextPlacementTest, TheReturnKeyReadsWhatReturnDoesInTheKeyboardAndTheOutline)
{
    struct Case {
        UIReturnKeyType type;
        const char* title;
        const char* outline; // empty: the outline says nothing
    };
    const Case cases[] = {
        { UIReturnKeyType::Default, "换行", "" },
        { UIReturnKeyType::Send, "发送", " return-key=send" },
        { UIReturnKeyType::Search, "搜索", " return-key=search" },
        { UIReturnKeyType::Done, "完成", " return-key=done" },
        { UIReturnKeyType::Next, "下一项", " return-key=next" },
    };
    for (const auto& c : cases) {
        auto text = UIView::make<UITextView>(CGRect(10, 100, 200, 60));
        text->setReturnKeyType(c.type);
        window->addSubview(text);
        ASSERT_TRUE(text->focus());
        // Texts come top to bottom, so the last one drawn for the screen is the key in the
        // keyboard's bottom corner.
        EXPECT_EQ(wordsOf(textsOf("the screen")).back(), c.title) << "the keyboard's last key";
        const std::string line = outlineLine(*text);
        // Tests the first character: an empty string begins with its terminator, so the default
        // type takes the branch that expects no mention at all.
        if (*c.outline)
            EXPECT_TRUE(line.ends_with(c.outline)) << line;
        else
            EXPECT_EQ(line.find("return-key"), std::string::npos) << line;
        // Otherwise the views of earlier cases would stay stacked in the same place under the next
        // one.
        text->removeFromSuperview();
    }
    UISearchBar bar(CGRect(0, 0, 320, 44));
    EXPECT_EQ(bar.searchField()->returnKeyType(), UIReturnKeyType::Search) << "a search bar's key searches";
}

TEST(StrayTexts, ATextPastItsOwnViewIsNamedWithThatView)
{
    CGContext context;
    // Recording is switched on before the first text is drawn, as strayTexts judges the recorded
    // list.
    context.noteDrawnTexts();
    // No owner has been noted yet, so there is no view to judge this text against and it is not
    // reported.
    context.drawText("没有主人", { 400, 400 }, UIFont::systemFontOfSize(15), UIColor::blackColor());
    context.saveGState();
    context.translateCTM(10, 20);
    // The owner's rectangle is given in the current coordinates: after the move by (10, 20) it is
    // reported as (10,20,100,18).
    context.noteTextOwner({ 0, 0, 100, 18 }, "UIButton");
    context.drawText("好", { 0, 0 }, UIFont::systemFontOfSize(15), UIColor::blackColor());
    // Eight characters of 15 points take 120, which is 20 more than the owner's width.
    context.drawText("一二三四五六七八", { 0, 0 }, UIFont::systemFontOfSize(15), UIColor::blackColor());
    // A line a little higher than its view still reads whole.
    context.drawText("高", { 0, -2 }, UIFont::systemFontOfSize(17), UIColor::blackColor());
    // Its line runs from 10 to 28 in a view 18 high, too far down to pass as the small overhang
    // above does.
    context.drawText("低", { 0, 10 }, UIFont::systemFontOfSize(15), UIColor::blackColor());
    // Restoring drops the owner along with the move, so the next text has no owner again, although
    // it begins left of the screen.
    context.restoreGState();
    context.drawText("又没有主人", { -40, 0 }, UIFont::systemFontOfSize(15), UIColor::blackColor());

    const auto stray = strayTexts(context.drawnTexts());
    ASSERT_EQ(stray.size(), 2u);
    EXPECT_EQ(stray[0].describe(), "\"一二三四五六七八\" (10,20,120,18) past UIButton (10,20,100,18)");
    EXPECT_EQ(stray[1].text, "低");
}

TEST(StrayTexts, ASpaceAtALinesEndDrawsNothingAndIsNotJudged)
{
    // The view is 100 wide at (10,20); at 15 points a Chinese character
    // takes 15 and a space 4.17.
    struct Case {
        const char* text;
        double x; // in the view
        bool stray;
        const char* why;
    };
    // Traced at x = 10: six characters end at 10 + 90 = 100, just on the edge, and only the space
    // passes it, while seven end at 115. With a space between, six and one more end at 90 + 4.17 +
    // 15 = 109.17, so that space counts.
    const Case cases[] = {
        { "一二三四五六 ", 10, false, "the ink ends at the edge; the wrapped line's space hangs past it" },
        { "一二三四五六  \t", 10, false, "every space at the end hangs" },
        { " 好", -4, false, "a space before the ink lies outside" },
        { "   ", 98, false, "spaces alone draw nothing" },
        { "一二三四五六七 ", 10, true, "the ink itself passes the edge" },
        { "好 \n一二三四五六七八 ", 0, true, "a line of several whose longest passes" },
        { "一二三四五六 七", 0, true, "a space between characters is within the ink" },
    };
    for (const auto& c : cases) {
        // A new context for each case, so its recorded list holds this one text and the count is 0
        // or 1.
        CGContext context;
        context.noteDrawnTexts();
        context.translateCTM(10, 20);
        // 40 high, so that the case of two lines, 36 points in all, can fail only by its width.
        context.noteTextOwner({ 0, 0, 100, 40 }, "UILabel");
        context.drawText(c.text, { c.x, 0 }, UIFont::systemFontOfSize(15), UIColor::blackColor());
        const auto stray = strayTexts(context.drawnTexts());
        EXPECT_EQ(stray.size(), c.stray ? 1u : 0u) << c.text << ": " << c.why;
    }

    CGContext context;
    context.noteDrawnTexts();
    context.noteTextOwner({ 0, 0, 100, 18 }, "UILabel");
    context.drawText("一二三四五六七 ", { 10, 0 }, UIFont::systemFontOfSize(15), UIColor::blackColor());
    const auto stray = strayTexts(context.drawnTexts());
    ASSERT_EQ(stray.size(), 1u);
    // The width is 7 × 15 = 105 without the 4.17 of the space at the end, though the quoted text
    // keeps that space.
    EXPECT_EQ(stray.front().describe(), "\"一二三四五六七 \" (10,0,105,18) past UILabel (0,0,100,18)") << "named by its ink";
}
