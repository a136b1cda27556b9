#pragma once

#include "app/common/base_view_controller.h"

#include "restapi/models.h"

#include "platform/ui/attributed_label.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The text with the first occurrence of the key (exact, case-sensitive) in
// the accent colour; a key that does not occur leaves it plain.
platform::NSAttributedString searchHighlighted(const std::string& text, const std::string& key, const platform::UIColor& color);

// The search field of a search screen: the navigation item's title view,
// first responder at once, with "取消" on the right popping the screen.
std::shared_ptr<platform::UISearchBar> makeSearchBar(const std::shared_ptr<platform::UISearchBarDelegate>& delegate,
    platform::UIViewController& screen, const std::string& placeholder);

// A user or child hit: avatar and the name with the key highlighted.
class BabyShowSearchUserBabyCell : public platform::UITableViewCell {
public:
    static constexpr double kHeight = 65;
    BabyShowSearchUserBabyCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    // Type 10 a user hit, 11 a child hit.
    void configCellWithModel(const std::string& name, const std::string& picture, int64_t type, const std::string& searchKey);
    const std::shared_ptr<platform::AttributedLabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UIImageView>& headerImgv() const { return m_headerImgv; }
    std::string className() const override { return "BabyShowSearchUserBabyCell"; }

private:
    std::shared_ptr<platform::UIImageView> m_headerImgv;
    std::shared_ptr<platform::AttributedLabel> m_nameLabel;
};

// A show hit: its picture, its text with the key highlighted and its date.
class BabyShowSearchMineCell : public platform::UITableViewCell {
public:
    static constexpr double kHeight = 80;
    BabyShowSearchMineCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    void configCellWithModel(const std::shared_ptr<SabrelLuMoShowMineSearchDTO>& model, const std::string& searchKey);
    const std::shared_ptr<platform::AttributedLabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    std::string className() const override { return "BabyShowSearchMineCell"; }

private:
    std::shared_ptr<platform::UIImageView> m_headerImgv;
    std::shared_ptr<platform::AttributedLabel> m_contentLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
};

// The "more" row of a search section.
class BabyShowSearchMoreCell : public platform::UITableViewCell {
public:
    static constexpr double kHeight = 45;
    BabyShowSearchMoreCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    // 1 users, 2 children, 3 topics, 4 users (topic search), 5 shows.
    static std::string textForType(int64_t type);
    void configCellWithType(int64_t type);
    std::string className() const override { return "BabyShowSearchMoreCell"; }

private:
    std::shared_ptr<platform::UILabel> m_searchMoreL;
    std::shared_ptr<platform::UIImageView> m_icon;
};

// The show tab's search: a keyword searches users, children, the user's own
// shows and other shows at once; each section with hits ends in a "more"
// row. Only the reply to the latest search is applied. Main thread only.
class BabyShowSearchController : public BaseTableViewController, public platform::UISearchBarDelegate {
public:
    static constexpr const char* kPageName = "露莫秀搜索页面";
    static constexpr const char* kHint = "您可以搜索用户、孩子和精彩的露莫秀";
    static constexpr const char* kNoResult = "抱歉，未找到相关结果~";

    const std::shared_ptr<platform::UISearchBar>& searchBar() const { return m_searchBar; }
    const std::shared_ptr<platform::UILabel>& noSearchResultLabel();
    bool isDataSourceNUll() const;
    size_t hitCount(int64_t section) const;

    void searchBabyShow(const std::string& keyword);

    void searchBarTextDidChange(platform::UISearchBar&, const std::string& text) override;
    void searchBarSearchButtonClicked(platform::UISearchBar&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;

    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 4; }
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    std::string className() const override { return "BabyShowSearchController"; }

protected:
    void viewDidLoad() override;

private:
    void showHint(const char* text);
    void push(const std::shared_ptr<platform::UIViewController>& screen);

    std::shared_ptr<platform::UISearchBar> m_searchBar;
    std::shared_ptr<platform::UILabel> m_noSearchResultLabel;
    std::vector<std::shared_ptr<SabrelLuMoShowUserSearchDTO>> m_userSearchArray;
    std::vector<std::shared_ptr<SabrelLuMoShowChildSearchDTO>> m_childSearchArray;
    std::vector<std::shared_ptr<SabrelLuMoShowMineSearchDTO>> m_mineSearchArray;
    std::vector<std::shared_ptr<SabrelLuMoShowMineSearchDTO>> m_otherSearchArray;
    uint64_t m_latestSearch { 0 };
};

// One kind of hit (section 0 users, 1 children, 2 own shows, 3 other shows),
// paged by offset, with its own search field. Main thread only.
class BabyShowSearchMoreController : public BaseTableViewController, public platform::UISearchBarDelegate {
public:
    static constexpr const char* kPageName = "露莫秀搜索查看更多页面";

    void setSection(int32_t section) { m_section = section; }
    void setSearchKey(std::string key) { m_searchKey = std::move(key); }
    void setValue(const std::string& key, const nlohmann::json& value) override;
    int64_t currentType() const { return m_currentType; }
    size_t hitCount() const;
    const std::shared_ptr<platform::UISearchBar>& searchBar() const { return m_searchBar; }

    void searchBabyShow(const std::string& keyword);
    void footerRefresh();

    void searchBarSearchButtonClicked(platform::UISearchBar&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    std::string className() const override { return "BabyShowSearchMoreController"; }

protected:
    void viewDidLoad() override;

private:
    struct Hit {
        int64_t sid { 0 };
        std::string name;
        std::string picture;
        std::shared_ptr<SabrelLuMoShowMineSearchDTO> show;
    };
    void refreshTableView(uint64_t search, std::vector<Hit> page, bool success);

    int32_t m_section { 0 };
    int64_t m_currentType { 10 };
    std::string m_searchKey;
    std::shared_ptr<platform::UISearchBar> m_searchBar;
    std::vector<Hit> m_hits;
    uint64_t m_latestSearch { 0 };
};

}
