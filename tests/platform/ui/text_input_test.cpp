#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"

#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace sprout::platform;

namespace {

// A key window with two fields and a text view, and the keyboard
// notifications it caused, as "name y height duration".
struct TypingScreen : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    std::shared_ptr<UITextField> name = UIView::make<UITextField>(CGRect(10, 10, 300, 30));
    std::shared_ptr<UITextField> phone = UIView::make<UITextField>(CGRect(10, 50, 300, 30));
    std::shared_ptr<UITextView> note = UIView::make<UITextView>(CGRect(10, 90, 300, 100));
    std::vector<std::string> posted;
    int observer = 0;

    TypingScreen()
    {
        UIKeyboard::reset();
        for (auto view : std::vector<std::shared_ptr<UIView>> { name, phone, note })
            window->addSubview(view);
        window->makeKeyAndVisible();
        for (const char* notification : { UIKeyboardWillShowNotification, UIKeyboardWillHideNotification, UIKeyboardDidChangeFrameNotification }) {
            NotificationCenter::defaultCenter().addObserver(&observer, notification, [this](const Notification& n) {
                CGRect end = keyboardFrameFromUserInfo(n.userInfo, UIKeyboardFrameEndUserInfoKey);
                double duration = n.userInfo.at(UIKeyboardAnimationDurationUserInfoKey).get<double>();
                posted.push_back(n.name.substr(10) + " " + describeNumber(end.minY()) + " " + describeNumber(end.height()) + " "
                    + describeNumber(duration));
            });
        }
    }
    ~TypingScreen() override
    {
        NotificationCenter::defaultCenter().removeObserver(&observer);
        window->endEditing(true);
        window->resignVisible();
        UIKeyboard::reset();
    }
};

// Records every edit as "range location,length -> replacement".
struct EditLog : UITextViewDelegate, UITextFieldDelegate {
    std::vector<std::string> edits;
    bool allow = true;
    int changes = 0;
    bool textViewShouldChangeTextInRange(UITextView&, NSRange range, const std::string& text) override
    {
        edits.push_back(std::to_string(range.location) + "," + std::to_string(range.length) + " -> " + text);
        return allow;
    }
    void textViewDidChange(UITextView&) override { ++changes; }
    bool textFieldShouldChangeCharactersInRange(UITextField&, NSRange range, const std::string& text) override
    {
        edits.push_back(std::to_string(range.location) + "," + std::to_string(range.length) + " -> " + text);
        return allow;
    }
};

}

TEST_F(TypingScreen, KeyboardNotificationsFollowFocusAndInputViews)
{
    EXPECT_TRUE(name->typeText("Lee"));
    EXPECT_TRUE(UIKeyboard::isVisible());
    // A custom keyboard of 216 points with a 44-point bar above it.
    auto emoji = UIView::make(CGRect(0, 0, 320, 216));
    auto bar = UIView::make(CGRect(0, 0, 320, 44));
    name->setInputView(emoji);
    name->setInputAccessoryView(bar);
    name->reloadInputViews();
    EXPECT_EQ(emoji->superview(), window) << "the custom keyboard is on screen";
    EXPECT_EQ(emoji->frame(), CGRect(0, 352, 320, 216));
    // Handing the focus to another input moves the keyboard without lowering it.
    EXPECT_TRUE(phone->typeText("1380"));
    EXPECT_EQ(emoji->superview(), nullptr);
    // The same height again moves nothing, but the next input is still
    // told the keyboard shows for it.
    EXPECT_TRUE(note->insertText("hi"));
    // Typing on in the input the keyboard is up for tells nothing more.
    EXPECT_TRUE(note->insertText("!"));
    window->endEditing(true);
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_EQ(posted, (std::vector<std::string> {
                          "WillShowNotification 352 216 0.25", "DidChangeFrameNotification 352 216 0.25",
                          "WillShowNotification 308 260 0.25", "DidChangeFrameNotification 308 260 0.25",
                          "WillShowNotification 352 216 0.25", "DidChangeFrameNotification 352 216 0.25",
                          "WillShowNotification 352 216 0.25",
                          "WillHideNotification 568 216 0.25", "DidChangeFrameNotification 568 216 0.25",
                      }));
}

