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

std::string bigEndian(uint64_t value, size_t bytes)
{
    std::string out;
    for (size_t i = bytes; i-- > 0;)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string box(const char* type, const std::string& content)
{
    return bigEndian(content.size() + 8, 4) + type + content;
}

// An MP4 file of a little media whose movie box holds `movie`.
std::string mp4With(const std::string& movie)
{
    return box("ftyp", "isom" + bigEndian(512, 4) + "isomiso2") + box("mdat", std::string(64, '\x91')) + box("moov", movie);
}

// A movie header of that time scale and length: version 0 keeps them in
// 32 bits, version 1 its length in 64.
std::string movieHeader(uint32_t scale, uint64_t length, bool wide = false)
{
    const std::string times = wide ? bigEndian(0, 8) + bigEndian(0, 8) + bigEndian(scale, 4) + bigEndian(length, 8)
                                   : bigEndian(0, 4) + bigEndian(0, 4) + bigEndian(scale, 4) + bigEndian(length, 4);
    return box("mvhd", std::string(1, wide ? '\x01' : '\x00') + std::string(3, '\0') + times + std::string(80, '\0'));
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
    // Only the file type and the media, no movie box.
    const std::string headless = box("ftyp", "isom" + bigEndian(512, 4)) + box("mdat", std::string(64, '\x91'));
    const std::string minute = mp4With(movieHeader(1000, 60'000));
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
        { "a minute, the recorder's longest", 4, minute, "60", true, "" },
        { "a minute said to be longer", 4, minute, "61", false, "视频时长应为1到60秒，与视频一致" },
        { "a minute said to be -1 s", 4, minute, "-1", false, "视频时长应为1到60秒，与视频一致" },
        { "a last frame ending past the minute", 4, mp4With(movieHeader(600, 36'300)), "60", true, "" },
        { "that one said to be 61 s", 4, mp4With(movieHeader(600, 36'300)), "61", false, "视频时长应为1到60秒，与视频一致" },
        { "a 64-bit header of a minute", 4, mp4With(movieHeader(90'000, 5'400'000, true)), "60", true, "" },
        { "a video without a movie box, said to be 1 s", 4, headless, "1", false, "无法读取视频时长" },
        { "a video without a movie box, said to be 60 s", 4, headless, "60", false, "无法读取视频时长" },
        { "a movie box without its header", 4, mp4With(box("trak", std::string(16, '\0'))), "1", false, "无法读取视频时长" },
        { "a header cut short", 4, mp4With(box("mvhd", std::string(12, '\0'))), "1", false, "无法读取视频时长" },
        { "a header without a time scale", 4, mp4With(movieHeader(0, 3000)), "1", false, "无法读取视频时长" },
        { "a header of no length", 4, mp4With(movieHeader(1000, 0)), "1", false, "无法读取视频时长" },
        { "a movie box reaching past the file", 4, mp4With(movieHeader(1000, 3000)).substr(0, 200), "3", false, "无法读取视频时长" },
        { "62 s, longer than the recorder makes", 4, mp4With(movieHeader(1000, 61'001)), "1", false, "视频不能超过60秒" },
        { "a header of 2^63 + 5 s", 4, mp4With(movieHeader(1, (uint64_t { 1 } << 63) + 5, true)), "1", false, "视频不能超过60秒" },
        { "a header of the longest 64-bit length", 4, mp4With(movieHeader(1, UINT64_MAX, true)), "1", false, "视频不能超过60秒" },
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
