/*
 * Runs the support chat screen against a scripted backend and checks its rows, requests, alerts
 * and input bar. A test scripts its replies first, then openChat creates the screen through the
 * registry, shows it in a navigation stack and lets the first page arrive; settle is needed again
 * after later steps that wait for a reply or an animation. Pages are fetched by send time: 0 asks
 * for the newest, the oldest time held asks for what came before, and the last time held asks for
 * updates. Tests of the input bar alone replace its send callback, so their messages stop at a
 * local list. The keyboard and the photo browser opener are shared between tests and are reset or
 * restored where a test depends on them.
 */
#include "app/features/me_settings/consult_tool_view.h"
#include "app/features/me_settings/help_screens.h"
#include "app/features/me_settings/online_custom_service_cell.h"
#include "app/features/me_settings/online_customer_service_view_controller.h"
#include "me_settings_test_support.h"

#include "app/common/app_image.h"
#include "app/common/photo_picker/album_common_photo_browser.h"

#include "core/helpers/screen_registry.h"

#include "platform/media/image.h"
#include "platform/ui/driver.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

// The star stands for the send time, so this answers the first page and later ones alike. Tests
// that tell pages apart script the exact path.
constexpr const char* kOldPath = "/api/rest/v4/user/feedback/fetch/old/*";
constexpr const char* kUpdatePath = "/api/rest/v4/user/feedback/fetch/update/*";
constexpr const char* kSendPath = "/api/rest/v4/user/feedback/send";
constexpr int64_t kDesk = 9;
constexpr int64_t kBase = 1'700'000'000'000;

// Builds a message as the service sends it. It carries no flag for whose it is, so the chat has to
// work out isMine from senderId.
json message(int64_t id, int64_t sendTime, const std::string& content, int64_t sender = kDesk, const std::string& picture = "")
{
    return { { "id", id }, { "senderId", sender }, { "sendTime", sendTime }, { "content", content }, { "picture", picture },
             { "senderName", sender == kDesk ? "客服小芽" : "王老师" } };
}

class OnlineCustomerServiceTest : public MeSettingsScreenTest {
protected:
    // Replies must be scripted before this call, because the first page is requested and settled
    // inside it. The inherited navigation is set here, and tests read the top screen from it
    // later.
    std::shared_ptr<OnlineCustomerServiceViewController> openChat(json arguments = { { "putFeedBackType", 1 } })
    {
        auto screen = std::dynamic_pointer_cast<OnlineCustomerServiceViewController>(
            ScreenRegistry::shared().instantiate("OnlineCustomerServiceViewController", arguments));
        // EXPECT is used because gtest's ASSERT macros return without a value, which does not
        // compile in a function returning the screen.
        EXPECT_TRUE(screen);
        navigation = showInNavigation(screen);
        settle();
        return screen;
    }
    std::vector<std::string> contents(const OnlineCustomerServiceViewController& chat)
    {
        std::vector<std::string> shown;
        for (const auto& m : chat.dataSource())
            shown.push_back(m->content);
        return shown;
    }
    std::vector<bool> hiddenTimes(const OnlineCustomerServiceViewController& chat)
    {
        std::vector<bool> hidden;
        for (const auto& m : chat.dataSource())
            hidden.push_back(m->hiddenTime);
        return hidden;
    }
    // The keyboard's Send key in the chat's input.
    static void pressSend(OnlineCustomerServiceViewController& chat)
    {
        // pressReturnKey takes no target, so the input must hold the focus before the key is
        // pressed.
        chat.toolView()->groupTextView()->internalTextView()->becomeFirstResponder();
        platform::pressReturnKey();
    }
    static std::string imageName(const std::shared_ptr<UIButton>& button)
    {
        auto image = button->imageForState(UIControlStateNormal);
        // A button without an image gives an empty name, so a comparison fails instead of
        // dereferencing null.
        return image ? image->name : "";
    }
    // Counts by the start of the path, whatever the method, so requests for different send times
    // add up. requestsTo is used where one exact path matters.
    size_t requestsWithPrefix(const std::string& prefix)
    {
        size_t count = 0;
        for (const auto& request : backend.requests())
            count += request.path.starts_with(prefix);
        return count;
    }
};

