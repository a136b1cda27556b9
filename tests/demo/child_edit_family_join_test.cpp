// The demo's answers to a parent editing a child (with or without a new
// picture) and to an invited family member activating an account, as the
// facade asks them.
#include "demo_area_test_support.h"

#include "service/cloud_manager.h"
#include "service/cm_error.h"
#include "service/http_util.h"

#include "core/model/class_child_model.h"
#include "core/model/member_records.h"

#include "platform/media/image.h"
#include "platform/media/image_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace sprout {
namespace {

constexpr const char* kFamilyDemoParent = "13900000001";  // 张伟, father of child 301
constexpr const char* kFamilyDemoPassword = "sprout2026";
constexpr int64_t kFamilyDemoChild = 301;
constexpr int64_t kFamilyDemoOtherChild = 303;             // 陈浩, another parent's
constexpr const char* kFamilyDemoMember = "13900000011";  // invited by 张伟

// The temporary number of 张伟's invitation, as the demo shows it with its
// accounts at start ("临时编号 <number>"); 0 when it shows none.
int64_t familyDemoInvitation(const DemoBackend& demo)
{
    // An account whose password text lacks the label is passed over, so once the invitation is no
    // longer shown the loop finds nothing and the result is 0.
    for (const auto& account : demo.accounts()) {
        const std::string prefix = "临时编号 ";
        // Both starts_with and size() count bytes, so substr cuts exactly the UTF-8 label: four
        // characters of three bytes and a space, 13 bytes. std::stoll throws if no digits follow
        // the label.
        if (account.account == kFamilyDemoMember && account.password.starts_with(prefix))
            return std::stoll(account.password.substr(prefix.size()));
    }
    return 0;
}

// Encodes an image of one flat colour and returns its bytes as a string, the form the manager's
// picture argument takes. A failed encoding gives an empty string, which a caller can check before
// sending it.
std::string familyDemoJpeg(int width, int height)
{
    auto bytes = platform::encodeJpeg(platform::Image::filled(width, height, platform::PixelFormat::Rgb8, { 30, 140, 200, 255 }), 0.75);
    // Copying by iterator range keeps the zero bytes inside a JPEG; building the string from a
    // bare char pointer would stop at the first one.
    return bytes ? std::string(bytes.value().begin(), bytes.value().end()) : std::string();
}

// Fills in an edit that the demo accepts for the parent's own child, so a test can spoil or drop
// one field and know that field caused the outcome.
UpdateChildRequest familyDemoEdit(int64_t childId, std::string name)
{
    UpdateChildRequest request;
    request.childId = childId;
    request.displayName = std::move(name);
    // The picture test compares the birthday listed at sign-in with this same number, so the two
    // change together.
    request.birthday = 1'641'081'600'000;
    request.gender = 1;
    // Differs on purpose from the list the demo starts with, so a test can tell interests that
    // were set from interests that were kept.
    request.interesting = "画画,唱歌";
    request.createBy = "FATHER";
    return request;
}

class FamilyDemoAreaTest : public DemoAreaTest {
protected:
    // The child of that id as the account's latest answer lists it.
    std::shared_ptr<ClassChildModel> childAfterSignIn(const std::string& phone, const std::string& password, int64_t childId)
    {
        // Signing in again reads the child from the server's stored state, not from the reply to
        // the edit being checked.
        auto response = signIn(phone, password);
        // A refused sign-in and a child missing from the list both come back as null, so callers
        // assert on the result before reading it.
        if (!response || !response->userLoginResult)
            return nullptr;
        for (const auto& child : response->userLoginResult->children)
            if (child && child->childId == childId)
                return child;
        return nullptr;
    }
};

}

