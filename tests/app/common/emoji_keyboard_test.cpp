/*
 * Checks the emoji keyboard from its paging up to its use in the comment bar. Most tests build a
 * view from a small made-up dictionary, move it by category, page or tap, and read the outcome
 * from the page buttons, the page control, the scroll offset or a delegate that records its calls.
 * The last two use the real list from the resources folder: one loads it directly, the other
 * reaches it through the bar of a signed-in user. That last test also changes settings shared by
 * the process and has to put them back in order.
 */
#include "app/common/emoji/emoji_keyboard.h"

#include "app/common/comment_bar/comment_tool_view.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "platform/ui/text_view.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Each element ends in its own index, so a title or a delegate event shows which emoji it was: a
// prefix of "p" and a count of 3 give p0, p1 and p2, and a count of 0 gives an empty list.
std::vector<std::string> emojiRun(const std::string& prefix, int count)
{
    std::vector<std::string> run;
    for (int i = 0; i < count; ++i)
        run.push_back(prefix + std::to_string(i));
    return run;
}

// Writes the calls down as they come, an emoji as its own text, so one comparison covers both
// which calls were made and their order.
struct RecordingEmojiDelegate : EmojiInputViewDelegate {
    std::vector<std::string> events;
    void sendEmojiMessage() override { events.push_back("send"); }
    void deleteEmoji() override { events.push_back("delete"); }
    void setEmojiFromEmojiInputView(const std::string& emoji) override { events.push_back(emoji); }
};

// Goes up four levels from this source file, out of common, app and tests, to the folder that
// holds resources. Moving the file to another depth changes where that ends.
std::filesystem::path emojiSourceResources()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "resources";
}

// The order of the subviews is kept, and the tests lean on it: the front button is the page's
// first emoji and the back one the delete key.
std::vector<std::shared_ptr<UIButton>> emojiPageButtons(const EmojiImagePageView& page)
{
    std::vector<std::shared_ptr<UIButton>> buttons;
    for (const auto& view : page.subviews())
        if (auto button = std::dynamic_pointer_cast<UIButton>(view))
            buttons.push_back(button);
    return buttons;
}

struct EmojiKeyboardTest : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = VirtualClock::install();
    // Owned by the fixture, so it lives through the test whatever hold the view has on it.
    std::shared_ptr<RecordingEmojiDelegate> delegate = std::make_shared<RecordingEmojiDelegate>();

    void TearDown() override { RunLoop::main().setClock(nullptr); }

    std::shared_ptr<EmojiInputView> keyboard(EmojisDictionary emojis)
    {
        auto view = EmojiInputView::initWithEmojis(std::move(emojis));
        view->changeEmojiCategoryByIndex(0);
        view->setDelegate(delegate);
        return view;
    }
};

}

