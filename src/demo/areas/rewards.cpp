/*
 * Answers the reward calls of teachers, the recruitment switch of a principal and two HTML pages,
 * with the lasting state in SQLite tables. A request enters through the route table at the end,
 * passes a role check and reaches a handler, which checks its input and rows before it writes.
 * Binding a card takes two calls: one sends a code to a registered phone, the next presents that
 * code with the card details. The bound card in rewards_cards is in turn what a settlement needs
 * before its entry can move from CAN_APPLY to AUDITING.
 */
#include "demo/areas/verification_codes.h"
#include "demo/demo_support.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

// The recommendation rewards: a teacher's reward summary with the share
// address and campaign, the recommended kindergartens page by page, the
// settlement of one, binding a bank card with a code the demo "sends" to the
// account's own phone, and unbinding it; the school's recruitment class,
// which only the principal changes; the rules page and the recommendation
// page of the web host.

namespace sprout {

using nlohmann::json;

namespace {

constexpr const char* kRewardsDemoCodePath = "/api/rest/v1/verificationCode";
// Sending and checking a code both pass this purpose. They have to agree, or a code sent for a
// card would be looked up under another purpose when the card is bound.
constexpr const char* kRewardsDemoCodePurpose = "bindBankCard";
constexpr const char* kRewardsDemoRecruitPath = "/api/rest/v3/school/class/recruit";
constexpr const char* kRewardsDemoRecruitSavePath = "/api/rest/v3/school/class/recruit/save";
// The two page paths are used twice, in the route table and in rewardsDemoPage, which picks its
// answer by comparing against them. A page added to the table alone would come back as nullopt.
constexpr const char* kRewardsDemoRulesPage = "/xieyi/bonus.html";
constexpr const char* kRewardsDemoRecommendPage = "/app/recommend/school.shtml";
// The list query uses this as its limit, so a page with fewer entries is the last one.
constexpr int64_t kRewardsDemoPageSize = 10;
// Both card limits are inclusive: 12 and 30 digits pass, 11 and 31 are refused. The refusal text
// in rewardsDemoBindCard spells out the same numbers and has to change with them.
constexpr size_t kRewardsDemoShortestCard = 12;
constexpr size_t kRewardsDemoLongestCard = 30;

// A missing key and a value of another type both read as an empty string, so callers need just one
// check for "not given". A card number sent as the JSON number 123456789012 becomes empty and is
// then refused for its length.
std::string rewardsDemoText(const json& body, const char* key)
{
    auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Turns the characters that have a meaning in HTML into entities, so that text from a request
// shows as typed: "<b>" becomes "&lt;b&gt;". The text is read once, character by character, so the
// ampersands added here are not escaped again.
std::string rewardsDemoEscaped(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The user's reward account: code, bonus and the bound card, if any.
json rewardsDemoUserInfo(sqlite3* db, int64_t userId)
{
    // These defaults keep the three keys in the reply for a user without a rewards_profiles row:
    // the bonus is then 0 and the code empty.
    json info = { { "userId", userId }, { "bonus", 0 }, { "recommendCode", "" } };
    DemoStatement profile(db, "select stockBonus, recommendCode from rewards_profiles where userId = ?", { userId });
    if (profile.step()) {
        info["bonus"] = profile.integer(0);
        info["recommendCode"] = profile.text(1);
    }
    // The three card keys appear only when a card is bound. The reply to unbinding is built here
    // too, and the absence of these keys is how it shows that the card is gone.
    DemoStatement card(db, "select reallyName, bankName, bankCard from rewards_cards where userId = ?", { userId });
    if (card.step()) {
        info["reallyName"] = card.text(0);
        info["bankName"] = card.text(1);
        info["bankCard"] = card.text(2);
    }
    return info;
}

ScriptedReply rewardsDemoProfile(sqlite3* db, const DemoUser& user)
{
    // The route has already made this check through rewardsDemoForTeachers; it is repeated here so
    // that the function also holds when called directly.
    if (user.userType != kDemoTeacherType)
        return demoRefused("推荐奖励只对老师开放");
    // The columns are read by position below, so the order of this select and the indexes 0 to 6
    // must change together.
    DemoStatement profile(db,
        "select stockBonus, recommendTitle, recommendContent, recommendPath, recommendMsg, activityTitle, activityContent "
        "from rewards_profiles where userId = ?",
        { user.id });
    if (!profile.step())
        return demoRefused("您还没有推荐奖励账户");
    // An entry counts as successful once it has left CHECK, whatever its later status. With three
    // entries in CHECK, CAN_APPLY and AUDITING, the first number is 3 and the second 2.
    DemoStatement counts(db, "select count(*), sum(case when status = 'CHECK' then 0 else 1 end) from rewards_bonuses where userId = ?", { user.id });
    const bool counted = counts.step();
    json reply = {
        { "userInfo", rewardsDemoUserInfo(db, user.id) },
        { "stockBonus", profile.integer(0) },
        { "recommendCount", counted ? counts.integer(0) : 0 },
        { "successRecommendCount", counted ? counts.integer(1) : 0 },
        { "recommendTitle", profile.text(1) },
        { "recommendContent", profile.text(2) },
        { "recommendUrl", profile.text(3) },
        { "recommendMsg", profile.text(4) },
    };
    // A summary without a campaign has no "bonusActivity" at all.
    if (!profile.text(5).empty())
        reply["bonusActivity"] = { { "activityTitle", profile.text(5) }, { "activityContent", profile.text(6) } };
    return ScriptedReply::json(reply);
}

ScriptedReply rewardsDemoList(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    // The cursor is the smallest id the client already holds, and 0 asks for the first page. With
    // ids 1 to 25, minDataId 0 gives 25 to 16, 16 gives 15 to 6, and 6 gives the last five.
    auto cursor = demoQueryNumber(request, "minDataId");
    if (!cursor || *cursor < 0)
        return demoRefused("分页编号不是有效的数字");
    // Newest first; a later page holds the entries older than the last one held.
    DemoStatement rows(db,
        "select id, createTime, userId, schoolId, schoolName, status, schoolChildNum, registerChildNum, bonus, remark from rewards_bonuses "
        "where userId = ? and (? = 0 or id < ?) order by id desc limit ?",
        { user.id, *cursor, *cursor, kRewardsDemoPageSize });
    json page = json::array();
    while (rows.step())
        page.push_back({ { "id", rows.integer(0) }, { "createTime", rows.integer(1) }, { "userId", rows.integer(2) },
            { "schoolId", rows.integer(3) }, { "schoolName", rows.text(4) }, { "status", rows.text(5) }, { "schoolChildNum", rows.integer(6) },
            { "registerChildNum", rows.integer(7) }, { "bonus", rows.integer(8) }, { "remark", rows.text(9) } });
    return ScriptedReply::json(page);
}

// Moves one entry from CAN_APPLY to AUDITING. The checks run from the entry to its status to the
// card, so the user is told about a missing card only when the entry could otherwise be settled.
ScriptedReply rewardsDemoApply(sqlite3* db, const DemoUser& user, int64_t bonusId)
{
    // Matching on the user as well as the id makes another teacher's entry look the same as one
    // that does not exist. The update below can then go by id alone.
    DemoStatement entry(db, "select status from rewards_bonuses where id = ? and userId = ?", { bonusId, user.id });
    if (!entry.step())
        return demoRefused("没有这条推荐记录");
    // Whether a kindergarten qualifies is not worked out here; the row must already say CAN_APPLY.
    // As a successful request changes that status, a second request for the same entry is refused
    // at this point.
    if (entry.text(0) != "CAN_APPLY")
        return demoRefused("这所幼儿园还不能结算");
    DemoStatement card(db, "select 1 from rewards_cards where userId = ?", { user.id });
    if (!card.step())
        return demoRefused("请先绑定银行卡");
    if (!DemoStatement(db, "update rewards_bonuses set status = 'AUDITING' where id = ?", { bonusId }).run())
        return ScriptedReply::error(500, 500, "结算申请未能保存");
    return ScriptedReply::text("ok");
}

// The code goes to the phone of a registered account; it is asked before
// the request carries a session, as at registration.
ScriptedReply rewardsDemoSendCode(sqlite3* db, const RecordedRequest& request)
{
    // A body that is not a JSON object leaves the phone empty, and it is then answered like a
    // badly formed number.
    json body = request.jsonBody();
    const std::string phone = body.is_object() ? rewardsDemoText(body, "phone") : std::string();
    if (!demoIsMobile(phone))
        return ScriptedReply::error(400, 2030, "请输入正确的手机号");
    // The number is looked up before a code is sent, so a phone without an account gets error 2036
    // and no code.
    DemoStatement owner(db, "select id from users where account = ?", { phone });
    if (!owner.step())
        return ScriptedReply::error(400, 2036, "该手机号尚未注册");
    // The code is not generated but read from a table, so the demo data must hold at least one row
    // there; without it the answer is a 500.
    DemoStatement code(db, "select code from rewards_demo_code limit 1");
    if (!code.step())
        return ScriptedReply::error(500, 500, "演示服务器没有验证码");
    // An empty result means the code was accepted for sending; a filled one is the finished
    // refusal and is passed on unchanged.
    if (auto refused = demoSendVerificationCode(db, phone, kRewardsDemoCodePurpose, code.text(0)))
        return *refused;
    return ScriptedReply::text("ok");
}

// Checks the form first and the code last, then stores the card. A form refused for its names or
// card number therefore never gets as far as the code check.
ScriptedReply rewardsDemoBindCard(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    if (!body.is_object())
        return demoRefused("请求格式错误");
    std::string name = rewardsDemoText(body, "reallyName");
    std::string bank = rewardsDemoText(body, "bankName");
    const std::string card = rewardsDemoText(body, "bankCard");
    const std::string code = rewardsDemoText(body, "verificationCode");
    if (demoIsBlank(name) || demoIsBlank(bank))
        return demoRefused("请填写持卡人和开户银行");
    if (auto refused = demoNameRefused(name, "持卡人姓名"))
        return *refused;
    if (auto refused = demoNameRefused(bank, "开户银行"))
        return *refused;
    // all_of is true for an empty string, so it is the length check that refuses a missing card
    // number. Since only ASCII digits pass, the size in bytes is also the number of digits.
    const bool digits = std::all_of(card.begin(), card.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || card.size() < kRewardsDemoShortestCard || card.size() > kRewardsDemoLongestCard)
        return demoRefused("银行卡号应为12到30位数字");
    // The code went to the account's own number.
    DemoStatement account(db, "select account from users where id = ?", { user.id });
    // The phone comes from the signed-in user's row, not from the request body, so a code sent to
    // some other number does not bind a card here. The purpose must match the one used when
    // sending.
    if (!account.step() || !demoTakeVerificationCode(db, account.text(0), kRewardsDemoCodePurpose, code))
        return ScriptedReply::error(400, 2034, "验证码错误");
    // Replacing relies on userId being unique in rewards_cards: binding again then overwrites the
    // old card instead of adding a second one. The lookups by userId elsewhere expect a single
    // row.
    DemoStatement save(db, "insert or replace into rewards_cards (userId, reallyName, bankName, bankCard) values (?, ?, ?, ?)",
        { user.id, name, bank, card });
    if (!save.run())
        return ScriptedReply::error(500, 500, "银行卡未能保存");
    return ScriptedReply::json(rewardsDemoUserInfo(db, user.id));
}

ScriptedReply rewardsDemoUnbindCard(sqlite3* db, const DemoUser& user)
{
    // A delete that matches no row still succeeds in SQL, so this lookup is what tells "nothing
    // was bound" from "unbound".
    DemoStatement bound(db, "select 1 from rewards_cards where userId = ?", { user.id });
    if (!bound.step())
        return demoRefused("您还没有绑定银行卡");
    if (!DemoStatement(db, "delete from rewards_cards where userId = ?", { user.id }).run())
        return ScriptedReply::error(500, 500, "银行卡未能解绑");
    return ScriptedReply::json(rewardsDemoUserInfo(db, user.id));
}

// The flag is read from the database on each call rather than from the DemoUser, so a change of
// principal counts from the next request. A user without a row is not a principal.
bool rewardsDemoIsPrincipal(sqlite3* db, const DemoUser& user)
{
    DemoStatement master(db, "select schoolMaster from users where id = ?", { user.id });
    return master.step() && master.integer(0) != 0;
}

// The school's recruitment class as the switch shows it: its id while it
// is open, 0 while it is off (the kindergarten page reads the same row).
json rewardsDemoRecruitment(sqlite3* db, int64_t schoolId)
{
    // The left join keeps the row when joinClassId matches no class; coalesce then supplies an
    // empty name. An inner join would make such a school look as if it had no recruitment class at
    // all.
    DemoStatement row(db,
        "select case when r.open = 1 then r.classId else 0 end, r.joinClassId, coalesce(c.className, '') from rewards_recruitment r "
        "left join classes c on c.id = r.joinClassId where r.schoolId = ?",
        { schoolId });
    // A school without a row gets zeros instead of an error, so the switch simply shows as off.
    // Saving is stricter and refuses such a school.
    if (!row.step())
        return { { "recruitClassId", 0 }, { "joinClassId", 0 }, { "joinClassName", "" } };
    return { { "recruitClassId", row.integer(0) }, { "joinClassId", row.integer(1) }, { "joinClassName", row.text(2) } };
}

// A save's id, sent as decimal text (a number is taken too).
std::optional<int64_t> rewardsDemoId(const json& body, const char* key)
{
    auto found = body.find(key);
    if (found == body.end())
        return std::nullopt;
    // The integer 12 and the text "12" give the same id, while 12.5, null or an object give
    // nullopt, which the caller answers as a malformed request.
    if (found->is_number_integer())
        return found->get<int64_t>();
    return found->is_string() ? demoNumber(found->get<std::string>()) : std::nullopt;
}

ScriptedReply rewardsDemoSaveRecruitment(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    if (!rewardsDemoIsPrincipal(db, user))
        return demoRefused("只有园长可以设置招生班");
    json body = request.jsonBody();
    if (!body.is_object())
        return demoRefused("请求格式错误");
    auto recruit = rewardsDemoId(body, "recruitClassId");
    auto join = rewardsDemoId(body, "joinClassId");
    if (!recruit || !join)
        return demoRefused("请求格式错误");
    // The class is looked up together with the principal's own school, so an id from another
    // kindergarten is refused just like an unknown one.
    DemoStatement owned(db, "select 1 from classes where id = ? and schoolId = ?", { *join, user.schoolId });
    if (!owned.step())
        return demoRefused("请选择本园的班级");
    // -1 closes the recruitment class, 0 opens it; an open one stays open.
    // The class itself stays the school's either way, so parents find the
    // same class again once it reopens.
    DemoStatement kept(db, "select 1 from rewards_recruitment where schoolId = ?", { user.schoolId });
    // The row is required beforehand because an update that matches nothing also succeeds, and the
    // save would seem to have worked without storing anything.
    if (!kept.step())
        return demoRefused("本园还没有招生班");
    // Only the sign of recruitClassId matters: -1 stores open = 0, while 0 or an existing id such
    // as 15 stores 1. The id itself is not written, so classId in the row stays as it was.
    DemoStatement save(db, "update rewards_recruitment set open = ?, joinClassId = ? where schoolId = ?",
        { int64_t { *recruit < 0 ? 0 : 1 }, *join, user.schoolId });
    if (!save.run())
        return ScriptedReply::error(500, 500, "招生班设置未能保存");
    return ScriptedReply::json(rewardsDemoRecruitment(db, user.schoolId));
}

// Serves both web pages, chosen by path. The replies name their content type because they are
// HTML, not the plain "ok" text or JSON of the other handlers.
std::optional<ScriptedReply> rewardsDemoPage(const RecordedRequest& request)
{
    if (request.path == kRewardsDemoRulesPage)
        return ScriptedReply::text("<html><head><title>推荐奖励规则</title></head><body><h1>推荐奖励规则</h1>"
                                   "<p>1. 每位老师都有自己的推荐码，推荐的幼儿园开通露莫时填写推荐码即算推荐成功。</p>"
                                   "<p>2. 推荐的幼儿园注册孩子达到园所规模的一半后，即可在“我的推荐”中申请结算。</p>"
                                   "<p>3. 每所幼儿园只能结算一次，奖励以露莫币计，结算到您绑定的银行卡。</p></body></html>",
            200, "text/html;charset=UTF-8");
    if (request.path == kRewardsDemoRecommendPage) {
        // The code comes straight from the query and is placed inside the markup, so it is escaped
        // first. Without the parameter the page is still served, with nothing after the label.
        const std::string code = rewardsDemoEscaped(request.queryValue("recommend_code").value_or(""));
        return ScriptedReply::text("<html><head><title>推荐您使用露莫</title></head><body><h1>推荐您使用露莫</h1>"
                                   "<p>班级群、相册、通知，老师和家长一起记录孩子的成长。</p>"
                                   "<p>开通幼儿园时填写推荐码：<b>"
                + code + "</b></p></body></html>",
            200, "text/html;charset=UTF-8");
    }
    return std::nullopt;
}

using DemoReply = std::optional<ScriptedReply>;

// The referral rewards are the teachers'.
template <typename Answer>
DemoReply rewardsDemoForTeachers(const DemoCall& call, Answer&& answer)
{
    // The role is tested before the answer is called, so routes wrapped in this function do no
    // work of their own for users who are not teachers.
    if (call.signedIn().userType != kDemoTeacherType)
        return demoRefused("推荐奖励只对老师开放");
    // The answer runs before this function returns, which is why the routes can hand in lambdas
    // that capture the call by reference.
    return answer(call.db, call.signedIn());
}

constexpr DemoRoute kRewardsDemoRoutes[] = {
    // The code for a bank card, asked before or after signing in; the other
    // codes are other areas'.
    { "POST", kRewardsDemoCodePath, [](const DemoCall& call) -> DemoReply {
         // Codes for different actions share this path. Returning nullopt instead of a refusal
         // leaves the request unanswered here, so that the area owning the action can take it.
         if (call.request.queryValue("action") != "bindBankCard")
             return std::nullopt;
         return rewardsDemoSendCode(call.db, call.request);
     }, DemoAccess::Anyone },
    { "GET", kRewardsDemoRecruitPath, [](const DemoCall& call) -> DemoReply {
         return rewardsDemoIsPrincipal(call.db, call.signedIn()) ? ScriptedReply::json(rewardsDemoRecruitment(call.db, call.signedIn().schoolId))
                                                                : demoRefused("只有园长可以设置招生班");
     }, DemoAccess::SignedIn },
    { "POST", kRewardsDemoRecruitSavePath, [](const DemoCall& call) -> DemoReply {
         return rewardsDemoSaveRecruitment(call.db, call.request, call.signedIn());
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v3/user/bonus/profile", [](const DemoCall& call) {
         return rewardsDemoForTeachers(call, [](sqlite3* db, const DemoUser& user) { return rewardsDemoProfile(db, user); });
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v3/user/bonus/list", [](const DemoCall& call) {
         return rewardsDemoForTeachers(call, [&](sqlite3* db, const DemoUser& user) { return rewardsDemoList(db, call.request, user); });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/user/bonus/{bonusId}/apply", [](const DemoCall& call) {
         return rewardsDemoForTeachers(call, [&](sqlite3* db, const DemoUser& user) -> DemoReply {
             // A bonusId that does not read as a number also gives nullopt, not a refusal. The
             // explicit DemoReply gives both branches of the conditional one common type.
             auto bonusId = call.number("bonusId");
             return bonusId ? DemoReply(rewardsDemoApply(db, user, *bonusId)) : std::nullopt;
         });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/user/bonus/userinfo", [](const DemoCall& call) {
         return rewardsDemoForTeachers(call, [&](sqlite3* db, const DemoUser& user) { return rewardsDemoBindCard(db, call.request, user); });
     }, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/v3/user/bonus/userinfo/delete", [](const DemoCall& call) {
         return rewardsDemoForTeachers(call, [](sqlite3* db, const DemoUser& user) { return rewardsDemoUnbindCard(db, user); });
     }, DemoAccess::SignedIn },
    { "GET", kRewardsDemoRulesPage, [](const DemoCall& call) { return rewardsDemoPage(call.request); }, DemoAccess::Page },
    { "GET", kRewardsDemoRecommendPage, [](const DemoCall& call) { return rewardsDemoPage(call.request); }, DemoAccess::Page },
};

}

// A const object at namespace scope is normally visible only in its own source file; extern gives
// this one external linkage so that it can be registered from elsewhere.
extern const DemoArea kRewardsDemoArea { .name = "rewards", .routes = kRewardsDemoRoutes };

}