TEST_F(FamilyDemoAreaTest, AnEditKeepsThePictureUnlessANewOneIsSentAndTheNextSignInShowsIt)
{
    ASSERT_TRUE(signIn(kFamilyDemoParent, kFamilyDemoPassword));
    CMErrorPtr error;

    // std::nullopt sends no picture part at all. The name has one character more than the later
    // edits use, so each reply can be matched to its own edit.
    auto edited = manager.postUpdateChildRequst(familyDemoEdit(kFamilyDemoChild, "张小明明"), std::nullopt, &error);
    ASSERT_TRUE(edited) << (error ? error->errorInfo : "");
    EXPECT_EQ(edited->childId, kFamilyDemoChild);
    EXPECT_EQ(edited->displayName, "张小明明");
    EXPECT_EQ(edited->classId, 101) << "an edit leaves the class alone";
    EXPECT_TRUE(edited->picture.empty()) << "no picture part: the picture stays as it was";

    const std::string jpeg = familyDemoJpeg(64, 64);
    // An empty string is still a present optional, so without this check a failed encoding would
    // be sent as a picture.
    ASSERT_FALSE(jpeg.empty());
    edited = manager.postUpdateChildRequst(familyDemoEdit(kFamilyDemoChild, "张小明"), jpeg, &error);
    ASSERT_TRUE(edited) << (error ? error->errorInfo : "");
    ASSERT_TRUE(edited->picture.starts_with("/demo/files/")) << edited->picture;
    // The picture is served back as sent, as from the image host (which
    // ignores a size asked for after "@!").
    int32_t status = 0;
    // The picture comes back as a path starting with a slash, so the base address goes in front of
    // it to make a full one.
    HttpResult served = HttpUtil::httpGet(demo->baseUrl() + edited->picture + "@!200x200", {}, nullptr, &status);
    EXPECT_EQ(status, 200);
    // The body may be held as bytes or as text, and either is compared whole. A reply with neither
    // becomes an empty string, which cannot equal the JPEG checked above.
    EXPECT_EQ(served.isBytes() ? served.bytes() : served.responseString().value_or(""), jpeg);

    // A later edit without a picture keeps the new one.
    edited = manager.postUpdateChildRequst(familyDemoEdit(kFamilyDemoChild, "张小明"), std::nullopt, &error);
    ASSERT_TRUE(edited);
    const std::string kept = edited->picture;
    EXPECT_TRUE(kept.starts_with("/demo/files/"));

    auto listed = childAfterSignIn(kFamilyDemoParent, kFamilyDemoPassword, kFamilyDemoChild);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->displayName, "张小明");
    EXPECT_EQ(listed->birthday, 1'641'081'600'000);
    // Ties the sign-in's list to the reply of the last edit, the one sent without a picture.
    EXPECT_EQ(listed->picture, kept);
}

// The Me tab's child form does not show the interests and leaves them out
// of its edit; the child form of the sign-in sends the ones it holds.
TEST_F(FamilyDemoAreaTest, AnEditWithoutInterestsKeepsThemAndOneWithInterestsSetsThem)
{
    ASSERT_TRUE(signIn(kFamilyDemoParent, kFamilyDemoPassword));
    CMErrorPtr error;
    UpdateChildRequest withoutInterests = familyDemoEdit(kFamilyDemoChild, "张小明");
    // An absent value is not the same as an empty one: leaving the field out asks the demo to keep
    // what it has.
    withoutInterests.interesting.reset();
    ASSERT_TRUE(manager.postUpdateChildRequst(withoutInterests, std::nullopt, &error)) << (error ? error->errorInfo : "");
    auto kept = manager.getChildDetailModelByChildId(kFamilyDemoChild, &error);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->interesting, "绘画,唱歌,看书,足球");

    ASSERT_TRUE(manager.postUpdateChildRequst(familyDemoEdit(kFamilyDemoChild, "张小明"), std::nullopt, &error));
    auto set = manager.getChildDetailModelByChildId(kFamilyDemoChild, &error);
    ASSERT_TRUE(set);
    // The sent list replaces the old one whole: four interests before, two after, with nothing
    // merged.
    EXPECT_EQ(set->interesting, "画画,唱歌");
}

