// The `sprout` binary as a person or a script drives it, run as a process:
// tours whose checks go past their output (what they sent, read from the
// demo's database) run here with runTour; every tour also runs on its own
// through the tour runner. A bad command, an impossible tap and a bad server
// fail with one clear line and a non-zero exit, quickly.
#include "terminal/sprout_process.h"

#include "demo/demo_backend.h"

#include "support/fake_backend.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sprout {
namespace {

// A slower build lengthens the waits for replies, never a wait the tour
// marks as letting a screen's own timer run: a slideshow would end, a
// viewer's controls would hide before the next step.
TEST(TerminalTest, SlowerBuildsLengthenEveryWaitButATimedOne)
{
    struct Case {
        std::string script;
        std::string lengthened;
    };
    const Case cases[] = {
        { "tap 1\nwait\nw 1.5\n", "tap 1\nwait 3\nw 4.5\n" },
        { "# timed: the slideshow ends by itself\n# a note\nwait 5\nwait 2\n",
            "# timed: the slideshow ends by itself\n# a note\nwait 5\nwait 6\n" },
        { "wait 300\nwait for this\nwaiting 2\n", "wait 600\nwait for this\nwaiting 2\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(withLongerWaits(c.script, 3), c.lengthened);
        EXPECT_EQ(withLongerWaits(c.script, 1), c.script);
    }
}

TEST(TerminalTest, LaunchShowsTheDemoAccountsAndTheFirstScreen)
{
    auto result = runSprout("--script -", "screen\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "phone 13800000001  password sprout2026")) << result.output;
    EXPECT_TRUE(contains(result.output, "controllers:")) << result.output;
    EXPECT_TRUE(contains(result.output, "IntroductoryViewController")) << result.output;
}

TEST(TerminalTest, OpenPushesARegisteredSceneAndBackCloses)
{
    auto result = runSprout("--script -", "open Login NewRegisterVC\nscreen\nback\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    auto opened = result.output.find("scene=Login/NewRegisterVC");
    ASSERT_NE(opened, std::string::npos) << result.output;
    auto afterBack = result.output.rfind("> back");
    ASSERT_NE(afterBack, std::string::npos);
    EXPECT_FALSE(contains(result.output.substr(afterBack), "scene=Login/NewRegisterVC")) << result.output;
}

TEST(TerminalTest, AStepThatCannotBeDoneStopsTheScriptWithOneLine)
{
    struct Case {
        const char* name;
        const char* script;
        const char* says;
    };
    const Case cases[] = {
        { "unknown command", "screen\nfly away\nscreen\n", "error: unknown command \"fly\"" },
        { "tap of nothing shown", "tap 登录不存在\n", "error: nothing on this screen shows \"登录不存在\"" },
        { "tap of a number not shown", "tap 42\n", "error: no [42] on this screen" },
        { "type into no field", "type 手机号 13800000001\n", "error: no field \"手机号\" on this screen takes typing" },
        { "answer with no alert", "alert 确定\n", "error: no alert or sheet is shown" },
        { "back on the first screen", "back\n", "error: nothing to go back to" },
        { "a list command with no list", "pull\n", "error: not available on this screen" },
        { "a scene nobody registered", "open Login nowhere\n", "error: no screen is registered for Login/nowhere" },
        { "a screen nobody registered", "show NobodysViewController\n", "error: no screen is registered as NobodysViewController" },
        { "wait too long", "wait 9999\n", "error: wait how long?" },
    };
    for (const auto& c : cases) {
        auto result = runSprout("--script -", c.script);
        EXPECT_EQ(result.exitCode, 1) << c.name << "\n" << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.name << "\n" << result.output;
        EXPECT_TRUE(contains(result.output, "could not be done")) << c.name;
    }
    auto stopped = runSprout("--script -", "fly\nopen Login register\n");
    EXPECT_FALSE(contains(stopped.output, "> open")) << "nothing runs after the failed step";
}

// A port that takes connections and never answers.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 4) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return m_port; }

private:
    int m_fd { -1 };
    int m_port { 0 };
};

TEST(TerminalTest, ABadServerFailsClearlyAndQuickly)
{
    SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    std::string silentUrl = "http://127.0.0.1:" + std::to_string(silent.port());
    struct Case {
        std::string server;
        std::string says;
    };
    const Case cases[] = {
        { "ftp://example.org", "must start with http://" },
        { "http://127.0.0.1:99999", "no valid port" },
        { "http://127.0.0.1:1", "cannot reach the server http://127.0.0.1:1: Connection refused" },
        { silentUrl, "cannot reach the server " + silentUrl + ": no answer before the time-out" },
    };
    for (const auto& c : cases) {
        auto started = std::chrono::steady_clock::now();
        auto result = runSprout("--script - --server " + c.server, "screen\n");
        auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(result.exitCode, 1) << c.server << "\n" << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.server << "\n" << result.output;
        EXPECT_LT(took, std::chrono::seconds(15)) << c.server;
    }
}

TEST(TerminalTest, AnAudioOutputSpeedItDoesNotKnowStopsTheStartWithOneLine)
{
    auto result = runSprout("--script -", "screen\n", "SPROUT_AUDIO_OUTPUT_SPEED=slow");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(contains(result.output, "sprout: the setting audioOutputSpeed is real, virtual or held, not \"slow\""))
        << result.output;
    EXPECT_FALSE(contains(result.output, "controllers:")) << "no screen is shown";
}

// The start-up's own requests answered with nothing, so that no refusal
// of them (a panel over the window) stands between a script and its steps.
void answerTheRestWithNothing(FakeBackend& server)
{
    server.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::object()));
    server.on("POST", "/api/rest/*", ScriptedReply::json(nlohmann::json::object()));
}

// Leaving waits for no reply: a sign-in whose answer does not come is
// given up at once when the next step is quit.
TEST(TerminalTest, QuitDuringAPendingReplyLeavesAtOnce)
{
    FakeBackend server;
    server.setRejectUnsigned(false);
    ScriptedReply pending = ScriptedReply::json({ { "late", 1 } });
    pending.delay = std::chrono::seconds(60);
    server.on("PUT", "/api/rest/*", pending);
    answerTheRestWithNothing(server);
    const std::string script = "swipe left\nswipe left\ntap 进入\nopen Login login\ntype accountTF 13800000001\ntype pwdTF sprout2026\ntap 登录\nquit\n";
    auto started = std::chrono::steady_clock::now();
    auto result = runSprout("--script - --server " + server.baseUrl(), script);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "> quit")) << result.output;
    bool signInSent = false;
    for (const auto& request : server.requests())
        signInSent = signInSent || request.method == "PUT";
    EXPECT_TRUE(signInSent) << "the sign-in was pending when the script quit";
    // The request alone would wait 30 s for its time-out.
    EXPECT_LT(took, std::chrono::seconds(15)) << result.output;
}

