/*
 * Fills a chat message cell with hand-built messages and compares its frames, hidden parts and row
 * height with numbers worked out from the measured text. The fixture's builder feeds
 * configCellWithUserFeesBackPO, and the same message goes to the static height function, so the
 * drawn bubble and the row reserved for it are checked together. Link taps and copying are then
 * called directly on the cell and observed through its callback, the alerts, the opened addresses
 * and the pasteboard. Screen width is shared state that the sizing test changes, so it has to be
 * put back afterwards.
 */
#include "app/features/me_settings/online_custom_service_cell.h"
#include "me_settings_test_support.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/pasteboard.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

class ServiceCellTest : public MeSettingsScreenTest {
protected:
    // The shared screen outlives a test. Without the reset, a later test would lay out at the last
    // size set here, 375 by 667.
    void TearDown() override
    {
        UIScreen::mainScreen().reset();
        MeSettingsScreenTest::TearDown();
    }
    // The time is shown unless hiddenTime is passed, which puts the content at 28 instead of 8.
    static UserFeedbackPO message(const std::string& content, const std::string& picture, bool mine, bool hiddenTime = false)
    {
        UserFeedbackPO po;
        po.content = content;
        po.picture = picture;
        po.isMine = mine;
        po.hiddenTime = hiddenTime;
        po.senderName = "客服小芽";
        po.sendTime = 1'700'000'000'000;
        return po;
    }
};

TEST_F(ServiceCellTest, BubblesAndRowsAreSizedByTextAndPicture)
{
    const std::string shortText = "你好";
    const std::string longText = "请问怎样把孩子加入班级？我已经收到了老师的邀请短信，但是打开以后不知道下一步该怎么做。";
    for (double width : { 320.0, 375.0 }) {
        // The bounds must be set before a cell is made or a height asked for:
        // cellHeightWithUserFeedBackPO takes no width, yet its result has to match text wrapped
        // for this screen.
        UIScreen::mainScreen().setBounds(CGRect(0, 0, width, 667));
        // The wrapping limit scales with the screen: 180 points at a width of 320, 210.9375 at
        // 375.
        const auto textSize = [&](const std::string& text) {
            return MyHelper::textFrameWithString(text, static_cast<float>(width / 320 * 180), 16);
        };
        struct Case {
            const char* name;
            std::string content;
            std::string picture;
            double bubbleWidth;
            double bubbleHeight;
            double rowHeight;
        };
        const auto shortSize = textSize(shortText);
        const auto longSize = textSize(longText);
        // A row is its bubble plus 64 when there is text and plus 45 when there is none: a picture
        // alone gives 125 and 170. With a picture the bubble is 190 wide until the text passes
        // 150, then text plus 40, so text 170 wide would give 210.
        const std::vector<Case> cases {
            { "text", shortText, "", shortSize.width + 40, 20 + shortSize.height + 5, shortSize.height + 89 },
            { "picture", "", "/files/a.jpg", 190, 125, 170 },
            { "both", shortText, "/files/a.jpg", 190, 120 + shortSize.height + 5, shortSize.height + 189 },
            { "long text and picture", longText, "/files/a.jpg", longSize.width + 10 > 160 ? longSize.width + 40 : 190,
              120 + longSize.height + 5, longSize.height + 189 },
            { "neither", "", "", 40, 25, 70 },
        };
        for (const auto& c : cases) {
            for (bool mine : { true, false }) {
                SCOPED_TRACE(std::string(c.name) + (mine ? " mine " : " desk ") + std::to_string(width));
                auto cell = OnlineCustomServiceCell::create(mine ? OnlineCustomServiceCell::kRightIdentifier : OnlineCustomServiceCell::kLeftIdentifier, mine);
                auto po = message(c.content, c.picture, mine);
                cell->configCellWithUserFeesBackPO(po);
                const auto bubble = cell->bubbleImgV()->frame();
                EXPECT_DOUBLE_EQ(bubble.width(), c.bubbleWidth);
                EXPECT_DOUBLE_EQ(bubble.height(), c.bubbleHeight);
                // Both sides keep 55 points from their own edge. My picture bubble at width 320
                // therefore starts at 320 - 55 - 190 = 75.
                EXPECT_DOUBLE_EQ(bubble.minX(), mine ? width - 55 - c.bubbleWidth : 55);
                EXPECT_DOUBLE_EQ(OnlineCustomServiceCell::cellHeightWithUserFeedBackPO(po), c.rowHeight);
                EXPECT_EQ(cell->chatPicImgV()->isHidden(), c.picture.empty());
                EXPECT_EQ(cell->chatTextL()->isHidden(), c.content.empty());
                EXPECT_DOUBLE_EQ(cell->msgContentView()->frame().minY(), 28);
                EXPECT_DOUBLE_EQ(cell->msgContentView()->frame().height(), c.bubbleHeight + 21);
            }
        }
    }
}