TEST_F(FamilyDemoAreaTest, ARefusedEditSaysWhyAndChangesNothing)
{
    ASSERT_TRUE(signIn(kFamilyDemoParent, kFamilyDemoPassword));
    struct Case {
        const char* what;
        UpdateChildRequest request;
        std::optional<std::string> picture;
        const char* reason;
    };
    UpdateChildRequest noBirthday = familyDemoEdit(kFamilyDemoChild, "改名");
    noBirthday.birthday = 0;
    // Each row breaks one rule and is otherwise a good edit, so the expected reason can only come
    // from that rule.
    const Case cases[] = {
        { "another parent's child", familyDemoEdit(kFamilyDemoOtherChild, "改名"), std::nullopt, "没有权限" },
        { "no name", familyDemoEdit(kFamilyDemoChild, ""), std::nullopt, "名字不能为空" },
        { "no birthday", noBirthday, std::nullopt, "生日不能为空" },
        { "a picture part that is no picture", familyDemoEdit(kFamilyDemoChild, "改名"), std::string("GIF89a not a jpeg"), "头像格式不正确" },
    };
    for (const auto& c : cases) {
        // A new error for each row keeps the reason of an earlier refusal from passing for this
        // one's.
        CMErrorPtr error;
        EXPECT_FALSE(manager.postUpdateChildRequst(c.request, c.picture, &error)) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->errorInfo, c.reason) << c.what;
    }
    // The last row has a good name and only a bad picture, so finding the old name here shows that
    // a refused picture refuses the whole edit.
    auto listed = childAfterSignIn(kFamilyDemoParent, kFamilyDemoPassword, kFamilyDemoChild);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->displayName, "张小明");
    EXPECT_TRUE(listed->picture.empty());
}

// The child page shows the interests its editor kept; only the child's own
// family may change them.
TEST_F(FamilyDemoAreaTest, TheFamilyChangesTheInterestsTheChildPageShowsAndNoOneElseCan)
{
    ASSERT_TRUE(signIn(kFamilyDemoParent, kFamilyDemoPassword));
    CMErrorPtr error;
    auto before = manager.getChildDetailModelByChildId(kFamilyDemoChild, &error);
    ASSERT_TRUE(before) << (error ? error->errorInfo : "");
    EXPECT_EQ(before->interesting, "绘画,唱歌,看书,足球");
    ASSERT_TRUE(manager.postInterestingWithChildId(kFamilyDemoChild, "绘画,游泳", &error)) << (error ? error->errorInfo : "");
    EXPECT_FALSE(manager.postInterestingWithChildId(kFamilyDemoOtherChild, "绘画", &error)) << "another parent's child";
    auto after = manager.getChildDetailModelByChildId(kFamilyDemoChild, &error);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->interesting, "绘画,游泳");

    // From here the calls are made as the teacher, who may read the child's interests but not
    // change them.
    ASSERT_TRUE(signIn("13800000001", "sprout2026"));
    EXPECT_FALSE(manager.postInterestingWithChildId(kFamilyDemoChild, "足球", &error)) << "the class's teacher";
    ASSERT_TRUE(error);
    EXPECT_EQ(error->httpStatus, 403);
    auto seen = manager.getChildDetailModelByChildId(kFamilyDemoChild, &error);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->interesting, "绘画,游泳") << "a refused change keeps the family's";
    auto other = manager.getChildDetailModelByChildId(kFamilyDemoOtherChild, &error);
    ASSERT_TRUE(other);
    // The parent's refused attempt sent one interest for this child, and the empty text shows that
    // none of it was stored.
    EXPECT_EQ(other->interesting, "");
}

