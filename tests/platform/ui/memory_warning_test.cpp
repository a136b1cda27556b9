// The process is warned when it grows past its share of memory, as a phone
// warns its apps, and the warning reaches the caches that drop on it.
#include "platform/ui/memory_warning.h"

#include "platform/ui/application.h"
#include "platform/ui/image.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace sprout::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMB = 1024 * 1024;

// Counts the warnings posted while it lives.
struct WarningCounter {
    int count { 0 };
    WarningCounter()
    {
        // The counter's address is the key for removal and is captured by the callback, so a copy
        // would neither be registered nor be counted into. Hence the deleted copy operations.
        NotificationCenter::defaultCenter().addObserver(this, UIApplicationDidReceiveMemoryWarningNotification,
                                                        [this](const Notification&) { ++count; });
    }
    ~WarningCounter() { NotificationCenter::defaultCenter().removeObserver(this); }
    WarningCounter(const WarningCounter&) = delete;
    WarningCounter& operator=(const WarningCounter&) = delete;
};

TEST(MemoryWarningWatch, WarnsOnPassingTheLimitThenOnlyOnFurtherGrowthOrANewPassing)
{
    struct Case {
        const char* what;
        std::vector<std::size_t> readings;  // MB, against a limit of 100 MB
        std::vector<bool> warned;
    };
    // Growth is measured from the last reading that warned. With a limit of 100 a quarter is 25:
    // after 120, 144 is only 24 more and stays silent, 145 warns, and 170 warns again as 25 above
    // 145. Falling to 90 forgets that level, so 101 warns although it is below 120.
    const Case cases[] = {
        { "under the limit", { 10, 50, 99 }, { false, false, false } },
        { "at the limit", { 100 }, { true } },
        { "staying above is warned once", { 120, 121, 124, 110 }, { true, false, false, false } },
        { "another quarter of the limit warns again", { 120, 144, 145, 170 }, { true, false, true, true } },
        { "falling under re-arms", { 120, 90, 101, 60, 130 }, { true, false, true, false, true } },
    };
    for (const auto& c : cases) {
        // The watch remembers earlier readings, so each case needs its own.
        MemoryWarningWatch watch;
        for (size_t i = 0; i < c.readings.size(); ++i)
            EXPECT_EQ(watch.shouldWarn(c.readings[i] * kMB, 100 * kMB), c.warned[i]) << c.what << ", reading " << i;
    }
    MemoryWarningWatch lowered;
    EXPECT_TRUE(lowered.shouldWarn(120 * kMB, 100 * kMB));
    // The reading has not grown, so only the changed limit can cause this second warning.
    EXPECT_TRUE(lowered.shouldWarn(120 * kMB, 110 * kMB)) << "a new limit is passed afresh";
    MemoryWarningWatch off;
    EXPECT_FALSE(off.shouldWarn(4096 * kMB, 0)) << "a limit of 0 turns warnings off";
}

TEST(MemoryWarningWatch, TheResidentSizeOfThisProcessIsRead)
{
    auto resident = residentBytes();
    ASSERT_TRUE(resident);
    EXPECT_GT(*resident, 1 * kMB);
    EXPECT_LT(*resident, 64 * 1024 * kMB);
}

class ResidentMemoryWatchTest : public ::testing::Test {
protected:
    // The timer's callback reads a member of this fixture, so it is stopped before the fixture
    // goes. Settings are shared by the process, and a limit left behind would reach later tests.
    void TearDown() override
    {
        if (timer)
            timer->invalidate();
        Settings::shared().reset();
    }

    std::size_t resident { 0 };
    std::shared_ptr<Timer> timer;
};

TEST_F(ResidentMemoryWatchTest, EachLookComparesWithTheLimitFromTheSettings)
{
    WarningCounter warnings;
    // The callback reads the member afresh on each look, so a test sets the size and fires the
    // timer by hand instead of waiting for its interval.
    timer = watchResidentMemory([this] { return std::optional<std::size_t>(resident); });
    ASSERT_TRUE(timer && timer->repeats());

    resident = 200 * kMB;
    timer->fire();
    EXPECT_EQ(warnings.count, 0) << "under the default limit";
    resident = (kDefaultMemoryWarningMegabytes + 1) * kMB;
    timer->fire();
    EXPECT_EQ(warnings.count, 1);

    Settings::shared().set(kMemoryWarningLimitKey, "0");
    resident = 8192 * kMB;
    timer->fire();
    EXPECT_EQ(warnings.count, 1) << "0 turns the warnings off";

    Settings::shared().set(kMemoryWarningLimitKey, "150");
    // Far below the earlier readings, yet 160 passes the new limit of 150, so it warns.
    resident = 160 * kMB;
    timer->fire();
    EXPECT_EQ(warnings.count, 2) << "the limit is read at each look";

    Settings::shared().set(kMemoryWarningLimitKey, "lots");
    // Were 150 still in force, 300 would warn again, being more than a quarter of it above 160.
    resident = 300 * kMB;
    timer->fire();
    EXPECT_EQ(warnings.count, 2) << "a limit that is no number is the default";
}

TEST_F(ResidentMemoryWatchTest, AnUnreadableSizeWarnsNobody)
{
    WarningCounter warnings;
    // A limit of 1 MB would be passed by practically any real reading, so the silence comes from
    // the empty one.
    Settings::shared().set(kMemoryWarningLimitKey, "1");
    timer = watchResidentMemory([] { return std::optional<std::size_t>(); });
    timer->fire();
    EXPECT_EQ(warnings.count, 0);
}

TEST(MemoryWarning, APostFromAnotherThreadArrivesOnTheMainThread)
{
    WarningCounter warnings;
    bool onMain = false;
    NotificationCenter::defaultCenter().addObserver(&onMain, UIApplicationDidReceiveMemoryWarningNotification,
                                                    [&onMain](const Notification&) { onMain = isMainThread(); });
    // The thread has ended before the loop runs, so the wait below is only for delivery on the
    // main thread.
    std::thread([] { postMemoryWarning(); }).join();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return warnings.count == 1; }, 10s));
    EXPECT_TRUE(onMain);
    // The callback refers to a local variable, so it is removed before that variable goes.
    NotificationCenter::defaultCenter().removeObserver(&onMain);
}

TEST(MemoryWarning, TheWarningEmptiesTheNamedImageCache)
{
    (void)UIImage::imageNamed("a-picture-nobody-has");
    // The cache must hold something first, or finding it empty afterwards would prove nothing.
    ASSERT_GT(UIImage::namedImageCacheCount(), 0u);

    // Posted from the main thread, the warning has been delivered by the time the call returns, so
    // no run loop turn is needed before the check.
    postMemoryWarning();

    EXPECT_EQ(UIImage::namedImageCacheCount(), 0u);
}

}
}
