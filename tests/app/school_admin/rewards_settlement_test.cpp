/*
 * Drives the referral list screen, its row cell and the settlement cell against a scripted back
 * end, then checks what a person sees and which requests went out. List tests script a reply, open
 * the screen and let settle() run the work; each later page replaces the script before the footer
 * is triggered. Cell tests build a cell straight from a bonus record, with no list behind it. The
 * apply tests go tap, alert, answer, request in that order, so settle() has to run between the tap
 * and the answer.
 */
#include "app/features/school_admin/settlement_cell.h"
#include "app/features/school_admin/settlement_view_controller.h"
#include "rewards_test_support.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/dump.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

// First and later pages share this path; the minDataId query value is what tells the requests
// apart.
constexpr const char* kRewardsListPath = "/api/rest/v3/user/bonus/list";

// The school name carries the id, so the entries of one page stay distinct although their other
// values are the same.
json settleEntry(int64_t id, const std::string& status, const std::string& remark = "")
{
    return { { "id", id }, { "createTime", 1700000000000 }, { "schoolName", "幼儿园" + std::to_string(id) }, { "status", status },
        { "schoolChildNum", 120 }, { "registerChildNum", 60 }, { "bonus", 300 }, { "remark", remark } };
}

// Ids run downwards: settlePage(24013, 10) gives 24013 to 24004. The last entry therefore holds
// the smallest id of the page, the one the next request is expected to send as minDataId. A count
// of 0 would give an empty array.
json settlePage(int64_t first, int64_t count, const std::string& status = "CHECK")
{
    json page = json::array();
    for (int64_t id = first; id > first - count; --id)
        page.push_back(settleEntry(id, status));
    return page;
}

// The id stays 24012 because the apply tests spell it out in their request path; change both
// together. The default status NO_APPLY gives a row whose button does not respond, so tests that
// tap must pass CAN_APPLY.
UserBonus settleBonus(int64_t schoolChildren, int64_t registered, const std::string& status = "NO_APPLY", const std::string& remark = "")
{
    UserBonus bonus;
    bonus.bonusId = 24012;
    bonus.schoolName = "百合幼儿园";
    bonus.createTime = 1700000000000;
    bonus.status = status;
    bonus.schoolChildNum = schoolChildren;
    bonus.registerChildNum = registered;
    bonus.bonus = 300;
    bonus.remark = remark;
    return bonus;
}

class RewardsSettlementTest : public RewardsScreenTest {
protected:
    // Script the back end before calling this, because opening the screen already sends the first
    // request. Each call makes a new controller, so a test can open the list twice under different
    // replies.
    std::shared_ptr<SettleViewController> openList()
    {
        list = SettleViewController::make();
        showInNavigation(list);
        settle();
        return list;
    }
    // The height is computed from the same record that fills the cell, and the layout pass runs
    // last, so the frames are final when a test reads them.
    std::shared_ptr<SettleCell> settleCell(const UserBonus& bonus)
    {
        auto cell = LMTableViewCell::create<SettleCell>(UITableViewCellStyle::Default, std::string(SettleCell::kReuseIdentifier));
        cell->setFrame(CGRect(0, 0, 320, SettleCell::heightForCellWithModel(bonus)));
        cell->configureBonus(bonus);
        cell->layoutIfNeeded();
        return cell;
    }
    // Replaced by each openList(), so after a second opening it refers to the newer screen.
    std::shared_ptr<SettleViewController> list;
};

}

TEST_F(RewardsSettlementTest, PagesFollowTheLastEntryAndAnEmptyPageEndsTheFooter)
{
    backend.on("GET", kRewardsListPath, ScriptedReply::json(settlePage(24013, 10)));
    openList();
    EXPECT_EQ(list->title(), "我的推荐");
    ASSERT_EQ(list->dataSourceM().size(), 10u);
    EXPECT_FALSE(list->firstIn());
    auto footer = list->tableView()->refreshFooter();
    ASSERT_TRUE(footer) << "a first page with entries installs the load-more footer";
    auto first = requestsTo("GET", kRewardsListPath);
    ASSERT_EQ(first.size(), 1u);
    // With no entry loaded yet, the first request starts from 0.
    EXPECT_EQ(first[0].queryValue("minDataId"), "0");

    // This page continues right below the first one, 24003 to 24001, so the list grows to 10 + 3 =
    // 13 rows and its last id becomes 24001.
    backend.on("GET", kRewardsListPath, ScriptedReply::json(settlePage(24003, 3)));
    footer->beginRefreshing();
    settle();
    EXPECT_EQ(list->dataSourceM().size(), 13u);
    // The first page ended at 24013 - 9 = 24004. back() picks the newest request, since the
    // earlier one to the same path is still recorded.
    EXPECT_EQ(requestsTo("GET", kRewardsListPath).back().queryValue("minDataId"), "24004");

    backend.on("GET", kRewardsListPath, ScriptedReply::json(json::array()));
    footer->beginRefreshing();
    settle();
    EXPECT_EQ(requestsTo("GET", kRewardsListPath).back().queryValue("minDataId"), "24001");
    // An empty page is the only end mark the list gets. It closes the footer and leaves the 13
    // rows alone.
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 13);
}

