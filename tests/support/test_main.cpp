// Every test process gets a data home of its own and the pinned time zone, so
// stores and dates never depend on the machine running the suite.
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/web_view.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class DataHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sprout-test-XXXXXX").string();
        if (char* dir = ::mkdtemp(pattern.data())) {
            m_home = dir;
            ::setenv("SPROUT_HOME", dir, 1);
        }
    }

    void TearDown() override
    {
        if (m_home.empty() || std::getenv("SPROUT_KEEP_TEST_HOME"))
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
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

    void OnTestEnd(const ::testing::TestInfo&) override
    {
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
