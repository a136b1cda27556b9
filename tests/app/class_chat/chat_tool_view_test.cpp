// The chat's input bar on its own: the voice and emoji toggles with their
// keyboards and pictures, the send and trim rules of the text, the text's
// growth, the talk button's events and the switched-off bar.
#include "app/features/class_chat/chat_tool_view.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include "support/overlong_characters.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

// Drives a ChatToolView on its own, in a real window but with no chat screen behind it. SetUp
// places the bar near the foot of a bare screen and hooks its callbacks: sent text collects in
// `sent`, and the other callbacks leave their names in `events` in the order they fire. The tests
// act through the bar's buttons, its text view or its public methods and then compare those lists
// and the state of the views. Dispatch mode, keyboard, alerts and the main run loop's clock are
// shared by the process, so SetUp and TearDown must bring them to a known state around each test.
class ChatToolViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests here neither run the loop nor move the clock, so whatever they check must have
        // happened by the time the tap or call returns. The mode is set before the bar is created
        // so that it holds from the bar's first action.
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        platform::UIKeyboard::reset();
        platform::AlertCenter::shared().clearHistory();
        auto screen = std::make_shared<platform::UIViewController>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        bar = ChatToolView::create(platform::CGRect(0, 460, 320, ChatToolView::kHeight));
        screen->view()->addSubview(bar);
        bar->sendTextMsgCallBack = [this](const std::string& text) { sent.push_back(text); };
        // Each pair points at one of the bar's own callback members, so assigning through `hook`
        // sets it on the bar. The name is captured by value because the loop variable is gone when
        // the callback runs.
        for (auto [hook, name] : { std::pair { &bar->startRecordCallBack, "start" }, std::pair { &bar->pauseRecordCallBack, "pause" },
                                   std::pair { &bar->resumeRecordCallBack, "resume" }, std::pair { &bar->cancelRecordCallBack, "cancel" },
                                   std::pair { &bar->stopRecordCallBack, "stop" }, std::pair { &bar->selectPictureCallBack, "picture" },
                                   std::pair { &bar->textViewChangeHeightCallBack, "height" } })
            *hook = [this, name] { events.push_back(name); };
        // This callback carries the new mode, so it cannot share the loop above; the two modes are
        // recorded under two names.
        bar->switchVoiceCallBack = [this](bool voice) { events.push_back(voice ? "voice on" : "voice off"); };
        // LaysOutItsFiveViews reads frames straight away, so pending layout is finished here.
        window->layoutIfNeeded();
    }

    void TearDown() override
    {
        platform::UIKeyboard::reset();
        window->setRootViewController(nullptr);
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        // The main run loop outlives the fixture. Left with the virtual clock, it would hand later
        // tests a time that nobody advances.
        platform::RunLoop::main().setClock(nullptr);
    }

    std::string imageOf(const std::shared_ptr<platform::UIButton>& button) const
    {
        // A button without an image gives an empty name, so a comparison fails with a readable
        // message where a null image would crash.
        auto image = button->imageForState(platform::UIControlStateNormal);
        return image ? image->name : "";
    }
    bool emojiKeyboardShown() const
    {
        // Both keyboards need the text view to have focus; what tells them apart is inputView, set
        // for the emoji keyboard and null for the system's. With no focus both helpers are false,
        // so one is not the negation of the other.
        auto inner = bar->GrowingTextView()->internalTextView();
        return inner->isFirstResponder() && inner->inputView() != nullptr;
    }
    bool systemKeyboardShown() const
    {
        auto inner = bar->GrowingTextView()->internalTextView();
        return inner->isFirstResponder() && inner->inputView() == nullptr;
    }

    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<ChatToolView> bar;
    std::vector<std::string> sent;
    std::vector<std::string> events;
};

