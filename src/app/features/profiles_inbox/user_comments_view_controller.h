/*
 * Declares a screen with a user's comments on shows and on topic posts, as two table pages inside
 * a segmented pager. Both pages derive from one base that holds the rows, the footer and the
 * loading flags, while each subclass supplies the request, the deletion, the cell and the text for
 * an empty list. The row vector is private to that base: a subclass can read it, and has
 * removeComment for reporting how a deletion ended. Cells and rows share the same UserReply
 * records instead of copying them.
 */
#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/pagers/yomp_segmented_pager.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/profile_records.h"
#include "core/model/user_profile.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/table_view.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// One comment of a user: the author's picture and name, the time, the text,
// and a grey box with the picture and title of what was commented on.
class CommentMeViewCell : public platform::UITableViewCell {
public:
    // Reuse pools go by identifier, so a cell made under one of these names is not handed out for
    // the other.
    static constexpr const char* kTopicIdentifier = "CommentMeView";
    static constexpr const char* kShowIdentifier = "ChildShowCommentMeView";

    static std::shared_ptr<CommentMeViewCell> cellWithTableView(platform::UITableView& table);
    static std::shared_ptr<CommentMeViewCell> cellChildShowWithTableView(platform::UITableView& table);
    // Static, so the height has to come from the record alone, before a cell exists. A change to
    // the arrangement in layoutSubviews needs a matching change here, or rows would cut their
    // content or leave gaps.
    static double heightForCellWithModel(const UserReply& reply);

    explicit CommentMeViewCell(std::string reuseIdentifier);
    std::string className() const override { return "CommentMeViewCell"; }

    // A plain field: assigning it runs no code, so by itself it changes nothing that is already
    // displayed.
    std::shared_ptr<UserProfile> userProfile;
    void setCommentItem(const std::shared_ptr<UserReply>& item);
    // Returns a reference to the cell's own pointer. Copy it if it must outlast the next
    // setCommentItem, since a reused cell takes another record.
    const std::shared_ptr<UserReply>& commentItem() const { return m_commentItem; }

    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& commentLabel() const { return m_commentLabel; }
    const std::shared_ptr<platform::UIImageView>& pictureView() const { return m_pictureView; }

    void layoutSubviews() override;

private:
    static std::shared_ptr<CommentMeViewCell> dequeue(platform::UITableView& table, const char* identifier);

    std::shared_ptr<UserReply> m_commentItem;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UIImageView> m_headerView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UIView> m_bottomContainerView;
    std::shared_ptr<platform::UIImageView> m_pictureView;
    std::shared_ptr<platform::UILabel> m_commentLabel;
};

// What the two pages of a user's comments share: the rows, paging by the
// last row's id, the empty state, and swipe-to-delete on one's own list.
class UserCommentsPage : public BaseTableViewController {
public:
    // Null until it is set from outside, and assigning it does not start a load.
    std::shared_ptr<UserProfile> userProfile;

    // A view of the live vector; loading or deleting may change it, so do not keep iterators
    // across either.
    const std::vector<std::shared_ptr<UserReply>>& rows() const { return m_rows; }
    const std::shared_ptr<platform::RefreshFooter>& footer() const { return m_footer; }
    void asyncLoadData();
    bool isOwnList() const;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 0; }
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override { return 0; }
    // The index path is ignored: either every row can be swiped or, on somebody else's list, none
    // can.
    bool tableViewCanEditRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return isOwnList(); }
    void tableViewCommitEditingStyle(platform::UITableView&, platform::UITableViewCellEditingStyle, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    virtual const char* emptyText() const = 0;
    // The optional lets an implementation tell "no answer" (nullopt) from a page that arrived with
    // no rows in it.
    virtual void requestPage(int64_t cursor, int64_t userId, std::function<void(std::optional<std::vector<std::shared_ptr<UserReply>>>)> done) = 0;
    virtual void deleteComment(const std::shared_ptr<UserReply>& reply) = 0;
    virtual std::shared_ptr<CommentMeViewCell> makeCell(platform::UITableView& table) = 0;
    // Takes the record and not a row number, because rows can shift while a deletion is under way.
    void removeComment(const std::shared_ptr<UserReply>& reply, bool deleted);
    // Returned by value, so the caller's copy keeps the record alive even if its row is removed
    // meanwhile.
    std::shared_ptr<UserReply> rowAt(const platform::NSIndexPath& indexPath) const;

private:
    void pageArrived(const std::optional<std::vector<std::shared_ptr<UserReply>>>& page);

    std::vector<std::shared_ptr<UserReply>> m_rows;
    std::shared_ptr<platform::RefreshFooter> m_footer;
    bool m_firstIn { true };
    bool m_loading { false };
};

// "露莫秀": the comments on shows. The deletion's outcome comes as the
// facade's event; the page asks one deletion at a time and takes only the
// outcome of the one it asked for.
class ChildShowCommentViewController : public UserCommentsPage, public CloudManagerDelegate {
public:
    static constexpr const char* kEmptyText = "露莫秀还没有评论呢";
    ~ChildShowCommentViewController() override;
    std::string className() const override { return "ChildShowCommentViewController"; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    // The event tells whether a deletion worked but not which comment it concerned.
    // m_deleCurrentItem supplies that, which is why a second deletion must not begin before the
    // first is answered.
    void didDeleteChildRecordReply(bool success) override;
    const std::shared_ptr<UserReply>& deleCurrentItem() const { return m_deleCurrentItem; }

protected:
    void viewDidLoad() override;
    const char* emptyText() const override { return kEmptyText; }
    void requestPage(int64_t cursor, int64_t userId, std::function<void(std::optional<std::vector<std::shared_ptr<UserReply>>>)> done) override;
    void deleteComment(const std::shared_ptr<UserReply>& reply) override;
    // The base builds rows through this hook, so the choice of reuse identifier stays with the
    // page.
    std::shared_ptr<CommentMeViewCell> makeCell(platform::UITableView& table) override { return CommentMeViewCell::cellChildShowWithTableView(table); }

private:
    std::shared_ptr<UserReply> m_deleCurrentItem;
    bool m_registered { false };
};

// "话题": the comments on topic posts.
class TopicMeCommentViewController : public UserCommentsPage {
public:
    static constexpr const char* kEmptyText = "话题还没有评论呢";
    std::string className() const override { return "TopicMeCommentViewController"; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    const char* emptyText() const override { return kEmptyText; }
    void requestPage(int64_t cursor, int64_t userId, std::function<void(std::optional<std::vector<std::shared_ptr<UserReply>>>)> done) override;
    // This page is no CloudManagerDelegate, so the outcome cannot reach it as
    // didDeleteChildRecordReply does on the show page.
    void deleteComment(const std::shared_ptr<UserReply>& reply) override;
    std::shared_ptr<CommentMeViewCell> makeCell(platform::UITableView& table) override { return CommentMeViewCell::cellWithTableView(table); }
};

// "评论": a user's comments on shows and on topic posts, as two pages.
// Registered by class name "CommentMeViewController" (argument "profile").
class CommentMeViewController : public YompSegmentedPager {
public:
    static constexpr const char* kTitle = "评论";
    std::string className() const override { return "CommentMeViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    std::shared_ptr<UserProfile> profile;

    static void registerScreen();

protected:
    void viewDidLoad() override;
};

// Kept outside the classes so that both pages can use the same texts; inline makes each one a
// single object across the source files that include this header.
inline constexpr const char* kCommentDeleted = "删除成功";
inline constexpr const char* kCommentDeleteFailed = "删除失败,请检查您的网络";

}
