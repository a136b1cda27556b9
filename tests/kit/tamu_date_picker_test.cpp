/*
 * Drives a date picker through its wheels and checks what it reports, which rows it paints red and
 * where the wheels end up. Dates are written as twelve-digit strings and parsed into the picker's
 * own type, then the fixture puts the picker in a window and lays it out. A test spins a wheel by
 * component and zero-based row, and the picker answers through a callback that appends to the
 * fixture's list. Year rows start at 1970, so 2015 is row 45.
 */
#include "kit/tamu_date_picker.h"

#include "kit/local_date_text.h"

#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

using TamuC = TamuDatePicker::Component;

TamuDatePicker::Date tamuAt(const char* text)
{
    auto date = LocalDateText::parse(text, "yyyyMMddHHmm");
    // ASSERT cannot be used in a function that returns a value. A bad string is therefore reported
    // here and the test goes on with a default Date.
    EXPECT_TRUE(date) << text;
    return date.value_or(TamuDatePicker::Date {});
}

struct TamuFixture : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    std::vector<std::pair<std::optional<TamuDatePicker::Texts>, bool>> reports;
    void SetUp() override { window->makeKeyAndVisible(); }

    std::shared_ptr<TamuDatePicker> make(int32_t style, const char* scrollTo, const char* min = nullptr, const char* max = nullptr)
    {
        auto picker = TamuDatePicker::initWithframe(CGRect(0, 300, 320, 216), style,
            [this](const std::optional<TamuDatePicker::Texts>& texts, bool finished) { reports.emplace_back(texts, finished); });
        // The starting date and the limits are set before the picker joins the window, so the
        // first layout already has them. A null min or max leaves the picker's own limit in place.
        picker->ScrollToDate = tamuAt(scrollTo);
        if (min)
            picker->minLimitDate = tamuAt(min);
        if (max)
            picker->maxLimitDate = tamuAt(max);
        window->addSubview(picker);
        window->layoutIfNeeded();
        return picker;
    }
    // Red rows of a component, as 1-based values for months and days.
    static std::vector<int64_t> redRows(const TamuDatePicker& picker, TamuC component, int64_t rows)
    {
        // Rows are collected as zero-based indexes: 0 to 8 in the day wheel means the 1st to the
        // 9th, and 0 to 44 in the year wheel means 1970 to 2014.
        std::vector<int64_t> red;
        for (int64_t row = 0; row < rows; ++row)
            if (picker.rowColor(component, row) == UIColor::redColor())
                red.push_back(row);
        return red;
    }
    static std::vector<int64_t> range(int64_t from, int64_t to)
    {
        std::vector<int64_t> out;
        for (int64_t i = from; i <= to; ++i)
            out.push_back(i);
        return out;
    }
};

}

TEST_F(TamuFixture, DefaultLimitsPaintNothingRedAndMoveNothingBack)
{
    auto picker = make(0, "201501311230");
    EXPECT_EQ(picker->frame(), CGRect(0, 300, 320, 216));
    for (auto component : { TamuC::Year, TamuC::Month, TamuC::Day, TamuC::Hour, TamuC::Minute })
        EXPECT_TRUE(redRows(*picker, component, 80).empty());
    auto wheels = picker->myPickerView();
    ASSERT_EQ(wheels->numberOfComponents(), 5);
    EXPECT_EQ(wheels->selectedRowInComponent(0), 45);
    EXPECT_EQ(wheels->selectedRowInComponent(4), 30);
    EXPECT_TRUE(wheels->spin(0, 0));
    ASSERT_EQ(reports.size(), 1u);
    // Only the year wheel moved, so the other texts stay, but the weekday is worked out for the
    // new date: 1970-01-31 was a Saturday.
    EXPECT_EQ(reports[0].first, (TamuDatePicker::Texts { "1970", "01", "31", "12", "30", "周六" }));
    EXPECT_FALSE(reports[0].second);
    EXPECT_EQ(wheels->selectedRowInComponent(0), 0);
}

TEST_F(TamuFixture, DayListFollowsTheChosenYearAndMonth)
{
    auto picker = make(1, "201501310000");
    auto wheels = picker->myPickerView();
    ASSERT_EQ(wheels->numberOfComponents(), 3);
    // February 2015 has 28 days, so the 31st cannot stay and the day drops to 28. Moving on to
    // 2016 adds a 29th row but leaves the day at 28.
    EXPECT_TRUE(wheels->spin(1, 1));
    EXPECT_EQ(picker->dayArray().size(), 28u);
    EXPECT_EQ(picker->currentText(TamuC::Day), "28");
    EXPECT_EQ(wheels->numberOfRowsInComponent(2), 28);
    EXPECT_TRUE(wheels->spin(0, 2016 - 1970));
    EXPECT_EQ(wheels->numberOfRowsInComponent(2), 29);
    EXPECT_EQ(reports.back().first->day, "28");

    // A century year is a leap year only if 400 divides it, hence 29 for 2000 and 28 for 1900.
    // Month 13 gives 0 instead of failing.
    EXPECT_EQ(TamuDatePicker::daysInMonth(2000, 2), 29);
    EXPECT_EQ(TamuDatePicker::daysInMonth(1900, 2), 28);
    EXPECT_EQ(TamuDatePicker::daysInMonth(2049, 2), 28);
    EXPECT_EQ(TamuDatePicker::daysInMonth(2015, 13), 0);
}

