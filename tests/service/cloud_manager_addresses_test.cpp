// The service addresses: every builder's path on the configured hosts.
#include "service/cloud_manager_addresses.h"

#include "core/helpers/date_helper.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <chrono>

namespace sprout {
namespace {

// Checks the text of the service addresses by calling the real builders of CloudManagerAddresses
// and comparing whole strings, so scheme, host, port, path and query are pinned together. The
// subclass here replaces just the source of the session key, and the fixture writes test hosts
// into the process-wide settings before each test and resets them after it. A builder reads
// settings, key and clock when it is called, so a test has to arrange these first and build the
// address second. Builders without arguments on the API host go through one table, while those
// that use the web host, an argument, the session key or the time have tests of their own.
class Addresses : public CloudManagerAddresses {
public:
    // Public so that a test can assign it directly. It starts empty, and a change shows in the
    // next address built because the override below reads it on each call.
    std::string sessionKey;

protected:
    // The hook through which the base class obtains the key. It returns the raw value: escaping is
    // left to the builders, which is what the session key test relies on.
    std::string addressSessionKey() const override { return sessionKey; }
};

// Gives each test a fresh address object and known hosts. GoogleTest constructs a new fixture for
// every test, so a session key set in one test does not reach the next.
class AddressTest : public ::testing::Test {
protected:
    // Sets the two hosts and no port, so the tests that leave the port alone also pin its default,
    // 80.
    void SetUp() override
    {
        // The two hosts differ so that a builder which picks the wrong one fails on the host name,
        // even if its path is right.
        platform::Settings::shared().set("apiHost", "api.test");
        platform::Settings::shared().set("webHost", "web.test");
    }
    // The settings are one shared object that outlives the fixture. Without the reset, test hosts,
    // and the port changed by the settings test, would stay in force for whatever runs next in the
    // process.
    void TearDown() override { platform::Settings::shared().reset(); }

