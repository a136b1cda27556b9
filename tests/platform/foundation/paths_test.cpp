#include "platform/foundation/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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

TEST(Paths, DefaultsUnderTheUsersHome)
{
    ::unsetenv("SPROUT_HOME");
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(dataHome(), fs::path("/home/someone/.local/share/sprout"));
}