TEST_F(TamuFixture, TimeOnlyStyleReportsTheDayOfScrollToDate)
{
    auto picker = make(3, "201603011015");
    auto wheels = picker->myPickerView();
    // This style has only the hour and minute wheels, so component 1 is the minutes and the
    // reported date has to come from ScrollToDate.
    ASSERT_EQ(wheels->numberOfComponents(), 2);
    EXPECT_TRUE(wheels->spin(1, 45));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, (TamuDatePicker::Texts { "2016", "03", "01", "10", "45", "周二" }));
    std::vector<double> labelXs;
    for (const auto& view : picker->subviews())
        if (auto label = std::dynamic_pointer_cast<UILabel>(view))
            labelXs.push_back(label->frame().origin.x);
    EXPECT_EQ(labelXs, (std::vector<double> { 130, 230 }));
}

TEST_F(TamuFixture, RowsOutsideTheLimitsAreRedAndAChoicePastTheUpperLimitMovesBack)
{
    auto picker = make(0, "201503150000", "201503100800", "201505201830");
    // Row 9, the 10th, is not red although its hours before 08:00 are out of range: a row turns
    // red only when nothing in it can be chosen.
    EXPECT_EQ(redRows(*picker, TamuC::Day, 31), range(0, 8));
    EXPECT_EQ(redRows(*picker, TamuC::Year, 80), [&] {
        auto r = range(0, 44);
        auto after = range(46, 79);
        r.insert(r.end(), after.begin(), after.end());
        return r;
    }());
    EXPECT_EQ(redRows(*picker, TamuC::Month, 12), [&] {
        auto r = range(0, 1);
        auto after = range(5, 11);
        r.insert(r.end(), after.begin(), after.end());
        return r;
    }());

    auto wheels = picker->myPickerView();
    ASSERT_TRUE(wheels->spin(2, 9)); // 2015-03-10 00:00, before the lower limit: moved up to it
    EXPECT_EQ(reports.back().first, (TamuDatePicker::Texts { "2015", "03", "10", "08", "00", "周二" }));
    // On the 10th itself the limit reaches down to the hours, so 00 to 07 turn red.
    EXPECT_EQ(redRows(*picker, TamuC::Hour, 24), range(0, 7));

    ASSERT_TRUE(wheels->spin(1, 4)); // May
    ASSERT_TRUE(wheels->spin(2, 19)); // the 20th
    EXPECT_EQ(redRows(*picker, TamuC::Day, 31), range(20, 30));
    ASSERT_TRUE(wheels->spin(3, 18));
    EXPECT_EQ(redRows(*picker, TamuC::Minute, 60), range(31, 59));

    ASSERT_TRUE(wheels->spin(2, 25)); // the 26th, past the upper limit
    // The wheels stood at May 26, 18:00. The whole date goes to the limit, not just the day, so
    // the minutes move from 0 to 30.
    EXPECT_EQ(reports.back().first, (TamuDatePicker::Texts { "2015", "05", "20", "18", "30", "周三" }));
    EXPECT_EQ(wheels->selectedRowInComponent(2), 19);
    EXPECT_EQ(wheels->selectedRowInComponent(4), 30);
}

TEST_F(TamuFixture, WeekdaysAndButtons)
{
    EXPECT_EQ(TamuDatePicker::getWeekDayWithYear(2015, 1, 1), "周四");
    EXPECT_EQ(TamuDatePicker::getWeekDayWithYear(2016, 3, 1), "周二");
    EXPECT_EQ(TamuDatePicker::getWeekDayWithYear(2000, 2, 29), "周二");

    auto picker = make(0, "201501010000");
    for (int64_t tag : { TamuDatePicker::kConfirmTag, TamuDatePicker::kCancelTag }) {
        auto button = std::dynamic_pointer_cast<UIButton>(picker->viewWithTag(tag));
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->tap());
        // Both buttons send the same report, with no texts and finished set, so the chosen date is
        // known only from the earlier spin reports.
        EXPECT_EQ(reports.back(), std::make_pair(std::optional<TamuDatePicker::Texts>(), true));
    }
    EXPECT_TRUE(picker->superview()) << "the owner removes the control";
}

TEST_F(TamuFixture, ATimeTheZoneSkipsDoesNotParseAndLeavesTheWheels)
{
    // China moved its clocks from 02:00 to 03:00 on 1986-05-04.
    EXPECT_FALSE(LocalDateText::parse("198605040230", "yyyyMMddHHmm"));
    EXPECT_TRUE(LocalDateText::parse("198605040330", "yyyyMMddHHmm"));
    EXPECT_FALSE(LocalDateText::parse("2015013", "yyyyMMddHHmm"));

    auto picker = make(0, "198605040130", "198605041000");
    // 02:30 does not exist on that day, so there is no date to compare with the limits. Although
    // it reads as earlier than 10:00, the wheels are not moved up and the texts are reported as
    // they stand.
    ASSERT_TRUE(picker->myPickerView()->spin(3, 2));
    EXPECT_EQ(reports.back().first, (TamuDatePicker::Texts { "1986", "05", "04", "02", "30", "周日" }));
    EXPECT_EQ(picker->myPickerView()->selectedRowInComponent(3), 2);
}
