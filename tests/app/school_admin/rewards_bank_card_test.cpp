/*
 * Covers the bank card from typing its number to removing it again. The grouping rule is tested
 * first as a plain function and then through the form's field. The screens follow one path: the
 * card screen opens the form from its add row, the form posts the card, and the card screen gets
 * it back and shows the last four digits. The overview hands its own card to the same screen, and
 * an unbind there must reach it. Countdown time moves only through advance().
 */
#include "app/features/school_admin/bank_card_view_controllers.h"
#include "app/features/school_admin/rewards_overview_view_controller.h"
#include "rewards_test_support.h"

#include "platform/foundation/log.h"
#include "platform/ui/control.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

constexpr const char* kRewardsBindPath = "/api/rest/v3/user/bonus/userinfo";
constexpr const char* kRewardsUnbindPath = "/api/rest/v3/user/bonus/userinfo/delete";
constexpr const char* kRewardsCodePath = "/api/rest/v1/verificationCode";

// Applies one edit and turns a refusal, which is an empty optional, into "<kept>". That text
// cannot be a grouped number, so a table of plain strings can expect either result.
std::string rewardsCardAfter(const std::string& text, size_t location, size_t length, const std::string& replacement)
{
    return bankCardNumberAfterEdit(text, { location, length }, replacement).value_or("<kept>");
}

class RewardsBankCardTest : public RewardsScreenTest {
protected:
    void SetUp() override
    {
        // The base class goes first, so that an account it signs in can be given its phone number
        // here. The form later starts with this number in its phone field.
        RewardsScreenTest::SetUp();
        if (auto account = CloudManager::sharedInstance().currentAccount())
            account->userProfile->cellphone = "13800000001";
    }
    // Returns nothing because ASSERT_TRUE needs a void function; the screens are left in the
    // members instead. Without a card the screen starts with the add row.
    void openCards(const std::shared_ptr<sprout::UserInfo>& card = nullptr)
    {
        cards = std::dynamic_pointer_cast<MyBankCardController>(
            UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier("MyBankCard"));
        ASSERT_TRUE(cards);
        // The card is set before the screen is shown, so its first layout already has it.
        cards->setUserInfo(card);
        navigation = showInNavigation(cards);
    }
    void openForm()
    {
        openCards();
        // Row 0 is the add row only while no card is set, which is why openCards is called without
        // one.
        cards->tableViewDidSelectRowAtIndexPath(*cards->tableView(), { 0, 0 });
        settle();
        form = std::dynamic_pointer_cast<AddBankCardController>(navigation->topViewController());
        ASSERT_TRUE(form) << "the add row opens the form by AddBankSegue";
    }
    // The bank is the same for all callers, and the phone field is left as the form filled it.
    void fill(const std::string& name, const std::string& card, const std::string& code)
    {
        form->nameTF()->setText(name);
        form->addressTF()->setText("招商银行");
        form->cardTF()->setText(card);
        form->verifiCodeTF()->setText(code);
    }
    std::shared_ptr<MyBankCardController> cards;
    std::shared_ptr<AddBankCardController> form;
    std::shared_ptr<UINavigationController> navigation;
};

}

