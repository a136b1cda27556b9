/*
 * Checks the process-wide Device against what the operating system reports, follows the vendor
 * identifier through its file in the data home, and tries the overrides that let a test replace
 * facts. A last group feeds hand-made address tables to chooseIPv4Address, which needs no Device.
 * The Device and the identifier file outlive a single test, so the fixture clears both around each
 * one.
 */
#include "platform/foundation/device.h"
#include "platform/foundation/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include <sys/utsname.h>

namespace fs = std::filesystem;
using namespace sprout::platform;

namespace {

class DeviceFacts : public ::testing::Test {
protected:
    // Every test starts from the machine's own facts and no stored vendor
    // identifier: one an earlier test stored would be read instead of made.
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // data home.
        ASSERT_TRUE(ensureDataHome());
        forgetDevice();
    }
    void TearDown() override { forgetDevice(); }

    static void forgetDevice()
    {
        // Both steps are needed. The reset alone would let the next call read the old identifier
        // back from the file, and removing the file alone would leave overrides and remembered
        // values in the Device. The error code overload keeps a file that is not there from
        // throwing.
        Device::current().resetForTesting();
        std::error_code ec;
        fs::remove(dataHome() / "identifierForVendor", ec);
    }
};

// The shape of a random (version 4) UUID in capitals: the third group starts with 4 and the fourth
// with 8, 9, A or B. Lower-case digits do not match.
const std::regex kUuid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");

}

TEST_F(DeviceFacts, ReportsTheMachineItRunsOn)
{
    utsname info {};
    ASSERT_EQ(::uname(&info), 0);
    Device& device = Device::current();
    EXPECT_EQ(device.modelIdentifier(), info.machine);
    EXPECT_EQ(device.systemName(), info.sysname);
    // regex_match must cover the whole string, so 6.8.0 passes while a kernel release with a
    // suffix, such as 6.8.0-45-generic, fails.
    EXPECT_TRUE(std::regex_match(device.systemVersion(), std::regex(R"(\d+(\.\d+)*)"))) << device.systemVersion();
    // A machine without a host name is expected to have an empty name, not a missing one.
    EXPECT_EQ(device.name(), device.hostName().value_or(""));
    EXPECT_EQ(device.ipv4Address("lo"), "127.0.0.1");
    EXPECT_FALSE(device.ipv4Address("no-such-interface0"));
}

TEST_F(DeviceFacts, VendorIdentifierIsRandomOncePerInstallation)
{
    Device& device = Device::current();
    std::string first = device.identifierForVendor();
    EXPECT_TRUE(std::regex_match(first, kUuid)) << first;
    EXPECT_EQ(device.identifierForVendor(), first);

    fs::path file = dataHome() / "identifierForVendor";
    // The mask drops the set-id and sticky bits, so just the ordinary permissions are compared:
    // read and write for the owner and nothing for anyone else.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A restart reads the same identifier back from the data home.
    device.resetForTesting();
    EXPECT_EQ(device.identifierForVendor(), first);

    // A new installation (a new data home) gets a new one.
    ::setenv("SPROUT_HOME", (dataHome() / "other-install").c_str(), 1);
    // No reset comes in between, so the identifier already in use must not be returned once
    // SPROUT_HOME points elsewhere.
    std::string second = device.identifierForVendor();
    EXPECT_TRUE(std::regex_match(second, kUuid)) << second;
    EXPECT_NE(second, first);
}

TEST_F(DeviceFacts, DamagedVendorIdentifierIsReplaced)
{
    // This is written before the first request for an identifier, because one already held in
    // memory would hide the bad file.
    ASSERT_TRUE(writeFileAtomically(dataHome() / "identifierForVendor", "not a uuid"));
    std::string identifier = Device::current().identifierForVendor();
    EXPECT_TRUE(std::regex_match(identifier, kUuid)) << identifier;
    // The replacement must reach the disk as well, as one line with a newline at its end, or the
    // next start would meet the damaged text again.
    EXPECT_EQ(readFileContents(dataHome() / "identifierForVendor"), identifier + "\n");
}

TEST_F(DeviceFacts, TestsReplaceEveryFact)
{
    Device& device = Device::current();
    device.setForTesting(DeviceFact::ModelIdentifier, "iPhone7,2");
    device.setForTesting(DeviceFact::SystemName, "iPhone OS");
    device.setForTesting(DeviceFact::SystemVersion, "8.1");
    device.setForTesting(DeviceFact::Name, "Test Phone");
    device.setForTesting(DeviceFact::IdentifierForVendor, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // nullopt makes a fact absent, which differs from an empty string. The name set above must
    // still be returned, although on the real machine it equals the host name.
    device.setForTesting(DeviceFact::HostName, std::nullopt);
    device.setIPv4AddressForTesting("en0", "192.0.2.7");
    // An override of nullopt hides an interface that does exist; without it, lo would give
    // 127.0.0.1.
    device.setIPv4AddressForTesting("lo", std::nullopt);

    EXPECT_EQ(device.modelIdentifier(), "iPhone7,2");
    EXPECT_EQ(device.systemName(), "iPhone OS");
    EXPECT_EQ(device.systemVersion(), "8.1");
    EXPECT_EQ(device.name(), "Test Phone");
    EXPECT_EQ(device.identifierForVendor(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_FALSE(device.hostName());
    EXPECT_EQ(device.ipv4Address("en0"), "192.0.2.7");
    EXPECT_FALSE(device.ipv4Address("lo"));

    device.resetForTesting();
    EXPECT_NE(device.modelIdentifier(), "iPhone7,2");
    EXPECT_EQ(device.ipv4Address("lo"), "127.0.0.1");
    // The identifier set by the test was held in memory only; neither setting nor reading it may
    // create the file.
    EXPECT_FALSE(fs::exists(dataHome() / "identifierForVendor"));
}

TEST(InterfaceAddresses, PhoneInterfaceNamesFindTheirKindOnThisMachine)
{
    // The order of the entries matters: eth0 appears twice with another interface in between, and
    // docker0 comes before any wired or wireless entry.
    const std::vector<InterfaceAddress> machine {
        { "lo", "127.0.0.1" },       { "docker0", "172.17.0.1" }, { "eth0", "10.0.0.5" },
        { "wlan0", "10.0.1.5" },     { "eth0", "10.0.0.6" },      { "tun0", "10.8.0.2" },
        { "wwan0", "100.64.0.9" },   { "en0", "192.168.1.20" },
    };
    const std::vector<InterfaceAddress> noPhoneNames(machine.begin(), machine.end() - 1);
    struct Case {
        const char* name;
        const std::vector<InterfaceAddress>* addresses;
        const char* interface;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        { "exact name wins", &machine, "en0", "192.168.1.20" },
        { "last address of an interface", &noPhoneNames, "eth0", "10.0.0.6" },
        { "en0 stands for the first wired or wireless interface", &noPhoneNames, "en0", "10.0.0.6" },
        { "utun0 stands for a tunnel", &machine, "utun0", "10.8.0.2" },
        { "pdp_ip0 stands for cellular", &machine, "pdp_ip0", "100.64.0.9" },
        { "other names only match exactly", &machine, "docker", std::nullopt },
        { "nothing of the kind", &machine, "bridge0", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseIPv4Address(*c.addresses, c.interface), c.address) << c.name;

    const std::vector<InterfaceAddress> loopbackOnly { { "lo", "127.0.0.1" } };
    EXPECT_FALSE(chooseIPv4Address(loopbackOnly, "en0"));
}