// After every step the terminal waits for the requests it started and their
// answers' work: a reply later than any wait a script would guess is on the
// next screen, with no wait in the script at all.
TEST(TerminalTest, AStepsLateReplyIsOnTheScreenItPrints)
{
    FakeBackend server;
    server.setRejectUnsigned(false);
    ScriptedReply late = ScriptedReply::error(400, 2001, "");
    late.delay = std::chrono::seconds(3);
    server.on("PUT", "/api/rest/*", late);
    answerTheRestWithNothing(server);
    const std::string script = "swipe left\nswipe left\ntap 进入\nopen Login login\ntype accountTF 13800000001\ntype pwdTF sprout2026\ntap 登录\nscreen\nquit\n";
    auto result = runSprout("--script - --server " + server.baseUrl(), script);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const size_t tapped = result.output.find("> tap 登录");
    ASSERT_NE(tapped, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("用户名或密码不正确", tapped), std::string::npos) << result.output;
}

TEST(TerminalTest, ANamedServerIsUsedInsteadOfTheDemo)
{
    auto server = startDemo();
    ASSERT_TRUE(server);
    auto result = runAgainst(*server, "--script -", "screen\n");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(contains(result.output, "demo school")) << result.output;
    EXPECT_TRUE(contains(result.output, "IntroductoryViewController")) << result.output;
    EXPECT_GE(server->server().requestCount(), 1u) << "the start-up probe reached it";
}

