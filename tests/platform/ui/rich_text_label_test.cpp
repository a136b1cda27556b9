/*
 * Tests a label built from text segments, some of which can be tapped: their ranges, layout, hit
 * testing, highlighting, drawing and cutting. The fixture builds one reply line inside a cell and
 * window, and every tap, the cell's included, goes into one list, which shows who took a touch.
 * Some tests hand touches straight to the label in its own coordinates; others go through the
 * screen, where the cell and covering views take part. Tests of measuring and cutting build labels
 * of their own with sizes that make the numbers easy to follow.
 */
#include "platform/ui/application.h"
#include "platform/ui/drawing.h"
#include "platform/ui/driver.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/rich_text_label.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_placement.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

// A nested reply line: a tappable sender, a role badge sharing the
// sender's highlight, a plain joiner, and the tappable reply text.
struct RichTextReply : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 480));
    std::shared_ptr<UIView> cell = UIView::make(CGRect(0, 100, 320, 100));
    std::shared_ptr<RichTextLabel> label = UIView::make<RichTextLabel>(CGRect(10, 10, 200, 60));
    std::vector<std::string> taps;
    // Indexes returned by appendText, valid until the label's text is cleared or replaced.
    size_t sender = 0, role = 0, joiner = 0, reply = 0;

    RichTextReply()
    {
        label->setFont(UIFont::systemFontOfSize(10));
        label->setVerticalAlignment(RichTextVerticalAlignment::Top);
        label->setLineSpacing(4);
        const UIColor accent = UIColor::rgb(248, 102, 66);
        sender = label->appendText("李雷", { .font = UIFont::boldSystemFontOfSize(10), .foregroundColor = accent },
            RichTextTap { [this] { taps.push_back("sender"); }, UIColor::whiteColor(), UIColor::darkGrayColor() });
        // Has no tap of its own. Sharing the sender's highlight on the next line is what makes a
        // touch here light up and run the sender.
        role = label->appendText(" 老师 ", { .foregroundColor = UIColor::rgb(64, 177, 253) }, std::nullopt, RichTextBorder {});
        label->shareHighlight(role, sender);
        joiner = label->appendText(" 回复 ");
        reply = label->appendText(":好的😀", {}, RichTextTap { [this] { taps.push_back("reply"); }, UIColor::darkGrayColor(), {} });
        // Records the touches that the label leaves to the view it lies in.
        cell->onTap = [this] { taps.push_back("cell"); };
        cell->addSubview(label);
        window->addSubview(cell);
        window->makeKeyAndVisible();
    }
    // The tap actions hold a pointer to this fixture, so the window is taken off the screen before
    // the fixture goes.
    ~RichTextReply() override { window->resignVisible(); }

    // Turns a point in the label into one in the window, which is what touchAt takes.
    CGPoint inWindow(const CGPoint& local) const
    {
        CGRect frame = label->frameInWindow();
        return { frame.origin.x + local.x, frame.origin.y + local.y };
    }
    // One touch at a point inside the segment, in the label's own coordinates. The segment must
    // have such a point: the optional is read without a check, so a segment that is cut off cannot
    // be used here.
    std::vector<UITouch> fingerOn(size_t segment) const { return { { label, *label->pointOfSegment(segment), 1 } }; }
};

}