TEST_F(ServiceCellTest, AHiddenTimeStartsTheMessageHigherAndNothingOfTheLastFillStays)
{
    auto cell = OnlineCustomServiceCell::create(OnlineCustomServiceCell::kLeftIdentifier, false);
    cell->configCellWithUserFeesBackPO(message("你好", "/files/a.jpg", false));
    EXPECT_FALSE(cell->chatTimeL()->isHidden());
    // The same cell is filled twice, as a table does when it reuses one, so the second fill has to
    // undo the picture and the time of the first.
    cell->configCellWithUserFeesBackPO(message("再见", "", false, true));
    EXPECT_TRUE(cell->chatTimeL()->isHidden());
    EXPECT_TRUE(cell->chatPicImgV()->isHidden());
    EXPECT_DOUBLE_EQ(cell->msgContentView()->frame().minY(), 8);
}

TEST_F(ServiceCellTest, LinksOpenWebPagesAndAskBeforeCalling)
{
    auto cell = OnlineCustomServiceCell::create(OnlineCustomServiceCell::kLeftIdentifier, false);
    std::vector<std::string> opened;
    cell->OpenUrlBlook = [&](const std::string& address) { opened.push_back(address); };
    cell->autoLinkLabelDidSelectLink(*cell->chatTextL(), "http://www.example.com", AutoLinkTypeURL);
    EXPECT_EQ(opened, (std::vector<std::string> { "http://www.example.com" }));
    cell->autoLinkLabelDidSelectLink(*cell->chatTextL(), "@客服", AutoLinkTypeAt);
    EXPECT_TRUE(alertsShown().empty());
    // The application object is shared, so the count is taken first and Cancel is judged by its
    // not growing.
    const size_t dialled = UIApplication::sharedApplication().openedURLs().size();
    cell->autoLinkLabelDidSelectLink(*cell->chatTextL(), "13800000001", AutoLinkTypePhoneNumber);
    EXPECT_EQ(alertsShown(), (std::vector<std::string> { "|13800000001" }));
    ASSERT_TRUE(answerAlert("Cancel"));
    EXPECT_EQ(UIApplication::sharedApplication().openedURLs().size(), dialled);
    // The first alert is already answered, so the link is tapped again to get one whose Call can
    // be chosen.
    cell->autoLinkLabelDidSelectLink(*cell->chatTextL(), "13800000001", AutoLinkTypePhoneNumber);
    ASSERT_TRUE(answerAlert("Call"));
    EXPECT_EQ(UIApplication::sharedApplication().openedURLs().back(), "tel://13800000001");
}

TEST_F(ServiceCellTest, CopyingPutsTheMessageTextOnThePasteboard)
{
    auto cell = OnlineCustomServiceCell::create(OnlineCustomServiceCell::kRightIdentifier, true);
    cell->configCellWithUserFeesBackPO(message("订单号 20261215", "", true));
    cell->copyed();
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "订单号 20261215");
}

}
