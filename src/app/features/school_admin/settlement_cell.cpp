/*
 * Shows one settlement record as a card row and takes its payout request from tap to reply.
 * configureBonus copies the record into the labels, picks the button look from the status, sets
 * the bar and forces a layout. A tap goes through settleAction, which offers card binding when no
 * card is known and otherwise lets apply confirm and send the request. Row height is computed
 * apart from the layout, so heightForCellWithModel and layoutSubviews have to be changed together.
 */
#include "app/features/school_admin/settlement_cell.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cstdio>

namespace sprout {

namespace {

const UIColor kSettleAccent = kAccentColor;
const UIColor kSettlePale = UIColor::rgb(251, 214, 210);
const UIColor kSettleNeutral = UIColor::rgb(212, 212, 212);
const UIColor kSettleCaption = UIColor::rgb(137, 137, 137);
// Height of a text line, and also the least height of a remark, in both the layout and the row
// height.
constexpr double kSettleLine = 20;

// The limit of 1000 is far wider than the short captions and button titles, so they are measured
// on one line.
double settleTextWidth(const std::string& text, int64_t fontSize)
{
    return MyHelper::textFrameWithString(text, 1000, fontSize).width;
}

}

// MARK: - ProcessView

std::shared_ptr<ProcessView> ProcessView::make()
{
    // The fill view is created here and layoutSubviews uses it unchecked, so a bar has to be built
    // through make and not by constructing it directly.
    auto view = UIView::make<ProcessView>();
    view->setBackgroundColor(kSettlePale);
    view->layer().cornerRadius = 5;
    view->setClipsToBounds(true);
    view->m_statusView = UIView::make<UIView>();
    view->m_statusView->setBackgroundColor(kSettleAccent);
    view->addSubview(view->m_statusView);
    return view;
}

void ProcessView::setProcess(double ratio)
{
    // The ratio is stored, not a width, so a later change of size scales the fill again. The
    // forced layout makes the new value show at once.
    m_ratio = ratio;
    setNeedsLayout();
    layoutIfNeeded();
}

void ProcessView::layoutSubviews()
{
    UIView::layoutSubviews();
    const auto bounds = this->bounds();
    // A negative ratio is drawn as 0. On a track 200 wide, 0.25 gives a fill of 50.
    m_statusView->setFrame(CGRect(0, 0, bounds.width() * std::max(0.0, m_ratio), bounds.height()));
}

// MARK: - Looks

SettleButtonLook settleButtonLookForStatus(const std::string& status)
{
    // The only state whose button responds. "AUDITING" shares its colours but ignores taps.
    if (status == "CAN_APPLY")
        return { "立即结算", kSettlePale, kSettleAccent, true };
    if (status == "AUDITING")
        return { "审核中", kSettlePale, kSettleAccent, false };
    static const std::pair<const char*, const char*> kNeutral[] {
        { "NO_APPLY", "未达标准" },
        { "AUDIT_NOT_PASS", "审核未通过" },
        { "CLEARING", "结算中" },
        { "CLEAREND", "结算完成" },
    };
    for (const auto& [state, title] : kNeutral)
        if (status == state)
            return { title, kSettleNeutral, UIColor::whiteColor(), false };
    // An unknown status gets no title and a grey button that does not respond, so it can never
    // start an application.
    return { std::nullopt, kSettleNeutral, UIColor::whiteColor(), false };
}

std::string bankCardTail(const std::string& bankCard)
{
    // "12345678" gives "5678" and "123" stays "123". The size check also keeps the subtraction
    // from wrapping below zero.
    return bankCard.size() > 4 ? bankCard.substr(bankCard.size() - 4) : bankCard;
}

// MARK: - SettleCell

SettleCell::SettleCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : LMTableViewCell(style, std::move(reuseIdentifier))
{
}

// Adds the label to m_bgView, so initialize must have created that view first; the same holds for
// value().
std::shared_ptr<UILabel> SettleCell::caption(const std::string& text)
{
    auto label = UIView::make<UILabel>();
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(kSettleCaption);
    label->setText(text);
    m_bgView->addSubview(label);
    return label;
}

std::shared_ptr<UILabel> SettleCell::value()
{
    auto label = UIView::make<UILabel>();
    label->setFont(UIFont::systemFontOfSize(14));
    m_bgView->addSubview(label);
    return label;
}

void SettleCell::initialize()
{
    m_bgView = UIView::make<UIView>();
    m_bgView->setBackgroundColor(UIColor::whiteColor());
    m_bgView->layer().cornerRadius = 3;
    m_bgView->setClipsToBounds(true);
    m_bgView->layer().borderWidth = 1;
    m_bgView->layer().borderColor = UIColor { 0, 0, 0, 0.1 };
    contentView()->addSubview(m_bgView);

    m_schoolNameLabel = UIView::make<UILabel>();
    m_schoolNameLabel->setFont(UIFont::boldSystemFontOfSize(17));
    m_schoolNameLabel->setTextAlignment(NSTextAlignment::Center);
    m_schoolNameLabel->setNumberOfLines(0);
    m_schoolNameLabel->setBackgroundColor(UIColor::rgb(254, 246, 243));
    m_bgView->addSubview(m_schoolNameLabel);

    // The text includes the " : " because layoutSubviews measures it to find where the value
    // beside it starts.
    m_timeLabel = caption("开园日期 : ");
    m_schoolSizeLabel = caption("园所规模 : ");
    m_registedNumLabel = caption("已注册孩子数 : ");
    m_currentMoneyLabel = caption("当前可结算 : ");
    m_dateLabel = value();
    m_sizeLabel = value();
    m_numLabel = value();
    m_moneyLabel = value();
    m_moneyLabel->setTextColor(kSettleAccent);

    m_processView = ProcessView::make();
    m_bgView->addSubview(m_processView);
    m_ratioLabel = UIView::make<UILabel>();
    m_ratioLabel->setFont(UIFont::systemFontOfSize(14));
    m_ratioLabel->setTextAlignment(NSTextAlignment::Center);
    m_bgView->addSubview(m_ratioLabel);

    m_remarkLabel = UIView::make<UILabel>();
    m_remarkLabel->setFont(UIFont::systemFontOfSize(14));
    m_remarkLabel->setNumberOfLines(0);
    m_bgView->addSubview(m_remarkLabel);

    // No tap target is attached here; configureBonus adds one only when the entry's state allows
    // it.
    m_settleBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_settleBtn->setTitleFont(UIFont::boldSystemFontOfSize(12));
    m_settleBtn->layer().cornerRadius = 10;
    m_settleBtn->setClipsToBounds(true);
    m_bgView->addSubview(m_settleBtn);
}

void SettleCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // Leaves a margin of 5 on each side, and the clamps keep sizes from going negative before the
    // cell has real bounds. A content view 320 wide gives a card of 310.
    m_bgView->setFrame(CGRect(5, 5, std::max(0.0, bounds.width() - 10), std::max(0.0, bounds.height() - 10)));
    const double card = m_bgView->bounds().width();
    m_schoolNameLabel->setFrame(CGRect(0, 0, card, 40));

