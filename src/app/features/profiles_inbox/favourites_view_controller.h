#pragma once

#include "app/features/profiles_inbox/profile_list_view_controller.h"

#include "restapi/gen/models_users.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// "收藏": the user's favourites (topic posts, shows, teacher news) page by
// page, each further page asked below the smallest id held. A topic post or
// a show opens; a swipe deletes the favourite on the server. Registered by
// class name "CollectionMeTViewController" (argument "profile").
class CollectionMeTViewController : public ProfileListViewController {
public:
    static constexpr const char* kTitle = "收藏";
    static constexpr const char* kPageName = "我的收藏";
    static constexpr const char* kEmptyText = "您还没有收藏呢";
    static constexpr const char* kDeleted = "删除成功";
    static constexpr const char* kDeleteFailed = "删除失败";

    CollectionMeTViewController();
    std::string className() const override { return "CollectionMeTViewController"; }

    const std::vector<std::shared_ptr<GenUserFavoriteDTO>>& dataSource() const { return m_dataSource; }

    void asyncLoadData() override;
    // Drops the first favourite of that item (a post un-favoured on its own
    // screen).
    void cancelCollect(int64_t favouriteId);
    bool isOwnList() const;
    // The smallest id held, 0 with none.
    int64_t cursor() const;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return isOwnList(); }
    void tableViewCommitEditingStyle(platform::UITableView&, platform::UITableViewCellEditingStyle, const platform::NSIndexPath&) override;

    static void registerScreen();

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<CollectionMeTViewController> self();
    void pageArrived(bool ok, const std::optional<std::vector<std::shared_ptr<GenUserFavoriteDTO>>>& page);
    void deleteFinished(const std::shared_ptr<GenUserFavoriteDTO>& favourite, bool deleted);

    std::vector<std::shared_ptr<GenUserFavoriteDTO>> m_dataSource;
};

}