TEST(TerminalTest, OptionsHelpVersionAndUnknownOnes)
{
    auto help = runSprout("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : { "--script", "--server", "--home", "--version" })
        EXPECT_TRUE(contains(help.output, option)) << option;
    auto version = runSprout("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(contains(version.output, "sprout ")) << version.output;
    auto unknown = runSprout("--fly");
    EXPECT_EQ(unknown.exitCode, 2) << unknown.output;
    auto missing = runSprout("--script /nonexistent/script.txt");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(contains(missing.output, "cannot read the script")) << missing.output;
}


// The store lives where Documents/ leads, a link to a folder elsewhere
// included; where it cannot be opened at all the application says so and
// does not start, rather than take a sign-in it cannot keep.
TEST(TerminalTest, ALinkedDocumentsFolderIsUsedAndAStoreThatCannotOpenStopsTheStart)
{
    const auto home = freshSproutHome();
    const auto elsewhere = home.string() + "-documents";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, home / "Documents");

    auto linked = runSprout("--script -", "screen\n", "", home);
    EXPECT_EQ(linked.exitCode, 0) << linked.output;
    EXPECT_TRUE(contains(linked.output, "IntroductoryViewController")) << linked.output;
    std::vector<std::filesystem::path> stores;
    for (const auto& entry : std::filesystem::directory_iterator(elsewhere))
        if (entry.path().filename().string().ends_with("_corvil_system.db"))
            stores.push_back(entry.path());
    ASSERT_EQ(stores.size(), 1u) << "the system file is made where the link leads";
    EXPECT_TRUE(std::filesystem::is_symlink(home / "Documents"));

    // A folder in the file's place: nothing can open it.
    for (const char* suffix : { "", "-wal", "-shm" })
        std::filesystem::remove(stores[0].string() + suffix);
    std::filesystem::create_directory(stores[0]);
    auto refused = runSprout("--script -", "screen\n", "", home);
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(contains(refused.output, "cannot open the store")) << refused.output;
    EXPECT_FALSE(contains(refused.output, "IntroductoryViewController")) << refused.output;

    std::filesystem::remove_all(home);
    std::filesystem::remove_all(elsewhere);
}

// The tour a newcomer takes: sign in as the teacher, see the dashboard's
// tabs, open the class group, read its history, send a message, see it on
// screen and find it in the demo's database.
TEST(TerminalTest, ATeacherSignsInReadsTheClassGroupAndSendsAMessage)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    auto result = runTour(*demo, "teacher_chat.txt");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string screen = lastScreen(result.output);
    ASSERT_FALSE(screen.empty()) << result.output;
    EXPECT_TRUE(contains(screen, "DashBoardViewController")) << screen;
    EXPECT_TRUE(contains(screen, "ChatViewController scene=ClassGroup/Chat title=\"班级群\"")) << screen;
    EXPECT_TRUE(contains(screen, "下午的手工课孩子们做了小灯笼")) << "the seeded history\n" << screen;
    EXPECT_TRUE(contains(screen, "明天记得带水杯")) << screen;
    auto sent = demo->messageContents(1, 101);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "明天记得带水杯"), sent.end());
}

TEST(TerminalTest, EscapeSequencesInOtherPeoplesTextAreShownNotObeyed)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    // A title change, a screen clear and a bell, sent as a chat message.
    const std::string hostile = "\x1b]0;pwned\x07\x1b[2J红色";
    auto result = runAgainst(*demo, "--script -",
        "swipe left\nswipe left\ntap 进入\nopen Login login\ntype accountTF 13800000001\ntype pwdTF sprout2026\ntap 登录\nwait 1.5\n"
        "alert 以后再说\ntab 2\nrow 班级群\ntype chatInput "
            + hostile + "\nreturn\nscreen\ntap " + hostile + "\n");
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << "no escape reaches the terminal";
    EXPECT_EQ(result.output.find('\x07'), std::string::npos);
    EXPECT_TRUE(contains(lastScreen(result.output), "^[]0;pwned^G^[[2J红色")) << result.output;
    auto sent = demo->messageContents(1, 101);
    EXPECT_NE(std::find(sent.begin(), sent.end(), hostile), sent.end()) << "the message itself is kept as written";
}

TEST(TerminalTest, ANewParentRegistersCreatesAChildAndReachesTheDashboard)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    auto result = runTour(*demo, "new_parent.txt");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "CreatebabyViewController scene=Login/CreatebabyViewController")) << result.output;
    EXPECT_TRUE(contains(result.output, "GuideJoinSchoolViewController scene=Login/GuideJoinVCID")) << result.output;
    const std::string screen = lastScreen(result.output);
    ASSERT_FALSE(screen.empty()) << result.output;
    EXPECT_TRUE(contains(screen, "DashBoardViewController scene=Login/DashBoard")) << screen;
}


