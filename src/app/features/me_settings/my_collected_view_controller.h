#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/topic_records.h"

#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// "我的收藏": the signed-in user's favourites, page by page with a
// load-more footer; a topic post opens the post, a swipe deletes the
// favourite on the server. Registered as the screen
// "MyCollectedViewController"; the Me tab's favourites row opens it.
class MyCollectedViewController : public BaseTableViewController {
public:
    static constexpr const char* kEmptyText = "您还没有收藏呢";
    static constexpr const char* kFailedText = "收藏没能加载，点此重试";
    static constexpr const char* kDeleteFailedText = "删除失败,请检查您的网络";

    std::string className() const override { return "MyCollectedViewController"; }

    const std::vector<std::shared_ptr<UserFavourite>>& dataSource() const { return m_dataSource; }
    const std::shared_ptr<platform::RefreshFooter>& footer() const { return m_footer; }
    bool isLoading() const { return m_loading; }

    void asyncLoadData();
    // Removes the first favourite of that collected item.
    void cancelCollect(int64_t favouriteId);

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 5; }
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override { return 1; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return true; }
    void tableViewCommitEditingStyle(platform::UITableView&, platform::UITableViewCellEditingStyle, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<MyCollectedViewController> self();
    void pageArrived(const std::optional<std::vector<std::shared_ptr<UserFavourite>>>& page);
    void deleteFinished(const std::shared_ptr<UserFavourite>& favourite, bool deleted);

    std::shared_ptr<platform::ProgressHUD> m_hud;
    bool m_firstIn { true };
    bool m_loading { false };
    std::vector<std::shared_ptr<UserFavourite>> m_dataSource;
    std::shared_ptr<platform::RefreshFooter> m_footer;
};

// Registers "MyCollectedViewController" with ScreenRegistry.
void registerMyCollectedScreen();

}
