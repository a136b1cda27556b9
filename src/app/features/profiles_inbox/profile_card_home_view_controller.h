#pragma once

#include "app/common/base_view_controller.h"
#include "app/features/profiles_inbox/profile_card_header_view.h"

#include "core/model/user_profile.h"

#include "restapi/gen/models_users.h"

#include "platform/ui/table_view.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The public card of one user: the stretchy header (ProfileCardHeaderView)
// over one section per teacher album and per child with a row of pictures,
// then the user's topic posts with "查看更多>>". Everything comes from one
// house-profile reply, loaded once; the only other requests are follow and
// unfollow. Registered by class name ("ProfileCardHomeViewController",
// arguments "userId", "displayName", "picture" or a "profile" record), so
// every area opens it. Main thread only.
class ProfileCardHomeViewController : public BaseViewController,
                                      public platform::UITableViewDataSource,
                                      public platform::UITableViewDelegate {
public:
    static constexpr const char* kPageName = "用户卡片主页";
    static constexpr const char* kMoreTitle = "查看更多>>";
    static constexpr const char* kFollowedText = "关注成功";
    static constexpr const char* kUnfollowedText = "取消关注";

    std::string className() const override { return "ProfileCardHomeViewController"; }

    // A card for the user id alone, pushed with the tab bar hidden.
    static void pushForUserId(int64_t userId, const std::shared_ptr<platform::UIViewController>& viewController);
    // A card for the profile, pushed; the tab bar stays as it is.
    static void pushForUser(const std::shared_ptr<UserProfile>& user, const std::shared_ptr<platform::UIViewController>& viewController);
    // The card made from a registry's arguments; nothing when they name no user.
    static std::shared_ptr<ProfileCardHomeViewController> makeWithArguments(const nlohmann::json& arguments);

    const std::shared_ptr<UserProfile>& profile() const { return m_profile; }
    void setProfile(std::shared_ptr<UserProfile> profile) { m_profile = std::move(profile); }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::shared_ptr<GenNewUserHouseProfile>& userHouseP() const { return m_userHouseP; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ProfileCardHeaderView>& headerView() const { return m_headerView; }
    // The card user's id: the reply's when it has come, else the profile's.
    int64_t cardUserId() const;

    void addFocusActionHaveFocus(bool followed);

    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override { return 0; }
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;

    // The section's title as the header shows it ("" for a hidden header).
    std::string sectionTitle(int64_t section) const;

protected:
    void viewDidLoad() override;

private:
    enum class SectionKind { TeacherAlbum, Child, TopicPosts };
    struct Section {
        SectionKind kind;
        size_t index;
    };

    std::shared_ptr<ProfileCardHomeViewController> self();
    Section sectionAt(int64_t section) const;
    const std::shared_ptr<GenUserHouseChildItem>* pictureItem(int64_t section) const;
    void loadHouseProfile();
    void refreshAllUI();
    void rebuildFooter();
    void fanceAndFocusAction(int64_t tag);
    void showAvatar();
    void openChat();
    void openWebLink(const std::string& link);
    void lookMoreButtonClick();
    void pushScreen(const std::shared_ptr<platform::UIViewController>& screen, bool hideBottomBar);

    std::shared_ptr<UserProfile> m_profile;
    std::shared_ptr<GenNewUserHouseProfile> m_userHouseP;
    std::vector<std::shared_ptr<GenUserHouseChildItem>> m_teacherAlbumDataSource;
    std::vector<std::shared_ptr<GenUserHouseChildItem>> m_houseChildDataSource;
    std::vector<std::shared_ptr<GenTopicPostSimpleDTO>> m_topicPostDataSource;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<ProfileCardHeaderView> m_headerView;
};

}
