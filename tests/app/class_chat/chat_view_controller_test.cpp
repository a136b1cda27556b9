// The chat screen: opening on the stored messages, paging back through
// older ones, the service's events, sending text with its states and the
// menu preview written on leaving.
#include "class_chat_test_support.h"

#include "app/features/class_chat/cells/chat_msg_cell.h"
#include "app/features/class_chat/chat_view_controller.h"

#include "app/common/media/audio_book_player.h"

#include "core/model/member_records.h"

#include "platform/foundation/paths.h"
#include "platform/media/assets_library.h"
#include "platform/media/image_codec.h"
#include "platform/ui/alert.h"
#include "platform/ui/driver.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/localized.h"
#include "platform/ui/screen_picture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <span>

namespace sprout {
namespace {

// Runs the whole chat screen against a message store, a scripted backend and calls on the cloud
// manager's delegate. The base fixture supplies these along with the window and navigation;
// ChatScreenTest adds an empty message table and a teacher whose name the rows can show. Stored
// rows and scripted replies have to be ready before the action that reads them, above all before
// openChat(), which loads the newest page. Checks made before settle() see what the person sees at
// once; those after it see the screen, store and requests once the pending work is done.
constexpr int64_t kChatTeacher = 77;
// Send times are in milliseconds. The tests add offsets to this base so that order and gaps are
// known: 120'000 is two minutes.
constexpr int64_t kChatFirstTime = 1'700'000'000'000;
// Text goes to this path by PUT and pictures by POST, so a scripted reply or a count of requests
// has to name the method too.
constexpr const char* kChatSendPath = "/api/rest/v1/chat/send/1/5";

// Builds the backend's reply to a send: a text message to the class group from the person using
// the screen. The picture tests start from it and overwrite the content type with 2.
nlohmann::json storedOnServer(int64_t id, const std::string& text, int64_t sendTime)
{
    return { { "id", id }, { "receiverType", 1 }, { "receiverId", kChatClass }, { "senderId", kChatMe },
        { "sendTime", sendTime }, { "updateTime", sendTime }, { "contentType", 1 }, { "content", text } };
}

// The base fixture is set up first because the table and the teacher go into its store. Starting
// with no messages is what lets tests count the rows of the whole table.
class ChatScreenTest : public ClassChatScreenTest {
protected:
    void SetUp() override
    {
        ClassChatScreenTest::SetUp();
        (void)db.cleanTableData<ChatMsg>();
        storeTeacher(kChatTeacher, "王老师");
    }

