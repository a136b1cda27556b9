#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/records/child_interests_hand_back.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/member_records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

// The child information page ("ChildRecord"/"BabyMessage", given "childId"
// and "userId"): the child's header, kindergarten, growth record (another's
// child), family with invitations, and interests. For the account's own
// child it edits the profile and interests, adds or deletes a child and
// opens the kindergarten or its search. Main thread.
class BabyMessageViewController : public BaseTableViewController, public CloudManagerDelegate {
public:
    static constexpr int64_t kHeaderRow = 0;
    static constexpr int64_t kKindergartenRow = 1;
    static constexpr int64_t kRecordRow = 2;
    static constexpr int64_t kFamilyRow = 3;
    static constexpr int64_t kInterestRow = 4;

    BabyMessageViewController();
    ~BabyMessageViewController() override;
    std::string className() const override { return "BabyMessageViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t childId { 0 };
    int64_t userId { 0 };
    const std::shared_ptr<ChildDetailModel>& childDetailModel() const { return m_childDetailModel; }
    bool isMine() const { return m_isMine; }

    void loadChildDetailDataWithChildId(int64_t id);
    void refresUIWithDetailModel(const std::shared_ptr<ChildDetailModel>& model);
    void addOrDeleteBaby();
    void jumpbabyDetailVC();
    // Opens the interests editor for the page's child (the account's own).
    void jumpInterestVC();
    // The editor's hand-back: it has kept the chosen interests already.
    void interestsChosen(const std::optional<InterestEntries>& chosen);
    void inviteParent(const std::string& relation);
    void openParent(const std::shared_ptr<SimpleUserModel>& parent);
    // Whether row r shows for this page's child.
    bool rowShown(int64_t row) const;

    void didInviteFamily(const std::string& result) override;
    void didUpdateChildData(const std::shared_ptr<ChildDetailModel>& child) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 5; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void refreshUI();
    void push(const std::shared_ptr<platform::UIViewController>& screen, bool hideBottomBar);

    std::shared_ptr<ChildDetailModel> m_childDetailModel;
    bool m_isMine { false };
    bool m_loadedOnce { false };
    // Back from the interests editor, whose hand-back has updated the page.
    bool m_backFromInterests { false };
};

}