TEST_F(FamilyDemoAreaTest, AnInvitedMemberActivatesOnceAndThenSignsInAsAParentOfTheChildren)
{
    const int64_t kFamilyDemoTempUserId = familyDemoInvitation(*demo);
    // With 0 the rows below would be refused for an unknown number, not for the fault each one
    // names, and most would still show the expected 400.
    ASSERT_NE(kFamilyDemoTempUserId, 0);
    // The activation screen shows its own message for any refusal, so the
    // facade keeps no reason; each is refused, and none uses up the
    // invitation.
    struct Case {
        const char* what;
        // The name of spaces joins an ASCII space with the three-byte ideographic space U+3000, so
        // trimming ASCII spaces alone would leave something behind.
        const char* name;
        const char* password;
        int64_t tempUserId;
        // 400 for what the screen never sends; a name the person typed is
        // refused with a code whose reason the application shows.
        int64_t code = 400;
    };
    // Three rows use the real number and the bad picture below makes a fourth refusal. Five
    // refusals lock an invitation, as the next test shows, so one more attempt with the real
    // number here could make the activation that follows fail.
    const Case refusals[] = {
        { "no such invitation", "李梅", "secret12", 9999 },
        { "the number the demo once had", "李梅", "secret12", 7001 },
        { "five characters", "李梅", "12345", kFamilyDemoTempUserId },
        { "seventeen characters", "李梅", "12345678901234567", kFamilyDemoTempUserId },
        { "a name of spaces", " \xE3\x80\x80", "secret12", kFamilyDemoTempUserId, 7400 },
    };
    for (const auto& c : refusals) {
        CMErrorPtr error;
        EXPECT_FALSE(manager.joinFamilyWithUserDisplayName(c.name, c.password, std::nullopt, c.tempUserId, &error)) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->serviceStatus, c.code) << c.what;
    }
    {
        CMErrorPtr error;
        // Name, password and number are the ones a good request could carry, which leaves the
        // picture as the only ground for refusal.
        EXPECT_FALSE(manager.joinFamilyWithUserDisplayName("李梅", "secret12", std::string("not a picture"), kFamilyDemoTempUserId, &error))
            << "a picture part that is no picture";
    }

    // Sixteen characters is the longest the activation screen takes.
    CMErrorPtr error;
    ASSERT_TRUE(manager.joinFamilyWithUserDisplayName("李梅", "1234567890abcdef", familyDemoJpeg(200, 200), kFamilyDemoTempUserId, &error))
        << (error ? error->errorInfo : "");
    // Uses a different password from the activation, so the sign-in below with the first one also
    // shows that this refused request did not replace it.
    EXPECT_FALSE(manager.joinFamilyWithUserDisplayName("李梅", "secret12", std::nullopt, kFamilyDemoTempUserId, &error))
        << "an invitation is taken once";

    auto response = signIn(kFamilyDemoMember, "1234567890abcdef");
    ASSERT_TRUE(response && response->userLoginResult);
    // A missing profile is read as an empty name, so it fails the comparison instead of being
    // dereferenced.
    EXPECT_EQ(response->userLoginResult->userProfile ? response->userLoginResult->userProfile->displayName : "", "李梅");
    const auto& children = response->userLoginResult->children;
    EXPECT_TRUE(std::any_of(children.begin(), children.end(), [](const auto& child) { return child && child->childId == kFamilyDemoChild; }))
        << "the member is a parent of the inviter's children";
}

TEST_F(FamilyDemoAreaTest, TheInvitationNumberCannotBeGuessedAndFiveRefusalsLockIt)
{
    const int64_t number = familyDemoInvitation(*demo);
    // The bound is the smallest number of twelve digits; the helper's 0 for no invitation fails
    // here too.
    EXPECT_GE(number, 100'000'000'000) << "twelve digits, not a small counting number";
    std::string error;
    auto other = DemoBackend::start(DemoBackend::defaultFixture(), &error);
    ASSERT_TRUE(other) << error;
    EXPECT_NE(familyDemoInvitation(*other), number) << "drawn afresh each run";
    // The second demo was needed only for its number and is released before the tries against the
    // first one begin.
    other.reset();

    // Each try has the right number and a password of five characters, one of the lengths refused
    // in the test above, so the refusals count against this invitation.
    for (int i = 0; i < 5; ++i) {
        CMErrorPtr refused;
        EXPECT_FALSE(manager.joinFamilyWithUserDisplayName("李梅", "12345", std::nullopt, number, &refused)) << "try " << i;
    }
    CMErrorPtr locked;
    // The password's eight characters lie between the refused five and the accepted sixteen, so
    // only the lock can refuse this request.
    EXPECT_FALSE(manager.joinFamilyWithUserDisplayName("李梅", "secret12", std::nullopt, number, &locked))
        << "locked: even the right request is refused now";
    ASSERT_TRUE(locked);
    // The code is the same 400 an unknown number gets, so the reply does not tell a locked
    // invitation from a wrong one.
    EXPECT_EQ(locked->serviceStatus, 400);
    auto response = signIn(kFamilyDemoMember, "secret12");
    // Signs in with the password of the locked request, the only one sent that could have
    // activated the account.
    EXPECT_FALSE(response && response->userLoginResult && response->userLoginResult->userProfile) << "no account was activated";
}

}
