#pragma once

#include "app/features/topics/topic_detail_comment_cell.h"
#include "app/features/topics/topic_detail_header.h"

#include "app/common/base_view_controller.h"
#include "app/common/comment_bar/comment_tool_view.h"
#include "app/common/media/delete_or_report_menu.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/topics/topic_post_hand_back.h"

#include "core/model/topic_records.h"

#include "platform/ui/image_picker_controller.h"
#include "platform/ui/table_view.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class ActionSheetView;

// Where the next reply goes: all zero answers the post itself.
struct TopicReplyTarget {
    int64_t senderId { 0 };
    std::string senderName;
    int64_t replyId { 0 };
};

// A topic post with its replies: the post as the table's header, the
// featured replies ("精彩评论") and the fresh ones ("新鲜评论", paged by the
// smallest reply id held), and the comment bar, which answers the post, a
// reply or a nested reply with text and one picture. The right bar button
// opens the post's menu (edit and delete for one's own post; the reply
// filters and sharing). Made in code (class name "TopicPostViewController",
// arguments "postId" and "toolViewFoucs"; the list that opened it hands its
// blocks through TopicPostHandBack). Main thread only.
class TopicPostViewController : public BaseViewController,
                                public TopicPostHandBack,
                                public platform::UITableViewDataSource,
                                public platform::UITableViewDelegate,
                                public platform::UIImagePickerControllerDelegate,
                                public ZoviPhotoBrowserDelegate {
public:
    static constexpr const char* kGoneFormat = "来晚了, 该条记录(%ld)已删除...";
    static constexpr const char* kPostAddressee = "楼主";
    static constexpr double kBarHeight = 44;

    static void registerScreen();

    int64_t postId() const { return m_postId; }
    void setPostId(int64_t postId) { m_postId = postId; }
    bool toolViewFoucs() const { return m_toolViewFoucs; }
    void setToolViewFoucs(bool focus) { m_toolViewFoucs = focus; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    // Called with the post's id after the user deleted it, before the
    // screen closes.
    std::function<void(int64_t postId)> deleteTopicPostBlock;
    // Called with the post's id once the user removed it from the
    // favourites, so a favourites list can drop it.
    std::function<void(int64_t postId)> cancelCollectBock;
    void setDeleteTopicPostBlock(std::function<void(int64_t)> block) override { deleteTopicPostBlock = std::move(block); }
    void setCancelCollectBock(std::function<void(int64_t)> block) override { cancelCollectBock = std::move(block); }

    const std::shared_ptr<TopicPostDetailResponse>& topicPostDetailResponse() const { return m_post; }
    const std::vector<std::shared_ptr<TopicDetailCommentFrame>>& wonderfulReplys() const { return m_wonderfulReplys; }
    const std::vector<std::shared_ptr<TopicDetailCommentFrame>>& freshReplys() const { return m_freshReplys; }
    const std::shared_ptr<TopicCloumnDetailHeader>& topicCloumnDetailHeader() const { return m_header; }
    const std::shared_ptr<TopicCloumnDetailHeaderFrame>& topicCloumnDetailHeaderFrame() const { return m_headerFrame; }
    const std::shared_ptr<CommentToolView>& toolView();
    const std::shared_ptr<platform::UITableView>& tableView();
    const TopicReplyTarget& currentReply() const { return m_currentReply; }
    bool isSender() const { return m_isSender; }
    bool isPicture() const { return m_isPicture; }
    // The smallest fresh reply id held (0 with none): the next page's cursor.
    int64_t freshCursor() const;

    void asyncLoadData();
    void updateUI();
    void loadTopicReplyData();
    void addCollectTopicPost(int64_t postId);
    void addLikeTopicPost(int64_t postId);
    void addLikeReply(int64_t replyId);
    void followSender(int64_t userId);
    void reportPost();
    void chooseReply(const std::shared_ptr<TopicDetailCommentFrame>& frame);
    void chooseNestedReply(const std::shared_ptr<TopicDetailCommentFrame>& frame,
        const std::shared_ptr<TopicPostReplySimpleV40DTO>& nested, int64_t replyId);
    void replyMenu(int64_t senderId, int64_t replyId, double x, double y);
    void deleteSelectMineTopicReply(const std::shared_ptr<TopicDetailCommentFrame>& frame, int64_t topicReplyId);
    void sendMsg(const std::string& text, const platform::UIImagePtr& image);
    void emptyCurrentReplyReq();
    void openPictures(std::vector<std::string> paths, int64_t index);
    void openLink(const std::string& link);
    void openProfile(int64_t userId);

    // The post's menu and sharing.
    void shareTopic();
    void confirmDeletePost();
    void deletePost();
    void showShareAndMore();
    void setFilters(bool isSender, bool isPicture);
    void sharedSelected(int64_t code);
    void sharedTopicPostWithShareType(int64_t code);

    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 2; }
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;

    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController&,
        const platform::UIImagePickerInfo&) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController&) override;

    // The photo viewer's data: the photos open now; the bar's picture shows
    // with a selection button whose change takes it off the bar or back.
    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return m_zoviPhotoArray.size(); }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;
    bool photoBrowserIsPhotoSelectedAtIndex(ZoviPhotoBrowser&, std::uint64_t) override { return true; }
    void photoBrowserPhotoAtIndexSelectedChanged(ZoviPhotoBrowser&, std::uint64_t index, bool selected) override;
    const std::vector<ZoviPhotoPtr>& zoviPhotoArray() const { return m_zoviPhotoArray; }

    std::string className() const override { return "TopicPostViewController"; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<TopicPostViewController> self();
    void postArrived(std::shared_ptr<TopicPostDetailResponse> post, bool gone);
    std::shared_ptr<TopicCloumnDetailHeader> configheaderView(const std::shared_ptr<TopicPostDetailResponse>& post);
    void refreshHeader();
    void setToolViewCallBack();
    void selectPicture();
    void showPicture(const platform::UIImagePtr& image);
    void replyArrived(const std::shared_ptr<TopicPostReplyV40Response>& reply);
    const std::vector<std::shared_ptr<TopicDetailCommentFrame>>* listOfSection(int64_t section) const;

    int64_t m_postId { 0 };
    bool m_toolViewFoucs { false };
    std::shared_ptr<TopicPostDetailResponse> m_post;
    std::shared_ptr<TopicCloumnDetailHeaderFrame> m_headerFrame;
    std::shared_ptr<TopicCloumnDetailHeader> m_header;
    std::vector<std::shared_ptr<TopicDetailCommentFrame>> m_wonderfulReplys;
    std::vector<std::shared_ptr<TopicDetailCommentFrame>> m_freshReplys;
    std::shared_ptr<CommentToolView> m_toolView;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<LumoPopoverView> m_popView;
    std::vector<ZoviPhotoPtr> m_zoviPhotoArray;
    std::shared_ptr<ActionSheetView> m_shareSheet;
    TopicReplyTarget m_currentReply;
    bool m_firstIn { true };
    bool m_isSender { false };
    bool m_isPicture { false };
    bool m_isChangeToolViewF { false };
    bool m_reloadOnAppear { false };
};

}
