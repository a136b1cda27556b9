/*
 * Drives the reply bar through its text view, as typing would, to check sending, the length limit
 * and the growth to a second line. Return serves as Send: the bar refuses the newline and either
 * hands the text to its delegate or answers blank text with an alert. The fixture's delegate
 * records what was sent.
 */
#include "app/features/class_chat/reply_keyboard_bar.h"

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_range.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

struct RecordingReplyDelegate : VuKeyBoardViewDelegate {
    std::vector<std::string> sent;
    // Copies the text at the moment of the call and leaves the text view alone, so tests can see
    // that the bar itself does not clear it.
    void keyBoardViewHide(VuKeyBoardView&, UITextView& textView) override { sent.push_back(textView.text()); }
};

struct ReplyBarTest : ::testing::Test {
    std::shared_ptr<RecordingReplyDelegate> delegate = std::make_shared<RecordingReplyDelegate>();
    std::shared_ptr<VuKeyBoardView> bar = VuKeyBoardView::initWithFrame({ 0, 300, 320, 44 });

    void SetUp() override { bar->setDelegate(delegate); }
    // The application object is shared by the whole process, so it is reset for the next test.
    void TearDown() override { UIApplication::sharedApplication().reset(); }
    UITextView& text() { return *bar->textView(); }
};

}

TEST_F(ReplyBarTest, SendHandsOverNonBlankTextAndRefusesBlankTextWithAnAlert)
{
    bar->setPlaceHolder("王老师");
    EXPECT_EQ(bar->placeHolderLabel()->text(), " 回复王老师:");
    ASSERT_TRUE(text().insertText("  好的 "));
    EXPECT_TRUE(bar->placeHolderLabel()->isHidden());
    EXPECT_FALSE(text().insertText("\n")) << "Return is never inserted";
    // The spaces around the text are kept: the blank check does not trim what is sent.
    EXPECT_EQ(delegate->sent, (std::vector<std::string> { "  好的 " }));
    EXPECT_EQ(text().text(), "  好的 ") << "the owner clears the text";

    // Besides spaces and tabs, characters that show nothing count as blank, such as the
    // ideographic space U+3000 and the right-to-left mark U+200F.
    const std::string blanks[] = { "", "   ", "\t\u3000 ", "\u200F\uFFA0\u2062" };
    for (const auto& blank : blanks) {
        text().setText(blank);
        EXPECT_FALSE(text().insertText("\n"));
        auto alert = std::dynamic_pointer_cast<UIAlertView>(AlertCenter::shared().topAlert());
        ASSERT_TRUE(alert) << "[" << blank << "]";
        EXPECT_FALSE(alert->title());
        EXPECT_EQ(alert->message(), VuKeyBoardView::kBlankMessage);
        // Dismissed each round, so the next topAlert() cannot be this one.
        ASSERT_TRUE(AlertCenter::shared().answer("确定"));
        EXPECT_EQ(text().text(), "");
    }
    EXPECT_EQ(delegate->sent.size(), 1u) << "blank text never reaches the delegate";

    // Without a delegate Send does nothing visible.
    bar->setDelegate({});
    text().setText("hi");
    EXPECT_FALSE(text().insertText("\n"));
    EXPECT_EQ(text().text(), "hi");
    EXPECT_FALSE(AlertCenter::shared().topAlert());
}

TEST_F(ReplyBarTest, TextIsCutToFiftyUnitsNeverInsideACharacter)
{
    struct Case {
        const char* name;
        std::string typed;
        std::string kept;
    };
    const Case cases[] = {
        { "80 letters", std::string(80, 'a'), std::string(50, 'a') },
        { "exactly 50", std::string(50, 'b'), std::string(50, 'b') },
        // 49 letters then an emoji of two units: the 50th unit is half of it.
        { "a pair across the limit", std::string(49, 'c') + "😀" + "d", std::string(49, 'c') },
    };
    for (const auto& c : cases) {
        // The bar is reused, and text left from the last case would use up the limit.
        text().setText({});
        ASSERT_TRUE(text().insertText(c.typed)) << c.name;
        EXPECT_EQ(text().text(), c.kept) << c.name;
    }
}

TEST_F(ReplyBarTest, TheBarGrowsOnceWhenTheTextPassesOneLineAndReturnsExactly)
{
    const CGRect barFrame = bar->frame();
    const CGRect textFrame = text().frame();
    EXPECT_EQ(textFrame, CGRect(10, 4, 300, 36));
    std::string line;
    // Builds the longest run that still fits one line; a width equal to the limit still fits.
    while (measureText(line + "字", VuKeyBoardView::kFontSize).width <= bar->textViewWidth())
        line += "字";
    ASSERT_TRUE(text().insertText(line));
    EXPECT_FALSE(bar->isChange());

    ASSERT_TRUE(text().insertText("字"));
    EXPECT_TRUE(bar->isChange());
    // The height doubles from 44 to 88 and the top moves up by 22, from 300 to 278, so the bar
    // grows around its centre at 322.
    EXPECT_EQ(bar->frame(), CGRect(0, 278, 320, 88));
    EXPECT_EQ(text().frame(), CGRect(10, 4, 300, 36 + 18 + 4));
    ASSERT_TRUE(text().insertText("字字"));
    EXPECT_EQ(bar->frame(), CGRect(0, 278, 320, 88)) << "it never grows further";

    // Three deletions undo the one and then two characters added, which leaves the text at exactly
    // one line again.
    ASSERT_TRUE(text().deleteBackward());
    ASSERT_TRUE(text().deleteBackward());
    ASSERT_TRUE(text().deleteBackward());
    EXPECT_FALSE(bar->isChange());
    EXPECT_EQ(bar->frame(), barFrame);
    EXPECT_EQ(text().frame(), textFrame);
}
