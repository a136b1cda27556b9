// What the printed screen shows a person: only what is seen (not the screen
// a presented one covers, not a pager's page scrolled to the side), the
// edit menu with its items, tabs drawn as pictures by a readable name, the
// browser's address without its session key; and a demo school that keeps
// what it was told across restarts of `sprout`.
#include "terminal/screen_text.h"
#include "terminal/sprout_process.h"

#include "demo/demo_backend.h"
#include "platform/ui/dump.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace sprout {
namespace {

constexpr const char* kTeacherSignIn = "swipe left\n"
                                       "swipe left\n"
                                       "tap 进入\n"
                                       "open Login login\n"
                                       "type accountTF 13800000001\n"
                                       "type pwdTF sprout2026\n"
                                       "tap 登录\n"
                                       "wait 1.5\n"
                                       "alert 以后再说\n";

// The part of the output after the last line starting with `step`.
std::string afterStep(const std::string& output, const std::string& step)
{
    auto at = output.rfind("> " + step);
    return at == std::string::npos ? std::string() : output.substr(at);
}

// The first line of `text` that contains `part`, from `from` on.
std::string lineWith(const std::string& text, const std::string& part, size_t from = 0)
{
    auto at = text.find(part, from);
    if (at == std::string::npos)
        return {};
    auto begin = text.rfind('\n', at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    return text.substr(begin, text.find('\n', at) - begin);
}

TEST(ScreenOutlineTest, TheSignedInDashboardIsPrintedWithoutTheSignInScreenItCovers)
{
    auto result = runSprout("--script -", std::string(kTeacherSignIn) + "screen\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string screen = lastScreen(result.output);
    EXPECT_TRUE(contains(screen, "DashBoardViewController")) << screen;
    EXPECT_FALSE(contains(screen, "LoginViewController")) << "the sign-in went with the guest dashboard\n" << screen;
    EXPECT_FALSE(contains(screen, "placeholder=\"请输入密码\"")) << screen;
    EXPECT_FALSE(contains(screen, "\"忘记密码?\"")) << screen;
    // The tabs are pictures; they go by the name the picture shows, and
    // `tab` takes that name.
    EXPECT_TRUE(contains(screen, "tabs: *[成长记] [班级圈")) << screen;
    auto chosen = runSprout("--script -", std::string(kTeacherSignIn) + "tab 班级圈\nscreen\n");
    ASSERT_EQ(chosen.exitCode, 0) << chosen.output;
    EXPECT_TRUE(contains(lastScreen(chosen.output), "[成长记] *[班级圈]")) << lastScreen(chosen.output);
}

TEST(ScreenOutlineTest, PictureNamesReadAsWhatTheyShow)
{
    struct Case {
        const char* picture;
        const char* readable;
    };
    const Case cases[] = {
        { "底部导航_成长记_选中", "成长记" },
        { "底部导航_我_未选中", "我" },
        { "tab_home_normal@2x.png", "home" },
        { "icons/tabbar-discover-selected", "discover" },
        { "class_circle", "class circle" },
        { "tab_normal", "tab_normal" },  // nothing but noise: the name as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::readablePictureName(c.picture), c.readable) << c.picture;
}

TEST(ScreenOutlineTest, TheEditMenuIsOnScreenAndATapAnswersOrClosesIt)
{
    const std::string chat = std::string(kTeacherSignIn) + "tab 班级圈\nrow 班级群\ntype chatInput 明天记得带水杯\nreturn\n";
    struct Case {
        const char* name;
        const char* then;  // after the long press
    };
    const Case cases[] = {
        { "an item by its title", "tap 撤回\nscreen\n" },
        { "a touch elsewhere", "tap #voiceBtn\nscreen\n" },
        { "another step", "scroll up\nscreen\n" },
    };
    for (const auto& c : cases) {
        auto result = runSprout("--script -", chat + "long-press 明天记得带水杯\n" + c.then);
        ASSERT_EQ(result.exitCode, 0) << c.name << "\n" << result.output;
        const std::string shown = afterStep(result.output, "long-press");
        EXPECT_TRUE(contains(lineWith(shown, "\"撤回\""), "] UIButton")) << c.name << ": the item is a target\n" << shown;
        EXPECT_TRUE(contains(shown, "UIMenuView")) << c.name;
        EXPECT_FALSE(contains(lastScreen(result.output), "UIMenuView")) << c.name << "\n" << lastScreen(result.output);
    }
    // Looking leaves it up.
    auto looked = runSprout("--script -", chat + "long-press 明天记得带水杯\nwait 1\nscreen\n");
    ASSERT_EQ(looked.exitCode, 0) << looked.output;
    EXPECT_TRUE(contains(lastScreen(looked.output), "UIMenuView")) << lastScreen(looked.output);
}

TEST(ScreenOutlineTest, ATextTapOnAPagedDetailReachesThePageOnScreen)
{
    auto demo = startDemo();
    ASSERT_TRUE(demo);
    auto result = runTour(*demo, "outline_pager_pages.txt");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string screen = lastScreen(result.output);
    // The second show's sender is followed; the third's, a page to the
    // side with the same button, is not.
    auto second = screen.find("\"刘芳\"");
    auto third = screen.find("\"陈强\"");
    ASSERT_NE(second, std::string::npos) << screen;
    ASSERT_NE(third, std::string::npos) << screen;
    EXPECT_TRUE(contains(lineWith(screen, "\"+ 关注\"", second), " hidden ")) << screen;
    EXPECT_FALSE(contains(lineWith(screen, "\"+ 关注\"", third), " hidden ")) << screen;
}

TEST(ScreenOutlineTest, SessionKeysAreHiddenWhereverTheScreenShowsThem)
{
    EXPECT_EQ(withoutSessionKeys("a?sessionKey=k1&b=2 x=\"http://h/p?sessionKey=k2\" sessionKey=k3\nsessionKey="),
        "a?sessionKey=***&b=2 x=\"http://h/p?sessionKey=***\" sessionKey=***\nsessionKey=***");

    auto result = runSprout("--script -", "web /app/help?sessionKey=abc123secret&page=2\nscreen\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string page = lineWith(lastScreen(result.output), "page: ");
    EXPECT_TRUE(contains(page, "sessionKey=***&page=2")) << page;
    // Only the echo of the typed command carries it.
    const auto echo = result.output.find("> web ");
    ASSERT_NE(echo, std::string::npos);
    EXPECT_FALSE(contains(result.output.substr(result.output.find('\n', echo)), "abc123secret")) << result.output;
}

// Runs the binary on a data home the test keeps between runs.
RunResult runInHome(const std::filesystem::path& home, const std::string& arguments, const std::string& script)
{
    auto input = home / "input.txt";
    {
        std::FILE* file = std::fopen(input.c_str(), "w");
        std::fputs(script.c_str(), file);
        std::fclose(file);
    }
    std::string command = std::string(SPROUT_BINARY) + " --home " + shellQuoted(home.string()) + " " + arguments + " --script - < "
        + shellQuoted(input.string()) + " 2>&1";
    RunResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer {};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.output.append(buffer.data(), n);
    int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(ScreenOutlineTest, TheDemoSchoolKeepsWhatItWasToldUntilItIsReset)
{
    auto home = std::filesystem::temp_directory_path() / ("sprout-kept-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const std::string sent = "带上雨伞，下午有雨";
    auto first = runInHome(home, "", std::string(kTeacherSignIn) + "tab 班级圈\nrow 班级群\ntype chatInput " + sent + "\nreturn\nscreen\n");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(contains(first.output, "It starts afresh (kept in " + DemoBackend::keptFileIn(home).string())) << first.output;
    EXPECT_TRUE(std::filesystem::exists(DemoBackend::keptFileIn(home)));

    // Signed in still, with the message in the class group.
    auto second = runInHome(home, "", "tab 班级圈\nrow 班级群\nscreen\n");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(contains(second.output, "It is as you left it")) << second.output;
    EXPECT_TRUE(contains(lastScreen(second.output), "DashBoardViewController")) << lastScreen(second.output);
    EXPECT_TRUE(contains(lastScreen(second.output), sent)) << lastScreen(second.output);

    // Afresh: the demo no longer knows the session, and the message is gone
    // from the school.
    auto reset = runInHome(home, "--reset-demo", "screen\n");
    ASSERT_EQ(reset.exitCode, 0) << reset.output;
    EXPECT_TRUE(contains(reset.output, "It starts afresh")) << reset.output;
    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), nullptr, DemoBackend::keptFileIn(home));
    ASSERT_TRUE(demo);
    EXPECT_TRUE(demo->resumed());
    auto contents = demo->messageContents(1, 101);
    EXPECT_EQ(std::find(contents.begin(), contents.end(), sent), contents.end());
    demo.reset();

    // A file that is no demo school is made afresh, not read.
    {
        std::FILE* file = std::fopen(DemoBackend::keptFileIn(home).c_str(), "w");
        std::fputs("not a database", file);
        std::fclose(file);
    }
    auto remade = runInHome(home, "", "screen\n");
    EXPECT_EQ(remade.exitCode, 0) << remade.output;
    EXPECT_TRUE(contains(remade.output, "It starts afresh")) << remade.output;
    std::filesystem::remove_all(home);
}

TEST(ScreenOutlineTest, AKeptSchoolIsSeededOnceAndReopenedAsLeft)
{
    auto home = std::filesystem::temp_directory_path() / ("sprout-kept-demo-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const auto file = DemoBackend::keptFileIn(home);
    size_t seeded = 0;
    {
        std::string error;
        auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, file);
        ASSERT_TRUE(demo) << error;
        EXPECT_FALSE(demo->resumed());
        seeded = demo->messageContents(1, 101).size();
        EXPECT_GT(seeded, 0u);
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
    }
    {
        // Opened again: the fixtures do not run a second time (their rows
        // would double or clash).
        std::string error;
        auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, file);
        ASSERT_TRUE(demo) << error;
        EXPECT_TRUE(demo->resumed());
        EXPECT_EQ(demo->messageContents(1, 101).size(), seeded);
    }
    {
        // Without a file the demo lives in memory and leaves none.
        auto demo = DemoBackend::start(DemoBackend::defaultFixture(), nullptr);
        ASSERT_TRUE(demo);
        EXPECT_FALSE(demo->resumed());
    }
    std::filesystem::remove_all(home);
}

}
}
