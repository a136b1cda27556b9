#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/topic_cards/topic_cloumn_cell_frame.h"

#include "core/model/topic_records.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/web_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The head of a pushed circle column, 80 points high: the circle's banner,
// logo, member and post counts, and a join button with its caption while
// the circle is not joined.
class TopicClumnTableHeader : public platform::UIView {
public:
    static constexpr double kHeight = 80;

    TopicClumnTableHeader();
    explicit TopicClumnTableHeader(const platform::CGRect& frame);

    const std::shared_ptr<TopicMenuIndex>& topicMenuIndex() const { return m_topicMenuIndex; }
    void setTopicMenuIndex(std::shared_ptr<TopicMenuIndex> index);
    // Marks the circle joined and hides the join controls.
    void setaddBtnAndLabelHidden();
    void joinGroup();
    void jumpToTopicDesc();

    const std::shared_ptr<platform::UILabel>& topicMemberCountLabel() const { return m_topicMemberCountLabel; }
    const std::shared_ptr<platform::UILabel>& topicPostCountLabel() const { return m_topicPostCountLabel; }
    const std::shared_ptr<platform::UIButton>& addBtn() const { return m_addBtn; }
    const std::shared_ptr<platform::UILabel>& addLabel() const { return m_addLabel; }

    int64_t topicIndexType { 0 };
    std::function<void()> joinTopicCircleBlock;
    std::function<void()> lookTopicDescBlock;

    std::string className() const override { return "TopicClumnTableHeader"; }

private:
    void createUI();

    std::shared_ptr<TopicMenuIndex> m_topicMenuIndex;
    std::shared_ptr<platform::UIImageView> m_bgView;
    std::shared_ptr<platform::UIImageView> m_topicView;
    std::shared_ptr<platform::UILabel> m_topicMemberCountLabel;
    std::shared_ptr<platform::UILabel> m_topicPostCountLabel;
    std::shared_ptr<platform::UIButton> m_addBtn;
    std::shared_ptr<platform::UILabel> m_addLabel;
};

// One topic circle's posts as cards, paged by offset, under its banners. As
// a page of the Discover pager it shows no circle header; pushed on its own
// (isFromMenuBtn) it adds the header with joining, and search and publish
// in the bar. Made in code (class name "TopicCicleCloumnViewController",
// arguments "isFromMenuBtn", "topicCircleMenu" {"topicMenuId", "name"} or
// "topicMenuId" and "name" alone, and "title"). Main thread only.
class TopicCicleCloumnViewController : public BaseTableViewController {
public:
    static constexpr int32_t kPostType = 1;

    TopicCicleCloumnViewController();
    static void registerScreen();

    const std::shared_ptr<TopicCircleMenu>& topicCircleMenu() const { return m_topicCircleMenu; }
    void setTopicCircleMenu(std::shared_ptr<TopicCircleMenu> circle) { m_topicCircleMenu = std::move(circle); }
    bool isFromMenuBtn() const { return m_isFromMenuBtn; }
    void setIsFromMenuBtn(bool fromMenu) { m_isFromMenuBtn = fromMenu; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::vector<std::shared_ptr<TopicCloumnCellFrame>>& topicFrameDataSourse() const { return m_topicFrameDataSourse; }
    const std::shared_ptr<TopicMenuIndex>& topicMenuIndex() const { return m_topicMenuIndex; }
    const std::shared_ptr<TopicClumnTableHeader>& topicClumnHeader() const { return m_topicClumnHeader; }

    void loadTopicMenuIndexData();
    std::shared_ptr<platform::UIView> recommandHaderView(const std::shared_ptr<TopicMenuIndex>& index);
    void asyncLoadData();
    void headerRefresh();
    void footerRefresh();
    void reloadData();
    void joinGroup();
    void updateAddBtnState();
    void jumpToTopicDesc();
    void deletePost(int64_t postId);
    void shareAcition(const std::shared_ptr<TopicPostList>& post);
    void likePost(int64_t postId);
    void openPost(int64_t postId, bool focusBar);
    void openCircle(const std::shared_ptr<TopicPostList>& post);
    void searchBtnAction();
    void editBtnAction();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    std::string className() const override { return "TopicCicleCloumnViewController"; }

protected:
    void viewDidLoad() override;

private:
    void configtableView();
    void postsArrived(const std::vector<std::shared_ptr<TopicPostList>>* posts);
    std::shared_ptr<TopicCicleCloumnViewController> self();

    std::shared_ptr<TopicCircleMenu> m_topicCircleMenu;
    bool m_isFromMenuBtn { false };
    std::vector<std::shared_ptr<TopicCloumnCellFrame>> m_topicFrameDataSourse;
    std::shared_ptr<TopicMenuIndex> m_topicMenuIndex;
    std::shared_ptr<TopicClumnTableHeader> m_topicClumnHeader;
    std::shared_ptr<platform::UIView> m_loopView;
    bool m_firstIn { true };
    bool m_loading { false };
};

// A circle of show type 3 as a pager page: its web page, loaded once; any
// later navigation inside it opens in the in-app browser instead. Only an
// http(s) address is loaded.
class TopicCircleCloumnWebViewController : public BaseTableViewController, public platform::UIWebViewDelegate {
public:
    const std::string& webUrl() const { return m_webUrl; }
    void setWebUrl(std::string url) { m_webUrl = std::move(url); }
    std::shared_ptr<platform::UIWebView> webView();

    bool webViewShouldStartLoadWithRequest(platform::UIWebView&, const platform::NSURLRequest& request,
        platform::UIWebViewNavigationType) override;
    void webViewDidFailLoadWithError(platform::UIWebView&, const platform::NSError&) override;

    std::string className() const override { return "TopicCircleCloumnWebViewController"; }

protected:
    void viewDidLoad() override;

private:
    std::string m_webUrl;
    std::shared_ptr<platform::UIWebView> m_webView;
    bool m_isFirstIn { true };
};

// A circle's description: banner with logo, name and short description,
// then the rules ("圈规则").
class TopicCircleDescViewController : public BaseTableViewController {
public:
    TopicCircleDescViewController();
    const std::shared_ptr<TopicMenuIndex>& topicGroup() const { return m_topicGroup; }
    void setTopicGroup(std::shared_ptr<TopicMenuIndex> group) { m_topicGroup = std::move(group); }
    std::shared_ptr<platform::UIView> headerView();

    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 0; }
    std::string className() const override { return "TopicCircleDescViewController"; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<TopicMenuIndex> m_topicGroup;
};

// A bare screen with one grouped table of no rows (no separators, this
// screen its delegate and data source), made on first use; loading the
// screen does not put it on the view. Made in code (class name
// "TopicCicleCloumnDetailViewController"). Main thread only.
class TopicCicleCloumnDetailViewController : public BaseViewController,
                                             public platform::UITableViewDataSource,
                                             public platform::UITableViewDelegate {
public:
    static void registerScreen();

    const std::shared_ptr<platform::UITableView>& tableView();

    std::string className() const override { return "TopicCicleCloumnDetailViewController"; }

private:
    std::shared_ptr<platform::UITableView> m_tableView;
};

}
