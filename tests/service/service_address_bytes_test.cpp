// Representative addresses of every area of the facade, byte for byte as
// they go on the wire (signature aside), for one session key that needs
// encoding. The service reads these addresses as they stand, so building
// them differently must not change a byte.
#include "service/service_test_support.h"

#include "core/model/account_info.h"
#include "core/model/class_moment_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Encoded once: "K%2By%2F1%3D%20%E5%AD%90".
constexpr const char* kPinnedSessionKey = "K+y/1= 子";

// One row of the table: a call on the facade and the address it must produce. The call is stored
// as a function rather than made while the table is built, so the loop can clear the recorded
// requests first and read the result straight after. The target has no scheme or host, because it
// is compared with the request target the fake back end recorded. The area only labels a failure.
struct PinnedAddress {
    const char* area;
    std::function<void(CloudManager&)> call;
    const char* target;  // path and query as sent, before "&sign="
};

// Signs one account in on the shared CloudManager and reads back what the fake back end received.
// The manager is a process-wide singleton while the back end belongs to the fixture, so whatever a
// test leaves in the manager has to be undone before the fixture goes.
class ServiceAddressBytesTest : public ServiceTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it makes the fake back end the API host, and each call in
        // the table depends on that.
        ServiceTest::SetUp();
        // Signatures play no part in this test, as firstTarget() cuts them off before comparing,
        // so the back end is told not to insist on them.
        backend.setRejectUnsigned(false);
        // Rows that pass no key of their own expect this one in encoded form. Rows that pass
        // "OTHER KEY" or "OTHER/KEY&x=1" expect that key instead, which shows that an explicit key
        // wins over the held one. The two verification code rows expect no key at all, even though
        // an account is signed in.
        manager.setCurrentAccount(signedInAccount(kPinnedSessionKey, 42));
    }
    void TearDown() override
    {
        // Background work started by the calls has to finish while the account is still held and
        // the back end still exists; the back end is destroyed with the fixture, after this
        // method. If the wait times out, the assertion records a failure and leaves only settle(),
        // so the account below is still cleared.
        settle();
        // The manager outlives the fixture. Without this, a later test in the same process would
        // start with user 42 signed in and find that key in its addresses.
        manager.setCurrentAccount(nullptr);
    }

    // The first request's target without its signature.
    std::string firstTarget() const
    {
        // Only the first request counts. Unlike expectWire(), this does not require that exactly
        // one was sent, so a call may send more without failing its row.
        auto requests = backend.requests();
        // Calling front() on an empty list is undefined. The marker matches no expected target, so
        // the row fails with a readable text and the loop goes on to the next one.
        if (requests.empty())
            return "(nothing sent)";
        std::string target = requests.front().target;
        // Searching from the end relies on the signature being the last parameter, since
        // everything from there on is dropped.
        auto sign = target.rfind("sign=");
        // The separator in front goes too, be it "&" or "?": in "/a?x=1&sign=ab" the match is at
        // 7, and erasing from 6 leaves "/a?x=1". A match at 0 has nothing before it, and 0 - 1
        // would wrap around to a position past the end, for which erase() throws. A target with no
        // signature is returned whole.
        if (sign != std::string::npos && sign > 0)
            target.erase(sign - 1);
        return target;
    }

    CloudManager& manager = CloudManager::sharedInstance();
};

