// Every test process gets a data home of its own and the pinned time zone, so
// stores and dates never depend on the machine running the suite.
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/web_view.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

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

// What the main loop, the screens' records, the settings and the environment
// hold belongs to one test: a virtual clock or the deterministic mode left
// installed would stop the next test's timers, alerts or HUDs an earlier test
// showed would count as its own, a setting it made would hold for the rest
// of the process, and a data home a test moved would send every later store
// elsewhere. Tests run in any order and several to a process.
class ProcessStateReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_environment.clear();
        for (const char* name : kHomeVariables) {
            const char* value = std::getenv(name);
            m_environment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        sprout::platform::AlertCenter::shared().clearHistory();
        sprout::platform::ProgressHUD::clearShownHUDs();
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
        for (const auto& [name, value] : m_environment) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    static constexpr const char* kHomeVariables[] = { "SPROUT_HOME", "HOME" };
    std::vector<std::pair<std::string, std::optional<std::string>>> m_environment;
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
