// Hint panels on headless views: line splitting, geometry, options and the
// tip's timed hide on the virtual clock.
#include "core/helpers/hint_view.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Repeats whole pieces, so a character of several bytes is never cut; count is in pieces, not
// bytes.
std::string repeated(const std::string& piece, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Looks at direct children only and keeps their order, which the tests rely on when they index
// lines and buttons. Subclasses of T match too.
template<typename T>
std::vector<std::shared_ptr<T>> subviewsOfType(const UIView& view)
{
    std::vector<std::shared_ptr<T>> found;
    for (const auto& subview : view.subviews()) {
        if (auto typed = std::dynamic_pointer_cast<T>(subview))
            found.push_back(typed);
    }
    return found;
}

std::vector<std::shared_ptr<UILabel>> labels(const UIView& panel) { return subviewsOfType<UILabel>(panel); }
std::vector<std::shared_ptr<UIButton>> buttons(const UIView& panel) { return subviewsOfType<UIButton>(panel); }

// Plain views of the panel that are lines (half a point thick one way).
std::vector<CGRect> separators(const UIView& panel)
{
    std::vector<CGRect> lines;
    for (const auto& subview : panel.subviews()) {
        // The exact class name is compared because labels and buttons are views as well and a cast
        // to the base type would accept them.
        if (subview->className() != "UIView")
            continue;
        CGRect frame = subview->frame();
        // Exact comparison works because 0.5 has an exact binary form.
        if (frame.size.width == 0.5 || frame.size.height == 0.5)
            lines.push_back(frame);
    }
    return lines;
}

// Keeps every call in order. The message stays optional so that a panel without an input field can
// be told from one whose text was handed over.
struct RecordingDelegate : customHintViewDelegate {
    struct Call {
        int64_t index;
        std::optional<std::string> message;
    };
    std::vector<Call> calls;
    void hintView(customHintView&, int64_t optionIndex, const std::optional<std::string>& message) override
    {
        calls.push_back({ optionIndex, message });
    }
};

// The virtual clock is installed before the host is built, as members are initialised in order. A
// test may end with a tip's hide still pending, so TearDown resets the main loop to keep that work
// out of the next test.
struct HintViewTest : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = VirtualClock::install();
    UIViewPtr host = UIView::make(CGRect { 0, 0, 320, 568 });

    void TearDown() override { RunLoop::main().resetForTesting(); }
};

// Lines are filled to the limit, and if a single character would remain, the line before gives one
// up: 15 by 14 becomes 13 and 2 instead of 14 and 1, and 29 becomes 14, 13 and 2. A text of one
// character has no line to borrow from and stays alone; an empty text gives no lines.
TEST(HintViewLines, DetailIsCutIntoLinesWithoutALoneLastCharacter)
{
    struct Case {
        size_t characters;
        size_t length;
        std::vector<size_t> lines;
    };
    const Case cases[] = {
        { 15, 14, { 13, 2 } },
        { 14, 14, { 14 } },
        { 29, 14, { 14, 13, 2 } },
        { 28, 14, { 14, 14 } },
        { 17, 16, { 15, 2 } },
        { 16, 16, { 16 } },
        { 1, 16, { 1 } },
        { 0, 16, {} },
    };
    for (const auto& c : cases) {
        // The pieces take three, one and four bytes in UTF-8, so a limit counted in bytes would
        // fail for two of them.
        for (const std::string piece : { "字", "a", "😀" }) {
            auto lines = customHintView::detailLines(repeated(piece, c.characters), c.length);
            std::vector<size_t> counts;
            // Each line holds copies of one piece, so its byte length divided by the piece's gives
            // the characters.
            for (const auto& line : lines)
                counts.push_back(line.size() / piece.size());
            EXPECT_EQ(counts, c.lines) << c.characters << " x " << piece << " by " << c.length;
        }
    }
}

TEST(HintViewLines, MixedTextKeepsItsCharactersInOrder)
{
    // There are 17 characters, with each Latin letter counting as one like the others. They split
    // into 14 and 3, so nothing has to move between the lines.
    auto lines = customHintView::detailLines("网络不给力abc请稍后再试一次吧好", 14);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "网络不给力abc请稍后再试一");
    EXPECT_EQ(lines[1], "次吧好");
}