    // Stores messages 1...count of the class group, two minutes apart, from
    // the teacher.
    void storeClassMessages(int64_t count)
    {
        // With a count of 0 nothing is stored, which the empty case of the opening test relies on.
        // Message 14, for example, is sent at the base time plus 14 × 120'000.
        for (int64_t id = 1; id <= count; ++id)
            EXPECT_TRUE(db.saveData(*message(id, "消息" + std::to_string(id), kChatFirstTime + id * 120'000)));
    }

    // Makes a text message from the teacher without storing it. Tests change its sender, receiver
    // or type first and then save it, or deliver it through the delegate as if it had just
    // arrived.
    static std::shared_ptr<ChatMsg> message(int64_t id, const std::string& text, int64_t sendTime, int64_t classId = kChatClass)
    {
        auto msg = std::make_shared<ChatMsg>();
        msg->msgId = id;
        msg->receiverType = 1;
        msg->receiverId = classId;
        msg->senderId = kChatTeacher;
        msg->contentType = 1;
        msg->content = text;
        msg->sendTime = sendTime;
        msg->updateTime = sendTime;
        return msg;
    }

    // Gives the contents in the order of the rows, oldest first. For a picture the content is its
    // path, so pictures can be told apart in the same list.
    static std::vector<std::string> rowTexts(const ChatViewController& chat)
    {
        std::vector<std::string> texts;
        for (const auto& row : chat.chatMsgDataSource())
            texts.push_back(row->chatMsg->content);
        return texts;
    }

};

TEST_F(ChatScreenTest, OpensOnTheNewestStoredMessagesWithTheHistoryHeaderOnlyForAFullPage)
{
    struct Case {
        int64_t stored;
        size_t rows;
        bool header;
    };
    // A page holds ten rows, and a full first page is the sign that older messages may exist. Nine
    // stored messages give no header; ten give one although nothing older is there; fourteen show
    // only 5 to 14.
    for (const Case& c : { Case { 0, 0, false }, Case { 9, 9, false }, Case { 10, 10, true }, Case { 14, 10, true } }) {
        (void)db.cleanTableData<ChatMsg>();
        storeClassMessages(c.stored);
        // A message of another class lies in the same table; it must neither add a row nor push
        // the count up to a full page.
        EXPECT_TRUE(db.saveData(*message(500, "别的班", kChatFirstTime, kChatOtherClass)));
        auto chat = openChat();
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(chat->chatMsgDataSource().size(), c.rows) << c.stored;
        EXPECT_EQ(chat->tableView()->tableHeaderView() != nullptr, c.header) << c.stored;
        EXPECT_EQ(chat->noMoreRecord(), !c.header) << c.stored;
        if (c.rows > 0) {
            EXPECT_EQ(chat->chatMsgDataSource().back()->chatMsg->content, "消息" + std::to_string(c.stored)) << "newest last";
            auto visible = chat->tableView()->indexPathsForVisibleRows();
            ASSERT_FALSE(visible.empty());
            EXPECT_EQ(visible.back().row, static_cast<int64_t>(c.rows) - 1) << "opens scrolled to the bottom";
            auto cell = visibleCell(*chat, static_cast<int64_t>(c.rows) - 1);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->userNameLabel()->text(), "王老师");
            EXPECT_FALSE(cell->isMine());
        }
        // Lets go of the screen and runs out its pending work before the next case empties the
        // table and opens a new one.
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(ChatScreenTest, ScrollingToTheTopPagesBackKeepingTheMessageInView)
{
    // 23 messages give four steps: 14 to 23 on opening, then 4 to 13, then 1 to 3, and last an
    // empty page.
    storeClassMessages(23);
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    auto table = chat->tableView();
    ASSERT_EQ(rowTexts(*chat).front(), "消息14");

    // Reaching the top twice before the page arrives asks once.
    table->setContentOffset({ 0, 0 }, false);
    // Moving off the top and back while the first request is still pending must not start a second
    // one. The count of 20 below, and not 23, shows that only one page was taken.
    table->setContentOffset({ 0, 5 }, false);
    table->setContentOffset({ 0, 0 }, false);
    settle();
    ASSERT_EQ(chat->chatMsgDataSource().size(), 20u);
    EXPECT_EQ(rowTexts(*chat).front(), "消息4");
    // The message that was at the top is still where the person saw it.
    const auto previousTop = table->rectForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(10, 0));
    // Ten rows went in above, so the old first row now has index 10. Before loading it stood right
    // under the header at offset 0; the offset must grow by the height of the new rows for it to
    // stay at that place on screen.
    EXPECT_DOUBLE_EQ(previousTop.origin.y - table->contentOffset().y, ChatViewController::kHeaderHeight);
    EXPECT_NE(table->tableHeaderView(), nullptr) << "a page never ends paging unless it is empty";
    EXPECT_TRUE(chat->chatMsgDataSource()[1]->hideTime == false) << "two minutes apart show their times";

    table->setContentOffset({ 0, 0 }, false);
    settle();
    // The page brought only three rows, yet paging stays open, since only an empty page ends it.
    // That is why one more visit to the top is needed below.
    EXPECT_EQ(chat->chatMsgDataSource().size(), 23u);
    EXPECT_FALSE(chat->chatMsgDataSource().front()->hideTime) << "the oldest of a page shows its time";

    // The same page delivered again is not inserted twice.
    manager.getDelegate().invoke(&CloudManagerDelegate::didLoadOldChatMsg, manager.loadOldChatMsg(1, kChatClass, 4));
    settle();
    // Rows are matched with what is already listed, so messages 1 to 3 arriving once more leave
    // the count at 23.
    EXPECT_EQ(chat->chatMsgDataSource().size(), 23u);

    table->setContentOffset({ 0, 0 }, false);
    settle();
    // The first row is now message 1 and nothing is older, so this request comes back empty and
    // closes the paging.
    EXPECT_TRUE(chat->noMoreRecord());
    EXPECT_EQ(table->tableHeaderView(), nullptr) << "an empty page removes the header";
    EXPECT_EQ(chat->chatMsgDataSource().size(), 23u);
}

TEST_F(ChatScreenTest, IncomingEventsAppendReviseAndRemoveRows)
{
    storeClassMessages(3);
    auto picture = message(4, "/files/p.jpg", kChatFirstTime + 4 * 120'000);
    picture->contentType = 2;
    EXPECT_TRUE(db.saveData(*picture));
    auto chat = openChat();
    ASSERT_EQ(chat->photoModelArray().size(), 1u);

    // A copy is changed, so the revocation reaches the screen only through the delivery below and
    // not through an object it might share.
    auto revokedPicture = std::make_shared<ChatMsg>(*picture);
    revokedPicture->messageRevoked = true;
    auto deleted = std::make_shared<ChatMsg>(*message(2, "消息2", 0));
    deleted->deleted = true;
    // One delivery mixes the cases the screen must tell apart: a message already shown, one for
    // another class, a revoked picture, a deleted message and two that are new.
    RecordList<ChatMsg> delivered { message(3, "消息3", kChatFirstTime + 3 * 120'000), // shown already
        message(90, "别的班的新消息", kChatFirstTime + 900'000, kChatOtherClass), revokedPicture, deleted,
        message(91, "新消息", kChatFirstTime + 1'000'000), message(92, "紧跟着", kChatFirstTime + 1'030'000) };
    manager.getDelegate().invoke(&CloudManagerDelegate::didReceiveNewChatMsg, delivered);
    settle();

    // Message 2 is gone, message 3 is there once, the other class's message is absent, and the
    // picture keeps its place although it was revoked. Only the two new messages are added at the
    // end.
    EXPECT_EQ(rowTexts(*chat), (std::vector<std::string> { "消息1", "消息3", "/files/p.jpg", "新消息", "紧跟着" }));
    EXPECT_TRUE(chat->chatMsgDataSource()[2]->chatMsg->messageRevoked);
    EXPECT_TRUE(chat->photoModelArray().empty()) << "a revoked picture leaves the viewer's list";
    // The picture was sent at 480'000 past the base and this message at 1'000'000, a gap of 520
    // seconds, so the time is shown. The next row follows after 30 seconds and hides its own.
    EXPECT_FALSE(chat->chatMsgDataSource()[3]->hideTime);
    EXPECT_TRUE(chat->chatMsgDataSource()[4]->hideTime) << "thirty seconds after the row above";
    auto visible = chat->tableView()->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.back().row, 4) << "new messages scroll to the bottom";

    auto revokeNotice = visibleCell(*chat, 2);
    ASSERT_NE(revokeNotice, nullptr);
    // The notice names the sender because the revoked message came from someone else;
    // RevokingOwnMessageTurnsItIntoANotice has the wording for one's own.
    EXPECT_EQ(revokeNotice->chatTip()->text(), "王老师撤回了一条消息");

    // A deletion can also arrive by its own delegate call with a single message, and it removes
    // the row just as the flag in a delivery does.
    manager.getDelegate().invoke(&CloudManagerDelegate::didDeleteChatMsg, chat->chatMsgDataSource()[0]->chatMsg);
    settle();
    EXPECT_EQ(rowTexts(*chat).front(), "消息3");
}

TEST_F(ChatScreenTest, SentTextShowsAtOnceAndTakesTheServersCopy)
{
    storeClassMessages(1);
    // The reply's id and send time differ from anything the screen could set itself, so finding
    // them in the row later proves that the server's copy was taken over.
    backend.on("PUT", kChatSendPath, ScriptedReply::json(storedOnServer(801, "明天见", kChatFirstTime + 5'000'000)));
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);

    ASSERT_TRUE(platform::typeInto(ChatToolView::kTextIdentifier, "明天见"));
    EXPECT_FALSE(platform::pressReturnKey()) << "Return sends and never enters the text";
    // Checked before settle(): the row is there while the request is still open.
    ASSERT_EQ(chat->chatMsgDataSource().size(), 2u);
    // The row is kept by pointer. The later checks on `row` hold only because the answer updates
    // this same object and does not put a new one in its place.
    auto row = chat->chatMsgDataSource().back();
    EXPECT_TRUE(row->isMine);
    EXPECT_EQ(row->userName, "我自己");
    EXPECT_EQ(row->chatMsg->content, "明天见");
    EXPECT_EQ(chat->toolView()->GrowingTextView()->text(), "") << "the field empties on send";

    settle();
    EXPECT_EQ(row->sendState, ChatSendState::Sent);
    EXPECT_EQ(row->chatMsg->msgId, 801);
    EXPECT_EQ(row->chatMsg->sendTime, kChatFirstTime + 5'000'000);
    auto cell = visibleCell(*chat, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->chatText()->text(), "明天见");
    // A finished row may have no spinner at all, or one that has been taken out of the cell; both
    // count as not showing.
    EXPECT_TRUE(cell->spiner() == nullptr || cell->spiner()->superview() == nullptr);
    ASSERT_EQ(requestsTo("PUT", kChatSendPath).size(), 1u);
    EXPECT_EQ(backend.lastRequest().body, "明天见");
    EXPECT_EQ(db.getTableDataCount<ChatMsg>({ "msgId = ?", { 801 } }), 1) << "the server's copy is stored";

    // Blank text sends nothing: spaces, the ideographic spaces a Chinese
    // keyboard types, and characters that show nothing.
    for (const char* blank : { "   ", "\u3000 \u3000", "\u200E\u3164\u2800" }) {
        SCOPED_TRACE(blank);
        ASSERT_TRUE(platform::typeInto(ChatToolView::kTextIdentifier, blank));
        platform::pressReturnKey();
        auto alert = std::dynamic_pointer_cast<platform::UIAlertView>(platform::AlertCenter::shared().topAlert());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), "不能发送空白消息");
        // The alert has to be answered before the next blank text is tried, or the following round
        // would find this one still on top.
        ASSERT_TRUE(platform::answerAlert("确定")) << "blank text is refused with a note";
        settle();
        EXPECT_EQ(chat->chatMsgDataSource().size(), 2u);
        // Still the single request of the real message: the blank text is stopped before it
        // reaches the backend, and no row is added for it.
        EXPECT_EQ(requestsTo("PUT", kChatSendPath).size(), 1u);
        EXPECT_EQ(chat->toolView()->GrowingTextView()->text(), "");
    }

    // Leaving stores the last message as the menu preview and clears the count.
    setRow(1, kChatClass, "旧的", kChatFirstTime, 6);
    // The menu row planted just above holds an old preview and an unread count, so both effects of
    // leaving can be seen: the text is replaced and the count falls to 0.
    navigation->popViewControllerAnimated(false);
    settle();
    auto menu = manager._loadClassGroupMenu(1, kChatClass);
    EXPECT_EQ(menu->notificationCount, 0);
    EXPECT_NE(menu->content.find("明天见"), std::string::npos) << menu->content;
}

TEST_F(ChatScreenTest, ANumberAfterArabicWordsReadsAlikeInEveryBubble)
{
    // Two messages end in the same number: in the first it begins the
    // bubble's second line, in the second it follows Arabic words on its
    // line. Each message is one paragraph resolved whole, so its digits are
    // Arabic numbers (they follow Arabic letters) and the hyphens do not
    // join them: in both bubbles the groups read "0001-0000-138" from the
    // left.
    const std::string number = "138-0000-0001";
    const std::string first = "اتصلوا على الرقم من فضلكم " + number;
    const std::string second = "اتصلوا على الرقم من فضلكم يا أهالي " + number;
    EXPECT_TRUE(db.saveData(*message(1, first, kChatFirstTime)));
    // Sent one second after the first, which fixes the order of the two bubbles.
    EXPECT_TRUE(db.saveData(*message(2, second, kChatFirstTime + 1'000)));
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    const auto painted = platform::pictureOfScreenWithTexts();
    ASSERT_TRUE(painted.picture && painted.picture->bitmap);
    const platform::Image& bitmap = *painted.picture->bitmap;
    // Texts are noted in points while the bitmap is read in pixels; this factor turns one into the
    // other.
    const double scale = bitmap.width() / platform::UIScreen::mainScreen().bounds().width();
    // Each bubble's stretches, by the bubble they are drawn for.
    struct Bubble {
        std::map<std::string, platform::CGRect> groups;
        // Starts far below any real position so that std::min takes the first words found. If no
        // words were drawn it stays there, and the check for the second line fails instead of
        // passing by chance.
        double wordsTop { 1e9 };
    };
    std::vector<std::pair<platform::CGRect, Bubble>> bubbles;
    for (const auto& drawn : painted.texts) {
        if (drawn.owner != "AutoLinkLabel" || !drawn.ownerFrame)
            continue;
        // Stretches are gathered by the frame of the label that drew them. All stretches of one
        // bubble carry the same frame, so an exact comparison is enough.
        auto found = std::find_if(bubbles.begin(), bubbles.end(), [&](const auto& bubble) { return bubble.first == *drawn.ownerFrame; });
        if (found == bubbles.end())
            found = bubbles.insert(bubbles.end(), { *drawn.ownerFrame, Bubble {} });
        if (drawn.text == "138" || drawn.text == "0000" || drawn.text == "0001")
            found->second.groups[drawn.text] = drawn.rect;
        else if (drawn.text.find("اتصلوا") != std::string::npos)
            found->second.wordsTop = std::min(found->second.wordsTop, drawn.rect.minY());
    }
    ASSERT_EQ(bubbles.size(), 2u);
    for (auto& [frame, bubble] : bubbles) {
        auto& groups = bubble.groups;
        const double wordsTop = bubble.wordsTop;
        ASSERT_EQ(groups.size(), 3u) << "each group is drawn on its own, at its own level";
        EXPECT_GT(groups["138"].minY(), wordsTop) << "the number stands on the bubble's second line";
        // Right to left order puts the last group leftmost: 0001, then 0000, then 138. The small
        // allowance lets neighbouring boxes touch despite rounding.
        EXPECT_LT(groups["0001"].maxX(), groups["0000"].minX() + 1e-6);
        EXPECT_LT(groups["0000"].maxX(), groups["138"].minX() + 1e-6);
        // Each group's digits are inked where it is noted.
        for (const auto& [group, rect] : groups) {
            int dark = 0;
            for (int y = int(rect.minY() * scale); y < int(rect.maxY() * scale); ++y)
                for (int x = int(rect.minX() * scale); x < int(rect.maxX() * scale); ++x) {
                    const platform::PixelColor pixel = bitmap.pixel(x, y);
                    // A pixel counts as dark only if its strongest channel is under 110, so all
                    // three are low; a saturated colour with one bright channel does not pass as
                    // ink.
                    dark += std::max({ pixel.red, pixel.green, pixel.blue }) < 110 ? 1 : 0;
                }
            EXPECT_GT(dark, 10) << group;
        }
    }
    // By the pixels: the two numbers are drawn alike, group for group.
    auto numberPixels = [&](const Bubble& bubble) {
        // The compared box runs from the left edge of "0001" to the right edge of "138", so it
        // takes in the hyphens between the groups too. Edges are rounded to whole pixels, and the
        // vectors are equal only if the two boxes also have the same size.
        const platform::CGRect left = bubble.groups.at("0001");
        const platform::CGRect right = bubble.groups.at("138");
        std::vector<platform::PixelColor> pixels;
        for (int y = int(std::lround(left.minY() * scale)); y < int(std::lround(left.maxY() * scale)); ++y)
            for (int x = int(std::lround(left.minX() * scale)); x < int(std::lround(right.maxX() * scale)); ++x)
                pixels.push_back(bitmap.pixel(x, y));
        return pixels;
    };
    EXPECT_EQ(numberPixels(bubbles[0].second), numberPixels(bubbles[1].second));
}

TEST_F(ChatScreenTest, AFailedSendKeepsItsRowAndCanBeSentAgain)
{
    platform::AlertCenter::shared().clearHistory();
    backend.on("PUT", kChatSendPath, ScriptedReply::error(500, 1, "down"));
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    // Calls the screen's own send method, so the input bar and its blank check play no part here.
    chat->sendTextMsg("收到请回复");
    auto row = chat->chatMsgDataSource().back();
    EXPECT_EQ(row->sendState, ChatSendState::Sending);
    auto sending = visibleCell(*chat, 0);
    ASSERT_NE(sending, nullptr);
    ASSERT_NE(sending->spiner(), nullptr);
    EXPECT_TRUE(sending->spiner()->isAnimating());

    settle();
    EXPECT_EQ(row->sendState, ChatSendState::Failed);
    // Only a reply brings an id, so a failed message stays at 0, and the row can be sent again as
    // it is.
    EXPECT_EQ(row->chatMsg->msgId, 0) << "the row keeps its own message";
    auto failed = visibleCell(*chat, 0);
    ASSERT_NE(failed, nullptr);
    ASSERT_NE(failed->failureIV(), nullptr);
    EXPECT_NE(failed->failureIV()->superview(), nullptr);
    EXPECT_EQ(db.getTableDataCount<ChatMsg>(), 0) << "nothing stored for a failed send";

    // The failing reply has to go first, so that the second attempt meets the success scripted
    // below.
    backend.clearScript();
    backend.on("PUT", kChatSendPath, ScriptedReply::json(storedOnServer(802, "收到请回复", kChatFirstTime)));
    // The person taps the failure icon and confirms.
    auto tap = std::dynamic_pointer_cast<platform::UITapGestureRecognizer>(failed->failureIV()->gestureRecognizers().front());
    ASSERT_NE(tap, nullptr);
    tap->fire();
    auto alert = std::dynamic_pointer_cast<platform::UIAlertView>(platform::AlertCenter::shared().topAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "重发?");
    ASSERT_TRUE(platform::answerAlert(platform::localizedString("Ok")));
    // The state and the look part ways for a moment: the row still counts as failed, while its
    // cell has already swapped the failure icon for a turning spinner.
    EXPECT_EQ(row->sendState, ChatSendState::Failed) << "failed until the answer comes";
    EXPECT_EQ(failed->failureIV()->superview(), nullptr);
    ASSERT_NE(failed->spiner(), nullptr);
    EXPECT_TRUE(failed->spiner()->isAnimating());
    settle();
    EXPECT_EQ(row->sendState, ChatSendState::Sent);
    EXPECT_EQ(row->chatMsg->msgId, 802);
    // The failed attempt counts as well: one request for it and one for the repeat, both with the
    // same body.
    EXPECT_EQ(requestsTo("PUT", kChatSendPath).size(), 2u);
    EXPECT_EQ(backend.lastRequest().body, "收到请回复") << "the same text again";
}

// A send shows its row sending, then sent or failed, and leaves the rows
// above it as they were: the same cells, the same texts.
TEST_F(ChatScreenTest, ASendChangesOnlyItsOwnRow)
{
    // The reply decides how a case ends; everything before settle() is the same for both.
    struct Case {
        const char* what;
        ScriptedReply reply;
        ChatSendState after;
    };
    const Case cases[] = {
        { "sent", ScriptedReply::json(storedOnServer(803, "带水杯", kChatFirstTime + 5'000'000)), ChatSendState::Sent },
        { "failed", ScriptedReply::error(500, 1, "down"), ChatSendState::Failed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)db.cleanTableData<ChatMsg>();
        backend.clearScript();
        storeClassMessages(3);
        backend.on("PUT", kChatSendPath, c.reply);
        auto chat = openChat();
        ASSERT_NE(chat, nullptr);
        // Holding the cells keeps them alive, so an equal pointer later means the same cell and
        // not a new one at a reused address.
        std::vector<std::shared_ptr<ChatMsgCell>> shown;
        for (int64_t i = 0; i < 3; ++i) {
            shown.push_back(visibleCell(*chat, i));
            ASSERT_NE(shown.back(), nullptr) << i;
        }
        // Typing raises the keyboard and the table ends above it, so the
        // oldest rows may scroll out of sight; those still shown keep their
        // cells.
        auto earlierRowsUnchanged = [&] {
            int64_t stillShown = 0;
            // A row that has scrolled out of sight has no visible cell and is skipped. The count
            // of rows still shown keeps the check from passing when all three were skipped.
            for (int64_t i = 0; i < 3; ++i) {
                auto cell = visibleCell(*chat, i);
                if (!cell)
                    continue;
                ++stillShown;
                EXPECT_EQ(cell, shown[static_cast<size_t>(i)]) << "row " << i << " keeps its cell";
                EXPECT_EQ(cell->chatText()->text(), "消息" + std::to_string(i + 1));
            }
            EXPECT_GT(stillShown, 0) << "an earlier row stays in sight above the new one";
        };

        ASSERT_TRUE(platform::typeInto(ChatToolView::kTextIdentifier, "带水杯"));
        platform::pressReturnKey();
        ASSERT_EQ(chat->chatMsgDataSource().size(), 4u);
        // Run once after the row is added and again after the answer, because either step could
        // rebuild the earlier cells by reloading the whole table.
        earlierRowsUnchanged();
        auto sending = visibleCell(*chat, 3);
        ASSERT_NE(sending, nullptr) << "the new row shows at the bottom";
        EXPECT_EQ(sending->chatText()->text(), "带水杯");
        ASSERT_NE(sending->spiner(), nullptr);
        EXPECT_TRUE(sending->spiner()->isAnimating());

        settle();
        EXPECT_EQ(chat->chatMsgDataSource().back()->sendState, c.after);
        earlierRowsUnchanged();
        auto done = visibleCell(*chat, 3);
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->chatText()->text(), "带水杯");
        // The spinner may be absent, detached or merely stopped; each of these means the row no
        // longer looks as if it were sending.
        EXPECT_TRUE(done->spiner() == nullptr || done->spiner()->superview() == nullptr || !done->spiner()->isAnimating());
        const bool failureShown = done->failureIV() != nullptr && done->failureIV()->superview() != nullptr;
        EXPECT_EQ(failureShown, c.after == ChatSendState::Failed) << "only a failed row offers to send again";
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(ChatScreenTest, TitlesNameTheConversationAndMarkAMutedGroup)
{
    MuteNotification mute;
    // The stored setting switches notifications off for the teachers' group, so only the case of
    // type "2" expects the muted mark.
    mute.keyword = "TEACHER_GROUP_900";
    mute.value = "TRUE";
    (void)db.cleanTableData<MuteNotification>();
    EXPECT_TRUE(db.saveData(mute));
    // A private chat takes its title from the stored user, so the peer has to be in the store
    // before the chat is opened.
    SimpleUserModel peer;
    peer.userId = 600;
    peer.userName = "李妈妈";
    peer.userType = 1;
    EXPECT_TRUE(db.saveData(peer));

    struct Case {
        const char* type;
        int64_t id;
        const char* title;
        bool muted;
        std::optional<std::string> rightTitle;
    };
    // Every kind of chat has a right-hand item, but only the private chat gives it a title, which
    // is why the other two expect no title at all and not an empty one.
    const std::vector<Case> cases {
        { "1", kChatClass, "班级群", false, std::nullopt },
        { "2", kChatSchool, "老师群", true, std::nullopt },
        { "3", 600, "李妈妈", false, "清空" },
    };
    for (const auto& c : cases) {
        navigation = showMenu();
        auto chat = std::dynamic_pointer_cast<ChatViewController>(
            platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("Chat"));
        // The opener passes the type as text and the id as a number. Both are set before the push,
        // since the screen needs to know its conversation when it loads.
        chat->setValue("receiverType", c.type);
        chat->setValue("receiverId", c.id);
        navigation->pushViewController(chat, false);
        settle();
        EXPECT_EQ(chat->title(), c.title);
        EXPECT_EQ(chat->titleMuted(), c.muted) << c.title;
        auto right = chat->navigationItem().rightBarButtonItem();
        ASSERT_NE(right, nullptr) << c.title;
        EXPECT_EQ(right->title(), c.rightTitle) << c.title;
        if (c.muted) {
            // Switching the mute off takes the mark from the title at once and writes the text
            // "FALSE" into the model; the value is text, not a boolean.
            chat->switchMuteValue(false);
            EXPECT_FALSE(chat->titleMuted());
            EXPECT_EQ(chat->muteModel()->value, "FALSE");
        }
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(ChatScreenTest, ClearingAPrivateChatEmptiesTheScreenAndTheStore)
{
    // A private conversation is stored in two directions: from the peer with this person as
    // receiver, and from this person with the peer as receiver. Finding it takes both the sender
    // and the receiver.
    auto fromPeer = message(31, "在吗", kChatFirstTime);
    fromPeer->receiverType = 3;
    fromPeer->receiverId = kChatMe;
    fromPeer->senderId = 600;
    auto toPeer = message(32, "在的", kChatFirstTime + 1000);
    toPeer->receiverType = 3;
    toPeer->receiverId = 600;
    toPeer->senderId = kChatMe;
    // This message has the same receiver as the peer's, so a lookup or a clearing by receiver
    // alone would wrongly include it.
    auto otherPeer = message(33, "别人", kChatFirstTime);
    otherPeer->receiverType = 3;
    otherPeer->receiverId = kChatMe;
    otherPeer->senderId = 601;
    for (const auto& m : { fromPeer, toPeer, otherPeer })
        EXPECT_TRUE(db.saveData(*m));

    navigation = showMenu();
    auto chat = std::dynamic_pointer_cast<ChatViewController>(
        platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("Chat"));
    chat->setValue("receiverType", "3");
    chat->setValue("receiverId", 600);
    navigation->pushViewController(chat, false);
    settle();
    ASSERT_EQ(rowTexts(*chat), (std::vector<std::string> { "在吗", "在的" }));
    EXPECT_TRUE(chat->chatMsgDataSource()[1]->isMine);

    ASSERT_TRUE(platform::tapNavigationItem(false, "清空"));
    ASSERT_TRUE(platform::answerAlert("否"));
    EXPECT_EQ(chat->chatMsgDataSource().size(), 2u) << "nothing cleared on no";
    ASSERT_TRUE(platform::tapNavigationItem(false, "清空"));
    ASSERT_TRUE(platform::answerAlert("是"));
    settle();
    EXPECT_TRUE(chat->chatMsgDataSource().empty());
    // Of the three stored messages two belonged to the conversation, one in each direction; the
    // one from sender 601 must survive.
    EXPECT_EQ(db.getTableDataCount<ChatMsg>(), 1) << "only the other conversation's message is left";
}

// Messages the store cannot delete would come back on the next visit: the
// screen keeps them and says the clearing failed.
TEST_F(ChatScreenTest, AHistoryTheStoreCannotClearStaysWithANote)
{
    storeClassMessages(3);
    sprout::testing::FailingVfs& disk = failingDisk();
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(chat->chatMsgDataSource().size(), 3u);
    // Notes from earlier work are dropped so that the comparison below sees only what this
    // clearing shows.
    platform::ProgressHUD::clearShownHUDs();

    // Writes fail only during the call itself. The disk works again before settle(), so the rows
    // can be counted afterwards.
    disk.failFrom(sprout::testing::FailingVfs::Operation::Write);
    chat->doDeleteChatHistory();
    disk.disarm();
    settle();
    // Shows that the clearing really tried to write; without this the rows could have stayed for
    // some other reason.
    EXPECT_GT(disk.failures(), 0);
    EXPECT_EQ(rowTexts(*chat), (std::vector<std::string> { "消息1", "消息2", "消息3" }));
    EXPECT_EQ(db.getTableDataCount<ChatMsg>({ "receiverId = ?", { kChatClass } }), 3);
    EXPECT_EQ(hudTexts(), std::vector<std::string> { "清空失败，请重试" });

    // The same call on a working disk now succeeds, so the failure left nothing behind that blocks
    // a second try.
    chat->doDeleteChatHistory();
    settle();
    EXPECT_TRUE(chat->chatMsgDataSource().empty()) << "the store works again";
    EXPECT_EQ(db.getTableDataCount<ChatMsg>({ "receiverId = ?", { kChatClass } }), 0);
}

TEST_F(ChatScreenTest, PicturesGoAsJpegWithinTheirLimitAndShowTheirOwnBytes)
{
    struct Case {
        double width, height;
        int sentWidth, sentHeight;
    };
    // The first picture is within the limit and keeps its size. The second is halved, 2560 to 1280
    // and 1600 to 800, so the proportions stay the same.
    const std::vector<Case> cases { { 1280, 900, 1280, 900 }, { 2560, 1600, 1280, 800 } };
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    int64_t nextId = 900;
    for (const auto& c : cases) {
        backend.clearScript();
        auto stored = storedOnServer(nextId, "/files/chat/p.jpg", kChatFirstTime);
        stored["contentType"] = 2;
        stored["senderId"] = kChatMe;
        backend.on("POST", kChatSendPath, ScriptedReply::json(stored));
        chat->sendPicture(platform::UIImage::imageWithColor(platform::UIColor::whiteColor(), { c.width, c.height }, 1));
        auto row = chat->chatMsgDataSource().back();
        EXPECT_EQ(row->sendState, ChatSendState::Sending);
        // The encoded bytes are in the row before the request is answered, so the picture can be
        // shown without fetching it from the server.
        ASSERT_TRUE(row->data.has_value());
        EXPECT_EQ(chat->photoModelArray().back(), row) << "the viewer lists it at once";

        settle();
        EXPECT_EQ(row->sendState, ChatSendState::Sent);
        EXPECT_EQ(row->chatMsg->msgId, nextId);
        const auto body = backend.lastRequest().body;
        EXPECT_EQ(body, *row->data) << "the bytes shown are the bytes sent";
        // The span only looks into `body`, which therefore has to be a copy that lives until the
        // decoding is done.
        auto sent = platform::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
        ASSERT_TRUE(sent) << c.width;
        EXPECT_EQ(sent.value().width(), c.sentWidth);
        EXPECT_EQ(sent.value().height(), c.sentHeight);
        ++nextId;
    }
    EXPECT_EQ(chat->photoModelArray().size(), 2u);
}

// The picture button's sheet leads to the album; each photo chosen goes as
// a picture message of its own.
TEST_F(ChatScreenTest, PicturesChosenFromTheAlbumGoAsOneMessageEach)
{
    auto photos = platform::ALAssetsLibrary::photosDirectory();
    std::filesystem::create_directories(photos);
    for (const char* name : { "a.png", "b.png" }) {
        // Two small pictures are written where the photo library looks for them, so the album has
        // something to choose from.
        auto png = platform::encodePng(platform::Image::filled(8, 8, platform::PixelFormat::Rgb8, { 200, 100, 50, 255 })).value();
        ASSERT_TRUE(platform::writeFileAtomically(photos / name, { reinterpret_cast<const char*>(png.data()), png.size() }));
    }
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    auto stored = storedOnServer(950, "/files/chat/p.jpg", kChatFirstTime);
    stored["contentType"] = 2;
    stored["senderId"] = kChatMe;
    backend.on("POST", kChatSendPath, ScriptedReply::json(stored));
    stored["msgId"] = 951;
    backend.on("POST", kChatSendPath, ScriptedReply::json(stored));

    auto buttons = platform::findUncoveredViews(window, [](const platform::UIView& view) { return view.accessibilityIdentifier() == "selectPicBtn"; });
    ASSERT_FALSE(buttons.empty());
    ASSERT_TRUE(buttons.front()->tap());
    settle();
    ASSERT_TRUE(platform::answerAlert("从手机相册选择"));
    settle();
    // The album is opened by its name, or by its position as the first row if no row carries that
    // name.
    ASSERT_TRUE(platform::tapRowWithText("Camera Roll") || platform::tapRow(0, 0));
    settle();
    ASSERT_TRUE(platform::tapItemWithText("b.png"));
    ASSERT_TRUE(platform::tapItemWithText("a.png"));
    // The button that confirms the choice has no title, so it is looked up with an empty one.
    ASSERT_TRUE(platform::tapNavigationItem(false, ""));
    settle();

    // Two photos chosen give two picture rows and two requests; they are not bundled into a single
    // message.
    ASSERT_EQ(chat->photoModelArray().size(), 2u);
    EXPECT_EQ(requestsTo("POST", kChatSendPath).size(), 2u);
    EXPECT_EQ(chat->photoModelArray().back()->sendState, ChatSendState::Sent);
}

TEST_F(ChatScreenTest, RevokingOwnMessageTurnsItIntoANotice)
{
    auto mine = message(88, "发错了", kChatFirstTime);
    // Being the sender is what makes the message one's own; the isMine() check below depends on
    // it.
    mine->senderId = kChatMe;
    EXPECT_TRUE(db.saveData(*mine));
    // The reply has no body, so the screen has to turn the row into a notice from the message it
    // already holds.
    backend.on("POST", "/api/rest/v1/chat/revoke/88", ScriptedReply::noContent());
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    auto cell = visibleCell(*chat, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isMine());

    cell->revertMsg();
    settle();
    ASSERT_EQ(requestsTo("POST", "/api/rest/v1/chat/revoke/88").size(), 1u);
    // Revoking keeps the row and changes what it shows; only a deletion takes a row away.
    ASSERT_EQ(chat->chatMsgDataSource().size(), 1u);
    EXPECT_TRUE(chat->chatMsgDataSource()[0]->chatMsg->messageRevoked);
    auto notice = visibleCell(*chat, 0);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->chatTip()->text(), "你撤回了一条消息");
    EXPECT_TRUE(notice->bubbleImageView()->isHidden());
}

TEST_F(ChatScreenTest, AClassGroupClosedByTheSchoolSwitchesTheBarOff)
{
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->toolView()->isChatToolViewEnable()) << "the bar starts on";

    VipPermission closed;
    closed.keyword = "CLASS_GROUP";
    closed.schoolId = kChatSchool;
    closed.open = 0;
    EXPECT_TRUE(db.saveData(closed));
    platform::AlertCenter::shared().clearHistory();
    // The call carries no data. It tells the screen to look again, so the permission has to be
    // stored before it is made.
    manager.getDelegate().invoke(&CloudManagerDelegate::didUpdateChatToolViewEnable);
    settle();
    EXPECT_FALSE(chat->toolView()->isChatToolViewEnable());
    auto alert = std::dynamic_pointer_cast<platform::UIAlertView>(platform::AlertCenter::shared().topAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "班级群已经关闭");
    ASSERT_TRUE(platform::answerAlert("确定"));

    // Nothing typed into a switched-off bar goes out.
    chat->toolView()->GrowingTextView()->setText("还在吗");
    chat->toolView()->sendCurrentText();
    settle();
    // The text is set from code, which a field closed to typing does not prevent, so the send
    // itself has to refuse while the bar is off.
    EXPECT_EQ(requestsTo("PUT", kChatSendPath).size(), 0u);

    (void)db.cleanTableData<VipPermission>();
    // The closed entry was just removed, so the store holds one permission for the class group,
    // and it says open.
    closed.open = 1;
    EXPECT_TRUE(db.saveData(closed));
    manager.getDelegate().invoke(&CloudManagerDelegate::didUpdateChatToolViewEnable);
    settle();
    EXPECT_TRUE(chat->toolView()->isChatToolViewEnable());
}

TEST_F(ChatScreenTest, TappingAPictureOpensTheViewerAtThatPicture)
{
    storeClassMessages(1);
    // With the text message in row 0, the two pictures stand in rows 1 and 2.
    for (int64_t id : { 4, 5 }) {
        auto picture = message(id, "/files/p" + std::to_string(id) + ".jpg", kChatFirstTime + id * 120'000);
        picture->contentType = 2;
        EXPECT_TRUE(db.saveData(*picture));
    }
    auto chat = openChat();
    ASSERT_EQ(chat->photoModelArray().size(), 2u);
    // A row the viewer does not list opens nothing.
    chat->showPicture(chat->chatMsgDataSource().front());
    EXPECT_EQ(navigation->topViewController(), chat);

    auto cell = visibleCell(*chat, 2);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->pictureBottomView()->tap());
    settle();
    auto viewer = std::dynamic_pointer_cast<ZoviPhotoBrowser>(navigation->topViewController());
    ASSERT_NE(viewer, nullptr);
    // The viewer counts pictures, not rows: row 2 of the chat is the second picture, so its index
    // is 1 and the title reads "2 / 2".
    EXPECT_EQ(viewer->currentIndex(), 1u);
    EXPECT_EQ(viewer->title(), std::optional<std::string>("2 / 2"));
    EXPECT_NE(viewer->gridButton(), nullptr) << "the thumbnails give the grid";
    navigation->popViewControllerAnimated(false);
    settle();
}

// What an opener, the service or the table may get wrong changes nothing
// and breaks nothing.
// The picture books leave the audio-book bar over the tab: the chat and the
// menu each fade it out when they come on screen, and the book plays on.
TEST_F(ChatScreenTest, TheChatAndTheMenuFadeTheAudioBookBar)
{
    backend.on("GET", "/api/rest/v4/book/list", ScriptedReply::json(nlohmann::json::array()));
    // The audio-book bar is shared by the whole process, so it is reset both before and after the
    // test.
    LumoAudioBookListView::resetForTesting();
    manager.createClassGroupMenu(kChatClass);
    navigation = showMenu();
    LumoAudioBookListView::showAudioBookListView();
    // Fades take time, so the clock is moved on by a second before the opacity is read, here and
    // after each change of screen.
    advance(1);
    auto player = LumoAudioBookListView::getAudioBookListView();
    ASSERT_EQ(player->alpha(), 1);

    auto chat = platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("Chat");
    chat->setValue("receiverType", "1");
    chat->setValue("receiverId", kChatClass);
    navigation->pushViewController(chat, false);
    advance(1);
    EXPECT_EQ(player->alpha(), 0) << "the chat";

    // The chat has already faded the bar out, so it is shown again; otherwise the check on the
    // menu would pass without the menu doing anything.
    LumoAudioBookListView::showAudioBookListView();
    advance(1);
    navigation->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(player->alpha(), 0) << "the menu";
    // The bar is only made transparent: the same view is still found in the window by its tag.
    EXPECT_EQ(window->viewWithTag(LumoAudioBookListView::kPlayerTag), player);
    LumoAudioBookListView::resetForTesting();
}

TEST_F(ChatScreenTest, BadKeysUnknownKindsAndAClearedHistoryAreHarmless)
{
    // Keys that are no whole numbers leave the conversation unset.
    auto unset = std::make_shared<ChatViewController>();
    // Each value fails in its own way: letters, a digit followed by a letter, a leading space, a
    // fraction and null. "5x" and " 5" matter because a lenient number parser would read 5 from
    // both.
    for (const nlohmann::json& bad : { nlohmann::json("abc"), nlohmann::json("5x"), nlohmann::json(" 5"), nlohmann::json(2.5), nlohmann::json(nullptr) }) {
        unset->setValue("receiverType", bad);
        unset->setValue("receiverId", bad);
        EXPECT_EQ(unset->receiverType(), 0) << bad.dump();
        EXPECT_EQ(unset->receiverId(), 0) << bad.dump();
    }

    storeClassMessages(11);
    auto picture = message(20, "/files/p.jpg", kChatFirstTime + 20 * 120'000);
    picture->contentType = 2;
    EXPECT_TRUE(db.saveData(*picture));
    auto unknown = message(21, "来自新版本", kChatFirstTime + 21 * 120'000);
    unknown->contentType = 9;
    EXPECT_TRUE(db.saveData(*unknown));
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    // Thirteen messages are stored and the newest ten are shown: 4 to 11 in rows 0 to 7, the
    // picture in row 8 and the unknown kind in row 9.
    ASSERT_EQ(chat->chatMsgDataSource().size(), 10u);
    ASSERT_EQ(chat->photoModelArray().size(), 1u);

    // A kind this version does not know shows its sender and nothing else.
    auto cell = visibleCell(*chat, 9);
    ASSERT_NE(cell, nullptr);
    for (const std::shared_ptr<platform::UIView>& content : std::initializer_list<std::shared_ptr<platform::UIView>> {
             cell->bubbleImageView(), cell->chatText(), cell->pictureBottomView(), cell->shareCardView() })
        EXPECT_TRUE(content->isHidden());
    EXPECT_EQ(cell->userNameLabel()->text(), "王老师");

    // A deleted picture leaves the viewer's list.
    manager.getDelegate().invoke(&CloudManagerDelegate::didDeleteChatMsg, chat->chatMsgDataSource()[8]->chatMsg);
    settle();
    EXPECT_TRUE(chat->photoModelArray().empty());

    // Rows beyond the list give nothing.
    auto& table = *chat->tableView();
    // Indexes past either end of the list are answered with a height of 0, while asking for a cell
    // still gives an empty one and not null.
    EXPECT_EQ(chat->tableViewHeightForRowAtIndexPath(table, platform::NSIndexPath::indexPathForRow(99, 0)), 0);
    EXPECT_EQ(chat->tableViewHeightForRowAtIndexPath(table, platform::NSIndexPath::indexPathForRow(-1, 0)), 0);
    auto beyond = std::dynamic_pointer_cast<ChatMsgCell>(chat->tableViewCellForRowAtIndexPath(table, platform::NSIndexPath::indexPathForRow(99, 0)));
    ASSERT_NE(beyond, nullptr);

    // After clearing, the top has no row to page back from: nothing is asked.
    chat->doDeleteChatHistory();
    settle();
    ASSERT_TRUE(chat->chatMsgDataSource().empty());
    // The flag still allows paging, so it is the empty list, with no oldest message to ask from,
    // that keeps the request from being made.
    ASSERT_FALSE(chat->noMoreRecord());
    table.setContentOffset({ 0, 0 }, false);
    settle();
    EXPECT_FALSE(chat->isLoadingOldMessages());
    EXPECT_TRUE(chat->chatMsgDataSource().empty());
}

}
}

namespace sprout {
namespace {

// Either keyboard, the system's or the emoji one, lifts the bar onto it and
// ends the table at the bar, still showing the newest row; lowering it puts
// both back on the view's foot.
TEST_F(ChatScreenTest, TheInputBarRidesOnEitherKeyboardAndComesBackDown)
{
    // Twelve stored messages fill a page of ten, so the newest row has index 9 and there is more
    // than fits above the keyboard.
    storeClassMessages(12);
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    const auto& bar = chat->toolView();
    auto input = bar->GrowingTextView()->internalTextView();
    EXPECT_EQ(chat->tableView()->frame(), (CGRect { 0, 0, 320, 460 }));
    // The table ends where the bar begins, and 460 + 44 = 504 is the foot of the view, to which
    // both return later.
    EXPECT_EQ(bar->frame(), (CGRect { 0, 460, 320, 44 }));

    struct Case {
        const char* keyboard;
        std::function<void()> raise;
    };
    // The two ways to raise a keyboard differ, by focus or through the bar, but the frames
    // expected afterwards are the same. The lambdas refer to `input` and `bar`, which outlive the
    // loop.
    const Case cases[] = {
        { "the system keyboard", [&] { input->becomeFirstResponder(); } },
        { "the emoji keyboard", [&] { bar->changeKeyBoard(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyboard);
        c.raise();
        settle();
        EXPECT_EQ(chat->tableView()->frame(), (CGRect { 0, 0, 320, 244 }));
        // The bar rises by 460 - 244 = 216, so it now ends at 288, and the table loses the same
        // 216 in height.
        EXPECT_EQ(bar->frame(), (CGRect { 0, 244, 320, 44 }));
        auto visible = chat->tableView()->indexPathsForVisibleRows();
        ASSERT_FALSE(visible.empty());
        EXPECT_EQ(visible.back().row, 9) << "the newest row stays in sight";

        // Giving up focus lowers either keyboard. The frames have to be back in place here,
        // because the next case starts from them.
        input->resignFirstResponder();
        settle();
        EXPECT_EQ(chat->tableView()->frame(), (CGRect { 0, 0, 320, 460 }));
        EXPECT_EQ(bar->frame(), (CGRect { 0, 460, 320, 44 }));
    }
}

}
}
