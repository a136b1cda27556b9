/*
 * Checks how action sheets and alerts are put together from optional titles, and which index their
 * handlers get. The sheet builder returns a sheet that the caller must show, while the alert
 * builder shows its alert itself. AlertCenter then plays the user, answering the top one by title
 * or by index. Both builders take fallback titles from the localized strings, so tests that rely
 * on one set it first.
 */
#include "kit/alert_builders.h"

#include "platform/ui/localized.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

TEST(ActionSheetBuilder, NumbersDestructiveThenOthersThenCancel)
{
    // The last case passes an empty cancel title and expects this translation in its place.
    setLocalizedStrings({ { "Cancel", "取消" } });
    struct Case {
        const char* name;
        std::optional<std::string> destructive;
        std::vector<std::string> others;
        std::optional<std::string> cancel;
        std::vector<std::string> titles;
        // An index of -1 means that the sheet has no such button.
        long cancelIndex;
        long destructiveIndex;
    };
    // Indexes follow the order of the titles: in "all kinds" the destructive button is 0, the two
    // others are 1 and 2, and cancel is 3. A missing cancel title adds no button, but an empty one
    // does.
    const Case cases[] = {
        { "cancel only", std::nullopt, {}, "取消", { "取消" }, 0, -1 },
        { "all kinds", "退出登录", { "拍照", "相册" }, "取消", { "退出登录", "拍照", "相册", "取消" }, 3, 0 },
        { "no cancel", std::nullopt, { "复制" }, std::nullopt, { "复制" }, -1, -1 },
        { "empty cancel title", std::nullopt, { "复制" }, "", { "复制", "取消" }, 1, -1 },
    };
    for (const auto& c : cases) {
        auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle("标题", c.destructive, c.others, c.cancel, nullptr);
        EXPECT_EQ(sheet->buttonTitles(), c.titles) << c.name;
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex) << c.name;
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex) << c.name;
        EXPECT_FALSE(sheet->isVisible()) << c.name << ": the caller shows it";
    }
}

TEST(ActionSheetBuilder, ReportsTheTappedIndexToItsBlock)
{
    long tapped = -1;
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, "删除", { "编辑" }, "取消",
        [&](UIActionSheet&, long index) { tapped = index; });
    sheet->showInView(UIView::make());
    EXPECT_TRUE(AlertCenter::shared().answer("取消"));
    // 删除 is 0 and 编辑 is 1, so cancel, coming last, reports 2.
    EXPECT_EQ(tapped, 2);
}

TEST(AlertViewBuilder, ShowsAtOnceAndAnswersByIndex)
{
    std::optional<long> answered;
    std::string typed;
    auto alert = UIAlertViewBuilder::pelk_showAlertViewWithTitle("修改备注", "请输入", UIAlertViewStyle::PlainTextInput, "取消",
        { "确定" }, [&](UIAlertView& a, long index) {
            answered = index;
            // Read inside the handler, so the typed text must still be there when the answer
            // arrives.
            typed = a.textFieldAtIndex(0)->text();
        });
    EXPECT_EQ(AlertCenter::shared().topAlert(), alert);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "取消", "确定" }));
    alert->textFieldAtIndex(0)->setText("小明");
    // In an alert cancel comes first, as index 0, so 1 is 确定.
    EXPECT_TRUE(AlertCenter::shared().answer(1));
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(typed, "小明");
}

TEST(AlertViewBuilder, AlwaysHasAButtonAndNeedsNoHandler)
{
    setLocalizedStrings({ { "Dismiss", "关闭" } });
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::vector<std::string> titles;
    };
    // Unlike the sheet, an alert treats an empty cancel title as none. The localized Dismiss
    // button appears just where there would otherwise be no button at all.
    const Case cases[] = {
        { std::nullopt, {}, { "关闭" } },
        { "", {}, { "关闭" } },
        { std::nullopt, { "好", "不好" }, { "好", "不好" } },
        { "", { "好" }, { "好" } },
    };
    for (const auto& c : cases) {
        auto alert = UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, "m", UIAlertViewStyle::Default, c.cancel,
            c.others, nullptr);
        EXPECT_EQ(alert->buttonTitles(), c.titles);
        EXPECT_FALSE(alert->hasDidDismissBlock());
        // Each alert is answered before the next is shown, which is why none is left on top after
        // the loop.
        EXPECT_TRUE(AlertCenter::shared().answer(0)) << "closes without calling anything";
    }
    EXPECT_EQ(AlertCenter::shared().topAlert(), nullptr);
}
