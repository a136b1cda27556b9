#include "demo/areas/chat_files.h"

#include "demo/areas/class_chat.h"
#include "demo/demo_backend.h"
#include "demo/demo_files.h"

#include "platform/foundation/settings.h"
#include "platform/media/amr_frames.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>

namespace sprout {

namespace {

constexpr int64_t kChatFilesPicture = 2;
constexpr int64_t kChatFilesVoice = 3;
constexpr int64_t kChatFilesVideo = 4;
// A voice message of a minute is about 96 KB; pictures are scaled to 1280;
// the recorder's minute of video at 800 kbit/s is about 6 MB.
constexpr size_t kChatFilesLargest = 8 * 1024 * 1024;
// The longest clip the short-video recorder makes, in seconds.
constexpr int64_t kChatFilesLongestVideo = 60;
// What a clip's header may tell past that, in whole seconds rounded up: the
// recorder stops on the minute, its last frame may end a little after.
constexpr uint64_t kChatFilesVideoRounding = 1;

uint64_t chatFilesBigEndian(std::string_view bytes, size_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// The content of the first box of that type among the boxes of an MP4
// file's part; nullopt when there is none or a box reaches past the part.
std::optional<std::string_view> chatFilesMp4Box(std::string_view boxes, std::string_view type)
{
    size_t pos = 0;
    while (boxes.size() - pos >= 8) {
        uint64_t size = chatFilesBigEndian(boxes, pos, 4);
        size_t header = 8;
        if (size == 1) {
            if (boxes.size() - pos < 16)
                return std::nullopt;
            size = chatFilesBigEndian(boxes, pos + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = boxes.size() - pos;
        }
        if (size < header || size > boxes.size() - pos)
            return std::nullopt;
        if (boxes.substr(pos + 4, 4) == type)
            return boxes.substr(pos + header, static_cast<size_t>(size) - header);
        pos += static_cast<size_t>(size);
    }
    return std::nullopt;
}

// A video's length in whole seconds, rounded up, as its movie header
// gives it; nullopt for a file without a readable one.
std::optional<uint64_t> chatFilesVideoSeconds(std::string_view mp4)
{
    const auto movie = chatFilesMp4Box(mp4, "moov");
    const auto header = movie ? chatFilesMp4Box(*movie, "mvhd") : std::nullopt;
    if (!header || header->empty())
        return std::nullopt;
    // Version 1 keeps its times in 64 bits, version 0 in 32.
    const bool wide = (*header)[0] == 1;
    const size_t scaleAt = wide ? 20 : 12;
    const size_t lengthBytes = wide ? 8 : 4;
    if (header->size() < scaleAt + 4 + lengthBytes)
        return std::nullopt;
    const uint64_t scale = chatFilesBigEndian(*header, scaleAt, 4);
    const uint64_t length = chatFilesBigEndian(*header, scaleAt + 4, lengthBytes);
    if (scale == 0)
        return std::nullopt;
    return length / scale + (length % scale != 0 ? 1 : 0);
}

// Why the duration a message claims is one its file cannot have, or
// nullopt when it may: everyone the message reaches sees it. A voice lasts
// what its frames hold, in whole seconds rounded up, and at least the
// second the chat screen sends no recording shorter than; a video at least
// a second and no longer than its movie header says, nor than the
// recorder makes; a picture has no length. A video whose header does not
// tell its length, or tells one the recorder cannot make, is no clip of
// the recorder, and is refused whatever it claims.
std::optional<ScriptedReply> chatFilesDurationRefusal(int64_t type, int64_t duration, std::string_view bytes)
{
    if (type == kChatFilesPicture)
        return duration == 0 ? std::nullopt : std::optional(ScriptedReply::error(400, 400, "图片消息没有时长"));
    if (type == kChatFilesVideo) {
        const auto seconds = chatFilesVideoSeconds(bytes);
        if (!seconds || *seconds == 0)
            return ScriptedReply::error(400, 400, "无法读取视频时长");
        if (*seconds > static_cast<uint64_t>(kChatFilesLongestVideo) + kChatFilesVideoRounding)
            return ScriptedReply::error(400, 400, "视频不能超过" + std::to_string(kChatFilesLongestVideo) + "秒");
        const int64_t longest = std::min(static_cast<int64_t>(*seconds), kChatFilesLongestVideo);
        if (duration >= 1 && duration <= longest)
            return std::nullopt;
        return ScriptedReply::error(400, 400, "视频时长应为1到" + std::to_string(longest) + "秒，与视频一致");
    }
    const int64_t longest = platform::amrWholeSeconds(bytes);
    if (longest == 0)
        return ScriptedReply::error(400, 400, "语音里没有录音");
    if (duration >= 1 && duration <= longest)
        return std::nullopt;
    return ScriptedReply::error(400, 400, "语音时长应为1到" + std::to_string(longest) + "秒，与录音一致");
}

bool chatFilesMaySendTo(sqlite3* db, const DemoUser& user, int64_t receiverType, int64_t receiverId)
{
    switch (receiverType) {
    case kDemoReceiverClass:
        return user.inClass(receiverId);
    case kDemoReceiverSchool:
        return user.userType == kDemoTeacherType && user.schoolId == receiverId;
    case kDemoReceiverPrivate:
        // As the profile card's "chatEnable" says: people who share a class.
        return receiverId != user.id && demoShareAClass(db, user.id, receiverId);
    default:
        return false;
    }
}

nlohmann::json chatFilesUserCard(sqlite3* db, int64_t userId)
{
    DemoStatement card(db, "select userType, displayName, picture, gender, updateTime from users where id = ?", { userId });
    if (!card.step())
        return nullptr;
    return { { "userId", userId }, { "userType", card.integer(0) }, { "userName", card.text(1) },
             { "userPicture", card.text(2) }, { "gender", card.integer(3) }, { "updateTime", card.integer(4) } };
}

// Hex digits of a file's name: 128 random bits.
constexpr size_t kChatFilesNameBytes = 16;

// The rows that name these files by their address: a message of a file
// while it is neither withdrawn nor deleted (nobody sees its file then; a
// text that spells an address keeps no one's file), a person's or
// a child's picture, an album's picture or video, a course table's or a
// task's picture, a task reply's pictures, a picture sent to the help desk.
// A file goes with the last of them.
constexpr DemoFileColumn kChatFilesNamedBy[] = {
    { "chat_messages", "content", "row.contentType in (2, 3, 4) and row.deleted = 0 and row.messageRevoked = 0" },
    { "users", "picture" },
    { "children", "picture" },
    { "notices_albums_pictures", "picture" },
    { "notices_albums_videos", "video" },
    { "course_tasks_tables", "pictureUrl" },
    { "course_tasks_pictures", "picture" },
    { "course_tasks_replies", "firstPicture" },
    { "course_tasks_replies", "secondPicture" },
    { "course_tasks_replies", "thirdPicture" },
    { "me_settings_service_messages", "picture" },
};
constexpr DemoUploadKind kChatFiles { kDemoChatFilePrefix, "", "", kChatFilesNamedBy, "chat_files" };

// Stores the bytes (and a video's thumbnail) under a new random name; the
// file's address (with `extension`), or nullopt when it could not be saved.
std::optional<std::string> chatFilesStore(sqlite3* db, int64_t owner, std::string_view bytes, std::string_view extension,
    std::optional<std::string_view> thumb = std::nullopt)
{
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "insert into chat_files (name, bytes, thumb) values (?, ?, ?)", -1, &insert, nullptr) != SQLITE_OK)
        return std::nullopt;
    const std::string name = demoRandomText(kChatFilesNameBytes);
    sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob64(insert, 2, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (thumb)
        sqlite3_bind_blob64(insert, 3, thumb->data(), thumb->size(), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(insert, 3);
    const bool stored = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_finalize(insert);
    if (!stored)
        return std::nullopt;
    // Past a bound this throws, and the request's row goes as it is undone.
    std::string address = std::string(kDemoChatFilePrefix) + name + std::string(extension);
    demoListKeptUpload(db, owner, kChatFiles, name, address, bytes.size() + (thumb ? thumb->size() : 0));
    return address;
}

// Whether the viewer may see the file of the address: a file a message
// carried goes to those who see that message (the class's teachers and
// parents, the school's teachers, the two of a private conversation); a
// child's picture to the child's guardians and the teachers of its class;
// any other (a profile, album or task picture) to every signed-in user.
bool chatFilesMaySee(sqlite3* db, const DemoUser& viewer, const std::string& address)
{
    DemoStatement carried(db, "select 1 from chat_messages where content = ? limit 1", { address });
    DemoStatement child(db, "select 1 from children where picture = ? limit 1", { address });
    const bool inMessage = carried.step();
    const bool ofChild = child.step();
    if (!inMessage && !ofChild)
        return true;
    if (inMessage) {
        DemoStatement visible(db,
            "select 1 from chat_messages where content = ? and ("
            "(receiverType = 1 and (receiverId in (select classId from teaching where userId = ?)"
            " or receiverId in (select k.classId from guardians g join children k on k.id = g.childId where g.userId = ?)))"
            " or (receiverType = 2 and receiverId = ? and ? = ?)"
            " or (receiverType = 3 and (receiverId = ? or senderId = ?))) limit 1",
            { address, viewer.id, viewer.id, viewer.schoolId, viewer.userType, kDemoTeacherType, viewer.id, viewer.id });
        if (visible.step())
            return true;
    }
    if (ofChild) {
        DemoStatement visible(db,
            "select 1 from children k where k.picture = ? and ("
            "k.id in (select childId from guardians where userId = ?)"
            " or (k.classId != 0 and k.classId in (select classId from teaching where userId = ?))) limit 1",
            { address, viewer.id, viewer.id });
        if (visible.step())
            return true;
    }
    return false;
}

std::optional<ScriptedReply> chatFilesServe(const DemoCall& call)
{
    sqlite3* db = call.db;
    const RecordedRequest& request = call.request;
    const DemoUser& user = call.signedIn();
    auto receiverType = call.number("receiverType");
    auto receiverId = call.number("receiverId");
    auto type = demoQueryNumber(request, "type", std::nullopt);
    auto duration = demoQueryNumber(request, "duration");
    if (!receiverType || !receiverId || !type || !duration)
        return ScriptedReply::error(400, 400, "参数不正确");
    if (*type != kChatFilesPicture && *type != kChatFilesVoice && *type != kChatFilesVideo)
        return std::nullopt;
    if (!chatFilesMaySendTo(db, user, *receiverType, *receiverId))
        return demoForbidden();
    if (auto refusal = demoClassGroupRefusal(db, *receiverType, *receiverId))
        return refusal;
    // A video comes as two parts, the video and its thumbnail; the other
    // kinds as the raw body.
    std::string_view bytes = request.body;
    std::optional<std::string_view> thumb;
    if (*type == kChatFilesVideo) {
        bytes = {};
        for (const auto& part : request.parts) {
            if (part.name == "video")
                bytes = part.content;
            else if (part.name == "thumb")
                thumb = part.content;
        }
        if (!thumb || thumb->empty())
            return ScriptedReply::error(400, 400, "缺少视频封面");
    }
    if (bytes.empty() || bytes.size() > kChatFilesLargest)
        return ScriptedReply::error(400, 400, "文件不能为空或过大");
    // A voice message is an AMR-NB file, a video an MP4 one; anything else
    // is refused rather than stored for others to play.
    if (*type == kChatFilesVoice && !bytes.starts_with(platform::kAmrMagic))
        return ScriptedReply::error(400, 400, "语音格式不正确");
    if (*type == kChatFilesVideo && (bytes.size() < 8 || bytes.substr(4, 4) != "ftyp"))
        return ScriptedReply::error(400, 400, "视频格式不正确");
    if (auto refusal = chatFilesDurationRefusal(*type, *duration, bytes))
        return refusal;

    const char* extension = *type == kChatFilesVoice ? ".amr" : *type == kChatFilesVideo ? ".mp4" : ".jpg";
    const auto stored = chatFilesStore(db, user.id, bytes, extension, thumb);
    if (!stored)
        return ScriptedReply::error(500, 500, "文件未能保存");
    const std::string& content = *stored;
    const int64_t now = demoStamp(db);
    DemoStatement insert(db,
                         "insert into chat_messages (receiverType, receiverId, senderId, contentType, content, contentDuration, sendTime, updateTime) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?)",
                         { *receiverType, *receiverId, user.id, *type, content, *duration, now, now });
    if (!insert.run())
        return ScriptedReply::error(500, 500, "消息未能保存");
    const int64_t id = sqlite3_last_insert_rowid(db);
    nlohmann::json message { { "id", id }, { "receiverType", *receiverType }, { "receiverId", *receiverId },
                             { "senderId", user.id }, { "contentType", *type }, { "content", content },
                             { "contentDuration", *duration }, { "sendTime", now }, { "updateTime", now } };
    message["sender"] = chatFilesUserCard(db, user.id);
    if (*receiverType == kDemoReceiverPrivate)
        message["receiver"] = chatFilesUserCard(db, *receiverId);
    return ScriptedReply::json(message);
}

// The application's image loader and downloads send no session: a file's
// random name is its permission. A request that names a user is served
// only when that user may see the file (one naming a session nobody holds
// is refused before it comes here).
std::optional<ScriptedReply> chatFilesServeFile(const DemoCall& call)
{
    return demoChatFile(call.db, call.request.path, call.user);
}

constexpr DemoRoute kChatFilesRoutes[] = {
    { "POST", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", chatFilesServe, DemoAccess::SignedIn },
    { "GET", kDemoChatFilePrefix, chatFilesServeFile, DemoAccess::Files },
};

}

extern const DemoArea kChatFilesDemoArea { .name = "chat files", .routes = kChatFilesRoutes, .seed = useDemoChatVideoFiles, .uploads = { &kChatFiles, 1 } };

void useDemoChatVideoFiles()
{
    auto& settings = platform::Settings::shared();
    std::error_code ignored;
    const auto folder = std::filesystem::absolute(DemoBackend::defaultFixture().parent_path() / "video", ignored);
    for (const auto& [key, name] : { std::pair { "shortVideoInputFile", "clip.mp4" }, std::pair { "shortVideoThumbnailFile", "clip_thumb.jpg" } })
        if (!settings.value(key))
            settings.set(key, (folder / name).string());
}

std::optional<std::string> demoChatStoreFile(sqlite3* db, int64_t owner, std::string_view bytes, std::string_view extension,
    std::optional<std::string_view> thumb)
{
    return chatFilesStore(db, owner, bytes, extension, thumb);
}

ScriptedReply demoChatFile(sqlite3* db, std::string_view path, const DemoUser* viewer)
{
    const ScriptedReply missing = ScriptedReply::error(404, 404, "没有这个文件");
    if (!path.starts_with(kDemoChatFilePrefix))
        return missing;
    std::string_view file = path.substr(kDemoChatFilePrefix.size());
    file = file.substr(0, file.find("@!"));
    const size_t dot = file.find('.');
    const std::string_view name = file.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
    // Only names the demo gives (random hex, no counting ids) are looked up.
    const bool wellFormed = name.size() == 2 * kChatFilesNameBytes
        && std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (!wellFormed || (extension != ".amr" && extension != ".jpg" && extension != ".mp4" && extension != ".mp4_thumb"))
        return missing;
    // A video's thumbnail is found beside it, as on the file host.
    const bool thumbnail = extension == ".mp4_thumb";
    const char* query = thumbnail ? "select thumb from chat_files where name = ? and thumb is not null" : "select bytes from chat_files where name = ?";
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, query, -1, &select, nullptr) != SQLITE_OK)
        return ScriptedReply::error(500, 500, "文件读取失败");
    sqlite3_bind_text(select, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    std::optional<std::string> bytes;
    if (sqlite3_step(select) == SQLITE_ROW) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(select, 0));
        bytes = std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
    }
    sqlite3_finalize(select);
    if (!bytes)
        return missing;
    // Messages and children name the file by its address (a video's cover
    // by the video's).
    const std::string address = std::string(kDemoChatFilePrefix) + std::string(name) + std::string(thumbnail ? ".mp4" : extension);
    if (viewer && !chatFilesMaySee(db, *viewer, address))
        return demoForbidden();
    const char* type = extension == ".amr" ? "audio/amr" : extension == ".mp4" ? "video/mp4" : "image/jpeg";
    return ScriptedReply::text(std::move(*bytes), 200, type);
}

}
