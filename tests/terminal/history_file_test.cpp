// The prompt's history in the data home: kept privately between runs, and
// never read or written through a link put in its place.
#include "terminal/history_file.h"

#include "platform/foundation/paths.h"

#include "support/scratch.h"

#include <gtest/gtest.h>

#include <readline/history.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sprout {
namespace {

namespace fs = std::filesystem;

// Checks that the prompt's history survives a save and a load, and that both refuse a symbolic
// link at the file's path. Readline keeps a single history list for the whole process, so it is
// emptied around each test; otherwise entries from one would be counted in the next. Each test
// also gets a folder named after itself.
class HistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testScratchFolder() / ("history-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        ::clear_history();
    }
    void TearDown() override
    {
        ::clear_history();
        fs::remove_all(folder);
    }

    fs::path folder;
};

TEST_F(HistoryFileTest, TheHistoryIsKeptPrivatelyAndReadBack)
{
    const fs::path file = folder / "terminal_history";
    std::string why;
    EXPECT_TRUE(loadHistory(file, why)) << "a first run has no history yet: " << why;
    ::add_history("tap 进入");
    ::add_history("type accountTF 13800000001");
    ASSERT_TRUE(saveHistory(file, why)) << why;
    EXPECT_EQ(platform::readFileContents(file), "tap 进入\ntype accountTF 13800000001\n");
    // The mask leaves the nine rwx bits and the set-id and sticky ones, which must come to exactly
    // 0600.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    ::clear_history();
    ASSERT_TRUE(loadHistory(file, why)) << why;
    ASSERT_EQ(::history_length, 2);
    // history_get counts from history_base, not from zero, so base + 1 is the second entry.
    EXPECT_STREQ(::history_get(::history_base + 1)->line, "type accountTF 13800000001");
}

TEST_F(HistoryFileTest, ALinkInTheHistorysPlaceIsNeitherReadNorWritten)
{
    const fs::path target = folder / "someone-elses.txt";
    std::ofstream(target) << "their line\n";
    const fs::perms theirs = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    // Set outright to 0644, whatever the umask gave, so tightening to 0600 through the link would
    // show below.
    fs::permissions(target, theirs, fs::perm_options::replace);
    const fs::path file = folder / "terminal_history";
    fs::create_symlink(target, file);

    std::string why;
    EXPECT_FALSE(loadHistory(file, why));
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
    EXPECT_EQ(::history_length, 0) << "nothing was read through the link";
    ::add_history("quit");
    EXPECT_FALSE(saveHistory(file, why));
    // is_symlink looks at the link itself, so a save that replaced it with a regular file fails
    // here.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(platform::readFileContents(target), "their line\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, theirs);
}

}
}