TEST_F(RichTextReply, SegmentsKeepUtf16RangesAcrossEmoji)
{
    std::vector<NSRange> ranges;
    for (const auto& segment : label->segments())
        ranges.push_back(segment.range);
    // Each range starts where the one before it ends. The reply has length 5: a colon, two
    // characters, and two units for the emoji.
    EXPECT_EQ(ranges, (std::vector<NSRange> { { 0, 2 }, { 2, 4 }, { 6, 4 }, { 10, 5 } }));
    EXPECT_EQ(label->attributedText().length(), 15u);
    EXPECT_EQ(label->text(), "李雷 老师  回复 :好的😀");

    // A segment after an emoji starts two units on.
    size_t tail = label->appendText("!", {}, RichTextTap { [this] { taps.push_back("tail"); } });
    EXPECT_EQ(label->segments()[tail].range, (NSRange { 15, 1 }));
    auto glyphs = label->layoutGlyphs();
    ASSERT_GE(glyphs.size(), 2u);
    // The "!" is the last glyph, so the emoji is the one before it. The reply starts at 10 and the
    // colon and two characters take 10 to 12, which puts the emoji at 13.
    EXPECT_EQ(glyphs[glyphs.size() - 2].location, 13u);
    EXPECT_EQ(glyphs[glyphs.size() - 2].length, 2u) << "the emoji is one character of two units";
    EXPECT_EQ(label->segmentAtPoint(glyphs[glyphs.size() - 2].box.center()), reply);
    EXPECT_TRUE(label->tapSegment(tail));
    EXPECT_EQ(taps, (std::vector<std::string> { "tail" }));

    // Plain text replaces all the segments by a single one, and the old taps go with them.
    label->setText("纯文本");
    ASSERT_EQ(label->segments().size(), 1u);
    EXPECT_EQ(label->text(), "纯文本");
    EXPECT_FALSE(label->hasTappableSegments());
}