// An input freed while it had the focus leaves no keyboard standing that
// the next input would silently take over: that input's screen is told the
// keyboard comes up, from below the screen.
TEST_F(TypingScreen, AnInputFreedWithTheFocusDoesNotKeepTheKeyboardFromTheNextOne)
{
    {
        // Freed with the window it lay in, never taken out of it.
        auto elsewhere = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
        elsewhere->setHidden(false);
        auto loose = UIView::make<UITextView>(CGRect(0, 0, 320, 44));
        elsewhere->addSubview(loose);
        ASSERT_TRUE(loose->insertText("x"));
        ASSERT_TRUE(UIKeyboard::isVisible());
    }
    posted.clear();
    EXPECT_TRUE(name->typeText("Lee"));
    EXPECT_EQ(posted, (std::vector<std::string> { "WillShowNotification 352 216 0.25", "DidChangeFrameNotification 352 216 0.25" }));
}

TEST_F(TypingScreen, EditsCountUtf16UnitsAndKeepSurrogatePairsWhole)
{
    auto log = std::make_shared<EditLog>();
    note->setDelegate(log);
    note->setText("a😀b");
    EXPECT_EQ(note->selectedRange(), (NSRange { 4, 0 }));

    struct Step {
        const char* what;
        std::function<bool()> edit;
        bool accepted;
        const char* text;
    };
    const Step steps[] = {
        { "type at the end", [&] { return note->insertText("c"); }, true, "a😀bc" },
        { "delete the last letter", [&] { return note->deleteBackward(); }, true, "a😀b" },
        { "a range through the middle of the emoji", [&] { return note->replaceRange({ 2, 2 }, "x"); }, false, "a😀b" },
        { "replace the emoji", [&] { return note->replaceRange({ 1, 2 }, "🙂🙂"); }, true, "a🙂🙂b" },
        { "delete before the caret takes a whole emoji",
            [&] {
                note->setSelectedRange({ 5, 0 });
                return note->deleteBackward();
            },
            true, "a🙂b" },
        { "past the end", [&] { return note->replaceRange({ 3, 5 }, ""); }, false, "a🙂b" },
    };
    for (const auto& step : steps) {
        EXPECT_EQ(step.edit(), step.accepted) << step.what;
        EXPECT_EQ(note->text(), step.text) << step.what;
    }
    EXPECT_EQ(log->edits, (std::vector<std::string> { "4,0 -> c", "4,1 -> ", "1,2 -> 🙂🙂", "3,2 -> " }));
    EXPECT_EQ(log->changes, 4);

    log->allow = false;
    EXPECT_FALSE(note->insertText("z"));
    EXPECT_EQ(note->text(), "a🙂b");

    // The field counts the same way.
    auto fieldLog = std::make_shared<EditLog>();
    name->setDelegate(fieldLog);
    EXPECT_TRUE(name->typeText("😀x"));
    EXPECT_TRUE(name->deleteBackward());
    EXPECT_TRUE(name->deleteBackward());
    EXPECT_FALSE(name->deleteBackward()) << "nothing left";
    EXPECT_EQ(fieldLog->edits, (std::vector<std::string> { "0,0 -> 😀x", "2,1 -> ", "0,2 -> " }));
}

