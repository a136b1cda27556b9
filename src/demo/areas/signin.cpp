#include "demo/demo_support.h"

#include <nlohmann/json.hpp>

#include <string>

// The sign-in area: verification codes, registration and password reset
// (before anyone has signed in), and the child a new parent creates.

namespace sprout {

using nlohmann::json;

namespace {

constexpr const char* kSigninDemoCodePath = "/api/rest/v1/verificationCode";
constexpr const char* kSigninDemoRegisterPath = "/api/rest/v4/user/register";
constexpr const char* kSigninDemoPasswordPath = "/api/rest/v1/user/password";
constexpr const char* kSigninDemoCreateChildPath = "/api/rest/v1/relation/child/create";
constexpr const char* kSigninDemoInterestsPath = "/api/rest/v1/child/interesting";
constexpr int64_t kSigninDemoParentType = 1;

ScriptedReply signinDemoBadRequest(const char* message)
{
    return ScriptedReply::error(400, 400, message);
}

// Eleven digits starting with 1: what the demo takes for a mobile number.
bool signinDemoIsMobile(const std::string& phone)
{
    if (phone.size() != 11 || phone[0] != '1')
        return false;
    for (char c : phone)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<std::string> signinDemoText(const json& body, const char* key)
{
    auto found = body.find(key);
    if (found == body.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

bool signinDemoAccountExists(sqlite3* db, const std::string& account)
{
    DemoStatement row(db, "select 1 from users where account = ?", { account });
    return row.step();
}

// True when the code was asked for this phone and action and is the one the
// demo sent.
bool signinDemoCodeMatches(sqlite3* db, const std::string& phone, const std::string& action, const std::string& code)
{
    DemoStatement row(db, "select 1 from verification_requests where phone = ? and action = ? and code = ?", { phone, action, code });
    return row.step();
}

ScriptedReply signinDemoSendCode(sqlite3* db, const RecordedRequest& request)
{
    const std::string action = request.queryValue("action").value_or("");
    json body = request.jsonBody();
    auto phone = body.is_object() ? signinDemoText(body, "phone") : std::nullopt;
    if (!phone || !signinDemoIsMobile(*phone))
        return signinDemoBadRequest("请输入正确的手机号");
    if (action != "register" && action != "resetpwd")
        return signinDemoBadRequest("演示服务器只发送注册和找回密码的验证码");
    const bool exists = signinDemoAccountExists(db, *phone);
    if (action == "register" && exists)
        return signinDemoBadRequest("该手机号已注册");
    if (action == "resetpwd" && !exists)
        return signinDemoBadRequest("该手机号尚未注册");
    DemoStatement code(db, "select code from demo_verification_code limit 1");
    if (!code.step())
        return ScriptedReply::error(500, 500, "演示服务器没有验证码");
    DemoStatement(db, "insert into verification_requests (phone, action, code, requestTime) values (?, ?, ?, ?)",
        { *phone, action, code.text(0), demoNowMs() })
        .run();
    return ScriptedReply::text("ok");
}

ScriptedReply signinDemoRegister(sqlite3* db, const RecordedRequest& request)
{
    json body = request.jsonBody();
    if (!body.is_object())
        return signinDemoBadRequest("请求格式错误");
    auto account = signinDemoText(body, "account");
    auto password = signinDemoText(body, "password");
    auto code = signinDemoText(body, "verificationCode");
    auto name = signinDemoText(body, "displayName");
    if (!account || !signinDemoIsMobile(*account))
        return signinDemoBadRequest("请输入正确的手机号");
    if (!password || password->size() < 6)
        return signinDemoBadRequest("请输入大于6位密码");
    if (!name || name->empty())
        return signinDemoBadRequest("请输入您的名字");
    if (signinDemoAccountExists(db, *account))
        return signinDemoBadRequest("该手机号已注册");
    if (!code || !signinDemoCodeMatches(db, *account, "register", *code))
        return ScriptedReply::error(400, 2002, "验证码错误");
    DemoStatement insert(db, "insert into users (account, passwordHash, displayName, userType, updateTime) values (?, ?, ?, ?, ?)",
        { *account, demoPasswordHash(*password), *name, kSigninDemoParentType, demoNowMs() });
    if (!insert.run())
        return ScriptedReply::error(500, 500, "注册未能保存");
    return ScriptedReply::text("ok");
}

ScriptedReply signinDemoResetPassword(sqlite3* db, const RecordedRequest& request)
{
    json body = request.jsonBody();
    if (!body.is_object())
        return signinDemoBadRequest("请求格式错误");
    auto account = signinDemoText(body, "account");
    auto password = signinDemoText(body, "newPassword");
    auto code = signinDemoText(body, "verificationCode");
    if (!account || !signinDemoAccountExists(db, *account))
        return signinDemoBadRequest("该手机号尚未注册");
    if (!password || password->size() < 6)
        return signinDemoBadRequest("请输入大于6位密码");
    if (!code || !signinDemoCodeMatches(db, *account, "resetpwd", *code))
        return ScriptedReply::error(400, 2002, "验证码错误");
    DemoStatement update(db, "update users set passwordHash = ? where account = ?", { demoPasswordHash(*password), *account });
    if (!update.run())
        return ScriptedReply::error(500, 500, "密码未能保存");
    return ScriptedReply::text("ok");
}

// A new child of the signed-in parent, in no class; the answer is the
// account as a sign-in gives it, with the new child.
ScriptedReply signinDemoCreateChild(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    if (!body.is_object())
        return signinDemoBadRequest("请求格式错误");
    auto name = signinDemoText(body, "displayName");
    auto birthday = demoField(body, "birthday");
    auto gender = demoField(body, "gender");
    if (!name || name->empty())
        return signinDemoBadRequest("名字不能为空");
    if (!birthday || *birthday == 0)
        return signinDemoBadRequest("生日不能为空");
    if (!gender)
        return signinDemoBadRequest("请求格式错误");
    const std::string relation = signinDemoText(body, "createBy").value_or("");
    const std::string interesting = signinDemoText(body, "interesting").value_or("");
    DemoStatement insert(db, "insert into children (displayName, classId, gender, birthday, interesting) values (?, 0, ?, ?, ?)",
        { *name, *gender, *birthday, interesting });
    if (!insert.run())
        return ScriptedReply::error(500, 500, "孩子未能保存");
    const int64_t childId = sqlite3_last_insert_rowid(db);
    DemoStatement(db, "insert into guardians (userId, childId, relation) values (?, ?, ?)", { user.id, childId, relation }).run();
    DemoStatement(db, "update users set updateTime = ? where id = ?", { demoNowMs(), user.id }).run();
    return ScriptedReply::json(demoRelation(db, user.id, request.queryValue("sessionKey").value_or("")));
}

// The interests of one of the parent's children.
ScriptedReply signinDemoSetInterests(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    auto childId = body.is_object() ? demoField(body, "id") : std::nullopt;
    auto interesting = body.is_object() ? signinDemoText(body, "interesting") : std::nullopt;
    if (!childId || !interesting)
        return signinDemoBadRequest("请求格式错误");
    DemoStatement mine(db, "select 1 from guardians where userId = ? and childId = ?", { user.id, *childId });
    if (!mine.step())
        return demoForbidden();
    DemoStatement(db, "update children set interesting = ? where id = ?", { *interesting, *childId }).run();
    return ScriptedReply::text("ok");
}

bool signinDemoClaims(const RecordedRequest& request)
{
    const std::string& path = request.path;
    const std::string& method = request.method;
    return (method == "POST" && path == kSigninDemoCodePath) || (method == "POST" && path == kSigninDemoRegisterPath)
        || (method == "PUT" && path == kSigninDemoPasswordPath) || (method == "PUT" && path == kSigninDemoCreateChildPath)
        || (method == "POST" && path == kSigninDemoInterestsPath);
}

std::optional<ScriptedReply> signinDemoServeWithoutSession(sqlite3* db, const RecordedRequest& request)
{
    if (request.path == kSigninDemoCodePath)
        return signinDemoSendCode(db, request);
    if (request.path == kSigninDemoRegisterPath)
        return signinDemoRegister(db, request);
    if (request.path == kSigninDemoPasswordPath)
        return signinDemoResetPassword(db, request);
    return std::nullopt;
}

std::optional<ScriptedReply> signinDemoServe(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    if (auto reply = signinDemoServeWithoutSession(db, request))
        return reply;
    if (request.path == kSigninDemoCreateChildPath)
        return signinDemoCreateChild(db, request, user);
    if (request.path == kSigninDemoInterestsPath)
        return signinDemoSetInterests(db, request, user);
    return std::nullopt;
}

}

extern const DemoArea kSigninDemoArea { .name = "signin", .claims = signinDemoClaims, .serve = signinDemoServe, .serveWithoutSession = signinDemoServeWithoutSession };

}
