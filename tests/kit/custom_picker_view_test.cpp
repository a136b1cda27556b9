/*
 * Drives a picker panel inside a real window by tapping its tagged buttons and turning its wheels.
 * The type given at creation decides whether the panel holds a date picker or a list picker; the
 * other accessor then gives null. Each tap on confirm or cancel calls the panel's block, and the
 * fixture collects those calls in order for the tests to compare.
 */
#include "kit/custom_picker_view.h"

#include "kit/local_date_text.h"

#include "platform/ui/application.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

struct PickerPanelFixture : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    // One entry for each call of the block: whether it was cancelled, and the text, which is empty
    // on cancel.
    std::vector<std::pair<bool, std::optional<std::string>>> outcomes;
    void SetUp() override { window->makeKeyAndVisible(); }
    std::shared_ptr<CustomPickerView> make(int64_t type, std::vector<std::string> list = {})
    {
        // The block captures the fixture, so a panel must not report after its test has ended.
        auto panel = CustomPickerView::initWithFrame(CGRect(0, 0, 320, 216), type, std::move(list),
            [this](bool cancelled, const std::optional<std::string>& text) { outcomes.emplace_back(cancelled, text); });
        window->addSubview(panel);
        return panel;
    }
    bool tapTag(const std::shared_ptr<CustomPickerView>& panel, int64_t tag) { return panel->viewWithTag(tag)->tap(); }
};

}

TEST_F(PickerPanelFixture, DatePanelConfirmedAtOnceGivesTodayAndKeepsTheLastTurnedDate)
{
    auto panel = make(CustomPickerView::kDateType);
    ASSERT_TRUE(panel->picker());
    EXPECT_FALSE(panel->pickerView());
    // The top 25 points of the panel stay free of the picker, which gets the remaining 216 - 25 =
    // 191.
    EXPECT_EQ(panel->picker()->frame(), CGRect(0, 25, 320, 191));
    EXPECT_TRUE(tapTag(panel, CustomPickerView::kConfirmTag));
    std::string today = LocalDateText::format(std::chrono::system_clock::now(), "yyyy年MM月dd日");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], std::make_pair(false, std::optional<std::string>(today)));

    auto birthday = LocalDateText::parse("2012年06月01日", "yyyy年MM月dd日");
    ASSERT_TRUE(birthday);
    EXPECT_TRUE(panel->picker()->spinTo(*birthday));
    // Cancelling reports no text but does not undo the turn: the confirm after it still gives the
    // 2012 date.
    EXPECT_TRUE(tapTag(panel, CustomPickerView::kCancelTag));
    EXPECT_TRUE(tapTag(panel, CustomPickerView::kConfirmTag));
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[1], std::make_pair(true, std::optional<std::string>()));
    EXPECT_EQ(outcomes[2], std::make_pair(false, std::optional<std::string>("2012年06月01日")));
}

TEST_F(PickerPanelFixture, ListPanelGivesTheChosenTextAndTheFirstWhenNeverTurned)
{
    auto panel = make(CustomPickerView::kListType, { "男", "女" });
    ASSERT_TRUE(panel->pickerView());
    EXPECT_FALSE(panel->picker());
    EXPECT_TRUE(tapTag(panel, CustomPickerView::kConfirmTag));
    // Component 0, row 1, which is the second text of the list.
    EXPECT_TRUE(panel->pickerView()->spin(0, 1));
    EXPECT_TRUE(tapTag(panel, CustomPickerView::kConfirmTag));
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].second, "男");
    EXPECT_EQ(outcomes[1], std::make_pair(false, std::optional<std::string>("女")));
}