// A tip cuts its detail at 14 characters, so 15 of them give lines of 13 and 2 and the second
// label holds two. The panel starts at (568 - 72) / 2 = 248, the labels lie 15 in from each side
// of its 232 width, and the second one starts 22 below the first.
TEST_F(HintViewTest, TipIsADarkCentredPanelThatHidesAfterTwoSeconds)
{
    auto overlay = customHintView::showHintTipAddTo(host, repeated("字", 15));
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), host);
    EXPECT_EQ(overlay->frame(), (CGRect { 0, 0, 320, 568 }));
    EXPECT_EQ(overlay->backgroundColor(), UIColor::clearColor());

    const auto& panel = overlay->panel();
    // Two lines: 18 above, 22 per line, 10 below; centred in 320 x 568.
    EXPECT_EQ(panel->frame(), (CGRect { 44, 248, 232, 72 }));
    EXPECT_EQ(panel->backgroundColor(), UIColor::blackColor().colorWithAlphaComponent(0.7));
    EXPECT_EQ(panel->layer().cornerRadius, 5);
    EXPECT_TRUE(panel->clipsToBounds());
    auto lines = labels(*panel);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->frame(), (CGRect { 15, 18, 202, 14 }));
    EXPECT_EQ(lines[1]->frame(), (CGRect { 15, 40, 202, 14 }));
    EXPECT_EQ(lines[1]->text(), "字字");
    EXPECT_EQ(lines[0]->textColor(), UIColor::whiteColor());
    EXPECT_EQ(lines[0]->font().pointSize, 15);

    // The two steps bracket the limit: the overlay is still there at 1999 ms and gone at 2000.
    // Time moves only through the virtual clock, so nothing is waited for.
    clock->advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(overlay->superview(), host);
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(overlay->superview());
    EXPECT_FALSE(customHintView::hintViewInView(host));
}

TEST_F(HintViewTest, TipWithoutDetailIsAnEmptyStrip)
{
    auto overlay = customHintView::showHintTipAddTo(host, "");
    ASSERT_TRUE(overlay);
    // Without lines the 10 points below them are dropped as well, which leaves 18 instead of 28,
    // and (568 - 18) / 2 = 275.
    EXPECT_EQ(overlay->panel()->frame(), (CGRect { 44, 275, 232, 18 }));
    EXPECT_TRUE(labels(*overlay->panel()).empty());
}

// The field belongs to the host and not to the panel, so showing the tip has to end editing across
// the host's views.
TEST_F(HintViewTest, TipEndsEditingInItsHost)
{
    auto field = UIView::make<UITextField>(CGRect { 0, 0, 100, 30 });
    host->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    customHintView::showHintTipAddTo(host, "保存成功");
    EXPECT_FALSE(field->isFirstResponder());
}

// The content starts at 22, or at 50 under a title; each detail line adds 22, and a detail of any
// length adds 14 before the button. Here a line holds 16 characters, so 17 make two lines of 15
// and 2. The first row gives 50 + 44 + 14 = 108 for the button and 152 for the panel, which then
// starts at 208.
TEST_F(HintViewTest, ConfirmPanelLaysOutTitleDetailAndButton)
{
    struct Case {
        const char* name;
        std::string title;
        std::string detail;
        double buttonY;
        size_t labelCount;
    };
    const Case cases[] = {
        { "title and two lines", "提示", repeated("字", 17), 50 + 44 + 14, 3 },
        { "title only", "提示", "", 50, 1 },
        { "detail only", "", repeated("字", 16), 22 + 22 + 14, 1 },
        { "neither", "", "", 22, 0 },
    };
    for (const auto& c : cases) {
        auto overlay = customHintView::showHintConfirmAddTo(host, c.title, c.detail);
        ASSERT_TRUE(overlay) << c.name;
        EXPECT_EQ(overlay->backgroundColor(), UIColor::blackColor().colorWithAlphaComponent(0.4)) << c.name;
        const auto& panel = overlay->panel();
        double height = c.buttonY + 44;
        EXPECT_EQ(panel->frame(), (CGRect { 25, (568 - height) / 2, 270, height })) << c.name;
        EXPECT_EQ(panel->backgroundColor(), UIColor::whiteColor()) << c.name;
        EXPECT_EQ(labels(*panel).size(), c.labelCount) << c.name;
        auto row = buttons(*panel);
        ASSERT_EQ(row.size(), 1u) << c.name;
        EXPECT_EQ(row[0]->frame(), (CGRect { 0, c.buttonY, 270, 44 })) << c.name;
        EXPECT_EQ(row[0]->currentTitle(), "确定") << c.name;
        EXPECT_EQ(row[0]->titleColorForState(UIControlStateNormal), UIColor::rgb(249, 101, 86)) << c.name;
        // Comparing the whole list also proves that there is no second line; a single button needs
        // no divider.
        EXPECT_EQ(separators(*panel), (std::vector<CGRect> { { 0, c.buttonY, 270, 0.5 } })) << c.name;
        // The host is shared by all rows, so each overlay is removed before the next one is shown.
        overlay->hide();
    }
}

