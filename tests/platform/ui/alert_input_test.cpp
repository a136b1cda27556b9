// Typing into the text fields of the alert on top, as the driver and the
// terminal do.
#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

using namespace sprout::platform;

namespace {

// Takes digits only, as a phone field's delegate might.
struct AlertInputDigitsOnly : UITextFieldDelegate {
    // Empty text has no offending character, so it is accepted and a field can still be cleared.
    bool shouldChangeText(UITextField&, std::string_view text) override
    {
        return text.find_first_not_of("0123456789") == std::string::npos;
    }
};

// The alert centre is shared, so what one case leaves on top would be met by the next. Sheets and
// custom alerts are dismissed by the same loop.
void alertInputDismissAll()
{
    while (auto alert = AlertCenter::shared().topAlert())
        alert->dismissWithClickedButtonIndex(0, false);
}

}

TEST(AlertInput, TypingReachesTheFieldByNumberOrPlaceholderAndTheHandlerReadsIt)
{
    std::string user, password;
    auto alert = UIAlertView::make("登录", std::nullopt, "取消");
    alert->addButtonWithTitle("确定");
    alert->setAlertViewStyle(UIAlertViewStyle::LoginAndPasswordInput);
    // The placeholder is what the second field is found by further down.
    alert->textFieldAtIndex(1)->setPlaceholder("密码");
    int edits = 0;
    alert->textFieldAtIndex(0)->addTarget([&](UIControl&) { ++edits; }, UIControlEventEditingChanged);
    // Reads the fields during the dismissal, so the typed text must outlast the alert's time on
    // screen.
    alert->setDidDismissBlock([&](UIAlertView& shown, long) {
        user = shown.textFieldAtIndex(0)->text();
        password = shown.textFieldAtIndex(1)->text();
    });
    alert->show();

    // Fields are numbered from 1 when typed into, so "1" is the field at index 0.
    EXPECT_TRUE(typeIntoAlert("1", "园长"));
    EXPECT_EQ(edits, 1) << "an edit as any field sends";
    EXPECT_TRUE(typeIntoAlert("密码", "secret"));
    EXPECT_EQ(UIView::currentFirstResponder(), alert->textFieldAtIndex(1)) << "the field typed into has the keyboard";
    EXPECT_TRUE(answerAlert("确定"));
    EXPECT_EQ(user, "园长");
    EXPECT_EQ(password, "secret");
    EXPECT_EQ(UIView::currentFirstResponder(), nullptr) << "the keyboard leaves with the alert";
}

TEST(AlertInput, WhatCannotTakeTheTextRefusesAndKeepsTheField)
{
    auto digits = std::make_shared<AlertInputDigitsOnly>();
    struct Case {
        const char* what;
        UIAlertViewStyle style;
        const char* field;
        const char* text;
    };
    const Case cases[] = {
        { "an alert without fields", UIAlertViewStyle::Default, "1", "x" },
        { "a field the style lacks", UIAlertViewStyle::PlainTextInput, "2", "x" },
        { "a number from 1, not 0", UIAlertViewStyle::PlainTextInput, "0", "x" },
        { "an empty placeholder", UIAlertViewStyle::PlainTextInput, "", "x" },
        { "a refusing delegate", UIAlertViewStyle::PlainTextInput, "1", "abc" },
    };
    for (const auto& c : cases) {
        auto alert = UIAlertView::make("t", std::nullopt, "取消");
        alert->setAlertViewStyle(c.style);
        // The default style has no fields, so there is nothing to prepare in that case.
        if (auto field = alert->textFieldAtIndex(0)) {
            // A known text to start from: a refused edit must leave "5" there, neither emptied nor
            // partly replaced.
            field->setText("5");
            field->setDelegate(digits);
        }
        alert->show();
        EXPECT_FALSE(typeIntoAlert(c.field, c.text)) << c.what;
        if (auto field = alert->textFieldAtIndex(0)) {
            EXPECT_EQ(field->text(), "5") << c.what;
        }
        alertInputDismissAll();
    }

    EXPECT_FALSE(typeIntoAlert("1", "x")) << "no alert on top";
    // Sheets and custom alerts share the top place with plain alerts, so typing must tell them
    // apart and refuse instead of reaching for a field they do not have.
    auto sheet = UIActionSheet::make("操作");
    sheet->addButtonWithTitle("拍照");
    sheet->showInView(nullptr);
    EXPECT_FALSE(typeIntoAlert("1", "x")) << "a sheet takes no text";
    alertInputDismissAll();
    CustomAlertView::make("提示", "m", "我知道了", std::nullopt)->show();
    EXPECT_FALSE(typeIntoAlert("1", "x")) << "the custom alert takes no text";
    alertInputDismissAll();
}
