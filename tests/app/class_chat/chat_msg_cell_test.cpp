// The chat row model (conversation membership, the time rule, building a
// row) and the bubble cell's layout and row heights per kind and side.
#include "app/features/class_chat/cells/chat_msg_cell.h"
#include "app/features/class_chat/chat_msg_model.h"

#include "core/helpers/my_helper.h"
#include "core/model/member_records.h"

#include "platform/media/image_codec.h"
#include "platform/ui/image.h"
#include "platform/ui/localized.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace sprout {
namespace {

// The two user ids must differ: `kCellMe` is the viewer passed to `configureCell` and
// `menuItemsForRow`, while `kCellPeer` stands for whoever is on the other side.
constexpr int64_t kCellMe = 500;
constexpr int64_t kCellPeer = 600;

// Defaults to a message in class group 5 written by the peer. The pointer is shared, so tests can
// go on changing duration, read state or revocation after the call.
std::shared_ptr<ChatMsg> chatMessage(int64_t contentType, std::string content, int64_t senderId = kCellPeer)
{
    auto message = std::make_shared<ChatMsg>();
    message->msgId = 1;
    message->receiverType = 1;
    message->receiverId = 5;
    message->contentType = contentType;
    message->content = std::move(content);
    message->senderId = senderId;
    // In milliseconds, since the edit menu test adds ages such as 120'000 to it for two minutes.
    message->sendTime = 1'700'000'000'000;
    return message;
}

// `isMine` is taken as given, not worked out from the sender id, so callers have to pass a
// matching pair. The sender record lives on this stack frame, so the row must hold its own copy of
// the name by the time it is returned.
std::shared_ptr<ChatMsgModel> chatRow(std::shared_ptr<ChatMsg> message, bool isMine, bool hideTime = false)
{
    SimpleUserModel sender;
    sender.userId = message->senderId;
    sender.userName = "李老师";
    sender.userType = 2;
    // The message is moved away here, which is why its sender id is read beforehand.
    return convertModel(std::move(message), &sender, isMine, hideTime);
}

// The text measure the bubbles use.
platform::CGSize measured(const std::string& text, int64_t fontSize)
{
    // The width limit works out at 180 points, on the 320-point-wide screen that the expected
    // frames below assume.
    return MyHelper::textFrameWithString(text, static_cast<float>(320.0 * 180 / 320), fontSize);
}

// The rule is not told who the viewer is. A private message therefore matches when the
// conversation's id is at either end: as the sender when the peer wrote, as the receiver when the
// viewer did.
TEST(ChatMsgModelTest, MessagesBelongToTheirConversationOnly)
{
    struct Case {
        const char* name;
        int64_t receiverType, receiverId, senderId;
        int64_t conversationType, conversationId;
        bool belongs;
    };
    // Group cases share sender 77, who plays no part in the match. The last case has equal types
    // and ids and still fails, so an unknown type is refused rather than compared.
    const std::vector<Case> cases {
        { "class group of this class", 1, 5, 77, 1, 5, true },
        { "class group of another class", 1, 6, 77, 1, 5, false },
        { "teachers' group of the school", 2, 900, 77, 2, 900, true },
        { "a class message is not the teachers' group", 1, 900, 77, 2, 900, false },
        { "private, the peer wrote", 3, kCellMe, kCellPeer, 3, kCellPeer, true },
        { "private, I wrote", 3, kCellPeer, kCellMe, 3, kCellPeer, true },
        { "private with someone else", 3, kCellMe, 601, 3, kCellPeer, false },
        { "unknown receiver type", 4, 5, 77, 4, 5, false },
    };
    for (const auto& c : cases) {
        ChatMsg message;
        message.receiverType = c.receiverType;
        message.receiverId = c.receiverId;
        message.senderId = c.senderId;
        EXPECT_EQ(chatMsgBelongsToConversation(message, c.conversationType, c.conversationId), c.belongs) << c.name;
    }
}

// The time is hidden when the gap to the row above is under 60'000 ms: 59'999 hides it, 60'000
// shows it. A message stamped earlier than the row above gives a negative gap (9'000 - 10'000) and
// hides it too. With no row above, the time shows.
TEST(ChatMsgModelTest, TimeShowsFromOneWholeMinuteAfterTheRowAbove)
{
    struct Case {
        std::optional<int64_t> previous;
        int64_t current;
        bool hides;
    };
    const std::vector<Case> cases {
        { std::nullopt, 1'000, false },
        { 0, 60'000, false },
        { 0, 59'999, true },
        { 10'000, 9'000, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(chatMsgHidesTime(c.current, c.previous), c.hides) << c.current;
}

// A null sender is allowed: the row falls back to empty name and picture and id 0, but keeps its
// message and the `hideTime` it was given.
TEST(ChatMsgModelTest, ARowWithoutASenderRecordIsBlankButShown)
{
    auto row = convertModel(chatMessage(1, "你好"), nullptr, false, true);
    ASSERT_NE(row->chatMsg, nullptr);
    EXPECT_EQ(row->userName, "");
    EXPECT_EQ(row->userPicture, "");
    EXPECT_EQ(row->userId, 0);
    EXPECT_TRUE(row->hideTime);
    EXPECT_EQ(row->sendState, ChatSendState::Sent);
    EXPECT_FALSE(row->data.has_value());

    auto picture = convertModel(chatMessage(2, "/files/a.jpg"), nullptr, false, false);
    EXPECT_TRUE(picture->isListedPicture());
    // Revoking after the row was built changes the answer at once, so the check has to read the
    // shared message each time rather than a value stored at conversion.
    picture->chatMsg->messageRevoked = true;
    EXPECT_FALSE(picture->isListedPicture()) << "a revoked picture leaves the viewer's list";
}

class ChatMsgCellTest : public ::testing::Test {
protected:
    // The main screen is shared by the whole process and the frames depend on its width. Resetting
    // before and after each test keeps a size from leaking in or out.
    void SetUp() override { platform::UIScreen::mainScreen().reset(); }
    void TearDown() override { platform::UIScreen::mainScreen().reset(); }

    // The reuse identifier and the constructor's side flag both come from the row, so the cell's
    // side agrees with the row it shows.
    std::shared_ptr<ChatMsgCell> configured(const std::shared_ptr<ChatMsgModel>& row)
    {
        auto cell = std::make_shared<ChatMsgCell>(platform::UITableViewCellStyle::Default,
            row->isMine ? ChatMsgCell::kOwnReuseIdentifier : ChatMsgCell::kOtherReuseIdentifier, row->isMine);
        cell->configureCell(row, kCellMe);
        return cell;
    }
};

TEST_F(ChatMsgCellTest, BubbleFramesAndRowHeightsPerKindAndSide)
{
    const std::string longText = "今天下午三点开家长会，请各位家长准时参加，谢谢大家的配合";
    const auto shortSize = measured("好", 16);
    const auto longSize = measured(longText, 16);
    const auto voiceSize = measured("12''", 14);
    // Voice bubbles grow with their length: text width plus 60, plus 2 points a second (24 for 12
    // seconds), and at least 66.
    const double voiceWidth = std::max(voiceSize.width + 60 + 24, 66.0);

    struct Case {
        const char* name;
        int64_t contentType;
        std::string content;
        bool isMine;
        // Elements of others start at x = 55, and own ones end at 320 - 55 = 265. An own video
        // thus starts at 320 - 215 = 105 and is 160 wide, which brings it to 265.
        platform::CGRect element; // the bubble, picture or card, in the content view
        double height;            // in the middle of the list, time shown
    };
    // The one-character text is expected at the minimum width of 66, while the long one takes its
    // measured width plus 40.
    const std::vector<Case> cases {
        { "short text, others", 1, "好", false, { 55, 19, 66, shortSize.height + 30 }, 70 + shortSize.height },
        { "short text, own", 1, "好", true, { 320 - 55 - 66, 19, 66, shortSize.height + 30 }, 70 + shortSize.height },
        { "long text, own", 1, longText, true,
            { 320 - 55 - (longSize.width + 40), 19, longSize.width + 40, longSize.height + 30 }, 70 + longSize.height },
        { "voice, others", 3, "/files/v.amr", false, { 55, 19, voiceWidth, voiceSize.height + 30 }, 84 },
        { "voice, own", 3, "/files/v.amr", true, { 320 - 55 - voiceWidth, 19, voiceWidth, voiceSize.height + 30 }, 84 },
        { "video, others", 4, "/files/v.mp4", false, { 55, 22, 160, 160 }, 230 },
        { "video, own", 4, "/files/v.mp4", true, { 320 - 215, 22, 160, 160 }, 230 },
        { "share card, own", 5, "{}", true, { 320 - 55 - 190, 20, 190, 155 }, 225 },
    };
    for (const auto& c : cases) {
        auto message = chatMessage(c.contentType, c.content, c.isMine ? kCellMe : kCellPeer);
        // Has to agree with the "12''" measured above and with the 24 points inside `voiceWidth`.
        // It is set for the other kinds as well, whose expected frames do not depend on it.
        message->contentDuration = 12;
        auto row = chatRow(message, c.isMine);
        auto cell = configured(row);
        // Each kind draws in a different view: text and voice in the bubble, the share card in its
        // own view, video in the picture view. The casts give the branches one common pointer
        // type.
        std::shared_ptr<platform::UIView> element = c.contentType == 1 || c.contentType == 3 ? std::shared_ptr<platform::UIView>(cell->bubbleImageView())
            : c.contentType == 5                                                             ? cell->shareCardView()
                                                                                             : std::shared_ptr<platform::UIView>(cell->pictureBottomView());
        EXPECT_FALSE(element->isHidden()) << c.name;
        EXPECT_EQ(element->frame(), c.element) << c.name;
        EXPECT_EQ(cell->msgContentView()->frame().origin.y, 28) << c.name;
        EXPECT_EQ(cell->msgContentView()->frame().size.height, c.element.size.height + 21) << c.name;
        EXPECT_DOUBLE_EQ(ChatMsgCell::heightForCellWithModel(*row, false), c.height) << c.name;
        // The last row gets 20 points more and a hidden time takes 18 off, so a video row is 230,
        // 250 or 212 high.
        EXPECT_DOUBLE_EQ(ChatMsgCell::heightForCellWithModel(*row, true), c.height + 20) << c.name << ", last row";
        // Heights are computed from the row alone, so changing the flag is enough and the cell
        // need not be configured again.
        row->hideTime = true;
        EXPECT_DOUBLE_EQ(ChatMsgCell::heightForCellWithModel(*row, false), c.height - 18) << c.name << ", time hidden";
    }
}

// A voice's length comes from whoever sent it: one no recording could have
// (negative, none, of years) shows at the nearest a recording can, and the
// bubble stays between the senders' pictures.
TEST_F(ChatMsgCellTest, AVoiceShowsOnlyALengthARecordingCanHave)
{
    struct Case {
        int64_t sent;
        const char* shown;
    };
    // Lengths are held to 1 through 60 seconds. The two int64 extremes make sure the limit is
    // applied before the width is computed, as doubling the largest value would overflow.
    const std::vector<Case> cases {
        { 7, "7''" },
        { 60, "60''" },
        { 61, "60''" },
        { 0, "1''" },
        { -1, "1''" },
        { std::numeric_limits<int64_t>::min(), "1''" },
        { std::numeric_limits<int64_t>::max(), "60''" },
    };
    for (const auto& c : cases) {
        // Both sides are tried because bubbles grow in opposite directions: an own bubble that is
        // too wide would run into the left picture, another's into the right one.
        for (bool mine : { false, true }) {
            auto message = chatMessage(3, "/files/v.amr", mine ? kCellMe : kCellPeer);
            message->contentDuration = c.sent;
            auto cell = configured(chatRow(message, mine));
            EXPECT_EQ(cell->chatText()->text(), c.shown) << c.sent;
            const auto shownSize = measured(c.shown, 14);
            // `std::stod` stops at the first quote mark, so "60''" reads as 60. The width is then
            // checked against the length shown, not the one sent.
            const double seconds = std::stod(c.shown);
            const auto bubble = cell->bubbleImageView()->frame();
            EXPECT_DOUBLE_EQ(bubble.size.width, std::max(shownSize.width + 60 + 2 * seconds, 66.0)) << c.sent;
            // Clear of the 40-point pictures 10 points in from either side.
            EXPECT_GE(bubble.origin.x, 50) << c.sent;
            EXPECT_LE(bubble.origin.x + bubble.size.width, 320 - 50) << c.sent;
        }
    }
}

TEST_F(ChatMsgCellTest, RevokedMessagesShowOnlyANotice)
{
    struct Case {
        const char* name;
        int64_t senderId;
        bool hideTime;
        const char* notice;
        double tipY, height, lastHeight;
    };
    // Revoked rows use steps of their own: hiding the time lifts the notice from 35 to 5 and takes
    // 30 off the height, and the last row adds 30, where ordinary rows use 18 and 20.
    const std::vector<Case> cases {
        { "mine", kCellMe, false, "你撤回了一条消息", 35, 55, 85 },
        { "someone else's", kCellPeer, false, "李老师撤回了一条消息", 35, 55, 85 },
        { "time hidden", kCellPeer, true, "李老师撤回了一条消息", 5, 25, 55 },
    };
    for (const auto& c : cases) {
        // The content stays in the message, so the notice must win over text that is still there
        // to be drawn.
        auto message = chatMessage(1, "撤回的话", c.senderId);
        message->messageRevoked = true;
        auto row = chatRow(message, c.senderId == kCellMe, c.hideTime);
        auto cell = configured(row);
        EXPECT_FALSE(cell->chatTip()->isHidden()) << c.name;
        EXPECT_EQ(cell->chatTip()->text(), c.notice) << c.name;
        EXPECT_EQ(cell->chatTip()->frame().origin.y, c.tipY) << c.name;
        EXPECT_TRUE(cell->userNameLabel()->isHidden()) << c.name;
        EXPECT_TRUE(cell->userPictureImageView()->isHidden()) << c.name;
        EXPECT_TRUE(cell->bubbleImageView()->isHidden()) << c.name;
        EXPECT_EQ(ChatMsgCell::heightForCellWithModel(*row, false), c.height) << c.name;
        EXPECT_EQ(ChatMsgCell::heightForCellWithModel(*row, true), c.lastHeight) << c.name;
    }
}

// One cell is configured three times, with an unplayed voice, a failed text and the same voice
// once played. Each pass must undo what the previous one switched on, including the tap handler
// and the failure icon.
TEST_F(ChatMsgCellTest, ReusedCellsShowNothingOfTheRowBefore)
{
    auto cell = std::make_shared<ChatMsgCell>(platform::UITableViewCellStyle::Default, ChatMsgCell::kOtherReuseIdentifier, false);
    auto voice = chatMessage(3, "/files/v.amr");
    voice->contentDuration = 3;
    // Here 2 means not yet played and 1, set further down, means played.
    voice->audioIsRead = 2;
    cell->configureCell(chatRow(voice, false), kCellMe);
    EXPECT_FALSE(cell->badgeLabel()->isHidden()) << "an unplayed voice message of someone else";
    EXPECT_TRUE(cell->voiceTapAttached());

    auto text = chatRow(chatMessage(1, "好的"), false);
    text->sendState = ChatSendState::Failed;
    cell->configureCell(text, kCellMe);
    EXPECT_TRUE(cell->badgeLabel()->isHidden());
    EXPECT_TRUE(cell->voiceImageView()->isHidden());
    EXPECT_FALSE(cell->voiceTapAttached());
    ASSERT_NE(cell->failureIV(), nullptr);
    EXPECT_NE(cell->failureIV()->superview(), nullptr);

    voice->audioIsRead = 1;
    cell->configureCell(chatRow(voice, false), kCellMe);
    EXPECT_TRUE(cell->badgeLabel()->isHidden()) << "a played voice message has no dot";
    // The icon object outlives its row and is merely detached, so the test looks at its superview
    // and not for a null pointer.
    EXPECT_EQ(cell->failureIV()->superview(), nullptr) << "the failure icon left with its row";
    EXPECT_EQ(cell->chatText()->text(), "3''");

    auto own = std::make_shared<ChatMsgCell>(platform::UITableViewCellStyle::Default, ChatMsgCell::kOwnReuseIdentifier, true);
    auto ownVoice = chatMessage(3, "/files/v.amr", kCellMe);
    // The same unplayed value that shows the dot on the other side, so only the side of the
    // message can be hiding it.
    ownVoice->audioIsRead = 2;
    own->configureCell(chatRow(ownVoice, true), kCellMe);
    EXPECT_TRUE(own->badgeLabel()->isHidden()) << "own voice messages never show the dot";
}

TEST_F(ChatMsgCellTest, SendStatesSitBesideTheBubble)
{
    auto row = chatRow(chatMessage(1, "在吗", kCellMe), true);
    row->sendState = ChatSendState::Sending;
    auto cell = configured(row);
    ASSERT_NE(cell->spiner(), nullptr);
    EXPECT_TRUE(cell->spiner()->isAnimating());
    EXPECT_EQ(cell->spiner()->style(), ChatSendSpinner::Style::Gray);
    const auto bubble = cell->bubbleImageView()->frame();
    // For an own message the spinner's right edge touches the bubble's left edge, and the two
    // share a vertical centre.
    EXPECT_EQ(cell->spiner()->frame().maxX(), bubble.minX());
    EXPECT_DOUBLE_EQ(cell->spiner()->center().y, bubble.minY() + bubble.size.height / 2);

    row->sendState = ChatSendState::Sent;
    // A state change reaches the cell through another `configureCell`, which must both stop the
    // spinner and take it out of the view tree.
    cell->configureCell(row, kCellMe);
    EXPECT_EQ(cell->spiner()->superview(), nullptr);
    EXPECT_FALSE(cell->spiner()->isAnimating());
}

TEST_F(ChatMsgCellTest, UprightPicturesShrinkToAtMostOneHundredSixtyHigh)
{
    struct Case {
        double w, h;
        double shownW, shownH;
    };
    // Height is capped at 160, and 300x600 scales evenly to 80x160. Proportions are not kept in
    // every case: 600x610 becomes 160 wide, not about 157.4, and 100x1000 keeps its width of 100,
    // not 16. A picture within the limit keeps its size, and the landscape one fills the 170-point
    // frame.
    const std::vector<Case> cases {
        { 300, 600, 80, 160 },
        { 500, 600, 500.0 * 160 / 600, 160 },
        { 600, 610, 160, 160 },
        { 100, 1000, 100, 160 },
        { 100, 120, 100, 120 },
        { 600, 300, 170, 170 },
    };
    for (bool isMine : { false, true }) {
        for (const auto& c : cases) {
            ShapedImageView view(platform::CGRect(isMine ? 320 - 225 : 55, 22, 170, 170),
                isMine ? ShapedImageView::kOwnOrientation : ShapedImageView::kOtherOrientation);
            view.setIsMine(isMine);
            view.setShapedImage(platform::UIImage::imageWithColor(platform::UIColor::whiteColor(), { c.w, c.h }, 1));
            const auto frame = view.frame();
            EXPECT_NEAR(frame.size.width, c.shownW, 0.01) << c.w << "x" << c.h;
            EXPECT_EQ(frame.size.height, c.shownH) << c.w << "x" << c.h;
            // Own pictures keep their right edge at 265, so x moves as the width shrinks: 265 - 80
            // = 185 for 300x600, and 265 - 170 = 95 for the landscape case. Others stay at x = 55.
            EXPECT_NEAR(frame.origin.x, isMine ? 320 - 55 - (c.w > c.h ? 225 - 55 : c.shownW) : 55, 0.01) << c.w << "x" << c.h;
        }
    }
}

// The placeholder shrinks the view to 32x32 first. A landscape picture must then get back the
// frame the row gave it, so the view cannot size itself from its current frame.
TEST_F(ChatMsgCellTest, ALandscapePictureLoadedAfterASmallPlaceholderTakesTheRowsWholeFrame)
{
    auto row = chatRow(chatMessage(2, "/files/a.jpg", kCellMe), true);
    auto cell = configured(row);
    auto view = cell->pictureBottomView();
    view->setShapedImage(platform::UIImage::imageWithColor(platform::UIColor::whiteColor(), { 32, 32 }, 1));
    EXPECT_EQ(view->frame(), platform::CGRect(320 - 55 - 32, 22, 32, 32)) << "the upright placeholder fits the view";
    // The image loader sets the loaded picture through the plain image view.
    platform::UIImageView& asLoaderSeesIt = *view;
    // Called through the base class on purpose: the resizing has to happen for `setImage` as well,
    // not just for `setShapedImage`. At 64x48 the picture is smaller than the frame and still
    // fills it.
    asLoaderSeesIt.setImage(platform::UIImage::imageWithColor(platform::UIColor::whiteColor(), { 64, 48 }, 1));
    EXPECT_EQ(view->frame(), platform::CGRect(320 - 225, 22, 170, 170));
}

TEST_F(ChatMsgCellTest, APictureBeingSentShowsItsOwnBytes)
{
    auto pixels = platform::UIImage::imageWithColor(platform::UIColor::whiteColor(), { 100, 120 }, 1);
    // The bitmap is dereferenced on the next line, so a missing one has to end the test here.
    ASSERT_NE(pixels->bitmap, nullptr);
    auto jpeg = platform::encodeJpeg(*pixels->bitmap, 0.75);
    ASSERT_TRUE(jpeg);
    auto row = chatRow(chatMessage(2, "", kCellMe), true);
    // Built from a begin and end pair because JPEG data may contain zero bytes, which would cut
    // short a string made from a plain character pointer.
    row->data = std::string(jpeg.value().begin(), jpeg.value().end());
    row->sendState = ChatSendState::Sending;
    auto cell = configured(row);
    EXPECT_EQ(cell->pictureBottomView()->imageUrl(), "") << "nothing is downloaded for it";
    // The content path is empty, so this 100x120 size can only come from decoding the row's bytes.
    // It is under the height cap and therefore unscaled, with x = 265 - 100 = 165.
    EXPECT_EQ(cell->pictureBottomView()->frame(), platform::CGRect(320 - 55 - 100, 22, 100, 120));
    ASSERT_NE(cell->spiner(), nullptr);
    EXPECT_EQ(cell->spiner()->superview(), cell->pictureBottomView()) << "white spinner over the picture";
    EXPECT_EQ(cell->spiner()->style(), ChatSendSpinner::Style::White);
}

TEST_F(ChatMsgCellTest, TheEditMenuOffersRevokeOnlyOnOwnMessagesForTwoMinutes)
{
    const std::string copy = platform::localizedString("Copy");
    struct Case {
        const char* name;
        int64_t contentType;
        int64_t senderId;
        int64_t ageMs;
        std::vector<std::string> titles;
    };
    // Revoking ends at exactly 120'000 ms: 119'999 still offers it. The first entry depends on the
    // kind, copy for text and save for pictures and videos, while voice has none, so someone
    // else's voice gives an empty menu.
    const std::vector<Case> cases {
        { "own text, fresh", 1, kCellMe, 0, { copy, "撤回" } },
        { "own text, just under two minutes", 1, kCellMe, 119'999, { copy, "撤回" } },
        { "own text, two minutes", 1, kCellMe, 120'000, { copy } },
        { "someone else's text", 1, kCellPeer, 0, { copy } },
        { "own picture", 2, kCellMe, 1000, { "保存到相册", "撤回" } },
        { "someone else's video", 4, kCellPeer, 1000, { "保存到相册" } },
        { "own voice", 3, kCellMe, 1000, { "撤回" } },
        { "someone else's voice", 3, kCellPeer, 1000, {} },
        { "share card", 5, kCellPeer, 1000, {} },
    };
    for (const auto& c : cases) {
        auto message = chatMessage(c.contentType, "内容", c.senderId);
        std::vector<std::string> titles;
        // The current time is passed in, so the two-minute edge is tested to the millisecond
        // without a real clock. Titles are compared in order, with revoke last.
        for (const auto& item : ChatMsgCell::menuItemsForRow(*chatRow(message, c.senderId == kCellMe), kCellMe, message->sendTime + c.ageMs))
            titles.push_back(item.title);
        EXPECT_EQ(titles, c.titles) << c.name;
    }
}

}
}
