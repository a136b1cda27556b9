/*
 * Shows alerts and action sheets and answers them through the shared alert centre, as a user's
 * taps would. The latest one shown is on top; an answer by index or title dismisses it, and the
 * one beneath is on top again. The button's own handler runs first, then the dismiss block with
 * the index. The last two tests show nothing and check only the indexes, titles and fields that
 * were built.
 */
#include "platform/ui/alert.h"
#include "platform/ui/localized.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

using namespace sprout::platform;

TEST(AlertCenter, AnswersTheTopAlertOnceByIndexOrTitle)
{
    auto& center = AlertCenter::shared();
    std::vector<long> answers;
    auto first = UIAlertView::make("标题", "内容", "我知道了");
    // The cancel title given above has index 0, so this button is 1.
    first->addButtonWithTitle("去设置");
    first->setDidDismissBlock([&](UIAlertView&, long index) { answers.push_back(index); });
    first->show();
    auto second = UIAlertView::make(std::nullopt, "第二个", std::nullopt);
    second->addButtonWithTitle("好");
    // Adding 100 tells the two alerts apart: the only button here is 0 and records 100, while the
    // first alert records a plain 1.
    second->setDidDismissBlock([&](UIAlertView&, long index) { answers.push_back(100 + index); });
    second->show();

    EXPECT_EQ(center.topAlert(), second);
    EXPECT_FALSE(center.answer(5)) << "no such button";
    EXPECT_TRUE(center.answer("好"));
    EXPECT_EQ(center.topAlert(), first);
    EXPECT_TRUE(center.answer(1));
    EXPECT_EQ(answers, (std::vector<long> { 100, 1 }));

    EXPECT_FALSE(first->dismissWithClickedButtonIndex(0)) << "dismissed once only";
    first->show();
    EXPECT_EQ(center.topAlert(), nullptr) << "a dismissed alert does not come back";
    // Two alerts were shown, and the refused second show adds no third entry.
    EXPECT_EQ(center.history().size(), 2u);
}

TEST(AlertCenter, ButtonHandlerRunsBeforeTheDismissBlock)
{
    std::vector<std::string> order;
    auto sheet = UIActionSheet::make("title");
    sheet->addButtonWithTitle("拍照", [&] { order.push_back("button"); });
    sheet->setDidDismissBlock([&](UIActionSheet& s, long index) {
        EXPECT_FALSE(s.isVisible());
        order.push_back("dismiss " + std::to_string(index));
    });
    sheet->showInView(nullptr);
    EXPECT_TRUE(AlertCenter::shared().answer(0));
    EXPECT_EQ(order, (std::vector<std::string> { "button", "dismiss 0" }));
}

TEST(AlertCenter, SheetCancelWithoutTitleIsTheLocalizedCancel)
{
    setLocalizedStrings({ { "Cancel", "取消" } });
    auto sheet = UIActionSheet::make(std::nullopt);
    EXPECT_EQ(sheet->setDestructiveButtonWithTitle("删除"), 0);
    // Buttons are numbered in the order they are added, so the cancel button follows the
    // destructive one.
    EXPECT_EQ(sheet->setCancelButtonWithTitle(""), 1);
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "取消");
    EXPECT_EQ(sheet->cancelButtonIndex(), 1);
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
}

TEST(AlertCenter, InputStylesGiveTheirFields)
{
    auto alert = UIAlertView::make("t", std::nullopt, "取消");
    alert->setAlertViewStyle(UIAlertViewStyle::LoginAndPasswordInput);
    ASSERT_TRUE(alert->textFieldAtIndex(1));
    EXPECT_TRUE(alert->textFieldAtIndex(1)->isSecureTextEntry());
    EXPECT_FALSE(alert->textFieldAtIndex(0)->isSecureTextEntry());
    EXPECT_FALSE(alert->textFieldAtIndex(2));
    // Going back to the default style takes the fields away again.
    alert->setAlertViewStyle(UIAlertViewStyle::Default);
    EXPECT_FALSE(alert->textFieldAtIndex(0));
}
