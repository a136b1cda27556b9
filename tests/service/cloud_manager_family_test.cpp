// Families and child profiles against the fake back end: the requests on
// the wire, the registration and merge bodies, and the stored account kept
// in step with the server after child changes and pushed profiles.
#include "child_record_test_support.h"
#include "picture_test_support.h"

#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/login_response.h"
#include "core/model/user_profile.h"
#include "core/model/week_summary_records.h"
#include "core/store/db_manager.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace sprout {
namespace {

using nlohmann::json;

// Drives the family and child calls of the cloud manager and checks three things side by side: the
// request the fake back end recorded, what the caller or the event log got back, and the account
// afterwards. Replies are scripted per method and path before the call and are used in order, so a
// failure followed by a success takes two entries. Asynchronous calls are followed by settle() or
// waitForEvents() before their outcome is asserted. The account exists twice, held by the manager
// and stored in the database, and several tests compare both copies.
std::vector<int64_t> childIdsOf(const std::shared_ptr<AccountInfo>& account)
{
    // Keeps the order and any duplicates of the list, so a comparison also notices a child that
    // was moved or added twice. The account must not be null.
    std::vector<int64_t> ids;
    for (const auto& child : account->children)
        ids.push_back(child->childId);
    return ids;
}

// Reads the account the manager holds. Checked next to storedChildIds(), it shows a change that
// reached one copy but not the other.
std::vector<int64_t> heldChildIds()
{
    return childIdsOf(CloudManager::sharedInstance().cachedAccount());
}

// Asks the database layer instead of the manager, so a change made only to the held account does
// not pass here.
std::vector<int64_t> storedChildIds()
{
    return childIdsOf(DBManager::sharedInstance().loadAccountInfo());
}

// The pointer leads into request.parts and lives no longer than that request, so the tests keep
// the request in a local variable. Null means that no part has this name.
const RecordedPart* partNamed(const RecordedRequest& request, const std::string& name)
{
    for (const auto& part : request.parts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}

using FamilyTest = ChildRecordTest;

// Table test of method, path and query. Registration and joining are expected without a session
// key, as both happen before there is a session; the other rows carry one.
TEST_F(FamilyTest, EachRequestGoesToItsAddressWithItsQueryInOrder)
{
    // The class id is part of the week summary address: with class 11 selected, the argument 7
    // gives weeksummary/11/save/7.
    manager.changeCurrentClass(11);
    const std::string key = kParentKey;
    // The phone 138 0000+1/2 is there for the escaping: the space becomes %20, the plus %2B and
    // the slash %2F, so the slash cannot split the path. NEW&KEY shows that a key passed in takes
    // the place of the held one, and that its ampersand stays inside the value.
    expectRequests(backend, {
        { "register family",
          [](CloudManager& m) {
              m.createFamilyWithUserInfo(UserProfile {}, "pw", std::nullopt, ChildProfile {}, std::nullopt, "1234", std::nullopt,
                                         nullptr);
          },
          "POST", "/api/rest/v1/family/create", {} },
        { "join family", [](CloudManager& m) { (void)m.joinFamilyWithUserDisplayName("妈妈", "pw", std::nullopt, 31, nullptr); }, "POST",
          "/api/rest/v1/family/join", {} },
        { "week summary reply", [](CloudManager& m) { (void)m.submitReplyForWeekSummaryWithText(WeekSummary {}, 7); }, "POST",
          "/api/rest/v2/class/weeksummary/11/save/7", { { "sessionKey", key } } },
        { "merge answer", [](CloudManager& m) { (void)m.agreeOrRejectMerge(false, 31); }, "PUT", "/api/rest/v1/family/joinmerge",
          { { "sessionKey", key } } },
        { "feedback", [](CloudManager& m) { (void)m.feedBackWithContent("好用"); }, "POST", "/api/rest/v2/user/feedback",
          { { "sessionKey", key } } },
        { "invite by phone", [](CloudManager& m) { m.inviteFamilyWithPhone("138 0000+1/2"); }, "GET",
          "/api/rest/v1/family/edit/138%200000%2B1%2F2", { { "sessionKey", key } } },
        { "quit family", [](CloudManager& m) { (void)m.quitFamily(); }, "GET", "/api/rest/v3/family/quit", { { "sessionKey", key } } },
        { "create child with the held key",
          [](CloudManager& m) { m.createBabyWithUpdateChildRequst(UpdateChildRequest {}, std::nullopt, nullptr); }, "PUT",
          "/api/rest/v1/relation/child/create", { { "sessionKey", key } } },
        { "create child with a given key",
          [](CloudManager& m) { m.createBabyWithUpdateChildRequst(UpdateChildRequest {}, std::string("NEW&KEY"), nullptr); }, "PUT",
          "/api/rest/v1/relation/child/create", { { "sessionKey", "NEW&KEY" } } },
        { "update child", [](CloudManager& m) { m.postUpdateChildRequst(UpdateChildRequest {}, std::nullopt, nullptr); }, "POST",
          "/api/rest/v1/relation/child/update", { { "sessionKey", key } } },
        { "interests", [](CloudManager& m) { (void)m.postInterestingWithChildId(7, "画画", nullptr); }, "POST",
          "/api/rest/v1/child/interesting", { { "sessionKey", key } } },
        { "delete child", [](CloudManager& m) { (void)m.deleteBabyWithChildId(8, nullptr); }, "DELETE", "/api/rest/v1/child/delete/8",
          { { "sessionKey", key } } },
    });
}

// Registers without pictures, then with pictures and an invited phone, then twice asynchronously
// for one success and one failure.
TEST_F(FamilyTest, RegistrationSendsItsPartsAndReportsSuccess)
{
    backend.on("POST", "/api/rest/v1/family/create", ScriptedReply::json({ { "userId", 42 } }));
    UserProfile user;
    user.cellphone = "13800000000";
    user.displayName = "小明妈妈";
    user.gender = 0;
    ChildProfile child;
    child.displayName = "小明";
    child.birthday = 1500000000000;

    // Starts with an error already set, so the check after the call proves that success clears it
    // and not merely that nothing wrote to it.
    CMErrorPtr error = CMError::errorWithHttpStatus(1, 1, "stale");
    auto text = manager.createFamilyWithUserInfo(user, "secret", std::nullopt, child, std::nullopt, "6543", std::nullopt, &error);
    ASSERT_TRUE(text) << "a 2xx reply is a success, whatever its form";
    EXPECT_FALSE(error);
    auto request = backend.lastRequest();
    // Compares names and order together. The two pictures were passed as nullopt and must leave no
    // empty parts behind.
    EXPECT_EQ(partNames(request), (std::vector<std::string> { "registration", "childProfile" }));
    json registration = json::parse(partNamed(request, "registration")->content);
    // Comparing the whole object also rules out extra keys: there is no invitePhone when none was
    // given, while a gender of 0 is still sent as a value.
    EXPECT_EQ(registration, (json { { "account", "13800000000" }, { "password", "secret" }, { "verificationCode", "6543" },
                                    { "displayName", "小明妈妈" }, { "gender", 0 } }));
    json childPart = json::parse(partNamed(request, "childProfile")->content);
    EXPECT_EQ(childPart.value("displayName", ""), "小明");
    // The type of the default decides the type value() returns. 1500000000000 does not fit in 32
    // bits, so a plain 0 would spoil the comparison.
    EXPECT_EQ(childPart.value("birthday", 0LL), 1500000000000LL);

    manager.createFamilyWithUserInfo(user, "secret", std::string("U"), child, std::string("C"), "6543", std::string("13900000000"),
                                     nullptr);
    request = backend.lastRequest();
    EXPECT_EQ(partNames(request), (std::vector<std::string> { "registration", "childProfile", "userPicture", "childPicture" }));
    // The five keys of the first registration plus invitePhone make six.
    EXPECT_EQ(json::parse(partNamed(request, "registration")->content).size(), 6u);
    EXPECT_EQ(json::parse(partNamed(request, "registration")->content).value("invitePhone", ""), "13900000000");

    // Drops the JSON reply from the first half, so the next two calls meet the text reply and then
    // the 400.
    backend.clearScript();
    backend.on("POST", "/api/rest/v1/family/create", ScriptedReply::text("12345"));
    backend.on("POST", "/api/rest/v1/family/create", ScriptedReply::error(400, 2003, "验证码错误"));
    manager.asyncCreateFamilyWithUserInfo(user, "secret", std::nullopt, child, std::nullopt, "6543", std::nullopt);
    // Waiting for the first event before starting the second call fixes which call gets which
    // reply, and so the order of the events.
    ASSERT_TRUE(events->waitForEvents(1));
    manager.asyncCreateFamilyWithUserInfo(user, "secret", std::nullopt, child, std::nullopt, "6543", std::nullopt);
    ASSERT_TRUE(events->waitForEvents(2));
    // The quoted part is the reply text, empty on failure, and the failure shows the HTTP status
    // 400 and not the service code 2003.
    EXPECT_EQ(events->events(), (std::vector<std::string> { "created '12345' ok", "created '' 400" }));
}

// Joins once asynchronously with success and once synchronously with a refusal, so both ways of
// reporting are covered.
TEST_F(FamilyTest, JoiningReportsTheOutcomeWithAnErrorWithoutText)
{
    backend.on("POST", "/api/rest/v1/family/join", ScriptedReply::text("ok"));
    backend.on("POST", "/api/rest/v1/family/join", ScriptedReply::error(409, 2005, "已加入"));
    manager.asyncjoinFamilyWithUserDisplayName("爸爸", "pw", std::string("PIC"), 3131);
    ASSERT_TRUE(events->waitForEvents(1));
    // Taken before the second join, which would become the last request.
    auto request = backend.lastRequest();
    EXPECT_EQ(partNames(request), (std::vector<std::string> { "familyJoinRequest", "userPicture" }));
    EXPECT_EQ(json::parse(partNamed(request, "familyJoinRequest")->content),
              (json { { "displayName", "爸爸" }, { "password", "pw" }, { "tempUserId", 3131 } }));

    CMErrorPtr error;
    EXPECT_FALSE(manager.joinFamilyWithUserDisplayName("爸爸", "pw", std::nullopt, 3131, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->serviceStatus, 2005);
    // The back end did send a text with the 409. Joining hands on the codes but leaves that text
    // out, unlike deleting a child, which keeps it.
    EXPECT_EQ(error->errorInfo, "");
    // Still the one event from the asynchronous join: the synchronous call reports through its
    // return value and error alone.
    EXPECT_EQ(events->events(), (std::vector<std::string> { "joined yes ok" }));
}

// The first answer meets a 500 and the second an accepted reply, so the reload can be tied to the
// server's consent and not to the answer being yes or no.
TEST_F(FamilyTest, MergeAnswerSendsResultsAsTextAndAnAcceptedAnswerReloadsTheFamily)
{
    backend.on("PUT", "/api/rest/v1/family/joinmerge", ScriptedReply::error(500, 0, ""));
    backend.on("PUT", "/api/rest/v1/family/joinmerge", ScriptedReply::text("ok"));
    std::vector<bool> answers;
    manager.asyncAgreeOrRejectMerge(true, 31, [&](bool success, CMErrorPtr) { answers.push_back(success); });
    settle();
    // Has to be checked before the second answer, because that one does start a synchronisation.
    EXPECT_TRUE(requestsTo(backend, "GET", "/api/rest/v1/relation/syncdata").empty()) << "a failed answer changes nothing";

    manager.asyncAgreeOrRejectMerge(false, 31, [&](bool success, CMErrorPtr) { answers.push_back(success); });
    settle();
    EXPECT_EQ(answers, (std::vector<bool> { false, true }));
    auto merge = requestsTo(backend, "PUT", "/api/rest/v1/family/joinmerge");
    ASSERT_EQ(merge.size(), 2u);
    // The results value is the text "true", not a JSON boolean. The comparison tells the two
    // apart, so sending a real boolean would fail here.
    EXPECT_EQ(merge[0].jsonBody(), (json { { "userId", 31 }, { "results", "true" } }));
    EXPECT_EQ(merge[1].jsonBody(), (json { { "userId", 31 }, { "results", "false" } }));
    auto sync = requestsTo(backend, "GET", "/api/rest/v1/relation/syncdata");
    ASSERT_FALSE(sync.empty()) << "an answer the server took starts the synchronisation again";
    // An updateTime of 0 asks from the beginning, so the reload does not depend on an earlier
    // synchronisation time.
    EXPECT_EQ(sync[0].queryValue("updateTime"), "0");
}

TEST_F(FamilyTest, FeedbackWithoutTextSendsAnEmptyContentAndTheDevice)
{
    backend.on("POST", "/api/rest/v2/user/feedback", ScriptedReply::text("ok"));
    bool sent = false;
    manager.asyncFeedBackWithContent(std::nullopt, [&](bool success, CMErrorPtr) { sent = success; });
    settle();
    EXPECT_TRUE(sent);
    json body = backend.lastRequest().jsonBody();
    // The default "missing" separates an absent key from an empty one: nullopt must still send
    // content as "".
    EXPECT_EQ(body.value("content", "missing"), "");
    EXPECT_NE(body.value("deviceInfo", "").find("平台:IOS"), std::string::npos);
    // Passes an empty completion. Calling an empty std::function throws, so the manager has to
    // check it first; settle() lets the reply arrive within this test.
    manager.asyncFeedBackWithContent("x", {});
    settle();
}

// Covers an invitation that succeeds, one that fails and a rejection, all seen through the event
// log.
TEST_F(FamilyTest, InvitationPassesTheResultTextOn)
{
    backend.on("GET", "/api/rest/v1/family/edit/*", ScriptedReply::json({ { "result", "ok" } }));
    backend.on("GET", "/api/rest/v1/family/edit/*", ScriptedReply::error(500, 0, ""));
    manager.asyncInviteFamilyWithPhone("13900000000");
    // The second invitation waits for the first event, so the success and the 500 are met in the
    // scripted order.
    ASSERT_TRUE(events->waitForEvents(1));
    manager.asyncInviteFamilyWithPhone("13900000000");
    ASSERT_TRUE(events->waitForEvents(2));
    manager.beRejected();
    ASSERT_TRUE(events->waitForEvents(3));
    EXPECT_EQ(events->events(), (std::vector<std::string> { "invited 'ok'", "invited ''", "rejected" }));
    // A rejection is announced but does not sign the parent out: the stored login keeps its
    // session key.
    EXPECT_EQ(DBManager::sharedInstance().loadLoginInfo()->sessionKey, kParentKey);
}

TEST_F(FamilyTest, CreatedChildBecomesPartOfTheStoredAndHeldAccount)
{
    // The create reply is a whole set of relation data, not just the new child, so child 9 is
    // appended to the usual children before it is sent.
    json reply = parentRelationData(kParentKey, 0);
    reply["children"].push_back({ { "id", 9 }, { "displayName", "小红" } });
    backend.on("PUT", "/api/rest/v1/relation/child/create", ScriptedReply::json(reply));
    UpdateChildRequest request;
    request.displayName = "小红";
    request.createBy = "MOTHER";

    std::shared_ptr<UserLoginResult> result;
    // The second argument here is an optional session key. In the update call the argument in the
    // same place is the picture.
    manager.asyncCreateBabyWithUpdateChildRequst(request, std::nullopt, [&](auto created, CMErrorPtr) { result = created; });
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(heldChildIds(), (std::vector<int64_t> { 7, 8, 9 }));
    EXPECT_EQ(storedChildIds(), (std::vector<int64_t> { 7, 8, 9 }));
    EXPECT_EQ(backend.lastRequest().jsonBody().value("createBy", ""), "MOTHER");
}

// Both calls return an object although the replies name nobody, so success of the call must not be
// taken as permission to overwrite the account.
TEST_F(FamilyTest, ChildRepliesThatNameNoAccountOrChildLeaveTheStoredAccountAlone)
{
    backend.on("PUT", "/api/rest/v1/relation/child/create", ScriptedReply::json({ { "children", json::array() } }));
    backend.on("POST", "/api/rest/v1/relation/child/update", ScriptedReply::json(json::object()));
    EXPECT_TRUE(manager.createBabyWithUpdateChildRequst(UpdateChildRequest {}, std::nullopt, nullptr));
    EXPECT_TRUE(manager.postUpdateChildRequst(UpdateChildRequest {}, std::nullopt, nullptr));
    // The replies hold no session key. Copying that gap into the account would leave the manager
    // and the stored login without one.
    EXPECT_EQ(manager.getSessionKey(), kParentKey);
    EXPECT_EQ(DBManager::sharedInstance().loadLoginInfo()->sessionKey, kParentKey);
    EXPECT_EQ(storedChildIds(), (std::vector<int64_t> { 7, 8 }));
    EXPECT_EQ(heldChildIds(), (std::vector<int64_t> { 7, 8 }));
}

TEST_F(FamilyTest, UpdatedChildReplacesItsStoredCopyAndIsAnnouncedBeforeTheCompletion)
{
    backend.on("POST", "/api/rest/v1/relation/child/update",
               ScriptedReply::json({ { "id", 8 }, { "displayName", "新名字" }, { "classId", 12 } }));
    UpdateChildRequest request;
    request.childId = 8;
    request.displayName = "新名字";
    // Copies the event log at the moment the completion runs. Looking at the log after settle()
    // could not show which of the two came first.
    std::vector<std::string> eventsAtCompletion;
    std::shared_ptr<ClassChildModel> updated;
    manager.asyncPostUpdateChildRequst(request, std::string("PNG"), [&](auto child, CMErrorPtr) {
        updated = child;
        eventsAtCompletion = events->events();
    });
    settle();
    ASSERT_TRUE(updated);
    // The quotes hold the interests text, empty because this reply has none.
    EXPECT_EQ(eventsAtCompletion, (std::vector<std::string> { "child 8 ''" }));
    EXPECT_EQ(ClassChildModel::getClassChildModelWithChildId(8)->displayName, "新名字");
    // Child 8 is replaced in its place; adding the reply as a further child would give 7, 8, 8.
    EXPECT_EQ(heldChildIds(), (std::vector<int64_t> { 7, 8 }));
    auto sent = backend.lastRequest();
    // These part names begin with capitals, unlike childProfile in the registration, and the
    // comparison is exact.
    EXPECT_EQ(partNames(sent), (std::vector<std::string> { "ChildProfile", "Picture" }));
    EXPECT_EQ(json::parse(partNamed(sent, "ChildProfile")->content).value("id", 0), 8);
}

// The same delete is refused with 403 and then accepted with an empty success, so the account can
// be compared after each answer.
TEST_F(FamilyTest, DeletedChildLeavesTheAccountOnlyWhenTheServerAgrees)
{
    backend.on("DELETE", "/api/rest/v1/child/delete/8", ScriptedReply::error(403, 2010, "不能删除"));
    backend.on("DELETE", "/api/rest/v1/child/delete/8", ScriptedReply::noContent());
    CMErrorPtr error;
    EXPECT_FALSE(manager.deleteBabyWithChildId(8, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorInfo, "不能删除");
    // A refused delete must leave the child in place; removing it before the reply came would show
    // up here.
    EXPECT_EQ(heldChildIds(), (std::vector<int64_t> { 7, 8 }));

    bool deleted = false;
    manager.asyncDeleteBabyWithChildId(8, [&](bool success, CMErrorPtr) { deleted = success; });
    settle();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(heldChildIds(), (std::vector<int64_t> { 7 }));
    EXPECT_EQ(storedChildIds(), (std::vector<int64_t> { 7 }));
}

// Brings child 7 to known values, then pushes profiles that match, name an unknown child, hold
// nothing, or differ in one field.
TEST_F(FamilyTest, PushedProfileChangesTheChildOnlyWhenSomethingDiffers)
{
    // Works on a copy, so the edits below do not touch the object that was handed out before they
    // are stored.
    auto child = std::make_shared<ClassChildModel>(*ClassChildModel::getClassChildModelWithChildId(7));
    child->displayName = "小明";
    child->picture = "p.jpg";
    child->recordCover = "c.jpg";
    child->birthday = 1000;
    child->gender = 1;
    DBManager::sharedInstance().updateLoginResultInfoWithClassChildModel(child);
    // Loaded after the update, so the held account starts with the same values as the stored one.
    // In the reverse order the first push would be compared with old values.
    manager.setCurrentAccount(DBManager::sharedInstance().loadAccountInfo());

    json same { { "id", 7 },       { "displayName", "小明" }, { "birthday", 1000 }, { "gender", 1 },
                { "picture", "p.jpg" }, { "recordCover", "c.jpg" }, { "interesting", "画画" } };
    json unknownChild = same;
    unknownChild["id"] = 99;
    // Differs from the matching profile in the birthday alone, 2000 against the stored 1000. The
    // name does not matter: the later value is taken over as a change.
    json olderBirthday = same;
    olderBirthday["birthday"] = 2000;

    // False means nothing was changed: the profile matches, child 99 is not in the account, or the
    // JSON value is null.
    EXPECT_FALSE(manager.updateChildProfileWithDic(same));
    EXPECT_FALSE(manager.updateChildProfileWithDic(unknownChild));
    EXPECT_FALSE(manager.updateChildProfileWithDic(nullptr));

    manager.asyncUpdateChildProfileWithDic(same);
    // Gives the matching push time to finish, so an event wrongly raised by it would stand first
    // in the list below.
    settle();
    manager.asyncUpdateChildProfileWithDic(olderBirthday);
    ASSERT_TRUE(events->waitForEvents(1));
    settle();
    EXPECT_EQ(events->events(), (std::vector<std::string> { "child 7 '画画'" }));
    EXPECT_EQ(ClassChildModel::getClassChildModelWithChildId(7)->birthday, 2000);
    EXPECT_EQ(DBManager::sharedInstance().loadAccountInfo()->children[0]->birthday, 2000);

    // Built on the profile that was just stored, so the missing cover, "c.jpg" against "", is the
    // one difference left to find.
    json withoutCover = olderBirthday;
    withoutCover.erase("recordCover");
    auto changed = manager.isSaveUpdateChildProfile(withoutCover);
    ASSERT_TRUE(changed) << "a text the push lacks counts as a change";
    EXPECT_EQ(changed->recordCover, "");
}

}
}
