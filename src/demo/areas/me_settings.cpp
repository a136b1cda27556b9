#include "demo/demo_support.h"

#include <nlohmann/json.hpp>

#include <string>

// The Me tab's part of the school: the user's counters (served with the
// application's configuration), the display name, the profile picture, the
// change of phone number with its code, the password change, signing out,
// the favourites and the level page of the web host.

namespace sprout {

using nlohmann::json;

namespace {

constexpr const char* kMeDemoConfigPath = "/api/rest/v4/app/config";
constexpr const char* kMeDemoDisplayNamePath = "/api/rest/v1/user/displayname";
constexpr const char* kMeDemoPicturePath = "/api/rest/v1/user/picture";
constexpr const char* kMeDemoCodePath = "/api/rest/v1/verificationCode";
constexpr const char* kMeDemoAccountPath = "/api/rest/v1/user/account";
constexpr const char* kMeDemoPasswordPath = "/api/rest/v1/user/password";
constexpr const char* kMeDemoFavouritesPrefix = "/api/rest/v3/user/favourite/list/";
constexpr const char* kMeDemoFavouriteDeletePrefix = "/api/rest/v3/user/favourite/delete/";
constexpr const char* kMeDemoLevelPage = "/xieyi/level.html";
constexpr const char* kMeDemoFeedbackPath = "/api/rest/v2/user/feedback";
constexpr size_t kMeDemoLongestFeedback = 2000;
constexpr int64_t kMeDemoWrongPassword = 2013;
constexpr int64_t kMeDemoWrongCode = 2034;
constexpr size_t kMeDemoLongestName = 20;
constexpr size_t kMeDemoLargestPicture = 4 * 1024 * 1024;
constexpr int64_t kMeDemoFavouritesPage = 10;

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

bool meDemoClaims(const RecordedRequest& request)
{
    const std::string& path = request.path;
    const std::string& method = request.method;
    return (method == "GET" && path == kMeDemoConfigPath) || (method == "PUT" && path == kMeDemoDisplayNamePath)
        || (method == "POST" && path == kMeDemoPicturePath) || (method == "POST" && path == kMeDemoCodePath && meDemoIsChangeCode(request))
        || (method == "POST" && path == kMeDemoAccountPath) || (method == "PUT" && path == kMeDemoPasswordPath && meDemoIsPasswordChange(request))
        || (method == "GET" && path.starts_with(kMeDemoFavouritesPrefix))
        || (method == "DELETE" && path.starts_with(kMeDemoFavouriteDeletePrefix)) || (method == "POST" && path == kMeDemoFeedbackPath);
}

// The configuration: for the "userData" action the user's counters; the
// other actions have nothing in the demo.
ScriptedReply meDemoConfig(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json reply = json::object();
    if (request.queryValue("action").value_or("") != "userData")
        return ScriptedReply::json(reply);
    DemoStatement sum(db, "select myAttentionCount, myFansCount, levelCount, attentionMoment, myFansAddCount, levelAddCount "
                          "from me_settings_user_data_sums where userId = ?", { user.id });
    json counters = { { "myAttentionCount", 0 }, { "myFansCount", 0 }, { "levelCount", 0 },
                      { "attentionMoment", 0 }, { "myFansAddCount", 0 }, { "levelAddCount", 0 } };
    if (sum.step())
        counters = { { "myAttentionCount", sum.integer(0) }, { "myFansCount", sum.integer(1) }, { "levelCount", sum.integer(2) },
                     { "attentionMoment", sum.integer(3) }, { "myFansAddCount", sum.integer(4) }, { "levelAddCount", sum.integer(5) } };
    counters["updateTime"] = demoNowMs();
    reply["userDataSum"] = counters;
    reply["attentionSyncTime"] = demoNowMs();
    return ScriptedReply::json(reply);
}

ScriptedReply meDemoDisplayName(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    const std::string& name = request.body;
    if (name.empty())
        return demoBadRequest("名字不能为空");
    size_t characters = 0;
    for (unsigned char byte : name)
        characters += (byte & 0xC0) != 0x80;
    if (characters > kMeDemoLongestName)
        return demoBadRequest("名字不能超过20个字");
    if (!DemoStatement(db, "update users set displayName = ?, updateTime = ? where id = ?", { name, demoNowMs(), user.id }).run())
        return ScriptedReply::error(500, 500, "名字未能保存");
    return ScriptedReply::text("ok");
}

// The new picture is kept among the demo's files (served under /demo/files/).
ScriptedReply meDemoPicture(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    const std::string& bytes = request.body;
    const bool jpeg = bytes.starts_with("\xFF\xD8\xFF");
    const bool png = bytes.starts_with("\x89PNG\r\n\x1A\n");
    if ((!jpeg && !png) || bytes.size() > kMeDemoLargestPicture)
        return demoBadRequest("头像图片无法识别");
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "insert into chat_files (bytes) values (?)", -1, &insert, nullptr) != SQLITE_OK)
        return ScriptedReply::error(500, 500, "头像未能保存");
    sqlite3_bind_blob64(insert, 1, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    const bool stored = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_finalize(insert);
    if (!stored)
        return ScriptedReply::error(500, 500, "头像未能保存");
    std::string address = "/demo/files/" + std::to_string(sqlite3_last_insert_rowid(db)) + ".jpg";
    DemoStatement(db, "update users set picture = ?, updateTime = ? where id = ?", { address, demoNowMs(), user.id }).run();
    return ScriptedReply::text(address);
}

// The code goes out without a session (as every code request does); the
// change of phone number later takes it for that number only.
ScriptedReply meDemoSendCode(sqlite3* db, const RecordedRequest& request)
{
    json body = request.jsonBody();
    auto phone = body.is_object() ? meDemoText(body, "phone") : std::nullopt;
    if (!phone || !demoIsMobile(*phone))
        return demoBadRequest("请输入正确的手机号");
    DemoStatement taken(db, "select 1 from users where account = ?", { *phone });
    if (taken.step())
        return demoBadRequest("该手机号已注册");
    DemoStatement code(db, "select code from me_settings_demo_code limit 1");
    if (!code.step())
        return ScriptedReply::error(500, 500, "演示服务器没有验证码");
    DemoStatement(db, "insert into me_settings_phone_codes (phone, code, requestTime) values (?, ?, ?)",
        { *phone, code.text(0), demoNowMs() })
        .run();
    return ScriptedReply::text("ok");
}

bool meDemoPasswordMatches(sqlite3* db, const DemoUser& user, const std::string& password)
{
    DemoStatement row(db, "select 1 from users where id = ? and passwordHash = ?", { user.id, demoPasswordHash(password) });
    return row.step();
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
        return demoBadRequest("请输入正确的手机号");
    if (!password || !meDemoPasswordMatches(db, user, *password))
        return ScriptedReply::error(400, kMeDemoWrongPassword, "登录密码不正确");
    DemoStatement asked(db, "select 1 from me_settings_phone_codes where phone = ? and code = ?", { *phone, code.value_or("") });
    if (!code || !asked.step())
        return ScriptedReply::error(400, kMeDemoWrongCode, "验证码错误");
    DemoStatement taken(db, "select 1 from users where account = ?", { *phone });
    if (taken.step())
        return demoBadRequest("该手机号已注册");
    if (!DemoStatement(db, "update users set account = ?, updateTime = ? where id = ?", { *phone, demoNowMs(), user.id }).run())
        return ScriptedReply::error(500, 500, "手机号未能保存");
    DemoStatement(db, "delete from me_settings_phone_codes where phone = ?", { *phone }).run();
    return ScriptedReply::text("ok");
}

ScriptedReply meDemoChangePassword(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    auto current = meDemoText(body, "password");
    auto next = meDemoText(body, "newPassword");
    if (!current || !meDemoPasswordMatches(db, user, *current))
        return ScriptedReply::error(400, kMeDemoWrongPassword, "当前密码不正确");
    if (!next || next->size() < 6 || next->size() > 15)
        return demoBadRequest("请输入6~15位密码");
    if (!DemoStatement(db, "update users set passwordHash = ? where id = ?", { demoPasswordHash(*next), user.id }).run())
        return ScriptedReply::error(500, 500, "密码未能保存");
    return ScriptedReply::text("ok");
}

// A page of the user's favourites, newest first: the ones below the id
// given (0 for the first page).
ScriptedReply meDemoFavourites(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    auto segments = demoSegments(request.path, kMeDemoFavouritesPrefix);
    auto below = segments && segments->size() == 1 ? demoNumber(segments->front()) : std::nullopt;
    if (!below || *below < 0)
        return demoBadRequest("请求格式错误");
    DemoStatement rows(db, "select id, favouriteId, type, typeName, title, content, picture, favouriteUserName, favouriteUserPicture, updateTime "
                           "from me_settings_favourites where userId = ? and (? = 0 or id < ?) order by id desc limit ?",
        { user.id, *below, *below, kMeDemoFavouritesPage });
    json page = json::array();
    while (rows.step())
        page.push_back({ { "id", rows.integer(0) }, { "favouriteId", rows.integer(1) }, { "userId", user.id }, { "type", rows.text(2) },
                         { "typeName", rows.text(3) }, { "title", rows.text(4) }, { "content", rows.text(5) }, { "picture", rows.text(6) },
                         { "favouriteUserName", rows.text(7) }, { "favouriteUserPicture", rows.text(8) }, { "updateTime", rows.integer(9) } });
    return ScriptedReply::json(page);
}

ScriptedReply meDemoDeleteFavourite(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    auto segments = demoSegments(request.path, kMeDemoFavouriteDeletePrefix);
    auto id = segments && segments->size() == 1 ? demoNumber(segments->front()) : std::nullopt;
    if (!id)
        return demoBadRequest("请求格式错误");
    DemoStatement mine(db, "select 1 from me_settings_favourites where id = ? and userId = ?", { *id, user.id });
    if (!mine.step())
        return demoBadRequest("该收藏不存在");
    DemoStatement(db, "delete from me_settings_favourites where id = ?", { *id }).run();
    return ScriptedReply::text("ok");
}

// Feedback is kept for the desk to read; an empty text is refused.
ScriptedReply meDemoFeedback(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    auto content = body.is_object() ? meDemoText(body, "content") : std::nullopt;
    if (!content || content->empty())
        return demoBadRequest("反馈内容不能为空");
    if (content->size() > kMeDemoLongestFeedback)
        return demoBadRequest("反馈内容太长");
    if (!DemoStatement(db, "insert into me_settings_feedback (userId, content, sendTime) values (?, ?, ?)", { user.id, *content, demoNowMs() }).run())
        return ScriptedReply::error(500, 500, "反馈未能保存");
    return ScriptedReply::text("ok");
}

std::optional<ScriptedReply> meDemoServe(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    const std::string& path = request.path;
    if (path == kMeDemoConfigPath)
        return meDemoConfig(db, request, user);
    if (path == kMeDemoDisplayNamePath)
        return meDemoDisplayName(db, request, user);
    if (path == kMeDemoPicturePath)
        return meDemoPicture(db, request, user);
    if (path == kMeDemoCodePath)
        return meDemoSendCode(db, request);
    if (path == kMeDemoAccountPath)
        return meDemoChangePhone(db, request, user);
    if (path == kMeDemoPasswordPath)
        return meDemoChangePassword(db, request, user);
    if (path.starts_with(kMeDemoFavouritesPrefix))
        return meDemoFavourites(db, request, user);
    if (path.starts_with(kMeDemoFavouriteDeletePrefix))
        return meDemoDeleteFavourite(db, request, user);
    if (path == kMeDemoFeedbackPath)
        return meDemoFeedback(db, request, user);
    return std::nullopt;
}

std::optional<ScriptedReply> meDemoServeWithoutSession(sqlite3* db, const RecordedRequest& request)
{
    if (request.path == kMeDemoCodePath)
        return meDemoSendCode(db, request);
    return std::nullopt;
}

std::optional<ScriptedReply> meDemoServePage(const RecordedRequest& request)
{
    if (request.method != "GET")
        return std::nullopt;
    if (request.path != kMeDemoLevelPage)
        return std::nullopt;
    return ScriptedReply::text("<html><head><meta charset=\"utf-8\"><title>我的等级</title></head><body>"
                               "<h1>我的等级</h1><p>发布成长记、参与话题和回复家园联系册都能获得经验。</p>"
                               "<p>经验每满 100 升一级。</p></body></html>",
        200, "text/html; charset=utf-8");
}

}

extern const DemoArea kMeSettingsDemoArea { .name = "me_settings", .claims = meDemoClaims, .serve = meDemoServe,
    .serveWithoutSession = meDemoServeWithoutSession, .servePage = meDemoServePage };

}
