// A video recorded from the chat goes with its real length and, once sent,
// plays in the media area's player: the chat and the media screens together,
// as start-up composes them.
#include "app/class_chat/chat_content_fixture.h"

#include "app/features/media/scenes.h"
#include "app/features/media/video_play_view_controller.h"

namespace sprout {
namespace {

class ChatVideoTest : public ChatContentTest {
protected:
    void SetUp() override
    {
        ChatContentTest::SetUp();
        registerMediaScenes();
    }
};

TEST_F(ChatVideoTest, ARecordedVideoGoesWithItsRealLengthAndPlaysOnceSent)
{
    auto& settings = platform::Settings::shared();
    settings.set("shortVideoInputFile", videoPath.string());
    settings.set("shortVideoThumbnailFile", thumbPath.string());
    backend.on("POST", kContentSendPath, ScriptedReply::json(storedVideo(700)));
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);

    ASSERT_TRUE(chat->toolView()->selectPicBtn()->tap());
    ASSERT_TRUE(platform::answerAlert("微视频"));
    settle();
    ASSERT_TRUE(platform::tapText("完成")) << "the recorder's screen is up";
    settle();
    EXPECT_EQ(navigation->topViewController(), chat) << "the recorder has gone";

    ASSERT_EQ(chat->chatMsgDataSource().size(), 1u);
    auto row = chat->chatMsgDataSource().back();
    EXPECT_TRUE(row->isMine);
    EXPECT_EQ(row->data, thumbBytes) << "the row shows the thumbnail";
    EXPECT_EQ(row->sendState, ChatSendState::Sent);
    EXPECT_EQ(row->chatMsg->msgId, 700);
    auto sent = lastSend();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->queryValue("type"), std::optional<std::string>("4"));
    EXPECT_EQ(sent->queryValue("duration"), std::optional<std::string>("3")) << "the length read from the file";
    EXPECT_EQ(part(*sent, "video"), videoBytes);
    EXPECT_EQ(part(*sent, "thumb"), thumbBytes);

    // The sent video plays: the player screen fetches it from the file
    // host into the caches and plays the copy.
    backend.on("GET", "/files/chat/v.mp4", ScriptedReply::text(videoBytes, 200, "video/mp4"));
    auto cell = visibleCell(*chat, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->videoURL(), backend.baseUrl() + "/files/chat/v.mp4");
    ASSERT_TRUE(cell->pictureBottomView()->tap());
    settle();
    auto player = std::dynamic_pointer_cast<LumoVideoPlayViewController>(presentedScreen());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->content(), "/files/chat/v.mp4");
    EXPECT_EQ(requestsTo("GET", "/files/chat/v.mp4").size(), 1u);
    auto cached = LumoVideoPlayViewController::videosDirectory() / "_files_chat_v.mp4";
    EXPECT_EQ(platform::readFileContents(cached), videoBytes);
    navigation->dismissViewControllerAnimated(false);
    settle();
    std::filesystem::remove(cached);
}

}
}
