#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include <sys/xattr.h>

namespace fs = std::filesystem;
using namespace sprout::platform;

TEST(Paths, DataHomeFollowsSproutHomeAndIsPrivate)
{
    fs::path home = fs::path(std::getenv("SPROUT_HOME")) / "nested-home";
    ::setenv("SPROUT_HOME", home.c_str(), 1);

    ASSERT_TRUE(ensureDataHome());
    EXPECT_EQ(dataHome(), home);
    EXPECT_TRUE(fs::is_directory(documentsDirectory()));
    EXPECT_TRUE(fs::is_directory(cachesDirectory()));
    EXPECT_EQ(cachesDirectory(), home / "Library" / "Caches");
    EXPECT_EQ(fs::status(home).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Paths, AnExistingSproutHomeKeepsItsModeAndOnlyMadeFoldersAreNarrowed)
{
    fs::path home = fs::path(std::getenv("SPROUT_HOME")) / "shared-home";
    fs::create_directories(home);
    const fs::perms shared = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
    fs::permissions(home, shared, fs::perm_options::replace);
    ::setenv("SPROUT_HOME", home.c_str(), 1);

    ASSERT_TRUE(ensureDataHome());
    EXPECT_EQ(fs::status(home).permissions() & fs::perms::all, shared);
    EXPECT_EQ(fs::status(documentsDirectory()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(cachesDirectory()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Paths, DefaultsUnderTheUsersHome)
{
    ::unsetenv("SPROUT_HOME");
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(dataHome(), fs::path("/home/someone/.local/share/sprout"));
}

TEST(Paths, AtomicWriteReplacesTheFileWithAPrivateOne)
{
    fs::path file = dataHome() / "new-folder" / "store.json";
    ASSERT_TRUE(writeFileAtomically(file, "first"));
    ASSERT_TRUE(writeFileAtomically(file, "second"));

    EXPECT_EQ(readFileContents(file), "second");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(Paths, AtomicWriteReportsAFolderThatCannotBeMade)
{
    fs::path blocker = dataHome() / "plain-file";
    ASSERT_TRUE(writeFileAtomically(blocker, "x"));
    EXPECT_FALSE(writeFileAtomically(blocker / "store.json", "lost"));
    EXPECT_EQ(readFileContents(blocker), "x");
}

// The cache's writer skips only the wait for the disk: it still replaces
// whole, privately, and fails without touching the old file.
TEST(Paths, CacheWriteReplacesWholeAndPrivatelyToo)
{
    fs::path file = dataHome() / "cache-folder" / "picture";
    ASSERT_TRUE(writeCacheFileAtomically(file, "first"));
    ASSERT_TRUE(writeCacheFileAtomically(file, "second"));
    EXPECT_EQ(readFileContents(file), "second");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

    EXPECT_FALSE(writeCacheFileAtomically(file / "inside", "lost"));
    EXPECT_EQ(readFileContents(file), "second");
}

TEST(Paths, DamagedFileIsMovedAsideWhole)
{
    fs::path file = dataHome() / "store.json";
    ASSERT_TRUE(writeFileAtomically(file, "{broken"));
    std::optional<fs::path> aside = setAsideDamagedFile(file);
    ASSERT_TRUE(aside);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readFileContents(*aside), "{broken");
    EXPECT_EQ(aside->filename().string().rfind("store.json.damaged-", 0), 0u);
}

TEST(Paths, ExcludedFromBackupCarriesTheBackupAttribute)
{
    fs::path file = dataHome() / "store.db";
    ASSERT_TRUE(writeFileAtomically(file, "x"));
    std::string error;
    if (!excludeFromBackup(file, &error))
        GTEST_SKIP() << "this file system keeps no user attributes: " << error;
    char value[16] = {};
    ssize_t size = ::getxattr(file.c_str(), kBackupAttributeName, value, sizeof value);
    EXPECT_EQ(std::string(value, size > 0 ? size_t(size) : 0), kBackupAttributeValue);

    EXPECT_FALSE(excludeFromBackup(dataHome() / "missing.db", &error));
    EXPECT_FALSE(error.empty());
}

TEST(ResourcePath, TheSettingOrTheWorkingFolderUntilTheApplicationInstallsItsLookup)
{
    setResourceLocator({});
    Settings::shared().clear("resourcesDirectory");
    EXPECT_EQ(resourcePath("area.plist"), fs::path("resources") / "area.plist");
    Settings::shared().set("resourcesDirectory", "/opt/sprout/resources");
    EXPECT_EQ(resourcePath("a/b.strings"), fs::path("/opt/sprout/resources/a/b.strings"));
    Settings::shared().clear("resourcesDirectory");

    setResourceLocator([](std::string_view name) { return fs::path("/found") / name; });
    EXPECT_EQ(resourcePath("area.plist"), fs::path("/found/area.plist"));
    setResourceLocator({});
    EXPECT_EQ(resourcePath("area.plist"), fs::path("resources") / "area.plist");
}