TEST_F(ChatToolViewTest, LaysOutItsFiveViews)
{
    // Neighbours stand 5 apart: 5 + 35 + 5 = 45 for the text, 45 + 190 + 5 = 240 for the emoji
    // toggle, 240 + 35 + 5 = 280 for the picture button, which ends at 315 of the 320 wide bar.
    EXPECT_EQ(bar->voiceBtn()->frame(), platform::CGRect(5, 4, 35, 35));
    EXPECT_EQ(bar->GrowingTextView()->frame(), platform::CGRect(45, 5, 190, 34));
    EXPECT_EQ(bar->EmotionBtn()->frame(), platform::CGRect(240, 4, 35, 35));
    EXPECT_EQ(bar->selectPicBtn()->frame(), platform::CGRect(280, 4, 35, 35));
    // The talk button has the text's x, y and width because the two take turns in the same place;
    // at the start the text has it.
    EXPECT_EQ(bar->startRecordBtn()->frame(), platform::CGRect(45, 5, 190, 35));
    EXPECT_TRUE(bar->startRecordBtn()->isHidden());
    EXPECT_EQ(bar->GrowingTextView()->placeholder(), "说两句?");
    EXPECT_EQ(bar->GrowingTextView()->maxHeight(), 100);
    EXPECT_EQ(bar->GrowingTextView()->internalTextView()->returnKeyType(), platform::UIReturnKeyType::Send);
    EXPECT_EQ(imageOf(bar->voiceBtn()), "chat_input_type_voice");
    EXPECT_EQ(imageOf(bar->EmotionBtn()), "ToolViewEmotion");
    EXPECT_EQ(imageOf(bar->selectPicBtn()), "chat_input_type_add");
}

TEST_F(ChatToolViewTest, TogglesMoveBetweenTheThreeInputStates)
{
    // Voice mode: the talk button in the text's place, no keyboard.
    ASSERT_TRUE(bar->voiceBtn()->tap());
    EXPECT_TRUE(bar->usingVoice());
    EXPECT_TRUE(bar->GrowingTextView()->isHidden());
    EXPECT_FALSE(bar->startRecordBtn()->isHidden());
    EXPECT_EQ(imageOf(bar->voiceBtn()), "chat_input_type_text");
    EXPECT_FALSE(bar->GrowingTextView()->internalTextView()->isFirstResponder());
    // Back: the system keyboard.
    ASSERT_TRUE(bar->voiceBtn()->tap());
    EXPECT_FALSE(bar->usingVoice());
    EXPECT_TRUE(systemKeyboardShown());
    EXPECT_EQ(imageOf(bar->voiceBtn()), "chat_input_type_voice");
    // One report for each tap on the voice toggle, in order, and nothing else: neither change of
    // mode may also report a height or a recording.
    EXPECT_EQ(events, (std::vector<std::string> { "voice on", "voice off" }));

    // Emoji keyboard on; voice; one tap on the emoji toggle shows it again.
    ASSERT_TRUE(bar->EmotionBtn()->tap());
    EXPECT_TRUE(emojiKeyboardShown());
    EXPECT_EQ(imageOf(bar->EmotionBtn()), "chat_input_type_text");
    ASSERT_TRUE(bar->voiceBtn()->tap());
    // Voice mode must drop the emoji state as well as the keyboard. If the flag stayed set, the
    // next tap on the emoji toggle would count as switching off and bring up the system keyboard.
    EXPECT_FALSE(bar->switchEmotion());
    EXPECT_EQ(imageOf(bar->EmotionBtn()), "ToolViewEmotion");
    ASSERT_TRUE(bar->EmotionBtn()->tap());
    EXPECT_FALSE(bar->usingVoice());
    EXPECT_TRUE(emojiKeyboardShown());
    // Emoji off: the system keyboard.
    ASSERT_TRUE(bar->EmotionBtn()->tap());
    EXPECT_TRUE(systemKeyboardShown());

    // Emoji on, then voice twice: text with the system keyboard.
    ASSERT_TRUE(bar->EmotionBtn()->tap());
    ASSERT_TRUE(bar->voiceBtn()->tap());
    ASSERT_TRUE(bar->voiceBtn()->tap());
    EXPECT_TRUE(systemKeyboardShown());
    EXPECT_EQ(imageOf(bar->EmotionBtn()), "ToolViewEmotion");

    // The picture button dismisses the keyboard first.
    events.clear();
    ASSERT_TRUE(bar->selectPicBtn()->tap());
    EXPECT_FALSE(bar->GrowingTextView()->internalTextView()->isFirstResponder());
    EXPECT_EQ(events, (std::vector<std::string> { "picture" }));
}

