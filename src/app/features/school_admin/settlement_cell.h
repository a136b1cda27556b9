#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/reward_records.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

// The settlement bar: a pale track with the filled part in the accent
// colour; a ratio above 1 fills it (the rest is clipped). Main thread only.
class ProcessView : public platform::UIView {
public:
    using UIView::UIView;
    static std::shared_ptr<ProcessView> make();

    double ratio() const { return m_ratio; }
    void setProcess(double ratio);
    const std::shared_ptr<platform::UIView>& statusView() const { return m_statusView; }

    void layoutSubviews() override;
    std::string className() const override { return "ProcessView"; }

private:
    std::shared_ptr<platform::UIView> m_statusView;
    double m_ratio { 0 };
};

// How the settlement button looks for an entry's state.
struct SettleButtonLook {
    std::optional<std::string> title;
    platform::UIColor background;
    platform::UIColor titleColor;
    bool responds { false };
};
SettleButtonLook settleButtonLookForStatus(const std::string& status);
// The last four characters of a card number, or the whole number when it
// has four or fewer.
std::string bankCardTail(const std::string& bankCard);

// One recommended school's settlement: its name, opening date, size and
// registered children, the progress as a bar and a percentage, the reward
// in coins, the server's remark and a button that carries the state and,
// for "CAN_APPLY", applies for the payout to the bound card, once. The host
// sets info (the bound card) and BindCardBlock (opens the card screen).
// Main thread only.
class SettleCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SettleCell";
    static constexpr const char* kApplyFailed = "申请失败,请检查您的网络";

    SettleCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "SettleCell"; }

    void configureModel(const std::shared_ptr<void>& model) override;
    void configureBonus(const UserBonus& bonus);
    // 220, plus the remark measured at the screen width minus 30 in 14 pt
    // (at least 20) when there is one.
    static double heightForCellWithModel(const UserBonus& bonus);
    void settleAction(platform::UIControl& sender);

    std::shared_ptr<UserInfo> info;
    std::function<void()> BindCardBlock;

    int64_t bonusId() const { return m_bonusId; }
    const std::string& schoolName() const { return m_schoolName; }
    const std::shared_ptr<platform::UILabel>& schoolNameLabel() const { return m_schoolNameLabel; }
    const std::shared_ptr<platform::UILabel>& dateLabel() const { return m_dateLabel; }
    const std::shared_ptr<platform::UILabel>& sizeLabel() const { return m_sizeLabel; }
    const std::shared_ptr<platform::UILabel>& numLabel() const { return m_numLabel; }
    const std::shared_ptr<platform::UILabel>& moneyLabel() const { return m_moneyLabel; }
    const std::shared_ptr<platform::UILabel>& ratioLabel() const { return m_ratioLabel; }
    const std::shared_ptr<platform::UILabel>& remarkLabel() const { return m_remarkLabel; }
    const std::shared_ptr<platform::UIButton>& settleBtn() const { return m_settleBtn; }
    const std::shared_ptr<ProcessView>& processView() const { return m_processView; }
    const std::shared_ptr<platform::UILabel>& currentMoneyLabel() const { return m_currentMoneyLabel; }

    void layoutSubviews() override;

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UILabel> caption(const std::string& text);
    std::shared_ptr<platform::UILabel> value();
    void apply();

    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UILabel> m_schoolNameLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UILabel> m_schoolSizeLabel;
    std::shared_ptr<platform::UILabel> m_registedNumLabel;
    std::shared_ptr<platform::UILabel> m_currentMoneyLabel;
    std::shared_ptr<platform::UILabel> m_dateLabel;
    std::shared_ptr<platform::UILabel> m_sizeLabel;
    std::shared_ptr<platform::UILabel> m_numLabel;
    std::shared_ptr<platform::UILabel> m_moneyLabel;
    std::shared_ptr<ProcessView> m_processView;
    std::shared_ptr<platform::UILabel> m_ratioLabel;
    std::shared_ptr<platform::UILabel> m_remarkLabel;
    std::shared_ptr<platform::UIButton> m_settleBtn;
    int64_t m_bonusId { 0 };
    std::string m_schoolName;
};

}
