#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/reward_records.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/toolbar.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The current reward campaign as a card under the rewards table: an icon,
// the campaign's title in the accent colour and its text; the whole card is
// a button that runs callBack. Main thread only.
class RecommendFooterView : public platform::UIView {
public:
    using UIView::UIView;
    static std::shared_ptr<RecommendFooterView> initWithModel(const std::shared_ptr<BonusActivity>& activity,
                                                              std::function<void()> handler);
    // 35 plus the title (15 pt) and the text (13 pt) measured at the screen
    // width minus 75 when not empty; at least 70.
    static double heightWithModel(const BonusActivity* activity);

    const std::shared_ptr<platform::UIButton>& cardButton() const { return m_button; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }
    std::string className() const override { return "RecommendFooterView"; }

    std::function<void()> callBack;

private:
    void initializeWithModel(const BonusActivity* activity);

    std::shared_ptr<platform::UIView> m_card;
    std::shared_ptr<platform::UIButton> m_button;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
};

// The recommendation rewards: the reward stock, the recommendation code, the
// counts of recommended and successful schools in a bottom bar, the current
// campaign, and a sheet that shares the recommendation. Scene
// "RecommendSchool" of "Setting"; the Me tab and the bonus push open it.
// Main thread only.
class RecommendSchoolController : public BaseTableViewController {
public:
    static constexpr const char* kSeenKey = "USERECOMMENDSCHOOL";
    static constexpr const char* kRulesPath = "/xieyi/bonus.html";
    static constexpr const char* kBadLink = "推荐页面地址有误，暂时无法打开";
    // The share icons of the sheet, with the share target each one sends to.
    struct ShareTarget {
        const char* title;
        const char* icon;
        int64_t type;
    };
    static const std::array<ShareTarget, 5>& shareTargets();

    // The rows of the table, in order.
    enum Row : int64_t { ShareRow = 0, StockRow, CodeRow, BankCardRow, RulesRow, RowCount };

    std::string className() const override { return "RecommendSchoolController"; }

    void loadData();
    void setToolbar(const std::string& countText);
    std::shared_ptr<platform::UIView> toolView(const std::string& countText);
    void MyRecommend(platform::UIControl& button);
    void settle();
    void recommendIntro();
    void shareAction();
    void sharedSelected(int64_t shareType);

    const std::shared_ptr<platform::UILabel>& codeLabel() const { return m_codeLabel; }
    const std::shared_ptr<platform::UILabel>& currentMoneyLabel() const { return m_currentMoneyLabel; }
    const std::shared_ptr<UserBonusProfile>& profile() const { return m_profile; }
    // The stack's toolbar while this screen has it shown; null otherwise.
    std::shared_ptr<platform::UIToolbar> shownToolbar() const;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return RowCount; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 50; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<RecommendSchoolController> self();
    void pushScreen(const std::shared_ptr<platform::UIViewController>& screen);
    // The recommendation page when it lies on the service's web host.
    std::optional<std::string> recommendPage() const;

    std::vector<std::shared_ptr<platform::UITableViewCell>> m_cells;
    std::shared_ptr<platform::UILabel> m_codeLabel;
    std::shared_ptr<platform::UILabel> m_currentMoneyLabel;
    std::shared_ptr<UserBonusProfile> m_profile;
};

}