TEST_F(RewardsSettlementTest, AnEmptyFirstPageSaysSoAndAFailedOneOffersARetry)
{
    backend.on("GET", kRewardsListPath, ScriptedReply::json(json::array()));
    openList();
    // An empty reply leaves firstIn() true, whereas a page with entries turns it false. No
    // load-more footer is installed either, as there is no last id to continue from.
    EXPECT_TRUE(list->firstIn());
    EXPECT_FALSE(list->tableView()->refreshFooter());
    EXPECT_NE(dumpViewHierarchy(list->tableView()->tableFooterView()).find(SettleViewController::kEmptyText), std::string::npos);

    backend.on("GET", kRewardsListPath, ScriptedReply::error(500, 500, "坏了"));
    openList();
    auto shown = list->tableView()->tableFooterView();
    // A find() result of npos means the text is absent, so this line demands that the empty text
    // is missing and the next check demands that the failure text is there.
    EXPECT_EQ(dumpViewHierarchy(shown).find(SettleViewController::kEmptyText), std::string::npos)
        << "a failed page is not an empty list";
    EXPECT_NE(dumpViewHierarchy(shown).find(SettleViewController::kFailedText), std::string::npos);
    // The good reply must be scripted before the tap, because the tap sends the request again.
    backend.on("GET", kRewardsListPath, ScriptedReply::json(settlePage(24013, 2)));
    ASSERT_TRUE(shown->onTap);
    shown->onTap();
    settle();
    EXPECT_EQ(list->dataSourceM().size(), 2u);
}

// After a failure the same footer goes back to Idle instead of NoMoreData, so it can be triggered
// again. The final count of 13 shows that the failed try neither dropped the first ten rows nor
// added any.
TEST_F(RewardsSettlementTest, AFailedLaterPageLeavesTheFooterAsking)
{
    backend.on("GET", kRewardsListPath, ScriptedReply::json(settlePage(24013, 10)));
    openList();
    auto footer = list->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    backend.on("GET", kRewardsListPath, ScriptedReply::error(500, 500, "坏了"));
    footer->beginRefreshing();
    settle();
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    backend.on("GET", kRewardsListPath, ScriptedReply::json(settlePage(24003, 3)));
    footer->beginRefreshing();
    settle();
    EXPECT_EQ(list->dataSourceM().size(), 13u);
}

TEST_F(RewardsSettlementTest, EachRowTakesItsLookFromItsOwnEntry)
{
    // One cell serves all the cases below on purpose: each record has to overwrite the look left
    // by the one before it, as happens when a table reuses rows.
    auto cell = std::make_shared<RecommandSchoolCell>(UITableViewCellStyle::Default, RecommandSchoolCell::kReuseIdentifier);
    // Before a record is set the captions have spaces around the colon; the filled texts checked
    // at the end have none.
    EXPECT_EQ(cell->timeLabel()->text(), "开园日期 : ");
    EXPECT_EQ(cell->schoolSize()->text(), "园所规模 : ");
    const UIColor accent = UIColor::rgb(248, 102, 66);
    struct Case {
        const char* status;
        const char* title;
        UIColor titleColor;
        UIColor background;
    };
    // An unknown state after a successful one shows a new row's look.
    for (const auto& c : { Case { "CHECK_SUCCESS", "推荐成功", UIColor::whiteColor(), accent }, Case { "CHECK", "审核中", accent, UIColor::whiteColor() },
             Case { "CHECK_SUCCESS", "推荐成功", UIColor::whiteColor(), accent }, Case { "CAN_APPLY", "审核中", accent, UIColor::whiteColor() } }) {
        auto bonus = std::make_shared<UserBonus>(settleBonus(120, 60, c.status));
        cell->setUserBonus(bonus);
        EXPECT_EQ(cell->statusBtn()->currentTitle(), c.title) << c.status;
        EXPECT_EQ(cell->statusBtn()->titleColorForState(UIControlStateNormal), c.titleColor) << c.status;
        EXPECT_EQ(cell->statusBtn()->backgroundColor(), c.background) << c.status;
    }
    EXPECT_EQ(cell->schoolName()->text(), "百合幼儿园");
    // The expected date comes from the same helper the app uses, so the check does not depend on
    // how that helper formats the time.
    EXPECT_EQ(cell->timeLabel()->text(), "开园日期:" + DateHelper::formaterDate(1700000000000, 0));
    EXPECT_EQ(cell->schoolSize()->text(), "园所规模:120");
}

