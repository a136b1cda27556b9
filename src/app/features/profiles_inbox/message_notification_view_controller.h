#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/comment_bar/comment_tool_view.h"

#include "core/model/topic_records.h"

#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/table_view.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// "消息": the messages stored in the user's database, of one inbox (the
// ordinary one, or the picture-book one when isBookNotification). Opening
// lists every unread message of the inbox and marks them read, or else the
// newest 50; scrolling past the end asks for older ones. A row opens what the
// message is about, answers it in the reply bar, shows its picture, or is
// swiped away (on the server and in the store). Registered by class name
// "MessageNotificationViewController" (argument "isBookNotification").
class MessageNotificationViewController : public BaseViewController,
                                          public platform::UITableViewDataSource,
                                          public platform::UITableViewDelegate {
public:
    static constexpr const char* kTitle = "消息";
    static constexpr const char* kEmptyText = "您还没有消息呢";
    static constexpr const char* kReplied = "回复成功";
    static constexpr const char* kReplyFailed = "回复失败";
    static constexpr const char* kDeleteFailed = "删除失败,请检查您的网络";
    static constexpr const char* kCommentsButton = "我的评论";
    static constexpr int64_t kFirstPageSize = 50;

    std::string className() const override { return "MessageNotificationViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    bool isBookNotification { false };

    const std::vector<std::shared_ptr<UserMessage>>& dataSourceM() const { return m_dataSourceM; }
    const std::shared_ptr<platform::UITableView>& tableView();
    const std::shared_ptr<CommentToolView>& toolView();
    const std::shared_ptr<platform::RefreshFooter>& footer() const { return m_footer; }
    const std::shared_ptr<UserMessage>& currentUserMessage() const { return m_currentUserMessage; }

    // The first load: the unread messages of the inbox (marked read), else
    // the newest 50.
    void loadData();
    void footerRefresh();
    void openViewByType(int64_t code, const std::shared_ptr<UserMessage>& message);
    void showPicture(const std::string& picture, const std::shared_ptr<platform::UIImageView>& source);
    void startReply(const std::shared_ptr<UserMessage>& message);
    void hideCommentToolView();
    void sendCommmentMsg(const std::string& text, const platform::UIImagePtr& image);
    void familyMergeResultOperateWithModel(const std::shared_ptr<UserMessage>& message);

    // The web address a "WEB_URL" message opens: only http(s); nullopt for
    // anything else.
    static std::optional<std::string> webMessageAddress(const std::string& dataUrl);

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return true; }
    void tableViewCommitEditingStyle(platform::UITableView&, platform::UITableViewCellEditingStyle, const platform::NSIndexPath&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override { hideCommentToolView(); }

    static void registerScreen();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<MessageNotificationViewController> self();
    void firstPageArrived(int64_t load, std::vector<std::shared_ptr<UserMessage>> page);
    void olderPageArrived(std::vector<std::shared_ptr<UserMessage>> page);
    void deleteFinished(const std::shared_ptr<UserMessage>& message, bool deleted);
    void replyFinished(const std::shared_ptr<UserMessage>& message, bool ok);
    void openOwnComments();
    void pushTarget(const platform::UIViewControllerPtr& screen);

    std::vector<std::shared_ptr<UserMessage>> m_dataSourceM;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<CommentToolView> m_toolView;
    std::shared_ptr<platform::RefreshFooter> m_footer;
    std::shared_ptr<UserMessage> m_currentUserMessage;
    std::shared_ptr<platform::ProgressHUD> m_hud;
    // Loads are numbered: only the latest first load is shown.
    int64_t m_load { 0 };
    bool m_reloadOnReturn { false };
};

}