// One press of delete takes back one character as a person sees it (a
// grapheme cluster), never a code point of one: an emoji with its skin
// tone, a flag, a keycap, a family joined by joiners, a Thai letter with
// its vowel and tone marks, a letter with a combining accent.
TEST_F(TypingScreen, TheDeleteKeyTakesBackOneCharacterAsAPersonSeesIt)
{
    const std::string thumb = "\U0001F44D\U0001F3FD";
    const std::string flag = "\U0001F1E8\U0001F1F3";
    const std::string keycap = "1\uFE0F\u20E3";
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string thaiHere = "\u0E17\u0E35\u0E48"; // ที่
    const std::string thaiThis = "\u0E19\u0E35\u0E48"; // นี่
    const std::string acuteE = "e\u0301";
    struct Case {
        const char* what;
        std::string typed;
        // The text after each press, until it is empty.
        std::vector<std::string> after;
    };
    const Case cases[] = {
        { "emoji sequences", "x" + thumb + flag + keycap + family,
            { "x" + thumb + flag + keycap, "x" + thumb + flag, "x" + thumb, "x", "" } },
        { "Thai with its marks", thaiHere + thaiThis, { thaiHere, "" } },
        { "a combining accent", "caf" + acuteE + acuteE, { "caf" + acuteE, "caf", "ca", "c", "" } },
        { "CR LF is one", "a\r\n", { "a", "" } },
        { "CJK and Latin", "你好ab", { "你好a", "你好", "你", "" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(name->typeText(c.typed));
        note->setText(c.typed);
        ASSERT_TRUE(note->focus());
        for (const std::string& expected : c.after) {
            EXPECT_TRUE(name->deleteBackward());
            EXPECT_EQ(name->text(), expected) << "field";
            EXPECT_TRUE(note->deleteBackward());
            EXPECT_EQ(note->text(), expected) << "text view";
        }
        EXPECT_FALSE(name->deleteBackward()) << "nothing left";
    }

    // Before a caret inside the text the same unit goes, and the caret
    // stands where it began.
    note->setText("a" + family + "b");
    note->setSelectedRange({ 9, 0 });
    EXPECT_TRUE(note->deleteBackward());
    EXPECT_EQ(note->text(), "ab");
    EXPECT_EQ(note->selectedRange(), (NSRange { 1, 0 }));
}

// Presses of the delete key taken together are one edit: the delegate is
// asked once, with the UTF-16 range of every character they take, and the
// change is told once. A text view's selection goes with the first press.
TEST_F(TypingScreen, PressesOfTheDeleteKeyTakenTogetherAreOneEdit)
{
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // 8 units
    auto log = std::make_shared<EditLog>();
    name->setDelegate(log);
    int changed = 0;
    name->addTarget([&](UIControl&) { ++changed; }, UIControlEventEditingChanged);
    name->setText("ab\U0001F600" + family + "c");
    EXPECT_TRUE(name->deleteBackward(3));
    EXPECT_EQ(name->text(), "ab");
    EXPECT_TRUE(name->insertText("\U0001F600"));
    EXPECT_TRUE(name->deleteBackward(9)) << "more presses than characters take them all";
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(name->deleteBackward(2)) << "nothing left";
    EXPECT_EQ(log->edits, (std::vector<std::string> { "2,11 -> ", "2,0 -> \U0001F600", "0,4 -> " }));
    EXPECT_EQ(changed, 3);

    auto noteLog = std::make_shared<EditLog>();
    note->setDelegate(noteLog);
    note->setText("ab" + family + "cd");
    note->setSelectedRange({ 10, 1 });
    EXPECT_TRUE(note->deleteBackward(3));
    EXPECT_EQ(note->text(), "ad");
    EXPECT_EQ(note->selectedRange(), (NSRange { 1, 0 }));
    EXPECT_EQ(noteLog->edits, (std::vector<std::string> { "1,10 -> " }));
    EXPECT_EQ(noteLog->changes, 1);
}

// The terminal's held delete key: one edit, unless the delegate refuses
// it. One that answers each press with a text of its own (digits grouped
// in twos) is then given the presses one by one on the text as it was, so
// each press takes one digit as the person pressing it sees.
TEST_F(TypingScreen, HeldDeleteIsOneEditUnlessTheDelegateAnswersEachPress)
{
    struct Grouping : UITextFieldDelegate {
        int asked = 0;
        bool textFieldShouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& text) override
        {
            ++asked;
            std::string digits = field.text().substr(0, range.location) + text + field.text().substr(range.end());
            std::erase(digits, ' ');
            std::string grouped;
            for (size_t at = 0; at < digits.size(); ++at)
                grouped += (at > 0 && at % 2 == 0 ? " " : "") + digits.substr(at, 1);
            field.setText(grouped);
            return false;
        }
    };
    auto grouping = std::make_shared<Grouping>();
    name->setDelegate(grouping);
    name->setText("12 34 5");
    EXPECT_EQ(deleteBackwardIn(name, 2), "12 3") << "one edit of \" 5\" would have left \"12 34\"";
    EXPECT_EQ(grouping->asked, 3) << "the refused edit, then a press at a time";

    auto log = std::make_shared<EditLog>();
    name->setDelegate(log);
    int changed = 0;
    name->addTarget([&](UIControl&) { ++changed; }, UIControlEventEditingChanged);
    name->setText(std::string(1000, 'a'));
    EXPECT_EQ(deleteBackwardIn(name, 10), std::string(990, 'a'));
    EXPECT_EQ(deleteBackwardIn(name, std::nullopt), "");
    EXPECT_EQ(log->edits, (std::vector<std::string> { "990,10 -> ", "0,990 -> " }));
    EXPECT_EQ(changed, 2);

    // A delegate that refuses every edit leaves the text as it was.
    log->allow = false;
    name->setText("keep");
    EXPECT_EQ(deleteBackwardIn(name, std::nullopt), "keep");
}

// A NUL typed or pasted among the text is dropped: the text around it, which
// is what the person sees, is kept whole rather than ended there later.
TEST_F(TypingScreen, ANulAmongTypedTextIsDroppedAndTheRestKept)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> type;
        std::function<std::string()> text;
    };
    const Case cases[] = {
        { "field", [&](const std::string& typed) { return name->typeText(typed); }, [&] { return name->text(); } },
        { "text view", [&](const std::string& typed) {
             note->setText("");
             return note->insertText(typed);
         },
            [&] { return note->text(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.type("明天\0记得带水杯\0"s));
        EXPECT_EQ(c.text(), "明天记得带水杯");
    }
}

TEST_F(TypingScreen, TextViewReadsItsDelegateOnEveryEdit)
{
    struct Switching : UITextView {
        using UITextView::UITextView;
        std::shared_ptr<EditLog> current = std::make_shared<EditLog>();
        std::shared_ptr<UITextViewDelegate> delegate() const override { return current; }
    };
    auto view = UIView::make<Switching>(CGRect(0, 300, 100, 50));
    window->addSubview(view);
    auto first = view->current;
    EXPECT_TRUE(view->insertText("a"));
    auto second = std::make_shared<EditLog>();
    view->current = second;
    EXPECT_TRUE(view->insertText("b"));
    EXPECT_EQ(first->edits, (std::vector<std::string> { "0,0 -> a" }));
    EXPECT_EQ(second->edits, (std::vector<std::string> { "1,0 -> b" }));
    EXPECT_EQ(second->changes, 1);
}

TEST_F(TypingScreen, FieldClearButtonAndDriverTyping)
{
    struct Case {
        UITextFieldViewMode mode;
        bool editing;
        bool shown;
    };
    const Case cases[] = {
        { UITextFieldViewMode::Never, true, false },
        { UITextFieldViewMode::WhileEditing, true, true },
        { UITextFieldViewMode::WhileEditing, false, false },
        { UITextFieldViewMode::UnlessEditing, false, true },
        { UITextFieldViewMode::Always, false, true },
    };
    for (const auto& c : cases) {
        phone->setText("138");
        phone->setClearButtonMode(c.mode);
        if (c.editing)
            phone->becomeFirstResponder();
        else
            phone->resignFirstResponder();
        EXPECT_EQ(phone->isClearButtonShown(), c.shown) << int(c.mode) << c.editing;
    }
    int changed = 0;
    phone->addTarget([&](UIControl&) { ++changed; }, UIControlEventEditingChanged);
    EXPECT_TRUE(phone->tapClearButton());
    EXPECT_EQ(phone->text(), "");
    EXPECT_EQ(changed, 1);

    window->endEditing(true);
    EXPECT_FALSE(typeText("x")) << "nothing has the focus";
    ASSERT_TRUE(note->focus());
    EXPECT_TRUE(typeText("line"));
    EXPECT_TRUE(pressReturnKey());
    EXPECT_EQ(note->text(), "line\n");
    EXPECT_TRUE(phone->typeText(""));
    EXPECT_TRUE(typeText("12"));
    EXPECT_EQ(phone->text(), "12");
    EXPECT_EQ(changed, 3);
}

// The right view is the field's own subview at its right end, centred on its
// height, and shown per its mode as the field takes and leaves the focus.
TEST_F(TypingScreen, FieldRightViewSitsAtItsRightEndPerItsMode)
{
    auto button = UIView::make<UIButton>(CGRect(0, 0, 80, 20));
    phone->setRightView(button);
    EXPECT_EQ(button->superview(), phone);
    struct Case {
        UITextFieldViewMode mode;
        bool editing;
        bool shown;
    };
    const Case cases[] = {
        { UITextFieldViewMode::Never, false, false },
        { UITextFieldViewMode::WhileEditing, true, true },
        { UITextFieldViewMode::WhileEditing, false, false },
        { UITextFieldViewMode::UnlessEditing, true, false },
        { UITextFieldViewMode::UnlessEditing, false, true },
        { UITextFieldViewMode::Always, true, true },
        { UITextFieldViewMode::Always, false, true },
    };
    for (const auto& c : cases) {
        phone->setRightViewMode(c.mode);
        if (c.editing)
            ASSERT_TRUE(phone->typeText(""));
        else
            window->endEditing(true);
        window->layoutIfNeeded();
        EXPECT_EQ(!button->isHidden(), c.shown) << int(c.mode) << c.editing;
        EXPECT_EQ(button->frame(), CGRect(220, 5, 80, 20));
    }
    // A right view moved elsewhere by its screen stays where it was put.
    auto holder = UIView::make<UIView>(CGRect(0, 0, 100, 40));
    holder->addSubview(button);
    phone->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(button->superview(), holder);
    phone->setRightView(nullptr);
    EXPECT_EQ(button->superview(), holder);
}

// The growing input makes its inner text view in its constructor: once the
// input is on screen, the inner view is part of the window's tree, so ending
// the window's editing reaches what is typed in it.
TEST_F(TypingScreen, EndingEditingReachesTheTextOfAGrowingInput)
{
    auto input = UIView::make<GrowingTextView>(CGRect(5, 5, 100, 34));
    window->addSubview(input);
    auto field = input->internalTextView();
    EXPECT_EQ(field->superview(), input);
    EXPECT_TRUE(field->isDescendantOfView(*window));
    ASSERT_TRUE(field->focus());
    EXPECT_TRUE(field->insertText("你好"));
    window->endEditing(true);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(UIKeyboard::isVisible());
}

TEST_F(TypingScreen, GrowingInputReportsHeightsAndLeavesReturnToItsDelegate)
{
    struct Bar : GrowingTextViewDelegate {
        std::vector<double> heights;
        int returns = 0;
        int changes = 0;
        void growingTextViewWillChangeHeight(GrowingTextView&, double h) override { heights.push_back(h); }
        GrowingTextViewReturn growingTextViewShouldReturn(GrowingTextView&) override
        {
            ++returns;
            return GrowingTextViewReturn::KeepEditing;
        }
        void growingTextViewDidChange(GrowingTextView&) override { ++changes; }
    };
    auto input = UIView::make<GrowingTextView>(CGRect(5, 5, 100, 34));
    auto bar = std::make_shared<Bar>();
    input->setDelegate(bar);
    input->setFont(UIFont::systemFontOfSize(15)); // lines of 18 points, 8 above and below
    input->setMaxHeight(80);
    input->setPlaceholder("回复 Lee:");
    window->addSubview(input);
    EXPECT_TRUE(input->isPlaceholderShown());
    EXPECT_EQ(input->displayedText(), "回复 Lee:");
    EXPECT_DOUBLE_EQ(input->minHeight(), 34);

    auto field = input->internalTextView();
    EXPECT_TRUE(field->insertText("一二三四五六"));  // 6 x 15 = 90: one line
    EXPECT_TRUE(field->insertText("七八"));          // 120: two lines
    EXPECT_TRUE(field->insertText("九十一二三四五六七八")); // 270: three lines → 70
    EXPECT_TRUE(field->insertText("九十一二三四五六七八")); // four lines would be 88: capped at 80
    EXPECT_EQ(bar->heights, (std::vector<double> { 52, 70, 80 }));
    EXPECT_DOUBLE_EQ(input->frame().height(), 80);
    EXPECT_TRUE(field->isScrollEnabled()) << "past the maximum it scrolls inside";

    EXPECT_FALSE(pressReturnKey()) << "Return is refused as text";
    EXPECT_EQ(bar->returns, 1);
    EXPECT_EQ(input->text().find('\n'), std::string::npos);

    input->setText("");
    EXPECT_EQ(bar->heights.back(), 34);
    EXPECT_TRUE(input->isPlaceholderShown());
    EXPECT_EQ(bar->changes, 5);
}

TEST_F(TypingScreen, GrowingInputsReturnAsTheirDelegateAnswers)
{
    struct Bar : GrowingTextViewDelegate {
        GrowingTextViewReturn answer = GrowingTextViewReturn::InsertLineBreak;
        GrowingTextViewReturn growingTextViewShouldReturn(GrowingTextView&) override { return answer; }
    };
    struct Case {
        GrowingTextViewReturn answer;
        std::string text;
        bool editing;
    };
    for (const auto& [answer, text, editing] : std::vector<Case> {
             { GrowingTextViewReturn::InsertLineBreak, "你好\n", true },
             { GrowingTextViewReturn::KeepEditing, "你好", true },
             { GrowingTextViewReturn::EndEditing, "你好", false },
         }) {
        SCOPED_TRACE(text + (editing ? " editing" : ""));
        auto input = UIView::make<GrowingTextView>(CGRect(5, 5, 100, 34));
        auto bar = std::make_shared<Bar>();
        bar->answer = answer;
        input->setDelegate(bar);
        window->addSubview(input);
        ASSERT_TRUE(input->internalTextView()->insertText("你好"));
        pressReturnKey();
        EXPECT_EQ(input->text(), text);
        EXPECT_EQ(input->internalTextView()->isFirstResponder(), editing);
        EXPECT_EQ(UIKeyboard::isVisible(), editing);
        window->endEditing(true);
        input->removeFromSuperview();
    }
}