TEST_F(EmojiKeyboardTest, PagesHoldTwentyEmojiAndEndWithTheDeleteKey)
{
    struct Case {
        const char* name;
        int count;
        int64_t pages;
        // Emoji on the last page, and the delete key's cell index there.
        size_t lastPageEmoji;
    };
    // The page count is the emoji count over 20, rounded up. 45 leaves 45 - 40 = 5 for the third
    // page, while 40 fills its second page and needs no third.
    const Case cases[] = {
        { "45 emoji", 45, 3, 5 },
        { "exactly 40", 40, 2, 20 },
        { "one", 1, 1, 1 },
        { "none", 0, 0, 0 },
    };
    for (const auto& c : cases) {
        auto view = keyboard({ { "People", emojiRun("p", c.count) } });
        ASSERT_EQ(view->pageCount(), c.pages) << c.name;
        EXPECT_EQ(view->pageControl()->numberOfPages(), c.pages) << c.name;
        EXPECT_DOUBLE_EQ(view->scrollView()->contentSize().width, 320.0 * static_cast<double>(c.pages)) << c.name;
        if (c.pages == 0)
            continue;
        // Page 0 and its neighbour come into view together.
        view->loadScrollViewWithPage(c.pages - 1);
        auto last = view->pageView(c.pages - 1);
        ASSERT_TRUE(last) << c.name;
        auto buttons = emojiPageButtons(*last);
        ASSERT_EQ(buttons.size(), c.lastPageEmoji + 1) << c.name;
        EXPECT_EQ(buttons.back()->accessibilityIdentifier(), EmojiImagePageView::kDeleteIdentifier) << c.name;
        // The delete key sits in the cell right after the last emoji.
        const size_t cell = c.lastPageEmoji;
        // A page is a grid of 7 columns, 0.13125 * 320 = 42 points apart. After 20 emoji the
        // delete key is in cell 20, column 6 of row 2, at x = 13 + 252 = 265 and y = 5 + 84 = 89.
        // After 5 it is still in the first row, at x = 223.
        EXPECT_DOUBLE_EQ(buttons.back()->frame().origin.x, 13 + static_cast<double>(cell % 7) * 0.13125 * 320) << c.name;
        EXPECT_DOUBLE_EQ(buttons.back()->frame().origin.y, 5 + 42.0 * static_cast<double>(cell / 7)) << c.name;
        EXPECT_EQ(buttons.front()->currentTitle(), "p" + std::to_string(20 * (c.pages - 1))) << c.name;
    }
}

TEST_F(EmojiKeyboardTest, TappingAnEmojiSendsItsElementOfTheCategoryAndDeleteAndSendReachTheDelegate)
{
    auto view = keyboard({ { "People", emojiRun("p", 3) }, { "Objects", emojiRun("o", 45) } });
    view->changeEmojiCategoryByIndex(1);
    view->loadScrollViewWithPage(1);
    auto second = emojiPageButtons(*view->pageView(1));
    // Index 23: the second page's first row, fourth cell.
    auto button = second[3];
    // The tag counts through the whole category, not the page: 20 on the first page, then 3.
    // People has only three emoji, so o23 below can come from Objects alone.
    EXPECT_EQ(button->tag(), 23);
    EXPECT_DOUBLE_EQ(button->frame().origin.y, 5);
    ASSERT_TRUE(button->tap());
    ASSERT_TRUE(second.back()->tap());
    ASSERT_TRUE(view->sendButton()->tap());
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "o23", "delete", "send" }));
}

TEST_F(EmojiKeyboardTest, CategoryButtonsSwitchOnlyToAnotherCategoryFromTheFirstPage)
{
    auto view = keyboard({ { "People", emojiRun("p", 60) }, { "Nature", emojiRun("n", 30) } });
    // One page is 320 points wide, so this shows page 1. Starting away from page 0 makes a reload
    // visible, as a switch of category goes back to the start.
    view->scrollView()->setContentOffset({ 320, 0 });
    EXPECT_EQ(view->pageControl()->currentPage(), 1);

    ASSERT_TRUE(view->categoryButtons()[0]->tap());
    EXPECT_EQ(view->pageControl()->currentPage(), 1) << "the shown category's button changes nothing";

    // A button's index is its category's fixed place, not the entry's place in the dictionary:
    // Nature is the second entry here but belongs to button 2. Its 30 emoji take two pages.
    ASSERT_TRUE(view->categoryButtons()[2]->tap());
    EXPECT_EQ(view->currentCategory(), 2);
    EXPECT_TRUE(view->categoryButtons()[2]->isSelected());
    EXPECT_FALSE(view->categoryButtons()[0]->isSelected());
    EXPECT_EQ(view->pageCount(), 2);
    EXPECT_EQ(view->pageControl()->currentPage(), 0);
    EXPECT_DOUBLE_EQ(view->scrollView()->contentOffset().x, 0);

    // A key missing from the list shows no pages.
    ASSERT_TRUE(view->categoryButtons()[4]->tap());
    EXPECT_EQ(view->pageCount(), 0);
    EXPECT_EQ(view->pageControl()->numberOfPages(), 0);
    EXPECT_TRUE(view->scrollView()->subviews().empty());
}

