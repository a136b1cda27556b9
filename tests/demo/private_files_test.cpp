// The demo's private files (what people send in chats, children's
// pictures) as someone other than their audience meets them: the
// application fetches them as plain GETs, so an address that cannot be
// guessed is the permission, a request naming another user is refused, and
// no symbolic link leads out of the pictures folder.
#include "demo_area_test_support.h"

#include "service/cloud_manager.h"
#include "service/cm_error.h"
#include "service/http_util.h"

#include "core/helpers/my_helper.h"
#include "core/model/chat_records.h"
#include "core/model/class_child_model.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/media/image.h"
#include "platform/media/image_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace sprout {
namespace {

constexpr const char* kFilesDemoPassword = "sprout2026";
constexpr const char* kFilesDemoTeacher = "13800000001";      // 王丽, teaches 101 and 102
constexpr const char* kFilesDemoOtherTeacher = "13800000002"; // 李静, teaches 102 only
constexpr const char* kFilesDemoParent101 = "13900000001";    // 张伟, child 301 in 101
constexpr const char* kFilesDemoParent102 = "13900000003";    // 陈强, child 303 in 102

// The chat test compares the served bytes with this string, so it keeps the result of one call for
// both sides. A failed encode gives an empty string and raises no failure here.
std::string filesDemoJpeg()
{
    auto bytes = platform::encodeJpeg(platform::Image::filled(32, 32, platform::PixelFormat::Rgb8, { 200, 80, 40, 255 }), 0.8);
    return bytes ? std::string(bytes.value().begin(), bytes.value().end()) : std::string();
}

class PrivateFilesTest : public DemoAreaTest {
protected:
    // Signs in and gives the session the sign-in handed out.
    std::string sessionOf(const std::string& phone)
    {
        // The checks are non-fatal because this method returns a value. After a failed sign-in it
        // gives an empty string, which statusOf treats as no session at all, so later cases would
        // then ask a different question from the one they name.
        auto response = signIn(phone, kFilesDemoPassword);
        EXPECT_TRUE(response && response->userLoginResult) << phone;
        return response && response->userLoginResult ? response->userLoginResult->sessionKey : std::string();
    }

