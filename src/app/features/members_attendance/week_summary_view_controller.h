#pragma once

#include "app/features/members_attendance/child_switcher.h"
#include "app/features/members_attendance/week_summary_views.h"

#include "app/common/base_view_controller.h"

#include "core/helpers/date_helper.h"
#include "core/model/class_child_model.h"
#include "core/model/week_summary_records.h"

#include "platform/ui/table_view.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The week to open on when no week is given: the week before until
// Thursday 23:59:59, the current week from Friday 00:00.
Date weekSummaryOpeningWeek(Date now);

// The seven ratings of a weekDetail text, each part's integer value (a
// part that is not a number reads 0, which shows as 3 stars); 3 for a part
// that is missing. Parts after the seventh are ignored.
std::array<int64_t, kWeekSummaryAspects> weekSummaryStars(std::string_view weekDetail);

// The weekly contact book "周联系册" from the family's side: the teacher's
// ratings, notes and comment for one child and one week, and the family's
// reply, submitted once. The scene "WeekSummaryLiveStatus" of "ClassGroup";
// the opener sets "currentClassId", "isShowHistoryBtn" and, from the
// history, "childId" and "weekTimeLong". Only the reply to the latest load
// is shown, and the record submitted is always the one shown. Main thread
// only.
class WeekSummaryLiveStatusViewController : public BaseTableViewController, public WSLiveStatusHeaderViewDelegate {
public:
    static constexpr const char* kTitle = "周联系册";
    static constexpr const char* kPageName = "周联系册详情";
    static constexpr const char* kNoSummaryText = "本周无周联系册";
    static constexpr const char* kRulesPath = "/xieyi/week_summary.html";
    static constexpr size_t kReplyLimit = 300;
    static const std::array<const char*, kWeekSummaryAspects> kTitleArray;

    std::string className() const override { return "WeekSummaryLiveStatusViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t currentClassId() const { return m_currentClassId; }
    int64_t childId() const { return m_childId; }
    int64_t weekTimeLong() const { return m_weekTimeLong; }
    bool isShowHistoryBtn() const { return m_isShowHistoryBtn; }
    Date weekTime() const { return m_weekTime; }
    const std::shared_ptr<ClassChildModel>& currentChildModel() const { return m_currentChildModel; }
    const std::shared_ptr<WeekSummary>& model() const { return m_model; }
    // Empty until a load has ended.
    const std::vector<std::string>& starArray() const { return m_starArray; }
    const std::vector<std::string>& despArray() const { return m_despArray; }
    bool loadFailed() const { return m_loadFailed; }
    const std::shared_ptr<WSLiveStatusHeader>& tableViewHeader() const { return m_tableViewHeader; }
    const std::shared_ptr<ChildSwitcher>& childSwitcher() const { return m_childSwitcher; }
    bool isSubmitEnabled() const;

    void loadData();
    void submit();
    void historybtnClick();
    // The reply row's hand-over when its editing ends.
    void replyTextDidEnd(const std::string& text);

    void wSLiveStatusHeaderSelectLastWeekDidClicked(WSLiveStatusHeader&) override;
    void wSLiveStatusHeaderSelectNextWeekDidClicked(WSLiveStatusHeader&) override;
    void wSLiveStatusHeaderEvaluationRulesDidClicked(WSLiveStatusHeader&) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<WeekSummaryLiveStatusViewController> self();
    void configCurrentChild();
    void summaryArrived(std::shared_ptr<WeekSummary> summary);
    std::shared_ptr<WeekSummary> initWeekSummmayModel() const;
    void initStarAndDespWithWeekSummary(const WeekSummary& summary);
    void checkSubmitBtnEnable();
    void setSubmitEnabled(bool enabled);
    void addParentHistoryFootView();
    void moveWeek(int64_t weeks);
    std::string note(size_t row) const;

    int64_t m_currentClassId { 0 };
    int64_t m_childId { 0 };
    int64_t m_weekTimeLong { 0 };
    bool m_isShowHistoryBtn { false };
    Date m_weekTime {};
    std::vector<std::shared_ptr<ClassChildModel>> m_currentChilds;
    std::shared_ptr<ClassChildModel> m_currentChildModel;
    std::vector<std::string> m_starArray;
    std::vector<std::string> m_despArray;
    std::shared_ptr<WeekSummary> m_model;
    bool m_loadFailed { false };
    // Each load has a number; a reply to an older load is dropped.
    uint64_t m_loadSerial { 0 };
    std::shared_ptr<WSLiveStatusHeader> m_tableViewHeader;
    std::shared_ptr<ChildSwitcher> m_childSwitcher;
};

}