TEST_F(EmojiKeyboardTest, ThePageControlScrollsToItsPageAndKeepsShowingItDuringTheAnimation)
{
    auto view = keyboard({ { "People", emojiRun("p", 70) } });
    // Page 2 is no neighbour of page 0, where the view opens, so finding it built shows that the
    // tap loaded the pages around page 1.
    ASSERT_TRUE(view->pageControl()->tap());
    EXPECT_EQ(view->pageControl()->currentPage(), 1);
    EXPECT_TRUE(view->pageView(2)) << "the chosen page's neighbours are built too";
    // The scroll to 320 is still under way here, and the offsets it passes through must not set
    // the control back to page 0.
    clock->advance(std::chrono::milliseconds(50));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->pageControl()->currentPage(), 1);
    view->scrollView()->waitForScrollingToEnd();
    EXPECT_DOUBLE_EQ(view->scrollView()->contentOffset().x, 320);
    EXPECT_EQ(view->pageControl()->currentPage(), 1);
}

TEST(EmojisListResource, TheGeneratedListHasFiveFilledCategoriesAndBadFilesGiveNothing)
{
    const auto resource = emojiSourceResources() / "EmojisList.plist";
    auto emojis = loadEmojisList(resource);
    for (int i = 0; i < EmojiInputView::kCategoryCount; ++i)
        EXPECT_GT(emojis[EmojiInputView::categoryKey(i)].size(), 100u) << EmojiInputView::categoryKey(i);
    EXPECT_FALSE(emojis["People_5"].empty());

    EXPECT_TRUE(loadEmojisList("/nonexistent/EmojisList.plist").empty());
    const auto bad = testScratchFolder() / "chat2_bad_emojis.plist";
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // it is read.
    std::ofstream(bad) << "not a property list";
    EXPECT_TRUE(loadEmojisList(bad).empty());
    std::filesystem::remove(bad);
}

TEST_F(EmojiKeyboardTest, TheCommentBarGetsTheKeyboardAndItsEmojiGoIntoTheBarsText)
{
    // Signing in starts background work; run it on the test's own loop.
    setDispatchMode(DispatchMode::Deterministic);
    // Set before the bar is made, as the keyboard it brings up takes its list from this folder.
    Settings::shared().set("resourcesDirectory", emojiSourceResources().string());
    UIKeyboard::reset();
    auto window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    auto root = std::make_shared<UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // A guest's bar takes no text; the bar is a signed-in user's.
    auto account = std::make_shared<AccountInfo>();
    account->loginInfo = std::make_shared<LoginResultInfo>();
    account->loginInfo->userId = 500;
    account->loginInfo->isLogined = 1;
    CloudManager::sharedInstance().setCurrentAccount(account);
    auto bar = CommentToolView::initWithFrame({ 0, 500, 320, 44 });
    root->view()->addSubview(bar);
    bar->changeKeyBoard();
    auto input = bar->GrowingTextView()->internalTextView();
    auto keyboard = std::dynamic_pointer_cast<EmojiInputView>(input->inputView());
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->currentCategory(), 0);
    ASSERT_GE(keyboard->emojiCodeArray().size(), 2u) << "the list is read from the resources folder";
    keyboard->selectedEmojiatIndex(0);
    keyboard->selectedEmojiatIndex(1);
    // Two emoji go in and one delete takes out the whole last one, however many bytes it has,
    // which leaves the first.
    keyboard->deleteEmoji();
    EXPECT_EQ(input->text(), keyboard->emojiCodeArray()[0]);
    window->setRootViewController(nullptr);
    CloudManager::sharedInstance().setCurrentAccount(nullptr);
    UIApplication::sharedApplication().reset();
    // Remaining work is finished while dispatch is still deterministic and the folder setting
    // still in place; only then are both put back.
    ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(20)));
    setDispatchMode(DispatchMode::Threaded);
    Settings::shared().reset();
}
