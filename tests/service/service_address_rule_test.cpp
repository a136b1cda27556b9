// Every address of the service is built by ServiceAddress, which alone
// places the session key: a source that writes "sessionKey=" itself has
// gone back to concatenating keys by hand (unencoded, or encoded twice).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace sprout {
namespace {

// src/service beside this test's own folder in the source tree.
std::filesystem::path serviceSourceDir()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "src" / "service";
}

TEST(ServiceAddressRule, OnlyTheBuilderWritesTheSessionKeyParameter)
{
    const std::filesystem::path dir = serviceSourceDir();
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    const std::set<std::string> builder { "service_address.h", "service_address.cpp" };

    std::vector<std::string> offenders;
    size_t scanned = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".def"))
            continue;
        ++scanned;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!builder.contains(name) && text.find("sessionKey=") != std::string::npos)
            offenders.push_back(name);
    }
    EXPECT_GT(scanned, builder.size()) << "no service sources found under " << dir;
    EXPECT_TRUE(offenders.empty()) << "build these addresses with ServiceAddress: " << ::testing::PrintToString(offenders);
}

}
}