// The child edit tour sends the form's fields and no picture part (no new
// picture was chosen), and the form closes on the demo's answer.
TEST(TerminalTest, AParentEditsAChildWithoutANewPicture)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    auto result = runTour(*demo, "child_edit.txt");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<RecordedRequest> edits;
    for (const auto& request : demo->server().requests())
        if (request.method == "POST" && request.path == "/api/rest/v1/relation/child/update")
            edits.push_back(request);
    ASSERT_EQ(edits.size(), 1u) << result.output;
    ASSERT_EQ(edits[0].parts.size(), 1u);
    EXPECT_EQ(edits[0].parts[0].name, "ChildProfile");
    auto profile = nlohmann::json::parse(edits[0].parts[0].content, nullptr, false);
    EXPECT_EQ(profile.value("id", 0), 301);
    EXPECT_EQ(profile.value("displayName", ""), "张小明明");
    EXPECT_EQ(profile.value("gender", -1), 0);
    EXPECT_EQ(profile.value("interesting", ""), "绘画,唱歌,看书,足球") << "the child's interests go back as they were";
    const std::string screen = lastScreen(result.output);
    ASSERT_FALSE(screen.empty());
    EXPECT_FALSE(contains(screen, "CreateBabyDetailViewController")) << "the form closed";
}

// The child page's interests tour: "完成" without a change sends nothing;
// the change is sent once, for the child, with the interests the grid shows.
TEST(TerminalTest, TheChildPagesInterestsEditorSendsOnlyAChange)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    auto result = runTour(*demo, "growth_record_child_interests.txt");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<RecordedRequest> saves;
    for (const auto& request : demo->server().requests())
        if (request.method == "POST" && request.path == "/api/rest/v1/child/interesting")
            saves.push_back(request);
    ASSERT_EQ(saves.size(), 1u) << result.output;
    auto body = saves[0].jsonBody();
    EXPECT_EQ(body.value("id", 0), 301);
    EXPECT_EQ(body.value("interesting", ""), "绘画,唱歌,看书,游泳,足球");
}

// The same edit with a new picture from the photo picker sends it as the
// "Picture" part, and the demo keeps it as the child's picture.
TEST(TerminalTest, AParentEditsAChildWithANewPictureFromThePicker)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    const auto picture = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources" / "demo" / "pictures" / "moment-1.png";
    std::string script;
    for (const char* line : { "swipe left", "swipe left", "tap 进入", "open Login login", "type accountTF 13900000001", "type pwdTF sprout2026", "tap 登录", "wait 1",
                              "alert 以后再说",
                              "open Login CreatebabyDetail \"detailModel:={\\\"id\\\":301,\\\"displayName\\\":\\\"张小明\\\",\\\"birthday\\\":1640995200000,\\\"gender\\\":1,\\\"interesting\\\":\\\"画画\\\"}\"",
                              "tap #headerImgBtn", "sheet 从手机相册选取" })
        script += std::string(line) + "\n";
    script += "pick " + picture.string() + "\ntap 完成\nwait 1\nscreen\n";
    auto result = runAgainst(*demo, "--script -", script);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> parts;
    for (const auto& request : demo->server().requests())
        if (request.method == "POST" && request.path == "/api/rest/v1/relation/child/update")
            for (const auto& part : request.parts)
                parts.push_back(part.name + (part.content.starts_with("\xFF\xD8\xFF") ? " jpeg" : ""));
    EXPECT_EQ(parts, (std::vector<std::string> { "ChildProfile", "Picture jpeg" })) << result.output;
    const std::string screen = lastScreen(result.output);
    ASSERT_FALSE(screen.empty());
    EXPECT_FALSE(contains(screen, "CreateBabyDetailViewController")) << "the form closed";
}

// The people picker's tour: a principal picks a teacher of the school from
// its teacher list, and the request adds that teacher to the class.
TEST(TerminalTest, APrincipalAddsATeacherFromTheSchoolsList)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    auto result = runTour(*demo, "add_teacher.txt");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    nlohmann::json added;
    for (const auto& request : demo->server().requests())
        if (request.method == "PUT" && request.path == "/api/rest/v3/school/teacher/create")
            added = request.jsonBody();
    ASSERT_TRUE(added.is_array() && added.size() == 1) << result.output;
    EXPECT_EQ(added[0].value("name", ""), "李静");
    EXPECT_EQ(added[0].value("phone", ""), "13800000002");
    EXPECT_EQ(added[0].value("classId", 0), 101);
    const std::string screen = lastScreen(result.output);
    ASSERT_FALSE(screen.empty());
    EXPECT_FALSE(contains(screen, "PhoneContactsViewController")) << "the picker closed";
}

