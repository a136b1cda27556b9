/*
 * Drives the comment bar the way a person would: typing, Return, button taps and answers to its
 * alert. Each test first sets the current account, because the bar reads the sign-in state when it
 * is made, then puts bars in a 320 by 568 window. What a bar sends lands in the fixture's list,
 * which the tests compare with the text and picture the bar keeps. The keyboard, account and
 * application are shared by the process, so the fixture resets them around each test.
 */
#include "app/common/comment_bar/comment_tool_view.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/text_range.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

struct SentComment {
    std::string text;
    UIImagePtr image;
};

struct CommentBarFixture : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    std::vector<SentComment> sent;

    void SetUp() override
    {
        UIKeyboard::reset();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        CloudManager::sharedInstance().setCurrentAccount(nullptr);
        UIApplication::sharedApplication().reset();
    }
    // Has to run before makeBar(): a bar made while a guest is the current account stays a guest
    // bar.
    static void signIn()
    {
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->userId = 500;
        account->loginInfo->isLogined = 1;
        CloudManager::sharedInstance().setCurrentAccount(account);
    }
    std::shared_ptr<CommentToolView> makeBar(bool picture = false)
    {
        // The bar starts at y = 568 - 44 - 64 = 460 and is 44 high, so its bottom edge is at 504.
        auto bar = CommentToolView::initWithFrame(CGRect(0, 568 - 44 - 64, 320, 44), picture);
        bar->sendMsgCallBack = [this](const std::string& text, const UIImagePtr& image) { sent.push_back({ text, image }); };
        root->view()->addSubview(bar);
        window->layoutIfNeeded();
        return bar;
    }
    static UITextView& input(const std::shared_ptr<CommentToolView>& bar) { return *bar->GrowingTextView()->internalTextView(); }
    // A lone line break is taken as the command to send: the bar acts on it and refuses the
    // insertion, so the result is false whether or not anything was sent.
    static bool pressReturn(const std::shared_ptr<CommentToolView>& bar) { return input(bar).insertText("\n"); }
};

}

TEST_F(CommentBarFixture, SendRulesKeepTheTextUntilTheScreenClearsIt)
{
    signIn();
    struct Case {
        const char* name;
        std::string typed;
        std::optional<std::string> sentText;
    };
    // The blank check looks past spaces, tabs, ideographic spaces and invisible characters, but
    // the text itself goes out as typed, outer spaces included. A line break counts as content,
    // and "  \n" can be inserted because it is not a lone line break.
    const Case cases[] = {
        { "a word between spaces goes untrimmed", "  好的 ", "  好的 " },
        { "line breaks are not blank", "  \n", "  \n" },
        { "a tab-only text is blank", "\t ", std::nullopt },
        { "nothing typed is blank", "", std::nullopt },
        { "ideographic spaces are blank", "\u3000\u3000", std::nullopt },
        { "characters that show nothing are blank", " \u2062\uFFA0\u200F", std::nullopt },
        { "a word between ideographic spaces goes untrimmed", "\u3000好的\u3000", "\u3000好的\u3000" },
    };
    for (const auto& c : cases) {
        sent.clear();
        auto bar = makeBar();
        if (!c.typed.empty()) {
            ASSERT_TRUE(input(bar).insertText(c.typed)) << c.name;
        }
        EXPECT_FALSE(pressReturn(bar)) << c.name << ": Return never puts a line break in";
        if (c.sentText) {
            ASSERT_EQ(sent.size(), 1u) << c.name;
            EXPECT_EQ(sent[0].text, *c.sentText) << c.name;
            EXPECT_FALSE(sent[0].image) << c.name;
            EXPECT_EQ(bar->GrowingTextView()->text(), c.typed) << c.name << ": kept until the request succeeds";
            bar->clearText();
            EXPECT_EQ(bar->GrowingTextView()->text(), "") << c.name;
            EXPECT_FALSE(AlertCenter::shared().topAlert()) << c.name;
        } else {
            EXPECT_TRUE(sent.empty()) << c.name;
            auto alert = std::dynamic_pointer_cast<UIAlertView>(AlertCenter::shared().topAlert());
            ASSERT_TRUE(alert) << c.name;
            EXPECT_EQ(alert->message(), "不能发送空白内容") << c.name;
            EXPECT_EQ(alert->buttonTitles(), std::vector<std::string> { "确定" }) << c.name;
            // Answering dismisses the alert, which empties the text and also leaves no alert
            // behind for the next case.
            EXPECT_TRUE(AlertCenter::shared().answer("确定")) << c.name;
            EXPECT_EQ(bar->GrowingTextView()->text(), "") << c.name << ": emptied when the alert is dismissed";
        }
        bar->removeFromSuperview();
    }
}

