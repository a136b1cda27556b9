// What one person of the school does, another then reads as it is: a
// family's class application in the list of the class's teachers, who
// answer it once, and gone once the child is in a class; the recruitment class the principal switched off, which
// the school's page no longer names and a family can no longer join; a
// circle's member count after a join and a leave; and the line under a
// teacher in a fans list, made from the classes she teaches.
#include "demo_area_test_support.h"

#include "service/http_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Plays short scenes among a principal, a father and a mother, each checked through what the next
// person reads. Most tests list their scene as steps; runSteps signs in the person of a step and
// then runs it. Requests carry the session key of the last sign-in, so the order of sign-ins
// decides who acts. Later steps build on what earlier ones left on the server, so they can't be
// reordered or run alone.
constexpr const char* kTeacher = "13800000001";  // 王丽, principal, teaches 小一班 and 中二班
constexpr const char* kFather = "13900000001";   // 张伟: 张小明 in 小一班, 李小雨 in no class
constexpr const char* kMother = "13900014001";   // 赵敏: 赵乐乐 in no class, waiting for 小一班

// Status and body stay together because a refusal is checked by both, such as a 404 and the text
// in moreInfo.
struct Answer {
    int32_t status = 0;
    nlohmann::json body;
};

// The steps below are people's, so they reach every helper.
class DemoOneDoesOtherSeesSchoolTest : public DemoAreaTest {
public:
    void signInAs(const std::string& phone)
    {
        ASSERT_TRUE(signIn(phone, "sprout2026")) << phone;
        // Taken anew at each sign-in, because call and postParts put it on every request they
        // send.
        key = manager.getSessionKey();
        ASSERT_FALSE(key.empty());
    }

    // Leaves the status to the caller, since several steps expect a refusal. The query is joined
    // as it stands, so it must already be fit for an address: "action=apply" gives
    // "?action=apply&sessionKey=...", and an empty one gives "?sessionKey=...".
    Answer call(std::string_view method, const std::string& path, const std::string& query = {}, const nlohmann::json& body = nullptr)
    {
        Answer answer;
        HttpResult reply = HttpUtil::http(demo->baseUrl() + path + "?" + (query.empty() ? "" : query + "&") + "sessionKey=" + key, method, {},
            body, &answer.status);
        answer.body = reply.json();
        return answer;
    }

    int32_t postParts(const std::string& path, const MultipartParts& parts)
    {
        int32_t status = 0;
        HttpUtil::httpPostMultipart(demo->baseUrl() + path + "?sessionKey=" + key, {}, parts, &status);
        return status;
    }

    static std::vector<int64_t> idsOf(const nlohmann::json& list)
    {
        std::vector<int64_t> ids;
        // A list missing from the reply arrives here as null, because operator[] in members yields
        // null for an absent key; it then counts as an empty list.
        if (list.is_array())
            for (const auto& row : list)
                ids.push_back(row.value("id", int64_t { 0 }));
        return ids;
    }

