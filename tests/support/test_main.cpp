// Every test process gets a data home of its own and the pinned time zone, so
// stores and dates never depend on the machine running the suite.
#include "platform/foundation/dispatch.h"
#include "platform/ui/web_view.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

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
    int result = RUN_ALL_TESTS();
    // Work a test left running in the background (a picture load, a store
    // write) ends before the process's static objects are destroyed under it.
    sprout::platform::runUntilQuiet(std::chrono::seconds(10));
    return result;
}
