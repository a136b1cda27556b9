/*
 * Checks the one-line device description and the model names it is built from. The description is
 * made at the first request from the device's facts and the push id source, then kept for the
 * process, even when those facts change later. The model name alone is looked up anew at each
 * call. Tests therefore set facts and source before the first request, and the fixture clears all
 * three kinds of state around every test.
 */
#include "kit/device_info.h"

#include "platform/foundation/device.h"
#include "platform/foundation/paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

// The text is made once per process from the device's facts and the push
// id: every test starts with none made, the machine's own facts and no push
// id source, so none sees what an earlier one set (nor calls its source,
// whose captures are gone).
class DeviceInfo : public ::testing::Test {
protected:
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }

    static void forget()
    {
        UIDeviceInfo::resetForTesting();
        UIDeviceInfo::setPushClientIdSource(nullptr);
        Device::current().resetForTesting();
    }
};

}

TEST_F(DeviceInfo, ModelNamesByExactIdentifier)
{
    // The whole identifier must match: a lower-case "iphone7,2" or a trailing space gives an empty
    // name, just as an unknown machine does.
    const std::pair<const char*, const char*> cases[] = {
        { "x86_64", "iPhone" },
        { "i386", "iPhone" },
        { "iPhone7,2", "iPhone 6" },
        { "iPhone7,1", "iPhone 6 Plus" },
        { "iPad2,5", "iPad mini" },
        { "iPad2,4", "iPad 2" },
        { "iPad4,6", "iPad mini 2G" },
        { "iPod5,1", "iPod Touch 5G" },
        { "iphone7,2", "" },
        { "iPhone7,2 ", "" },
        { "aarch64", "" },
        { "", "" },
    };
    for (const auto& [machine, name] : cases)
        EXPECT_EQ(UIDeviceInfo::modelNameForMachine(machine), name) << machine;
}

TEST_F(DeviceInfo, FilledOnceAndKeptEvenAfterThePushIdArrives)
{
    Device::current().setForTesting(DeviceFact::ModelIdentifier, "iPhone6,1");
    Device::current().setForTesting(DeviceFact::SystemVersion, "8.1.2");
    std::optional<std::string> pushId;
    // Captures the variable by reference, so the later assignment would show if the source were
    // asked again.
    UIDeviceInfo::setPushClientIdSource([&] { return pushId; });

    // A push id that is not there yet is written as "(null)", and the text keeps it.
    const std::string expected = "平台:IOS, 设备:iPhone 5s, 版本:8.1.2, App版本:" + appVersion() + ", CID: (null)";
    EXPECT_EQ(UIDeviceInfo::deviceInfo(), expected);

    pushId = "a1b2c3";
    Device::current().setForTesting(DeviceFact::ModelIdentifier, "iPhone7,2");
    EXPECT_EQ(UIDeviceInfo::deviceInfo(), expected);
    EXPECT_EQ(UIDeviceInfo::deviceName(), "iPhone 6") << "the name itself is read afresh";
}

TEST_F(DeviceInfo, UnknownModelLeavesTheModelPartEmpty)
{
    Device::current().setForTesting(DeviceFact::ModelIdentifier, "aarch64");
    UIDeviceInfo::setPushClientIdSource([] { return std::optional<std::string>("cid-1"); });
    const std::string text = UIDeviceInfo::deviceInfo();
    // Searching backwards from position 0 can match at the start alone, so this checks the
    // beginning of the text.
    EXPECT_EQ(text.rfind("平台:IOS, 设备:, 版本:", 0), 0u) << text;
    EXPECT_NE(text.find(", CID: cid-1"), std::string::npos) << text;
}

TEST_F(DeviceInfo, FirstCallsFromSeveralThreadsAgreeAndAskOnce)
{
    std::atomic<int> asked { 0 };
    UIDeviceInfo::setPushClientIdSource([&] {
        ++asked;
        return std::optional<std::string>("cid-" + std::to_string(asked.load()));
    });
    // Sized before the threads start, so each writes its own element and needs no lock.
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = UIDeviceInfo::deviceInfo(); });
    for (auto& thread : threads)
        thread.join();
    // Eight first calls, one question to the source: the others must get the finished text rather
    // than build their own. That is also why the id is cid-1.
    EXPECT_EQ(asked.load(), 1);
    for (const auto& text : seen)
        EXPECT_EQ(text, seen.front());
    EXPECT_NE(seen.front().find("CID: cid-1"), std::string::npos);
}