    static bool holds(const std::vector<int64_t>& ids, int64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

    // The children waiting for the class and those in it, as its teacher's
    // member list shows them.
    std::pair<std::vector<int64_t>, std::vector<int64_t>> members(int64_t classId)
    {
        auto list = call("GET", "/api/rest/v1/relation/class/" + std::to_string(classId) + "/members/teacher");
        // EXPECT and not ASSERT, here and in the helpers below, because a fatal assertion can't be
        // used in a function that returns a value.
        EXPECT_EQ(list.status, 200) << list.body.dump();
        return { idsOf(list.body["applingMembers"]), idsOf(list.body["childMembers"]) };
    }

    // The child's state as the family's kindergarten search reads it: 0
    // free, 1 waiting, 2 in a class.
    std::pair<int64_t, int64_t> childState(int64_t childId)
    {
        auto detail = call("GET", "/api/rest/v1/relation/child/" + std::to_string(childId));
        EXPECT_EQ(detail.status, 200) << detail.body.dump();
        // The default is -1 because 0 is a real state, free; a reply without the field therefore
        // can't pass for a free child.
        return { detail.body.value("classChildStatus", int64_t { -1 }), detail.body.value("classId", int64_t { 0 }) };
    }

    // Answers as whoever is signed in, with "approve" or "reject". The whole answer is returned so
    // that a second try can be checked for its refusal.
    Answer answerApplication(int64_t classId, int64_t childId, const char* action)
    {
        return call("PUT", "/api/rest/v2/class/join/" + std::to_string(classId) + "/" + std::to_string(childId), std::string("action=") + action);
    }

    int64_t circleMembers(int64_t circleId)
    {
        auto index = call("GET", "/api/rest/topic/v40/menu/" + std::to_string(circleId) + "/index");
        EXPECT_EQ(index.status, 200) << index.body.dump();
        // A missing count reads as -1, which no circle can have.
        return index.body.value("memberCount", int64_t { -1 });
    }

    std::string key;
};

// Each step is one person's: the person signs in on the same phone, does
// or reads, and the next step's person signs in after.
struct Step {
    const char* what;
    const char* phone;
    // Gets the fixture as an argument, so a step can use its helpers without capturing anything.
    std::function<void(DemoOneDoesOtherSeesSchoolTest&)> run;
};

void runSteps(DemoOneDoesOtherSeesSchoolTest& test, const std::vector<Step>& steps)
{
    for (const auto& step : steps) {
        // Adds the step's text to any failure inside it, including one reported from a shared
        // helper, whose own line wouldn't tell which step called it.
        SCOPED_TRACE(step.what);
        test.signInAs(step.phone);
        step.run(test);
    }
}

TEST_F(DemoOneDoesOtherSeesSchoolTest, AClassApplicationReachesTheClassTeacherWhoAnswersItOnce)
{
    const std::vector<Step> steps {
        { "the father applies for 小一班 for 李小雨", kFather, [](auto& t) {
             EXPECT_EQ(t.call("PUT", "/api/rest/v2/class/join/101/17301", "action=apply").status, 200);
             // A waiting child already carries the class applied for: the pair goes from {1, 101}
             // here to {2, 101} once the teacher accepts.
             EXPECT_EQ(t.childState(17301), std::make_pair(int64_t { 1 }, int64_t { 101 }));
         } },
        { "the teacher finds it beside the seeded one and accepts it, once", kTeacher, [](auto& t) {
             auto [waiting, in] = t.members(101);
             EXPECT_TRUE(holds(waiting, 17301));
             // The seeded application of child 14002 must survive the new one; a later step
             // refuses it.
             EXPECT_TRUE(holds(waiting, 14002));
             EXPECT_FALSE(holds(in, 17301));
             EXPECT_EQ(t.answerApplication(101, 17301, "approve").status, 200);
             // The same request again must find nothing left to answer.
             auto again = t.answerApplication(101, 17301, "approve");
             EXPECT_EQ(again.status, 404);
             EXPECT_EQ(again.body.value("moreInfo", ""), "这个申请已经处理过了");
             // Reads the lists again into the same two variables, as the first reading dates from
             // before the approval.
             std::tie(waiting, in) = t.members(101);
             EXPECT_FALSE(holds(waiting, 17301));
             EXPECT_TRUE(holds(in, 17301));
         } },
        { "the father finds 李小雨 in 小一班", kFather, [](auto& t) {
             EXPECT_EQ(t.childState(17301), std::make_pair(int64_t { 2 }, int64_t { 101 }));
         } },
        { "the teacher refuses the seeded application, once", kTeacher, [](auto& t) {
             EXPECT_EQ(t.answerApplication(101, 14002, "reject").status, 200);
             EXPECT_EQ(t.answerApplication(101, 14002, "reject").status, 404);
             EXPECT_FALSE(holds(t.members(101).first, 14002));
         } },
        { "the mother finds 赵乐乐 free to apply again", kMother, [](auto& t) {
             // Only the state is compared; the class id reported for a free child is left open.
             EXPECT_EQ(t.childState(14002).first, 0);
         } },
    };
    runSteps(*this, steps);
}

TEST_F(DemoOneDoesOtherSeesSchoolTest, AnAcceptedInvitationEndsTheChildsApplication)
{
    const std::vector<Step> steps {
        { "the father applies for 小一班 for 李小雨, then accepts 阳光幼儿园's invitation", kFather, [](auto& t) {
             // The application has to come first, so that the invitation meets a child who is
             // already waiting for a class.
             EXPECT_EQ(t.call("PUT", "/api/rest/v2/class/join/101/17301", "action=apply").status, 200);
             EXPECT_EQ(t.call("POST", "/api/rest/v4/teacher/invite/respond/12/17301/accept").status, 200);
             EXPECT_EQ(t.childState(17301), std::make_pair(int64_t { 2 }, int64_t { 101 }));
         } },
        { "the teacher finds 李小雨 in the class and waiting no more", kTeacher, [](auto& t) {
             auto [waiting, in] = t.members(101);
             EXPECT_FALSE(holds(waiting, 17301));
             EXPECT_TRUE(holds(in, 17301));
             // With the application gone, a late approval gets the same 404 as one answered twice.
             EXPECT_EQ(t.answerApplication(101, 17301, "approve").status, 404);
         } },
    };
    runSteps(*this, steps);
}

TEST_F(DemoOneDoesOtherSeesSchoolTest, ARecruitmentClassSwitchedOffIsNamedAndJoinedNoMore)
{
    // Returns the recruitment class the server reports after saving. Sending "-1" switches it off
    // and gives 0; sending "0" switches it on and gives 23100. The default of -1 keeps a missing
    // field apart from the 0 of a class switched off.
    auto save = [](auto& t, const char* recruitClassId) {
        auto saved = t.call("POST", "/api/rest/v3/school/class/recruit/save", {}, { { "joinClassId", "101" }, { "recruitClassId", recruitClassId } });
        EXPECT_EQ(saved.status, 200) << saved.body.dump();
        return saved.body.value("recruitClassId", int64_t { -1 });
    };
    // Names class 23100 outright instead of asking the school's page, so the mother can try to
    // join while the page offers none.
    auto join = [](auto& t) { return t.call("PUT", "/api/rest/v3/school/class/23100/join/14002/recruit"); };
    auto offered = [](auto& t) { return t.call("GET", "/api/rest/v3/school/12/profile").body.value("recruitClassId", int64_t { -1 }); };
    const std::vector<Step> steps {
        { "the principal switches the recruitment class off", kTeacher, [&](auto& t) {
             EXPECT_EQ(save(t, "-1"), 0);
             EXPECT_EQ(t.call("GET", "/api/rest/v3/school/class/recruit").body.value("recruitClassId", int64_t { -1 }), 0);
         } },
        { "the mother's school page names none and her join is refused with a text to show", kMother, [&](auto& t) {
             EXPECT_EQ(offered(t), 0);
             auto refused = join(t);
             EXPECT_EQ(refused.status, 400);
             EXPECT_GE(refused.body.value("errorCode", int64_t { 0 }), 7000) << "a code whose text the application shows";
             EXPECT_EQ(refused.body.value("moreInfo", ""), "该招生班已停止招生");
             EXPECT_EQ(t.childState(14002), std::make_pair(int64_t { 1 }, int64_t { 101 })) << "the refusal lost nothing";
         } },
        { "the principal switches it on again", kTeacher, [&](auto& t) { EXPECT_EQ(save(t, "0"), 23100); } },
        { "the mother joins it, which ends her waiting application", kMother, [&](auto& t) {
             EXPECT_EQ(offered(t), 23100);
             EXPECT_EQ(join(t).status, 200);
             // Joining replaces the waiting {1, 101} with {2, 23100}: one child, one class, and no
             // application left in 小一班.
             EXPECT_EQ(t.childState(14002), std::make_pair(int64_t { 2 }, int64_t { 23100 }));
         } },
        { "the teacher no longer finds 赵乐乐 waiting", kTeacher, [](auto& t) { EXPECT_FALSE(holds(t.members(101).first, 14002)); } },
    };
    runSteps(*this, steps);
}

// The counts a principal sends stand on others' pages or make the school:
// a child count only within the 32 bits the application keeps it in, and
// class counts whose sum no huge count wraps round to a small one.
TEST_F(DemoOneDoesOtherSeesSchoolTest, ASchoolsCountsAreOnlyOnesItCanHave)
{
    auto saveChildren = [](auto& t, int64_t count) {
        const nlohmann::json profile { { "telephone", "0571-1234567" }, { "address", "海湾路1号" }, { "website", "" }, { "childNum", count } };
        return t.postParts("/api/rest/v3/school/edit", { { "schoolProfile", profile.dump() } });
    };
    auto shown = [](auto& t) { return t.call("GET", "/api/rest/v3/school/12/profile").body.value("childNum", int64_t { -1 }); };
    const std::vector<Step> steps {
        { "the principal gives a count, then ones no school has", kTeacher, [&](auto& t) {
             EXPECT_EQ(saveChildren(t, 120), 200);
             // The middle value is 2147483648, the first one past 32 bits; it is widened to 64
             // bits before the addition, so the sum itself doesn't overflow.
             for (int64_t impossible : { int64_t { -1 }, int64_t { std::numeric_limits<int32_t>::max() } + 1, std::numeric_limits<int64_t>::max() })
                 EXPECT_EQ(saveChildren(t, impossible), 400) << impossible;
             // The largest 32-bit count is itself allowed, so the limit lies exactly between this
             // value and the one refused above.
             EXPECT_EQ(saveChildren(t, std::numeric_limits<int32_t>::max()), 200);
             // Puts back an ordinary count, the last one accepted, which the father then reads.
             EXPECT_EQ(saveChildren(t, 120), 200);
             // Chosen so that a wrapping 64-bit sum would look harmless: the two largest values
             // add up to -2, and the final 2 brings that to 0.
             auto refused = t.call("PUT", "/api/rest/v3/school/class/create", {},
                 nlohmann::json::array({ { { "classType", "SMALL" }, { "number", std::numeric_limits<int64_t>::max() } },
                     { { "classType", "BIG" }, { "number", std::numeric_limits<int64_t>::max() } }, { { "classType", "MIDDLE" }, { "number", 2 } } }));
             EXPECT_EQ(refused.status, 400);
             EXPECT_EQ(refused.body.value("moreInfo", ""), "班级太多了");
         } },
        { "the father reads the count the principal kept", kFather, [&](auto& t) { EXPECT_EQ(shown(t), 120); } },
    };
    runSteps(*this, steps);
}

TEST_F(DemoOneDoesOtherSeesSchoolTest, ACircleCountsWhoJoinedAndLeft)
{
    constexpr int64_t kCircle = 11005;  // 绘本阅读, joined by none of the demo's people
    // Lives outside the steps because the first one fills it and the later ones compare with it;
    // the steps capture it by reference.
    int64_t before = 0;
    const std::vector<Step> steps {
        { "the teacher reads the count", kTeacher, [&](auto& t) { before = t.circleMembers(kCircle); } },
        { "the father joins twice", kFather, [&](auto& t) {
             EXPECT_EQ(t.call("POST", "/api/rest/topic/v40/join/" + std::to_string(kCircle)).status, 200);
             EXPECT_EQ(t.circleMembers(kCircle), before + 1);
             EXPECT_EQ(t.call("POST", "/api/rest/topic/v40/join/" + std::to_string(kCircle)).status, 200);
             EXPECT_EQ(t.circleMembers(kCircle), before + 1) << "a member is counted once";
         } },
        { "the teacher reads one more", kTeacher, [&](auto& t) { EXPECT_EQ(t.circleMembers(kCircle), before + 1); } },
        { "the father leaves", kFather, [&](auto& t) {
             // One leave is enough after two joins, since the second join added nothing.
             EXPECT_EQ(t.call("POST", "/api/rest/topic/v40/quit/" + std::to_string(kCircle)).status, 200);
         } },
        { "the teacher reads the count as it was", kTeacher, [&](auto& t) { EXPECT_EQ(t.circleMembers(kCircle), before); } },
    };
    runSteps(*this, steps);
    // Shows that the comparisons started from a real count and not from an empty circle or the -1
    // of a missing field.
    EXPECT_GT(before, 0);
}

TEST_F(DemoOneDoesOtherSeesSchoolTest, ATeachersLineNamesTheClassesSheTeaches)
{
    // One sign-in serves the whole test, which only reads.
    signInAs(kFather);
    std::string title;
    auto fans = call("GET", "/api/rest/v4/user/attention/fans/2001/", "minDataTime=0&updateTime=0");
    ASSERT_TRUE(fans.body.is_array()) << fans.body.dump();
    for (const auto& row : fans.body)
        if (row.value("attentionUserId", int64_t { 0 }) == 1001)
            title = row.value("attentionTitle", "");
    // Only 小一班 is expected here, although she teaches 中二班 too.
    EXPECT_EQ(title, "小一班老师");

    struct Line {
        int64_t userId;
        const char* description;
    };
    // 李静 teaches 中二班; 刘芳's 刘欣怡 is in 小一班; 20001 is in no school
    // and keeps her own line.
    const std::vector<Line> lines { { 1002, "中二班的老师" }, { 2002, "小一班家长" }, { 20001, "每周分享孩子们的画" } };
    auto recommended = call("GET", "/api/rest/v4/user/attention/recommend");
    ASSERT_EQ(recommended.status, 200) << recommended.body.dump();
    for (const auto& line : lines) {
        // Tells a person absent from the list apart from one who is listed with an empty line.
        std::string found = "(not recommended)";
        for (const auto& row : recommended.body)
            if (row.value("attentionUserId", int64_t { 0 }) == line.userId)
                found = row.value("attentionDescription", "");
        EXPECT_EQ(found, line.description) << line.userId;
    }
}

}
}
