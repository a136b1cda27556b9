#include "demo/areas/chat_files.h"
#include "demo/areas/verification_codes.h"
#include "demo/demo_passwords.h"
#include "demo/demo_support.h"

#include <nlohmann/json.hpp>

#include <string>

// The sign-in area: verification codes, registration and password reset
// (before anyone has signed in), the child a new parent creates, a parent's
// edit of a child (with or without a new picture), and the activation of an
// invited family member's account.

namespace sprout {

using nlohmann::json;

namespace {

constexpr const char* kSigninDemoCodePath = "/api/rest/v1/verificationCode";
constexpr const char* kSigninDemoRegisterPath = "/api/rest/v4/user/register";
constexpr const char* kSigninDemoPasswordPath = "/api/rest/v1/user/password";
constexpr const char* kSigninDemoCreateChildPath = "/api/rest/v1/relation/child/create";
constexpr const char* kSigninDemoInterestsPath = "/api/rest/v1/child/interesting";
constexpr const char* kSigninDemoUpdateChildPath = "/api/rest/v1/relation/child/update";
constexpr const char* kSigninDemoFamilyJoinPath = "/api/rest/v1/family/join";
constexpr int64_t kSigninDemoParentType = 1;
// Pictures are scaled to 640 before they are sent; anything near this is
// not a child's or a parent's picture.
constexpr size_t kSigninDemoLargestPicture = 4 * 1024 * 1024;
constexpr size_t kSigninDemoShortestPassword = 6;
// The interests chooser lets a parent pick at most six.
constexpr size_t kSigninDemoMostInterests = 6;
constexpr size_t kSigninDemoLongestPassword = 16;
// Refused activations an invitation takes before it is locked: the number
// alone claims the account, so nobody gets many tries at one.
constexpr int64_t kSigninDemoActivationRefusals = 5;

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

ScriptedReply signinDemoSendCode(sqlite3* db, const RecordedRequest& request)
{
    const std::string action = request.queryValue("action").value_or("");
    json body = request.jsonBody();
    auto phone = body.is_object() ? signinDemoText(body, "phone") : std::nullopt;
    if (!phone || !demoIsMobile(*phone))
        return ScriptedReply::error(400, 2030, "请输入正确的手机号");
    if (action != "register" && action != "resetpwd" && action != "registerTeacher")
        return demoBadRequest("演示服务器只发送注册、开通幼儿园和找回密码的验证码");
    const bool exists = signinDemoAccountExists(db, *phone);
    if ((action == "register" || action == "registerTeacher") && exists)
        return ScriptedReply::error(400, 2032, "该手机号已注册");
    if (action == "resetpwd" && !exists)
        return ScriptedReply::error(400, 2036, "该手机号尚未注册");
    DemoStatement code(db, "select code from demo_verification_code limit 1");
    if (!code.step())
        return ScriptedReply::error(500, 500, "演示服务器没有验证码");
    if (auto refused = demoSendVerificationCode(db, *phone, action, code.text(0)))
        return *refused;
    return ScriptedReply::text("ok");
}

ScriptedReply signinDemoRegister(sqlite3* db, const RecordedRequest& request)
{
    json body = request.jsonBody();
    if (!body.is_object())
        return demoBadRequest("请求格式错误");
    auto account = signinDemoText(body, "account");
    auto password = signinDemoText(body, "password");
    auto code = signinDemoText(body, "verificationCode");
    auto name = signinDemoText(body, "displayName");
    if (!account || !demoIsMobile(*account))
        return ScriptedReply::error(400, 2030, "请输入正确的手机号");
    if (!password || demoUtf16Units(*password) < 6)
        return demoBadRequest("请输入大于6位密码");
    if (!name || demoIsBlank(*name))
        return demoRefused("请输入您的名字");
    if (auto refused = demoNameRefused(*name, "名字"))
        return *refused;
    if (signinDemoAccountExists(db, *account))
        return ScriptedReply::error(400, 2032, "该手机号已注册");
    if (!code || !demoTakeVerificationCode(db, *account, "register", *code))
        return ScriptedReply::error(400, 2034, "验证码错误");
    const int64_t userId = demoNextId(db, kDemoPeopleIds);
    DemoStatement insert(db, "insert into users (id, account, passwordHash, displayName, userType, updateTime) values (?, ?, ?, ?, ?, ?)",
        { userId, *account, demoPasswordHash(*password), *name, kSigninDemoParentType, demoStamp(db) });
    if (userId == 0 || !insert.run())
        return ScriptedReply::error(500, 500, "注册未能保存");
    return ScriptedReply::text("ok");
}

std::optional<ScriptedReply> signinDemoResetPassword(sqlite3* db, const RecordedRequest& request)
{
    json body = request.jsonBody();
    if (!body.is_object())
        return demoBadRequest("请求格式错误");
    // A change that names the current password comes from a session; when
    // it reaches this route its session has ended (another change of the
    // same person's won the race), and it is answered as such.
    if (body.contains("password"))
        return std::nullopt;
    auto account = signinDemoText(body, "account");
    auto password = signinDemoText(body, "newPassword");
    auto code = signinDemoText(body, "verificationCode");
    if (!account || !signinDemoAccountExists(db, *account))
        return ScriptedReply::error(400, 2036, "该手机号尚未注册");
    if (!password || demoUtf16Units(*password) < 6)
        return demoBadRequest("请输入大于6位密码");
    if (!code || !demoTakeVerificationCode(db, *account, "resetpwd", *code))
        return ScriptedReply::error(400, 2034, "验证码错误");
    // The reset comes from no session: every one signed in with the old
    // password is signed out (first, as a change of password does), and
    // the wait that wrong passwords started ends, as the new one is the
    // holder of the phone's own.
    if (!DemoStatement(db, "delete from sessions where userId in (select id from users where account = ?)", { *account }).run()
        || !demoEndPasswordWait(db, *account)
        || !DemoStatement(db, "update users set passwordHash = ? where account = ?", { demoPasswordHash(*password), *account }).run())
        return ScriptedReply::error(500, 500, "密码未能保存");
    return ScriptedReply::text("ok");
}

// The refusal of a child's birthday or sex no child has: a birthday after
// today (the form's date wheel goes on into the future) or before 1900,
// a sex other than 0 (girl) or 1 (boy); nullopt when both are sound.
std::optional<ScriptedReply> signinDemoChildRefused(int64_t birthday, int64_t gender)
{
    // A day's margin: the phone's today may already be tomorrow here.
    if (birthday > demoNowMs() + kDemoDayMs || birthday < kDemoEarliestDay)
        return demoRefused("生日不正确");
    if (gender != 0 && gender != 1)
        return demoRefused("性别不正确");
    return std::nullopt;
}

// The refusal of interests past the chooser's six (names joined by ",");
// nullopt when they are within.
std::optional<ScriptedReply> signinDemoInterestsRefused(std::string_view interesting)
{
    size_t names = 0;
    for (size_t start = 0; start <= interesting.size();) {
        const size_t end = std::min(interesting.find(',', start), interesting.size());
        names += !demoIsBlank(interesting.substr(start, end - start));
        start = end + 1;
    }
    if (names > kSigninDemoMostInterests)
        return demoRefused("最多给孩子选择六个兴趣哦!");
    return std::nullopt;
}

// A new child of the signed-in parent, in no class; the answer is the
// account as a sign-in gives it, with the new child.
ScriptedReply signinDemoCreateChild(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    if (!body.is_object())
        return demoBadRequest("请求格式错误");
    auto name = signinDemoText(body, "displayName");
    auto birthday = demoField(body, "birthday");
    auto gender = demoField(body, "gender");
    if (!name || demoIsBlank(*name))
        return demoRefused("名字不能为空");
    if (auto refused = demoNameRefused(*name, "名字"))
        return *refused;
    if (!birthday || *birthday == 0)
        return demoRefused("生日不能为空");
    if (!gender)
        return demoBadRequest("请求格式错误");
    if (auto refused = signinDemoChildRefused(*birthday, *gender))
        return *refused;
    const std::string relation = signinDemoText(body, "createBy").value_or("");
    const std::string interesting = signinDemoText(body, "interesting").value_or("");
    if (auto refused = signinDemoInterestsRefused(interesting))
        return *refused;
    // A list of messages is asked by a child's id or a user's alike.
    const int64_t childId = demoNextId(db, kDemoPeopleIds);
    DemoStatement insert(db, "insert into children (id, displayName, classId, gender, birthday, interesting) values (?, ?, 0, ?, ?, ?)",
        { childId, *name, *gender, *birthday, interesting });
    if (childId == 0 || !insert.run())
        return ScriptedReply::error(500, 500, "孩子未能保存");
    DemoStatement(db, "insert into guardians (userId, childId, relation) values (?, ?, ?)", { user.id, childId, relation }).run();
    DemoStatement(db, "update users set updateTime = ? where id = ?", { demoStamp(db), user.id }).run();
    return ScriptedReply::json(demoRelation(db, user.id, request.queryValue("sessionKey").value_or("")));
}

// The interests of one of the parent's children.
ScriptedReply signinDemoSetInterests(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    if (!body.is_object())
        return demoBadRequest("请求格式错误");
    auto childId = demoField(body, "id");
    auto interesting = signinDemoText(body, "interesting");
    if (!childId || !interesting)
        return demoBadRequest("请求格式错误");
    if (auto refused = signinDemoInterestsRefused(*interesting))
        return *refused;
    DemoStatement mine(db, "select 1 from guardians where userId = ? and childId = ?", { user.id, *childId });
    if (!mine.step())
        return demoForbidden();
    DemoStatement(db, "update children set interesting = ? where id = ?", { *interesting, *childId }).run();
    return ScriptedReply::text("ok");
}

// The part of that name of a multipart body; null when absent.
const RecordedPart* signinDemoPart(const RecordedRequest& request, const char* name)
{
    for (const auto& part : request.parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

// The JSON object a multipart body carries in the part of that name; null
// when the body or the part is missing or holds no JSON.
json signinDemoPartJson(const RecordedRequest& request, const char* name)
{
    const RecordedPart* part = request.multipartValid ? signinDemoPart(request, name) : nullptr;
    return part ? json::parse(part->content, nullptr, false) : json();
}

// Keeps a picture sent with a request among the demo's files (served back
// under /demo/files/) and gives its address; nullopt when the bytes are no
// JPEG or PNG picture or could not be kept. `owner` is who sent it (0 for
// one who has no account yet).
std::optional<std::string> signinDemoStorePicture(sqlite3* db, int64_t owner, const std::string& bytes)
{
    const bool jpeg = bytes.starts_with("\xFF\xD8\xFF");
    const bool png = bytes.starts_with("\x89PNG\r\n\x1A\n");
    if ((!jpeg && !png) || bytes.size() > kSigninDemoLargestPicture)
        return std::nullopt;
    // The files' address serves any picture as ".jpg"; the client reads the
    // picture by its bytes.
    return demoChatStoreFile(db, owner, bytes, ".jpg");
}

// The child as the account's lists carry it.
json signinDemoChild(sqlite3* db, int64_t childId)
{
    DemoStatement row(db, "select id, displayName, picture, birthday, classId, gender from children where id = ?", { childId });
    if (!row.step())
        return json::object();
    return { { "id", row.integer(0) }, { "displayName", row.text(1) }, { "picture", row.text(2) },
             { "birthday", row.integer(3) }, { "classId", row.integer(4) }, { "gender", row.integer(5) } };
}

// One of the parent's children changed: name, birthday, sex, the
// parent's relationship and, when they are sent, the interests and the
// picture (a form that shows neither leaves both as they are). Every
// guardian's account is dated anew, so their next synchronisation brings
// the change. The answer is the child as the account's lists carry it.
ScriptedReply signinDemoUpdateChild(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json profile = signinDemoPartJson(request, "ChildProfile");
    if (!profile.is_object())
        return demoBadRequest("请求格式错误");
    auto childId = demoField(profile, "id");
    auto birthday = demoField(profile, "birthday");
    auto gender = demoField(profile, "gender");
    auto name = signinDemoText(profile, "displayName");
    if (!childId || !birthday || !gender)
        return demoBadRequest("请求格式错误");
    DemoStatement mine(db, "select 1 from guardians where userId = ? and childId = ?", { user.id, *childId });
    if (!mine.step())
        return demoForbidden();
    if (!name || demoIsBlank(*name))
        return demoRefused("名字不能为空");
    if (auto refused = demoNameRefused(*name, "名字"))
        return *refused;
    if (*birthday == 0)
        return demoRefused("生日不能为空");
    if (auto refused = signinDemoChildRefused(*birthday, *gender))
        return *refused;
    const auto interesting = signinDemoText(profile, "interesting");
    if (auto refused = interesting ? signinDemoInterestsRefused(*interesting) : std::nullopt)
        return *refused;
    std::optional<std::string> picture;
    if (const RecordedPart* picturePart = signinDemoPart(request, "Picture")) {
        picture = signinDemoStorePicture(db, user.id, picturePart->content);
        if (!picture)
            return demoBadRequest("头像格式不正确");
    }
    DemoStatement update(db, "update children set displayName = ?, birthday = ?, gender = ? where id = ?",
        { *name, *birthday, *gender, *childId });
    if (!update.run())
        return ScriptedReply::error(500, 500, "孩子资料未能保存");
    if (interesting)
        DemoStatement(db, "update children set interesting = ? where id = ?", { *interesting, *childId }).run();
    if (picture)
        DemoStatement(db, "update children set picture = ? where id = ?", { *picture, *childId }).run();
    const std::string relation = signinDemoText(profile, "createBy").value_or("");
    if (relation == "MOTHER" || relation == "FATHER")
        DemoStatement(db, "update guardians set relation = ? where userId = ? and childId = ?", { relation, user.id, *childId }).run();
    // The child's family and its class's teachers hold it in their
    // relation: their next synchronisation brings the new name and picture.
    DemoStatement(db, "update users set updateTime = ? where id in (select userId from guardians where childId = ?) "
        "or id in (select t.userId from teaching t join children c on c.classId = t.classId where c.id = ?)",
        { demoStamp(db), *childId, *childId }).run();
    return ScriptedReply::json(signinDemoChild(db, *childId));
}

// An invited family member's account becomes usable: the invitation's
// temporary id names the account; the member's name, password and picture
// are set, and the member becomes a guardian of the inviter's children.
// Each invitation is taken once; one refused five times is locked.
ScriptedReply signinDemoJoinFamily(sqlite3* db, const RecordedRequest& request)
{
    json join = signinDemoPartJson(request, "familyJoinRequest");
    if (!join.is_object())
        return demoBadRequest("请求格式错误");
    auto tempUserId = demoField(join, "tempUserId");
    auto name = signinDemoText(join, "displayName");
    auto password = signinDemoText(join, "password");
    if (!tempUserId)
        return demoBadRequest("请求格式错误");
    DemoStatement invitation(db, "select account, inviterId, relation, refusals from family_invitations where tempUserId = ? and joined = 0",
        { *tempUserId });
    if (!invitation.step())
        return demoBadRequest("邀请不存在或已激活");
    if (invitation.integer(3) >= kSigninDemoActivationRefusals)
        return demoBadRequest("尝试次数过多，邀请已锁定，请让家人重新邀请");
    // Every refused activation counts against the number, whatever the reason.
    auto refuse = [db, id = *tempUserId](ScriptedReply reply) {
        DemoStatement(db, "update family_invitations set refusals = refusals + 1 where tempUserId = ?", { id }).run();
        return reply;
    };
    if (!password || demoUtf16Units(*password) < kSigninDemoShortestPassword
        || platform::characterCount(*password) > kSigninDemoLongestPassword)
        return refuse(demoBadRequest("密码长度应为6~16位"));
    if (!name || demoIsBlank(*name))
        return refuse(demoRefused("名字不能为空"));
    if (auto refused = demoNameRefused(*name, "名字"))
        return refuse(*refused);
    const std::string account = invitation.text(0);
    const int64_t inviterId = invitation.integer(1);
    const std::string relation = invitation.text(2);
    if (signinDemoAccountExists(db, account))
        return refuse(ScriptedReply::error(400, 2032, "该手机号已注册"));
    std::string picture;
    if (const RecordedPart* picturePart = signinDemoPart(request, "userPicture")) {
        auto stored = signinDemoStorePicture(db, 0, picturePart->content);
        if (!stored)
            return refuse(demoBadRequest("头像格式不正确"));
        picture = *stored;
    }
    const int64_t memberId = demoNextId(db, kDemoPeopleIds);
    DemoStatement insert(db, "insert into users (id, account, passwordHash, displayName, userType, picture, updateTime) values (?, ?, ?, ?, ?, ?, ?)",
        { memberId, account, demoPasswordHash(*password), *name, kSigninDemoParentType, picture, demoStamp(db) });
    if (memberId == 0 || !insert.run())
        return ScriptedReply::error(500, 500, "帐号未能激活");
    DemoStatement(db, "insert into guardians (userId, childId, relation) select ?, childId, ? from guardians where userId = ?",
        { memberId, relation, inviterId })
        .run();
    DemoStatement(db, "update family_invitations set joined = 1 where tempUserId = ?", { *tempUserId }).run();
    return ScriptedReply::text("ok");
}

// Registration, its code, the password reset and an invited member's
// activation come before anyone has signed in.
constexpr DemoRoute kSigninDemoRoutes[] = {
    { "POST", kSigninDemoCodePath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return signinDemoSendCode(call.db, call.request); }, DemoAccess::Anyone },
    { "POST", kSigninDemoRegisterPath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return signinDemoRegister(call.db, call.request); }, DemoAccess::Anyone },
    { "PUT", kSigninDemoPasswordPath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return signinDemoResetPassword(call.db, call.request); }, DemoAccess::Anyone },
    { "POST", kSigninDemoFamilyJoinPath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return signinDemoJoinFamily(call.db, call.request); }, DemoAccess::Anyone },
    { "PUT", kSigninDemoCreateChildPath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return signinDemoCreateChild(call.db, call.request, call.signedIn()); }, DemoAccess::SignedIn },
    { "POST", kSigninDemoInterestsPath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return signinDemoSetInterests(call.db, call.request, call.signedIn()); }, DemoAccess::SignedIn },
    { "POST", kSigninDemoUpdateChildPath, [](const DemoCall& call) -> std::optional<ScriptedReply> { return signinDemoUpdateChild(call.db, call.request, call.signedIn()); }, DemoAccess::SignedIn },
};

}

extern const DemoArea kSigninDemoArea { .name = "signin", .routes = kSigninDemoRoutes };

}