TEST_F(ChatToolViewTest, SendAndTrimRules)
{
    auto input = bar->GrowingTextView();
    // The member `sent` is what a case expects; the plain `sent` in the loop is the fixture's list
    // of what the bar handed over.
    struct Case {
        const char* name;
        std::string typed;
        std::vector<std::string> sent;
        bool blankAlert;
    };
    // Being blank is judged on the whole text, but what goes out is never trimmed: the first case
    // arrives with both its leading spaces and its tab. A line break counts as content, while
    // characters that draw nothing do not.
    const Case cases[] = {
        { "a word among spaces goes as typed", "  你好 \t", { "  你好 \t" }, false },
        { "only spaces", "    ", {}, true },
        { "a line break is content", "\n\n", { "\n\n" }, false },
        { "ideographic spaces", "\u3000 \u3000\t", {}, true },
        { "a word among ideographic spaces goes as typed", "\u3000你好\u3000", { "\u3000你好\u3000" }, false },
        { "characters that show nothing", "\u200B\u3164\u00AD", {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        input->setText(c.typed);
        bar->sendCurrentText();
        EXPECT_EQ(sent, c.sent);
        // Casting a null alert gives null again, so this reads the same whether or not anything is
        // on screen.
        auto alert = std::dynamic_pointer_cast<platform::UIAlertView>(platform::AlertCenter::shared().topAlert());
        EXPECT_EQ(alert != nullptr, c.blankAlert);
        if (alert) {
            EXPECT_EQ(alert->message(), "不能发送空白消息");
            // The alert is answered within its own case; left open, it would still be the top
            // alert when the next case expects none.
            platform::AlertCenter::shared().answer("确定");
        }
        // The field empties in both outcomes, for refused blank text as for sent text.
        EXPECT_EQ(input->text(), "");
    }

    // Return sends and never enters the text.
    ASSERT_TRUE(input->internalTextView()->focus());
    ASSERT_TRUE(platform::typeText("明天见"));
    platform::pressReturnKey();
    EXPECT_EQ(sent.back(), "明天见");
    EXPECT_EQ(input->text(), "");
    // The emoji keyboard's send acts as Return.
    bar->setEmojiFromEmojiInputView("😀");
    bar->setEmojiFromEmojiInputView("🌸");
    // Takes away the second emoji only, so the send below has the first one left to deliver.
    bar->deleteEmoji();
    bar->sendEmojiMessage();
    EXPECT_EQ(sent.back(), "😀") << "the delete key takes the whole emoji";
}

// The emoji keyboard's delete takes back what the delete key does: one
// character as a person sees it, so a family or a flag never comes apart.
TEST_F(ChatToolViewTest, TheEmojiKeyboardsDeleteTakesBackWholeCharacters)
{
    auto inner = bar->GrowingTextView()->internalTextView();
    ASSERT_TRUE(inner->focus());
    ASSERT_TRUE(platform::typeText("x👍🏽🇨🇳1️⃣👨‍👩‍👧"));
    // The text after each delete, working from the end: the family joined from three people, the
    // keycap, the flag made of two code points, the hand with its skin tone, and last the plain
    // letter.
    const char* after[] = { "x👍🏽🇨🇳1️⃣", "x👍🏽🇨🇳", "x👍🏽", "x", "" };
    for (const char* expected : after) {
        bar->deleteEmoji();
        EXPECT_EQ(inner->text(), expected);
    }
    bar->setEmojiFromEmojiInputView("👨‍👩‍👧");
    bar->setEmojiFromEmojiInputView("👍🏽");
    bar->deleteEmoji();
    bar->sendEmojiMessage();
    EXPECT_EQ(sent.back(), "👨‍👩‍👧");
}

TEST_F(ChatToolViewTest, LongTextIsCutAfterTrimmingAndALoneLineBreakClears)
{
    auto input = bar->GrowingTextView();
    // 403 characters in all. Trimming belongs to the cut, so text within the limit keeps even its
    // trailing spaces.
    const std::string fourHundred = std::string(400, 'a') + "   ";
    input->setText(fourHundred);
    EXPECT_EQ(input->text(), fourHundred) << "not over 500: unchanged";

    input->setText("  " + std::string(600, 'b') + "  ");
    // The order matters: 604 characters are trimmed to 600 and then cut to 500. Cutting first
    // would keep the two leading spaces and leave only 498 letters.
    EXPECT_EQ(input->text(), std::string(500, 'b'));
    input->setText("\u3000 " + std::string(600, 'c') + "\u3000");
    EXPECT_EQ(input->text(), std::string(500, 'c')) << "the ideographic space is trimmed as a space is";

    // A cut never splits a character: 499 units and then an emoji of two.
    input->setText(std::string(499, 'c') + "😀" + "ddd");
    // 499 + 2 + 3 = 504 units is over the limit, and unit 500 falls inside the emoji, so the cut
    // moves back to 499.
    EXPECT_EQ(input->text(), std::string(499, 'c'));

    // A single line break set as the whole text clears the field, unlike the two line breaks that
    // SendAndTrimRules sends as content.
    input->setText("\n");
    EXPECT_EQ(input->text(), "");
}

// A first character longer than the whole limit is cut inside, its base
// and what fits of the rest kept: the bar is never emptied, and what is
// sent is what it shows, with no word of a blank message.
TEST_F(ChatToolViewTest, AFirstCharacterLongerThanTheLimitKeepsWhatFits)
{
    auto input = bar->GrowingTextView();
    for (const auto& c : overlongCharacters()) {
        SCOPED_TRACE(c.name);
        sent.clear();
        ASSERT_TRUE(input->internalTextView()->focus());
        // The text is typed here, not set, so the limit is checked on the path that keyboard input
        // takes.
        ASSERT_TRUE(platform::typeText(c.text));
        EXPECT_EQ(input->text(), c.within500);
        bar->sendCurrentText();
        EXPECT_EQ(sent, std::vector<std::string> { c.within500 });
        EXPECT_EQ(platform::AlertCenter::shared().topAlert(), nullptr) << "no word of a blank message";
        EXPECT_EQ(input->text(), "");
    }
}

TEST_F(ChatToolViewTest, TheBarGrowsUpwardsWithItsText)
{
    const double bottom = bar->frame().maxY();
    bar->GrowingTextView()->setText("第一行\n第二行\n第三行");
    EXPECT_GT(bar->frame().size.height, ChatToolView::kHeight);
    // The foot stays where it was while the height grows, so the top edge has to move up by the
    // same amount: 20 more in height would take y from 460 to 440.
    EXPECT_DOUBLE_EQ(bar->frame().maxY(), bottom);
    EXPECT_NE(std::find(events.begin(), events.end(), "height"), events.end());
    const double grown = bar->frame().size.height;
    // Voice mode takes the first frame; text mode the grown one again.
    bar->switchVoice();
    EXPECT_DOUBLE_EQ(bar->frame().size.height, ChatToolView::kHeight);
    bar->switchVoice();
    EXPECT_DOUBLE_EQ(bar->frame().size.height, grown);
}

TEST_F(ChatToolViewTest, TalkButtonEventsAndTheSwitchedOffBar)
{
    // The talk button is hidden until voice mode is on. The switch itself reports "voice on",
    // which is cleared so that the list holds only touches.
    bar->switchVoice();
    events.clear();
    auto talk = bar->startRecordBtn();
    talk->sendActionsForControlEvents(platform::UIControlEventTouchDown);
    EXPECT_EQ(talk->titleForState(talk->state()), "松开发送");
    // Each drag event outside reports a pause, repeated ones included, so a round gives pause,
    // pause, resume. The second round shows that resuming leaves the button ready to pause again.
    for (int round = 0; round < 2; ++round) {
        talk->sendActionsForControlEvents(platform::UIControlEventTouchDragOutside);
        talk->sendActionsForControlEvents(platform::UIControlEventTouchDragOutside);
        talk->sendActionsForControlEvents(platform::UIControlEventTouchDragInside);
    }
    talk->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(talk->titleForState(talk->state()), "按住说话");
    talk->sendActionsForControlEvents(platform::UIControlEventTouchDown);
    // Lifting outside and the touch cancel that follows give a single "cancel" between them, so a
    // recording is not given up twice.
    talk->sendActionsForControlEvents(platform::UIControlEventTouchUpOutside);
    talk->sendActionsForControlEvents(platform::UIControlEventTouchCancel);
    EXPECT_EQ(events, (std::vector<std::string> { "start", "pause", "pause", "resume", "pause", "pause", "resume", "stop", "start", "cancel" }));

    bar->setChatToolViewEnable(false);
    events.clear();
    // A switched-off button refuses the tap itself, which is why tap() returns false and no
    // callback is reached.
    for (const auto& button : { bar->voiceBtn(), bar->EmotionBtn(), bar->selectPicBtn(), bar->startRecordBtn() })
        EXPECT_FALSE(button->tap());
    EXPECT_FALSE(bar->GrowingTextView()->internalTextView()->isEditable());
    EXPECT_TRUE(events.empty());
}

}
}
