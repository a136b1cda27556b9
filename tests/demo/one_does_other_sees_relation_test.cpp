// A child or a class renamed by one person reaches another person's phone
// that stays signed in: the phone's next synchronisation, asked from the
// relation time it holds, brings the relation again with the new name
// rather than "nothing changed".
#include "demo_area_test_support.h"

#include "service/http_util.h"

#include "core/model/class_child_model.h"
#include "core/model/informations.h"
#include "core/store/db_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace sprout {
// Its own names: the build joins several test files into one unit.
namespace one_does_other_sees_relation {
namespace {

using nlohmann::json;

// Each row plays two people against one demo server. The reader signs in first, and the test
// copies the session key and relation time that sign-in left. The actor then signs in on the same
// manager and makes the rename. The closing request carries the reader's copied key and time, so
// it stands for a phone that never signed out.
constexpr const char* kPassword = "sprout2026";
constexpr const char* kTeacherPhone = "13800000001";
constexpr const char* kFatherPhone = "13900000001";

struct RenameCase {
    const char* name;
    const char* reader; // stays signed in on a phone
    const char* actor;
    // Runs while the actor is the one signed in, so a row may go through the manager or send its
    // own request with the manager's session key.
    std::function<void(DemoAreaTest&, CloudManager&, const std::string& baseUrl)> act;
    // The names the reader's relation lists afterwards (children and classes).
    std::function<std::vector<std::string>(const json& relation)> names;
    const char* expected;
};

void PrintTo(const RenameCase& row, std::ostream* out)
{
    *out << row.name;
}

// A relation without the list gives no names, and a child without a name gives an empty one, so
// either shows up as a failed comparison.
std::vector<std::string> childNames(const json& relation)
{
    std::vector<std::string> names;
    for (const auto& child : relation.value("children", json::array()))
        names.push_back(child.value("displayName", ""));
    return names;
}

std::vector<std::string> classNames(const json& relation)
{
    std::vector<std::string> names;
    for (const auto& cls : relation.value("classes", json::array()))
        names.push_back(cls.value("className", ""));
    return names;
}

const std::vector<RenameCase>& renameCases()
{
    // Built on the first call, so the rows are ready whenever the suite's instantiation asks for
    // them.
    static const std::vector<RenameCase> cases {
        { "AChildRenamedByItsFatherReachesTheTeacher", kTeacherPhone, kFatherPhone,
          [](DemoAreaTest&, CloudManager& manager, const std::string&) {
              UpdateChildRequest request;
              request.childId = 301;
              request.displayName = "张小明明";
              request.birthday = 1'641'081'600'000;
              request.gender = 1;
              request.createBy = "FATHER";
              CMErrorPtr error;
              // A failed ASSERT leaves only this lambda; the ASSERT_NO_FATAL_FAILURE around the
              // call is what stops the test.
              ASSERT_TRUE(manager.postUpdateChildRequst(request, std::nullopt, &error)) << (error ? error->errorInfo : "");
          },
          childNames, "张小明明" },
        { "AClassRenamedByThePrincipalReachesTheFather", kFatherPhone, kTeacherPhone,
          [](DemoAreaTest&, CloudManager& manager, const std::string& baseUrl) {
              int32_t status = 0;
              HttpUtil::httpPost(baseUrl + "/api/rest/v3/school/class/101/edit?sessionKey=" + manager.getSessionKey(), {},
                  json { { "className", "大一班（彩虹）" }, { "type", 3 }, { "status", 1 } }, &status);
              ASSERT_EQ(status, 200);
          },
          classNames, "大一班（彩虹）" },
    };
    return cases;
}

class OneDoesOtherSeesRelationTest : public DemoAreaTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(OneDoesOtherSeesRelationTest, TheOtherPhonesNextSynchronisationBringsTheNewName)
{
    const RenameCase& row = GetParam();
    ASSERT_TRUE(signIn(row.reader, kPassword));
    // Both values are copied now because the actor's sign-in below uses the same manager.
    const std::string readerKey = manager.getSessionKey();
    const int64_t held = DBManager::sharedInstance().getLongInformationItem(Time_UserRelative);
    ASSERT_GT(held, 0);

    ASSERT_TRUE(signIn(row.actor, kPassword));
    ASSERT_NO_FATAL_FAILURE(row.act(*this, manager, demo->baseUrl()));

    int32_t status = 0;
    // Sent directly, since the manager now holds the actor's session.
    HttpResult reply = HttpUtil::httpGet(
        demo->baseUrl() + "/api/rest/v1/relation/syncdata?updateTime=" + std::to_string(held) + "&sessionKey=" + readerKey, {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    const auto names = row.names(reply.json());
    // The new name may stand anywhere in the list, beside other children or classes.
    EXPECT_NE(std::find(names.begin(), names.end(), row.expected), names.end()) << ::testing::PrintToString(names);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(StayingSignedIn, OneDoesOtherSeesRelationTest, ::testing::ValuesIn(renameCases()),
    [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

}
}
}
