#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/pagers/yomp_segmented_pager.h"

#include "core/model/profile_records.h"
#include "core/model/user_profile.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/table_view_cell.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// One listed user of the follows or fans: picture, name, title line and the
// badge of new items since the last visit.
class FocusViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "focus";
    static constexpr const char* kPlaceholder = "parent_default_header";
    static constexpr double kHeight = 64;

    explicit FocusViewCell(std::string reuseIdentifier);
    std::string className() const override { return "FocusViewCell"; }
    static std::shared_ptr<FocusViewCell> cellWithTableView(platform::UITableView& table);

    void setFriendFocusItem(const std::shared_ptr<FriendFocusModel>& item);
    const std::shared_ptr<FriendFocusModel>& friendFocusItem() const { return m_friendFocusItem; }

    const std::shared_ptr<platform::UIImageView>& logoImageView() const { return m_logoImageView; }
    const std::shared_ptr<platform::UILabel>& titleLableView() const { return m_titleLableView; }
    const std::shared_ptr<platform::UILabel>& contentLableView() const { return m_contentLableView; }
    const std::shared_ptr<platform::UILabel>& useMsgLableView() const { return m_useMsgLableView; }

private:
    std::shared_ptr<FriendFocusModel> m_friendFocusItem;
    std::shared_ptr<platform::UIImageView> m_logoImageView;
    std::shared_ptr<platform::UILabel> m_titleLableView;
    std::shared_ptr<platform::UILabel> m_contentLableView;
    std::shared_ptr<platform::UILabel> m_useMsgLableView;
};

// One page of the follows screen: the users `profile` follows
// (focusDataType 1) or its fans (2), page by page by the last row's
// updateTime. One's own lists send the last visit time, clear the Me tab's
// counters as they load and move the visit time when the page goes away;
// another user's lists touch nothing stored. Scene "FocusFriendView" of
// "Friend".
class FriendFocusViewController : public BaseTableViewController {
public:
    static constexpr int64_t kFollows = 1;
    static constexpr int64_t kFans = 2;
    static constexpr const char* kNoFollowsText = "您还没有关注呢";
    static constexpr const char* kNoFansText = "您还没有粉丝呢";
    static constexpr const char* kFailedText = "列表没能加载，点此重试";

    std::string className() const override { return "FriendFocusViewController"; }

    int64_t focusDataType() const { return m_focusDataType; }
    void setFocusDataType(int64_t type) { m_focusDataType = type; }
    const std::shared_ptr<UserProfile>& profile() const { return m_profile; }
    void setProfile(std::shared_ptr<UserProfile> profile) { m_profile = std::move(profile); }
    const std::vector<std::shared_ptr<FriendFocusModel>>& friendGroup() const { return m_friendGroup; }
    const std::shared_ptr<platform::RefreshFooter>& footer() const { return m_footer; }
    bool isOwnList() const;

    // Asks for the next page (also the load-more footer's action).
    void asyncLoadData();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return FocusViewCell::kHeight; }
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 5; }
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override { return 0; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<FriendFocusViewController> self();
    void pageArrived(const std::optional<std::vector<std::shared_ptr<FriendFocusModel>>>& page, bool sumRead);

    int64_t m_focusDataType { 0 };
    std::shared_ptr<UserProfile> m_profile;
    std::vector<std::shared_ptr<FriendFocusModel>> m_friendGroup;
    bool m_firstIn { true };
    bool m_loading { false };
    std::shared_ptr<platform::RefreshFooter> m_footer;
};

// A user's follows and fans on two pages ("我的关注"/"我的粉丝" for one's
// own, with "推荐关注" on the right; "TA的关注"/"TA的粉丝" for another
// user). Scene "FocusFriend" of "Friend"; openers set "profile" and, for the
// fans page, "selectedIndex" 1.
class FocusViewController : public YompSegmentedPager {
public:
    static constexpr const char* kRecommendTitle = "推荐关注";

    std::string className() const override { return "FocusViewController"; }

    const std::shared_ptr<UserProfile>& profile() const { return m_profile; }
    void setProfile(std::shared_ptr<UserProfile> profile) { m_profile = std::move(profile); }
    int64_t selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int64_t index) { m_selectedIndex = index; }
    int64_t currentTime() const { return m_currentTime; }
    bool isOwnList() const;
    void setValue(const std::string& key, const nlohmann::json& value) override;

    void recommendFocusClick();

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<UserProfile> m_profile;
    int64_t m_selectedIndex { 0 };
    int64_t m_currentTime { 0 };
};

}