    Addresses addresses;
};

using Builder = std::string (CloudManagerAddresses::*)() const;

// One row of the path table. The member pointer lets a single loop call many differently named
// methods, as long as each is const, takes no argument and returns a std::string.
struct PathCase {
    // Printed when the comparison fails. A member pointer has no readable form, and several rows
    // share a path, so the name is what identifies the row.
    const char* name;
    Builder builder;
    // The part after host and port, starting with a slash; the loop puts the common prefix in
    // front of it.
    const char* path;
};

// Walks a table of builders that take no argument and use the API host. A new builder of that kind
// needs a row here, since nothing finds it automatically.
TEST_F(AddressTest, EveryBuilderGivesItsPathOnTheApiHostAndPort)
{
    // Some rows intentionally expect the same path: uriClassMoment, uriCreateClassCourse,
    // uriGetClassCourse and uriCreateWeekTask all give /api/rest/v3/school/class/moment. The
    // version is not uniform either: uriTopicV40 has it after the topic segment, and
    // uriSearchCircumKindergarten has none. Copy the exact path when adding a row instead of
    // deriving it from the method name.
    const std::vector<PathCase> cases {
        { "usriBaseAPI_URL", &CloudManagerAddresses::usriBaseAPI_URL, "/api/rest" },
        { "uriBase", &CloudManagerAddresses::uriBase, "/api/rest/v1" },
        { "uriBaseV2", &CloudManagerAddresses::uriBaseV2, "/api/rest/v2" },
        { "uriBaseV3", &CloudManagerAddresses::uriBaseV3, "/api/rest/v3" },
        { "uriBaseV4", &CloudManagerAddresses::uriBaseV4, "/api/rest/v4" },
        { "uriTopicV40", &CloudManagerAddresses::uriTopicV40, "/api/rest/topic/v40" },
        { "uriUsers", &CloudManagerAddresses::uriUsers, "/api/rest/v1/users" },
        { "uriVerification", &CloudManagerAddresses::uriVerification, "/api/rest/v1/verificationCode" },
        { "uriLogin", &CloudManagerAddresses::uriLogin, "/api/rest/v1/login" },
        { "uriSyncLoginInfo", &CloudManagerAddresses::uriSyncLoginInfo, "/api/rest/v1/synclogininfo" },
        { "uriLogout", &CloudManagerAddresses::uriLogout, "/api/rest/v3/logout" },
        { "uriUserPassword", &CloudManagerAddresses::uriUserPassword, "/api/rest/v1/user/password" },
        { "uriUserDisplayName", &CloudManagerAddresses::uriUserDisplayName, "/api/rest/v1/user/displayname" },
        { "uriJoinFamily", &CloudManagerAddresses::uriJoinFamily, "/api/rest/v1/family/join" },
        { "uriUserPicture", &CloudManagerAddresses::uriUserPicture, "/api/rest/v1/user/picture" },
        { "uriRegistration", &CloudManagerAddresses::uriRegistration, "/api/rest/v1/register" },
        { "uriCreateFamily", &CloudManagerAddresses::uriCreateFamily, "/api/rest/v1/family/create" },
        { "uriEditFamily", &CloudManagerAddresses::uriEditFamily, "/api/rest/v1/family/edit" },
        { "uriJoinMerge", &CloudManagerAddresses::uriJoinMerge, "/api/rest/v1/family/joinmerge" },
        { "uriFeedBack", &CloudManagerAddresses::uriFeedBack, "/api/rest/v2/user/feedback" },
        { "uriCheckSyncData", &CloudManagerAddresses::uriCheckSyncData, "/api/rest/v4/checkdata" },
        { "uriSyncData", &CloudManagerAddresses::uriSyncData, "/api/rest/v4/syncdata" },
        { "uriChatMsgFetch", &CloudManagerAddresses::uriChatMsgFetch, "/api/rest/v1/chat/fetch/update" },
        { "uriChatMsgSend", &CloudManagerAddresses::uriChatMsgSend, "/api/rest/v1/chat/send" },
        { "uriChildRecordNew", &CloudManagerAddresses::uriChildRecordNew, "/api/rest/v3/child/record" },
        { "uriChildRecordFetchV2", &CloudManagerAddresses::uriChildRecordFetchV2, "/api/rest/v2/child/record/fetch" },
        { "uriChildRecordFetch", &CloudManagerAddresses::uriChildRecordFetch, "/api/rest/v3/child/record/fetch" },
        { "uriChildRecordSummaryFetch", &CloudManagerAddresses::uriChildRecordSummaryFetch, "/api/rest/v3/child/record/fetch/sum" },
        { "uriChildRecordDelete", &CloudManagerAddresses::uriChildRecordDelete, "/api/rest/v2/child/record/delete" },
        { "uriChildRecordEdit", &CloudManagerAddresses::uriChildRecordEdit, "/api/rest/v2/child/record/edit" },
        { "uriTeacherTodayChildRecord", &CloudManagerAddresses::uriTeacherTodayChildRecord, "/api/rest/v2/child/record/teacher" },
        { "uriFamilyChildRecord", &CloudManagerAddresses::uriFamilyChildRecord, "/api/rest/v2/child/record/myfamily" },
        { "uriChildRecordGetSupportOrCommentList", &CloudManagerAddresses::uriChildRecordGetSupportOrCommentList, "/api/rest/v3/child/record" },
        { "uriRewardFetch", &CloudManagerAddresses::uriRewardFetch, "/api/rest/v2/currency" },
        { "uriAttendanceFetch", &CloudManagerAddresses::uriAttendanceFetch, "/api/rest/v2/child/check" },
        { "uriClassAttendanceFetch", &CloudManagerAddresses::uriClassAttendanceFetch, "/api/rest/v2/child/check/query/class" },
        { "uriChildAttendanceFetch", &CloudManagerAddresses::uriChildAttendanceFetch, "/api/rest/v2/child/check/query/child" },
        { "uriChildShowFetch", &CloudManagerAddresses::uriChildShowFetch, "/api/rest/v2/child/show/fetch" },
        { "uriChildShowFetchV3", &CloudManagerAddresses::uriChildShowFetchV3, "/api/rest/v3/child/show/fetch" },
        { "uriTopicCircleFetch", &CloudManagerAddresses::uriTopicCircleFetch, "/api/rest/v3/topic/group" },
        { "uriTopicPost", &CloudManagerAddresses::uriTopicPost, "/api/rest/v3/topic/post" },
        { "uriGetRecordLabel", &CloudManagerAddresses::uriGetRecordLabel, "/api/rest/v3/child/record/label" },
        { "uriChildRecordCover", &CloudManagerAddresses::uriChildRecordCover, "/api/rest/v1/child/recordcover" },
        { "uriChildRecordPost", &CloudManagerAddresses::uriChildRecordPost, "/api/rest/v2/child/record/create" },
        { "uriChildRecordPictureUpload", &CloudManagerAddresses::uriChildRecordPictureUpload, "/api/rest/v3/child/record/create/picture" },
        { "uriChildRecordPostByTeacher", &CloudManagerAddresses::uriChildRecordPostByTeacher, "/api/rest/v2/child/record/byteacher" },
        { "uriChildProfilePost", &CloudManagerAddresses::uriChildProfilePost, "/api/rest/v1/child" },
        { "uriChildProfileInterestingPost", &CloudManagerAddresses::uriChildProfileInterestingPost, "/api/rest/v1/child/interesting" },
        { "uriDeleteBaby", &CloudManagerAddresses::uriDeleteBaby, "/api/rest/v1/child/delete" },
        { "uriFlowers", &CloudManagerAddresses::uriFlowers, "/api/rest/v2/child/show/flowers" },
        { "uriClassMoment", &CloudManagerAddresses::uriClassMoment, "/api/rest/v3/school/class/moment" },
        { "uriClassMoment_New", &CloudManagerAddresses::uriClassMoment_New, "/api/rest/v4/school/class/notice" },
        { "uriWeekSummary", &CloudManagerAddresses::uriWeekSummary, "/api/rest/v2/class/weeksummary" },
        { "uriCreateClassCourse", &CloudManagerAddresses::uriCreateClassCourse, "/api/rest/v3/school/class/moment" },
        { "uriGetClassCourse", &CloudManagerAddresses::uriGetClassCourse, "/api/rest/v3/school/class/moment" },
        { "uriCreateWeekTask", &CloudManagerAddresses::uriCreateWeekTask, "/api/rest/v3/school/class/moment" },
        { "uriCreateWeekTaskSuccessNotice", &CloudManagerAddresses::uriCreateWeekTaskSuccessNotice, "/api/rest/v3/school/class/moment/notify_transfer_completed" },
        { "uriWeekTaskComment", &CloudManagerAddresses::uriWeekTaskComment, "/api/rest/v3/school/class/moment/reply" },
        { "uriSharedWeekTask", &CloudManagerAddresses::uriSharedWeekTask, "/api/rest/v1/share/class_course" },
        { "uriClassCourse", &CloudManagerAddresses::uriClassCourse, "/api/rest/v2/class/course" },
        { "uriSearchKindergarten", &CloudManagerAddresses::uriSearchKindergarten, "/api/rest/v2/school/query" },
        { "uriSearchCircumKindergarten", &CloudManagerAddresses::uriSearchCircumKindergarten, "/api/rest/school/351/search" },
        { "uriClassOfKindergarten", &CloudManagerAddresses::uriClassOfKindergarten, "/api/rest/v2/school" },
        { "uriJoinClass", &CloudManagerAddresses::uriJoinClass, "/api/rest/v2/class/join" },
        { "uriVisitSchool", &CloudManagerAddresses::uriVisitSchool, "/api/rest/v1/school/reserve" },
        { "uriAppconfig", &CloudManagerAddresses::uriAppconfig, "/api/rest/v4/app/config" },
        { "uriUserBonus", &CloudManagerAddresses::uriUserBonus, "/api/rest/v3/user/bonus" },
        { "uriPermissionConfig", &CloudManagerAddresses::uriPermissionConfig, "/api/rest/v2/permission" },
        { "uriSharedRecord", &CloudManagerAddresses::uriSharedRecord, "/api/rest/v1/share/baby_show" },
        { "uriRegistration_new", &CloudManagerAddresses::uriRegistration_new, "/api/rest/v4/user/register" },
        { "uriCreateBaby", &CloudManagerAddresses::uriCreateBaby, "/api/rest/v1/relation/child/create" },
        { "uriUpdateBabyMsg", &CloudManagerAddresses::uriUpdateBabyMsg, "/api/rest/v1/relation/child/update" },
        { "uriAlterBayMsg", &CloudManagerAddresses::uriAlterBayMsg, "/api/rest/v1/child" },
        { "uriChangeClass", &CloudManagerAddresses::uriChangeClass, "/api/rest/v3/school/class" },
        { "uriGetSchoolArchives", &CloudManagerAddresses::uriGetSchoolArchives, "/api/rest/v3/school/moment" },
        { "uriSetSchoolArchives", &CloudManagerAddresses::uriSetSchoolArchives, "/api/rest/v3/school/set" },
        { "uriCancelSchoolArchives", &CloudManagerAddresses::uriCancelSchoolArchives, "/api/rest/v3/school/cancel" },
        { "uriGetLastPartSchoolArchives", &CloudManagerAddresses::uriGetLastPartSchoolArchives, "/api/rest/v3/school" },
        { "uriGetSchoolDescription", &CloudManagerAddresses::uriGetSchoolDescription, "/api/rest/v3/school" },
        { "uriPostSchoolArchivesTitlePage", &CloudManagerAddresses::uriPostSchoolArchivesTitlePage, "/api/rest/v3/school/save" },
        { "uriPostSchoolArchivesDescription", &CloudManagerAddresses::uriPostSchoolArchivesDescription, "/api/rest/v3/school/save/description" },
        { "uriPostSchoolArchivesTextAndPic", &CloudManagerAddresses::uriPostSchoolArchivesTextAndPic, "/api/rest/v3/school/save/description" },
        { "uriEdtingKendergartenArchives", &CloudManagerAddresses::uriEdtingKendergartenArchives, "/api/rest/v3/school/edit" },
        { "uriSchoolArchivesJoinClass", &CloudManagerAddresses::uriSchoolArchivesJoinClass, "/api/rest/v3/school/class" },
        { "uriUpdataOnlineCustomService", &CloudManagerAddresses::uriUpdataOnlineCustomService, "/api/rest/v4/user/feedback/fetch/update" },
        { "uriGetFeedBackHistory", &CloudManagerAddresses::uriGetFeedBackHistory, "/api/rest/v4/user/feedback/fetch/old" },
        { "uriPutFeedBackMsg", &CloudManagerAddresses::uriPutFeedBackMsg, "/api/rest/v4/user/feedback/send" },
        { "uriGetTeacherListNotHaveClass", &CloudManagerAddresses::uriGetTeacherListNotHaveClass, "/api/rest/v3/school/teacher/noclass/list" },
        { "uriDeleteTeacherNotClass", &CloudManagerAddresses::uriDeleteTeacherNotClass, "/api/rest/v3/school/teacher/delete" },
        { "uriGetInviteParentList", &CloudManagerAddresses::uriGetInviteParentList, "/api/rest/v4/teacher/invite/list" },
        { "uriInviteParent", &CloudManagerAddresses::uriInviteParent, "/api/rest/v4/teacher/invite/add" },
        { "uriReSendInvite", &CloudManagerAddresses::uriReSendInvite, "/api/rest/v4/teacher/invite/resend" },
        { "uriCancelInvite", &CloudManagerAddresses::uriCancelInvite, "/api/rest/v4/teacher/invite/cancel" },
        { "uriCompleteInvite", &CloudManagerAddresses::uriCompleteInvite, "/api/rest/v4/teacher/invite/complete" },
        { "uriGetTeacherFirstPageTeacherIndex", &CloudManagerAddresses::uriGetTeacherFirstPageTeacherIndex, "/api/rest/v3/school/teacher/index" },
        { "uriChangeUserAccount", &CloudManagerAddresses::uriChangeUserAccount, "/api/rest/v1/user/account" },
        { "uriGetChangeUserAccountVeriCode", &CloudManagerAddresses::uriGetChangeUserAccountVeriCode, "/api/rest/v1/verificationCode" },
        { "uriTeacherAttendanceBase", &CloudManagerAddresses::uriTeacherAttendanceBase, "/api/rest/v1/teacher/check" },
        { "uriTeacherCheckDaily", &CloudManagerAddresses::uriTeacherCheckDaily, "/api/rest/v1/teacher/check/summary/today" },
        { "uriTeacherCheckSummary", &CloudManagerAddresses::uriTeacherCheckSummary, "/api/rest/v1/teacher/check/list/month" },
        { "uriThisMonthTeacherCheck", &CloudManagerAddresses::uriThisMonthTeacherCheck, "/api/rest/v1/teacher/check/list" },
        { "uriTeacherCheck", &CloudManagerAddresses::uriTeacherCheck, "/api/rest/v1/teacher/check/byteacher" },
        { "uriTeacherCheckRequest", &CloudManagerAddresses::uriTeacherCheckRequest, "/api/rest/v1/teacher/check/submit" },
        { "uriSchoolLocationRequest", &CloudManagerAddresses::uriSchoolLocationRequest, "/api/rest/v1/teacher/check/school/location" },
        { "uriGetThisWeekHealth", &CloudManagerAddresses::uriGetThisWeekHealth, "/api/rest/v1/school/healthy/thisweek" },
        { "uriGetLastWeekHealth", &CloudManagerAddresses::uriGetLastWeekHealth, "/api/rest/v1/school/healthy/lastweek" },
        { "uriTeacherCollect", &CloudManagerAddresses::uriTeacherCollect, "/api/rest/v1/teacher" },
        { "uriGetTeacherNews", &CloudManagerAddresses::uriGetTeacherNews, "/api/rest/v1/teacher/news" },
        { "uriGetTeacherTrain", &CloudManagerAddresses::uriGetTeacherTrain, "/api/rest/v1/teacher/train" },
        { "uriDeleteTeacherNewsReplay", &CloudManagerAddresses::uriDeleteTeacherNewsReplay, "/api/rest/v1/teacher/news/reply" },
        { "uriGetTrainOfMine", &CloudManagerAddresses::uriGetTrainOfMine, "/api/rest/v1/teacher/train/myorder" },
        { "uriTeacherNewsShare", &CloudManagerAddresses::uriTeacherNewsShare, "/api/rest/v1/share/news" },
        { "uriTeacherTrainShare", &CloudManagerAddresses::uriTeacherTrainShare, "/api/rest/v1/share/train" },
        { "uriTeacherCollectSearch", &CloudManagerAddresses::uriTeacherCollectSearch, "/api/rest/v1/teacher/search" },
        { "uriGetLaunchADImage", &CloudManagerAddresses::uriGetLaunchADImage, "/api/rest/v4/launchad" },
        { "uriLoginNew", &CloudManagerAddresses::uriLoginNew, "/api/rest/v4/login" },
        { "uriV1Relation", &CloudManagerAddresses::uriV1Relation, "/api/rest/v1/relation" },
        { "uriUserMessageSchoolInvite", &CloudManagerAddresses::uriUserMessageSchoolInvite, "/api/rest/v4/teacher/invite/respond" },
    };
    for (const PathCase& c : cases)
        EXPECT_EQ((addresses.*c.builder)(), std::string("http://api.test:80") + c.path) << c.name;
}

// Shows that host and port are looked up at the time of the call: the same address object follows
// two changes of the settings without being rebuilt.
TEST_F(AddressTest, HostsAndPortComeFromTheSettings)
{
    // Replaces the host that SetUp stored; the web host keeps its test value.
    platform::Settings::shared().set("apiHost", "127.0.0.1");
    // The port is stored as text, like the hosts, and goes into the address unchanged.
    platform::Settings::shared().set("apiPort", "8123");

    EXPECT_EQ(addresses.uriBaseV4(), "http://127.0.0.1:8123/api/rest/v4");
    // The API port must not leak into web addresses: with apiPort at 8123 the pay address still
    // has port 80 and the web host.
    EXPECT_EQ(addresses.uriBasePay(), "http://web.test:80/app/pay");

    // Drops the hosts from SetUp as well as the two values set above, so the next expectation sees
    // the built-in defaults. TearDown resets once more, which changes nothing.
    platform::Settings::shared().reset();
    // Pins the default host and port that apply when nothing is configured. Changing either
    // default has to be matched here.
    EXPECT_EQ(addresses.uriBaseV4(), "http://api.corvil.com:80/api/rest/v4");
}

// Covers the builders that take an argument. The number lands in the path, and where a session key
// is carried it is percent-encoded in the query.
TEST_F(AddressTest, WebAndSchoolAddressesCarryTheEncodedSessionKey)
{
    // Holds two characters that need escaping: a plus, which many servers decode as a space, and a
    // slash. Encoded, k+y/1 becomes k%2By%2F1. It must be set before the table, whose addresses
    // are built while the array is initialised.
    addresses.sessionKey = "k+y/1";
    // Each pair is the finished address and its expected text. The id sits in different places: as
    // a path segment in school/query/42, and inside the page name in detail_7.shtml. The two pay
    // addresses carry no session key; they end in & or ?, so a further parameter can be appended
    // directly, and the flag decides whether with_authenticate=app_native comes first.
    const std::pair<std::string, std::string> cases[] {
        { addresses.uriLoadSchoolDetail(42), "http://api.test:80/api/rest/v2/school/query/42?sessionKey=k%2By%2F1" },
        { addresses.uriTeacherConsultingWithNewsId(7), "http://web.test:80/app/teacher/news/detail_7.shtml?sessionKey=k%2By%2F1" },
        { addresses.uriGetTeacherTrainDetailUrl(8), "http://web.test:80/app/traincourse/detail_8.shtml?sessionKey=k%2By%2F1" },
        { addresses.uriGetTrainCompanyUrl(9), "http://web.test:80/app/traincourse/channel_9.shtml?sessionKey=k%2By%2F1" },
        { addresses.uriPayHaveNativeStr(true), "http://web.test:80/app/pay/child/bookvip.shtml?with_authenticate=app_native&" },
        { addresses.uriPayHaveNativeStr(false), "http://web.test:80/app/pay/child/bookvip.shtml?" },
    };
    // No label is needed here, since a failing comparison prints both addresses and these differ
    // from row to row.
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(address, expected);

    // Clearing the key after the table does not affect the pairs above, which already hold
    // finished strings.
    addresses.sessionKey.clear();
    // Without a key the parameter is still written, with nothing after the equals sign, so the
    // shape of the address does not depend on being signed in.
    EXPECT_EQ(addresses.uriLoadSchoolDetail(1), "http://api.test:80/api/rest/v2/school/query/1?sessionKey=");
}

// Freezes the clock at two instants one millisecond apart. The differing results show that the
// time is read anew on each call and is not cut down to whole seconds.
TEST_F(AddressTest, VersionAddressCarriesTheCurrentTimeInMilliseconds)
{
    // Turns a count of milliseconds into a Date, so the number given here can be compared directly
    // with the t parameter.
    auto at = [](int64_t ms) { return Date(std::chrono::milliseconds(ms)); };
    // The installed function holds a reference to the local helper above, so it may be called only
    // while this test is running.
    DateHelper::setNowFunction([&] { return at(1700000000123); });
    std::string first = addresses.uriVersion();
    // Just the last digit changes, from 123 to 124. Coarser rounding would make both addresses
    // equal and fail at least one expectation.
    DateHelper::setNowFunction([&] { return at(1700000000124); });
    std::string second = addresses.uriVersion();
    // Removes the fixed clock before the expectations. Left in place, it would refer to locals
    // that are gone once the test returns, and it would hold the time still for later tests.
    DateHelper::setNowFunction({});

    // Platform and user type are constant parts of this address; t is the one piece that varies
    // between the two calls.
    EXPECT_EQ(first, "http://api.test:80/api/rest/version?platform=ios&userType=1&t=1700000000123");
    EXPECT_EQ(second, "http://api.test:80/api/rest/version?platform=ios&userType=1&t=1700000000124");
}

}
}
