// The length a chat message claims is shown to everyone it reaches, so the
// demo keeps only one its file can have: a voice as long as its AMR frames
// (20 ms each, sized by their mode), rounded up to whole seconds; a video
// as long as its movie header says, within what the recorder makes; a
// picture none. Anything else is refused with a reason and leaves nothing
// behind.
#include "demo_sessions_test_support.h"

#include "app/features/class_chat/voice/amr_file_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace sprout {
namespace {

constexpr const char* kDurationsTeacher = "13800000001";
constexpr const char* kDurationsParent = "13900000001";

// A recording of that many 20 ms frames of silence, as the recorder's
// codec writes it (12.2 kbit/s, 32 bytes a frame).
std::string recordedFrames(int64_t frames)
{
    return EncodePCMToAMR(std::string(static_cast<size_t>(frames) * 320, '\0'), 1, 16);
}

// Frames of the lowest bit rate (4.75 kbit/s, 13 bytes a frame).
std::string lowRateFrames(int64_t frames)
{
    std::string file(kAmrMagic);
    for (int64_t i = 0; i < frames; ++i)
        file += std::string(1, '\x04') + std::string(12, '\x55');
    return file;
}

class ChatDurationsTest : public DemoSessionsTest<> {
protected:
    // Sends the bytes as a message of that type and duration to class
    // 101; the status, with the reply's reason or message in `reply`.
    int send(const std::string& session, int64_t type, const std::string& duration, const std::string& bytes, nlohmann::json* reply)
    {
        int32_t status = 0;
        const std::string address = url("/api/rest/v1/chat/send/1/101", session, "type=" + std::to_string(type) + "&duration=" + duration);
        HttpResult result = type == 4
            ? HttpUtil::httpPostMultipart(address, {}, { { "video", bytes }, { "thumb", "\xff\xd8\xff thumbnail" } }, &status)
            : HttpUtil::httpPost(address, {}, nlohmann::json { { kRawDataPostBody, bytes } }, &status);
        *reply = result.json();
        return status;
    }
};

}

TEST_F(ChatDurationsTest, AMessageKeepsOnlyALengthItsFileCanHave)
{
    const std::string mp4 = std::string("\0\0\0\x1c", 4) + "ftypisom" + std::string(64, '\x91');
    const std::string picture = "\xff\xd8\xff\xe0 a picture";
    std::ifstream clipFile(DemoBackend::defaultFixture().parent_path() / "video" / "clip.mp4", std::ios::binary);
    const std::string clip { std::istreambuf_iterator<char>(clipFile), std::istreambuf_iterator<char>() };
    ASSERT_FALSE(clip.empty());
    struct Case {
        const char* what;
        int64_t type;
        std::string bytes;
        std::string duration;
        bool kept;
        const char* reason;  // of a refusal
    };
    const std::vector<Case> cases {
        { "a voice of 2 s said to be 2 s", 3, recordedFrames(100), "2", true, "" },
        { "a voice of 2.02 s, rounded up to 3 s", 3, recordedFrames(101), "3", true, "" },
        { "a voice of 0.5 s, at least a second", 3, recordedFrames(25), "1", true, "" },
        { "a voice said to be shorter than it is", 3, recordedFrames(150), "1", true, "" },
        { "low-rate frames, sized by their mode", 3, lowRateFrames(150), "3", true, "" },
        { "a voice said to be 0 s", 3, recordedFrames(100), "0", false, "语音时长应为1到2秒，与录音一致" },
        { "a voice said to be -1 s", 3, recordedFrames(100), "-1", false, "语音时长应为1到2秒，与录音一致" },
        { "a voice said to be longer than it is", 3, recordedFrames(100), "3", false, "语音时长应为1到2秒，与录音一致" },
        { "low-rate frames said to be longer", 3, lowRateFrames(150), "4", false, "语音时长应为1到3秒，与录音一致" },
        { "a voice said to last for ever", 3, recordedFrames(100), std::to_string(std::numeric_limits<int64_t>::max()), false,
            "语音时长应为1到2秒，与录音一致" },
        { "a voice said to last less than nothing", 3, recordedFrames(100), std::to_string(std::numeric_limits<int64_t>::min()), false,
            "语音时长应为1到2秒，与录音一致" },
        { "bytes after the magic that are no frames", 3, std::string(kAmrMagic) + std::string(320, '\xff'), "1", false, "语音里没有录音" },
        { "the magic alone", 3, std::string(kAmrMagic), "1", false, "语音里没有录音" },
        { "the demo's clip of 2.9 s said to be 3 s", 4, clip, "3", true, "" },
        { "the demo's clip said to be longer", 4, clip, "4", false, "视频时长应为1到3秒，与视频一致" },
        { "the demo's clip said to be 0 s", 4, clip, "0", false, "视频时长应为1到3秒，与视频一致" },
        { "a video without a movie header, 3 s", 4, mp4, "3", true, "" },
        { "one longer than the recorder makes", 4, mp4, "61", false, "视频时长应为1到60秒，与视频一致" },
        { "one said to be -1 s", 4, mp4, "-1", false, "视频时长应为1到60秒，与视频一致" },
        { "a picture", 2, picture, "0", true, "" },
        { "a picture said to last", 2, picture, "5", false, "图片消息没有时长" },
    };
    const std::string teacher = sessionOf(kDurationsTeacher);
    const std::string parent = sessionOf(kDurationsParent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = demo->messageContents(1, 101).size();
        nlohmann::json reply;
        const int status = send(teacher, c.type, c.duration, c.bytes, &reply);
        if (!c.kept) {
            EXPECT_EQ(status, 400);
            EXPECT_EQ(reply.value("moreInfo", ""), c.reason);
            EXPECT_EQ(demo->messageContents(1, 101).size(), before) << "nothing is kept";
            continue;
        }
        ASSERT_EQ(status, 200) << reply.dump();
        EXPECT_EQ(std::to_string(reply.value("contentDuration", int64_t { -9 })), c.duration);
        // The class sees the length that was kept.
        nlohmann::json fetched;
        int32_t fetchStatus = 0;
        fetched = HttpUtil::httpGet(url("/api/rest/v1/chat/fetch/update/0/profile", parent, "syncTime=0"), {}, nullptr, &fetchStatus).json();
        ASSERT_EQ(fetchStatus, 200);
        nlohmann::json seen;
        for (const auto& message : fetched.value("chatMsgs", nlohmann::json::array()))
            if (message.value("id", int64_t { 0 }) == reply.value("id", int64_t { -1 }))
                seen = message;
        EXPECT_EQ(seen.value("contentDuration", int64_t { -9 }), reply.value("contentDuration", int64_t { -8 }));
    }
}

}
