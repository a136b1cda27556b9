/*
 * Shows custom alerts, answers them by title or by index, and checks what the completion is told
 * and when. An alert goes from make() through show() to a single answer. The centre that holds the
 * visible alerts is shared by the process, so a test that shows one also answers it. The remaining
 * checks read the button colour and the alert's line in the screen dump.
 */
#include "platform/ui/custom_alert_view.h"

#include "platform/ui/alert.h"
#include "platform/ui/dump.h"
#include "platform/ui/driver.h"
#include "platform/ui/label.h"
#include "platform/ui/localized.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

using namespace sprout::platform;

TEST(CustomAlertView, ButtonsCountCancelFirstAndTheCompletionHearsWhichOnce)
{
    // With neither title given, the alert falls back to one button titled by the localized "Ok",
    // which counts as cancel.
    setLocalizedStrings({ { "Ok", "好" } });
    struct Case {
        std::optional<std::string> cancel;
        std::optional<std::string> other;
        std::vector<std::string> titles;
        // Is -1 when there is no cancel button; the other button then moves up from index 1 to 0.
        long cancelIndex;
        const char* answer;
        bool cancelled;
        long index;
    };
    const Case cases[] = {
        { "我知道了", "去设置", { "我知道了", "去设置" }, 0, "去设置", false, 1 },
        { "我知道了", "去设置", { "我知道了", "去设置" }, 0, "我知道了", true, 0 },
        { "我知道了", std::nullopt, { "我知道了" }, 0, "我知道了", true, 0 },
        { std::nullopt, "确定", { "确定" }, -1, "确定", false, 0 },
        { std::nullopt, std::nullopt, { "好" }, 0, "好", true, 0 },
    };
    for (const auto& c : cases) {
        std::vector<std::pair<bool, long>> heard;
        auto alert = CustomAlertView::make("提示", "内容", c.cancel, c.other,
            [&](bool cancelled, long index) { heard.emplace_back(cancelled, index); });
        alert->show();
        EXPECT_EQ(alert->buttonTitles(), c.titles);
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
        EXPECT_TRUE(heard.empty()) << "nothing before a button is chosen";
        EXPECT_TRUE(answerAlert(c.answer));
        // A second dismissal is refused, and the list compared below shows that it does not call
        // the completion again.
        EXPECT_FALSE(alert->dismissWithClickedButtonIndex(0)) << "dismissed once only";
        EXPECT_EQ(heard, (std::vector<std::pair<bool, long>> { { c.cancelled, c.index } })) << c.answer;
    }
}

TEST(CustomAlertView, CompletionRunsAfterTheAlertLeftTheScreen)
{
    // Starts as true, so the check below fails if the completion never runs.
    bool wasVisible = true;
    std::shared_ptr<AlertBase> topDuring;
    auto alert = CustomAlertView::make(std::nullopt, "确定删除吗？", "否", "是");
    alert->setCompletion([&](bool, long) {
        wasVisible = alert->isVisible();
        topDuring = AlertCenter::shared().topAlert();
    });
    alert->show();
    alert->show();
    EXPECT_EQ(AlertCenter::shared().visibleAlerts().size(), 1u) << "shown once however often asked";
    // Index 1 is "是", since the cancel button comes first at 0.
    EXPECT_TRUE(AlertCenter::shared().answer(1));
    EXPECT_FALSE(wasVisible);
    EXPECT_EQ(topDuring, nullptr);
    EXPECT_EQ(alert->dismissedIndex(), 1);
}

TEST(CustomAlertView, ButtonTitlesTakeTheAccentColour)
{
    auto alert = CustomAlertView::make("t", std::nullopt, "取消", "确定");
    EXPECT_EQ(alert->buttonTitleColor(), UIColor::rgb(248, 102, 66));
}

TEST(CustomAlertView, TheScreenDumpShowsItWithItsContentTexts)
{
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(std::make_shared<UIViewController>());
    window->makeKeyAndVisible();

    auto preview = UIView::make(CGRect(0, 0, 270, 90));
    auto content = UIView::make<UILabel>(CGRect(80, 15, 190, 65));
    content->setText("宝宝的第一幅画");
    preview->addSubview(content);
    auto hidden = UIView::make<UILabel>(CGRect(0, 0, 10, 10));
    hidden->setText("看不见");
    // Its text must stay out of the dump, whose content part is expected to hold the visible label
    // alone.
    hidden->setHidden(true);
    preview->addSubview(hidden);
    auto alert = CustomAlertView::make("分享卡片", std::nullopt, "取消", "发送");
    alert->setContentView(preview);
    alert->show();

    std::string screen = dumpScreen();
    EXPECT_NE(screen.find("alerts:\n  CustomAlertView \"分享卡片\" [取消 (cancel)] [发送] content=\"宝宝的第一幅画\"\n"),
        std::string::npos)
        << screen;
    // No fixture clears the alert centre here, so answering takes the alert down before another
    // test looks.
    EXPECT_TRUE(answerAlert("取消"));
}
