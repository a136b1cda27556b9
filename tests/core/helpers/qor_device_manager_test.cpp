// Device identity: the serial's shape, its stability on one installation
// and its difference between installations.
#include "core/helpers/qor_device_manager.h"

#include "platform/foundation/device.h"
#include "platform/foundation/paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Splits on dashes and counts the characters between them: "ab-c" gives { 2, 1 }. An empty text
// gives { 0 }, and a leading, trailing or doubled dash shows up as a group of length 0, so a
// misplaced dash can't pass unnoticed.
std::vector<size_t> groupLengths(const std::string& serial)
{
    std::vector<size_t> lengths { 0 };
    for (char c : serial) {
        if (c == '-')
            lengths.push_back(0);
        else
            ++lengths.back();
    }
    return lengths;
}

struct DeviceManagerTest : ::testing::Test {
    // The device facts belong to one object shared by the process, so values set by a test must be
    // put back or they would reach the next one.
    void TearDown() override { Device::current().resetForTesting(); }
};

TEST(QorDeviceManagerDigest, Md5IsLowerCaseHex)
{
    EXPECT_EQ(QorDeviceManager::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(QorDeviceManager::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(QorDeviceManager::md5("露莫"), QorDeviceManager::md5("露莫"));
}

TEST_F(DeviceManagerTest, SerialIsTheUpperCaseDigestOfUserDeviceAndType)
{
    Device::current().setForTesting(DeviceFact::IdentifierForVendor, "0A1B2C3D-0000-4000-8000-123456789ABC");
    auto& manager = QorDeviceManager::sharedInstance();
    std::string serial = manager.createSerialNumberForUser("user", "phone");
    // An MD5 digest has 32 hex digits, and the four dashes between the five groups make 36.
    EXPECT_EQ(serial.size(), 36u);
    EXPECT_EQ(groupLengths(serial), (std::vector<size_t> { 8, 4, 4, 4, 12 }));
    for (char c : serial)
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << serial;

    // The digest input is the user, the device identifier and the type joined in this order with
    // no separator. Changing the order or adding a separator would give an existing installation a
    // new serial.
    std::string digest = QorDeviceManager::md5("user0A1B2C3D-0000-4000-8000-123456789ABCphone");
    std::string joined;
    // Undoes the formatting by dropping dashes and lowering case, because md5() returns plain
    // lower-case hex.
    for (char c : serial) {
        if (c != '-')
            joined += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(joined, digest);
    EXPECT_EQ(manager.createSerialNumberForUser("user", "phone"), serial);
    // The call without arguments must equal the one with an empty user and type, leaving the
    // device identifier as the part that varies.
    EXPECT_EQ(manager.createSerialNumber(), manager.createSerialNumberForUser("", ""));
}

TEST_F(DeviceManagerTest, InstallationsGetDifferentSerials)
{
    // The same manager serves both serials, so the identifier has to be read again on each call; a
    // serial cached from the first would make the two equal.
    auto& manager = QorDeviceManager::sharedInstance();
    Device::current().setForTesting(DeviceFact::IdentifierForVendor, "11111111-1111-4111-8111-111111111111");
    std::string one = manager.createSerialNumber();
    Device::current().setForTesting(DeviceFact::IdentifierForVendor, "22222222-2222-4222-8222-222222222222");
    EXPECT_NE(manager.createSerialNumber(), one);
}

TEST_F(DeviceManagerTest, WithoutAnyDeviceIdentifierTheSerialIsNotTheDigestOfNothing)
{
    Device::current().setForTesting(DeviceFact::IdentifierForVendor, "");
    std::string serial = QorDeviceManager::sharedInstance().createSerialNumber();
    EXPECT_EQ(serial.size(), 36u);
    // This is the first digest of the MD5 test above in serial form: upper case, grouped
    // 8-4-4-4-12.
    EXPECT_NE(serial, "D41D8CD9-8F00-B204-E980-0998ECF8427E");
}

TEST_F(DeviceManagerTest, DeviceQuestions)
{
    auto& manager = QorDeviceManager::sharedInstance();
    Device::current().setForTesting(DeviceFact::ModelIdentifier, "iPhone9,1");
    Device::current().setForTesting(DeviceFact::SystemVersion, "10.3.2");
    EXPECT_EQ(manager.deviceModel(), "iPhone9,1");
    // Only major and minor survive the conversion to a float: "10.3.2" becomes 10.3.
    EXPECT_FLOAT_EQ(manager.OSVersion(), 10.3f);
    EXPECT_EQ(manager.cpuDescription(), "");
    EXPECT_FALSE(manager.buildNumber().empty());
    std::string mac = manager.getMacAddress();
    for (char c : mac)
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << mac;
}

TEST_F(DeviceManagerTest, EmptyingDocumentsRemovesEveryItem)
{
    auto documents = platform::documentsDirectory();
    // A nested tree makes sure that removal goes below the top level. The directory itself must
    // survive, since is_empty() throws on a path that doesn't exist.
    std::filesystem::create_directories(documents / "nested" / "deeper");
    // The stream is a temporary, so the file is written and closed by the end of the statement,
    // before the directory is emptied.
    std::ofstream(documents / "a.db") << "x";
    std::ofstream(documents / "nested" / "deeper" / "b.txt") << "y";
    QorDeviceManager::sharedInstance().emptyDocumentsDirectory();
    EXPECT_TRUE(std::filesystem::is_empty(documents));
}

}
}
