// Numbers and colours as the screen text writes them: whole numbers bare,
// others with two decimals rounded as printf rounds them; colours in hex.
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

#include <gtest/gtest.h>

namespace sprout::platform {
namespace {

TEST(DescribeNumber, WholeNumbersBareOthersWithTwoDecimals)
{
    // The sign of zero is kept, and a value within a hair of a whole number is written as that
    // number. 0.125 is an exact tie and goes to the even digit, "0.12"; 1.005 is stored slightly
    // below its decimal, hence "1.00"; 0.996 rounds to "1.00" but is not whole, so it keeps its
    // decimals.
    const std::pair<double, const char*> cases[] = {
        { 0, "0" },
        { -0.0, "-0" },
        { -1e-12, "-0" },
        { 1e-12, "0" },
        { 12, "12" },
        { -40, "-40" },
        { 2.9999999999, "3" },
        { 162.5, "162.50" },
        { 203.333333, "203.33" },
        { -3.75, "-3.75" },
        { 0.125, "0.12" },
        { 1.005, "1.00" },
        { 0.996, "1.00" },
        { 999999999999999, "999999999999999" },
        { -1e15, "-1000000000000000" },
        { 1e20, "100000000000000000000" },
        { 1e300 / 3, "" },
    };
    // An empty expectation marks the value too long to spell out, checked by its leading digits.
    for (const auto& [value, expected] : cases) {
        std::string written = describeNumber(value);
        if (*expected)
            EXPECT_EQ(written, expected) << value;
        else
            EXPECT_EQ(written.find("3333333333"), 0u) << "a huge number is written whole: " << written;
    }
    EXPECT_EQ(describeRect(CGRect(5, 421.67, 152.5, 203.333)), "(5,421.67,152.50,203.33)");
}

TEST(DescribeColor, SixHexDigitsWhenOpaqueEightOtherwise)
{
    // Each part is scaled to 255 and rounded: 0.2 gives 51, hex 33, and an alpha of 0.5 gives
    // 127.5, written as 80.
    const std::pair<UIColor, const char*> cases[] = {
        { UIColor { 0, 0, 0, 1 }, "#000000" },
        { UIColor { 1, 1, 1, 1 }, "#FFFFFF" },
        { UIColor { 0.2, 0.6, 0.8, 1 }, "#3399CC" },
        { UIColor { 1, 0, 0, 0.5 }, "#FF000080" },
        { UIColor { 0, 0, 0, 0 }, "#00000000" },
    };
    for (const auto& [color, expected] : cases)
        EXPECT_EQ(color.hex(), expected);
}

}
}
