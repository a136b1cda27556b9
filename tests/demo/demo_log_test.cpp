// The demo school's write-ahead log while more readers than the server has
// workers keep a read transaction always open: the demo folds the log back
// into the school itself, and a demo killed with -9 as it does so keeps
// every text it answered for. (How large the log grows beside such a crowd
// for a minute is bench/demo_log_bench.)
#include "demo/demo_backend.h"

#include "support/chat_writers.h"
#include "support/child_test_process.h"
#include "support/kept_class_chat.h"
#include "support/reading_clients.h"
#include "support/sanitizers.h"
#include "support/scratch.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace sprout {
namespace {

namespace fs = std::filesystem;

// A kept school whose class chat 16 clients read again and again (a page
// of 0.9 MB) while 4 writers send texts, the demo in a process of its own
// killed with -9 as soon as its log reaches the size at which it is folded
// (so while it waits for the reads to end or copies the log), three times
// over (a round ends after 25 s all the same): every text answered 200 is
// in the school once.
TEST(DemoLogTest, EveryAnsweredTextOutlivesAKillWhileTheLogIsFolded)
{
    // ThreadSanitizer slows the demo so that its log would take minutes to
    // reach its bound.
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "the log would take minutes to reach its bound under ThreadSanitizer";
    const fs::path home = testScratchFolder() / "demo-log-kills";
    fs::remove_all(home);
    fs::create_directories(home);
    struct Remove {
        fs::path home;
        ~Remove()
        {
            std::error_code ec;
            fs::remove_all(home, ec);
            platform::Settings::shared().reset();
        }
    } remove { home };
    std::string error;
    ASSERT_TRUE(DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home))) << error;
    ASSERT_TRUE(fillTheKeptClassChat(home));
    const fs::path log = DemoBackend::keptFileIn(home).string() + "-wal";
    // Folded at 2 MB rather than 8, the log reaches its bound within a round
    // on a machine as busy as a whole suite makes it; a fold is the same
    // steps at any size.
    constexpr uintmax_t kFoldBytes = 2 << 20;

    std::vector<std::string> acknowledged;
    int killedFolding = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1));
        // The child of demo_memory_test.cpp: the school kept in the home.
        ChildTestProcess demo("DemoMemoryChild.DISABLED_Serve",
            { { "SPROUT_MEMORY_TEST_HOME", home.string() }, { "SPROUT_DEMO_LOG_FOLD_BYTES", std::to_string(kFoldBytes) } });
        ASSERT_TRUE(demo.serving()) << "the demo did not start";
        const std::string& line = *demo.serving();
        const int port = std::atoi(line.c_str());
        platform::Settings::shared().set("signSalt", line.substr(line.find(' ') + 1));
        const std::string reading = wireSignIn(port);
        std::vector<std::string> writing;
        for (int i = 0; i < 4; ++i)
            writing.push_back(wireSignIn(port));
        ASSERT_FALSE(reading.empty());
        const std::string page = signedWireRequest("GET", "/api/rest/v1/chat/fetch/update/0/profile?syncTime=0&sessionKey=" + reading, "");
        ReadingClients readers(port, 16, page, ReadingClients::Asking::Again);
        ChatWriters writers(port, writing, "折叠时被杀 " + std::to_string(round));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        std::error_code ec;
        while (std::chrono::steady_clock::now() < deadline && fs::file_size(log, ec) < kFoldBytes)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        killedFolding += fs::file_size(log, ec) >= kFoldBytes ? 1 : 0;
        demo.kill();
        writers.stop();
        const auto answered = writers.acknowledged();
        EXPECT_FALSE(answered.empty()) << "the writers were answered beside the readers";
        acknowledged.insert(acknowledged.end(), answered.begin(), answered.end());
    }
    // On a machine slow enough, a round may end before the log reaches its
    // bound; the kills then still end a demo beside the crowd.
    EXPECT_GE(killedFolding, 1) << "the log never reached its bound before a kill";

    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home));
    ASSERT_TRUE(demo) << error;
    std::map<std::string, int> kept;
    for (const std::string& text : demo->messageContents(1, 101))
        ++kept[text];
    size_t missing = 0;
    for (const std::string& text : acknowledged)
        missing += kept[text] == 1 ? 0 : 1;
    EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " texts answered";
}

}
}
