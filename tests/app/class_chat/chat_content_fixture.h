/*
 * Sets up a chat with one stored teacher and a recorded clip on disk, on top of the general class
 * chat fixture. Both media hosts point at the test back end, so what the chat fetches by server
 * path shows up among its recorded requests. A test usually stores messages and scripts replies,
 * then opens the chat, acts, and reads the rows, the navigation stack or the last upload. The
 * original bytes of clip and thumbnail are kept for comparison with what was sent.
 */
#pragma once

// What the tests of the chat's videos, links and share cards share: a
// teacher's stored card, a three-second recorded clip and its thumbnail
// where the recorder leaves them, and readers of what was sent.
#include "app/class_chat/class_chat_test_support.h"

#include "app/common/share/share_card_info.h"
#include "app/common/web/my_web_view_controller.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/permissions.h"
#include "platform/foundation/settings.h"
#include "platform/media/image_codec.h"
#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/localized.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/pasteboard.h"

#include "support/media_fixtures.h"

#include <nlohmann/json.hpp>

namespace sprout {

inline constexpr int64_t kContentTeacher = 77;
inline constexpr int64_t kContentFirstTime = 1'700'000'000'000;
// lastSend() compares this with the whole request path, and the tests script their replies under
// it, so it must equal the path the chat posts to.
inline constexpr const char* kContentSendPath = "/api/rest/v1/chat/send/1/5";

class ChatContentTest : public ClassChatScreenTest {
protected:
    void SetUp() override
    {
        // Comes first because the lines below use the inherited database and back end. The message
        // table is then emptied so that row numbers depend only on what a test stores.
        ClassChatScreenTest::SetUp();
        (void)db.cleanTableData<ChatMsg>();
        storeTeacher(kContentTeacher, "王老师");
        auto& settings = platform::Settings::shared();
        settings.set("fileHostBase", backend.baseUrl());
        settings.set("imageHostBase", backend.baseUrl());
        for (auto kind : { platform::PermissionKind::Camera, platform::PermissionKind::Microphone })
            platform::Permissions::shared().setAuthorizationStatus(kind, platform::AuthorizationStatus::Authorized);

        // Three seconds of video (one colour a second) and its thumbnail,
        // where the recorder leaves them.
        auto folder = platform::dataHome() / "recorded";
        std::filesystem::create_directories(folder);
        videoPath = folder / "clip.mp4";
        thumbPath = folder / "clip_thumb.png";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its clip.
        ASSERT_TRUE(fixtures::writeColourVideo(videoPath, { fixtures::kVideoRed, fixtures::kVideoGreen, fixtures::kVideoBlue }));
        // Read back from the file, since these are the bytes an upload has to carry.
        videoBytes = platform::readFileContents(videoPath).value_or("");
        auto png = platform::encodePng(platform::Image::filled(16, 12, platform::PixelFormat::Rgb8, { 200, 30, 30, 255 })).value();
        thumbBytes.assign(reinterpret_cast<const char*>(png.data()), png.size());
        ASSERT_TRUE(platform::writeFileAtomically(thumbPath, thumbBytes));
    }

    void TearDown() override
    {
        ClassChatScreenTest::TearDown();
        // SetUp does not set the two shortVideo keys; clearing them too keeps a value set during
        // one test from reaching the next.
        for (const char* key : { "fileHostBase", "imageHostBase", "shortVideoInputFile", "shortVideoThumbnailFile" })
            platform::Settings::shared().clear(key);
    }

    // Writes a message from the teacher straight into the database. Tests call it before
    // openChat(), so the rows are there when the chat loads.
    void store(int64_t id, int64_t contentType, const std::string& content)
    {
        ChatMsg msg;
        msg.msgId = id;
        msg.receiverType = 1;
        msg.receiverId = kChatClass;
        msg.senderId = kContentTeacher;
        msg.contentType = contentType;
        msg.content = content;
        // Larger ids get later times, so messages stored as 1, 2, 3 appear as rows 0, 1, 2: id 2
        // is sent at 1'700'000'240'000.
        msg.sendTime = kContentFirstTime + id * 120'000;
        msg.updateTime = msg.sendTime;
        EXPECT_TRUE(db.saveData(msg));
    }

    // The reply to a successful video send: the sender is the signed-in user and the content is a
    // server path in place of the local file address.
    nlohmann::json storedVideo(int64_t id) const
    {
        return { { "id", id }, { "receiverType", 1 }, { "receiverId", kChatClass }, { "senderId", kChatMe },
            { "sendTime", kContentFirstTime }, { "updateTime", kContentFirstTime }, { "contentType", 4 },
            { "content", "/files/chat/v.mp4" }, { "contentDuration", 3 } };
    }

    // Later matches overwrite earlier ones, so after a failed send and a resend this is the
    // resend. Empty when nothing was sent.
    std::optional<RecordedRequest> lastSend() const
    {
        std::optional<RecordedRequest> found;
        for (const auto& request : backend.requests())
            if (request.method == "POST" && request.path == kContentSendPath)
                found = request;
        return found;
    }

    // A missing part and an empty one both give "", so compare the result with content known not
    // to be empty.
    static std::string part(const RecordedRequest& request, const std::string& name)
    {
        for (const auto& p : request.parts)
            if (p.name == name)
                return p.content;
        return {};
    }

    // The screen the chat presented, unwrapped from its navigation stack.
    std::shared_ptr<platform::UIViewController> presentedScreen() const
    {
        // A screen presented without a navigation controller is returned as it is, and null when
        // nothing is presented.
        auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
        return presented ? presented->topViewController() : navigation->presentedViewController();
    }

    // The row's cell, scrolled into view first.
    static std::shared_ptr<ChatMsgCell> shownCell(const ChatViewController& chat, int64_t row)
    {
        // Not animated, so the row is already in place when visibleCell looks for it on the next
        // line.
        chat.tableView()->scrollToRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, 0), platform::UITableViewScrollPosition::Middle, false);
        return visibleCell(chat, row);
    }

    std::filesystem::path videoPath;
    std::filesystem::path thumbPath;
    std::string videoBytes;
    std::string thumbBytes;
};

// Plain concatenation with no percent-encoding; the tests compare a row's content with exactly
// this text.
inline std::string fileAddress(const std::filesystem::path& path) { return "file://" + path.string(); }

}
