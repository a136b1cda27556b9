/*
 * Declares a page that acts as data source and delegate of its own table. A host creates it with
 * initWithFrame, sets the handlers it needs and calls configUIWithModel with a record id. The
 * loaders then fill the detail and the two reply lists, and the table methods answer from those.
 * Several accessors return references to the page's own members, so they reflect later changes and
 * must not be used after the page is gone.
 */
#pragma once

// One page of the show detail pager: loads one show with its likers and
// replies, shows the header, the best ("精彩") and the fresh ("新鲜")
// replies, and writes, deletes and reports replies from its comment bar
// and rows. Whatever it cannot do in place it hands to the pager through
// its handlers.

#include "app/features/show_feed/baby_show_detail_cell.h"

#include "restapi/models.h"

#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class BabyShowDetailHeaderView;
class CommentToolView;

// Must be owned by a shared_ptr, because building and loading call shared_from_this.
class BabyShowDetailView : public platform::UIView, public platform::UITableViewDataSource, public platform::UITableViewDelegate {
public:
    // Measured in UTF-16 units; a text of exactly this length is still accepted.
    static constexpr size_t kMaxReplyLength = 200;
    static constexpr const char* kNotFound = "该数据不存在或已删除!";
    // Name of the notification that scrolls a page to its top; its object must be the show's
    // record id as an int64_t.
    static constexpr const char* kScrollToTopKey = "ScrollToTopKey";

    static std::shared_ptr<BabyShowDetailView> initWithFrame(const platform::CGRect& frame);
    // Leaves the page without its views, so tableView, headerView and toolView are null until
    // configUIWithModel builds them. initWithFrame builds them at once.
    explicit BabyShowDetailView(const platform::CGRect& frame);
    ~BabyShowDetailView() override;
    std::string className() const override { return "BabyShowDetailView"; }

    void configUIWithModel(int64_t recordId);

    std::function<void(int64_t recordId)> likeBGViewHandler;
    std::function<void(int64_t userId)> profileCardHandler;
    std::function<void(const std::vector<std::string>& pictures, int64_t index)> imageActionHandler;
    // Called after each successful load of the detail, before the header is filled from it.
    std::function<void(const std::shared_ptr<GenLuMoShowDetailResponse>&)> saveCurrentTempDetailResp;
    std::function<void(const std::string& address)> urlTapActionHandler;
    std::function<void(int64_t channelId, const std::string& channelName)> channelTapActionHandler;
    std::function<void(const std::string& label)> labelTapActionHandler;

    // The id last asked for, 0 before the first call; it is set even when the show turns out not
    // to exist.
    int64_t showDetailRespId() const { return m_recordId; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<BabyShowDetailHeaderView>& headerView() const { return m_headerView; }
    const std::shared_ptr<CommentToolView>& toolView() const { return m_toolView; }
    // Null until a detail has loaded.
    const std::shared_ptr<GenLuMoShowDetailResponse>& tempDetailResp() const { return m_detail; }
    const std::vector<std::shared_ptr<GenLuMoShowReplyDTO>>& wonderfulReplys() const { return m_wonderful; }
    const std::vector<std::shared_ptr<GenLuMoShowReplyDTO>>& refreshReplys() const { return m_fresh; }
    const ExpShowReplyCreateRequest& currentReplyReq() const { return m_request; }

    // The section's title as a person reads it ("精彩评论(3)").
    std::string sectionTitle(int64_t section) const;

    // A row of a top-level reply was chosen; a nested reply's text was tapped.
    void chooseReply(const std::shared_ptr<GenLuMoShowReplyDTO>& reply);
    void chooseNestedReply(const std::shared_ptr<ExpShowReplySimpleDTO>& reply);
    void sendReply(const std::string& text);
    void deleteReply(const std::shared_ptr<GenLuMoShowReplyDTO>& reply);
    // Removes the nested reply from its parent's replySimples; the parent row stays and the fresh
    // count does not change.
    void deleteNestedReply(const std::shared_ptr<ExpShowReplySimpleDTO>& reply);
    void reportOrDelete(const std::shared_ptr<GenLuMoShowReplyDTO>& reply, double x, double y);
    void loadMoreReplies();
    // Clears the draft as well as lowering the bar, but only after the keyboard has raised it.
    void hidenKeyBoard();

    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;

private:
    void configUI();
    void loadDataWithId(int64_t recordId);
    void loadReplies(int32_t offset);
    void refreshUI();
    // Null when the section has no list; otherwise a pointer to m_wonderful or m_fresh.
    const std::vector<std::shared_ptr<GenLuMoShowReplyDTO>>* listOfSection(int64_t section) const;
    std::shared_ptr<GenLuMoShowReplyDTO> replyAt(const platform::NSIndexPath& indexPath) const;
    void changeReplyCreateReq(int64_t replyToId, int64_t replyToUserId, const std::string& name);
    void resetToolViewFrame();

    int64_t m_recordId { 0 };
    std::shared_ptr<GenLuMoShowDetailResponse> m_detail;
    // Arrives whole with the detail and is replaced on each load; holds no null entries.
    std::vector<std::shared_ptr<GenLuMoShowReplyDTO>> m_wonderful;
    // Grows batch by batch, and its size is the offset of the next request; holds no null entries.
    std::vector<std::shared_ptr<GenLuMoShowReplyDTO>> m_fresh;
    // The addressee of the reply being written; the text joins it only in the copy that sendReply
    // sends.
    ExpShowReplyCreateRequest m_request;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<BabyShowDetailHeaderView> m_headerView;
    std::shared_ptr<CommentToolView> m_toolView;
    // True from the moment the keyboard raises the bar until hidenKeyBoard has reset it.
    bool m_isChangeToolViewF { false };
    bool m_built { false };
};

}