    // The three rows start at 45, 70 and 95, each 20 high with a gap of 5. Each value begins where
    // its measured caption ends and stops 10 short of the card's right edge.
    double top = 40 + 5;
    for (const auto& [title, shown] : { std::pair { m_timeLabel, m_dateLabel }, std::pair { m_schoolSizeLabel, m_sizeLabel },
             std::pair { m_registedNumLabel, m_numLabel } }) {
        const double width = settleTextWidth(title->text(), 14);
        title->setFrame(CGRect(10, top, width, kSettleLine));
        shown->setFrame(CGRect(10 + width, top, std::max(0.0, card - 10 - 10 - width), kSettleLine));
        top += kSettleLine + 5;
    }
    // The bar sits 10 below the last caption, the percentage to its right.
    const double barTop = m_registedNumLabel->frame().maxY() + 10;
    // The last caption ends at 115, so the bar starts at 125. The 40-high percentage starts at
    // 110, which puts both centres at 130. On a card of 310 the percentage starts at x 240 and the
    // bar is 225 wide.
    m_ratioLabel->setFrame(CGRect(card - 10 - 60, barTop + 5 - 20, 60, 40));
    m_processView->setFrame(CGRect(10, barTop, std::max(0.0, m_ratioLabel->frame().minX() - 5 - 10), 10));
    // The bar's frame has just changed, so its fill is laid out now to match the new width.
    m_processView->layoutIfNeeded();

