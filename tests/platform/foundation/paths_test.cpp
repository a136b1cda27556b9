/*
 * Checks where the data home lies and how files and folders in it are made, replaced and refused,
 * by working on real files and reading their contents and modes back. The location follows
 * SPROUT_HOME on each call, and several cases change that variable for the whole process. Files
 * made by the helpers are expected to be 0600 and folders 0700, whatever the process would give by
 * default. The last case turns to resource lookup, which depends on a process-wide setting and an
 * installed function instead.
 */
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sprout::platform;

TEST(Paths, DataHomeFollowsSproutHomeAndIsPrivate)
{
    // SPROUT_HOME must be set before the run: getenv gives null otherwise, and a path cannot be
    // built from null. The value is copied into the path before setenv replaces it.
    fs::path home = fs::path(std::getenv("SPROUT_HOME")) / "nested-home";
    ::setenv("SPROUT_HOME", home.c_str(), 1);

    ASSERT_TRUE(ensureDataHome());
    EXPECT_EQ(dataHome(), home);
    EXPECT_TRUE(fs::is_directory(documentsDirectory()));
    EXPECT_TRUE(fs::is_directory(cachesDirectory()));
    EXPECT_EQ(cachesDirectory(), home / "Library" / "Caches");
    // perms::all is 0777, so the mask drops set-id and sticky bits, such as a set-group-id bit
    // inherited from the parent, and leaves 0700 to compare.
    EXPECT_EQ(fs::status(home).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Paths, AnExistingSproutHomeKeepsItsModeAndOnlyMadeFoldersAreNarrowed)
{
    fs::path home = fs::path(std::getenv("SPROUT_HOME")) / "shared-home";
    fs::create_directories(home);
    const fs::perms shared = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
    // Replacing the mode outright gives exactly 0750, whatever umask create_directories worked
    // under.
    fs::permissions(home, shared, fs::perm_options::replace);
    ::setenv("SPROUT_HOME", home.c_str(), 1);

    ASSERT_TRUE(ensureDataHome());
    // The home was there before the call and stays 0750, while the two folders made by the call
    // come out as 0700.
    EXPECT_EQ(fs::status(home).permissions() & fs::perms::all, shared);
    EXPECT_EQ(fs::status(documentsDirectory()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(cachesDirectory()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Paths, DefaultsUnderTheUsersHome)
{
    ::unsetenv("SPROUT_HOME");
    ::setenv("HOME", "/home/someone", 1);
    // Only the path is worked out here; nothing is created, so this home need not exist.
    EXPECT_EQ(dataHome(), fs::path("/home/someone/.local/share/sprout"));
}

TEST(Paths, AtomicWriteReplacesTheFileWithAPrivateOne)
{
    // The parent folder is not made here, so the first write has to make it, and to make it
    // private.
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
    // A regular file stands where the folder would have to be, so the write must report failure
    // and leave that file alone.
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

    // The picture is a regular file and cannot serve as a folder, so this write fails before it
    // can replace anything.
    EXPECT_FALSE(writeCacheFileAtomically(file / "inside", "lost"));
    EXPECT_EQ(readFileContents(file), "second");
}

// Files of the data home are written in place of a link, never through it,
// and a file's mode is set on the file itself.
TEST(Paths, WritesNeverGoThroughALinkNorChangeWhatItPointsTo)
{
    const fs::path outside = dataHome() / "outside-of-home";
    fs::create_directories(outside);
    const fs::path target = outside / "someone-elses.txt";
    // Written with plain stdio and given mode 0644, so that a helper that followed a link would
    // show up as changed text or a narrowed mode.
    std::FILE* file = std::fopen(target.c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs("theirs", file);
    std::fclose(file);
    const fs::perms theirs = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(target, theirs, fs::perm_options::replace);

    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> write;
    };
    // Both functions open the named file in place, so they must refuse a link; the atomic writer
    // is checked apart because it may succeed.
    const Case cases[] = {
        { "openPrivateFile", [](const fs::path& at) {
             const int fd = openPrivateFile(at, O_APPEND);
             if (fd >= 0)
                 ::close(fd);
             // Closing does not change the number, so this still tells whether the open succeeded.
             return fd >= 0;
         } },
        { "createPrivateFile", [](const fs::path& at) { return createPrivateFile(at); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = dataHome() / (std::string(c.name) + "-link");
        fs::create_symlink(target, link);
        EXPECT_FALSE(c.write(link)) << "a link is refused";
        // Refusing must not remove or replace the link either.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(readFileContents(target), "theirs");
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, theirs);
    }
    // The atomic writer replaces the link itself.
    const fs::path link = dataHome() / "atomic-link";
    fs::create_symlink(target, link);
    ASSERT_TRUE(writeFileAtomically(link, "ours"));
    // is_symlink looks at the name itself, so this proves that a regular file took the link's
    // place rather than that its target was written.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(readFileContents(link), "ours");
    EXPECT_EQ(readFileContents(target), "theirs");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, theirs);

    // A file of our own made earlier with a wider mode is narrowed.
    const fs::path own = dataHome() / "own.log";
    ASSERT_TRUE(writeFileAtomically(own, "x"));
    fs::permissions(own, theirs, fs::perm_options::replace);
    // An existing file is emptied as well as narrowed: "x" becomes "" and 0644 becomes 0600.
    ASSERT_TRUE(createPrivateFile(own));
    EXPECT_EQ(readFileContents(own), "");
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Paths, AFolderBeneathIsReachedOnlyWithoutLinks)
{
    const fs::path base = dataHome() / "beneath";
    const fs::path outside = dataHome() / "elsewhere";
    fs::create_directories(base / "Library" / "Caches");
    fs::create_directories(outside / "Caches");
    fs::create_directories(base / "Linked");
    // Puts a link in the middle of a path; the next line puts one at the end. Both lead to folders
    // that exist, so an ordinary open would succeed and only the link can be the cause of a
    // refusal.
    fs::create_directory_symlink(outside, base / "Linked" / "Library");
    fs::create_directory_symlink(outside / "Caches", base / "Library" / "LinkedCaches");

    struct Case {
        const char* relative;
        bool reached;
    };
    // "Library/../Library" contains no link and names a real folder, yet it is refused, since a
    // step upwards could lead out of the base.
    for (const Case& c : { Case { "Library/Caches", true }, Case { "", true }, Case { "Library/LinkedCaches", false },
                           Case { "Linked/Library/Caches", false }, Case { "Library/../Library", false },
                           Case { "Library/Missing", false } }) {
        SCOPED_TRACE(c.relative);
        const int fd = openFolderBeneath(base, c.relative);
        EXPECT_EQ(fd >= 0, c.reached);
        if (fd >= 0)
            ::close(fd);
    }
    // The base itself is taken as named, link or not.
    fs::create_directory_symlink(base, dataHome() / "base-link");
    const int fd = openFolderBeneath(dataHome() / "base-link", "Library/Caches");
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        ::close(fd);
}

TEST(Paths, DamagedFileIsMovedAsideWhole)
{
    fs::path file = dataHome() / "store.json";
    ASSERT_TRUE(writeFileAtomically(file, "{broken"));
    // The returned path is where the file went. The original name must be free afterwards, and the
    // content must arrive unchanged.
    std::optional<fs::path> aside = setAsideDamagedFile(file);
    ASSERT_TRUE(aside);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readFileContents(*aside), "{broken");
    // rfind with position 0 can match only at the start, so a result of 0 means the name begins
    // with this prefix; what follows it is left open.
    EXPECT_EQ(aside->filename().string().rfind("store.json.damaged-", 0), 0u);
}

TEST(Paths, ExcludedFromBackupCarriesTheBackupAttribute)
{
    fs::path file = dataHome() / "store.db";
    ASSERT_TRUE(writeFileAtomically(file, "x"));
    std::string error;
    // User attributes depend on the file system, so a failure here skips the rest of the test
    // instead of failing it.
    if (!excludeFromBackup(file, &error))
        GTEST_SKIP() << "this file system keeps no user attributes: " << error;
    char value[16] = {};
    ssize_t size = ::getxattr(file.c_str(), kBackupAttributeName, value, sizeof value);
    // getxattr returns a byte count and adds no terminator, so the length is passed explicitly. A
    // failure returns -1, which is treated as length 0 instead of being turned into a huge size.
    EXPECT_EQ(std::string(value, size > 0 ? size_t(size) : 0), kBackupAttributeValue);

    EXPECT_FALSE(excludeFromBackup(dataHome() / "missing.db", &error));
    EXPECT_FALSE(error.empty());
}

TEST(ResourcePath, TheSettingOrTheWorkingFolderUntilTheApplicationInstallsItsLookup)
{
    // The locator and the setting belong to the whole process, so both are cleared first to keep
    // values from elsewhere out of the result.
    setResourceLocator({});
    Settings::shared().clear("resourcesDirectory");
    // With neither in place the result is a relative path, resolved against the working folder.
    EXPECT_EQ(resourcePath("area.plist"), fs::path("resources") / "area.plist");
    Settings::shared().set("resourcesDirectory", "/opt/sprout/resources");
    EXPECT_EQ(resourcePath("a/b.strings"), fs::path("/opt/sprout/resources/a/b.strings"));
    Settings::shared().clear("resourcesDirectory");

    setResourceLocator([](std::string_view name) { return fs::path("/found") / name; });
    EXPECT_EQ(resourcePath("area.plist"), fs::path("/found/area.plist"));
    // An empty locator brings the fallback back; since the setting was cleared above, that is the
    // relative folder again. It also leaves no locator behind for other tests.
    setResourceLocator({});
    EXPECT_EQ(resourcePath("area.plist"), fs::path("resources") / "area.plist");
}
