// Every test process gets a data home of its own and the pinned time zone, so
// stores and dates never depend on the machine running the suite.
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/web_view.h"
#include "platform/vendor/analytics.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace {

// A new folder named after the prefix, in the shared temporary folder unless
// the prefix is a path of its own.
std::filesystem::path makeTemporaryFolder(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (char* dir = ::mkdtemp(pattern.data()))
        return dir;
    return {};
}

std::filesystem::path& scratchFolder()
{
    static std::filesystem::path folder = makeTemporaryFolder("sprout-scratch");
    return folder;
}

class DataHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_home = makeTemporaryFolder("sprout-test");
        if (!m_home.empty())
            ::setenv("SPROUT_HOME", m_home.c_str(), 1);
    }

    void TearDown() override
    {
        if (std::getenv("SPROUT_KEEP_TEST_HOME"))
            return;
        std::error_code ec;
        if (!m_home.empty())
            std::filesystem::remove_all(m_home, ec);
        if (!scratchFolder().empty())
            std::filesystem::remove_all(scratchFolder(), ec);
    }

private:
    std::filesystem::path m_home;
};

// What the main loop, the screens' records, the settings, the environment
// and the data home hold belongs to one test: a virtual clock or the
// deterministic mode left installed would stop the next test's timers, alerts
// or HUDs an earlier test showed would count as its own, a setting it made
// (in the settings or the environment) would hold for the rest of the
// process, a data home a test moved would send every later store elsewhere,
// and rows it stored would be there for the next. Tests run in any order and
// several to a process.
class ProcessStateReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_environment = watchedEnvironment();
        sprout::platform::AlertCenter::shared().clearHistory();
        sprout::platform::ProgressHUD::clearShownHUDs();
        // A data home of the test's own, inside the process's: what an earlier
        // test stored (a signed-in row, a damaged file, a sent message) is not
        // there for the next.
        if (const char* home = std::getenv("SPROUT_HOME")) {
            m_testHome = makeTemporaryFolder((std::filesystem::path(home) / "test").c_str());
            if (!m_testHome.empty())
                ::setenv("SPROUT_HOME", m_testHome.c_str(), 1);
        }
    }

    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        // Work a test started in the background (a picture load, a request)
        // ends inside that test: left running, it would take the next test's
        // hooks and fakes for its own. What it then posts to the main queue is
        // dropped with the rest of the loop below, as the screens it would
        // have updated are gone.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sprout::platform::hasBackgroundWork() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (sprout::platform::hasBackgroundWork())
            std::fprintf(stderr, "%s.%s left background work running\n", test.test_suite_name(), test.name());
        sprout::platform::RunLoop::main().resetForTesting();
        sprout::platform::setDispatchMode(sprout::platform::DispatchMode::Threaded);
        sprout::platform::Settings::shared().reset();
        sprout::platform::Analytics::shared().reset();
        sprout::platform::UIApplication::sharedApplication().reset();
        for (const auto& [name, value] : watchedEnvironment()) {
            if (!m_environment.count(name))
                ::unsetenv(name.c_str());
        }
        for (const auto& [name, value] : m_environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::error_code ec;
        if (!m_testHome.empty() && !std::getenv("SPROUT_KEEP_TEST_HOME"))
            std::filesystem::remove_all(m_testHome, ec);
        m_testHome.clear();
    }

private:
    // HOME and every SPROUT_ variable: the data home and the settings read
    // from the environment (SPROUT_WEB_HOST, ...).
    static std::map<std::string, std::string> watchedEnvironment()
    {
        std::map<std::string, std::string> watched;
        for (char** entry = environ; *entry; ++entry) {
            std::string_view line = *entry;
            size_t equals = line.find('=');
            if (equals == std::string_view::npos)
                continue;
            std::string_view name = line.substr(0, equals);
            if (name == "HOME" || name.starts_with("SPROUT_"))
                watched.emplace(name, line.substr(equals + 1));
        }
        return watched;
    }

    std::map<std::string, std::string> m_environment;
    std::filesystem::path m_testHome;
};

}

namespace sprout {

const std::filesystem::path& testScratchFolder()
{
    return scratchFolder();
}

}

int main(int argc, char** argv)
{
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    ::testing::InitGoogleTest(&argc, argv);
    // Web views that a test does not give an engine answer from an empty
    // script, so no screen test reaches the network by accident.
    sprout::platform::UIWebView::setDefaultEngine(std::make_shared<sprout::platform::ScriptedWebEngine>());
    ::testing::AddGlobalTestEnvironment(new DataHomeEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateReset);
    int result = RUN_ALL_TESTS();
    // Work a test left running in the background (a picture load, a store
    // write) ends before the process's static objects are destroyed under it.
    sprout::platform::runUntilQuiet(std::chrono::seconds(10));
    return result;
}
