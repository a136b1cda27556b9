// The temporary folders of a demo without a kept school (its school of
// about 10 MB, its files), which a demo killed with -9 left behind for
// good: the next demo that starts removes those whose demo is gone, and
// nothing else. The tests point the temporary folder (TMPDIR) at a folder
// of their own, so that no other process's folders are ever looked at.
#include "demo/demo_backend.h"

#include "support/child_test_process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sprout {
namespace {

namespace fs = std::filesystem;

constexpr const char* kServingChild = "DemoTemporaryFoldersChild.DISABLED_Serve";

// The child: starts a demo of its own and runs until its input closes.
TEST(DemoTemporaryFoldersChild, DISABLED_Serve)
{
    std::string error;
    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error);
    ASSERT_TRUE(demo) << error;
    std::cout << "\nSERVING" << std::endl;
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

// The temporary folder pointed at a folder of the test's own while it runs.
class DemoTemporaryFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* was = std::getenv("TMPDIR"))
            m_was = was;
        temporary = testScratchFolder() / ("temporary-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(temporary);
        fs::create_directories(temporary);
        ::setenv("TMPDIR", temporary.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_was)
            ::setenv("TMPDIR", m_was->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(temporary, ec);
    }

    // The names in the temporary folder that begin as the demo's do.
    std::set<std::string> demoFolders() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(temporary))
            if (entry.path().filename().string().starts_with("sprout-demo-"))
                names.insert(entry.path().filename().string());
        return names;
    }

    fs::path temporary;

private:
    std::optional<std::string> m_was;
};

// A demo killed with -9 leaves its school and files folders; the next demo
// to start removes them (they stayed for good), while the folders of a demo
// still running, in another process or in this one, stay.
TEST_F(DemoTemporaryFoldersTest, AKilledDemosFoldersGoWhenTheNextOneStarts)
{
    ChildTestProcess killed(kServingChild);
    ASSERT_TRUE(killed.serving());
    const auto killedFolders = demoFolders();
    ASSERT_EQ(killedFolders.size(), 2u) << "a school's folder and a files folder";
    ChildTestProcess running(kServingChild);
    ASSERT_TRUE(running.serving());
    std::set<std::string> runningFolders;
    for (const std::string& name : demoFolders())
        if (!killedFolders.contains(name))
            runningFolders.insert(name);
    ASSERT_EQ(runningFolders.size(), 2u);
    killed.kill();
    ASSERT_EQ(demoFolders().size(), 4u) << "a killed demo leaves its folders";

    std::string error;
    auto next = DemoBackend::start(DemoBackend::defaultFixture(), &error);
    ASSERT_TRUE(next) << error;
    auto left = demoFolders();
    for (const std::string& name : killedFolders)
        EXPECT_FALSE(left.contains(name)) << name << " of the killed demo stayed";
    for (const std::string& name : runningFolders)
        EXPECT_TRUE(left.contains(name)) << name << " of the running demo went";
    EXPECT_EQ(left.size(), 4u) << "the new demo's own two beside the running one's";

    // A demo of this process is held as one of another is.
    auto another = DemoBackend::start(DemoBackend::defaultFixture(), &error);
    ASSERT_TRUE(another) << error;
    EXPECT_EQ(demoFolders().size(), 6u);
    next.reset();
    another.reset();
    running.kill();
    EXPECT_EQ(demoFolders().size(), 2u) << "the ended demos removed theirs";
    auto last = DemoBackend::start(DemoBackend::defaultFixture(), &error);
    ASSERT_TRUE(last) << error;
    EXPECT_EQ(demoFolders().size(), 2u) << "the killed running demo's went; the new one has its own";
}

// Only a folder of the demo's own names, of this user, marked as held and
// held by no one goes, never through a link: everything else a start finds
// stays as it was, and what a link inside an abandoned folder points to
// is never touched.
TEST_F(DemoTemporaryFoldersTest, OnlyTheDemosOwnAbandonedFoldersGo)
{
    const fs::path elsewhere = testScratchFolder() / "elsewhere-of-the-temporary-folder";
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere / "inner");
    std::ofstream(elsewhere / "kept.txt") << "not the demo's";
    std::ofstream(elsewhere / "held") << "";
    auto folder = [&](const std::string& name, bool marked) {
        fs::create_directories(temporary / name);
        std::ofstream(temporary / name / "school.sqlite") << "a school";
        if (marked)
            std::ofstream(temporary / name / "held") << "";
        return temporary / name;
    };
    // Abandoned, with a folder and links inside it.
    const fs::path abandoned = folder("sprout-demo-school-Ab12Cd", true);
    fs::create_directories(abandoned / "deeper" / "deepest");
    std::ofstream(abandoned / "deeper" / "deepest" / "picture.jpg") << "jpeg";
    fs::create_directory_symlink(elsewhere, abandoned / "link-to-a-folder");
    fs::create_symlink(elsewhere / "kept.txt", abandoned / "deeper" / "link-to-a-file");
    folder("sprout-demo-files-Zz99yY", true);
    struct Kept {
        const char* why;
        std::string name;
    };
    std::vector<Kept> kept {
        { "unmarked: being made, or a demo that kept no lock", folder("sprout-demo-school-Unmark", false).filename() },
        { "a name not the demo's", folder("sprout-demo-other-Ab12Cd", true).filename() },
        { "a name longer than mkdtemp's", folder("sprout-demo-school-Ab12Cd7", true).filename() },
        { "letters mkdtemp does not make", folder("sprout-demo-files-Ab.2Cd", true).filename() },
        { "a name of another program", folder("another-Ab12Cd", true).filename() },
    };
    // A link in a folder's place, to a folder that is marked.
    fs::create_directory_symlink(elsewhere, temporary / "sprout-demo-school-Link01");
    kept.push_back({ "a link", "sprout-demo-school-Link01" });
    // Another user's.
    if (::geteuid() == 0) {
        const fs::path theirs = folder("sprout-demo-school-Theirs", true);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        kept.push_back({ "another user's", theirs.filename() });
    }

    std::string error;
    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error);
    ASSERT_TRUE(demo) << error;
    EXPECT_FALSE(fs::exists(fs::symlink_status(abandoned))) << "the abandoned school stayed";
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary / "sprout-demo-files-Zz99yY"))) << "the abandoned files stayed";
    for (const Kept& one : kept) {
        SCOPED_TRACE(one.why);
        EXPECT_TRUE(fs::exists(fs::symlink_status(temporary / one.name)));
    }
    EXPECT_TRUE(fs::exists(elsewhere / "kept.txt"));
    EXPECT_TRUE(fs::exists(elsewhere / "held"));
    EXPECT_TRUE(fs::is_directory(elsewhere / "inner"));
    std::ifstream kept_text(elsewhere / "kept.txt");
    std::string contents;
    std::getline(kept_text, contents);
    EXPECT_EQ(contents, "not the demo's");
    fs::remove_all(elsewhere);
}

}
}
