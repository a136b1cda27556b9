#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/share/share_card_info.h"

#include "core/model/member_records.h"

#include "platform/ui/search_display_controller.h"
#include "platform/ui/table_view.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// One forwarding target: picture, title and description.
class InsiderContactCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "insiderContactCell";

    using LMTableViewCell::LMTableViewCell;
    // A reused cell of the table, or a new one.
    static std::shared_ptr<InsiderContactCell> cellWithTableView(platform::UITableView& tableView);

    const std::shared_ptr<ShareContactsModel>& shareContactsModel() const { return m_shareContactsModel; }
    // Shows the target; null is ignored.
    void setShareContactsModel(const std::shared_ptr<ShareContactsModel>& model);

    const std::shared_ptr<platform::UIImageView>& pictureView() const { return m_pictureView; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& despLabel() const { return m_despLabel; }

    std::string className() const override { return "InsiderContactCell"; }
    void layoutSubviews() override;

protected:
    void initialize() override;

private:
    std::shared_ptr<ShareContactsModel> m_shareContactsModel;
    std::shared_ptr<platform::UIImageView> m_pictureView;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_despLabel;
};

// Sends a share card into one of the user's chats: lists the class groups,
// teachers' groups and private contacts the service allows, searchable by
// name; a chosen target is confirmed in an alert with the card's preview,
// then the card goes out as a chat message of content type 5. Success says
// "分享成功" and returns to the content screen; failure says "分享失败" and
// stays. Made in code (class name "InsideForwardSelectViewController" in the
// screen registry, arguments "shareCardInfo" as the card's JSON text or
// record, "shareCardFromType" and "contentId"). Main thread only.
class InsideForwardSelectViewController : public BaseTableViewController, public platform::UISearchDisplayDelegate {
public:
    static constexpr double kRowHeight = 50;
    static constexpr double kHeaderHeight = 35;

    InsideForwardSelectViewController() = default;
    static std::shared_ptr<InsideForwardSelectViewController> create();
    // Registers the screen by class name with the screen registry.
    static void registerScreen();
    // How a content screen forwards a card: when the signed-in account
    // belongs to no class, shows the application's custom alert with the
    // text as its title and the one button "确定" (the topic post and the
    // album detail pass their own wording) and opens nothing; otherwise
    // pushes the screen on the caller's navigation stack, animated, the
    // bottom bar hidden. Returns the screen pushed, or null.
    static std::shared_ptr<InsideForwardSelectViewController> forwardCard(const platform::UIViewControllerPtr& from,
        const ShareCardInfoPtr& card, std::int64_t kind, std::int64_t contentId,
        const std::string& notInClassMessage = kShareNotInClassMessage);

    std::string className() const override { return "InsideForwardSelectViewController"; }

    const ShareCardInfoPtr& shareCardInfo() const { return m_shareCardInfo; }
    // A null card is ignored: the previous one stays.
    void setShareCardInfo(const ShareCardInfoPtr& card);
    std::int64_t shareCardFromType() const { return m_shareCardFromType; }
    void setShareCardFromType(std::int64_t kind) { m_shareCardFromType = kind; }
    std::int64_t contentId() const { return m_contentId; }
    void setContentId(std::int64_t contentId) { m_contentId = contentId; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::shared_ptr<ShareContactsResponse>& shareContactsResponse() const { return m_shareContactsResponse; }
    const std::vector<std::shared_ptr<ShareContactsModel>>& groupDataArrays() const { return m_groupDataArrays; }
    const std::vector<std::shared_ptr<ShareContactsModel>>& teacherDataArrays() const { return m_teacherDataArrays; }
    const std::vector<std::shared_ptr<ShareContactsModel>>& parentDataArrays() const { return m_parentDataArrays; }
    const std::vector<std::shared_ptr<ShareContactsModel>>& searchReasult() const { return m_searchReasult; }
    const std::shared_ptr<platform::UISearchDisplayController>& searchController() const { return m_searchController; }
    // The preview of the last confirmation.
    const std::shared_ptr<platform::UIView>& shareCardView() const { return m_shareCardView; }

    void loadShareContractsData();
    void filterContentForSearchText(const std::string& searchText, const std::string& scope);
    void sendShareMassage(const std::shared_ptr<ShareContactsModel>& target);
    std::shared_ptr<platform::UIView> getShareView() const;
    static std::string getShareActionString(std::int64_t kind) { return sprout::getShareActionString(kind); }

    int64_t numberOfSectionsInTableView(platform::UITableView& tableView) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                              const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView& tableView, int64_t section) override;
    double tableViewHeightForHeaderInSection(platform::UITableView& tableView, int64_t section) override;

    bool searchDisplayControllerShouldReloadTableForSearchString(platform::UISearchDisplayController& controller,
                                                                 const std::string& text) override;
    bool searchDisplayControllerShouldReloadTableForSearchScope(platform::UISearchDisplayController& controller,
                                                                int64_t scope) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<InsideForwardSelectViewController> self();
    bool isSearchTable(const platform::UITableView& tableView) const;
    const std::vector<std::shared_ptr<ShareContactsModel>>* sectionList(int64_t section) const;
    std::shared_ptr<ShareContactsModel> targetAt(platform::UITableView& tableView, const platform::NSIndexPath& indexPath) const;
    void confirmTarget(const std::shared_ptr<ShareContactsModel>& target);

    ShareCardInfoPtr m_shareCardInfo;
    std::int64_t m_shareCardFromType { 0 };
    std::int64_t m_contentId { 0 };
    std::shared_ptr<ShareContactsResponse> m_shareContactsResponse;
    std::vector<std::shared_ptr<ShareContactsModel>> m_groupDataArrays;
    std::vector<std::shared_ptr<ShareContactsModel>> m_teacherDataArrays;
    std::vector<std::shared_ptr<ShareContactsModel>> m_parentDataArrays;
    std::vector<std::shared_ptr<ShareContactsModel>> m_searchReasult;
    std::shared_ptr<platform::UISearchDisplayController> m_searchController;
    std::shared_ptr<platform::UIView> m_shareCardView;
};

}