TEST_F(RewardsBankCardTest, TheCardNumberIsGroupedByFourAsItIsTypedPastedOrDeleted)
{
    // Typing 19 digits one by one.
    std::string text;
    for (char digit : std::string("6222021234567890123")) {
        // An empty range at the end of the text is what typing one character means. The position
        // counts the spaces already put in, so it is text.size() and not the number of digits.
        auto next = bankCardNumberAfterEdit(text, { text.size(), 0 }, std::string(1, digit));
        ASSERT_TRUE(next);
        text = *next;
    }
    // 19 digits make four full groups and a rest of three, with a space between groups and none at
    // the end.
    EXPECT_EQ(text, "6222 0212 3456 7890 123");

    // location and length count characters of the grouped text, spaces included: in "6222 0" the
    // last digit is at 5.
    struct Case {
        const char* what;
        std::string text;
        size_t location;
        size_t length;
        std::string replacement;
        std::string expected;
    };
    // The edit is made on the text as shown, then the digits are grouped anew. Taking out position
    // 1 of "6222 0212" leaves 6220212, shown as "6220 212". Deleting just a space changes no
    // digit, so the space comes back. Letters refuse the whole edit, digits among them included,
    // and so does a range that ends at 8 in a text of 4.
    for (const auto& c : std::vector<Case> {
             { "letters pasted", "6222", 4, 0, "12ab", "<kept>" },
             { "digits with spaces pasted", "", 0, 0, "6222 0212 34", "6222 0212 34" },
             { "the only digit after a space deleted", "6222 0", 5, 1, "", "6222" },
             { "a grouping space deleted", "6222 0212", 4, 1, "", "6222 0212" },
             { "a digit inside a group deleted", "6222 0212", 1, 1, "", "6220 212" },
             { "a digit put in the middle", "6222 0212", 2, 0, "9", "6292 2021 2" },
             { "a backspace character", "6222", 4, 0, "\b", "6222" },
             { "a range past the text", "6222", 3, 5, "1", "<kept>" },
         })
        EXPECT_EQ(rewardsCardAfter(c.text, c.location, c.length, c.replacement), c.expected) << c.what;

    const std::string thirty = "6222 0212 3456 7890 1234 5678 9012 34";
    // 30 digits form seven full groups and a rest of two, so seven spaces are added: 37
    // characters. The limit is on digits, not on this length.
    ASSERT_EQ(thirty.size(), 37u);
    // 29 digits and seven spaces are 36 characters, so 36 is the end of the text.
    EXPECT_EQ(rewardsCardAfter("6222 0212 3456 7890 1234 5678 9012 3", 36, 0, "4"), thirty);
    EXPECT_EQ(rewardsCardAfter(thirty, thirty.size(), 0, "5"), "<kept>") << "a 31st digit is refused";
}

TEST_F(RewardsBankCardTest, TheFormsCardFieldTakesEditsThroughTheRule)
{
    openForm();
    auto field = form->cardTF();
    field->typeText("6222021234");
    EXPECT_EQ(field->text(), "6222 0212 34");
    // A refused character must leave the text as it was, not just report false.
    EXPECT_TRUE(!field->insertText("x") && field->text() == "6222 0212 34");
    // False does not mean that nothing changed: the last digit is gone on the next line. The
    // field's return value alone cannot tell a refused edit from one where the form put in the
    // grouped text.
    EXPECT_FALSE(field->deleteBackward());
    EXPECT_EQ(field->text(), "6222 0212 3");
    EXPECT_EQ(form->phoneTF()->text(), "13800000001");
}

TEST_F(RewardsBankCardTest, TheCodeButtonCountsDownOnTheClock)
{
    openForm();
    backend.on("POST", kRewardsCodePath, ScriptedReply::text("ok"));
    // Too short, and digits of another script, are no number.
    for (const char* phone : { "1380000", "138\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0661" }) {
        SCOPED_TRACE(phone);
        // The second number has eleven characters, as a real one has, but eight are Arabic-Indic
        // digits. A check of the length, or of digits in the Unicode sense, would let it through.
        form->phoneTF()->setText(phone);
        form->codeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        settle();
        EXPECT_EQ(alertsShown().back(), "|请输入正确的手机号");
        // The alert is closed before the next number, so that each turn reads its own.
        answerAlert(0);
    }
    EXPECT_TRUE(requestsTo("POST", kRewardsCodePath).empty());

    form->phoneTF()->setText("13800000001");
    form->codeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    auto sent = requestsTo("POST", kRewardsCodePath);
    ASSERT_EQ(sent.size(), 1u);
    // The purpose travels in the query and the phone in the JSON body.
    EXPECT_EQ(sent[0].queryValue("action"), "bindBankCard");
    EXPECT_EQ(sent[0].jsonBody()["phone"], "13800000001");
    EXPECT_EQ(alertsShown().back(), "|验证码已发送到您的手机");
    answerAlert(0);
    const auto& button = form->codeButton();
    // The count starts at 90 with the tap. One second gives 89, eighty more give 9, shown with two
    // digits as 09, and the last nine bring the first title back.
    EXPECT_EQ(button->currentTitle(), "90秒后重发");
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_TRUE(form->verifiCodeTF()->isFirstResponder());
    advance(1);
    EXPECT_EQ(button->currentTitle(), "89秒后重发");
    advance(80);
    EXPECT_EQ(button->currentTitle(), "09秒后重发");
    // Unlike sendActionsForControlEvents above, tap() reports whether the button took the touch,
    // so it shows that the disabled state holds.
    EXPECT_FALSE(button->tap()) << "no second request during the countdown";
    advance(9);
    EXPECT_EQ(button->currentTitle(), "获取验证码");
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_EQ(requestsTo("POST", kRewardsCodePath).size(), 1u);

    // A failed request shows nothing here; the countdown runs all the same.
    backend.on("POST", kRewardsCodePath, ScriptedReply::error(500, 500, "坏了"));
    // The number of alerts is taken first, because the history still has those from the steps
    // above.
    const auto alerts = alertsShown().size();
    form->codeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(alertsShown().size(), alerts);
    EXPECT_EQ(button->currentTitle(), "90秒后重发");
}

