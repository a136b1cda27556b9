#include "demo/areas/chat_files.h"
#include "demo/areas/class_chat.h"
#include "demo/areas/social.h"
#include "demo/areas/verification_codes.h"
#include "demo/demo_files.h"
#include "demo/demo_passwords.h"
#include "demo/demo_support.h"

#include "platform/foundation/dispatch.h"
#include "platform/vendor/push_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

// The Me tab's part of the school: the user's counters (served with the
// application's configuration), the display name, the profile picture, the
// change of phone number with its code, the password change, signing out,
// the favourites, the level page of the web host, and the conversation
// with the service desk, which answers every message a moment later.

namespace sprout {

using nlohmann::json;

namespace {

constexpr const char* kMeDemoConfigPath = "/api/rest/v4/app/config";
constexpr const char* kMeDemoDisplayNamePath = "/api/rest/v1/user/displayname";
constexpr const char* kMeDemoPicturePath = "/api/rest/v1/user/picture";
constexpr const char* kMeDemoCodePath = "/api/rest/v1/verificationCode";
constexpr const char* kMeDemoAccountPath = "/api/rest/v1/user/account";
constexpr const char* kMeDemoPasswordPath = "/api/rest/v1/user/password";
constexpr const char* kMeDemoLevelPage = "/xieyi/level.html";
constexpr const char* kMeDemoFeedbackPath = "/api/rest/v2/user/feedback";
constexpr size_t kMeDemoLongestFeedback = 2000;
// The feedback one person sends in a day: far more than anyone writes,
// and a bound on what the desk keeps of them.
constexpr int64_t kMeDemoFeedbackPerDay = 20;
// The messages of one person's conversation with the desk the demo keeps,
// the desk's answers among them; the oldest go as new ones come.
constexpr int64_t kMeDemoServiceKept = 1000;
constexpr const char* kMeDemoServiceSendPath = "/api/rest/v4/user/feedback/send";
constexpr int64_t kMeDemoServicePage = 10;
constexpr int64_t kMeDemoServiceNewest = 50;
constexpr int64_t kMeDemoDesk = 13500;
constexpr const char* kMeDemoDeskName = "芽芽客服";
constexpr int64_t kMeDemoDeskDelayMs = 2000;
constexpr int64_t kMeDemoWrongPassword = 2013;
constexpr int64_t kMeDemoWrongCode = 2034;
constexpr size_t kMeDemoLargestPicture = 4 * 1024 * 1024;
// The part of a person's share the desk's pictures keep: a quarter.
constexpr int64_t kMeDemoDeskShareDivisor = 4;
constexpr int64_t kMeDemoFavouritesPage = 10;
// A parent's and a teacher's code for a new number are asked under two
// names; either is one purpose, spaced and taken as one.
constexpr const char* kMeDemoChangePhonePurpose = "changeAccount";

bool meDemoIsChangeCode(const RecordedRequest& request)
{
    auto action = request.queryValue("action").value_or("");
    return action == "changeParentAccount" || action == "changeTeacherAccount";
}

// The password change of a signed-in user carries the current password;
// the reset by code (the sign-in area's) does not.
bool meDemoIsPasswordChange(const RecordedRequest& request)
{
    json body = request.jsonBody();
    return body.is_object() && body.contains("password");
}

std::optional<std::string> meDemoText(const json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// The configuration: for the "userData" action the user's counters, for
// "permission" the switches of the user's schools; the school activities
// have nothing in the demo.
ScriptedReply meDemoConfig(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json reply = json::object();
    const std::string action = request.queryValue("action").value_or("");
    if (action == "permission") {
        auto newest = demoQueryNumber(request, "permissionTime");
        if (!newest)
            return demoBadRequest("权限时间不是数字");
        reply["appPermissions"] = demoClassChatSwitches(db, user, *newest);
        reply["permissionTime"] = *newest;
        return ScriptedReply::json(reply);
    }
    if (action != "userData")
        return ScriptedReply::json(reply);
    json counters = demoUserDataSum(db, user.id);
    // Times the phone sends back as where its counts stand: on the update
    // clock, so what is published after this read counts as new.
    const int64_t counted = demoStamped(db);
    counters["updateTime"] = counted;
    reply["userDataSum"] = counters;
    reply["attentionSyncTime"] = counted;
    return ScriptedReply::json(reply);
}

ScriptedReply meDemoDisplayName(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    // The screen sends what is typed, without a limit of its own.
    std::string name = request.body;
    if (demoIsBlank(name))
        return demoRefused("名字不能为空");
    if (auto refused = demoNameRefused(name, "名字"))
        return *refused;
    if (!DemoStatement(db, "update users set displayName = ?, updateTime = ? where id = ?", { name, demoStamp(db), user.id }).run())
        return ScriptedReply::error(500, 500, "名字未能保存");
    return ScriptedReply::text("ok");
}

bool meDemoIsPicture(const std::string& bytes)
{
    const bool jpeg = bytes.starts_with("\xFF\xD8\xFF");
    const bool png = bytes.starts_with("\x89PNG\r\n\x1A\n");
    return (jpeg || png) && bytes.size() <= kMeDemoLargestPicture;
}

// Keeps a picture among the demo's files (served under /demo/files/): its
// address, or nullopt when it could not be stored.
std::optional<std::string> meDemoStorePicture(sqlite3* db, const DemoUser& user, const std::string& bytes)
{
    return demoChatStoreFile(db, user.id, bytes, ".jpg");
}

ScriptedReply meDemoPicture(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    if (!meDemoIsPicture(request.body))
        return demoBadRequest("头像图片无法识别");
    auto stored = meDemoStorePicture(db, user, request.body);
    if (!stored)
        return ScriptedReply::error(500, 500, "头像未能保存");
    const std::string& address = *stored;
    DemoStatement(db, "update users set picture = ?, updateTime = ? where id = ?", { address, demoStamp(db), user.id }).run();
    return ScriptedReply::text(address);
}

// The code goes out without a session (as every code request does); the
// change of phone number later takes it for that number only.
ScriptedReply meDemoSendCode(sqlite3* db, const RecordedRequest& request)
{
    json body = request.jsonBody();
    auto phone = body.is_object() ? meDemoText(body, "phone") : std::nullopt;
    if (!phone || !demoIsMobile(*phone))
        return ScriptedReply::error(400, 2030, "请输入正确的手机号");
    DemoStatement taken(db, "select 1 from users where account = ?", { *phone });
    if (taken.step())
        return ScriptedReply::error(400, 2032, "该手机号已注册");
    DemoStatement code(db, "select code from me_settings_demo_code limit 1");
    if (!code.step())
        return ScriptedReply::error(500, 500, "演示服务器没有验证码");
    if (auto refused = demoSendVerificationCode(db, *phone, kMeDemoChangePhonePurpose, code.text(0)))
        return *refused;
    return ScriptedReply::text("ok");
}

ScriptedReply meDemoChangePhone(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    if (!body.is_object())
        return demoBadRequest("请求格式错误");
    auto phone = meDemoText(body, "newCellphone");
    auto password = meDemoText(body, "password");
    auto code = meDemoText(body, "verificationCode");
    if (!phone || !demoIsMobile(*phone))
        return ScriptedReply::error(400, 2030, "请输入正确的手机号");
    // Tried as a sign-in is: a wrong one counts toward the account's wait.
    const ScriptedReply wrongPassword = ScriptedReply::error(400, kMeDemoWrongPassword, "登录密码不正确");
    if (!password)
        return wrongPassword;
    if (auto refused = demoTryPassword(db, user.id, *password, wrongPassword))
        return *refused;
    if (!demoTakeVerificationCode(db, *phone, kMeDemoChangePhonePurpose, code.value_or("")))
        return ScriptedReply::error(400, kMeDemoWrongCode, "验证码错误");
    DemoStatement taken(db, "select 1 from users where account = ?", { *phone });
    if (taken.step())
        return ScriptedReply::error(400, 2032, "该手机号已注册");
    if (!DemoStatement(db, "update users set account = ?, updateTime = ? where id = ?", { *phone, demoStamp(db), user.id }).run())
        return ScriptedReply::error(500, 500, "手机号未能保存");
    return ScriptedReply::text("ok");
}

ScriptedReply meDemoChangePassword(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    auto current = meDemoText(body, "password");
    auto next = meDemoText(body, "newPassword");
    const ScriptedReply wrongPassword = ScriptedReply::error(400, kMeDemoWrongPassword, "当前密码不正确");
    if (!current)
        return wrongPassword;
    if (auto refused = demoTryPassword(db, user.id, *current, wrongPassword))
        return *refused;
    // Counted as the screen counts: at least 6 of its units, at most 15
    // characters (so no password it lets through is refused here).
    if (!next || demoUtf16Units(*next) < 6 || platform::characterCount(*next) > 15)
        return demoBadRequest("请输入6~15位密码");
    // Whoever signed in with the old password is signed out (first: a
    // change that then fails leaves no session the new one should have
    // ended); the phone that changes it stays signed in.
    if (!DemoStatement(db, "delete from sessions where userId = ? and sessionKey <> ?", { user.id, request.queryValue("sessionKey").value_or("") }).run()
        || !DemoStatement(db, "update users set passwordHash = ? where id = ?", { demoPasswordHash(*next), user.id }).run())
        return ScriptedReply::error(500, 500, "密码未能保存");
    return ScriptedReply::text("ok");
}

// A page of the user's favourites, newest first: the ones below the id
// given (0 for the first page).
ScriptedReply meDemoFavourites(sqlite3* db, const DemoCall& call, const DemoUser& user)
{
    auto below = call.number("below");
    if (!below || *below < 0)
        return demoBadRequest("请求格式错误");
    return ScriptedReply::json(demoFavouritesPage(db, user.id, *below, kMeDemoFavouritesPage));
}

ScriptedReply meDemoDeleteFavourite(sqlite3* db, const DemoCall& call, const DemoUser& user)
{
    auto id = call.number("favouriteId");
    if (!id)
        return demoBadRequest("请求格式错误");
    return demoDeleteFavourite(db, user, *id);
}

// Signing out ends the session: its key is refused from then on.
ScriptedReply meDemoSignOut(sqlite3* db, const RecordedRequest& request)
{
    DemoStatement(db, "delete from sessions where sessionKey = ?", { request.queryValue("sessionKey").value_or("") }).run();
    return ScriptedReply::text("ok");
}

// Feedback is kept for the desk to read; an empty text is refused.
ScriptedReply meDemoFeedback(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    auto content = body.is_object() ? meDemoText(body, "content") : std::nullopt;
    if (!content || demoIsBlank(*content))
        return demoBadRequest("反馈内容不能为空");
    if (platform::characterCount(*content) > kMeDemoLongestFeedback)
        return demoBadRequest("反馈内容太长");
    const int64_t now = demoNowMs();
    // The same feedback again within the resend window is the one kept.
    DemoStatement last(db, "select content, sendTime from me_settings_feedback where userId = ? order by id desc limit 1", { user.id });
    if (last.step() && last.text(0) == *content && last.integer(1) >= now - kDemoResendWindowMs)
        return ScriptedReply::text("ok");
    DemoStatement today(db, "select count(*) from me_settings_feedback where userId = ? and sendTime > ?", { user.id, now - kDemoDayMs });
    if (today.step() && today.integer(0) >= kMeDemoFeedbackPerDay)
        return demoRefused("今天的反馈已经很多了，请明天再写");
    if (!DemoStatement(db, "insert into me_settings_feedback (userId, content, sendTime) values (?, ?, ?)", { user.id, *content, now }).run())
        return ScriptedReply::error(500, 500, "反馈未能保存");
    return ScriptedReply::text("ok");
}

// A person's picture as it is now: the one a message was sent with goes
// when it is replaced.
constexpr const char* kMeDemoServiceColumns = "select id, senderId, senderName, "
                                               "coalesce((select u.picture from users u where u.id = senderId), senderPicture), "
                                               "content, picture, type, sendTime, userId from me_settings_service_messages ";

json meDemoServiceMessage(DemoStatement& rows)
{
    return { { "id", rows.integer(0) }, { "senderId", rows.integer(1) }, { "senderName", rows.text(2) },
             { "senderPicture", rows.text(3) }, { "content", rows.text(4) }, { "picture", rows.text(5) },
             { "status", 1 }, { "senderType", rows.integer(1) == kMeDemoDesk ? 2 : 1 }, { "sendTime", rows.integer(7) },
             { "receiverId", rows.integer(1) == kMeDemoDesk ? rows.integer(8) : kMeDemoDesk } };
}

// A page of the user's conversation: before the cursor newest first (0: the
// newest page), or after it oldest first.
ScriptedReply meDemoServiceMessages(sqlite3* db, const DemoCall& call, const DemoUser& user, bool older)
{
    auto cursor = call.number("cursor");
    if (!cursor || *cursor < 0)
        return demoBadRequest("请求格式错误");
    std::string sql = kMeDemoServiceColumns;
    if (older)
        sql += *cursor == 0 ? "where userId = ? and ? = 0 order by sendTime desc, id desc"
                            : "where userId = ? and sendTime < ? order by sendTime desc, id desc";
    else
        sql += "where userId = ? and sendTime > ? order by sendTime, id";
    DemoStatement rows(db, sql.c_str(), { user.id, *cursor });
    return ScriptedReply::json(demoPageOf(rows, 7, older ? kMeDemoServicePage : kMeDemoServiceNewest, meDemoServiceMessage));
}

std::optional<json> meDemoServiceRow(sqlite3* db, int64_t id)
{
    DemoStatement rows(db, (std::string(kMeDemoServiceColumns) + "where id = ?").c_str(), { id });
    if (!rows.step())
        return std::nullopt;
    return meDemoServiceMessage(rows);
}

// The desk keeps a person's newest pictures within a part of their share:
// before a new one is kept, the oldest past it go (a picture-only message
// with its row, one with words keeps them), and their room is given back
// at once. So pictures sent to the desk never keep a person from uploading
// anything else, and nothing they sent there stays counted for good.
void meDemoMakeRoomAtTheDesk(sqlite3* db, const DemoUser& user, int64_t adding)
{
    const int64_t bound = demoUploadShareOf(db, user.id) / kMeDemoDeskShareDivisor;
    std::vector<std::pair<int64_t, bool>> going;  // id, whether it has words
    int64_t kept = adding;
    {
        DemoStatement rows(db, "select id, picture, content from me_settings_service_messages where userId = ? and senderId = ? and picture <> '' "
                               "order by sendTime desc, id desc",
            { user.id, user.id });
        while (rows.step()) {
            const int64_t bytes = demoUploadBytesOf(db, rows.text(1));
            kept += bytes;
            if (kept > bound && bytes > 0)
                going.emplace_back(rows.integer(0), !demoIsBlank(rows.text(2)));
        }
    }
    if (going.empty())
        return;
    for (const auto& [id, worded] : going)
        DemoStatement(db, worded ? "update me_settings_service_messages set picture = '' where id = ?" : "delete from me_settings_service_messages where id = ?",
            { id })
            .run();
    demoSweepFiles(db);
}

// The desk's answer waits a moment, then the push client announces it.
void meDemoAnnounceAnswer()
{
    platform::DispatchQueue::global().asyncAfter(std::chrono::milliseconds(kMeDemoDeskDelayMs), [] {
        platform::PushClient::shared().deliverPayload({ std::string(R"({"type":"FEEDBACK_NEW","content":"","additional":""})"),
            "demo-feedback", std::to_string(demoNowMs()), false });
    });
}

// A message to the desk: the JSON part "feedbackModel" and an optional
// picture. Something must be said or shown; the desk answers a moment later.
ScriptedReply meDemoServiceSend(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    if (!request.multipartValid)
        return demoBadRequest("请求格式错误");
    std::optional<json> model;
    const std::string* pictureBytes = nullptr;
    for (const auto& part : request.parts) {
        if (part.name == "feedbackModel")
            model = json::parse(part.content, nullptr, false);
        else if (part.name == "picture")
            pictureBytes = &part.content;
    }
    if (!model || !model->is_object())
        return demoBadRequest("请求格式错误");
    const std::string content = meDemoText(*model, "content").value_or("");
    const int64_t type = demoField(*model, "type").value_or(1);
    if (platform::characterCount(content) > kMeDemoLongestFeedback)
        return demoBadRequest("消息内容太长");
    // A words-only message that comes again within the resend window is the
    // one kept: the answer is that message, and the desk does not answer
    // twice.
    if (!pictureBytes) {
        DemoStatement last(db, "select id, content, picture, type, sendTime from me_settings_service_messages where userId = ?1 and senderId = ?1 "
                               "order by sendTime desc, id desc limit 1", { user.id });
        if (last.step() && last.text(1) == content && last.text(2).empty() && last.integer(3) == type
            && last.integer(4) >= demoNowMs() - kDemoResendWindowMs)
            if (auto kept = meDemoServiceRow(db, last.integer(0)))
                return ScriptedReply::json(*kept);
    }
    std::string picture;
    if (pictureBytes) {
        if (!meDemoIsPicture(*pictureBytes))
            return demoBadRequest("图片无法识别");
        meDemoMakeRoomAtTheDesk(db, user, static_cast<int64_t>(pictureBytes->size()));
        auto stored = meDemoStorePicture(db, user, *pictureBytes);
        if (!stored)
            return ScriptedReply::error(500, 500, "图片未能保存");
        picture = *stored;
    }
    if (demoIsBlank(content) && picture.empty())
        return demoBadRequest("请输入您要咨询的问题，或上传一张问题反馈的图片！");
    DemoStatement sender(db, "select displayName, picture from users where id = ?", { user.id });
    const bool known = sender.step();
    // The conversation is followed by send time, and the desk's answer is
    // dated a moment ahead: a message sent before that moment comes after
    // the answer, so a phone that holds the answer still gets it.
    DemoStatement newest(db, "select max(sendTime) from me_settings_service_messages where userId = ?", { user.id });
    const int64_t now = std::max(demoStamp(db), newest.step() ? newest.integer(0) + 1 : 0);
    if (!DemoStatement(db, "insert into me_settings_service_messages (userId, senderId, senderName, senderPicture, content, picture, type, sendTime) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)",
            { user.id, user.id, known ? sender.text(0) : std::string(), known ? sender.text(1) : std::string(), content, picture, type, now })
             .run())
        return ScriptedReply::error(500, 500, "消息未能发送");
    const int64_t id = sqlite3_last_insert_rowid(db);
    const std::string answer = demoIsBlank(content)
        ? "图片已收到，我们会尽快查看。"
        : "您好，您的问题我们已经收到，工作人员会尽快答复。着急的话请拨打客服电话 400-860-1166。";
    DemoStatement(db, "insert into me_settings_service_messages (userId, senderId, senderName, senderPicture, content, picture, type, sendTime) "
                      "values (?, ?, ?, '', ?, '', ?, ?)",
        { user.id, kMeDemoDesk, std::string(kMeDemoDeskName), answer, type, now + kMeDemoDeskDelayMs })
        .run();
    // The conversation keeps its newest messages; a picture of one that goes
    // is let go with it.
    DemoStatement(db, "delete from me_settings_service_messages where userId = ?1 and id not in "
                      "(select id from me_settings_service_messages where userId = ?1 order by sendTime desc, id desc limit ?2)",
        { user.id, kMeDemoServiceKept }).run();
    auto stored = meDemoServiceRow(db, id);
    if (!stored)
        return ScriptedReply::error(500, 500, "消息未能发送");
    meDemoAnnounceAnswer();
    return ScriptedReply::json(*stored);
}

std::optional<ScriptedReply> meDemoLevelPage(const DemoCall&)
{
    return ScriptedReply::text("<html><head><meta charset=\"utf-8\"><title>我的等级</title></head><body>"
                               "<h1>我的等级</h1><p>发布成长记、参与话题和回复家园联系册都能获得经验。</p>"
                               "<p>经验每满 100 升一级。</p></body></html>",
        200, "text/html; charset=utf-8");
}

constexpr DemoRoute kMeDemoRoutes[] = {
    { "GET", kMeDemoConfigPath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return meDemoConfig(call.db, call.request, call.signedIn()); }, DemoAccess::SignedIn },
    { "PUT", kMeDemoDisplayNamePath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return meDemoDisplayName(call.db, call.request, call.signedIn()); }, DemoAccess::SignedIn },
    { "POST", kMeDemoPicturePath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return meDemoPicture(call.db, call.request, call.signedIn()); }, DemoAccess::SignedIn },
    // The code for a new phone number, asked before or after signing in;
    // the other codes are other areas'.
    { "POST", kMeDemoCodePath, [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return meDemoIsChangeCode(call.request) ? std::optional(meDemoSendCode(call.db, call.request)) : std::nullopt;
     }, DemoAccess::Anyone },
    { "POST", kMeDemoAccountPath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return meDemoChangePhone(call.db, call.request, call.signedIn()); }, DemoAccess::SignedIn },
    // The change of a signed-in user's password; the reset by code is the
    // sign-in area's.
    { "PUT", kMeDemoPasswordPath, [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return meDemoIsPasswordChange(call.request) ? std::optional(meDemoChangePassword(call.db, call.request, call.signedIn())) : std::nullopt;
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v3/user/favourite/list/{below}", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return meDemoFavourites(call.db, call, call.signedIn());
     }, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/v3/user/favourite/delete/{favouriteId}", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return meDemoDeleteFavourite(call.db, call, call.signedIn());
     }, DemoAccess::SignedIn },
    { "POST", kMeDemoFeedbackPath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return meDemoFeedback(call.db, call.request, call.signedIn()); }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/user/feedback/fetch/old/{cursor}", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return meDemoServiceMessages(call.db, call, call.signedIn(), true);
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/user/feedback/fetch/update/{cursor}", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return meDemoServiceMessages(call.db, call, call.signedIn(), false);
     }, DemoAccess::SignedIn },
    { "PUT", kMeDemoServiceSendPath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return meDemoServiceSend(call.db, call.request, call.signedIn()); }, DemoAccess::SignedIn },
    { "GET", kMeDemoLevelPage, meDemoLevelPage, DemoAccess::Page },
    { "POST", "/api/rest/v3/logout", [](const DemoCall& call) -> std::optional<ScriptedReply> { return meDemoSignOut(call.db, call.request); }, DemoAccess::SignedIn },
};

}

extern const DemoArea kMeSettingsDemoArea { .name = "me_settings", .routes = kMeDemoRoutes };

}