    const double moneyTop = barTop + 10 + 10;
    const double moneyWidth = settleTextWidth(m_currentMoneyLabel->text(), 14);
    m_currentMoneyLabel->setFrame(CGRect(10, moneyTop, moneyWidth, kSettleLine));
    m_moneyLabel->setFrame(CGRect(10 + moneyWidth, moneyTop, std::max(0.0, card - 20 - moneyWidth), kSettleLine));

    // The card width less 20 equals the content width less 30, which matches the screen width less
    // 30 used for the row height when the cell spans the screen.
    const double remarkWidth = std::max(0.0, card - 20);
    const double remarkHeight = std::max(kSettleLine,
        MyHelper::textFrameWithString(m_remarkLabel->text(), static_cast<float>(remarkWidth), 14).height);
    m_remarkLabel->setFrame(CGRect(10, moneyTop + kSettleLine + 5, remarkWidth, remarkHeight));

    // A hidden remark still has a frame but takes no room: the button starts at 170 without one,
    // and at 195 below a remark 20 high.
    const double buttonTop = (m_remarkLabel->isHidden() ? m_currentMoneyLabel->frame().maxY() : m_remarkLabel->frame().maxY()) + 5;
    // A title 70 wide gives a button of 90, while short titles get the minimum of 80. The button's
    // right edge stays 20 inside the card.
    const double buttonWidth = std::max(80.0, settleTextWidth(m_settleBtn->currentTitle().value_or(""), 12) + 20);
    m_settleBtn->setFrame(CGRect(card - 20 - buttonWidth, buttonTop, buttonWidth, 25));
}

// The pointer carries no type, so the caller must pass a UserBonus; nothing here can detect
// another type. Null leaves the cell's earlier content in place.
void SettleCell::configureModel(const std::shared_ptr<void>& model)
{
    if (model)
        configureBonus(*std::static_pointer_cast<UserBonus>(model));
}

void SettleCell::configureBonus(const UserBonus& bonus)
{
    // A reused row must not carry the previous entry's apply action over.
    m_settleBtn->removeAllTargets();
    // Has to be set before the layout at the end, which reads it to place the button.
    m_remarkLabel->setHidden(bonus.remark.empty());

    // Id and name are kept because apply runs later, on a tap, when the record itself is no longer
    // at hand.
    m_bonusId = bonus.bonusId;
    m_schoolName = bonus.schoolName;
    m_schoolNameLabel->setText(bonus.schoolName);
    m_dateLabel->setText(DateHelper::formaterDate(static_cast<double>(bonus.createTime), 0));
    m_sizeLabel->setText(std::to_string(bonus.schoolChildNum) + "孩子");
    m_numLabel->setText(std::to_string(bonus.registerChildNum) + "孩子");
    m_moneyLabel->setText(std::to_string(bonus.bonus) + "露莫币");
    m_remarkLabel->setText(bonus.remark);

    const auto look = settleButtonLookForStatus(bonus.status);
    m_settleBtn->setTitle(look.title, UIControlStateNormal);
    m_settleBtn->setBackgroundColor(look.background);
    m_settleBtn->setTitleColor(look.titleColor, UIControlStateNormal);
    m_settleBtn->setUserInteractionEnabled(look.responds);
    if (look.responds) {
        // The button belongs to the cell, so a strong pointer in its target would make the cell
        // keep itself alive.
        std::weak_ptr<SettleCell> weak = std::static_pointer_cast<SettleCell>(shared_from_this());
        m_settleBtn->addTarget([weak](UIControl& sender) {
            if (auto cell = weak.lock())
                cell->settleAction(sender);
        },
            UIControlEventTouchUpInside);
    }

    // Counts below 1 take this branch, which also keeps the division below away from zero.
    if (bonus.schoolChildNum < 1 || bonus.registerChildNum < 1) {
        m_processView->setProcess(0);
        m_ratioLabel->setText("0%");
    } else {
        // 30 registered of 120 gives 0.25 and "25.00%". The text is not capped: 150 of 120 reads
        // "125.00%" over a full bar.
        const double ratio = static_cast<double>(static_cast<float>(bonus.registerChildNum) / static_cast<float>(bonus.schoolChildNum));
        m_processView->setProcess(ratio);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f%%", ratio * 100);
        m_ratioLabel->setText(text);
    }
    // The new remark, button title and visibility move the lower views, so the layout is redone at
    // once.
    setNeedsLayout();
    layoutIfNeeded();
}