TEST_F(RewardsSettlementTest, SettlementStatesShowTheirButtons)
{
    const UIColor accent = UIColor::rgb(248, 102, 66);
    const UIColor pale = UIColor::rgb(251, 214, 210);
    const UIColor neutral = UIColor::rgb(212, 212, 212);
    struct Case {
        const char* status;
        // No value means the button must have no title at all, which is not the same as an empty
        // one. Only the unknown status LOST expects this.
        std::optional<std::string> title;
        UIColor background;
        UIColor titleColor;
        // Covers two things at once: whether the button accepts touches and whether exactly one
        // tap action is attached.
        bool responds;
    };
    // CAN_APPLY and AUDITING share the pale look, but only CAN_APPLY responds. Colour alone
    // therefore does not tell whether a row can be tapped.
    for (const auto& c : { Case { "CAN_APPLY", "立即结算", pale, accent, true }, Case { "NO_APPLY", "未达标准", neutral, UIColor::whiteColor(), false },
             Case { "AUDITING", "审核中", pale, accent, false }, Case { "AUDIT_NOT_PASS", "审核未通过", neutral, UIColor::whiteColor(), false },
             Case { "CLEARING", "结算中", neutral, UIColor::whiteColor(), false }, Case { "CLEAREND", "结算完成", neutral, UIColor::whiteColor(), false },
             Case { "LOST", std::nullopt, neutral, UIColor::whiteColor(), false } }) {
        auto cell = settleCell(settleBonus(120, 60, c.status));
        const auto& button = cell->settleBtn();
        EXPECT_EQ(button->titleForState(UIControlStateNormal), c.title) << c.status;
        EXPECT_EQ(button->backgroundColor(), c.background) << c.status;
        EXPECT_EQ(button->titleColorForState(UIControlStateNormal), c.titleColor) << c.status;
        EXPECT_EQ(button->isUserInteractionEnabled(), c.responds) << c.status;
        EXPECT_EQ(button->targetCount(UIControlEventTouchUpInside), c.responds ? 1u : 0u) << c.status;
    }
    // A reused row does not carry the apply action over.
    auto cell = settleCell(settleBonus(120, 60, "CAN_APPLY"));
    cell->configureBonus(settleBonus(120, 60, "CLEAREND"));
    EXPECT_EQ(cell->settleBtn()->targetCount(UIControlEventTouchUpInside), 0u);
}

TEST_F(RewardsSettlementTest, RatiosValuesAndHeights)
{
    struct Case {
        int64_t school;
        int64_t registered;
        const char* text;
        double ratio;
    };
    // Text and bar are checked separately. 1 of 3 gives 33.33% and 5 of 4 gives 125.00%, with the
    // stored ratio left at 1.25 rather than capped at 1. A school size of 0 must give 0% instead
    // of a division by zero, and a zero result is written without decimals.
    for (const auto& c : { Case { 3, 1, "33.33%", 1.0 / 3 }, Case { 3, 2, "66.67%", 2.0 / 3 }, Case { 4, 5, "125.00%", 1.25 }, Case { 0, 5, "0%", 0 },
             Case { 5, 0, "0%", 0 } }) {
        auto cell = settleCell(settleBonus(c.school, c.registered));
        EXPECT_EQ(cell->ratioLabel()->text(), c.text);
        EXPECT_NEAR(cell->processView()->ratio(), c.ratio, 1e-6);
        if (c.ratio > 1) {
            EXPECT_GE(cell->processView()->statusView()->frame().width(), cell->processView()->bounds().width()) << "the bar is full";
        }
    }
    auto cell = settleCell(settleBonus(120, 60));
    EXPECT_EQ(cell->dateLabel()->text(), DateHelper::formaterDate(1700000000000, 0));
    EXPECT_EQ(cell->sizeLabel()->text(), "120孩子");
    EXPECT_EQ(cell->numLabel()->text(), "60孩子");
    EXPECT_EQ(cell->moneyLabel()->text(), "300露莫币");
    EXPECT_TRUE(cell->remarkLabel()->isHidden());
    // Without a remark the button sits 5 points below the money label; further down, a row with a
    // remark has it 5 points below the remark label instead.
    EXPECT_EQ(cell->settleBtn()->frame().minY(), cell->currentMoneyLabel()->frame().maxY() + 5);

    EXPECT_EQ(SettleCell::heightForCellWithModel(settleBonus(1, 1)), 220);
    // A remark adds at least 20 to the base height of 220, so this short one gives 240. A longer
    // one adds its measured height.
    EXPECT_EQ(SettleCell::heightForCellWithModel(settleBonus(1, 1, "NO_APPLY", "已审核")), 240);
    const std::string longRemark(60, 'x');
    // Width and font size have to match what the cell measures with, here the screen width less 30
    // and size 14, or the expected height drifts from the real one.
    const double measured = MyHelper::textFrameWithString(longRemark, static_cast<float>(UIScreen::mainScreen().bounds().width() - 30), 14).height;
    EXPECT_EQ(SettleCell::heightForCellWithModel(settleBonus(1, 1, "NO_APPLY", longRemark)), 220 + std::max(20.0, measured));
    auto remarked = settleCell(settleBonus(1, 1, "NO_APPLY", "已审核"));
    EXPECT_FALSE(remarked->remarkLabel()->isHidden());
    EXPECT_EQ(remarked->settleBtn()->frame().minY(), remarked->remarkLabel()->frame().maxY() + 5);

    // The tail is the last four characters: 12345 gives 2345. Four or fewer come back whole, and
    // an empty number gives an empty tail.
    for (const auto& [card, tail] : std::vector<std::pair<std::string, std::string>> { { "6222021234560123", "0123" }, { "1234", "1234" }, { "12", "12" },
             { "12345", "2345" }, { "", "" } })
        EXPECT_EQ(bankCardTail(card), tail) << card;
}