    // The status of a plain GET of the address, as the image loader makes
    // it, with "sessionKey" when one is given.
    int statusOf(const std::string& address, const std::string& sessionKey = {}, std::string* body = nullptr)
    {
        // The key goes in unescaped and behind a "?", so the address may carry a suffix such as
        // "@!scale-640" but no query of its own.
        std::string url = demo->baseUrl() + address + (sessionKey.empty() ? "" : "?sessionKey=" + sessionKey);
        // Zero matches none of the expected statuses, so a request that reports none fails its
        // case.
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpGet(url, {}, nullptr, &status);
        // The caller's string stays as it was unless the reply holds bytes.
        if (body && reply.isBytes())
            *body = reply.bytes();
        return status;
    }
};

TEST_F(PrivateFilesTest, AChatPictureGoesOnlyToThoseWhoSeeTheMessageUnderANameNobodyGuesses)
{
    // The order of the sign-ins matters: the manager sends as the person who signed in last, so
    // the teacher comes last and is the sender below. The parents' earlier sessions must outlive
    // the later sign-ins for their cases to hold.
    const std::string parent101 = sessionOf(kFilesDemoParent101);
    const std::string parent102 = sessionOf(kFilesDemoParent102);
    const std::string teacher = sessionOf(kFilesDemoTeacher);
    const std::string jpeg = filesDemoJpeg();
    ChatMsg picture;
    picture.contentType = 2;
    picture.receiverType = 1;
    picture.receiverId = 102;
    auto sent = manager.sendChatMessage(picture, jpeg);
    ASSERT_TRUE(sent);
    const std::string address = sent->content;
    // regex_match needs the whole address to fit, which also fixes the offsets used below:
    // "/demo/files/" fills positions 0 to 11, the 32 lowercase hex digits 12 to 43, and ".jpg" the
    // last four.
    EXPECT_TRUE(std::regex_match(address, std::regex("/demo/files/[0-9a-f]{32}\\.jpg"))) << address;

    struct Case {
        const char* who;
        std::string sessionKey;
        int status;
    };
    // Sending no key passes on the strength of the name, while a key that is sent must belong to
    // the audience. An unknown key is therefore refused with 403 and does not count as no key.
    const Case cases[] = {
        { "no session, as the image loader asks: the name is the permission", "", 200 },
        { "the sender", teacher, 200 },
        { "a parent of the class", parent102, 200 },
        { "a parent of another class", parent101, 403 },
        { "a session nobody holds", "not-a-session", 403 },
    };
    for (const auto& c : cases) {
        std::string body;
        // The scale suffix must still find the file, and the answer is expected to be the uploaded
        // bytes unchanged, not a smaller picture.
        EXPECT_EQ(statusOf(address + "@!scale-640", c.sessionKey, &body), c.status) << c.who;
        if (c.status == 200) {
            EXPECT_EQ(body, jpeg) << c.who;
        }
    }

    // Reads without the name: counting ids, a near miss, other spellings.
    std::string nearMiss = address;
    // Swaps the first digit for one that is sure to differ: '0' becomes '1', anything else becomes
    // '0'. The result is still a well-formed name, so the refusal comes from the name being
    // unknown and not from its shape.
    nearMiss[12] = nearMiss[12] == '0' ? '1' : '0';
    std::string upper = address;
    // Covers just the hex digits, leaving the folder and ".jpg" alone. The cast to unsigned char
    // is needed because toupper is undefined for negative char values.
    for (size_t i = 12; i < 44; ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    // These go out without a key, as the image loader asks, so the answer must be 404. The last
    // two are the real name without its ".jpg" and with a tail that is not a scale suffix.
    for (const std::string& guess : { std::string("/demo/files/1.jpg"), std::string("/demo/files/0.jpg"), nearMiss, upper,
             address.substr(0, address.size() - 4), address + "_thumb" })
        EXPECT_EQ(statusOf(guess), 404) << guess;
}

TEST_F(PrivateFilesTest, AChildsPictureGoesToItsGuardiansAndTheTeachersOfItsClass)
{
    // The parent signs in last, since the manager makes the edit below as the person signed in at
    // that moment.
    const std::string teacher = sessionOf(kFilesDemoTeacher);
    const std::string otherTeacher = sessionOf(kFilesDemoOtherTeacher);
    const std::string otherParent = sessionOf(kFilesDemoParent102);
    const std::string parent = sessionOf(kFilesDemoParent101);
    UpdateChildRequest edit;
    edit.childId = 301;
    edit.displayName = "张小明";
    edit.birthday = 1'641'081'600'000;
    edit.gender = 1;
    edit.createBy = "FATHER";
    CMErrorPtr error;
    auto child = manager.postUpdateChildRequst(edit, filesDemoJpeg(), &error);
    ASSERT_TRUE(child) << (error ? error->errorInfo : "");
    EXPECT_TRUE(std::regex_match(child->picture, std::regex("/demo/files/[0-9a-f]{32}\\.jpg"))) << child->picture;

    struct Case {
        const char* who;
        std::string sessionKey;
        int status;
    };
    // Child 301 is in class 101. The first teacher has that class and passes; the other teacher
    // and the other parent belong to 102 and get 403, although each holds a valid session.
    const Case cases[] = {
        { "the guardian", parent, 200 },
        { "a teacher of the child's class", teacher, 200 },
        { "a teacher of another class", otherTeacher, 403 },
        { "another class's parent", otherParent, 403 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusOf(child->picture, c.sessionKey), c.status) << c.who;
}

TEST_F(PrivateFilesTest, NoSymbolicLinkLeadsOutOfThePicturesFolder)
{
    // A copy of the demo's data whose pictures folder holds links.
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folder, and the
    // removal that follows clears what an earlier process with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("sprout-files-" + std::to_string(::getpid()));
    const fs::path source = DemoBackend::defaultFixture().parent_path();
    fs::remove_all(root);
    fs::create_directories(root / "demo" / "pictures");
    // Takes the SQL files of the top folder only; the pictures folder is built by hand so that its
    // contents are known exactly.
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.path().extension() == ".sql")
            fs::copy_file(entry.path(), root / "demo" / entry.path().filename());
    fs::copy_file(source / "pictures" / "moment-1.png", root / "demo" / "pictures" / "moment-1.png");
    ASSERT_TRUE(platform::writeFileAtomically(root / "secret.txt", "the data home's secrets"));
    fs::create_symlink(root / "secret.txt", root / "demo" / "pictures" / "absolute.png");
    // A relative link resolves from the folder it lies in: from root/demo/pictures, "../../"
    // climbs to root, where secret.txt lies outside the served folder.
    fs::create_symlink("../../secret.txt", root / "demo" / "pictures" / "relative.png");
    fs::create_symlink("/etc/passwd", root / "demo" / "pictures" / "system.png");
    // This link stays inside the folder and must still answer 200, so the rule is about where a
    // link leads, not about links as such.
    fs::create_symlink("moment-1.png", root / "demo" / "pictures" / "same-folder.png");

    std::string error;
    // A second backend over the copied data, separate from the fixture's own "demo".
    auto linked = DemoBackend::start(root / "demo" / "school.sql", &error);
    ASSERT_TRUE(linked) << error;
    struct Case {
        const char* name;
        int status;
    };
    const Case cases[] = {
        { "moment-1.png", 200 },
        { "same-folder.png", 200 },
        { "absolute.png", 404 },
        { "relative.png", 404 },
        { "system.png", 404 },
    };
    for (const auto& c : cases) {
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpGet(linked->baseUrl() + "/demo/pictures/" + c.name, {}, nullptr, &status);
        EXPECT_EQ(status, c.status) << c.name;
        // Looks at the content apart from the status: the text written to secret.txt contains this
        // word.
        if (reply.isBytes()) {
            EXPECT_EQ(reply.bytes().find("secret"), std::string::npos) << c.name;
        }
    }
    // The backend goes first, so that its folder is not removed while it still serves from it.
    linked.reset();
    fs::remove_all(root);
}

}
}
