#pragma once

#include "app/features/profiles_inbox/profile_list_view_controller.h"

#include "app/common/topic_cards/topic_cloumn_cell_frame.h"

#include "core/model/topic_records.h"

#include "platform/ui/progress_hud.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// "话题": the topic posts one user published, as the circles' post cards,
// page by page by offset. A card opens the post, likes it, opens it ready to
// comment, opens its circle, or shares it. Registered by class name
// "PubulishMeViewController" (argument "profile", or "userId").
class PubulishMeViewController : public ProfileListViewController {
public:
    static constexpr const char* kTitle = "话题";
    static constexpr const char* kPageName = "我的话题";
    static constexpr const char* kEmptyText = "您还没有发布话题呢";
    static constexpr const char* kAlreadyLiked = "已经支持过啦~";
    static constexpr const char* kShareFailed = "分享失败";
    static constexpr const char* kNotInClass = "您还没有加入班级圈，无法分享到班级圈！";

    PubulishMeViewController();
    std::string className() const override { return "PubulishMeViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::vector<std::shared_ptr<TopicCloumnCellFrame>>& dataSource() const { return m_dataSource; }

    void asyncLoadData() override;
    // Drops the post deleted on its own screen.
    void deletePost(int64_t postId);
    void shareAcition(const std::shared_ptr<TopicPostList>& post);
    void likePost(int64_t postId);

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    static void registerScreen();

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<PubulishMeViewController> self();
    void pageArrived(const std::optional<std::vector<std::shared_ptr<TopicPostList>>>& page);
    void openPost(int64_t postId, bool comment);
    void openCircle(const std::shared_ptr<TopicPostList>& post);

    std::vector<std::shared_ptr<TopicCloumnCellFrame>> m_dataSource;
    std::shared_ptr<platform::ProgressHUD> m_hud;
};

}
