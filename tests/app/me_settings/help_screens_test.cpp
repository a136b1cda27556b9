/*
 * Tests the online help page, the feedback form and two text helpers. The help tests check which
 * link addresses yield text to copy and when the chat button appears. The feedback test goes from
 * the settings row through typing, a failed send and a second, successful one. The helper tests
 * need no screen and therefore run without the fixture.
 */
#include "app/features/me_settings/help_screens.h"
#include "app/features/me_settings/me_settings_support.h"
#include "me_settings_test_support.h"

#include "app/common/web/web_address.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/driver.h"
#include "platform/ui/pasteboard.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

class HelpScreensTest : public MeSettingsScreenTest { };

TEST_F(HelpScreensTest, CopyLinksAreTakenOnlyFromTheWebHost)
{
    const std::string base = webHostBaseAddress();
    struct Case {
        std::string address;
        std::optional<std::string> copied;
    };
    // The second address shows that percent escapes are decoded and that the text runs from the
    // first "ioscopy/" to the end, so a later "/ioscopy/2" stays part of it. The last two contain
    // "ioscopy/" too but are not on the web host, so they give nothing.
    for (const auto& c : std::vector<Case> {
             { base + "/app/help/ioscopy/sprout-kefu", "sprout-kefu" },
             { base + "/app/help/ioscopy/%E5%AE%A2%E6%9C%8D/ioscopy/2", "客服/ioscopy/2" },
             { base + "/app/help/index.shtml", std::nullopt },
             { "http://evil.test/ioscopy/steal", std::nullopt },
             { "tel://ioscopy/123", std::nullopt },
         }) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(OnlineHelpViewController::copiedText(c.address), c.copied);
    }
}

TEST_F(HelpScreensTest, TheHelpPageOpenedFromTheChatHasNoChatButton)
{
    for (bool fromChat : { false, true }) {
        auto help = ScreenRegistry::shared().instantiate("OnlineHelpViewController", { { "isFromOnlineCustomVC", fromChat } });
        auto page = std::dynamic_pointer_cast<OnlineHelpViewController>(help);
        ASSERT_TRUE(page);
        // Asking for the view makes the page load without a window; the bar button and the address
        // are read after that.
        page->view();
        EXPECT_EQ(page->navigationItem().rightBarButtonItem() != nullptr, !fromChat);
        EXPECT_EQ(page->url().value_or(""), webHostBaseAddress() + OnlineHelpViewController::kHelpPath);
    }
}

TEST_F(HelpScreensTest, FeedbackSendsWhenThereIsTextAndKeepsItOnFailure)
{
    // The two replies are used in turn: the first send fails, the second succeeds.
    backend.on("POST", "/api/rest/v2/user/feedback", ScriptedReply::error(500, 500, "服务器忙"));
    backend.on("POST", "/api/rest/v2/user/feedback", ScriptedReply::text("ok"));
    showScene("AppSetting");
    ASSERT_TRUE(tapRowWithText("意见反馈"));
    settle();
    // The form is presented in a navigation controller of its own, so it is not found on the
    // `navigation` stack.
    auto presented = std::dynamic_pointer_cast<UINavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    auto feedback = std::dynamic_pointer_cast<FeedBackViewController>(presented->topViewController());
    ASSERT_TRUE(feedback);
    EXPECT_FALSE(feedback->sendItem()->isEnabled());
    ASSERT_TRUE(typeInto("contentTV", std::string(600, 'a')));
    // 600 typed characters are cut to 500, and the form can still be sent.
    EXPECT_EQ(feedback->contentTV()->text().size(), 500u);
    EXPECT_TRUE(feedback->sendItem()->isEnabled());
    feedback->contentTV()->setText("");
    // Setting the text from code does not notify the delegate, so the test calls it to let the
    // send button follow.
    feedback->textViewDidChange(*feedback->contentTV());
    EXPECT_FALSE(feedback->sendItem()->isEnabled());

    ASSERT_TRUE(typeInto("contentTV", "希望增加夜间模式"));
    ASSERT_TRUE(tapNavigationItem(false, "发送"));
    settle();
    // The alert shows a fixed connection message, not the server's own "服务器忙".
    EXPECT_EQ(alertsShown().back(), "发送反馈失败|连接失败，请检查您的网络设置");
    ASSERT_TRUE(answerAlert("Ok"));
    EXPECT_EQ(feedback->contentTV()->text(), "希望增加夜间模式");
    ASSERT_TRUE(tapNavigationItem(false, "发送"));
    settle();
    EXPECT_EQ(alertsShown().back(), "|已收录,感谢你的反馈!");
    ASSERT_TRUE(answerAlert("Ok"));
    settle();
    EXPECT_FALSE(navigation->presentedViewController());
    auto sent = requestsTo("POST", "/api/rest/v2/user/feedback");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back().jsonBody()["content"], "希望增加夜间模式");
}

TEST(MeSettingsSupportTest, TextsAreCutOnACharacterAndNumbersDialledOnlyWhenPlain)
{
    EXPECT_EQ(cutToUtf16Units("abc", 2), "ab");
    // The emoji takes two UTF-16 units, so with "a" the text has three. A limit of 2 falls inside
    // the pair, and the whole emoji is dropped.
    EXPECT_EQ(cutToUtf16Units("a😀", 2), "a") << "a character of two units is not split";
    EXPECT_EQ(cutToUtf16Units("客服", 5), "客服");
    auto& application = UIApplication::sharedApplication();
    // Spaces and hyphens are taken out and a leading plus is kept. A character such as ";" refuses
    // the whole number instead of being stripped, and an empty number dials nothing.
    for (const auto& [number, dialled] : std::vector<std::pair<std::string, std::optional<std::string>>> {
             { "400-860-1166", "tel://4008601166" },
             { "+86 138 0000 0001", "tel://+8613800000001" },
             { "138;rm", std::nullopt },
             { "", std::nullopt },
         }) {
        SCOPED_TRACE(number);
        // The shared application keeps the addresses of earlier rounds, so the count is compared
        // with the one before this call.
        const size_t before = application.openedURLs().size();
        dialTelephone(number);
        if (dialled) {
            ASSERT_EQ(application.openedURLs().size(), before + 1);
            EXPECT_EQ(application.openedURLs().back(), *dialled);
        } else {
            EXPECT_EQ(application.openedURLs().size(), before);
        }
    }
}

}