TEST_F(HintViewTest, ConfirmTitleIsBoldAndDetailFollowsIt)
{
    auto overlay = customHintView::showHintConfirmAddTo(host, "出错了", "服务器开小差了");
    auto lines = labels(*overlay->panel());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->frame(), (CGRect { 15, 22, 240, 18 }));
    EXPECT_EQ(lines[0]->font(), UIFont::boldSystemFontOfSize(18));
    EXPECT_EQ(lines[1]->frame(), (CGRect { 15, 50, 240, 14 }));
    EXPECT_EQ(lines[1]->text(), "服务器开小差了");

    // A confirm panel has no delegate: its button does nothing but close the overlay.
    ASSERT_TRUE(buttons(*overlay->panel())[0]->tap());
    EXPECT_FALSE(overlay->superview());
}

TEST_F(HintViewTest, TwoOptionsSitSideBySideAndTellTheDelegate)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    // One delegate serves both rounds and its calls add up. The last entry therefore belongs to
    // the current round, and the total of 2 afterwards shows that each tap reported once.
    for (long pressed : { 0, 1 }) {
        auto overlay = customHintView::showHintOptionAddTo(host, "删除", "确定删除吗", delegate, { "取消", "删除" });
        ASSERT_TRUE(overlay);
        const auto& panel = overlay->panel();
        auto lines = labels(*panel);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]->font(), UIFont::fontWithName("STHeitiSC-Medium", 18));
        auto row = buttons(*panel);
        ASSERT_EQ(row.size(), 2u);
        // Title, one detail line and the gap make 86. The buttons halve the 270 width into 135
        // each, and the upright separator stands where they meet.
        double y = 50 + 22 + 14;
        EXPECT_EQ(row[0]->frame(), (CGRect { 0, y, 135, 44 }));
        EXPECT_EQ(row[1]->frame(), (CGRect { 135, y, 135, 44 }));
        EXPECT_EQ(row[0]->titleFont(), UIFont::systemFontOfSize(18));
        EXPECT_EQ(row[1]->titleFont(), UIFont::boldSystemFontOfSize(18));
        EXPECT_EQ(separators(*panel), (std::vector<CGRect> { { 0, y, 270, 0.5 }, { 135, y, 0.5, 44 } }));
        EXPECT_EQ(panel->frame().size.height, y + 44);

        ASSERT_TRUE(row[pressed]->tap());
        EXPECT_FALSE(overlay->superview());
        ASSERT_FALSE(delegate->calls.empty());
        EXPECT_EQ(delegate->calls.back().index, pressed);
        // No input field was shown, so the message is absent and not an empty string.
        EXPECT_EQ(delegate->calls.back().message, std::nullopt);
    }
    EXPECT_EQ(delegate->calls.size(), 2u);
}

TEST_F(HintViewTest, OptionsWithoutDelegateOrWithAGoneOneOnlyClose)
{
    auto overlay = customHintView::showHintOptionAddTo(host, "", "确定吗", {}, { "否", "是" });
    ASSERT_TRUE(buttons(*overlay->panel())[1]->tap());
    EXPECT_FALSE(overlay->superview());

    auto delegate = std::make_shared<RecordingDelegate>();
    auto second = customHintView::showHintOptionAddTo(host, "", "确定吗", delegate, { "否", "是" });
    // The test gives up its reference while the panel is still open. The tap must then cope with a
    // delegate that may no longer exist and still close the overlay.
    delegate.reset();
    ASSERT_TRUE(buttons(*second->panel())[0]->tap());
    EXPECT_FALSE(second->superview());
}