TEST_F(RewardsBankCardTest, TheBankPickerFillsTheBankAndCancelLeavesIt)
{
    openForm();
    auto picker = form->bankPicker();
    ASSERT_TRUE(picker) << "the banks come from bankList.plist";
    EXPECT_FALSE(picker->dataSource().empty());
    // Choosing a bank makes the bank field first responder, and both picker buttons end that;
    // cancel must do so without writing.
    form->selectAddress();
    EXPECT_TRUE(form->addressTF()->isFirstResponder());
    // The two buttons are found by tag, since the picker offers no accessor here. Both casts are
    // checked before use.
    auto cancel = std::dynamic_pointer_cast<UIControl>(picker->viewWithTag(CustomPickerView::kCancelTag));
    auto confirm = std::dynamic_pointer_cast<UIControl>(picker->viewWithTag(CustomPickerView::kConfirmTag));
    ASSERT_TRUE(cancel && confirm);
    cancel->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(form->addressTF()->text(), "");
    EXPECT_FALSE(form->addressTF()->isFirstResponder());
    form->selectAddress();
    confirm->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Nothing was scrolled, so confirm takes the first bank of the list.
    EXPECT_EQ(form->addressTF()->text(), picker->dataSource().front());
}

TEST_F(RewardsBankCardTest, BindingSendsTheCardWithoutSpacesAndTheCardScreenShowsItsTail)
{
    std::vector<std::string> logged;
    std::mutex loggedMutex;
    // The observer refers to two locals of this test, so it must be removed before they go out of
    // scope. The lock is there because lines may be logged from another thread.
    setLogObserver([&](std::string_view line) {
        std::lock_guard lock(loggedMutex);
        logged.emplace_back(line);
    });
    openForm();
    std::shared_ptr<sprout::UserInfo> added;
    // Keeps the card that the card screen reports to its opener, to be compared after the bind.
    cards->addBankCardBlock = [&added](const std::shared_ptr<sprout::UserInfo>& card) { added = card; };

    // A card missing, or a holder of spaces or of characters that show
    // nothing, is missing.
    for (auto [holder, card] : { std::pair { "王丽", "" }, std::pair { "\u3000\u3000", "6222 0212 3456 0123" },
             std::pair { "\u200E\u3164\u2800", "6222 0212 3456 0123" } }) {
        SCOPED_TRACE(holder);
        fill(holder, card, "246810");
        form->complete();
        settle();
        EXPECT_EQ(lastHud(), AddBankCardController::kMissing);
    }
    // The list covers the three incomplete forms together: none of them may reach the back end.
    EXPECT_TRUE(requestsTo("POST", kRewardsBindPath).empty());

    // A refused bind keeps everything typed.
    backend.on("POST", kRewardsBindPath, ScriptedReply::error(400, 2034, "验证码错误"));
    fill("王丽", "6222 0212 3456 0123", "111111");
    form->complete();
    settle();
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_EQ(form->cardTF()->text(), "6222 0212 3456 0123");
    EXPECT_EQ(form->verifiCodeTF()->text(), "111111");
    // Closes whatever the refusal put up, without counting on a certain number of alerts.
    while (AlertCenter::shared().topAlert())
        answerAlert(0);

    // The reply carries the full number on purpose: the card screen has to cut it down, and the
    // log check at the end has something to find if it is written out.
    backend.on("POST", kRewardsBindPath,
        ScriptedReply::json({ { "userId", 1001 }, { "reallyName", "王丽" }, { "bankName", "招商银行" }, { "bankCard", "6222021234560123" } }));
    // Only the code is replaced. Name, bank and card are still those of the refused try, so this
    // also shows that they were kept.
    form->verifiCodeTF()->setText("246810");
    form->complete();
    settle();
    auto sent = requestsTo("POST", kRewardsBindPath);
    // The refused request and the accepted one; the body is read from the later.
    ASSERT_EQ(sent.size(), 2u);
    auto body = sent.back().jsonBody();
    EXPECT_EQ(body["reallyName"], "王丽");
    EXPECT_EQ(body["bankName"], "招商银行");
    // The field shows "6222 0212 3456 0123", and the spaces are taken out for sending.
    EXPECT_EQ(body["bankCard"], "6222021234560123");
    EXPECT_EQ(body["verificationCode"], "246810");
    EXPECT_EQ(navigation->topViewController(), cards);
    EXPECT_TRUE(cards->hasCard());
    // The more button belongs to a bound card and disappears again on unbinding.
    EXPECT_EQ(cards->navigationItem().rightBarButtonItem(), cards->moreItem());
    auto row = rowAt(*cards->tableView(), 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->textLabel()->text(), "招商银行");
    EXPECT_EQ(row->detailTextLabel()->text(), "王丽 尾号0123");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->bankCard, "0123") << "only the last four digits are kept";
    // Taken away before the lines are read, so that later log calls do not add to them. Each line
    // is then searched for the number as it was sent, without spaces.
    setLogObserver(nullptr);
    std::lock_guard lock(loggedMutex);
    for (const auto& line : logged)
        EXPECT_EQ(line.find("6222021234560123"), std::string::npos) << line;
}