TEST_F(RewardsSettlementTest, ApplyingWithoutACardAsksToBindOne)
{
    // No user info is set on the cell here. The second tap below uses a default-built user
    // instead, and both have to lead to the same request to bind a card.
    auto cell = settleCell(settleBonus(40, 30, "CAN_APPLY"));
    int binds = 0;
    cell->BindCardBlock = [&binds] { ++binds; };
    cell->settleBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(alertsShown().back(), "提示|您还未绑定银行卡，绑定之后才能结算!");
    answerAlert(0);
    // Answer 0 cancels, so the callback must not run; answer 1 runs it once. Neither way sends an
    // apply request.
    EXPECT_EQ(binds, 0);
    cell->info = std::make_shared<sprout::UserInfo>();
    cell->settleBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    answerAlert(1);
    EXPECT_EQ(binds, 1);
    EXPECT_TRUE(requestsTo("POST", "/api/rest/v3/user/bonus/24012/apply").empty());
}

TEST_F(RewardsSettlementTest, ApplyingOnceTurnsTheRowIntoAuditingAndAFailureLeavesIt)
{
    auto cell = settleCell(settleBonus(40, 30, "CAN_APPLY"));
    // The fields are filled by position, so a new field in the middle of UserInfo would shift
    // these values. The alert text below is built from this user, with the card cut to its last
    // four digits.
    cell->info = std::make_shared<sprout::UserInfo>(sprout::UserInfo { 1001, 0, "SUN8821", "王丽", "6222021234560123", "招商银行", "" });
    const char* path = "/api/rest/v3/user/bonus/24012/apply";

    // Cancelling sends nothing.
    cell->settleBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(alertsShown().back(), "确定结算百合幼儿园？|每个幼儿园只能结算一次，您当前的银行卡信息是 : 王丽\n招商银行 尾号0123");
    EXPECT_EQ(lastHud(), "正在申请...");
    answerAlert(0);
    EXPECT_TRUE(requestsTo("POST", path).empty());

    backend.on("POST", path, ScriptedReply::error(500, 500, "坏了"));
    cell->settleBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    answerAlert(1);
    // Exactly one request so far: the cancelled try sent none, and the failed one was not repeated
    // by itself.
    EXPECT_EQ(requestsTo("POST", path).size(), 1u);
    EXPECT_EQ(lastHud(), SettleCell::kApplyFailed);
    EXPECT_EQ(ProgressHUD::shownHUDs().back()->mode(), ProgressHUDMode::Text);
    // After a failure the row keeps its title and stays tappable, which the next try relies on.
    EXPECT_EQ(cell->settleBtn()->currentTitle(), "立即结算");
    EXPECT_TRUE(cell->settleBtn()->isUserInteractionEnabled());

    backend.on("POST", path, ScriptedReply::text("ok"));
    cell->settleBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    answerAlert(1);
    // The cell is not configured again here; it changes its own button after the reply, to the
    // look an AUDITING row has.
    EXPECT_EQ(cell->settleBtn()->currentTitle(), "审核中");
    EXPECT_FALSE(cell->settleBtn()->isUserInteractionEnabled());
    EXPECT_EQ(cell->settleBtn()->backgroundColor(), UIColor::rgb(251, 214, 210));
}