// The 16 characters fit on one line, so the field takes the place at 86 where buttons would
// otherwise start. The buttons move down by the field's 30 points and a gap of 15, to 131.
TEST_F(HintViewTest, InputPanelTakesTheKeyboardAndHandsOverItsText)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto overlay = customHintView::showHintInputOptionAddTo(host, "验证", repeated("字", 16), delegate, { "取消", "发送" });
    ASSERT_TRUE(overlay);
    const auto& field = overlay->inputTextField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->frame(), (CGRect { 15, 86, 240, 30 }));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->placeholder(), "我是...");
    EXPECT_EQ(field->layer().borderWidth, 0.5);
    EXPECT_EQ(field->leftViewMode(), UITextFieldViewMode::Always);
    // The left view is always shown and 10 wide, which keeps the text off the border.
    ASSERT_TRUE(field->leftView());
    EXPECT_EQ(field->leftView()->frame().size.width, 10);

    const auto& panel = overlay->panel();
    auto row = buttons(*panel);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0]->frame().origin.y, 86 + 45);
    double height = 86 + 45 + 44;
    // The bottom 216 points are left out of the centring, so the panel of 175 starts at (568 - 216
    // - 175) / 2 = 88.5 and not at 196.5.
    EXPECT_EQ(panel->frame(), (CGRect { 25, (568 - 216 - height) / 2, 270, height }));

    ASSERT_TRUE(field->typeText("小明妈妈"));
    ASSERT_TRUE(row[1]->tap());
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls[0].index, 1);
    EXPECT_EQ(delegate->calls[0].message, "小明妈妈");
    EXPECT_FALSE(overlay->superview());
}

// Unlike the built-in panels, a caller's view keeps its own frame and is not centred. The overlay
// adds only the rounding, the clipping and the dimmed background.
TEST_F(HintViewTest, CustomPanelIsRoundedAndPlacedByTheCaller)
{
    auto card = UIView::make(CGRect { 10, 20, 200, 100 });
    auto overlay = customHintView::showHintAddTo(host, card);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(card->superview(), overlay);
    EXPECT_EQ(card->frame(), (CGRect { 10, 20, 200, 100 }));
    EXPECT_EQ(card->layer().cornerRadius, 5);
    EXPECT_TRUE(card->clipsToBounds());
    EXPECT_EQ(overlay->backgroundColor(), UIColor::blackColor().colorWithAlphaComponent(0.4));
}

TEST_F(HintViewTest, DismissRemovesTheLastStackedOverlayOnly)
{
    // Dismissing on a host without any overlay must leave it as it is.
    customHintView::dismissHintInView(host);
    EXPECT_TRUE(host->subviews().empty());

    auto first = customHintView::showHintConfirmAddTo(host, "一", "");
    auto second = customHintView::showHintConfirmAddTo(host, "二", "");
    // A plain view on top makes sure that the search goes by type from the end, instead of taking
    // whatever subview comes last.
    host->addSubview(UIView::make(CGRect { 0, 0, 10, 10 }));
    EXPECT_EQ(customHintView::hintViewInView(host), second);

    customHintView::dismissHintInView(host);
    EXPECT_FALSE(second->superview());
    EXPECT_EQ(first->superview(), host);
    EXPECT_EQ(customHintView::hintViewInView(host), first);
}

// The overlay has to keep covering a host that changes size after the panel was shown, otherwise
// part of the host would stay undimmed.
TEST_F(HintViewTest, OverlayFollowsItsHostsSize)
{
    auto overlay = customHintView::showHintConfirmAddTo(host, "提示", "");
    host->setFrame({ 0, 0, 375, 667 });
    EXPECT_EQ(overlay->frame(), (CGRect { 0, 0, 375, 667 }));
}

TEST_F(HintViewTest, WithoutHostThePanelGoesToTheKeyWindow)
{
    auto window = std::make_shared<UIWindow>(CGRect { 0, 0, 320, 568 });
    // The window must be the key window before the call, since a null host is resolved to it. The
    // dismissal below finds the overlay by the same rule.
    window->makeKeyAndVisible();
    auto overlay = customHintView::showHintConfirmAddTo(nullptr, "提示", "内容");
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), window);
    customHintView::dismissHintInView(nullptr);
    EXPECT_FALSE(overlay->superview());
}

}
}
