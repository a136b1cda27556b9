// Dialling a tapped number: what may be dialled, and the question first.
#include "app/common/phone_dial.h"

#include "platform/ui/alert.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

TEST(PhoneDialTest, OnlyDigitsWithALeadingPlusAreDialled)
{
    struct Case {
        const char* text;
        std::optional<std::string> number;
    };
    // Spaces and hyphens drop out, so "+86 138-0000-0001" becomes "+8613800000001". A semicolon, a
    // star, a hash or a plus after the first digit rejects the whole text instead of being
    // skipped, and so does a plus with no digit behind it.
    const Case cases[] = {
        { "13800000001", "13800000001" },
        { "+86 138-0000-0001", "+8613800000001" },
        { "010-12345678", "01012345678" },
        { "138;00", std::nullopt },
        { "1+2", std::nullopt },
        { "+", std::nullopt },
        { "", std::nullopt },
        { "138*#", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialableNumber(c.text), c.number) << c.text;
}

TEST(PhoneDialTest, ANumberThatCannotBeDialledAsksNothing)
{
    platform::AlertCenter::shared().clearHistory();
    confirmCall("138;rm");
    EXPECT_TRUE(platform::AlertCenter::shared().history().empty());
    confirmCall("13800000001");
    ASSERT_EQ(platform::AlertCenter::shared().history().size(), 1u);
    // The alert center is shared, so the open question is answered here with button 0 rather than
    // left for a later test.
    while (platform::AlertCenter::shared().topAlert())
        platform::AlertCenter::shared().answer(0);
}

}
}