// The activation tour: the invited member's name and password go to the
// family join, and the sign-in that follows uses them.
TEST(TerminalTest, AnInvitedFamilyMemberActivatesTheAccountAndIsSignedIn)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    auto result = runTour(*demo, "family_activation.txt");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    bool joined = false;
    bool signedIn = false;
    for (const auto& request : demo->server().requests()) {
        if (request.path == "/api/rest/v1/family/join" && request.parts.size() == 1) {
            auto join = nlohmann::json::parse(request.parts[0].content, nullptr, false);
            joined = std::to_string(join.value("tempUserId", int64_t { 0 })) == demoInvitationNumber(*demo) && join.value("displayName", "") == "李梅";
        }
        if (joined && request.path == "/api/rest/v4/login")
            signedIn = request.jsonBody().value("account", "") == "13900000011";
    }
    EXPECT_TRUE(joined) << result.output;
    EXPECT_TRUE(signedIn) << "signed in with the kept account after the activation";
    const std::string screen = lastScreen(result.output);
    ASSERT_FALSE(screen.empty());
    EXPECT_TRUE(contains(screen, "DashBoardViewController scene=Login/DashBoard")) << screen;
}

// The web tour: the help page's text and links show, a link opens the
// rules, the membership page's Alipay link says plainly that payment is not
// available and shows the failed result page.
TEST(TerminalTest, APersonReadsTheHelpPagesAndCannotPayInTheDemo)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    auto result = runTour(*demo, "web_pages.txt");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "title: 帮助中心")) << result.output;
    EXPECT_TRUE(contains(result.output, "| 请文明发言，尊重每一位老师、家长和小朋友。")) << result.output;
    const std::string screen = lastScreen(result.output);
    ASSERT_FALSE(screen.empty()) << result.output;
    EXPECT_TRUE(contains(screen, "title: 支付结果")) << screen;
    EXPECT_TRUE(contains(screen, "| 支付没有完成。")) << screen;
    EXPECT_TRUE(contains(screen, "| 订单号：DEMO0001")) << screen;
    EXPECT_TRUE(contains(result.output, "此版本不提供支付功能")) << result.output;
}

// Hold-to-talk from the terminal: the microphone is a WAV file named by a
// setting, the held talk button records it, and the demo keeps the voice.
TEST(TerminalTest, ATeacherSendsAVoiceMessageRecordedFromAWavFile)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    // Two seconds of a 300 Hz tone, 8 kHz mono 16-bit.
    auto wav = std::filesystem::temp_directory_path() / ("sprout-voice-" + std::to_string(::getpid()) + ".wav");
    {
        const uint32_t samples = 16000;
        std::string bytes = "RIFF";
        auto put = [&bytes](uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        };
        put(36 + samples * 2, 4);
        bytes += "WAVEfmt ";
        put(16, 4); put(1, 2); put(1, 2); put(8000, 4); put(16000, 4); put(2, 2); put(16, 2);
        bytes += "data";
        put(samples * 2, 4);
        for (uint32_t i = 0; i < samples; ++i)
            put(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 300 * i / 8000.0))), 2);
        std::FILE* file = std::fopen(wav.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    auto result = runSprout("--server " + demo->baseUrl() + " --script " + SPROUT_TERMINAL_SCRIPTS + "/voice_message.txt", "",
                            "SPROUT_SIGN_SALT=" + demo->salt() + " SPROUT_RECORDER_INPUT_FILE=" + shellQuoted(wav.string()));
    std::filesystem::remove(wav);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    auto sent = demo->messageContents(1, 101);
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent.back().starts_with("/demo/files/")) << sent.back();
    EXPECT_TRUE(contains(result.output, "3''")) << "the voice row shows its length\n" << result.output;
}
// The video recorder in the terminal finishes with the files two settings
// name (a demo run points them at the demo's clip); the demo keeps the
// video, and the chat shows it as sent.
TEST(TerminalTest, ATeacherSendsTheDemoClipAsAVideoMessage)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    const auto clips = DemoBackend::defaultFixture().parent_path() / "video";
    auto result = runSprout("--server " + demo->baseUrl() + " --script " + SPROUT_TERMINAL_SCRIPTS + "/video_message.txt", "",
                            "SPROUT_SIGN_SALT=" + demo->salt() + " SPROUT_SHORT_VIDEO_INPUT_FILE=" + shellQuoted((clips / "clip.mp4").string())
                                + " SPROUT_SHORT_VIDEO_THUMBNAIL_FILE=" + shellQuoted((clips / "clip_thumb.jpg").string()));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    auto sent = demo->messageContents(1, 101);
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent.back().starts_with("/demo/files/") && sent.back().ends_with(".mp4")) << sent.back();
    EXPECT_FALSE(contains(result.output, "id=MessageSendFail")) << result.output;
}
}
}