TEST_F(RewardsBankCardTest, UnbindingGoesBackToTheAddRowAndAFailureKeepsTheCard)
{
    // The values fill the fields by position, so a change in the order of UserInfo's fields
    // changes what this card holds. The number is given in full, and the row must still show just
    // its last four digits.
    openCards(std::make_shared<sprout::UserInfo>(sprout::UserInfo { 1001, 0, "SUN8821", "王丽", "6222021234560123", "招商银行", "" }));
    EXPECT_EQ(rowAt(*cards->tableView(), 0)->detailTextLabel()->text(), "王丽 尾号0123");
    int deleted = 0;
    cards->deleteBankCardBlock = [&deleted] { ++deleted; };

    backend.on("DELETE", kRewardsUnbindPath, ScriptedReply::error(500, 500, "坏了"));
    cards->deleteCard();
    settle();
    // deleteCard sends nothing at first; it opens a sheet, and the first button of that sheet
    // starts the request.
    auto sheet = std::dynamic_pointer_cast<UIActionSheet>(AlertCenter::shared().topAlert());
    ASSERT_TRUE(sheet);
    answerAlert(0);
    EXPECT_TRUE(cards->hasCard());
    // The opener must not be told of an unbind that failed, or it would drop a card that is still
    // bound.
    EXPECT_EQ(deleted, 0);

    backend.on("DELETE", kRewardsUnbindPath, ScriptedReply::json({ { "userId", 1001 } }));
    cards->deleteCard();
    settle();
    answerAlert(0);
    // The failed try and the one that went through. Without the first, a screen that gives up
    // after a failure would pass.
    EXPECT_EQ(requestsTo("DELETE", kRewardsUnbindPath).size(), 2u);
    EXPECT_FALSE(cards->hasCard());
    EXPECT_FALSE(cards->navigationItem().rightBarButtonItem());
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<AddBankCell>(rowAt(*cards->tableView(), 0)));
}

TEST_F(RewardsBankCardTest, TheOverviewHandsTheBoundCardToTheCardScreen)
{
    // Scripted before the overview is shown, because it loads its profile then. The bound card is
    // part of that profile.
    backend.on("GET", "/api/rest/v3/user/bonus/profile",
        ScriptedReply::json({ { "userInfo", { { "recommendCode", "SUN8821" }, { "reallyName", "王丽" }, { "bankName", "招商银行" }, { "bankCard", "6222021234560123" } } },
            { "recommendUrl", "/app/recommend/school.shtml" } }));
    auto overview = std::dynamic_pointer_cast<RecommendSchoolController>(
        UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier("RecommendSchool"));
    navigation = showInNavigation(overview);
    settle();
    // Opens the card screen the way a tap on the row does, so the handing over of the card is
    // tested along with it.
    overview->tableViewDidSelectRowAtIndexPath(*overview->tableView(), { 0, RecommendSchoolController::BankCardRow });
    settle();
    cards = std::dynamic_pointer_cast<MyBankCardController>(navigation->topViewController());
    ASSERT_TRUE(cards);
    EXPECT_TRUE(cards->hasCard());
    EXPECT_EQ(rowAt(*cards->tableView(), 0)->detailTextLabel()->text(), "王丽 尾号0123");

    // An unbind there reaches the overview's profile.
    backend.on("DELETE", kRewardsUnbindPath, ScriptedReply::json({ { "userId", 1001 } }));
    cards->deleteCard();
    settle();
    answerAlert(0);
    // The overview's own profile is read, not the card screen. If its card were still there,
    // opening the row again would show a card that is no longer bound.
    EXPECT_TRUE(overview->profile()->userInfo->bankCard.empty());
}
