// The device identity sent at sign-in.
#include "service/public_util.h"

#include "platform/foundation/device.h"
#include "platform/foundation/user_defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace sprout {
namespace {

// Drives PublicUtil through a process-wide Device whose facts and interface addresses the tests
// set by hand, then compares the strings that come back. Those overrides outlive a test body, so
// the fixture resets the device after every test. The installation identifier and the device
// serial are read back from where they are stored, to show that a later call finds the earlier
// value.
class PublicUtilTest : public ::testing::Test {
protected:
    void TearDown() override { Device::current().resetForTesting(); }
};

TEST_F(PublicUtilTest, InstallationIdentifierIsMadeOnceWithUnderscores)
{
    std::string first = PublicUtil::getUUIDString();
    std::string second = PublicUtil::getUUIDString();

    EXPECT_EQ(first, second);
    // UUID text has 32 hex digits and four hyphens. Swapping each hyphen for an underscore keeps
    // the length at 36.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(first.find('-'), std::string::npos);
    EXPECT_EQ(std::count(first.begin(), first.end(), '_'), 4);
    // The identifier stays the same because it is kept in the user defaults under this key; under
    // another key, the stored one would not be found.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("VisitorUUIDString"), first);
}

TEST_F(PublicUtilTest, DeviceSerialIsKeptReplacedAndDeleted)
{
    EXPECT_EQ(PublicUtil::storedDeviceSN(), std::nullopt);

    EXPECT_TRUE(PublicUtil::setDeviceSNToKeyChain("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));
    // A second write has to replace the stored serial, not fail because one exists.
    EXPECT_TRUE(PublicUtil::setDeviceSNToKeyChain("11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(PublicUtil::storedDeviceSN(), "11111111-2222-3333-4444-555555555555");

    PublicUtil::deleteDeviceSNFromKeyChain();
    EXPECT_EQ(PublicUtil::storedDeviceSN(), std::nullopt);
    // Deleting when nothing is stored must simply return.
    PublicUtil::deleteDeviceSNFromKeyChain();
}

TEST_F(PublicUtilTest, DeviceSerialIsMadeAndStoredWhenNoneIsKept)
{
    std::string made = PublicUtil::getDeviceSNFromKeyChain();
    EXPECT_FALSE(made.empty());
    EXPECT_EQ(PublicUtil::storedDeviceSN(), made);
    EXPECT_EQ(PublicUtil::getDeviceSNFromKeyChain(), made);

    // A stored serial comes back as it is, even when it does not look like a UUID.
    EXPECT_TRUE(PublicUtil::setDeviceSNToKeyChain("kept-serial"));
    EXPECT_EQ(PublicUtil::getDeviceSNFromKeyChain(), "kept-serial");

    PublicUtil::deleteDeviceSNFromKeyChain();
    std::string remade = PublicUtil::getDeviceSNFromKeyChain();
    EXPECT_FALSE(remade.empty());
    EXPECT_EQ(PublicUtil::storedDeviceSN(), remade);
}

TEST_F(PublicUtilTest, DeviceDescriptionAndModel)
{
    auto& device = Device::current();
    device.setForTesting(DeviceFact::ModelIdentifier, "iPhone9,1");
    device.setForTesting(DeviceFact::SystemName, "iOS");
    device.setForTesting(DeviceFact::SystemVersion, "10.3");
    device.setForTesting(DeviceFact::Name, "小明的手机");

    EXPECT_EQ(PublicUtil::getDeviceMoreInfo(), "iPhone9,1|iOS 10.3|小明的手机");
    // The model is the identifier up to its comma: "iPhone9,1" gives "iPhone9".
    EXPECT_EQ(PublicUtil::getModel(), "iPhone9");
}

TEST_F(PublicUtilTest, LocalAddressPrefersVpnThenWifiThenCellular)
{
    struct Case {
        std::optional<std::string> vpn, wifi, cellular, expected;
    };
    const Case cases[] {
        { "10.8.0.2", "192.168.1.5", "100.64.0.1", "10.8.0.2" },
        { std::nullopt, "192.168.1.5", "100.64.0.1", "192.168.1.5" },
        { std::nullopt, std::nullopt, "100.64.0.1", "100.64.0.1" },
        { std::nullopt, std::nullopt, std::nullopt, std::nullopt },
    };
    auto& device = Device::current();
    for (const Case& c : cases) {
        // Each row sets all three interfaces, absent ones included, so no address from the row
        // before can decide the result.
        device.setIPv4AddressForTesting("utun0", c.vpn);
        device.setIPv4AddressForTesting("en0", c.wifi);
        device.setIPv4AddressForTesting("pdp_ip0", c.cellular);
        EXPECT_EQ(PublicUtil::getLocalIpAddr(), c.expected);
    }
}

TEST_F(PublicUtilTest, SmallConversions)
{
    EXPECT_EQ(PublicUtil::NSStringFromCString(nullptr), "");
    EXPECT_EQ(PublicUtil::NSStringFromCString("园"), "园");
    std::string now = PublicUtil::getCurrentTime();
    // The hour runs from 01 to 12, so 00 or 13 would fail, and no morning or afternoon mark
    // follows.
    EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d{2}-\d{2} (0[1-9]|1[0-2]):\d{2}:\d{2}\.\d{3})"))) << now;
    EXPECT_TRUE(PublicUtil::isPhone());
}

}
}