TEST_F(CommentBarFixture, APictureMayGoAloneOnlyWhereTheScreenAllowsIt)
{
    signIn();
    auto picture = UIImage::imageWithColor(UIColor::redColor(), { 10, 10 }, 1);
    auto bar = makeBar(true);
    // Without this flag a picture alone counts as blank, as the second bar shows.
    bar->isCanCommentEmpty = true;
    bar->setImg(picture);
    EXPECT_FALSE(pressReturn(bar));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "");
    EXPECT_EQ(sent[0].image, picture);

    auto strict = makeBar(true);
    strict->setImg(picture);
    EXPECT_FALSE(pressReturn(strict));
    // Still one: the picture alone was refused. Dismissing the alert leaves the picture in place,
    // and it goes out with the words typed next.
    EXPECT_EQ(sent.size(), 1u);
    ASSERT_TRUE(AlertCenter::shared().topAlert());
    EXPECT_TRUE(AlertCenter::shared().answer("确定"));
    ASSERT_TRUE(input(strict).insertText("看图"));
    EXPECT_FALSE(pressReturn(strict));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].image, picture);

    int picks = 0;
    std::vector<UIImagePtr> shown;
    strict->selectPictureCallBack = [&] { ++picks; };
    strict->showPictureCallBack = [&](const UIImagePtr& image) { shown.push_back(image); };
    // The picture button has two jobs: it shows the picture the bar holds, or asks for one when
    // there is none. The sent picture is still held here, so the first tap adds to shown and only
    // the second to picks.
    EXPECT_TRUE(strict->selectPicBtn()->tap());
    strict->setImg(nullptr);
    EXPECT_FALSE(strict->holdsPicture());
    EXPECT_TRUE(strict->selectPicBtn()->tap());
    EXPECT_EQ(shown, std::vector<UIImagePtr> { picture });
    EXPECT_EQ(picks, 1);
}

TEST_F(CommentBarFixture, TheEmojiKeyboardSendsButLeavesTheText)
{
    signIn();
    auto bar = makeBar();
    // A tap gives the text view the emoji panel as its input view, along with the focus. The
    // second tap below removes that input view, which brings back the standard keyboard without
    // losing the focus.
    EXPECT_TRUE(bar->EmotionBtn()->tap());
    EXPECT_TRUE(bar->isEmojiKeyboard());
    ASSERT_TRUE(bar->emojiInputView());
    EXPECT_EQ(input(bar).inputView(), bar->emojiInputView());
    EXPECT_EQ(bar->emojiInputView()->superview(), window) << "the emoji keyboard is up";
    EXPECT_TRUE(input(bar).isFirstResponder());
    bar->setEmojiFromEmojiInputView("😀");
    bar->setEmojiFromEmojiInputView("好");
    // Removes the last character, so only the first emoji is left to send.
    bar->deleteEmoji();
    bar->sendEmojiMessage();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "😀");
    EXPECT_EQ(bar->GrowingTextView()->text(), "😀");

    EXPECT_TRUE(bar->EmotionBtn()->tap());
    EXPECT_FALSE(bar->isEmojiKeyboard());
    EXPECT_FALSE(input(bar).inputView());
    EXPECT_TRUE(input(bar).isFirstResponder());
    EXPECT_FALSE(bar->becomeFirstResponder()) << "already has the focus";
}

TEST_F(CommentBarFixture, LongTextIsCutAtFiveHundredUnitsNeverInsideACharacter)
{
    signIn();
    struct Case {
        const char* name;
        std::string typed;
        std::string kept;
    };
    const std::string five(500, 'a');
    const std::string last499(499, 'b');
    // The limit counts UTF-16 units, and the emoji takes two. After 499 letters it would fill
    // units 500 and 501, so it is dropped whole and 499 remain; after 498 it ends exactly at 500
    // and only the "x" is cut.
    const Case cases[] = {
        { "501 letters", five + "c", five },
        { "an emoji across the cut", last499 + "😀", last499 },
        { "an emoji right before the cut", std::string(498, 'd') + "😀x", std::string(498, 'd') + "😀" },
        { "exactly 500", five, five },
    };
    for (const auto& c : cases) {
        auto bar = makeBar();
        bar->GrowingTextView()->setText(c.typed);
        EXPECT_EQ(bar->GrowingTextView()->text(), c.kept) << c.name;
        EXPECT_LE(utf16Length(bar->GrowingTextView()->text()), 500u) << c.name;
        bar->removeFromSuperview();
    }
    auto bar = makeBar();
    bar->GrowingTextView()->setText("\n");
    EXPECT_EQ(bar->GrowingTextView()->text(), "") << "a lone line break is emptied";
    bar->GrowingTextView()->setText(" 你好\t");
    // Unlike the text that is sent, this string comes with the outer space and tab removed.
    EXPECT_EQ(bar->haveWriteString(), "你好");
}

TEST_F(CommentBarFixture, GrowsUpwardKeepingItsBottomEdge)
{
    signIn();
    auto bar = makeBar();
    CGRect before = bar->frame();
    double inputBefore = bar->GrowingTextView()->frame().height();
    // 200 wide letters do not fit on one line of a 320 point bar, so the input has to grow. The
    // frames are read after a layout pass.
    ASSERT_TRUE(input(bar).insertText(std::string(200, 'w')));
    window->layoutIfNeeded();
    double grown = bar->GrowingTextView()->frame().height() - inputBefore;
    EXPECT_GT(grown, 0);
    // The top moves up by what the input gained, so the bottom stays at 504: with 20 points of
    // growth, y would be 440 and the height 64.
    EXPECT_DOUBLE_EQ(bar->frame().origin.y, before.origin.y - grown);
    EXPECT_DOUBLE_EQ(bar->frame().height(), before.height() + grown);
    EXPECT_DOUBLE_EQ(bar->frame().origin.y + bar->frame().height(), before.origin.y + before.height());
    EXPECT_LE(bar->GrowingTextView()->frame().height(), 80);
}