double SettleCell::heightForCellWithModel(const UserBonus& bonus)
{
    // Without a remark the button ends at 195 inside a card 210 high. With a remark of height h it
    // ends at 200 + h inside 210 + h, so the card grows exactly with the text.
    if (bonus.remark.empty())
        return 220;
    const auto width = static_cast<float>(UIScreen::mainScreen().bounds().width() - 30);
    return 220 + std::max(kSettleLine, MyHelper::textFrameWithString(bonus.remark, width, 14).height);
}

// Relies on the host having set info. A missing info and an empty card number are treated alike:
// the person is sent to bind a card and nothing is applied for.
void SettleCell::settleAction(UIControl&)
{
    if (!info || info->bankCard.empty()) {
        std::weak_ptr<SettleCell> weak = std::static_pointer_cast<SettleCell>(shared_from_this());
        CustomAlertView::make(std::string("提示"), std::string("您还未绑定银行卡，绑定之后才能结算!"), std::string("我知道了"),
            std::string("立即绑定"), [weak](bool, long index) {
                auto cell = weak.lock();
                // Index 1 is the bind button; any other answer just closes the dialog. The
                // callback is optional, so it is tested before the call.
                if (cell && index == 1 && cell->BindCardBlock)
                    cell->BindCardBlock();
            })
            ->show();
        return;
    }
    apply();
}

// Reads info without a check, which holds because settleAction, its only caller, has already ruled
// out a null one.
void SettleCell::apply()
{
    const std::string title = "确定结算" + m_schoolName + "？";
    const std::string message = "每个幼儿园只能结算一次，您当前的银行卡信息是 : " + info->reallyName + "\n" + info->bankName + " 尾号"
        + bankCardTail(info->bankCard);
    // The HUD goes up before the person has answered, so each way out must close it: any index but
    // 1 does so at once, otherwise the service reply does.
    auto hud = HudHelper::showMessag("正在申请...", nullptr);
    if (hud)
        hud->setDimBackground(true);
    std::weak_ptr<SettleCell> weak = std::static_pointer_cast<SettleCell>(shared_from_this());
    // Copied now, so the request goes out for the entry that was tapped even if the cell is reused
    // while the dialog is open.
    const int64_t bonusId = m_bonusId;
    CustomAlertView::make(title, message, std::string("取消"), std::string("确定"), [weak, hud, bonusId](bool, long index) {
        if (index != 1) {
            if (hud)
                hud->hide(true);
            return;
        }
        CloudManager::sharedInstance().asyncAskBonusWithBonusId(bonusId, [weak, hud](bool applied, CMErrorPtr) {
            if (!applied) {
                // The row stays as it was, so the person may try again.
                if (hud) {
                    // The same HUD turns from progress into the failure text, so the person sees
                    // why it ended before it goes away.
                    hud->setMode(ProgressHUDMode::Text);
                    hud->setLabelText(kApplyFailed);
                    hud->setMargin(10);
                    hud->hide(true, 2);
                }
                return;
            }
            if (hud)
                hud->hide(true);
            if (auto cell = weak.lock()) {
                // "CAN_APPLY" and "AUDITING" use the same colours, so changing the title and
                // blocking taps is enough to reach the "AUDITING" look without a new record.
                cell->m_settleBtn->setTitle(std::string("审核中"), UIControlStateNormal);
                cell->m_settleBtn->setUserInteractionEnabled(false);
            }
        });
    })
        ->show();
}

}