// The expected texts keep each endpoint's own form, so do not tidy them: "/31/?" and "class?&" are
// intended, and the focus and chat rows have parameters after the session key. Text is encoded
// once, so "a&b" becomes "a%26b". The kindergarten keywords also lose the white space around them:
// "\t阳光" and " 阳光\t" both go out as "%E9%98%B3%E5%85%89". Methods and bodies are not compared, so
// arguments that do not show in the address, such as the passwords, are not covered here. To add
// an endpoint, add a row.
TEST_F(ServiceAddressBytesTest, EachAreaSendsItsAddressesByteForByte)
{
    // Only the address each call sends is looked at; flags are left aside.
    const std::vector<PinnedAddress> cases {
        { "topics", [](CloudManager& m) { m.requestGetTopicHomePageByGroupId(3, kTopicOrderUpdate); },
          "/api/rest/v3/topic/group/index/3?order=POST_UPDATE&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "topics, report", [](CloudManager& m) { (void)m.reportTopicPostAndChildShowReplyWithReplyId("child show", 8); },
          "/api/rest/v4/report/child%20show/8?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "topic circle", [](CloudManager& m) { m.getTopicCirclePostListWithMenuId(4, 20, 2, nullptr); },
          "/api/rest/topic/v40/menu/4/posts?offset=20&postType=2&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "topic circle, search", [](CloudManager& m) { m.getTopicSearchWithKeyword("公园 & 博物馆", 3, nullptr); },
          "/api/rest/topic/v40/search?groupId=3&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "login with a key", [](CloudManager& m) { m.userLoginWithSessionKey("OTHER KEY", nullptr); },
          "/api/rest/v1/relation/syncdata?updateTime=0&sessionKey=OTHER%20KEY" },
        { "inbox, older", [](CloudManager& m) { m.requestGetMyMessage(9, "book notice", std::string("a&b")); },
          "/api/rest/v4/user/message/list/book%20notice/9?category=a%26b&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "inbox, delete", [](CloudManager& m) { (void)m.deleteMessageById(9); },
          "/api/rest/v4/user/message/delete/9?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "focus", [](CloudManager& m) { m.requestGetMyFocusFriend(31, 1700000000123, 1700000000999, nullptr); },
          "/api/rest/v4/user/attention/31/?sessionKey=K%2By%2F1%3D%20%E5%AD%90&minDataTime=1700000000123&updateTime=1700000000999" },
        { "focus, follow", [](CloudManager& m) { (void)m.putAddFocusByattentionUserId(31, nullptr); },
          "/api/rest/v4/user/attention/join/31?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "kindergarten", [](CloudManager& m) { m.requestGetClassOfKindergarten(900); },
          "/api/rest/v2/school/900/class?&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "kindergarten, search", [](CloudManager& m) { m.requestGetKindergarten("\t阳光", std::string("上海")); },
          "/api/rest/v2/school/query?keyword=%E9%98%B3%E5%85%89&city=%E4%B8%8A%E6%B5%B7&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "shows", [](CloudManager& m) { m.requestGetChildShow(0, kChildShowTypeSchool, "画画", true); },
          "/api/rest/v3/child/show/fetch?schoolId=0&label=%E7%94%BB%E7%94%BB&recommend=true&recordTime=0&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "shows, flowers", [](CloudManager& m) { m.flowersWithRecordId(31); },
          "/api/rest/v2/child/show/flowers/31?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "discover", [](CloudManager& m) { m.requestGetKindergartenWithCityAndKeyWord("a&b", "x=1&offset=9", 3); },
          "/api/rest/school/351/search/keyword?city=a%26b&keyword=x%3D1%26offset%3D9&offset=3&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "members", [](CloudManager& m) { m.getSchoolClassTeacherMembers("OTHER/KEY&x=1", nullptr); },
          "/api/rest/v1/relation/school/members?sessionKey=OTHER%2FKEY%26x%3D1" },
        { "members, class", [](CloudManager& m) { m.getClassGroupMembersListByClassId(5, nullptr); },
          "/api/rest/v1/relation/chat/members/5?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "register, password", [](CloudManager& m) { (void)m.changePasswordOldPasswordAccountError("new", "old", "138", nullptr); },
          "/api/rest/v1/user/password?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "family, merge", [](CloudManager& m) { (void)m.agreeOrRejectMerge(false, 31); },
          "/api/rest/v1/family/joinmerge?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "record upload, cover", [](CloudManager& m) { (void)m.postChildRecordCover("JPEGBYTES"); },
          "/api/rest/v1/child/recordcover/0?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "week", [](CloudManager& m) { m.requestGetSummaryListWithChildId(1700, 7, nullptr); },
          "/api/rest/v2/class/weeksummary/child/7/list?minWeekTime=1700&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "week, course contents", [](CloudManager& m) { m.getClassCourseContentsWithClassId(5, nullptr); },
          "/api/rest/class/course/351/5/contents?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "service chat, answer", [](CloudManager& m) { (void)m.invitedParentRespondWithSchoolId(8, 7, "同意 yes", nullptr); },
          "/api/rest/v4/teacher/invite/respond/8/7/%E5%90%8C%E6%84%8F%20yes?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "class change", [](CloudManager& m) { (void)m.changeClassWithFromClassId(3, 5, 7, nullptr); },
          "/api/rest/v3/school/class/3/change/7/5?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "book", [](CloudManager& m) { m.requestGetBookListByTitle("a b&c", 3, false, nullptr); },
          "/api/rest/v4/book/list?title=a%20b%26c&offset=3&audiobookOnly=false&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "book, reply like", [](CloudManager& m) { m.postLikeBookCommentByreplyId(61, nullptr); },
          "/api/rest/v4/book/reply/61/like?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "rewards", [](CloudManager& m) { m.requestGetBonusListWithMinDataId(8801); },
          "/api/rest/v3/user/bonus/list?minDataId=8801&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "child record", [](CloudManager& m) { m.getSupportOrCommentListWithChildId(7, 31, 900, 2, nullptr); },
          "/api/rest/v3/child/record/7/31/messages?type=2&minDataId=900&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "child record, share", [](CloudManager& m) { m.requestSharePublicKey(31); },
          "/api/rest/v1/share/baby_show/31/0?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "school archives", [](CloudManager& m) { m.getLastPartSchoolArchivesWithSchoolId(8, 31, nullptr); },
          "/api/rest/v3/school/8/archives?minDataId=31&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "school", [](CloudManager& m) { m.requestGetClassesWithSessionkey(std::string("OTHER KEY"), nullptr); },
          "/api/rest/v3/school/class/list?sessionKey=OTHER%20KEY" },
        { "school, held key", [](CloudManager& m) { m.requestGetClassesWithSessionkey(std::nullopt, nullptr); },
          "/api/rest/v3/school/class/list?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "teacher home", [](CloudManager& m) { m.getClassSimpleChildsWithClassId(7, nullptr); },
          "/api/rest/v1/relation/class/7/children?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "parent invites", [](CloudManager& m) { (void)m.reSendInviteWithInviteId(41, nullptr); },
          "/api/rest/v4/teacher/invite/resend/41?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "albums", [](CloudManager& m) { m.getClassAlbumSimplesDetailByMomentId(31, nullptr); },
          "/api/rest/class/album/351/31/detail?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "week task", [](CloudManager& m) { (void)m.weekTaskGetSettingContinueToUseWIthClassId(5, nullptr); },
          "/api/rest/v3/school/class/moment/5/course/settings?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "chat, key before the type", [](CloudManager& m) { m.sendChatMsg("hi", 1, 5, 0); },
          "/api/rest/v1/chat/send/1/5?sessionKey=K%2By%2F1%3D%20%E5%AD%90&type=0" },
        { "kindergarten, keyword around",
          [](CloudManager& m) { m.requestGetCircumKindergarten(kCircumSearchKeyword, Location {}, "", " 阳光\t", 2); },
          "/api/rest/school/351/search?latitude=0&longitude=0&keyword=%E9%98%B3%E5%85%89&city=&offset=2"
          "&sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "moments", [](CloudManager& m) { m.requestClassMomentDetailWithMomentId(31); },
          "/api/rest/v3/school/class/moment/31/detail?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "verification code, asked for", [](CloudManager& m) { (void)m.requestVerificationCodeWithPhoneNumber("13800000001", 1, nullptr); },
          "/api/rest/v1/verificationCode?action=resetpwd" },
        { "verification code, checked", [](CloudManager& m) { (void)m.verifyVerificationCode("12&34", "138 0000", 0, nullptr); },
          "/api/rest/v1/verificationCode?phone=138%200000&verificationCode=12%2634&action=register" },
        { "notice, announced once complete", [](CloudManager& m) { m.getClassMomentIdWithClassMomentProfile({}, kClassMomentNotice); },
          "/api/rest/v3/school/class/moment/0/create?sessionKey=K%2By%2F1%3D%20%E5%AD%90&notifyFinish=true" },
    };
    // The rows share one manager and one back end and run in table order. EXPECT_EQ does not stop
    // the loop, so a single run reports each address that differs.
    for (const PinnedAddress& c : cases) {
        // firstTarget() reads the front of the record, so without clearing it every row would be
        // compared with the address of the first.
        backend.clearRequests();
        // Nothing waits between the call and the comparison, so the request must have been
        // recorded by the time the call returns. A call that sends later, from a background task,
        // would need a wait here.
        c.call(manager);
        EXPECT_EQ(firstTarget(), c.target) << c.area;
    }
}

// A web address the service hands out, with the user's own code added as a
// query value it cannot break out of.
TEST(ServiceAddressText, TheRecommendationAddressEncodesTheCode)
{
    // The path has no query yet, so the code is joined with "?". Encoding turns its space, "&" and
    // "=" into "%20", "%26" and "%3D", which keeps "x=2" inside the value instead of making it a
    // parameter of its own. The function is static and needs neither an account nor a back end,
    // hence a plain TEST.
    EXPECT_EQ(CloudManager::shareAddress("http://web", "/app/recommend", "AB 1&x=2"), "http://web/app/recommend?recommend_code=AB%201%26x%3D2");
    // This path already carries a query, so the code is joined with "&"; a second "?" would become
    // part of the value of "from".
    EXPECT_EQ(CloudManager::shareAddress("http://web", "/app/recommend?from=app", "C"), "http://web/app/recommend?from=app&recommend_code=C");
}

}
}