TEST_F(CommentBarFixture, PlaceholderAndKeyboardCallbacks)
{
    signIn();
    auto reply = makeBar();
    reply->setPlaceHolder("Lee");
    EXPECT_EQ(reply->GrowingTextView()->placeholder(), "回复 Lee:");
    auto plain = makeBar();
    plain->isNotHaveReplyWord = true;
    // Only the reply word is dropped; the space after it stays.
    plain->setPlaceHolder("Lee");
    EXPECT_EQ(plain->GrowingTextView()->placeholder(), " Lee:");

    int shows = 0;
    int hides = 0;
    reply->setKeyboardWillShowCallBack([&](const Notification&) { ++shows; });
    reply->setKeyboardWillHideCallBack([&](const Notification&) { ++hides; });
    reply->setKeyboardWillShowCallBack(nullptr);
    EXPECT_TRUE(reply->becomeFirstResponder());
    EXPECT_TRUE(reply->resignFirstResponder());
    EXPECT_GE(shows, 1) << "an empty callback keeps the previous one";
    EXPECT_GE(hides, 1);

    // Neither the callbacks nor the notification registration may own the bar, or it would outlive
    // its removal. The post at the end checks that nothing calls into the bar that is gone.
    std::weak_ptr<CommentToolView> gone = plain;
    plain->removeFromSuperview();
    plain.reset();
    EXPECT_TRUE(gone.expired());
    NotificationCenter::defaultCenter().postNotificationName(UIKeyboardWillShowNotification, {}, {});
}

TEST_F(CommentBarFixture, AGuestBarCannotBeTypedIntoAndAsksForSignIn)
{
    // A guest held as the current account, so that a signed-in account an
    // earlier test left in the store is not read instead.
    auto guest = std::make_shared<AccountInfo>();
    guest->loginInfo = std::make_shared<LoginResultInfo>();
    CloudManager::sharedInstance().setCurrentAccount(guest);
    auto bar = makeBar(true);
    EXPECT_FALSE(input(bar).isEditable());
    EXPECT_FALSE(input(bar).insertText("hi"));
    EXPECT_FALSE(bar->EmotionBtn()->isEnabled());
    EXPECT_FALSE(bar->selectPicBtn()->isEnabled());
    ASSERT_TRUE(bar->noLognButton());
    // Covers the whole bar, so a guest's tap anywhere on it leads to sign-in instead of the
    // disabled controls.
    EXPECT_EQ(bar->noLognButton()->frame(), CGRect(0, 0, 320, 44));
    EXPECT_TRUE(bar->noLognButton()->tap());
    EXPECT_TRUE(root->presentedViewController()) << "the sign-in screen comes up";

    // The state is read once: signing in later leaves a guest bar a guest bar.
    signIn();
    EXPECT_FALSE(input(bar).isEditable());
    EXPECT_FALSE(makeBar()->noLognButton());
}

TEST_F(CommentBarFixture, TheButtonsShowTheirNamedPicturesBeforeAndAfterATap)
{
    // The resources hold none of these pictures: the bar shows them by name.
    signIn();
    auto bar = makeBar(true);
    // Images are compared by name, which works without any picture data; a button with no image
    // reads "none".
    auto shown = [](const std::shared_ptr<UIButton>& button) {
        auto image = button->imageForState(UIControlStateNormal);
        return image ? image->name : std::string("none");
    };
    EXPECT_EQ(shown(bar->EmotionBtn()), "topic_emoticonbutton_background");
    EXPECT_EQ(shown(bar->selectPicBtn()), "topic_toolbar_picture");
    EXPECT_NE(bar->EmotionBtn()->describe().find("image=topic_emoticonbutton_background"), std::string::npos);

    EXPECT_TRUE(bar->EmotionBtn()->tap());
    // The button shows the keyboard it would switch to: the keyboard icon while the emoji panel is
    // up, the emoji icon otherwise.
    EXPECT_EQ(shown(bar->EmotionBtn()), "topic_keyboardbutton_background");
    EXPECT_TRUE(bar->EmotionBtn()->tap());
    EXPECT_EQ(shown(bar->EmotionBtn()), "topic_emoticonbutton_background");

    bar->selectPictureCallBack = [] {};
    EXPECT_TRUE(bar->selectPicBtn()->tap());
    EXPECT_EQ(shown(bar->selectPicBtn()), "topic_toolbar_picture");
    bar->setImg(UIImage::imageWithColor(UIColor::redColor(), { 10, 10 }, 1));
    bar->setImg(nullptr);
    EXPECT_EQ(shown(bar->selectPicBtn()), "topic_toolbar_picture") << "the icon comes back with the picture gone";
}