TEST_F(OnlineCustomerServiceTest, OpensOnTheNewestPageOldestAtTheTop)
{
    // The service answers newest first and the chat turns the page round. The gap that decides a
    // time is to the row below: the first row is 140 001 ms older than the second, so it keeps its
    // time.
    backend.on("GET", kOldPath, ScriptedReply::json(json::array({
        message(3, kBase + 200'000, "请稍等，马上为您查询"),
        message(2, kBase + 140'001, "孩子怎么加入班级？", kMeUser),
        message(1, kBase, "您好，有什么可以帮您？"),
    })));
    auto chat = openChat();
    EXPECT_EQ(chat->title(), "在线客服");
    ASSERT_EQ(requestsTo("GET", "/api/rest/v4/user/feedback/fetch/old/0").size(), 1u);
    EXPECT_EQ(contents(*chat), (std::vector<std::string> { "您好，有什么可以帮您？", "孩子怎么加入班级？", "请稍等，马上为您查询" }));
    // 59 999 ms apart: the upper row hides its time; the newest always shows it.
    EXPECT_EQ(hiddenTimes(*chat), (std::vector<bool> { false, true, false }));
    EXPECT_TRUE(chat->dataSource()[1]->isMine);
    EXPECT_FALSE(chat->dataSource()[0]->isMine);
    EXPECT_EQ(chat->tableView()->tableHeaderView(), nullptr);
    EXPECT_EQ(chat->tableView()->numberOfRowsInSection(0), 3);
    // Opened from the inbox: the help button is there and opens the help page.
    ASSERT_TRUE(tapNavigationItem(false, "帮助与反馈"));
    settle();
    auto help = std::dynamic_pointer_cast<OnlineHelpViewController>(navigation->topViewController());
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isFromOnlineCustomVC());
    // Help opened from the chat has no button back to it, and the next test checks the reverse, so
    // the two screens cannot keep stacking on each other.
    EXPECT_EQ(help->navigationItem().rightBarButtonItem(), nullptr);
}

TEST_F(OnlineCustomerServiceTest, TheHelpPageOpensTheChatWithoutAHelpButton)
{
    backend.on("GET", kOldPath, ScriptedReply::json(json::array()));
    auto help = ScreenRegistry::shared().instantiate("OnlineHelpViewController", json::object());
    navigation = showInNavigation(help);
    settle();
    ASSERT_TRUE(tapNavigationItem(false, "在线客服"));
    settle();
    auto chat = std::dynamic_pointer_cast<OnlineCustomerServiceViewController>(navigation->topViewController());
    ASSERT_TRUE(chat);
    // These two values are set by the help page when it opens the chat; the first accounts for the
    // missing help button.
    EXPECT_TRUE(chat->isFromOnlineHelpVC);
    EXPECT_EQ(chat->putFeedBackType, 1);
    EXPECT_EQ(chat->navigationItem().rightBarButtonItem(), nullptr);
    // An empty first page: the indicator goes, the table stays empty.
    EXPECT_EQ(chat->tableView()->tableHeaderView(), nullptr);
    EXPECT_TRUE(chat->dataSource().empty());
}

TEST_F(OnlineCustomerServiceTest, PagingAtTheTopInsertsOlderMessagesOnceAndKeepsThePlace)
{
    // Ten messages, numbered 19 down to 10 and two minutes apart, so the next page is asked for
    // with the send time of number 10, kBase + 1 200 000.
    json newest = json::array();
    for (int i = 19; i >= 10; --i)
        newest.push_back(message(100 + i, kBase + i * 120'000, "第" + std::to_string(i) + "条"));
    json older = json::array();
    for (int i = 9; i >= 0; --i)
        older.push_back(message(100 + i, kBase + i * 120'000, "第" + std::to_string(i) + "条"));
    backend.on("GET", "/api/rest/v4/user/feedback/fetch/old/0", ScriptedReply::json(newest));
    backend.on("GET", "/api/rest/v4/user/feedback/fetch/old/" + std::to_string(kBase + 10 * 120'000), ScriptedReply::json(older));
    auto chat = openChat();
    ASSERT_EQ(chat->dataSource().size(), 10u);
    auto table = chat->tableView();
    // The chat opens scrolled down to the newest message. Were the offset already 0, the jump to
    // the top below would prove nothing.
    ASSERT_GT(table->contentOffset().y, 0);

    table->setContentOffset(CGPoint(0, 0), false);
    // A second scroll event at the top while the page is on its way asks
    // for nothing more.
    chat->scrollViewDidScroll(*table);
    settle();
    // One request for the first page and one for the older page; the second scroll event added
    // none.
    EXPECT_EQ(requestsWithPrefix("/api/rest/v4/user/feedback/fetch/old/"), 2u);
    ASSERT_EQ(chat->dataSource().size(), 20u);
    EXPECT_EQ(chat->dataSource().front()->content, "第0条");
    EXPECT_EQ(chat->dataSource()[10]->content, "第10条");
    // Paged-in messages always show their time.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_FALSE(chat->dataSource()[i]->hiddenTime);
    // The offset was 0 when the page was asked for, so afterwards it must equal the summed height
    // of the ten new rows. Number 10 then stays at the top of the visible part instead of being
    // pushed down.
    double inserted = 0;
    for (size_t i = 0; i < 10; ++i)
        inserted += OnlineCustomServiceCell::cellHeightWithUserFeedBackPO(*chat->dataSource()[i]);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, inserted);

    // The same page again (the service repeats itself): nothing doubles.
    backend.on("GET", "/api/rest/v4/user/feedback/fetch/old/" + std::to_string(kBase), ScriptedReply::json(older));
    table->setContentOffset(CGPoint(0, 0), false);
    settle();
    // The list and the table's row count are checked separately, because a repeated message
    // dropped from one but counted in the other would put them out of step.
    EXPECT_EQ(chat->dataSource().size(), 20u);
    EXPECT_EQ(table->numberOfRowsInSection(0), 20);
}

// With a single message, reaching the top asks for nothing. A list of three does page, as the
// failed page test further down shows.
TEST_F(OnlineCustomerServiceTest, AListOfOneMessageNeverPages)
{
    backend.on("GET", "/api/rest/v4/user/feedback/fetch/old/0", ScriptedReply::json(json::array({ message(1, kBase, "您好") })));
    auto chat = openChat();
    chat->tableView()->setContentOffset(CGPoint(0, 0), false);
    chat->scrollViewDidScroll(*chat->tableView());
    settle();
    EXPECT_EQ(requestsWithPrefix("/api/rest/v4/user/feedback/fetch/old/"), 1u);
    EXPECT_EQ(chat->tableView()->tableHeaderView(), nullptr);
}

TEST_F(OnlineCustomerServiceTest, TheDesksAnswerArrivesOnTheServicesEvent)
{
    backend.on("GET", "/api/rest/v4/user/feedback/fetch/old/0", ScriptedReply::json(json::array({
        message(2, kBase + 1000, "请问怎么上传照片？", kMeUser), message(1, kBase, "您好") })));
    // The update is asked for with the send time of the last row, and the reply repeats that row.
    // It must be recognised as already held, leaving two messages to append.
    backend.on("GET", "/api/rest/v4/user/feedback/fetch/update/" + std::to_string(kBase + 1000), ScriptedReply::json(json::array({
        message(2, kBase + 1000, "请问怎么上传照片？", kMeUser),
        message(3, kBase + 31'000, "在班级圈点右上角的相机"),
        message(4, kBase + 70'000, "还有其他问题吗？"),
    })));
    auto chat = openChat();
    // The chat is not called here: the manager raises the event, and the chat has to answer it by
    // fetching the update itself.
    manager.asyncRequestGetOnlineCustomServiceMsg();
    settle();
    ASSERT_EQ(contents(*chat), (std::vector<std::string> { "您好", "请问怎么上传照片？", "在班级圈点右上角的相机", "还有其他问题吗？" }));
    // Each new message is compared with the one last before the sync.
    EXPECT_TRUE(chat->dataSource()[2]->hiddenTime);
    // Message 4 is 69 000 ms after the last row before the sync, so its time shows, although
    // message 3 is just 39 000 ms earlier. Message 3, at 30 000 ms, is hidden.
    EXPECT_FALSE(chat->dataSource()[3]->hiddenTime);
    EXPECT_EQ(chat->tableView()->numberOfRowsInSection(0), 4);
}

TEST_F(OnlineCustomerServiceTest, SendingShowsTheStoredMessageAndAFailureKeepsTextAndPicture)
{
    backend.on("GET", "/api/rest/v4/user/feedback/fetch/old/0", ScriptedReply::json(json::array({ message(1, kBase, "您好") })));
    // Two replies scripted on one path are used in turn: the first send fails, the second is
    // stored.
    backend.on("PUT", kSendPath, ScriptedReply::error(500, 500, "服务器忙"));
    backend.on("PUT", kSendPath, ScriptedReply::json(message(7, kBase + 5000, "", kMeUser, "/files/feedback/7.jpg")));
    auto chat = openChat();
    auto bar = chat->toolView();
    auto picture = UIImage::imageWithImage(Image::filled(2000, 1000, PixelFormat::Rgb8, PixelColor {}));
    bar->setImg(picture);
    EXPECT_TRUE(bar->hasImage());

    ASSERT_TRUE(typeInto(ConsultToolView::kTextIdentifier, "截图在这里"));
    pressSend(*chat);
    settle();
    auto sent = requestsTo("PUT", kSendPath);
    ASSERT_EQ(sent.size(), 1u);
    // A send is a multipart request: the JSON model comes first, then the picture.
    ASSERT_EQ(sent[0].parts.size(), 2u);
    EXPECT_EQ(sent[0].parts[0].name, "feedbackModel");
    auto model = json::parse(sent[0].parts[0].content);
    EXPECT_EQ(model["content"], "截图在这里");
    EXPECT_EQ(model["type"], 1);
    EXPECT_EQ(sent[0].parts[1].name, "picture");
    // Failed: no row, the picture stays, the text is back to send again.
    EXPECT_EQ(chat->dataSource().size(), 1u);
    EXPECT_TRUE(bar->hasImage());
    EXPECT_EQ(bar->groupTextView()->text(), "截图在这里");

    // Only the text is cleared, so the second send carries the picture that survived the failure.
    // This shows that a picture without text is a valid message.
    bar->groupTextView()->setText("");
    pressSend(*chat);
    settle();
    sent = requestsTo("PUT", kSendPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json::parse(sent[1].parts[0].content)["content"], "");
    EXPECT_FALSE(bar->hasImage());
    // The new row is the message returned by the service, with its own send time and picture path.
    // It is dated 5 000 ms after the greeting, and its time is hidden.
    ASSERT_EQ(chat->dataSource().size(), 2u);
    EXPECT_TRUE(chat->dataSource().back()->isMine);
    EXPECT_TRUE(chat->dataSource().back()->hiddenTime);
    // The sent picture leads the viewer's list although its row is last.
    ASSERT_EQ(chat->photoArray().size(), 1u);
    EXPECT_EQ(chat->photoArray().front()->picture, "/files/feedback/7.jpg");
}

TEST_F(OnlineCustomerServiceTest, TheInputBarSendsClearsAndExplainsAnEmptyMessage)
{
    backend.on("GET", kOldPath, ScriptedReply::json(json::array()));
    auto chat = openChat();
    auto bar = chat->toolView();
    std::vector<std::pair<std::string, bool>> sent;
    // Replaces the callback through which the chat sends, so nothing reaches the backend. The pair
    // records the text and whether a picture came with it.
    bar->sendMsgCallBack = [&](const std::string& text, UIImagePtr picture) { sent.emplace_back(text, picture != nullptr); };

    // Spaces only and no picture: the alert, then an empty input.
    ASSERT_TRUE(typeInto(ConsultToolView::kTextIdentifier, "   "));
    pressSend(*chat);
    EXPECT_EQ(alertsShown().back(), "|请输入您要咨询的问题，或上传一张问题反馈的图片！");
    ASSERT_TRUE(answerAlert("确定"));
    EXPECT_EQ(bar->groupTextView()->text(), "");
    EXPECT_TRUE(sent.empty());

    // Pasted lines are sent whole and the input is emptied, so a second
    // Send repeats nothing.
    bar->groupTextView()->setText("第一行\n第二行");
    pressSend(*chat);
    EXPECT_EQ(bar->groupTextView()->text(), "");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "第一行\n第二行");

    // The emoji keyboard's send button sends a picture alone.
    bar->setImg(UIImage::imageWithImage(Image::filled(10, 10, PixelFormat::Rgb8, PixelColor {})));
    bar->sendEmojiMessage();
    ASSERT_EQ(sent.size(), 2u);
    // Empty text passes here because there is a picture; the three spaces above had none and drew
    // the alert.
    EXPECT_EQ(sent[1], std::make_pair(std::string(), true));
    // Taking the picture away has to bring the add image back onto the button, or the bar would
    // still look as if it held one.
    bar->setImg(nullptr);
    EXPECT_EQ(imageName(bar->selectedPicBtn()), appImageNamed(ConsultToolView::kAddImage)->name);

    // 500 UTF-16 units at most, never half a character.
    bar->groupTextView()->setText("");
    // The emoji takes two UTF-16 units, so 499 letters plus it make 501. It is refused whole;
    // cutting at 500 would leave half of a surrogate pair.
    ASSERT_TRUE(typeInto(ConsultToolView::kTextIdentifier, std::string(499, 'a') + "😀"));
    EXPECT_EQ(bar->groupTextView()->text(), std::string(499, 'a'));
}

TEST_F(OnlineCustomerServiceTest, ABlankQuestionWithoutAPictureNeverReachesTheDesk)
{
    backend.on("GET", kOldPath, ScriptedReply::json(json::array()));
    auto chat = openChat();
    // Spaces and tabs, the ideographic spaces a Chinese keyboard types, and
    // characters that show nothing.
    for (const char* blank : { " \t ", "\u3000\u3000\u3000", "\u3000\u202A\u034F\u202C" }) {
        // The last string mixes an ideographic space with the direction marks U+202A and U+202C
        // and the joiner U+034F, so trimming ordinary white space would not be enough to find it
        // blank.
        SCOPED_TRACE(blank);
        ASSERT_TRUE(typeInto(ConsultToolView::kTextIdentifier, blank));
        pressSend(*chat);
        settle();
        EXPECT_EQ(alertsShown().back(), "|请输入您要咨询的问题，或上传一张问题反馈的图片！");
        ASSERT_TRUE(answerAlert("确定"));
        EXPECT_EQ(chat->toolView()->groupTextView()->text(), "");
        // The chat's own callback is still in place in this test, so a blank message that got past
        // the bar would show up as a PUT.
        EXPECT_TRUE(requestsTo("PUT", kSendPath).empty());
        EXPECT_TRUE(chat->dataSource().empty());
    }
}

// The Send key sends and ends editing: the keyboard goes and the bar and
// the table come back to the view's foot. Pasted lines and the emoji
// keyboard's send button leave the input editing over the keyboard.
TEST_F(OnlineCustomerServiceTest, TheSendKeyEndsEditingWhereTheEmojiSendAndPastedLinesDoNot)
{
    backend.on("GET", kOldPath, ScriptedReply::json(json::array()));
    auto chat = openChat();
    auto bar = chat->toolView();
    const auto inner = bar->groupTextView()->internalTextView();
    std::vector<std::string> sent;
    bar->sendMsgCallBack = [&](const std::string& text, UIImagePtr) { sent.push_back(text); };
    // Both frames are taken before any keyboard appears and serve as the resting place to which
    // every case must return.
    const CGRect restingBar = bar->frame();
    const CGRect restingTable = chat->tableView()->frame();
    UIKeyboard::reset();

    // A case is one way of sending and whether the input should still be editing once it is done.
    struct Case {
        const char* way;
        std::function<void()> send;
        bool editing;
    };
    // The cases share one screen, so each has to bring the keyboard up itself: typeInto,
    // becomeFirstResponder or changeKeyBoard. A plain array keeps them in one block, which the
    // count in the loop relies on.
    const Case cases[] = {
        { "the Send key after a line", [&] { ASSERT_TRUE(typeInto(ConsultToolView::kTextIdentifier, "你好")); pressReturnKey(); }, false },
        { "the Send key after pasted lines", [&] { inner->becomeFirstResponder(); bar->groupTextView()->setText("一\n二"); pressReturnKey(); }, true },
        { "the emoji keyboard's send", [&] { bar->changeKeyBoard(); bar->setEmojiFromEmojiInputView("😀"); bar->sendEmojiMessage(); }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        c.send();
        settle();
        // The distance from the start of the array, plus one, is the number of sends so far: 1, 2,
        // then 3. It holds because c is a reference into the array, and it catches a case that
        // sends twice or not at all.
        EXPECT_EQ(sent.size(), size_t(&c - cases + 1));
        EXPECT_EQ(inner->isFirstResponder(), c.editing);
        EXPECT_EQ(UIKeyboard::isVisible(), c.editing);
        EXPECT_EQ(bar->groupTextView()->text().find('\n'), std::string::npos) << "Send puts no line break in";
        // While editing goes on, the foot of the bar rests on the top of the keyboard. Editing is
        // then ended by hand, so that the frame checks below hold for this case too and the next
        // one starts from rest.
        if (c.editing) {
            EXPECT_DOUBLE_EQ(bar->frame().maxY(), chat->view()->bounds().height() - UIKeyboard::frame().height());
            chat->view()->endEditing(true);
            settle();
        }
        EXPECT_EQ(bar->frame(), restingBar);
        EXPECT_EQ(chat->tableView()->frame(), restingTable);
    }
}

// A touch beginning in a message puts the keyboard away, the text typed
// kept, and closes the copy menu.
TEST_F(OnlineCustomerServiceTest, ATouchInAMessagePutsTheKeyboardAwayAndClosesTheMenu)
{
    backend.on("GET", kOldPath, ScriptedReply::json(json::array({ message(1, kBase, "您好") })));
    auto chat = openChat();
    auto bar = chat->toolView();
    const CGRect restingBar = bar->frame();
    ASSERT_TRUE(typeInto(ConsultToolView::kTextIdentifier, "还有一个问题"));
    settle();
    // Makes sure the keyboard really is up; otherwise its absence after the tap would mean
    // nothing.
    ASSERT_TRUE(UIKeyboard::isVisible());
    EXPECT_TRUE(tapText("您好"));
    settle();
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_EQ(bar->frame(), restingBar);
    EXPECT_EQ(bar->groupTextView()->text(), "还有一个问题");

    auto cell = std::dynamic_pointer_cast<OnlineCustomServiceCell>(chat->tableView()->visibleCells().front());
    ASSERT_TRUE(cell);
    // The copy menu is opened by a long press on the message content. It is a shared object, so
    // the test reads it from UIMenuController and not from the cell.
    ASSERT_TRUE(longPress(cell->msgContentView(), 1.0));
    auto& menu = UIMenuController::sharedMenuController();
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_TRUE(tapText("您好"));
    // There is no settle before this check: the menu has to close with the touch itself.
    EXPECT_FALSE(menu.isMenuVisible());
}

TEST_F(OnlineCustomerServiceTest, TheToggleSwapsKeyboardsAndTheBarGrowsUpwards)
{
    backend.on("GET", kOldPath, ScriptedReply::json(json::array()));
    auto chat = openChat();
    auto bar = chat->toolView();
    const auto inner = bar->groupTextView()->internalTextView();
    EXPECT_FALSE(bar->switchEmotion());
    UIKeyboard::reset(); // no keyboard left up by an earlier test
    bar->changeKeyBoard();
    EXPECT_TRUE(bar->switchEmotion());
    // The emoji keyboard comes up under the bar, which moves up with it:
    // the view, below the navigation bar, ends at the screen's foot.
    ASSERT_TRUE(UIKeyboard::isVisible());
    EXPECT_DOUBLE_EQ(bar->frame().maxY(), chat->view()->bounds().height() - UIKeyboard::frame().height());
    EXPECT_DOUBLE_EQ(chat->view()->bounds().height(), 504);
    // The toggle works by giving the same text view another input view. Setting it back to null,
    // checked below, makes UIKit show the system keyboard again.
    EXPECT_EQ(inner->inputView(), bar->emojiInputView());
    EXPECT_EQ(imageName(bar->emotionBtn()), appImageNamed("topic_keyboardbutton_background")->name);
    bar->setEmojiFromEmojiInputView("😀");
    bar->setEmojiFromEmojiInputView("👍");
    // One delete has to remove the whole thumb, which is four bytes in UTF-8. Removing a single
    // byte would leave broken text after the first emoji.
    bar->deleteEmoji();
    EXPECT_EQ(bar->groupTextView()->text(), "😀");
    bar->changeKeyBoard();
    EXPECT_FALSE(bar->switchEmotion());
    EXPECT_EQ(inner->inputView(), nullptr);
    EXPECT_EQ(imageName(bar->emotionBtn()), appImageNamed("topic_emoticonbutton_background")->name);

    const CGRect before = bar->frame();
    // The foot is the fixed edge: added height must move the origin up by the same amount, or the
    // bar would grow down behind the keyboard or off the view.
    const double bottom = before.origin.y + before.size.height;
    bar->groupTextView()->setText("一\n二\n三\n四\n五\n六\n七\n八\n九");
    EXPECT_DOUBLE_EQ(bar->frame().origin.y + bar->frame().size.height, bottom);
    // However many lines are set, the bar stops at the text's maximum height plus 10. The 0.001
    // allows for rounding, and the next check proves that it grew at all.
    EXPECT_LE(bar->frame().size.height, ConsultToolView::kTextMaxHeight + 10 + 0.001);
    EXPECT_GT(bar->frame().size.height, before.size.height);
}

}

namespace {

TEST_F(OnlineCustomerServiceTest, TappingAPictureOpensTheViewerOnItAndAFailedPageMayBeAskedAgain)
{
    // With two pictures the index can be 0 or 1, so 99 shows that the opener was not called.
    size_t openedAt = 99;
    size_t listed = 0;
    // The opener is static while this lambda refers to locals of the test, so it must be replaced
    // before they go out of scope; the last line does that.
    AlbumCommonViewController::setPhotoBrowserOpener([&](AlbumCommonViewController& screen, size_t index, bool) {
        openedAt = index;
        listed = screen.photos.size();
    });
    backend.on("GET", "/api/rest/v4/user/feedback/fetch/old/0", ScriptedReply::json(json::array({
        message(3, kBase + 300'000, "第二张", kDesk, "/files/feedback/b.jpg"),
        message(2, kBase + 200'000, "没有图片"),
        message(1, kBase, "第一张", kMeUser, "/files/feedback/a.jpg"),
    })));
    backend.on("GET", "/api/rest/v4/user/feedback/fetch/old/" + std::to_string(kBase), ScriptedReply::error(500, 500, "服务器忙"));
    auto chat = openChat();
    ASSERT_EQ(chat->photoArray().size(), 2u);
    // Registered in arrival order, each at the front: the oldest leads.
    EXPECT_EQ(chat->photoArray()[0]->picture, "/files/feedback/a.jpg");
    // The cell is asked for from the chat's own data source method, so it comes with the chat's
    // picture handler attached. Row 2 is the newest message, the one with b.jpg.
    auto cell = std::dynamic_pointer_cast<OnlineCustomServiceCell>(
        chat->tableViewCellForRowAtIndexPath(*chat->tableView(), NSIndexPath::indexPathForRow(2, 0)));
    ASSERT_TRUE(cell);
    cell->picTap();
    // Row 2 maps to index 1 because the viewer counts pictures, not rows: the text-only message
    // between them takes no place in the list.
    EXPECT_EQ(openedAt, 1u);
    EXPECT_EQ(listed, 2u);

    // A failed older page keeps the indicator; reaching the top asks again.
    chat->tableView()->setContentOffset(CGPoint(0, 0), false);
    settle();
    EXPECT_NE(chat->tableView()->tableHeaderView(), nullptr);
    // While a page is on its way, scroll events are ignored. A failure has to lift that block, or
    // one bad reply would end paging for as long as the screen is open.
    chat->scrollViewDidScroll(*chat->tableView());
    settle();
    EXPECT_EQ(requestsTo("GET", "/api/rest/v4/user/feedback/fetch/old/" + std::to_string(kBase)).size(), 2u);
    // The failed replies must leave the messages already shown untouched.
    EXPECT_EQ(chat->dataSource().size(), 3u);
    AlbumCommonViewController::setPhotoBrowserOpener(openAlbumCommonPhotoBrowser);
}

}
