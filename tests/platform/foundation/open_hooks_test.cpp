#include "platform/foundation/open_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

bool s_lateHookSet = false;

// Declared as the layers declare theirs, by a file-level constant, out of
// name order on purpose.
[[maybe_unused]] const bool kTestHooksDeclared
    = OpenHooks::shared().declare("zz.test.late", [] { return s_lateHookSet; })
    && OpenHooks::shared().declare("aa.test.filled", [] { return true; });

std::vector<std::string> testHooks(const std::vector<std::string>& names)
{
    std::vector<std::string> found;
    std::copy_if(names.begin(), names.end(), std::back_inserter(found),
        [](const std::string& name) { return name.find(".test.") != std::string::npos; });
    return found;
}

}

// The unset-hooks check at start-up reads these: every declared hook by
// name, in name order, and among them those whose check says empty, asked
// again on every call.
TEST(OpenHooks, NamesEveryHookInNameOrderAndListsOnlyTheEmptyOnes)
{
    auto names = OpenHooks::shared().names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(testHooks(names), (std::vector<std::string> { "aa.test.filled", "zz.test.late" }));

    s_lateHookSet = false;
    EXPECT_EQ(testHooks(OpenHooks::shared().unset()), std::vector<std::string> { "zz.test.late" });
    s_lateHookSet = true;
    EXPECT_EQ(testHooks(OpenHooks::shared().unset()), std::vector<std::string> {});
    s_lateHookSet = false;
}
