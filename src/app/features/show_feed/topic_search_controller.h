#pragma once

// The Discover tab's search: one keyword searches topic posts and users at
// once ("话题", "用户"), each section ending in a "more" row that opens one
// kind paged by offset. Registered as the screens "TopicSearchController"
// ("groupId", optional) and "TopicSearchMoreController" ("type" 1 posts or 2
// users, "oldKeyword", "groupId"). Only the reply to the latest search is
// applied, and a new search empties the table at once, so no row outlives
// the list it came from. Main thread only.

#include "app/common/base_view_controller.h"

#include "restapi/models.h"

#include "platform/ui/attributed_label.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// One hit of the topic search: a topic post or a user.
struct TopicSearchHit {
    std::shared_ptr<SabrelTopicPostSearchDTO> post;
    std::shared_ptr<SabrelLuMoShowUserSearchDTO> user;
};

// A hit row: the post's picture, title, text and time, or the user's avatar
// and name; the first occurrence of the key is in the accent colour.
class TopicSearchCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "identifier_general";
    static constexpr double kPostHeight = 85;
    static constexpr double kUserHeight = 65;

    TopicSearchCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "TopicSearchCell"; }

    void configCellWithModel(const TopicSearchHit& hit, const std::string& searchKey);
    static double heightCellWithModel(const TopicSearchHit& hit);
    // Writes the text, highlighted, into the name (YES) or text (NO) label.
    void nameLableString(const std::string& text, bool isName);

    const std::shared_ptr<platform::UIImageView>& headerImgV() const { return m_headerImgV; }
    const std::shared_ptr<platform::AttributedLabel>& nameL() const { return m_nameL; }
    const std::shared_ptr<platform::AttributedLabel>& contentL() const { return m_contentL; }
    const std::shared_ptr<platform::UILabel>& timeL() const { return m_timeL; }

private:
    std::string m_searchKey;
    std::shared_ptr<platform::UIImageView> m_headerImgV;
    std::shared_ptr<platform::AttributedLabel> m_nameL;
    std::shared_ptr<platform::AttributedLabel> m_contentL;
    std::shared_ptr<platform::UILabel> m_timeL;
};

class TopicSearchController : public BaseTableViewController, public platform::UISearchBarDelegate {
public:
    static constexpr const char* kPageName = "话题搜索页面";
    static constexpr const char* kHint = "您可以搜索用户和精彩的话题";
    static constexpr const char* kNoResult = "抱歉，未找到相关结果~";

    TopicSearchController();
    std::string className() const override { return "TopicSearchController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t groupId() const { return m_groupId; }
    const std::vector<TopicSearchHit>& postSearchArr() const { return m_postSearchArr; }
    const std::vector<TopicSearchHit>& userSearchArr() const { return m_userSearchArr; }
    const std::shared_ptr<platform::UISearchBar>& searchBar() const { return m_searchBar; }
    // The hint line; null before it was first needed or once removed.
    std::shared_ptr<platform::UILabel> shownHint() const;

    void search(const std::string& keyword);
    void loadData();
    void jumpMoreVCWithType(int64_t type);
    void jumpTopicVCWithId(int64_t postId);
    void jumpUserVCWithUserId(int64_t userId);

    void searchBarTextDidChange(platform::UISearchBar&, const std::string& text) override;
    void searchBarSearchButtonClicked(platform::UISearchBar&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;

    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    // The lists the sections show, in order: posts first, then users.
    std::vector<const std::vector<TopicSearchHit>*> sections() const;
    void showHint(const char* text);
    void push(const std::shared_ptr<platform::UIViewController>& screen);

    int64_t m_groupId { 0 };
    std::string m_keyword;
    std::shared_ptr<platform::UISearchBar> m_searchBar;
    std::shared_ptr<platform::UILabel> m_noSearchResultLabel;
    std::vector<TopicSearchHit> m_postSearchArr;
    std::vector<TopicSearchHit> m_userSearchArr;
    uint64_t m_latestSearch { 0 };
};

class TopicSearchMoreController : public BaseTableViewController, public platform::UISearchBarDelegate {
public:
    static constexpr const char* kPageName = "话题圈搜索更多界面";
    static constexpr const char* kNoData = "没有搜索到您要找的内容!";
    static constexpr int64_t kPosts = 1;
    static constexpr int64_t kUsers = 2;

    TopicSearchMoreController();
    std::string className() const override { return "TopicSearchMoreController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t type { kPosts };
    std::string oldKeyword;
    int64_t groupId { 0 };

    const std::vector<TopicSearchHit>& dataSource() const { return m_dataSource; }
    const std::string& keyword() const { return m_keyword; }
    const std::shared_ptr<platform::UISearchBar>& searchBar() const { return m_searchBar; }

    void loadData();
    void footerRefresh();

    void searchBarSearchButtonClicked(platform::UISearchBar&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    void initDataSourseWithArray(uint64_t search, bool success, std::vector<TopicSearchHit> page, int32_t offset);

    std::string m_keyword;
    std::shared_ptr<platform::UISearchBar> m_searchBar;
    std::vector<TopicSearchHit> m_dataSource;
    uint64_t m_latestSearch { 0 };
};

}