TEST_F(RichTextReply, APointOnASegmentBorderBelongsToTheLaterSegmentAndGapsToNone)
{
    // The sender is two wide characters at 10 points: x 0..20 on the first
    // line (16 points high with line spacing 4 after it).
    const double line = lineHeightForFontSize(10);
    struct Case {
        CGPoint point;
        std::optional<size_t> segment;
    };
    // A segment holds its left edge but not its right one: 19.99 is still the sender, and 20 is
    // already the badge.
    const Case cases[] = {
        { { 0, 1 }, sender },
        { { 19.99, line - 0.01 }, sender },
        { { 20, 1 }, role },   // the border itself
        { { 20, line + 1 }, std::nullopt },   // below the text
        { { -1, 1 }, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(label->segmentAtPoint(c.point), c.segment) << c.point.x << "," << c.point.y;
}

TEST_F(RichTextReply, HeightFollowsLinesWithSpacingAndIsCutAtTheLineLimit)
{
    // Wide characters at 13 points in a 130-point width: ten to a line.
    const double lh = lineHeightForFontSize(13);
    struct Case {
        int characters;
        int numberOfLines;
        int expectedLines;
    };
    // Ten characters fill a line exactly, 25 need three and 45 need five. A limit of 3 cuts the
    // five lines, while a limit of 10 changes nothing and 0 sets no limit.
    const Case cases[] = { { 10, 0, 1 }, { 25, 0, 3 }, { 45, 0, 5 }, { 45, 3, 3 }, { 45, 10, 5 } };
    for (const auto& c : cases) {
        auto text = UIView::make<RichTextLabel>(CGRect(0, 0, 130, 200));
        std::string body;
        for (int i = 0; i < c.characters; ++i)
            body += "字";
        text->appendText(body, { .font = UIFont::systemFontOfSize(13) });
        text->setLineSpacing(4);
        text->setNumberOfLines(c.numberOfLines);
        // Spacing lies between lines and not after the last, so three lines add 2 * 4 = 8 points.
        double expected = c.expectedLines * lh + (c.expectedLines - 1) * 4;
        EXPECT_EQ(text->heightForWidth(130), expected) << c.characters << " in " << c.numberOfLines;
        EXPECT_EQ(text->displayedLineCount(), c.expectedLines);
        // The label and the attributed string measure alike.
        if (c.numberOfLines == 0) {
            NSAttributedString same(body, { .font = UIFont::systemFontOfSize(13), .paragraphStyle = NSParagraphStyle { .lineSpacing = 4 } });
            EXPECT_EQ(same.boundingSize(130).height, expected);
        }
    }

    // A tappable segment that falls past the line limit, or past the width
    // of a one-line label, cannot be touched.
    for (int lines : { 1, 2 }) {
        auto cut = UIView::make<RichTextLabel>(CGRect(0, 0, 130, 200));
        cut->setNumberOfLines(lines);
        // Fills the permitted lines to the last place, ten characters or twenty, so that the
        // tappable segment after them has no room at all.
        cut->appendText(lines == 1 ? "一二三四五六七八九十" : "一二三四五六七八九十一二三四五六七八九十", { .font = UIFont::systemFontOfSize(13) });
        size_t hidden = cut->appendText("更多", { .font = UIFont::systemFontOfSize(13) }, RichTextTap { [] { } });
        EXPECT_FALSE(cut->pointOfSegment(hidden)) << lines;
        EXPECT_FALSE(cut->tapSegment(hidden)) << lines;
        if (lines == 1) {
            // All twelve characters count, 156 points in all, although the width offered is 130.
            EXPECT_EQ(cut->sizeThatFits({ 130, 0 }).width, 12 * 13) << "one line sizes to the whole text";
        }
    }
}

TEST_F(RichTextReply, AlignmentPlacesTheTextInTheBounds)
{
    struct Case {
        NSTextAlignment horizontal;
        RichTextVerticalAlignment vertical;
        CGPoint firstCharacter;
    };
    // "xy" at 10 points: 10 wide, 12 high, in a 100 x 40 label.
    const Case cases[] = {
        { NSTextAlignment::Left, RichTextVerticalAlignment::Top, { 0, 0 } },
        { NSTextAlignment::Center, RichTextVerticalAlignment::Center, { 45, 14 } },
        { NSTextAlignment::Right, RichTextVerticalAlignment::Bottom, { 90, 28 } },
    };
    for (const auto& c : cases) {
        auto text = UIView::make<RichTextLabel>(CGRect(0, 0, 100, 40));
        text->appendText("xy", { .font = UIFont::systemFontOfSize(10) });
        text->setTextAlignment(c.horizontal);
        text->setVerticalAlignment(c.vertical);
        EXPECT_EQ(text->layoutGlyphs().front().box.origin, c.firstCharacter);
    }
    auto inset = UIView::make<RichTextLabel>(CGRect(0, 0, 100, 40));
    inset->appendText("ab");
    // The top inset comes first and the left one second, so the first character starts at x 5, y
    // 3. Top and bottom together add the 6 to the height below.
    inset->setTextInsets({ 3, 5, 3, 5 });
    inset->setVerticalAlignment(RichTextVerticalAlignment::Top);
    EXPECT_EQ(inset->layoutGlyphs().front().box.origin, (CGPoint { 5, 3 }));
    EXPECT_EQ(inset->sizeThatFits({}).height, lineHeightForFontSize(17) + 6);
}

TEST_F(RichTextReply, AHeldFingerHighlightsTheWholeGroupAndTheLiftFiresOnlyInside)
{
    // The finger goes down on the badge, not the sender, to show that the highlight spreads from
    // either member of the group.
    label->touchesBegan(fingerOn(role));
    EXPECT_TRUE(label->isSegmentHighlighted(sender)) << "the badge shares the sender's highlight";
    EXPECT_TRUE(label->isSegmentHighlighted(role));
    EXPECT_FALSE(label->isSegmentHighlighted(reply));
    EXPECT_NE(label->describe().find("highlighted=\"李雷\""), std::string::npos) << label->describe();

    // Sliding onto the sender stays in the group; onto the reply leaves it.
    label->touchesMoved(fingerOn(sender));
    EXPECT_TRUE(label->isSegmentHighlighted(role));
    label->touchesMoved(fingerOn(reply));
    EXPECT_FALSE(label->highlightedGroup());
    // The reply has a tap and the finger is on it, but the touch began in another group, so
    // neither action runs.
    label->touchesEnded(fingerOn(reply));
    EXPECT_TRUE(taps.empty()) << "lifted outside the group it went down on";

    label->touchesBegan(fingerOn(reply));
    // A cancelled touch clears the highlight and runs nothing, even though the finger never left
    // the segment.
    label->touchesCancelled(fingerOn(reply));
    EXPECT_TRUE(taps.empty());
    EXPECT_FALSE(label->highlightedGroup());

    label->touchesBegan(fingerOn(role));
    label->touchesEnded(fingerOn(role));
    EXPECT_EQ(taps, (std::vector<std::string> { "sender" })) << "the badge runs the sender's tap";
}

TEST_F(RichTextReply, DrawingShowsBorderHighlightAndColours)
{
    label->displayIfNeeded();
    ASSERT_TRUE(label->drawing());
    const auto& plain = label->drawing()->operations();
    // Returns a copy of the first operation that matches, or a default one without a name when
    // there is none. Comparing the name is therefore how the test shows that nothing was filled
    // before the touch.
    auto find = [](const std::vector<DrawOperation>& ops, const std::string& name, const std::string& text = {}) {
        for (const auto& op : ops)
            if (op.name == name && (text.empty() || op.text == text))
                return op;
        return DrawOperation {};
    };
    EXPECT_EQ(find(plain, "text", "李雷").color, UIColor::rgb(248, 102, 66));
    EXPECT_EQ(find(plain, "strokeColor").color, UIColor::rgb(64, 177, 253)) << "the border in the segment's colour";
    EXPECT_EQ(find(plain, "lineWidth").numbers, (std::vector<double> { 0.5 }));
    EXPECT_EQ(find(plain, "arc").numbers[2], 2) << "corner radius";
    EXPECT_EQ(find(plain, "fillRect").name, "");

    label->touchesBegan(fingerOn(sender));
    label->displayIfNeeded();
    // Fetched again after the second display, as the touch has changed what is drawn.
    const auto& held = label->drawing()->operations();
    EXPECT_EQ(find(held, "text", "李雷").color, UIColor::whiteColor());
    EXPECT_EQ(find(held, "fillColor").color, UIColor::darkGrayColor());
    // The fill covers the sender's two characters of 10 points each and one line's height, and
    // does not run on under the badge.
    EXPECT_EQ(find(held, "fillRect").numbers, (std::vector<double> { 0, 0, 20, lineHeightForFontSize(10) }));
    EXPECT_EQ(find(held, "text", ":好的😀").color, UIColor::blackColor());
    label->touchesCancelled(fingerOn(sender));
}

TEST_F(RichTextReply, FingersOnScreenReachSegmentsOnceAndTheRestGoesToTheCell)
{
    // Goes through the window, unlike the touches handed to the label above, so the cell could
    // receive it as well. The single entry shows that it did not.
    EXPECT_TRUE(touchAt(inWindow(*label->pointOfSegment(reply))));
    EXPECT_EQ(taps, (std::vector<std::string> { "reply" })) << "run once, not passed to the cell";

    // The joiner takes no tap: the cell's own does.
    EXPECT_TRUE(touchAt(inWindow(*label->pointOfSegment(joiner))));
    EXPECT_EQ(taps.back(), "cell");

    EXPECT_TRUE(tapTextSegment(" 老师 "));
    EXPECT_EQ(taps.back(), "sender");
    EXPECT_FALSE(tapTextSegment(" 回复 ")) << "no tap of its own";
    EXPECT_FALSE(tapTextSegment("nobody"));

    // Has the same frame as the cell and is added after it, so it lies on top of the whole label.
    auto cover = UIView::make(CGRect(0, 100, 320, 100));
    window->addSubview(cover);
    EXPECT_FALSE(tapTextSegment("李雷")) << "covered";
    cover->removeFromSuperview();

    // An action that rebuilds the label from inside its own tap.
    label->clearText();
    label->appendText("新", {}, RichTextTap { [this] {
        // Drops the segment whose action is running. The next line still uses the captured fixture
        // pointer, so the label must keep the action alive until it returns.
        label->clearText();
        taps.push_back("rebuilt");
    } });
    EXPECT_TRUE(tapTextSegment("新"));
    EXPECT_EQ(taps.back(), "rebuilt");
    EXPECT_TRUE(label->segments().empty());
}

TEST_F(RichTextReply, OnlyTheLinesTheFrameHoldsAreDrawnTheLastCutWithAnEllipsis)
{
    // Wide characters at 13 points in a 130-point width, two of them a
    // tappable end: ten to a line, 16 high, 4 apart, so the feet of the
    // lines fall at 16, 36 and 56.
    struct Case {
        int characters;
        double height;
        int numberOfLines;
        int shownLines;
        bool ellipsis;
    };
    // With the two tappable characters, 25 become 27 and fill lines of 10, 10 and 7. A line is
    // shown when its foot fits: height 36 holds two, 35 only one. In the seventh row 8 + 2 fills
    // one line exactly, so nothing is cut; in the last, 14 characters need 182 points of the 130.
    const Case cases[] = {
        { 25, 200, 0, 3, false }, // all of it fits
        { 25, 56, 0, 3, false },
        { 25, 36, 0, 2, true },   // the third line has no room
        { 25, 35, 0, 1, true },   // nor the second, by a point
        { 25, 22, 10, 1, true },  // a one-line height measured with spacing
        { 25, 200, 2, 2, true },  // the line limit cuts as the height does
        { 8, 16, 0, 1, false },   // one full line with the tappable end
        { 12, 200, 1, 1, true },  // a one-line label past its width
    };
    const UIFont font = UIFont::systemFontOfSize(13);
    const double ellipsisWidth = measureText("…", font).width;
    for (const auto& c : cases) {
        // Placed at y 300, below the fixture's cell, so the two do not overlap and the label's
        // frame tells its texts from the others.
        auto text = UIView::make<RichTextLabel>(CGRect(10, 300, 130, c.height));
        text->setVerticalAlignment(RichTextVerticalAlignment::Top);
        text->setLineSpacing(4);
        text->setNumberOfLines(c.numberOfLines);
        std::string body;
        for (int i = 0; i < c.characters; ++i)
            body += "字";
        size_t tail = text->appendText(body, { .font = font });
        size_t more = text->appendText("更多", { .font = UIFont::boldSystemFontOfSize(13) }, RichTextTap { [] { } });
        window->addSubview(text);
        const std::string name = std::to_string(c.characters) + " in " + std::to_string(c.height) + " / " + std::to_string(c.numberOfLines);
        EXPECT_EQ(text->displayedLineCount(), c.shownLines) << name;

        std::vector<std::string> drawn;
        // Keeps the texts this label drew, in drawing order, and checks that each stays inside the
        // frame, with half a point of tolerance at the foot.
        for (const auto& t : pictureOfScreenWithTexts().texts)
            if (t.ownerFrame && *t.ownerFrame == text->frameInWindow()) {
                drawn.push_back(t.text);
                EXPECT_LE(t.whole.maxX(), text->frameInWindow().maxX() + 1e-9) << name << " " << t.text;
                EXPECT_LE(t.whole.maxY(), text->frameInWindow().maxY() + 0.5) << name << " " << t.text;
            }
        ASSERT_FALSE(drawn.empty()) << name;
        // The ellipsis is drawn as a text of its own after the rest, so the last entry tells
        // whether the label was cut.
        EXPECT_EQ(drawn.back() == "…", c.ellipsis) << name << ": " << drawn.back();
        if (c.ellipsis) {
            const auto glyphs = text->layoutGlyphs();
            // The glyphs left on the last line must end early enough for the ellipsis to follow
            // them within the 130 points.
            EXPECT_LE(glyphs.back().box.maxX() + ellipsisWidth, 130 + 1e-9) << name << ": room left for the ellipsis";
            EXPECT_FALSE(text->tapSegment(more)) << name << ": a segment cut off cannot be touched";
        }
        // Even when cut to one line, the first segment keeps a part on show that can be touched.
        EXPECT_TRUE(text->pointOfSegment(tail)) << name;
        EXPECT_TRUE(strayTextsOnScreen().empty()) << name;
        // Several rows use the same height and so the same frame. A label left behind would have
        // its texts counted for a later row.
        text->removeFromSuperview();
    }
}
